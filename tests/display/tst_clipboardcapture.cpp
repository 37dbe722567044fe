#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/NyroQtPasteboard.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryFile>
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

private:
    void copyText(const QByteArray &text);
    void copyImage();
    void tickAfterChange();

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

QTEST_MAIN(TestClipboardCapture)
#include "tst_clipboardcapture.moc"
