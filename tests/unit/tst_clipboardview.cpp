/*
 * Drives a clipboard history view and the store behind it with clicks, typed keys and writes to
 * Qt's clipboard, then checks the store's items, the visible rows, the settings file and the image
 * files. Each test gets a new environment, store and view from init(). The store's routine timer
 * is stopped, so a test copies something and then calls tick() itself, usually through capture(),
 * which also waits until the read has ended. The view is built on a plain pointer to the store, so
 * wherever the two are torn down the view goes first.
 */
#include "clipboard/NyroClipboardRow.h"
#include "clipboard/NyroClipboardView.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "SmallDisk.h"
#include "platform/linux/x11/NyroQtPasteboard.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroSwitch.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>

namespace {
// Encodes an image once and hands out the finished file bytes, so a test can compare them exactly
// with what comes back. A flat colour gives a tiny file, while noise gives one nearly as large as
// its raw pixels.
QByteArray png(QSize size, bool noise = false)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    if (noise) {
        // The fixed seed gives the same pixels in every run, so the size of the encoded file does
        // not vary by chance.
        QRandomGenerator random(7);
        for (int y = 0; y < size.height(); ++y) {
            // ARGB32 stores 32 bits per pixel, so a scan line can be filled as an array of
            // quint32, one random value per pixel.
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = random.generate();
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Offers the encoded bytes themselves rather than a QImage. Qt would have to encode a QImage
// again, and comparisons byte for byte would then mean nothing.
void copyImage(const QByteArray &bytes)
{
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}
} // namespace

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
    void filterIgnoresCaseAndAccents_data();
    void filterIgnoresCaseAndAccents();
    void keysChooseFromTheFilteredList();
    void imagesComeBackAsTheirBytes();
    void memoryLimitDropsTheOldestImages();
    void pinnedItemsStayOnTopAndSurviveARestart();
    void anImageThatCannotBeKeptStaysUnpinned();
    void clearAsksBeforeRemovingPinnedItems();

private:
    // The order of these members matters: they are destroyed from the last to the first, so the
    // view goes before the store and the store before the environment, even without cleanup().
    std::unique_ptr<NyroTestPlatform> m_env;
    std::unique_ptr<NyroStore> m_store;
    std::unique_ptr<NyroClipboardView> m_view;

    void capture();
    QStringList shownTexts() const;
    void restart();
};

// Takes whatever is on the clipboard into the history. tick() may only start the read, so the
// event loop runs until the store reports that it has ended; looking at the items earlier could
// show the old list.
void TestClipboardView::capture()
{
    m_store->tick();
    QTRY_VERIFY(!m_store->isReadingClipboard());
}

// Keeps the order on screen, so a comparison checks the sorting of the rows as well as which of
// them passed the filter.
QStringList TestClipboardView::shownTexts() const
{
    QStringList texts;
    for (NyroClipboardRow *row : m_view->shownRows())
        texts.append(row->item().text);
    return texts;
}

// A new run of the program over the same settings file and data folder.
void TestClipboardView::restart()
{
    // The old view and store must be gone before the settings are reopened. What the new store
    // knows can then come only from what was saved, not from objects still in memory.
    m_view.reset();
    m_store.reset();
    m_env->reopenDefaults();
    NyroPlatform platform = m_env->platform();
    platform.pasteboard = std::make_shared<NyroQtPasteboard>();
    m_store = std::make_unique<NyroStore>(platform);
    // No tick() follows here, so text still on the clipboard from before the restart is not taken
    // in as a new item.
    m_store->routineTimer()->stop();
    m_view = std::make_unique<NyroClipboardView>(m_store.get());
    m_view->resize(640, 300);
    m_view->show();
}

void TestClipboardView::init()
{
    m_env = std::make_unique<NyroTestPlatform>();
    NyroPlatform platform = m_env->platform();
    platform.pasteboard = std::make_shared<NyroQtPasteboard>();
    m_store = std::make_unique<NyroStore>(platform);
    // With the timer stopped, the tests decide when the store looks at the clipboard, and no tick
    // falls between a copy and the check that follows it.
    m_store->routineTimer()->stop();
    m_view = std::make_unique<NyroClipboardView>(m_store.get());
    m_view->resize(640, 300);
    // The view has to be shown, because isVisible() on a child widget is false while its window is
    // hidden.
    m_view->show();
}

void TestClipboardView::cleanup()
{
    // Reverse order of init(): the view points to the store, and the store was built from the
    // environment's platform.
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
    // The click must reach the settings at once, as a boolean, and not only change the store in
    // memory.
    QCOMPARE(m_env->defaults->object(NyroStore::clipboardKey), NyroDefaultsValue(true));
    QCOMPARE(m_view->screen(), NyroClipboardView::Screen::empty);

    QGuiApplication::clipboard()->setText(QStringLiteral("copied"));
    // A bare tick() is enough here, since the next line itself waits for the screen to change.
    m_store->tick();
    QTRY_COMPARE(m_view->screen(), NyroClipboardView::Screen::entries);
    QCOMPARE(m_view->rows().size(), 1);

    // Off hides the list without forgetting it.
    QTest::mouseClick(m_view->captureSwitch(), Qt::LeftButton);
    QCOMPARE(m_view->screen(), NyroClipboardView::Screen::off);
    QCOMPARE(m_store->clipboardTexts(), QStringList({"copied"}));
    // This time the change comes from the store and not from the switch, so the view has to follow
    // the store's state whoever changes it.
    m_store->setClipboardEnabled(true);
    QCOMPARE(m_view->screen(), NyroClipboardView::Screen::entries);
}

void TestClipboardView::clearKeepsCaptureOn()
{
    m_store->setClipboardEnabled(true);
    m_store->setClipboardItems(clipboardTextItems({"a", "b"}));
    // findChild() without a name returns the first button of this type it meets. The check of the
    // help text makes sure that it is the one that clears, should another be added before it.
    NyroIconButton *clear = m_view->findChild<NyroIconButton *>();
    QCOMPARE(clear->help(), QStringLiteral("Clear history"));
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(m_store->clipboardItems().isEmpty());
    QVERIFY(m_store->clipboardEnabled());
    // The empty screen, not the off screen, is the visible sign that capture is still on.
    QCOMPARE(m_view->screen(), NyroClipboardView::Screen::empty);
    QVERIFY(m_view->rows().isEmpty());
}

void TestClipboardView::rowsShowTwoLinesOfLongTexts()
{
    m_store->setClipboardEnabled(true);
    // Each repeat is two UTF-16 units, an "e" and a combining accent, so the text is 39998 units
    // long but 19999 characters to the eye. It has no spaces or line breaks, so only wrapping
    // inside the text can give it a second line.
    const QString combining = QStringLiteral("e\u0301").repeated(19999);
    m_store->setClipboardItems(clipboardTextItems({QStringLiteral("one\n  two\nthree"), combining, QStringLiteral("short")}));
    // Line breaks depend on the final width of the rows, so the window must be on screen before
    // they are read.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    const QList<NyroClipboardRow *> rows = m_view->shownRows();
    QCOMPARE(rows.size(), 3);
    // The first lines as they are, and a sign that more follow (the rest used to be joined on).
    QCOMPARE(rows.at(0)->textView()->shownLines(), QStringList({"one", "  two…"}));
    QCOMPARE(rows.at(1)->textView()->shownLines().size(), 2);
    QVERIFY(rows.at(0)->height() > rows.at(2)->height());
    QVERIFY(rows.at(1)->width() <= m_view->width()); // long texts do not widen the tab

    // Long items unfold to be read whole; short ones have nothing to unfold.
    QVERIFY(rows.at(0)->unfoldButton()->isVisible());
    QVERIFY(!rows.at(2)->unfoldButton()->isVisible());
    // A click on a row copies its text. With a known text on the clipboard, a chevron click that
    // also reached the row would show up as a changed clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(rows.at(0)->unfoldButton(), Qt::LeftButton);
    QTRY_COMPARE(rows.at(0)->textView()->shownLines(), QStringList({"one", "  two", "three"}));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before")); // the chevron is not a click on the row
    QTest::mouseClick(rows.at(1)->unfoldButton(), Qt::LeftButton);
    // The joined lines must again be 39998 units long: wrapping has lost nothing, and no sign for
    // more text is counted in.
    QTRY_VERIFY(rows.at(1)->textView()->shownLines().join(QString()).size() == combining.size());

    QTest::mouseClick(rows.at(2), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("short"));
}

// Each row gives a filter and the texts it must leave, in list order. Matching works on folded
// text on both sides: "creme" finds "Crème" and "CREME", and "BRÛLÉE" finds "brûlée" but not
// "fraîche".
void TestClipboardView::filterIgnoresCaseAndAccents_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("plain") << "creme" << QStringList({"Crème brûlée", "CREME fraîche"});
    QTest::newRow("accented") << "BRÛLÉE" << QStringList({"Crème brûlée"});
    // The filter starts with the single ligature character, which has to match the two letters "f"
    // and "i" in the file name.
    QTest::newRow("ligature and width") << "ﬁle" << QStringList({"file.txt"});
    QTest::newRow("none") << "zzz" << QStringList();
    // A filter of nothing but spaces counts as no filter, so all four texts stay.
    QTest::newRow("spaces only") << "  " << QStringList({"Crème brûlée", "CREME fraîche", "file.txt", "Ελληνικά"});
    QTest::newRow("greek") << "ελληνικα" << QStringList({"Ελληνικά"});
}

void TestClipboardView::filterIgnoresCaseAndAccents()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    m_store->setClipboardEnabled(true);
    m_store->setClipboardItems(clipboardTextItems({"Crème brûlée", "CREME fraîche", "file.txt", "Ελληνικά"}));
    m_view->filterField()->setText(filter); // typed: keyClicks takes Latin-1 only
    // Compared without waiting, so the rows must already be filtered when setText() returns.
    QCOMPARE(shownTexts(), shown);
}

void TestClipboardView::keysChooseFromTheFilteredList()
{
    m_store->setClipboardEnabled(true);
    m_store->setClipboardItems(clipboardTextItems({"alpha one", "beta", "alpha two", "alpha three"}));
    QLineEdit *field = m_view->filterField();
    // The matches are "alpha one", "alpha two" and "alpha three". Three steps down reach the last
    // of them and one step up returns to "alpha two"; "beta" is not a stop on the way. All keys go
    // to the field, so the list is steered while the field is being typed in.
    QTest::keyClicks(field, "alpha");
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(m_view->currentRow()->item().text, QStringLiteral("alpha two"));
    QVERIFY(m_view->currentRow()->selected());
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha two"));

    // Escape empties the filter, which brings "beta" back and makes four rows again.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(field->text().isEmpty());
    QCOMPARE(shownTexts().size(), 4);
}

void TestClipboardView::imagesComeBackAsTheirBytes()
{
    m_store->setClipboardEnabled(true);
    // Twice as wide as high, so the expected thumbnail below is a full side wide and half of that
    // high.
    const QByteArray bytes = png(QSize(300, 150));
    copyImage(bytes);
    capture();
    QCOMPARE(m_store->clipboardItems().size(), 1);
    const NyroClipboardItem item = m_store->clipboardItems().first();
    QVERIFY(item.isImage());
    QCOMPARE(item.imageSize, QSize(300, 150));
    // The thumbnail fits the row at the display's scale; the bytes stay whole.
    const double scale = m_store->platform().pasteboard->displayScale();
    QCOMPARE(item.thumbnail.size(), QSize(qCeil(NyroStore::clipboardThumbnailPoints * scale),
                                          qCeil(NyroStore::clipboardThumbnailPoints * scale) / 2));
    // The thumbnail is measured in device pixels. Its ratio must carry the scale, or it would be
    // drawn too large on a scaled display.
    QCOMPARE(item.thumbnail.devicePixelRatio(), scale);
    QCOMPARE(m_view->shownRows().first()->thumbnail().size(), item.thumbnail.size());

    copyImage(bytes); // the same image again keeps its one entry
    capture();
    QCOMPARE(m_store->clipboardItems().size(), 1);

    // Replaces the image on the clipboard, so the bytes read after the click can only have been
    // put there by the row.
    QGuiApplication::clipboard()->setText(QStringLiteral("in between"));
    QTest::mouseClick(m_view->shownRows().last(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")), bytes);
}

void TestClipboardView::memoryLimitDropsTheOldestImages()
{
    m_store->setClipboardEnabled(true);
    // About 14 MB that do not compress; bytes after the image's end make each copy another image.
    const QByteArray large = png(QSize(1900, 1900), true);
    // Guards the numbers the test rests on. 1900 x 1900 pixels of 4 bytes are 14,440,000 bytes,
    // and noise stays near that: small enough to be accepted one at a time, large enough that six
    // together pass the limit.
    QVERIFY(large.size() > 12 * 1024 * 1024 && large.size() < NyroStore::largestClipboardImage);
    QGuiApplication::clipboard()->setText(QStringLiteral("text stays"));
    capture();
    for (char tag = 'a'; tag <= 'f'; ++tag) {
        copyImage(large + QByteArray(8, tag));
        capture();
        // Checked after each copy, since the limit must hold at every step and not just at the
        // end.
        QVERIFY(m_store->clipboardMemoryUse() <= NyroStore::clipboardMemoryLimit);
    }
    const QList<NyroClipboardItem> &items = m_store->clipboardItems();
    QCOMPARE(items.size(), 5); // four images and the text
    // The newest item comes first, so the tags left are f, e, d and c, and the images tagged a and
    // b have made room.
    QVERIFY(items.first().image.endsWith("ffffffff"));
    // The text is older than every image and still there: only images are dropped to save memory.
    QCOMPARE(items.last().text, QStringLiteral("text stays"));

    // A copy larger than an image may be is not taken at all.
    copyImage(large + QByteArray(NyroStore::largestClipboardImage - large.size() + 1, 'x'));
    // The padding brings the copy to exactly one byte more than the largest size allowed, so this
    // tests the edge of the rule.
    capture();
    QCOMPARE(m_store->clipboardItems().size(), 5);
}

// On a full disk a small image used to be committed as an empty file and shown pinned: after a restart it
// was gone. Now it stays an ordinary item, and no empty file is left.
void TestClipboardView::anImageThatCannotBeKeptStaysUnpinned()
{
    SmallDisk disk;
    SKIP_UNLESS_MOUNTED(disk);
    // The data folder is handed over when the store is built, so the pair made by init() is
    // replaced by a store that keeps its files on the small disk.
    m_view.reset();
    m_store.reset();
    NyroPlatform platform = m_env->platform();
    platform.pasteboard = std::make_shared<NyroQtPasteboard>();
    platform.dataFolder = disk.filePath("nyro");
    m_store = std::make_unique<NyroStore>(platform);
    m_store->routineTimer()->stop();
    m_store->setClipboardEnabled(true);
    copyImage(png(QSize(40, 30)));
    capture();
    QVERIFY(m_store->clipboardItems().at(0).isImage());
    // The folder is made while there is still room. The failure then comes from writing the image
    // and not from creating its folder.
    QDir().mkpath(disk.filePath("nyro/clipboard"));
    disk.fill();
    m_store->setClipboardItemPinned(m_store->clipboardItems().at(0).id, true);
    QVERIFY(!m_store->clipboardItems().at(0).pinned);
    QCOMPARE(QDir(disk.filePath("nyro/clipboard")).entryList(QDir::Files), QStringList());
}

void TestClipboardView::pinnedItemsStayOnTopAndSurviveARestart()
{
    m_store->setClipboardEnabled(true);
    const QByteArray bytes = png(QSize(40, 30));
    copyImage(bytes);
    capture();
    // The newest copy goes on top, so the rows now read "third", "second\nline", "first", image.
    for (const char *text : {"first", "second\nline", "third"}) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        capture();
    }
    QTest::mouseClick(m_view->shownRows().at(1)->pinButton(), Qt::LeftButton); // "second\nline"
    // The first pin moved "second\nline" to the top, which leaves the image at index 3. The rows
    // are fetched again for each click because pinning reorders them.
    QTest::mouseClick(m_view->shownRows().at(3)->pinButton(), Qt::LeftButton); // the image
    // The latest pin goes above earlier ones, so the image is first and the text second.
    QCOMPARE(m_store->clipboardItems().at(0).image, bytes);
    QCOMPARE(m_store->clipboardItems().at(1).text, QStringLiteral("second\nline"));
    QVERIFY(m_store->clipboardItems().at(1).pinned);
    QCOMPARE(m_view->shownRows().at(0)->pinButton()->symbol(), QStringLiteral("pin.fill"));
    QGuiApplication::clipboard()->setText(QStringLiteral("fourth"));
    capture();
    QCOMPARE(m_store->clipboardItems().at(2).text, QStringLiteral("fourth")); // new copies below the pins

    // Text as plain JSON a person can read; the image as a file of its own.
    m_env->defaults->sync();
    QFile settings(m_env->defaultsPath());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QJsonValue pinned = QJsonDocument::fromJson(settings.readAll()).object().value(NyroStore::clipboardPinnedKey);
    QCOMPARE(pinned.toArray().at(1).toObject().value("text").toString(), QStringLiteral("second\nline"));
    const QDir folder(m_store->clipboardImageFolder());
    const QStringList files = folder.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(files.first().endsWith(".png"));

    restart();
    // Only the two pins come back; "fourth", "third" and "first" were never saved.
    QCOMPARE(m_store->clipboardItems().size(), 2);
    QCOMPARE(m_store->clipboardItems().at(0).image, bytes);
    QCOMPARE(m_store->clipboardItems().at(0).imageSize, QSize(40, 30));
    // clipboardTexts() leaves out the image, so one entry stands for two items.
    QCOMPARE(m_store->clipboardTexts(), QStringList({"second\nline"}));
    QVERIFY(m_store->clipboardItems().at(1).pinned);

    // Unpinned, the image is an ordinary item again, and its file is gone.
    m_store->setClipboardItemPinned(m_store->clipboardItems().at(0).id, false);
    QVERIFY(folder.entryList(QDir::Files).isEmpty());
    // Without its pin the image drops below the text that is still pinned.
    QCOMPARE(m_store->clipboardItems().at(1).image, bytes);
    QVERIFY(!m_store->clipboardItems().at(1).pinned);
}

void TestClipboardView::clearAsksBeforeRemovingPinnedItems()
{
    m_store->setClipboardEnabled(true);
    const QByteArray bytes = png(QSize(20, 20));
    copyImage(bytes);
    capture();
    m_store->setClipboardItems(m_store->clipboardItems() + clipboardTextItems({"a", "b"}));
    m_store->setClipboardItemPinned(m_store->clipboardItems().at(0).id, true);
    // Pinning the image, already first, left the order image, "a", "b", so "b" is at index 2.
    m_store->setClipboardItemPinned(m_store->clipboardItems().at(2).id, true); // "b"
    NyroIconButton *clear = m_view->findChild<NyroIconButton *>();

    // The first click removes what is not pinned without asking, and asks only about the two pins.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(m_store->clipboardItems().size(), 2); // "a" went at once
    QVERIFY(m_view->isAskingAboutPinned());
    QTest::mouseClick(m_view->keepPinnedButton(), Qt::LeftButton);
    QVERIFY(!m_view->isAskingAboutPinned());
    QCOMPARE(m_store->clipboardItems().size(), 2);

    // Nothing unpinned is left now, yet the click must ask again, as keeping the pins before
    // settled only that one question.
    QTest::mouseClick(clear, Qt::LeftButton);
    QTest::mouseClick(m_view->removePinnedButton(), Qt::LeftButton);
    QVERIFY(m_store->clipboardItems().isEmpty());
    QVERIFY(QDir(m_store->clipboardImageFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(!m_view->isAskingAboutPinned());
    // A restart shows that the pins are gone from the settings as well and not just from the list
    // in memory.
    restart();
    QVERIFY(m_store->clipboardItems().isEmpty());
}

// Creates the application object that the widgets and the clipboard need before the slots run.
QTEST_MAIN(TestClipboardView)
#include "tst_clipboardview.moc"
