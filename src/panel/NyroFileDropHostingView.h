#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QMimeData;
class QWindow;

// The panel's content: hosts the root view and receives every file drag over the whole window.
//
// Qt hands a drop to the widget under the pointer that accepts it, and text widgets accept URL
// drops as text. So file drags are taken at the window, before Qt picks a widget; any other drag
// (text onto the note editor, say) goes on to the widgets as usual.
class NyroFileDropHostingView : public QWidget {
    Q_OBJECT
public:
    explicit NyroFileDropHostingView(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

    // Set by the window controller; empty until then.
    std::function<void()> fileDragEntered;
    std::function<void()> fileDragExited;
    std::function<void()> fileDragEnded;
    std::function<bool(const QList<QUrl> &)> filesDropped;
    // Where the pointer is, in global coordinates; the controller hands in its own source.
    std::function<QPointF()> pointer;

    // The drag-destination calls. Each takes the drag's data as Qt hands it over.
    Qt::DropAction draggingEntered(const QMimeData *data);
    Qt::DropAction draggingUpdated(const QMimeData *data);
    void draggingExited();
    void draggingEnded();
    bool prepareForDragOperation(const QMimeData *data) const;
    bool performDragOperation(const QMimeData *data);

    // Whether a drag carries at least one file URL; a drag without data carries none.
    static bool carriesFileUrls(const QMimeData *data);
    // The drag's file URLs, in the drag's order.
    static QList<QUrl> fileUrls(const QMimeData *data);

    // True between a file drag entering the window and its leaving or drop.
    bool isFileDragOver() const { return m_fileDragOver; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::DropAction continueFileDrag();
    void watchWindowHandle();
    bool pointerIsInsideWindow() const;

    QWidget *m_content;
    QPointer<QWindow> m_watchedWindow;
    bool m_fileDragOver = false;
};
