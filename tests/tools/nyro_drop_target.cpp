// A small window that takes file drops the way a file manager does, so display tests can drag
// shelf tiles out to another program.
//
//   nyro_drop_target X Y
//
// Places its 200 x 150 window at X, Y (on Wayland it takes the whole desktop instead), prints "ready"
// once shown, then for every drop one line "dropped ACTION URI..." (ACTION copy, link or move; URIs fully
// encoded) and the offered actions as "offered ACTION...".
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace {

QString actionName(Qt::DropAction action)
{
    return action == Qt::CopyAction ? QStringLiteral("copy")
         : action == Qt::LinkAction ? QStringLiteral("link")
         : action == Qt::MoveAction ? QStringLiteral("move")
                                    : QStringLiteral("none");
}

class DropTarget : public QWidget {
public:
    DropTarget()
    {
        setWindowTitle(QStringLiteral("nyro drop target"));
        setAcceptDrops(true);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::darkMagenta);
        setPalette(p);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent *event) override
    {
        QStringList offered;
        for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
            if (event->possibleActions() & action)
                offered << actionName(action);
        }
        QStringList uris;
        for (const QUrl &url : event->mimeData()->urls())
            uris << QString::fromLatin1(url.toEncoded());
        event->acceptProposedAction();
        QTextStream out(stdout);
        out << "offered " << offered.join(u' ') << Qt::endl;
        out << "dropped " << actionName(event->dropAction()) << ' ' << uris.join(u' ') << Qt::endl;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: nyro_drop_target X Y" << Qt::endl;
        return 2;
    }
    DropTarget target;
    target.setGeometry(args.at(0).toInt(), args.at(1).toInt(), 200, 150);
    // A Wayland program cannot place its window: there it takes the whole desktop, wherever that is.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        target.showMaximized();
    else
        target.show();
    // Ready once shown and, without a window manager, given the keyboard as Qt asks on mapping: a
    // loaded machine may map it late, and its activation must not land in the middle of a test.
    QElapsedTimer shown;
    shown.start();
    auto *poll = new QTimer(&target);
    QObject::connect(poll, &QTimer::timeout, &target, [&target, poll, shown] {
        const bool settled = target.windowHandle() && target.windowHandle()->isExposed() && target.isActiveWindow();
        if (!settled && shown.elapsed() < 3000)
            return;
        poll->stop();
        QTimer::singleShot(100, &target, [] { QTextStream(stdout) << "ready" << Qt::endl; });
    });
    poll->start(20);
    return app.exec();
}
