/*
 * Checks how a file drag opens, holds and closes the panel, which dropped URLs become stored
 * files, and how the window tells file drags from others. Most tests call the controller's
 * handlers directly, entering first and then exiting, finishing or dropping, and read the outcome
 * from the store and the controller. The rest send Qt drag events to a shown window through
 * WindowDrag, so the view makes those calls itself. The pointer is set by each test and must be in
 * place before the step that looks at it, while the exit timer runs in real time.
 */
#include "panel/NyroFileDropHostingView.h"
#include "panel/NyroPanel.h"
#include "platform/NyroLocalFile.h"
#include "PanelHarness.h"
#include "ui/NyroPanelMotion.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <fcntl.h>
#include <unistd.h>

using namespace NyroPanelGeometry;

namespace {
// Both frames hang from the top edge around the same middle: 664 + 185 / 2 is 756.5 and 414 + 684
// / 2 is 756. The point (756, 10) used below is therefore inside either one.
const QRect collapsedFrame(664, 0, 185, 32);
const QRect expandedFrame(414, 0, 684, 435);
const QPointF overExpanded(700, 200);
// Just outside the expanded panel, within the 6-point margin.
const QPointF atTheEdge(700, 435 + 3);

// Creates an empty file and returns its path. Failure ends the program through qFatal, because
// QVERIFY returns without a value and cannot be used in a function that returns one.
QString touch(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    // By its bytes: Qt's own file classes cannot spell a name that is not UTF-8.
    const int fd = ::open(NyroLocalFile::toBytes(path).constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0)
        qFatal("cannot create %s", qPrintable(path));
    ::close(fd);
    return path;
}

// The caller owns the result; the tests here put it in a unique_ptr that outlives the drag.
QMimeData *fileDrag(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Plays the window's side of a drag: what Qt hands a window while a drag passes over it.
struct WindowDrag {
    // Neither pointer is owned, so the window and the data must outlive this object. Positions
    // given to the methods are relative to the window, not the screen.
    QWindow *window;
    const QMimeData *data;
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    // Sends an enter and then a move, and the answer to the move is the one returned. One call
    // therefore reaches the window as two events, which is why a view reports "entered" twice for
    // it.
    Qt::DropAction enter(QPointF at)
    {
        QDragEnterEvent enter(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        // The event can carry an action even when refused, so the action counts only if the event
        // was accepted.
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    void leave()
    {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
    }
    bool drop(QPointF at)
    {
        // No button is held, since a drop happens as the button is released.
        QDropEvent drop(at, actions, data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        return drop.isAccepted();
    }
};
} // namespace

class TestFileDrags : public QObject {
    Q_OBJECT
private slots:
    void dragOpensTheCollapsedPanelAtOnce();
    void leavingClosesWhatTheDragOpened();
    void comingBackInTimeChangesNothing();
    void lingeringAtTheEdgeKeepsTheDropScreen();
    void dragOverTheOpenPanelLeavesItOpen();
    void pinnedPanelStaysOpen();
    void hoverIsFrozenDuringTheDrag();
    void dropAddsExistingFiles();
    void dropOfMissingFilesIsRefused();
    void awkwardDrops_data();
    void awkwardDrops();
    void thousandFiles();
    void windowTakesFileDragsOverTextFields();
    void leaveDistinguishesCancelFromMovingOn();
    void dropThroughTheRealWindow();
};

void TestFileDrags::dragOpensTheCollapsedPanelAtOnce()
{
    PanelHarness h;
    h.pointAt(QPointF(756, 10));
    h.controller->handleFileDragEntered();
    QVERIFY(h.store->isReceivingFiles());
    QVERIFY(h.store->expanded() && !h.store->preview());
    QCOMPARE(h.store->selectedTab(), NyroTab::shelf);
    QVERIFY(h.controller->autoOpenedForFileDrag());
    // Opening for a drag skips the animation: the window has its full size when the handler
    // returns, so the whole panel can take the drop at once.
    QVERIFY(!h.animating());
    QCOMPARE(h.controller->panel()->geometry(), expandedFrame);
    QCOMPARE(h.controller->lastPresentation(), 2);

    // Updates of the same drag only keep the exit timer away.
    h.controller->handleFileDragExited();
    QVERIFY(h.controller->dragExitTimer()->isActive());
    // The count is taken before the repeated enter and compared after it, so any further call on
    // the window would show.
    const int calls = h.controller->windowCallCount();
    h.controller->handleFileDragEntered();
    QVERIFY(!h.controller->dragExitTimer()->isActive());
    QCOMPARE(h.controller->windowCallCount(), calls);
}

void TestFileDrags::leavingClosesWhatTheDragOpened()
{
    PanelHarness h;
    h.controller->handleFileDragEntered();
    h.controller->handleFileDragExited();
    QCOMPARE(h.controller->dragExitTimer()->interval(), 400);
    QVERIFY(h.store->isReceivingFiles()); // nothing before the timer fires

    // Where the pointer is when the timer fires decides whether the panel closes, so it has to be
    // moved before the wait.
    h.pointAt(PanelHarness::away);
    QSignalSpy fired(h.controller->dragExitTimer(), &QTimer::timeout);
    QVERIFY(fired.wait(2000));
    QVERIFY(!h.store->isReceivingFiles());
    QVERIFY(!h.store->expanded());
    QVERIFY(!h.controller->autoOpenedForFileDrag());
    // Closing is animated, unlike opening, so the store is already collapsed while the window is
    // still moving. The frame it is heading for is compared, not its current one.
    QCOMPARE(h.target(), collapsedFrame);
    QCOMPARE(h.animationMs(), NyroPanelMotion::msec(NyroPanelMotion::closeDuration));
    QVERIFY(!h.controller->dragExitTimer()->isActive());
}

void TestFileDrags::comingBackInTimeChangesNothing()
{
    PanelHarness h;
    h.controller->handleFileDragEntered();
    h.controller->handleFileDragExited();
    h.pointAt(PanelHarness::away);
    // The drag returns after 150 ms, inside the 400 ms limit. The second wait ends about 550 ms
    // after the exit, when a timer left running would have fired and, with the pointer away,
    // closed the panel.
    QTest::qWait(150);
    h.controller->handleFileDragEntered();
    QTest::qWait(400);
    QVERIFY(h.store->isReceivingFiles());
    QVERIFY(h.store->expanded());
    QVERIFY(h.controller->autoOpenedForFileDrag());
}

void TestFileDrags::lingeringAtTheEdgeKeepsTheDropScreen()
{
    PanelHarness h;
    h.controller->handleFileDragEntered();
    h.pointAt(atTheEdge);
    // The pointer is at y = 438, 3 points below the panel's bottom edge at 435 and inside the
    // margin, so finishing the drag changes nothing.
    h.controller->finishFileDrag(false);
    QVERIFY(h.store->isReceivingFiles());
    QVERIFY(h.controller->autoOpenedForFileDrag());

    // X11 never says when a drag that left has ended, so the timer keeps looking while the pointer
    // lingers, and ends the drop screen once it has gone.
    h.controller->handleFileDragExited();
    QSignalSpy fired(h.controller->dragExitTimer(), &QTimer::timeout);
    QVERIFY(fired.wait(2000));
    QVERIFY(h.store->isReceivingFiles());
    // The first timeout found the pointer still within the margin and left the timer active. The
    // second one, with the pointer away, closes the panel.
    QVERIFY(h.controller->dragExitTimer()->isActive());
    h.pointAt(PanelHarness::away);
    QVERIFY(fired.wait(2000));
    QVERIFY(!h.store->isReceivingFiles());
    QVERIFY(!h.store->expanded());
}

void TestFileDrags::dragOverTheOpenPanelLeavesItOpen()
{
    PanelHarness h;
    h.store->setSelectedTab(NyroTab::notes);
    // The panel is open before the drag arrives, so it is not marked as opened by the drag. The
    // drag still switches to the shelf tab, but leaving only ends the drop screen.
    h.controller->toggle();
    h.settle();
    h.controller->handleFileDragEntered();
    QCOMPARE(h.store->selectedTab(), NyroTab::shelf);
    QVERIFY(!h.controller->autoOpenedForFileDrag());

    h.pointAt(PanelHarness::away);
    h.controller->finishFileDrag(false);
    QVERIFY(!h.store->isReceivingFiles());
    QVERIFY(h.store->expanded());

    // From the preview a drag expands, and leaving closes it again.
    PanelHarness p;
    p.store->showPreview();
    p.check();
    p.controller->handleFileDragEntered();
    QVERIFY(p.store->expanded() && !p.store->preview());
    QVERIFY(p.controller->autoOpenedForFileDrag());
    // The preview is not restored: it did not count as open when the drag came, so the panel goes
    // all the way to collapsed.
    p.controller->finishFileDrag(false);
    QVERIFY(!p.store->expanded() && !p.store->preview());
}

void TestFileDrags::pinnedPanelStaysOpen()
{
    PanelHarness h;
    // Pinning overrides the closing step only. The drop screen still ends and the mark for a panel
    // opened by a drag is still cleared.
    h.store->setPinned(true);
    h.controller->handleFileDragEntered();
    h.controller->finishFileDrag(false);
    QVERIFY(!h.store->isReceivingFiles());
    QVERIFY(h.store->expanded());
    QVERIFY(!h.controller->autoOpenedForFileDrag());
}

void TestFileDrags::hoverIsFrozenDuringTheDrag()
{
    PanelHarness h;
    h.controller->handleFileDragEntered();
    for (int i = 0; i < 100; ++i)
        h.check();
    QVERIFY(h.store->expanded());
    // Neither hover time may be recorded during the drag. A leave time left over from it could
    // close the panel as soon as the hover rules resume.
    QVERIFY(!h.controller->mouseLeftAt());
    QVERIFY(!h.controller->hoverEnteredAt());

    // The drag's end with the pointer over the panel leaves it open; hover rules take over again.
    h.pointAt(overExpanded);
    // Goes through the view's own callback instead of the controller's method, so the link between
    // the two is tested as well.
    h.controller->hosting()->fileDragEnded();
    QVERIFY(!h.store->isReceivingFiles());
    QVERIFY(h.store->expanded());
    h.pointAt(PanelHarness::away);
    // Eight checks with the pointer away are enough to close it now, where a hundred during the
    // drag did nothing.
    for (int i = 0; i < 8; ++i)
        h.check();
    QVERIFY(!h.store->expanded());
}

void TestFileDrags::dropAddsExistingFiles()
{
    QTemporaryDir dir;
    const QString a = touch(dir, "a.txt"), b = touch(dir, "b.txt"), gone = touch(dir, "gone.txt");
    // The path was real a moment ago, so only a check for existence at the drop can tell it from
    // the others.
    QFile::remove(gone);

    PanelHarness h;
    h.controller->handleFileDragEntered();
    h.controller->handleFileDragExited();
    // Moves the clock on from the time the drag opened the panel, so that the opening time
    // compared below can only have been set by the drop.
    h.env.clock->advance(3);
    // One missing file does not spoil the drop: a and b are added in turn, gone is skipped, and
    // the answer is true because something was added.
    const bool accepted = h.controller->handleFilesDropped(
        {QUrl::fromLocalFile(a), QUrl::fromLocalFile(gone), QUrl::fromLocalFile(b)});
    QVERIFY(accepted);
    QCOMPARE(h.store->files().size(), 2);
    QCOMPARE(h.store->files().at(0).path, b); // each new path goes to the front
    QCOMPARE(h.store->files().at(1).path, a);
    QVERIFY(!h.store->isReceivingFiles());
    QVERIFY(h.store->expanded());
    QCOMPARE(h.store->selectedTab(), NyroTab::shelf);
    QVERIFY(!h.controller->autoOpenedForFileDrag());
    // The exit above had started the timer; the drop has to stop it.
    QVERIFY(!h.controller->dragExitTimer()->isActive());
    QCOMPARE(h.controller->detailOpenedAt(), h.env.clock->now());

    // A drop without a preceding drag over a collapsed panel expands it too.
    PanelHarness c;
    QVERIFY(c.controller->handleFilesDropped({QUrl::fromLocalFile(a)}));
    QVERIFY(c.store->expanded());
    QCOMPARE(c.target(), expandedFrame);
}

void TestFileDrags::dropOfMissingFilesIsRefused()
{
    PanelHarness h;
    h.controller->handleFileDragEntered();
    // With nothing to add the answer is false and the drop screen stays.
    QVERIFY(!h.controller->handleFilesDropped({QUrl::fromLocalFile("/nonexistent/nyro/x")}));
    QVERIFY(h.store->isReceivingFiles()); // until the drag ends
    QVERIFY(h.store->files().isEmpty());

    h.pointAt(overExpanded);
    h.controller->hosting()->fileDragEnded();
    QVERIFY(!h.store->isReceivingFiles());
    QVERIFY(h.store->expanded());

    // Ending far from the panel closes what the drag opened.
    PanelHarness far;
    far.controller->handleFileDragEntered();
    far.controller->handleFileDragExited();
    // An explicit end does not wait for the 400 ms: it stops the pending timer and closes the
    // panel in the same call.
    far.controller->hosting()->fileDragEnded();
    QVERIFY(!far.controller->dragExitTimer()->isActive());
    QVERIFY(!far.store->expanded());
}

void TestFileDrags::awkwardDrops_data()
{
    QTest::addColumn<QString>("name"); // created in a fresh folder; empty: nothing created
    QTest::addColumn<QString>("url");  // {dir} is the folder
    QTest::addColumn<bool>("added");

    QTest::newRow("spaces") << "my file (1).txt" << "file://{dir}/my%20file%20(1).txt" << true;
    QTest::newRow("newline") << "two\nlines" << "file://{dir}/two%0Alines" << true;
    // Linux file systems commonly allow 255 bytes in a name, so 250 is close to the longest that
    // can be created.
    QTest::newRow("long name") << QString(250, 'x') << QStringLiteral("file://{dir}/") + QString(250, 'x') << true;
    QTest::newRow("localhost") << "here.txt" << "file://localhost{dir}/here.txt" << true;
    // The file does exist in the local folder, so only the host name can be the reason for
    // refusal. "localhost" above counts as this machine.
    QTest::newRow("other host") << "there.txt" << "file://elsewhere{dir}/there.txt" << false;
    QTest::newRow("web address") << "" << "https://example.com/a.txt" << false;
    QTest::newRow("mail address") << "" << "mailto:someone@example.com" << false;
    // The byte E9 alone is not valid UTF-8. It has to survive from the URL to the stored path
    // unchanged, or the path would name another file.
    QTest::newRow("Latin-1 byte") << NyroLocalFile::fromBytes("caf\xe9.txt") << "file://{dir}/caf%E9.txt" << true;
    QTest::newRow("lone continuation byte") << NyroLocalFile::fromBytes("a\x80") << "file://{dir}/a%80" << true;
    // Well-formed UTF-8 has to come out as ordinary text: C3 A9 is é, 20 is a space and F0 9F 98
    // 80 is U+1F600.
    QTest::newRow("valid UTF-8 with emoji") << QStringLiteral("caf\u00e9 \U0001F600") << "file://{dir}/caf%C3%A9%20%F0%9F%98%80" << true;
    // Without a leading slash the path would depend on the current directory of the process.
    QTest::newRow("relative file URL") << "" << "file:CMakeCache.txt" << false;
    QTest::newRow("bare file URL") << "" << "file://" << false;
    QTest::newRow("missing") << "" << "file://{dir}/missing.txt" << false;
}

void TestFileDrags::awkwardDrops()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(bool, added);

    QTemporaryDir dir;
    if (!name.isEmpty())
        touch(dir, name);
    PanelHarness h;
    // The folder is filled in before parsing, and the text is parsed as already encoded, so a
    // sequence such as %E9 keeps the meaning its sender gave it.
    const QUrl dropped = QUrl::fromEncoded(QString(url).replace(QLatin1String("{dir}"), dir.path()).toUtf8());
    QCOMPARE(h.controller->handleFilesDropped({dropped}), added);
    QCOMPARE(h.store->files().size(), added ? 1 : 0);
    if (added)
        QCOMPARE(h.store->files().first().path, dir.filePath(name));
    if (!name.isEmpty())
        ::unlink(NyroLocalFile::toBytes(dir.filePath(name)).constData()); // QTemporaryDir cannot name every one
}

void TestFileDrags::thousandFiles()
{
    QTemporaryDir dir;
    QList<QUrl> urls;
    // Padding to four digits gives the names f0000 to f0999.
    for (int i = 0; i < 1000; ++i)
        urls.append(QUrl::fromLocalFile(touch(dir, QStringLiteral("f%1").arg(i, 4, 10, QLatin1Char('0')))));
    // A name that is not UTF-8 lands with its bytes, last and so at the front.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xe9";
    const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    // Only the folder is encoded here, with its slashes kept. The name is appended already
    // encoded, as encoding it again would turn its % into %25.
    urls.append(QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(dir.path(), "/") + "/caf%E9"));

    PanelHarness h;
    const bool accepted = h.controller->handleFilesDropped(urls);
    ::unlink(latin1.constData()); // QTemporaryDir cannot name it either
    QVERIFY(accepted);
    // Of 1001 dropped files the last 30 remain, newest first: the raw name at 0, f0999 at 1 and so
    // on down to f0971 at 29.
    QCOMPARE(h.store->files().size(), 30);
    QCOMPARE(NyroLocalFile::toBytes(h.store->files().first().path), latin1);
    QCOMPARE(h.store->files().at(1).path, dir.filePath("f0999"));
}

void TestFileDrags::windowTakesFileDragsOverTextFields()
{
    QTemporaryDir dir;
    const QString a = touch(dir, "a.txt");

    auto *field = new QLineEdit;
    NyroFileDropHostingView view(field);
    QStringList calls;
    QList<QUrl> dropped;
    view.fileDragEntered = [&] { calls << "entered"; };
    view.fileDragExited = [&] { calls << "exited"; };
    view.fileDragEnded = [&] { calls << "ended"; };
    view.filesDropped = [&](const QList<QUrl> &urls) {
        dropped = urls;
        return true;
    };
    // Far outside the window, so a leave is never taken for a drag cancelled over it.
    view.pointer = [] { return QPointF(-100, -100); };
    view.resize(300, 60);
    view.show();
    // The window behind the view exists only once it has been shown, and WindowDrag needs it.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // A file drag right over the text field is the view's, and inserts no text.
    std::unique_ptr<QMimeData> files(fileDrag({QUrl("https://example.com/"), QUrl::fromLocalFile(a)}));
    WindowDrag drag{view.windowHandle(), files.get()};
    // The view is a top-level window, so the field's place inside it is also its place in the
    // window.
    const QPointF overField = field->geometry().center();
    // All three actions are on offer, and the view picks copying.
    QCOMPARE(drag.enter(overField), Qt::CopyAction);
    QVERIFY(view.isFileDragOver());
    QVERIFY(drag.drop(overField));
    QCOMPARE(dropped, QList<QUrl>{QUrl::fromLocalFile(a)}); // file URLs only, in order
    // The enter and the move each report "entered". A drop reports "ended" with no "exited" before
    // it.
    QCOMPARE(calls, (QStringList{"entered", "entered", "ended"}));
    QCOMPARE(field->text(), QString());

    // A source that offers only to move is refused: a move would delete the user's file.
    WindowDrag moveOnly{view.windowHandle(), files.get(), Qt::MoveAction};
    QCOMPARE(moveOnly.enter(overField), Qt::IgnoreAction);
    moveOnly.leave();

    // Text still goes to the text field, and never reaches the callbacks.
    calls.clear();
    // Declared ahead of the drag that points to it, and emptied of earlier calls above, so
    // whatever the list holds afterwards comes from this text drag.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    WindowDrag textDrag{view.windowHandle(), &text};
    QCOMPARE(textDrag.enter(overField), Qt::CopyAction); // the field's answer
    QVERIFY(!view.isFileDragOver());
    textDrag.leave();
    QVERIFY(calls.isEmpty());

    // A drag with no data at all carries no files.
    QVERIFY(!NyroFileDropHostingView::carriesFileUrls(nullptr));
    QMimeData empty;
    QVERIFY(!NyroFileDropHostingView::carriesFileUrls(&empty));
    // The callback set above always answers true, so the false has to come from the view itself,
    // which finds no file URLs to hand over.
    QVERIFY(!view.performDragOperation(&empty));
}

void TestFileDrags::leaveDistinguishesCancelFromMovingOn()
{
    QTemporaryDir dir;
    std::unique_ptr<QMimeData> files(fileDrag({QUrl::fromLocalFile(touch(dir, "a"))}));

    NyroFileDropHostingView view(new QWidget);
    QStringList calls;
    view.fileDragExited = [&] { calls << "exited"; };
    view.fileDragEnded = [&] { calls << "ended"; };
    QPointF pointer;
    // Reads the variable by reference, so each drag below can be given a new pointer position
    // without setting the callback again.
    view.pointer = [&] { return pointer; };
    view.setGeometry(100, 100, 300, 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    WindowDrag drag{view.windowHandle(), files.get()};

    // The view covers x from 100 to 400 and y from 100 to 160 on the screen, so this point is
    // outside. The drag's own (10, 10) is relative to the window and plays no part in telling the
    // two cases apart.
    pointer = QPointF(500, 500); // moved on to another window
    drag.enter(QPointF(10, 10));
    drag.leave();
    QCOMPARE(calls, QStringList{"exited"});

    calls.clear();
    pointer = QPointF(150, 120); // still over the window: the drag was cancelled here
    drag.enter(QPointF(10, 10));
    drag.leave();
    // "exited" comes with either kind of leave; "ended" follows only when the pointer is still
    // inside the window.
    QCOMPARE(calls, (QStringList{"exited", "ended"}));
}

void TestFileDrags::dropThroughTheRealWindow()
{
    QTemporaryDir dir;
    const QString a = touch(dir, "a.txt"), b = touch(dir, NyroLocalFile::fromBytes("caf\xe9"));
    // As another program sends it: a URI list whose second name is not UTF-8.
    auto files = std::make_unique<QMimeData>();
    // Set as raw bytes, with CRLF after each line as the format requires, so the view has to parse
    // the list itself and %E9 arrives exactly as written.
    files->setData(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(a).toEncoded() + "\r\n"
                                                         + QUrl::fromLocalFile(dir.path()).toEncoded() + "/caf%E9\r\n");
    // Runs even when a failed check returns early. It is declared after `dir` and so runs before
    // the folder is removed, which could not succeed with this file still in it.
    auto removeRaw = qScopeGuard([&b] { ::unlink(NyroLocalFile::toBytes(b).constData()); });

    PanelHarness h;
    NyroPanel *panel = h.controller->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    WindowDrag drag{panel->windowHandle(), files.get()};
    h.pointAt(QPointF(756, 10));
    // The collapsed window starts at x = 664, so 92 inside it is 756 on the screen, where the
    // pointer is.
    QCOMPARE(drag.enter(QPointF(92, 10)), Qt::CopyAction);
    QVERIFY(h.store->isReceivingFiles());
    QCOMPARE(panel->geometry(), expandedFrame);
    // The same spot on the screen: the window now starts at 414, and 414 + 342 is 756. The panel
    // grew under a pointer that did not move.
    QVERIFY(drag.drop(QPointF(342, 10)));
    QCOMPARE(h.store->files().size(), 2);
    QCOMPARE(NyroLocalFile::toBytes(h.store->files().first().path), NyroLocalFile::toBytes(b));
    QVERIFY(!h.store->isReceivingFiles());
    QVERIFY(h.store->expanded());
}

// These tests show widgets, so they need a full QApplication and a display to run on.
QTEST_MAIN(TestFileDrags)
#include "tst_filedrags.moc"
