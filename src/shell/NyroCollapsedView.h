#pragma once

#include "shell/NyroCollapsedContent.h"

#include <QWidget>

class NyroStore;
class NyroSymbolView;
class NyroArtworkView;
class NyroEqualizer;
class NyroTextLabel;
class QBoxLayout;

// The collapsed panel: black, the notch's own shape, with live-activity wings beside the camera
// housing on a notched screen, or an imitated notch with its two slots. A click opens the preview.
// The root view gives it the store's compactSize.
class NyroCollapsedView : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 11;
    static constexpr int wingPadding = 8;   // between a wing's content and the housing
    static constexpr int wingSpacing = 5;
    static constexpr int imitatedPadding = 16;
    static constexpr int imitatedSpacing = 8;

    explicit NyroCollapsedView(NyroStore *store, QWidget *parent = nullptr);

    const NyroCollapsedContent &content() const { return m_content; }
    // Re-reads the store; widgets change only where the content did.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // One place an item can show: an icon (symbol or artwork), an equaliser and a label.
    struct Slot {
        QWidget *box = nullptr;
        NyroSymbolView *symbol = nullptr;
        NyroArtworkView *artwork = nullptr;
        NyroEqualizer *equalizer = nullptr;
        NyroTextLabel *label = nullptr;
    };
    Slot makeSlot(QWidget *parent, QBoxLayout *layout, double fontSize, QSize equalizerSize);
    void apply(Slot &slot, const NyroWingItem &item, double labelOpacity);
    bool hits(const QPointF &pos) const;

    NyroStore *m_store;
    NyroCollapsedContent m_content;
    QWidget *m_notched = nullptr;
    QWidget *m_housing = nullptr;
    QWidget *m_imitated = nullptr;
    Slot m_leftWing, m_rightWing, m_leftItem, m_rightItem;
    bool m_pressed = false;
};
