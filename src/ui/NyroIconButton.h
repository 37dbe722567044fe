#pragma once

#include <QAbstractButton>
#include <functional>

// A symbol on a small glass tile, 34 × 32. Active: paleGold glyph on a selected (paleGold-bordered)
// surface; otherwise the glyph in ivory at 80 % on a plain one. The tooltip is the help text looked
// up through NyroLanguage::text, so pass the English key:
//
//     auto *add = new NyroIconButton(QStringLiteral("plus"), false, QStringLiteral("Add files"),
//                                    [store] { store->addFilesWithPicker(); }, parent);
//     pin->setSymbol(store->pinned() ? "pin.fill" : "pin"); pin->setActive(store->pinned());
class NyroIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int frameWidth = 34;
    static constexpr int frameHeight = 32;
    static constexpr double radius = 11;
    static constexpr double glyphSize = 14;

    explicit NyroIconButton(const QString &symbol, bool active = false, const QString &help = {},
                            std::function<void()> action = {}, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    bool active() const { return m_active; }
    void setActive(bool active);
    QString help() const { return m_help; }
    void setHelp(const QString &help);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    QColor glyphColour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshToolTip();

    QString m_symbol;
    bool m_active = false;
    QString m_help;
    std::function<void()> m_action;
};
