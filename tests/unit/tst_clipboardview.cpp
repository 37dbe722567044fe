#include "clipboard/NyroClipboardView.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/NyroQtPasteboard.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroSwitch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

// The Clipboard tab over the in-process clipboard of Qt's offscreen platform; the X11 clipboard
// of other programs is tested in tst_clipboardcapture.
class TestClipboardView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void screensFollowTheSwitchAndTheList();
    void clearKeepsCaptureOn();
    void rowsShowTwoLinesOfLongTexts();

private:
    std::unique_ptr<NyroTestPlatform> m_env;
    std::unique_ptr<NyroStore> m_store;
    std::unique_ptr<NyroClipboardView> m_view;
};

void TestClipboardView::init()
{
    m_env = std::make_unique<NyroTestPlatform>();
    NyroPlatform platform = m_env->platform();
    platform.pasteboard = std::make_shared<NyroQtPasteboard>();
    m_store = std::make_unique<NyroStore>(platform);
    m_store->routineTimer()->stop();
    m_view = std::make_unique<NyroClipboardView>(m_store.get());
    m_view->resize(640, 300);
    m_view->show();
}

void TestClipboardView::cleanup()
{
    m_view.reset();
    m_store.reset();
    m_env.reset();
}

void TestClipboardView::screensFollowTheSwitchAndTheList()
{
    QCOMPARE(m_view->screen(), NyroClipboardView::Screen::off);
    QVERIFY(!m_view->captureSwitch()->isChecked());

    QTest::mouseClick(m_view->captureSwitch(), Qt::LeftButton);
    QVERIFY(m_store->clipboardEnabled());
    QCOMPARE(m_env->defaults->object(NyroStore::clipboardKey), NyroDefaultsValue(true));
    QCOMPARE(m_view->screen(), NyroClipboardView::Screen::empty);

    QGuiApplication::clipboard()->setText(QStringLiteral("copied"));
    m_store->tick();
    QTRY_COMPARE(m_view->screen(), NyroClipboardView::Screen::entries);
    QCOMPARE(m_view->rows().size(), 1);

    // Off hides the list without forgetting it.
    QTest::mouseClick(m_view->captureSwitch(), Qt::LeftButton);
    QCOMPARE(m_view->screen(), NyroClipboardView::Screen::off);
    QCOMPARE(m_store->clipboardItems(), QStringList({"copied"}));
    m_store->setClipboardEnabled(true);
    QCOMPARE(m_view->screen(), NyroClipboardView::Screen::entries);
}

void TestClipboardView::clearKeepsCaptureOn()
{
    m_store->setClipboardEnabled(true);
    m_store->setClipboardItems({"a", "b"});
    NyroIconButton *clear = m_view->findChild<NyroIconButton *>();
    QCOMPARE(clear->help(), QStringLiteral("Clear history"));
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(m_store->clipboardItems().isEmpty());
    QVERIFY(m_store->clipboardEnabled());
    QCOMPARE(m_view->screen(), NyroClipboardView::Screen::empty);
    QVERIFY(m_view->rows().isEmpty());
}

void TestClipboardView::rowsShowTwoLinesOfLongTexts()
{
    m_store->setClipboardEnabled(true);
    const QString combining = QStringLiteral("e\u0301").repeated(19999);
    m_store->setClipboardItems({QStringLiteral("one\ntwo\nthree"), combining, QStringLiteral("short")});
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    const QList<NyroSurfaceButton *> rows = m_view->rows();
    QCOMPARE(rows.size(), 3);
    const QStringList lines = rows.at(0)->findChild<NyroClampedText *>()->shownLines();
    QCOMPARE(lines, QStringList({"one", "two three"}));
    QCOMPARE(rows.at(1)->findChild<NyroClampedText *>()->shownLines().size(), 2);
    QVERIFY(rows.at(0)->height() > rows.at(2)->height());
    QVERIFY(rows.at(1)->width() <= m_view->width()); // long texts do not widen the tab

    QTest::mouseClick(rows.at(2), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("short"));
}

QTEST_MAIN(TestClipboardView)
#include "tst_clipboardview.moc"
