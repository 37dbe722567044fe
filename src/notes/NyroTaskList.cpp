/*
 * Paints the to-dos directly on the viewport and works out by arithmetic which row and part a
 * point falls on; rows are not widgets. Painting, hit testing and editing share rowRect, which
 * depends on the scroll bar's value, so a change of rows, size or scroll position must be followed
 * by placing the editor again. Clicks and keys do not change the to-dos here: they emit a signal
 * with an id, and the new state arrives through setTasks. At most one editor is open, tied to its
 * to-do by m_editing rather than by row number.
 */
#include "notes/NyroTaskList.h"

#include "ui/NyroElidedText.h"
#include "ui/NyroFonts.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroScrollColumn.h"
#include "ui/NyroSymbols.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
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
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hover.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(NyroFonts::system(titleSize));
}

void NyroTaskList::setTasks(const QList<NyroTask> &tasks)
{
    // Taken before m_tasks is replaced, since afterwards the old row number may point at another
    // to-do.
    const QUuid current = m_current >= 0 && m_current < m_tasks.size() ? m_tasks.at(m_current).id : QUuid();
    m_tasks = tasks;
    // The current row follows its to-do when others come and go.
    const auto at = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const NyroTask &t) { return t.id == current; });
    // If the current to-do is gone, the row number stays but is held to the new end: with row 4 of
    // five removed it becomes 3, and with an empty list -1.
    m_current = at == m_tasks.cend() ? qMin(m_current, int(m_tasks.size()) - 1) : int(at - m_tasks.cbegin());
    // The to-do being edited went away (removed elsewhere): its edit has nothing left to change.
    if (m_editor && std::none_of(m_tasks.cbegin(), m_tasks.cend(), [&](const NyroTask &t) { return t.id == m_editing; }))
        finishEdit(false);
    // The range comes first: shrinking it can move the scroll value, from which placeEditor gets
    // the row's position.
    updateScrollRange();
    placeEditor();
    viewport()->update();
}

void NyroTaskList::setCurrentRow(int row)
{
    // An empty list gives an upper bound of -1, so the result is then "no row".
    m_current = qBound(-1, row, int(m_tasks.size()) - 1);
    if (m_current >= 0)
        revealRow(m_current);
    viewport()->update();
}

void NyroTaskList::revealRow(int row)
{
    if (row < 0 || row >= m_tasks.size())
        return;
    const QRect r = rowRect(row);
    QScrollBar *bar = verticalScrollBar();
    // QRect::bottom() is the last pixel inside the row, hence the + 1. With a viewport 200 high
    // and a row ending at 219, the bar moves by 20 and the row then ends at 199.
    if (r.bottom() >= viewport()->height())
        bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1);
    else if (r.top() < 0)
        bar->setValue(bar->value() + r.top());
}

QPlainTextEdit *NyroTaskList::editor() const { return m_editor; }

void NyroTaskList::beginEdit(int row)
{
    if (row < 0 || row >= m_tasks.size())
        return;
    // There is one m_editor, so an open edit is kept and closed before another begins.
    if (m_editor)
        finishEdit(true);
    setCurrentRow(row);
    // Remembered by id, so the edit stays with its to-do when rows above it are added or removed.
    m_editing = m_tasks.at(row).id;
    m_editor = new QPlainTextEdit(viewport());
    m_editor->setObjectName(QStringLiteral("taskEditor"));
    m_editor->setFont(font());
    m_editor->setFrameShape(QFrame::NoFrame);
    // Tab therefore leaves the editor, and the loss of focus keeps the edit, instead of a tab
    // going into the title.
    m_editor->setTabChangesFocus(true);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NyroScrollColumn::slimScrollBar(m_editor);
    // Opaque, for a long title spreads over the rows below it while it is edited.
    const bool light = NyroPalette::isLight(this);
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, NyroPalette::panel(light));
    palette.setColor(QPalette::Text, NyroPalette::colour(NyroPalette::Tone::ivory, light));
    m_editor->setPalette(palette);
    m_editor->setPlainText(m_tasks.at(row).title);
    // Lets eventFilter see Return and Escape before the editor acts on them.
    m_editor->installEventFilter(this);
    // Each change of the text measures it again, so the editor grows and shrinks while typing.
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &NyroTaskList::placeEditor);
    placeEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->selectAll();
}

void NyroTaskList::placeEditor()
{
    if (!m_editor)
        return;
    const auto at = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const NyroTask &t) { return t.id == m_editing; });
    if (at == m_tasks.cend())
        return;
    const QRect title = partRect(int(at - m_tasks.cbegin()), Part::title);
    const QRect row = rowRect(int(at - m_tasks.cbegin()));
    // As tall as the wrapped title needs, from the row's top, moved up where the list ends first.
    const int margin = qCeil(m_editor->document()->documentMargin());
    // Measured at the width left between the document's margins, in a rectangle so tall that its
    // height sets no limit.
    const QRect text = m_editor->fontMetrics().boundingRect(QRect(0, 0, title.width() - 2 * margin, 1 << 20),
                                                            Qt::TextWordWrap | Qt::TextWrapAnywhere,
                                                            m_editor->toPlainText());
    const int needed = text.height() + 2 * margin + padding;
    // At least a row high and at most the viewport's height; if the viewport is lower than a row,
    // the row's height wins.
    const int height = qMin(qMax(row.height(), needed), qMax(row.height(), viewport()->height()));
    // In a viewport 300 high, an editor 120 high for a row at 250 is moved up to 180. A row
    // scrolled off above gives 0, so the editor stays in view even when its row does not.
    const int top = qBound(0, row.top(), qMax(0, viewport()->height() - height));
    m_editor->setGeometry(title.left(), top, title.width(), height);
}

void NyroTaskList::finishEdit(bool keep)
{
    if (!m_editor)
        return;
    // Both members are cleared before anything else happens: hiding the editor or moving the focus
    // can send events back here, and a second call then returns at once.
    QPlainTextEdit *editor = std::exchange(m_editor, nullptr);
    const QUuid id = std::exchange(m_editing, QUuid());
    const QString text = editor->toPlainText();
    // Asked before hide(), which takes the focus away. The list takes focus only if the editor had
    // it, so focus that has already moved elsewhere is left there.
    const bool hadFocus = editor->hasFocus();
    editor->removeEventFilter(this);
    editor->hide();
    // Deleted later because this can run inside eventFilter, while the editor's own event is still
    // being delivered.
    editor->deleteLater();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    // Emitted last, when no edit is open any more, so a slot may call setTasks or begin another
    // edit.
    if (keep)
        emit renamed(id, text);
}

int NyroTaskList::rowHeight() const
{
    // The taller of the circle's box and a line of text sets the height: a line spacing of 16
    // gives 20 + 20 = 40, one of 24 gives 44.
    return 2 * padding + qMax(checkBox, qCeil(QFontMetricsF(font()).lineSpacing()));
}

QRect NyroTaskList::rowRect(int row) const
{
    // Pitch is the distance from one row's top to the next. With rows 40 high it is 47, so at
    // scroll value 100 row 3 starts at 141 - 100 = 41.
    const int pitch = rowHeight() + rowSpacing;
    return QRect(0, row * pitch - verticalScrollBar()->value(), viewport()->width(), rowHeight());
}

// Boxes are worked out for left-to-right and mirrored at the end for right-to-left layouts. In a
// row 300 wide the toggle covers 0 to 36, the title 42 to 264 and the remove box 270 to 300.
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
        // The + 1 makes up for right() being the last pixel inside the row, so the box ends flush
        // with its edge.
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
    // Division rounds toward zero, so without this test a point just above the list would count as
    // row 0.
    if (y < 0)
        return {-1, Part::none};
    const int row = y / pitch;
    // The second test finds the gap below a row: with pitch 47 and height 40, y = 43 belongs to no
    // row, while y = 50 is 3 pixels into row 1.
    if (row >= m_tasks.size() || y - row * pitch >= rowHeight())
        return {-1, Part::none};
    for (Part part : {Part::toggle, Part::remove}) {
        if (partRect(row, part).contains(point))
            return {row, part};
    }
    // The rest of the row counts as title, including the narrow strips beside the title's box.
    return {row, Part::title};
}

QString NyroTaskList::shownTitle(const QString &title)
{
    QString shown = title;
    if (shown.size() > titleReach) {
        // Cuts at the end of a whole character: if a surrogate pair takes up units 599 and 600,
        // position 600 splits it and the cut moves on to 601.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shown);
        finder.setPosition(titleReach);
        if (!finder.isAtBoundary())
            finder.toNextBoundary();
        shown.truncate(finder.position() > 0 ? finder.position() : titleReach);
    }
    // One line: line breaks become spaces.
    for (QChar &c : shown) {
        // One character replaces one, so the length stays the same; viewportEvent relies on this
        // to tell whether a title was cut.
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
    // Only rows meeting the exposed area are painted: with pitch 47, scroll value 100 and pixels 0
    // to 199 exposed, those are rows 2 to 6.
    const int first = qMax(0, top / pitch);
    const int last = qMin(int(m_tasks.size()) - 1, bottom / pitch);

    QFont struck = font();
    struck.setStrikeOut(true);
    for (int i = first; i <= last; ++i) {
        const NyroTask &task = m_tasks.at(i);
        NyroLiquidSurface::paint(p, rowRect(i), radius, false, light);

        // Narrower than partRect's toggle box, which also takes in the padding around the circle.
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
        NyroElidedText::draw(p, title, QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter,
                             shownTitle(task.title));

        const QRect cross = QStyle::visualRect(
            layoutDirection(), viewport()->rect(),
            QRect(rowRect(i).right() - padding - removeBox + 1, rowRect(i).top(), removeBox, rowHeight()));
        NyroSymbols::paint(p, cross, QStringLiteral("xmark"), removeSize,
                           NyroPalette::colour(NyroPalette::Tone::muted, light));

        if (i == m_current && hasFocus()) {
            // A pen is centred on its path, so moving the path in by half the width keeps the ring
            // inside the row.
            const double inset = focusRingWidth / 2;
            p.setPen(QPen(NyroPalette::accentInk(NyroPalette::gold(), light), focusRingWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rowRect(i)).adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
        }
    }
}

void NyroTaskList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the viewport's height and the editor's wrapping on its width, so both
    // are redone.
    updateScrollRange();
    placeEditor();
}

void NyroTaskList::scrollContentsBy(int dx, int dy)
{
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    // The editor is a child of the viewport and must be moved along with its row.
    placeEditor();
}

void NyroTaskList::updateScrollRange()
{
    const int pitch = rowHeight() + rowSpacing;
    // The last row has no gap after it: five rows of pitch 47 take 235 - 7 = 228, which in a
    // viewport 200 high leaves 28 to scroll.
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
    m_current = row;
    viewport()->update();
    // A copy, since a slot may replace m_tasks while the signal is still being delivered.
    const QUuid id = m_tasks.at(row).id;
    if (part == Part::toggle)
        emit toggled(id);
    else if (part == Part::remove)
        emit removed(id);
}

void NyroTaskList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const auto [row, part] = hit(event->position().toPoint());
    // On the circle or the cross a double-click opens no edit; those parts answer to each release.
    if (event->button() == Qt::LeftButton && row >= 0 && part == Part::title)
        beginEdit(row);
    else
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void NyroTaskList::keyPressEvent(QKeyEvent *event)
{
    // Keypad arrows carry KeypadModifier, which is therefore disregarded; keys with other
    // modifiers go to the base class.
    if (m_tasks.isEmpty() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QAbstractScrollArea::keyPressEvent(event);
    // With no current row, F2 and Space act on the first one.
    const int current = qMax(0, m_current);
    switch (event->key()) {
    case Qt::Key_F2: beginEdit(current); return;
    case Qt::Key_Up: setCurrentRow(qMax(0, m_current - 1)); return;
    case Qt::Key_Down: setCurrentRow(qMin(int(m_tasks.size()) - 1, m_current + 1)); return;
    case Qt::Key_Space: emit toggled(m_tasks.at(current).id); return;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

// Handles the editor's keys and its loss of focus. The focus check is queued, so an editor that
// has its focus back by then stays open, and one already finished is left alone.
bool NyroTaskList::eventFilter(QObject *watched, QEvent *event)
{
    // The editor's Escape is its own, not a shortcut of the panel's.
    if (watched == m_editor && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt send Escape as an ordinary key press, which the next
        // block handles.
        event->accept();
        return true;
    }
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            finishEdit(false);
            return true;
        }
        // Shift+Return passes through to the editor and can break the line; shownTitle later shows
        // that break as a space.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            finishEdit(true);
            return true;
        }
    }
    // Leaving the editor for elsewhere keeps what was typed, as a field does.
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        QMetaObject::invokeMethod(this, [this] { if (m_editor && !m_editor->hasFocus()) finishEdit(true); }, Qt::QueuedConnection);
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool NyroTaskList::viewportEvent(QEvent *event)
{
    // The whole title of a row that is cut short.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // Events of the viewport arrive here in its own coordinates, which are those hit expects.
        const auto [row, part] = hit(help->pos());
        if (row >= 0 && part == Part::title) {
            const QString shown = shownTitle(m_tasks.at(row).title);
            // Cut short means either wider than the title's box or longer than titleReach. The
            // text is escaped because the tip is rich text, where a "<" in a title would be read
            // as markup.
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
