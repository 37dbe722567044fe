// A small window that starts a drag of the files named on its command line as soon as it is
// pressed, the way a file manager does, so display tests can drag real files onto the panel.
//
//   nyro_drag_source X Y FILE...
//
// Places its 160 x 100 window at X, Y (on Wayland it takes the whole desktop instead), prints "ready"
// once shown and "dropped ACTION" (copy, link, move or none) when the drag is over, and quits a few
// seconds later.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("nyro drag source"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::darkCyan);
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction);
        const char *name = action == Qt::CopyAction   ? "copy"
                           : action == Qt::LinkAction ? "link"
                           : action == Qt::MoveAction ? "move"
                                                      : "none";
        QTextStream(stdout) << "dropped " << name << Qt::endl;
        // The target reads the data only after exec() has returned here: stay to answer it.
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: nyro_drag_source X Y FILE..." << Qt::endl;
        return 2;
    }
    QList<QUrl> urls;
    for (const QString &path : args.mid(2))
        urls.append(QUrl::fromLocalFile(path));

    DragSource source(urls);
    source.setGeometry(args.at(0).toInt(), args.at(1).toInt(), 160, 100);
    // A Wayland program cannot place its window: there it takes the whole desktop, wherever that is.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        source.showMaximized();
    else
        source.show();
    QTimer::singleShot(200, &source, [] { QTextStream(stdout) << "ready" << Qt::endl; });
    return app.exec();
}
