#pragma once

#include <QAbstractButton>
#include <functional>

// A button without chrome of its own whose label is made of ordinary widgets in a layout, drawn on
// an optional glass surface. Children never take the pointer, so the whole button is one target:
//
//     auto *card = new NyroSurfaceButton(NyroSurfaceButton::Surface::card, 16, parent);
//     auto *column = new QVBoxLayout(card);      // the label
//     column->addWidget(new NyroTextLabel(...));
//     card->setAction([store] { store->showTab(NyroTab::focus); });
//
// Surface::capsule gives nyroLiquidCapsule(selected:); Surface::card nyroLiquidSurface(radius:selected:).
class NyroSurfaceButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Surface { none, card, capsule };

    explicit NyroSurfaceButton(Surface surface = Surface::none, double radius = 16, QWidget *parent = nullptr);

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    void setTooltipKey(const QString &key); // translated through NyroLanguage::text
    void setFixedTooltip(const QString &text); // shown as it is

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Surface m_surface;
    double m_radius;
    bool m_selected = false;
    QString m_tooltipKey;
    std::function<void()> m_action;
};
