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

private:
    QVBoxLayout *m_column;
};
