#pragma once

#include "core/NyroRecords.h"

#include <QAbstractScrollArea>

// The to-dos as a scrolling column of rows, drawn only where they are on screen, so a list of
// thousands opens and scrolls as fast as a short one (the design's lazy stack). Each row:
//
//     +------------------------------------------------------------+
//     | (o)  Title, one line, struck through when done        [x]  |   padding 10, spacing 12
//     +------------------------------------------------------------+   radius 10, rows 7 apart
//
// The circle toggles the to-do, the cross removes it; `toggled` and `removed` carry its id. A
// double-click on a title, or F2 on the current row (Up and Down move it), edits the title in place,
// wrapped over as many lines as it needs so that a long one can be read whole: Return keeps the edit
// (`renamed`), Escape drops it.
class QPlainTextEdit;

class NyroTaskList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int padding = 10;
    static constexpr double focusRingWidth = 1.5;
    static constexpr int spacing = 12;
    static constexpr int rowSpacing = 7;
    static constexpr double radius = 10;
    static constexpr double checkSize = 17;
    static constexpr int checkBox = 20;
    static constexpr double titleSize = 12;
    static constexpr double removeSize = 10;
    static constexpr int removeBox = 14;
    // Titles are shown on one line; no more of a long one is measured than fits on any screen.
    static constexpr qsizetype titleReach = 600;

    enum class Part { none, toggle, title, remove };

    explicit NyroTaskList(QWidget *parent = nullptr);

    void setTasks(const QList<NyroTask> &tasks);
    const QList<NyroTask> &tasks() const { return m_tasks; }

    int rowHeight() const;
    // Row index and part under a point of the viewport; -1 when between or below the rows.
    std::pair<int, Part> hit(const QPoint &point) const;
    // Where a row's part lies in the viewport at the current scroll position.
    QRect partRect(int row, Part part) const;
    // The one line shown for a title.
    static QString shownTitle(const QString &title);

    // Scrolls the least needed to bring a row wholly into view.
    void revealRow(int row);
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void beginEdit(int row);
    // The open editor, or null.
    QPlainTextEdit *editor() const;

signals:
    void toggled(const QUuid &id);
    void removed(const QUuid &id);
    void renamed(const QUuid &id, const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect rowRect(int row) const;
    void updateScrollRange();
    void placeEditor();
    void finishEdit(bool keep);

    QList<NyroTask> m_tasks;
    int m_current = -1;
    QPlainTextEdit *m_editor = nullptr;
    QUuid m_editing;
};
