#include "panel/NyroFileDropHostingView.h"

#include <QCursor>
#include <algorithm>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The shelf only ever refers to files where they are: a move would have the source delete them.
Qt::DropAction safeAction(Qt::DropActions possible)
{
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

void answer(QDropEvent *event, Qt::DropAction wanted)
{
    const Qt::DropAction action = wanted == Qt::IgnoreAction ? wanted : safeAction(event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

} // namespace

NyroFileDropHostingView::NyroFileDropHostingView(QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    // Accepting drops anywhere in the window makes the native window a drop site for other clients.
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
}

bool NyroFileDropHostingView::carriesFileUrls(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

QList<QUrl> NyroFileDropHostingView::fileUrls(const QMimeData *data)
{
    QList<QUrl> result;
    if (!data || !data->hasUrls())
        return result;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            result.append(url);
    }
    return result;
}

Qt::DropAction NyroFileDropHostingView::draggingEntered(const QMimeData *data)
{
    return carriesFileUrls(data) ? continueFileDrag() : Qt::IgnoreAction;
}

Qt::DropAction NyroFileDropHostingView::continueFileDrag()
{
    if (fileDragEntered)
        fileDragEntered();
    return Qt::CopyAction;
}

Qt::DropAction NyroFileDropHostingView::draggingUpdated(const QMimeData *data)
{
    return draggingEntered(data);
}

void NyroFileDropHostingView::draggingExited()
{
    if (fileDragExited)
        fileDragExited();
}

void NyroFileDropHostingView::draggingEnded()
{
    if (fileDragEnded)
        fileDragEnded();
}

bool NyroFileDropHostingView::prepareForDragOperation(const QMimeData *data) const
{
    return carriesFileUrls(data);
}

bool NyroFileDropHostingView::performDragOperation(const QMimeData *data)
{
    if (!carriesFileUrls(data))
        return false;
    const QList<QUrl> urls = fileUrls(data);
    return filesDropped ? filesDropped(urls) : false;
}

bool NyroFileDropHostingView::event(QEvent *event)
{
    // The native window appears when the panel is first shown and again if it is ever recreated.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange || event->type() == QEvent::WinIdChange)
        watchWindowHandle();
    return QWidget::event(event);
}

void NyroFileDropHostingView::watchWindowHandle()
{
    QWindow *handle = window()->windowHandle();
    if (handle == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = handle;
    if (handle)
        handle->installEventFilter(this);
}

bool NyroFileDropHostingView::pointerIsInsideWindow() const
{
    const QPointF p = pointer ? pointer() : QPointF(QCursor::pos());
    const QRect frame = window()->geometry();
    return p.x() >= frame.left() && p.x() < frame.left() + frame.width() && p.y() >= frame.top()
           && p.y() < frame.top() + frame.height();
}

bool NyroFileDropHostingView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_watchedWindow)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        // Decided once per drag: reading another client's data is a round trip to it.
        m_fileDragOver = carriesFileUrls(enter->mimeData());
        if (!m_fileDragOver)
            return false;
        answer(enter, draggingEntered(enter->mimeData()));
        return true;
    }
    case QEvent::DragMove: {
        if (!m_fileDragOver)
            return false;
        // The data was judged on entering; it does not change while the drag lasts.
        answer(static_cast<QDragMoveEvent *>(event), continueFileDrag());
        return true;
    }
    case QEvent::DragLeave:
        if (!m_fileDragOver)
            return false;
        m_fileDragOver = false;
        draggingExited();
        // X11 says "leave" both when the drag moves on and when it is cancelled over the window;
        // only the pointer tells them apart, and a cancelled drag has ended here.
        if (pointerIsInsideWindow())
            draggingEnded();
        return true;
    case QEvent::Drop: {
        if (!m_fileDragOver)
            return false;
        m_fileDragOver = false;
        auto *drop = static_cast<QDropEvent *>(event);
        const bool accepted = prepareForDragOperation(drop->mimeData()) && performDragOperation(drop->mimeData());
        answer(drop, accepted ? Qt::CopyAction : Qt::IgnoreAction);
        // On X11 the drop is the end of the drag session.
        draggingEnded();
        return true;
    }
    default:
        return false;
    }
}
