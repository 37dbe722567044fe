#include "notes/NyroTaskList.h"

#include "ui/NyroFonts.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroScrollColumn.h"
#include "ui/NyroSymbols.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <QtMath>

NyroTaskList::NyroTaskList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    NyroScrollColumn::slimScrollBar(this);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    setFont(NyroFonts::system(titleSize));
}

void NyroTaskList::setTasks(const QList<NyroTask> &tasks)
{
    m_tasks = tasks;
    updateScrollRange();
    viewport()->update();
}

int NyroTaskList::rowHeight() const
{
    return 2 * padding + qMax(checkBox, qCeil(QFontMetricsF(font()).lineSpacing()));
}

QRect NyroTaskList::rowRect(int row) const
{
    const int pitch = rowHeight() + rowSpacing;
    return QRect(0, row * pitch - verticalScrollBar()->value(), viewport()->width(), rowHeight());
}

QRect NyroTaskList::partRect(int row, Part part) const
{
    const QRect r = rowRect(row);
    QRect box;
    switch (part) {
    case Part::toggle:
        // The whole leading end of the row answers, not only the glyph.
        box = QRect(r.left(), r.top(), padding + checkBox + spacing / 2, r.height());
        break;
    case Part::remove:
        box = QRect(r.right() - padding - removeBox - spacing / 2 + 1, r.top(), padding + removeBox + spacing / 2,
                    r.height());
        break;
    case Part::title:
        box = QRect(r.left() + padding + checkBox + spacing, r.top() + padding,
                    r.width() - 2 * padding - checkBox - removeBox - 2 * spacing, r.height() - 2 * padding);
        break;
    case Part::none:
        return {};
    }
    return QStyle::visualRect(layoutDirection(), viewport()->rect(), box);
}

std::pair<int, NyroTaskList::Part> NyroTaskList::hit(const QPoint &point) const
{
    const int pitch = rowHeight() + rowSpacing;
    const int y = point.y() + verticalScrollBar()->value();
    if (y < 0)
        return {-1, Part::none};
    const int row = y / pitch;
    if (row >= m_tasks.size() || y - row * pitch >= rowHeight())
        return {-1, Part::none};
    for (Part part : {Part::toggle, Part::remove}) {
        if (partRect(row, part).contains(point))
            return {row, part};
    }
    return {row, Part::title};
}

QString NyroTaskList::shownTitle(const QString &title)
{
    QString shown = title;
    if (shown.size() > titleReach) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shown);
        finder.setPosition(titleReach);
        if (!finder.isAtBoundary())
            finder.toNextBoundary();
        shown.truncate(finder.position() > 0 ? finder.position() : titleReach);
    }
    // One line: line breaks become spaces.
    for (QChar &c : shown) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return shown;
}

void NyroTaskList::paintEvent(QPaintEvent *event)
{
    if (m_tasks.isEmpty())
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    const int pitch = rowHeight() + rowSpacing;
    const int top = event->rect().top() + verticalScrollBar()->value();
    const int bottom = event->rect().bottom() + verticalScrollBar()->value();
    const int first = qMax(0, top / pitch);
    const int last = qMin(int(m_tasks.size()) - 1, bottom / pitch);

    QFont struck = font();
    struck.setStrikeOut(true);
    for (int i = first; i <= last; ++i) {
        const NyroTask &task = m_tasks.at(i);
        NyroLiquidSurface::paint(p, rowRect(i), radius, false, light);

        const QRect glyph = QStyle::visualRect(layoutDirection(), viewport()->rect(),
                                               QRect(rowRect(i).left() + padding, rowRect(i).top(), checkBox,
                                                     rowHeight()));
        NyroSymbols::paint(p, glyph, task.done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                           checkSize,
                           task.done ? NyroPalette::accentInk(NyroPalette::gold(), light)
                                     : NyroPalette::colour(NyroPalette::Tone::muted, light));

        const QRect title = partRect(i, Part::title);
        p.setFont(task.done ? struck : font());
        p.setPen(NyroPalette::colour(task.done ? NyroPalette::Tone::muted : NyroPalette::Tone::ivory, light));
        const QString line = p.fontMetrics().elidedText(shownTitle(task.title), Qt::ElideRight, title.width());
        p.drawText(title, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter), line);

        const QRect cross = QStyle::visualRect(
            layoutDirection(), viewport()->rect(),
            QRect(rowRect(i).right() - padding - removeBox + 1, rowRect(i).top(), removeBox, rowHeight()));
        NyroSymbols::paint(p, cross, QStringLiteral("xmark"), removeSize,
                           NyroPalette::colour(NyroPalette::Tone::muted, light));
    }
}

void NyroTaskList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void NyroTaskList::updateScrollRange()
{
    const int pitch = rowHeight() + rowSpacing;
    const int content = m_tasks.isEmpty() ? 0 : int(m_tasks.size()) * pitch - rowSpacing;
    verticalScrollBar()->setRange(0, qMax(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(pitch / 2);
}

void NyroTaskList::mouseMoveEvent(QMouseEvent *event)
{
    const Part part = hit(event->position().toPoint()).second;
    viewport()->setCursor(part == Part::toggle || part == Part::remove ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void NyroTaskList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const auto [row, part] = hit(event->position().toPoint());
    if (row < 0)
        return;
    const QUuid id = m_tasks.at(row).id;
    if (part == Part::toggle)
        emit toggled(id);
    else if (part == Part::remove)
        emit removed(id);
}

bool NyroTaskList::viewportEvent(QEvent *event)
{
    // The whole title of a row that is cut short.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const auto [row, part] = hit(help->pos());
        if (row >= 0 && part == Part::title) {
            const QString shown = shownTitle(m_tasks.at(row).title);
            if (QFontMetricsF(font()).horizontalAdvance(shown) > partRect(row, Part::title).width()
                || shown.size() < m_tasks.at(row).title.size())
                QToolTip::showText(help->globalPos(), QStringLiteral("<p>%1</p>").arg(shown.toHtmlEscaped()), viewport());
            else
                QToolTip::hideText();
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
