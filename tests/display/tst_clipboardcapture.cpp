#include "clipboard/NyroClipboardView.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/NyroQtPasteboard.h"
#include "ui/NyroSurfaceButton.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <QTest>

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
    void imageOnlyAdvancesTheCount();
    void anOwnerThatDoesNotAnswerHoldsNothingUp();
    void aHugeCopyIsNotReadWhole();
    void aRowPutsItsTextBack();

private:
    void copyText(const QByteArray &text);
    void copyImage();
    void tickAfterChange();
    QString pasted();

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

void TestClipboardCapture::copyText(const QByteArray &text)
{
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    QVERIFY(xclip.waitForStarted());
    xclip.write(text);
    xclip.closeWriteChannel();
    QVERIFY(xclip.waitForFinished(10000)); // xclip forks a child that keeps serving the selection
    tickAfterChange();
}

void TestClipboardCapture::copyImage()
{
    QTemporaryFile png(QDir::tempPath() + "/nyro-XXXXXX.png");
    QVERIFY(png.open());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(&png, "PNG"));
    png.close();
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", png.fileName()});
    QVERIFY(xclip.waitForFinished(10000));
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
QString TestClipboardCapture::pasted()
{
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-o"});
    if (!xclip.waitForStarted())
        return {};
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000))
        return {};
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

void TestClipboardCapture::duplicatesAreNotMovedToTheFront()
{
    copyText("a");
    copyText("a");
    QCOMPARE(m_store->clipboardItems(), QStringList({"a"}));
    copyText("b");
    copyText("a");
    QCOMPARE(m_store->clipboardItems(), QStringList({"b", "a"}));
    copyText("héllo wörld ✓");
    QCOMPARE(m_store->clipboardItems().first(), QStringLiteral("héllo wörld ✓"));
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
    const QStringList items = m_store->clipboardItems();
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
    QCOMPARE(m_store->clipboardItems(), QStringList({"next"}));
}

void TestClipboardCapture::imageOnlyAdvancesTheCount()
{
    copyImage();
    QVERIFY(m_store->clipboardItems().isEmpty());
    QCOMPARE(m_store->clipboardChangeCount(), m_pasteboard->changeCount());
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
    QTRY_COMPARE_WITH_TIMEOUT(m_store->clipboardItems(), QStringList({"held back"}), 10000);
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
    // xclip hands the selection to a child of its own; after a copy this large the hand-over can
    // come after the change we saw, so look again until it is in.
    QTRY_VERIFY_WITH_TIMEOUT((m_store->tick(), m_store->clipboardItems().size() == 1), 10000);
    copyText(thumbs.repeated(20000));
    QCOMPARE(m_store->clipboardItems().size(), 1);
}

void TestClipboardCapture::aRowPutsItsTextBack()
{
    NyroClipboardView view(m_store.get());
    view.resize(640, 300);
    view.show();
    QCOMPARE(view.screen(), NyroClipboardView::Screen::empty);
    copyText("first");
    copyText("second");
    QCOMPARE(view.screen(), NyroClipboardView::Screen::entries);
    QCOMPARE(view.rows().size(), 2);

    QTest::mouseClick(view.rows().at(1), Qt::LeftButton);
    QCOMPARE(pasted(), QStringLiteral("first"));
    tickAfterChange();
    QCOMPARE(m_store->clipboardItems(), QStringList({"second", "first"})); // the order stays
}

QTEST_MAIN(TestClipboardCapture)
#include "tst_clipboardcapture.moc"
