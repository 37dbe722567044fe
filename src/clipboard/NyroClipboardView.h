#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class NyroClipboardRow;
class NyroStore;
class NyroSurfaceButton;
class NyroSwitch;
class NyroTextLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The Clipboard tab: the heading with the "Capture" switch and "Clear history", then one of three
// screens: capture off, nothing copied yet, or the copied items, pinned ones first, then the others
// newest first, each a button that puts its item back on the clipboard. A filter field above the
// list narrows it as one types; the arrow keys and Enter choose from it, Escape empties it.
// "Clear history" keeps pinned items and asks in place whether they should go too.
//
//     Clipboard                          Capture (==o)  [trash]
//     A private, in-memory list of copied text.
//     ( Remove the 2 pinned items too?     [Keep] [Remove] )     only after a clear
//     ( (search) Filter                                    )
//     +----------------------------------------------+
//     | copied text, at most two lines ...  [pin] [doc] |   radius 10, padding 10, 7 apart
//     +----------------------------------------------+
class NyroClipboardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr int rowSpacing = 7;
    static constexpr int emptySpacing = 8;
    static constexpr double emptySymbolSize = 27;
    static constexpr double fieldRadius = 12;
    static constexpr int fieldPadding = 7;
    static constexpr double fieldTextSize = 12;
    static constexpr double fieldSymbolSize = 13;

    enum class Screen { off, empty, entries };

    explicit NyroClipboardView(NyroStore *store, QWidget *parent = nullptr);

    Screen screen() const;
    NyroSwitch *captureSwitch() const { return m_capture; }
    QList<NyroSurfaceButton *> rows() const;
    // The rows the filter lets through, in order.
    QList<NyroClipboardRow *> shownRows() const;
    QLineEdit *filterField() const { return m_filter; }
    // The row the arrow keys have reached, if any.
    NyroClipboardRow *currentRow() const;
    bool isAskingAboutPinned() const;
    NyroSurfaceButton *removePinnedButton() const { return m_removePinned; }
    NyroSurfaceButton *keepPinnedButton() const { return m_keepPinned; }

    // Text folded for matching: case and accents do not count.
    static QString searchKey(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildEmptyState(const QString &symbol, const QString &title, const QString &detail);
    QWidget *buildFilter();
    QWidget *buildConfirmation();
    NyroSurfaceButton *choiceButton(const QString &key, QWidget *parent);
    void clearHistory();
    void sync();
    void applyFilter();
    void moveCurrent(int step);
    void setCurrent(NyroClipboardRow *row);
    void refreshFilterField();

    NyroStore *m_store;
    NyroSwitch *m_capture = nullptr;
    QWidget *m_off = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_filterBox = nullptr;
    QLineEdit *m_filter = nullptr;
    QWidget *m_confirm = nullptr;
    NyroTextLabel *m_confirmText = nullptr;
    NyroSurfaceButton *m_keepPinned = nullptr;
    NyroSurfaceButton *m_removePinned = nullptr;
    NyroTextLabel *m_noMatch = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QList<NyroClipboardRow *> m_rows;
    QHash<QUuid, QString> m_searchKeys;
    QUuid m_current;
};
