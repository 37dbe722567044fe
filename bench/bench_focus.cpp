// Cost of the Focus tab and of its Do Not Disturb runner: how long the ring and the tab take to draw,
// how often the ring repaints while a session runs (display rate) and while paused (never), and how
// long one listing and one run of a script through nyro-shortcuts take.
#include "core/NyroStore.h"
#include "focus/NyroFocusRing.h"
#include "focus/NyroFocusShortcuts.h"
#include "focus/NyroFocusView.h"
#include "NyroTestPlatform.h"
#include "platform/linux/desktop/NyroCompanionShortcuts.h"
#include "ui/NyroPalette.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <cstdio>

namespace {

// Returns the mean milliseconds of one draw over the given rounds; clearing the image and setting
// up the painter count towards it.
double drawMs(QWidget *w, int rounds)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i) {
        // The render below paints no window background, so without this each round would blend
        // over the picture of the one before.
        image.fill(Qt::transparent);
        QPainter p(&image);
        w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return t.nsecsElapsed() / 1e6 / rounds;
}

// Counts the paint events delivered to one widget. Child widgets receive their own, which are not
// counted.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *w) : m_w(w) { m_w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_w && e->type() == QEvent::Paint)
            ++count;
        // False lets the event go on to the widget, so counting does not stop it from painting.
        return false;
    }

private:
    QWidget *m_w;
};

// The wait keeps the event loop running for one second, so timers and repaints go on and the count
// is already a rate. Each call starts from zero with its own counter.
int ringPaintsPerSecond(QWidget *ring)
{
    PaintCounter counter(ring);
    QTest::qWait(1000);
    return counter.count;
}

// Writes an executable shell script. The folder must already exist, since opening the file does
// not create it.
void script(const QString &folder, const QString &name, const QByteArray &body)
{
    QFile file(QDir(folder).filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application and the store exist, so that paths derived from these variables
    // fall inside the temporary folder.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);

    NyroTestPlatform env;
    NyroStore store(env.platform());
    QWidget panel;
    panel.setPalette(NyroPalette::qtPalette(false));
    panel.resize(684, 435);
    // The panel owns the view and is declared after the store, so the view is destroyed while the
    // store still exists.
    auto *view = new NyroFocusView(&store, &panel);
    view->setGeometry(22, 60, 640, 300);
    panel.show();
    // A window that is not exposed gets no paint events, which would make the ring counts below
    // read 0.
    if (!QTest::qWaitForWindowExposed(&panel))
        std::printf("panel not exposed\n");

    std::printf("ring draw:                 %.3f ms\n", drawMs(view->ring(), 300));
    std::printf("focus tab draw:            %.3f ms\n", drawMs(view, 100));
    std::printf("ring paints/s, idle:       %d\n", ringPaintsPerSecond(view->ring()));
    store.startPauseTimer();
    std::printf("ring paints/s, running:    %d\n", ringPaintsPerSecond(view->ring()));
    // The same call that started the session now pauses it.
    store.startPauseTimer();
    // Lets repaints already queued by the pause finish before counting starts.
    QTest::qWait(50);
    std::printf("ring paints/s, paused:     %d\n", ringPaintsPerSecond(view->ring()));

    const QString folder = home.filePath(QStringLiteral("config/nyro/shortcuts"));
    QDir().mkpath(folder);
    script(folder, NyroFocusShortcuts::onShortcut, "exit 0");
    // Turns 8,000,000 zero bytes into the letter x on stderr, then exits with 1. The doubled
    // backslash reaches the shell as \0.
    script(folder, NyroFocusShortcuts::offShortcut, "head -c 8000000 /dev/zero | tr '\\0' x >&2; exit 1");
    NyroCompanionShortcuts tool(QStringLiteral(NYRO_BINARY_DIR "/nyro-shortcuts"));
    const int rounds = 20;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i)
        NyroFocusShortcuts::inspectSetup(tool);
    std::printf("listing:                   %.1f ms\n", t.nsecsElapsed() / 1e6 / rounds);
    t.restart();
    for (int i = 0; i < rounds; ++i)
        NyroFocusShortcuts::runShortcut(tool, NyroFocusShortcuts::onShortcut, QStringLiteral("2030-01-01T00:00:00Z"));
    std::printf("run with input file:       %.1f ms\n", t.nsecsElapsed() / 1e6 / rounds);
    t.restart();
    // Run once, so the time below is not divided by the rounds.
    NyroFocusShortcuts::runShortcut(tool, NyroFocusShortcuts::offShortcut);
    std::printf("run printing 8 MB stderr:  %.1f ms\n", t.nsecsElapsed() / 1e6);
    return 0;
}
