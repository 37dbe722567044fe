#pragma once

#include <QWidget>

class NyroStore;
class NyroSurfaceButton;
class NyroSwitch;
class QScrollArea;
class QVBoxLayout;

// The Clipboard tab: the heading with the "Capture" switch and "Clear history", then one of three
// screens: capture off, nothing copied yet, or the copied texts, newest first, each a button that
// puts its text back on the clipboard. It holds nothing but the store.
//
//     Clipboard                          Capture (==o)  [trash]
//     A private, in-memory list of copied text.
//     +----------------------------------------------+
//     | copied text, at most two lines ...      [doc] |   radius 10, padding 10, 7 apart
//     +----------------------------------------------+
class NyroClipboardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr int rowSpacing = 7;
    static constexpr double rowRadius = 10;
    static constexpr int rowPadding = 10;
    static constexpr double rowTextSize = 11;
    static constexpr double rowSymbolSize = 12;
    static constexpr int emptySpacing = 8;
    static constexpr double emptySymbolSize = 27;

    enum class Screen { off, empty, entries };

    explicit NyroClipboardView(NyroStore *store, QWidget *parent = nullptr);

    Screen screen() const;
    NyroSwitch *captureSwitch() const { return m_capture; }
    QList<NyroSurfaceButton *> rows() const { return m_rows; }

private:
    QWidget *buildEmptyState(const QString &symbol, const QString &title, const QString &detail);
    QWidget *buildEntries();
    void sync();

    NyroStore *m_store;
    NyroSwitch *m_capture = nullptr;
    QWidget *m_off = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QList<NyroSurfaceButton *> m_rows;
};
