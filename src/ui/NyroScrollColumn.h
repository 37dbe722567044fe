#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A vertically scrolling column on the panel's glass: no frame, no background of its own, no
// horizontal scrolling; rows are added to `column()` above its closing stretch.
//
//     auto *list = new NyroScrollColumn(7, parent);        // rows 7 apart
//     list->column()->insertWidget(index, row);
class NyroScrollColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit NyroScrollColumn(int spacing, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

    // A slim, arrowless scroll bar in the panel's tones instead of the desktop's own; for any
    // scrolling view of the panel.
    static void slimScrollBar(QAbstractScrollArea *area);
    // Rows fade out over the last points before an edge where more of the list lies beyond it, in
    // place of a hard cut at the footer or the heading. Costs nothing while the list does not scroll.
    static constexpr int fadeLength = 18;
    static void fadeEdges(QAbstractScrollArea *area);
    // For tests: the opacity at a viewport row, 1 where no fade is drawn.
    static double edgeOpacity(const QAbstractScrollArea *area, int y);

private:
    QVBoxLayout *m_column;
};
