#pragma once

#include "core/NyroRecords.h"
#include "ui/NyroSurfaceButton.h"

class NyroClampedText;
class NyroIconButton;
class NyroSymbolView;
class NyroTextLabel;
class QLabel;

// One entry of the clipboard history; a click puts it back on the clipboard. A text shows its first
// two lines as they are and, when it has more, a chevron that unfolds it whole; an image shows its
// thumbnail and size. The pin keeps the entry at the top and across restarts.
//
//     +---------------------------------------------------------------+
//     | first line of the text                     [v] [pin]   [doc]  |
//     | second line …                                                 |
//     +---------------------------------------------------------------+
//     | [thumb]  PNG image · 1920 × 1080               [pin]   [doc]  |
//     +---------------------------------------------------------------+
class NyroClipboardRow : public NyroSurfaceButton {
    Q_OBJECT
public:
    static constexpr double radius = 10;
    static constexpr int padding = 10;
    static constexpr double textSize = 11;
    static constexpr double symbolSize = 12;
    static constexpr int collapsedLines = 2;
    // Unfolded, a text of the longest kept length still fits.
    static constexpr int unfoldedLines = 100000;
    static constexpr int controlWidth = 26;
    static constexpr int controlHeight = 24;

    explicit NyroClipboardRow(QWidget *parent = nullptr);

    void setItem(const NyroClipboardItem &item);
    const NyroClipboardItem &item() const { return m_item; }
    bool isUnfolded() const;
    void setUnfolded(bool unfolded);
    NyroIconButton *pinButton() const { return m_pin; }
    NyroIconButton *unfoldButton() const { return m_unfold; }
    NyroClampedText *textView() const { return m_text; }
    // The thumbnail as shown, at the display's scale.
    QPixmap thumbnail() const;

signals:
    void pinToggled(const QUuid &id, bool pinned);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshCaption();
    void refreshUnfold();

    NyroClipboardItem m_item;
    NyroClampedText *m_text = nullptr;
    QLabel *m_image = nullptr;
    NyroTextLabel *m_caption = nullptr;
    NyroIconButton *m_unfold = nullptr;
    NyroIconButton *m_pin = nullptr;
    NyroSymbolView *m_symbol = nullptr;
};
