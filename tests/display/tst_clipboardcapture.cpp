#include "clipboard/NyroClipboardRow.h"
#include "clipboard/NyroClipboardView.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/x11/NyroQtPasteboard.h"
#include "platform/linux/x11/NyroXcbLiveArea.h"
#include "ui/NyroSurfaceButton.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <QTest>
#include <xcb/xcb.h>

// The clipboard stage against the X server's real CLIPBOARD selection, filled by xclip as another program.
class TestClipboardCapture : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase();
    void init();
    void cleanup();
    void duplicatesAreNotMovedToTheFront();
    void lengthLimitCountsCharacters();
    void historyKeepsThirty();
    void copiesWhileDisabledAreNeverCaptured();
    void imagesComeBackAsTheyWereCopied();
    void anImageTooLargeIsNotReadWhole();
    void passwordManagersCopiesAreNeverKept_data();
    void passwordManagersCopiesAreNeverKept();
    void anOwnerThatDoesNotAnswerHoldsNothingUp();
    void aHugeCopyIsNotReadWhole();
    void aRowPutsItsTextBack();

private:
    void copyText(const QByteArray &text);
    void copyFile(const QString &path, const QString &type);
    void tickAfterChange();
    static xcb_window_t clipboardOwner();
    QString pasted();
    QByteArray pastedAs(const QString &type);

    std::unique_ptr<NyroTestPlatform> m_env;
    std::shared_ptr<NyroQtPasteboard> m_pasteboard;
    std::unique_ptr<NyroStore> m_store;
    qint64 m_seen = 0;
};

void TestClipboardCapture::init()
{
    m_env = std::make_unique<NyroTestPlatform>();
    m_pasteboard = std::make_shared<NyroQtPasteboard>();
    NyroPlatform platform = m_env->platform();
    platform.pasteboard = m_pasteboard;
    m_store = std::make_unique<NyroStore>(platform);
    m_store->routineTimer()->stop(); // the test ticks by hand
    m_store->setClipboardEnabled(true);
    m_seen = m_pasteboard->changeCount();
}

void TestClipboardCapture::cleanupTestCase()
{
    // Taking the selection back ends the xclip that still serves the last copy.
    NyroQtPasteboard().setText(QStringLiteral("done"));
    QTest::qWait(200);
}

void TestClipboardCapture::cleanup()
{
    m_store.reset();
    m_env.reset();
}

// The window that holds CLIPBOARD on the X server now, asked directly rather than told by an event.
xcb_window_t TestClipboardCapture::clipboardOwner()
{
    xcb_connection_t *c = NyroXcbLiveArea::applicationConnection();
    if (!c)
        return XCB_NONE;
    static const xcb_atom_t clipboard = [c] {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return atom;
    }();
    xcb_get_selection_owner_reply_t *r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const xcb_window_t owner = r ? r->owner : xcb_window_t(XCB_NONE);
    free(r);
    return owner;
}

void TestClipboardCapture::copyText(const QByteArray &text)
{
    const xcb_window_t before = clipboardOwner();
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    QVERIFY(xclip.waitForStarted());
    xclip.write(text);
    xclip.closeWriteChannel();
    QVERIFY(xclip.waitForFinished(10000)); // xclip forks a child that keeps serving the selection
    // The child takes the selection some time after its parent has gone; a change seen before that
    // (the previous owner quitting, say) must not start the read.
    QTRY_VERIFY_WITH_TIMEOUT(clipboardOwner() != before && clipboardOwner() != XCB_NONE, 10000);
    tickAfterChange();
}

void TestClipboardCapture::copyFile(const QString &path, const QString &type)
{
    const xcb_window_t before = clipboardOwner();
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", type, "-i", path});
    QVERIFY(xclip.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(clipboardOwner() != before && clipboardOwner() != XCB_NONE, 10000);
    tickAfterChange();
}

void TestClipboardCapture::tickAfterChange()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_pasteboard->changeCount() > m_seen, 10000);
    m_seen = m_pasteboard->changeCount();
    m_store->tick();
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->isReadingClipboard(), 10000);
}

// What another program gets when it pastes. Our own selection is served by this thread's event
// loop, so the loop keeps turning while xclip runs.
QString TestClipboardCapture::pasted() { return QString::fromUtf8(pastedAs(QStringLiteral("UTF8_STRING"))); }

QByteArray TestClipboardCapture::pastedAs(const QString &type)
{
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", type, "-o"});
    if (!xclip.waitForStarted())
        return {};
    QByteArray out;
    if (!QTest::qWaitFor(
            [&] {
                out += xclip.readAllStandardOutput();
                return xclip.state() == QProcess::NotRunning;
            },
            10000))
        return {};
    return out + xclip.readAllStandardOutput();
}

void TestClipboardCapture::duplicatesAreNotMovedToTheFront()
{
    copyText("a");
    copyText("a");
    QCOMPARE(m_store->clipboardTexts(), QStringList({"a"}));
    copyText("b");
    copyText("a");
    QCOMPARE(m_store->clipboardTexts(), QStringList({"b", "a"}));
    copyText("héllo wörld ✓");
    QCOMPARE(m_store->clipboardTexts().first(), QStringLiteral("héllo wörld ✓"));
}

void TestClipboardCapture::lengthLimitCountsCharacters()
{
    // Each "é" below is two code points and one character.
    const QByteArray accent = QStringLiteral("e\u0301").toUtf8();
    copyText(accent.repeated(19999));
    QCOMPARE(m_store->clipboardItems().size(), 1);
    copyText(accent.repeated(20000));
    copyText(accent.repeated(20000)); // a second copy is judged the same way
    QCOMPARE(m_store->clipboardItems().size(), 1);
    copyText(QByteArray(10 * 1024 * 1024, 'x'));
    QCOMPARE(m_store->clipboardItems().size(), 1);
}

void TestClipboardCapture::historyKeepsThirty()
{
    for (int i = 0; i < 31; ++i)
        copyText(QByteArray::number(i));
    const QStringList items = m_store->clipboardTexts();
    QCOMPARE(items.size(), 30);
    QCOMPARE(items.first(), QStringLiteral("30"));
    QCOMPARE(items.last(), QStringLiteral("1"));
}

void TestClipboardCapture::copiesWhileDisabledAreNeverCaptured()
{
    m_store->setClipboardEnabled(false);
    copyText("secret");
    m_store->setClipboardEnabled(true);
    m_store->tick();
    QVERIFY(m_store->clipboardItems().isEmpty());
    copyText("next");
    QCOMPARE(m_store->clipboardTexts(), QStringList({"next"}));
}

void TestClipboardCapture::imagesComeBackAsTheyWereCopied()
{
    // Noise does not compress: over a megabyte, which X hands over in increments.
    QImage image(700, 500, QImage::Format_ARGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate();
    }
    QTemporaryFile file(QDir::tempPath() + "/nyro-XXXXXX.png");
    QVERIFY(file.open());
    QVERIFY(image.save(&file, "PNG"));
    file.close();
    QFile saved(file.fileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY(bytes.size() > 1024 * 1024);

    copyFile(file.fileName(), QStringLiteral("image/png"));
    QCOMPARE(m_store->clipboardItems().size(), 1);
    const NyroClipboardItem item = m_store->clipboardItems().first();
    QCOMPARE(item.image, bytes);
    QCOMPARE(item.imageSize, image.size());
    QVERIFY(!item.thumbnail.isNull());

    NyroClipboardView view(m_store.get());
    view.resize(640, 300);
    // Without a window manager a window shown takes the keyboard; tests beside this one need it.
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.show();
    QTest::mouseClick(view.rows().first(), Qt::LeftButton);
    QCOMPARE(pastedAs(QStringLiteral("image/png")), bytes);
    tickAfterChange();
    QCOMPARE(m_store->clipboardItems().size(), 1); // recognised as the same image
}

void TestClipboardCapture::anImageTooLargeIsNotReadWhole()
{
    QTemporaryFile file(QDir::tempPath() + "/nyro-XXXXXX.png");
    QVERIFY(file.open());
    file.write(QByteArray(NyroStore::largestClipboardImage + 4 * 1024 * 1024, 'i'));
    file.close();
    copyFile(file.fileName(), QStringLiteral("image/png"));
    QVERIFY(m_store->clipboardItems().isEmpty());
    // Read up to the limit, not to the end.
    QVERIFY2(m_pasteboard->lastBytesRead() <= NyroStore::largestClipboardImage + 4,
             QByteArray::number(m_pasteboard->lastBytesRead()));
}

void TestClipboardCapture::passwordManagersCopiesAreNeverKept_data()
{
    QTest::addColumn<QStringList>("owner");
    QTest::addColumn<QStringList>("neverFrom");
    QTest::addColumn<bool>("kept");
    const QStringList prefilled = NyroStore::defaultClipboardNeverFrom;
    QTest::newRow("marked secret") << QStringList({"--hint", "secret"}) << prefilled << false;
    QTest::newRow("marked otherwise") << QStringList({"--hint", "public"}) << prefilled << true;
    QTest::newRow("KeePassXC") << QStringList({"--class", "keepassxc,KeePassXC"}) << prefilled << false;
    QTest::newRow("any case") << QStringList({"--class", "BITWARDEN,bitwarden"}) << prefilled << false;
    QTest::newRow("client leader") << QStringList({"--leader", "--class", "1password,1Password"}) << prefilled << false;
    QTest::newRow("same client") << QStringList({"--sibling", "--class", "seahorse,Seahorse"}) << prefilled << false;
    QTest::newRow("other program") << QStringList({"--class", "gedit,Gedit"}) << prefilled << true;
    QTest::newRow("chosen by hand") << QStringList({"--class", "gedit,Gedit"}) << QStringList({"gedit"}) << false;
    QTest::newRow("list emptied") << QStringList({"--class", "keepassxc,KeePassXC"}) << QStringList() << true;
}

void TestClipboardCapture::passwordManagersCopiesAreNeverKept()
{
    QFETCH(QStringList, owner);
    QFETCH(QStringList, neverFrom);
    QFETCH(bool, kept);
    m_store->setClipboardNeverFrom(neverFrom);
    QProcess program;
    program.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_clipboard_owner"),
                  owner + QStringList({"--answer", "hunter2"}));
    QVERIFY(program.waitForReadyRead(10000));
    QCOMPARE(program.readLine().trimmed(), QByteArray("owner"));
    tickAfterChange();
    QCOMPARE(m_store->clipboardTexts(), kept ? QStringList({"hunter2"}) : QStringList());
    // Passed over means not even read. The owner tells of a transfer before it completes, so by now
    // anything it said is in the pipe.
    program.kill();
    program.waitForFinished();
    QCOMPARE(program.readAll().contains("sent UTF8_STRING"), kept);
}

// Reading the clipboard used to wait on the GUI thread for the owner's answer (seconds for a program
// that hangs, after which the copy was lost). Now the tick only asks; the text arrives when the owner
// answers, and the loop keeps turning meanwhile.
void TestClipboardCapture::anOwnerThatDoesNotAnswerHoldsNothingUp()
{
    QProcess owner;
    owner.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_clipboard_owner"), {QStringLiteral("held back")});
    QVERIFY(owner.waitForReadyRead(10000));
    QCOMPARE(owner.readLine().trimmed(), QByteArray("owner"));
    QTRY_VERIFY_WITH_TIMEOUT(m_pasteboard->changeCount() > m_seen, 10000);

    m_store->tick();
    QVERIFY(m_store->isReadingClipboard());
    QTRY_VERIFY_WITH_TIMEOUT(owner.canReadLine() || owner.waitForReadyRead(50), 10000);
    QCOMPARE(owner.readLine().trimmed(), QByteArray("request"));
    int turns = 0;
    QTimer::singleShot(0, [&] { ++turns; });
    QTRY_COMPARE(turns, 1); // the event loop was not held while the request waits
    QVERIFY(m_store->clipboardItems().isEmpty());

    owner.write("answer\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_store->clipboardTexts(), QStringList({"held back"}), 10000);
    owner.kill();
    owner.waitForFinished();
}

void TestClipboardCapture::aHugeCopyIsNotReadWhole()
{
    copyText(QByteArray(50 * 1024 * 1024, 'x'));
    QVERIFY(m_store->clipboardItems().isEmpty());
    QVERIFY(m_pasteboard->lastBytesRead() > 0);
    QVERIFY2(m_pasteboard->lastBytesRead() < 2 * 1024 * 1024, QByteArray::number(m_pasteboard->lastBytesRead()));
    // Combining marks and emoji with modifiers count as one character each.
    const QByteArray thumbs = QStringLiteral("👍🏽").toUtf8();
    copyText(thumbs.repeated(19999));
    QCOMPARE(m_store->clipboardItems().size(), 1);
    copyText(thumbs.repeated(20000));
    QCOMPARE(m_store->clipboardItems().size(), 1);
}

void TestClipboardCapture::aRowPutsItsTextBack()
{
    NyroClipboardView view(m_store.get());
    view.resize(640, 300);
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.show();
    QCOMPARE(view.screen(), NyroClipboardView::Screen::empty);
    copyText("first");
    copyText("second");
    QCOMPARE(view.screen(), NyroClipboardView::Screen::entries);
    QCOMPARE(view.rows().size(), 2);

    QTest::mouseClick(view.rows().at(1), Qt::LeftButton);
    QCOMPARE(pasted(), QStringLiteral("first"));
    tickAfterChange();
    QCOMPARE(m_store->clipboardTexts(), QStringList({"second", "first"})); // the order stays
}

QTEST_MAIN(TestClipboardCapture)
#include "tst_clipboardcapture.moc"
