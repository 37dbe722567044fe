// Renders the panel's surfaces at their real sizes over a stand-in desktop and saves them under
// the build folder (screenshots/) for review by eye. The checks here only guard that each picture
// shows what it is named after.
#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "FakeMediaBridge.h"
#include "NyroTestPlatform.h"
#include "shell/NyroExpandedView.h"
#include "shell/NyroRootView.h"
#include "shell/NyroTabButton.h"
#include "shell/NyroTabContentHost.h"
#include "TextRoom.h"
#include "ui/NyroFonts.h"
#include "ui/NyroGlyphView.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroTextLabel.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTest>

namespace {

// Draws a cover and returns it as PNG bytes, since the now-playing answer carries its artwork as
// encoded data and not as an image.
QByteArray coverArt()
{
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 300, 300);
    g.setColorAt(0, QColor(214, 92, 62));
    g.setColorAt(0.5, QColor(122, 46, 96));
    g.setColorAt(1, QColor(28, 30, 72));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 160, 200));
    p.drawEllipse(QPointF(190, 110), 58, 58);
    // Painting has to be finished before save() reads the image.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to tell the format from, so the format is named here.
    image.save(&buffer, "PNG");
    return bytes;
}

// Everything a picture needs: settings in a private file, a now-playing source the test sets.
struct Scene {
    // The order of these members matters: they are destroyed from last to first, so the store goes
    // while the platform and the bridge behind it still exist.
    NyroTestPlatform env;
    std::shared_ptr<FakeMediaBridge> bridge = std::make_shared<FakeMediaBridge>();
    std::unique_ptr<NyroStore> store;

    explicit Scene(const QString &appearance, const QString &language = QStringLiteral("en"), bool playing = false)
    {
        // The answer is complete before the store is built, so the track is there whenever the
        // store first asks. 72 of 245 seconds puts playback at about 29 percent.
        if (playing) {
            bridge->answer = QVariantMap{{QStringLiteral("NowPlayingInfoTitle"), QStringLiteral("Midnight City Lights")},
                                         {QStringLiteral("NowPlayingInfoArtist"), QStringLiteral("Aurora Vale")},
                                         {QStringLiteral("NowPlayingInfoAlbum"), QStringLiteral("Neon Harbour")},
                                         {QStringLiteral("NowPlayingInfoPlaybackRate"), 1.0},
                                         {QStringLiteral("NowPlayingInfoDuration"), 245.0},
                                         {QStringLiteral("NowPlayingInfoElapsedTime"), 72.0},
                                         {QStringLiteral("NowPlayingInfoArtworkData"), coverArt()}};
        }
        NyroPlatform platform = env.platform();
        // The fake bridge has to be in place before the store is made from this platform.
        platform.mediaBridge = bridge;
        store = std::make_unique<NyroStore>(platform);
        store->setAppearance(appearance);
        store->setLanguageSelection(language);
        // Title and artwork may arrive later than the constructor's other work, and a picture
        // taken before them would lack the music. If the wait fails, only this constructor is left
        // early; the test is marked as failed but runs on.
        if (playing)
            QTRY_VERIFY(store->media()->hasTrack() && !store->media()->artwork().isNull());
    }
};

// A stand-in for the top of a desktop: the glass shows it faintly, as it would on a real screen.
void paintDesktop(QPainter &p, const QRect &r, bool light)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    if (light) {
        g.setColorAt(0, QColor(196, 214, 236));
        g.setColorAt(1, QColor(236, 220, 206));
    } else {
        g.setColorAt(0, QColor(38, 44, 78));
        g.setColorAt(1, QColor(86, 42, 74));
    }
    p.fillRect(r, g);
    // The centre is reckoned from the size of `r` alone, which fits a rectangle that starts at the
    // origin, as shoot() passes. For 732 by 459 the glow sits at about (512, 367) with a radius of
    // 366.
    QRadialGradient glow(r.width() * 0.7, r.height() * 0.8, r.width() * 0.5);
    glow.setColorAt(0, light ? QColor(255, 240, 220, 160) : QColor(230, 120, 90, 90));
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(r, glow);
}

// Every translated fixed text of the current language, to tell them from the user's own texts.
QSet<QString> fixedTexts()
{
    // The English table serves as the list of keys; each key is then looked up in the language now
    // selected. The result holds for that language only, so the scene must have set it before this
    // is called.
    QFile file(QStringLiteral(":/resources/en.lproj/Localizable.strings"));
    file.open(QIODevice::ReadOnly);
    QSet<QString> texts;
    const auto table = NyroLanguage::parseStringsTable(QString::fromUtf8(file.readAll()));
    // Only the part of a key before the first '|' is looked up: "a|b" asks for "a", and a key
    // without a bar is used whole. Keys that lead to the same text collapse in the set.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        texts.insert(NyroLanguage::text(it.key().section(QLatin1Char('|'), 0, 0)));
    return texts;
}

// The fixed texts under `root` cut short by the room they were given: a truncated line, a heading
// wider than its box, a button narrower than its label, a clamped text without all its lines.
QStringList clippedFixedTexts(QWidget *root)
{
    const QSet<QString> fixed = fixedTexts();
    QStringList found;
    // Half a pixel of slack absorbs fractional text widths: in a box 100 px wide, a text of 100.4
    // px passes and one of 100.6 px is reported.
    const auto tooWide = [&](const QWidget *w, const QFont &font, const QString &text) {
        if (!text.isEmpty() && QFontMetricsF(font).horizontalAdvance(text) > w->width() + 0.5)
            found.append(QStringLiteral("\"%1\" needs %2 px, has %3")
                             .arg(text)
                             .arg(QFontMetricsF(font).horizontalAdvance(text), 0, 'f', 0)
                             .arg(w->width()));
    };
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // Widgets hidden within `root`, such as those of a page not on show, and widgets without
        // any width have no text on screen to cut.
        if (!w->isVisibleTo(root) || w->width() <= 0)
            continue;
        // A user's own text may be shortened on purpose, so a NyroTextLabel is measured only if
        // its text is one of the fixed ones. It is measured in the font NyroFonts::forText() gives
        // for that text, as the width depends on it.
        if (auto *label = qobject_cast<NyroTextLabel *>(w); label && fixed.contains(label->shownText())) {
            tooWide(label, NyroFonts::forText(label->font(), label->shownText()), label->shownText());
        } else if (auto *heading = qobject_cast<NyroSectionHeading *>(w)) {
            // The heading holds untranslated keys, so both lines are translated here and measured
            // at the sizes the class publishes. A change of font in the heading has to be repeated
            // here, or the check measures the wrong width.
            QFont title = NyroFonts::rounded(NyroSectionHeading::titleSize, QFont::DemiBold);
            tooWide(heading, title, NyroLanguage::text(heading->title()));
            tooWide(heading, NyroFonts::system(NyroSectionHeading::subtitleSize), NyroLanguage::text(heading->subtitle()));
        } else if (auto *tab = qobject_cast<NyroTabButton *>(w); tab && tab->sizeHint().width() > tab->width()) {
            found.append(QStringLiteral("tab \"%1\" needs %2 px, has %3")
                             .arg(NyroLanguage::text(NyroTabs::rawValue(tab->tab())))
                             .arg(tab->sizeHint().width())
                             .arg(tab->width()));
        } else if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()) {
            // Without word wrap the size hint is the width the text needs. Labels that wrap can
            // grow downwards instead, so this branch leaves them out.
            if (label->sizeHint().width() > label->width() && !label->text().isEmpty())
                found.append(QStringLiteral("label \"%1\" needs %2 px, has %3").arg(label->text()).arg(label->sizeHint().width()).arg(label->width()));
        }
    }
    // Looks at the whole tree once, after the loop over single widgets; an empty answer means it
    // found nothing to report.
    if (const QString room = textRoomProblem(root); !room.isEmpty())
        found.append(room);
    // Several widgets can yield the very same message, and one copy is enough.
    found.removeDuplicates();
    return found;
}

// Shows the root view in a window of `size`, as the controller would, and saves what it draws.
QImage shoot(NyroStore &store, const QSize &size, const QString &name, QStringList *clipped = nullptr)
{
    // Window and root view live only for this call. The window owns the root view as its child, so
    // both are gone on return and only the image and the saved file remain.
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto *root = new NyroRootView(&store, &window);
    window.resize(size);
    root->setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    // QVERIFY returns without a value and so cannot be used in a function that returns an image.
    // Trouble is logged as a warning, and the picture is taken all the same.
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("window not exposed");
    if (!QTest::qWaitFor([root] { return !root->isTransitioning(); }))
        qWarning("transition still running");
    // With `clipped` the widths matter more than the look, so a short pause does; that path runs
    // once for each language and surface.
    QTest::qWait(clipped ? 50 : 450); // a playing equaliser is mid-swing by now
    // Measured while the window is still up and laid out at its real size.
    if (clipped)
        *clipped = clippedFixedTexts(root);

    // Twice the size: the pictures are looked at closely.
    const double scale = 2;
    const int margin = 24;
    // The margin goes left, right and below but not above, so the panel hangs from the top edge as
    // on a screen. A size of 684 by 435 gives (684 + 48) by (435 + 24), doubled to 1464 by 918
    // pixels.
    QImage image((size + QSize(2 * margin, margin)) * scale, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that all drawing below uses unscaled coordinates and still
    // fills the doubled image with full detail.
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintDesktop(p, QRect(0, 0, size.width() + 2 * margin, size.height() + margin), store.isLight());
    // DrawChildren without DrawWindowBackground keeps the window's own background out, so the
    // desktop painted before shows wherever the panel is see-through.
    root->render(&p, QPoint(margin, 0), QRegion(), QWidget::DrawChildren);
    p.end();

    const QString path = QStringLiteral(NYRO_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png");
    // `name` may contain a folder, as in "languages/ar-preview", so the folder made is that of the
    // finished path.
    QDir().mkpath(QFileInfo(path).path());
    image.save(path);
    return image;
}

} // namespace

// Apart from assets(), each test saves one picture per data row and builds the file name from the
// row's tag or values. Two rows with the same name would overwrite each other's picture.
class TestScreenshots : public QObject {
    Q_OBJECT
private slots:
    void assets();
    void collapsed_data();
    void collapsed();
    void preview_data();
    void preview();
    void expanded_data();
    void expanded();
    void tools_data();
    void tools();
    void languages_data();
    void languages();
};

// The two image assets at the sizes they are used at, and large, on dark and light.
void TestScreenshots::assets()
{
    // The two halves are 448 px wide each, so the sheet is 896 by 272. A new QImage holds
    // undefined pixels; the two fillRect() calls below cover all of them.
    QImage sheet(2 * (256 + 3 * 64), 256 + 16, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sheet);
    for (int half = 0; half < 2; ++half) {
        const int x0 = half * (256 + 3 * 64);
        p.fillRect(QRect(x0, 0, 256 + 3 * 64, sheet.height()), half ? QColor(236, 232, 226) : QColor(20, 20, 24));
        p.drawPixmap(x0 + 8, 8, NyroGlyphView::render(QStringLiteral("NyroGlyph"), 240, 1));
        p.drawPixmap(x0 + 260, 8, NyroGlyphView::render(QStringLiteral("NyroGlyph"), 30, 1));
        p.drawPixmap(x0 + 300, 8, NyroGlyphView::render(QStringLiteral("NyroGlyph"), 15, 1));
        p.drawPixmap(x0 + 260, 60, NyroGlyphView::render(QStringLiteral("NyroStatusIcon"), 128, 1));
        p.drawPixmap(x0 + 330, 8, NyroGlyphView::render(QStringLiteral("NyroStatusIcon"), 18, 1));
    }
    p.end();
    // Drawing a null pixmap does nothing and would only leave a gap in the sheet, so a missing
    // asset has to be caught here.
    QVERIFY(!NyroGlyphView::render(QStringLiteral("NyroGlyph"), 30, 1).isNull());
    QVERIFY(!NyroGlyphView::render(QStringLiteral("NyroStatusIcon"), 18, 1).isNull());
    QDir().mkpath(QStringLiteral(NYRO_BINARY_DIR "/screenshots"));
    sheet.save(QStringLiteral(NYRO_BINARY_DIR "/screenshots/assets.png"));
}

void TestScreenshots::collapsed_data()
{
    QTest::addColumn<bool>("notched");
    QTest::addColumn<bool>("activities");
    QTest::newRow("imitated-idle") << false << false;
    QTest::newRow("imitated-activities") << false << true;
    QTest::newRow("notched-activities") << true << true;
    QTest::newRow("notched-music-alone") << true << false;
}

void TestScreenshots::collapsed()
{
    QFETCH(bool, notched);
    QFETCH(bool, activities);
    const bool music = notched; // the notched rows show music; the second one alone
    Scene scene(QStringLiteral("Dark"), QStringLiteral("en"), music);
    if (notched)
        scene.store->setNativeNotchSize(QSizeF(185, 32));
    if (activities) {
        scene.store->setFiles({NyroFile{QUuid::createUuid(), QStringLiteral("/tmp/a.txt")},
                               NyroFile{QUuid::createUuid(), QStringLiteral("/tmp/b.txt")}});
        scene.store->setIsTimerRunning(true);
        // 754 seconds are 12 minutes and 34 seconds, which gives the clock four different digits.
        scene.store->setSecondsRemaining(754);
    }
    const QSize size = scene.store->compactSize().toSize();
    // The size depends on the notch and not on the activities: both imitated rows expect 240 by
    // 40. Around a notch 185 px wide, 373 px leave 188 px for the two sides together.
    QCOMPARE(size, notched ? QSize(373, 32) : QSize(240, 40));
    shoot(*scene.store, size, QStringLiteral("collapsed-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
}

void TestScreenshots::preview_data()
{
    QTest::addColumn<QString>("appearance");
    QTest::addColumn<bool>("playing");
    QTest::newRow("dark-playing") << "Dark" << true;
    QTest::newRow("dark-idle") << "Dark" << false;
    QTest::newRow("light-playing") << "Light" << true;
}

void TestScreenshots::preview()
{
    QFETCH(QString, appearance);
    QFETCH(bool, playing);
    Scene scene(appearance, QStringLiteral("en"), playing);
    scene.store->setFiles({NyroFile{QUuid::createUuid(), QStringLiteral("/tmp/a.txt")}});
    // Ties the pin to the music, so that three rows show both states: pinned when idle, unpinned
    // while playing.
    scene.store->setPinned(!playing);
    scene.store->showPreview();
    shoot(*scene.store, QSize(820, 165), QStringLiteral("preview-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
}

void TestScreenshots::expanded_data()
{
    QTest::addColumn<QString>("appearance");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("tab");
    // Two appearances times three tabs make six rows, with tags such as "dark-" followed by the
    // tab's raw value in lower case. The rows below add the cases outside this grid.
    for (const QString &appearance : {QStringLiteral("Dark"), QStringLiteral("Light")}) {
        for (NyroTab tab : {NyroTab::media, NyroTab::shelf, NyroTab::clipboard}) {
            const QString name = appearance.toLower() + QLatin1Char('-') + NyroTabs::rawValue(tab).toLower();
            // The tab travels as an int because the column was declared as one; the type of each
            // value must match its column.
            QTest::newRow(qPrintable(name)) << appearance << QStringLiteral("en") << int(tab);
        }
    }
    QTest::newRow("dark-settings") << "Dark" << "en" << int(NyroTab::settings); // the row scrolled to its end
    QTest::newRow("dark-arabic-shelf") << "Dark" << "ar" << int(NyroTab::shelf);
    QTest::newRow("light-settings") << "Light" << "en" << int(NyroTab::settings);
    QTest::newRow("light-arabic-settings") << "Light" << "ar" << int(NyroTab::settings);
    // No camera in the scene: the box says so.
    QTest::newRow("dark-mirror") << "Dark" << "en" << int(NyroTab::mirror);
    QTest::newRow("light-mirror") << "Light" << "en" << int(NyroTab::mirror);
    QTest::newRow("dark-arabic-mirror") << "Dark" << "ar" << int(NyroTab::mirror);
}

void TestScreenshots::expanded()
{
    QFETCH(QString, appearance);
    QFETCH(QString, language);
    QFETCH(int, tab);
    Scene scene(appearance, language, true);
    // Only the shelf rows are pinned, so the set shows the pin in both states.
    scene.store->setPinned(tab == int(NyroTab::shelf));
    scene.store->showTab(NyroTab(tab));
    const QImage image =
        shoot(*scene.store, QSize(684, 435), QStringLiteral("expanded-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(!image.isNull());
}

// The everyday tools, each empty and with content, dark and light.
void TestScreenshots::tools_data()
{
    QTest::addColumn<QString>("appearance");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("language");
    // Two appearances, four tabs and two fillings give 16 rows, and the Arabic ones below bring it
    // to 18.
    for (const QString &appearance : {QStringLiteral("Dark"), QStringLiteral("Light")}) {
        for (NyroTab tab : {NyroTab::clipboard, NyroTab::notes, NyroTab::tasks, NyroTab::downloads}) {
            for (bool filled : {false, true}) {
                const QString name = appearance.toLower() + QLatin1Char('-') + NyroTabs::rawValue(tab).toLower()
                    + (filled ? QStringLiteral("-filled") : QStringLiteral("-empty"));
                QTest::newRow(qPrintable(name)) << appearance << int(tab) << filled << QStringLiteral("en");
            }
        }
    }
    // Right to left: the rows mirror, the user's texts keep their own direction.
    QTest::newRow("dark-arabic-to-dos-filled") << "Dark" << int(NyroTab::tasks) << true << "ar";
    QTest::newRow("light-arabic-downloads-filled") << "Light" << int(NyroTab::downloads) << true << "ar";
}

void TestScreenshots::tools()
{
    QFETCH(QString, appearance);
    QFETCH(int, tab);
    QFETCH(bool, filled);
    QFETCH(QString, language);
    Scene scene(appearance, language);
    NyroStore &store = *scene.store;
    QTRY_VERIFY(!store.isScanningDownloads()); // the pictures show the lists set here
    // Switches the clipboard off in one case only, the empty clipboard rows, which therefore show
    // the tab while it is disabled and not merely without items. With `filled` or on another tab
    // it is on.
    store.setClipboardEnabled(filled || tab != int(NyroTab::clipboard));
    // Cleared in every row, so that the empty pictures hold nothing the store came up with by
    // itself.
    store.setNote(QString());
    store.setTasks({});
    store.setDownloads({});
    if (filled) {
        // A link, a text too long for one line, a right-to-left text and one with a line break:
        // each strains the row layout in its own way.
        store.setClipboardItems(clipboardTextItems({QStringLiteral("https://example.org/notes/quarterly-review"),
                                 QStringLiteral("Meet at the north entrance at 9:30, bring the printed agenda and the "
                                                "signed forms; we will walk over to the studio together afterwards."),
                                 QStringLiteral("اجتماع الفريق غدًا"), QStringLiteral("42 Rue des Lilas\n75011 Paris")}));
        store.setNote(QStringLiteral("Ideas for the weekend\n- repaint the bench\n- call Ana about the trip\n\n"
                                     "Groceries: oat milk, lemons, basil."));
        QList<NyroTask> tasks;
        for (const char *title : {"Renew passport", "Send the slides to Marta", "Book the dentist",
                                  "A very long task title that keeps going well past the width of the panel so that "
                                  "it has to be cut short at the end"})
            tasks.append(NyroTask{QUuid::createUuid(), QString::fromUtf8(title), false});
        // One task of the four is done, so a single picture shows both states.
        tasks[1].done = true;
        store.setTasks(tasks);
        // The ages are counted from the store's own clock, not the system's, so they stay the same
        // distance from what the store takes as now. They run from 20 seconds over 130 seconds and
        // 3 hours to 3 days.
        const QDateTime now = store.now();
        store.setDownloads({NyroDownload{QStringLiteral("/tmp/ubuntu-24.04.iso.crdownload"),
                                         QStringLiteral("ubuntu-24.04.iso.crdownload"), now.addSecs(-20), true},
                            NyroDownload{QStringLiteral("/tmp/report.pdf"), QStringLiteral("report.pdf"),
                                         now.addSecs(-130), false},
                            NyroDownload{QStringLiteral("/tmp/photos.zip"), QStringLiteral("photos.zip"),
                                         now.addSecs(-3 * 3600), false},
                            NyroDownload{QStringLiteral("/tmp/invoice.odt"), QStringLiteral("invoice.odt"),
                                         now.addDays(-3), false}});
    }
    store.setPinned(true);
    store.showTab(NyroTab(tab));
    const QImage image =
        shoot(store, QSize(684, 435), QStringLiteral("tools-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(!image.isNull());
}

// Every surface in every language, with every list filled: the pictures are for looking at direction
// and length by eye; fixed texts cut short by their box fail here.
void TestScreenshots::languages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("surface");
    QStringList surfaces{QStringLiteral("collapsed"), QStringLiteral("preview")};
    // Taken from the lists of tabs and languages themselves, so a new tab or language gets its
    // rows without a change here.
    for (NyroTab tab : NyroTabs::allCases)
        surfaces.append(NyroTabs::rawValue(tab));
    // The column keeps the surface name as it is, because languages() turns it back into a tab;
    // only the tag is in lower case.
    for (const QString &code : NyroLanguage::codes()) {
        for (const QString &surface : surfaces)
            QTest::newRow(qPrintable(code + QLatin1Char('-') + surface.toLower())) << code << surface;
    }
}

void TestScreenshots::languages()
{
    QFETCH(QString, language);
    QFETCH(QString, surface);
    // Music plays in every row, so its texts take up their room on each surface that shows them.
    Scene scene(QStringLiteral("Dark"), language, true);
    NyroStore &store = *scene.store;
    QTRY_VERIFY(!store.isScanningDownloads());
    const QDateTime now = store.now();
    store.setFiles({NyroFile{QUuid::createUuid(), QStringLiteral("/tmp/quarterly-report.pdf")},
                    NyroFile{QUuid::createUuid(), QStringLiteral("/tmp/photos")}});
    store.setClipboardEnabled(true);
    store.setClipboardItems(
        clipboardTextItems({QStringLiteral("https://example.org/notes/quarterly-review"), QStringLiteral("42 Rue des Lilas")}));
    store.setNote(QStringLiteral("Ideas for the weekend"));
    store.setTasks({NyroTask{QUuid::createUuid(), QStringLiteral("Renew passport"), false},
                    NyroTask{QUuid::createUuid(), QStringLiteral("Book the dentist"), true}});
    store.setDownloads({NyroDownload{QStringLiteral("/tmp/a.iso.crdownload"), QStringLiteral("a.iso.crdownload"), now.addSecs(-20), true},
                        NyroDownload{QStringLiteral("/tmp/report.pdf"), QStringLiteral("report.pdf"), now.addSecs(-130), false},
                        NyroDownload{QStringLiteral("/tmp/photos.zip"), QStringLiteral("photos.zip"), now.addDays(-3), false}});
    scene.env.eventStore->state = NyroEventStore::Access::FullAccess;
    scene.env.eventStore->stored = {{QStringLiteral("a"), QStringLiteral("Design review"), now.addSecs(3600), now.addSecs(7200), false, QStringLiteral("Room 4")},
                                    {QStringLiteral("b"), QStringLiteral("Holiday"), now, now.addDays(1), true, QString()}};
    // The events were put into the fake event store after the store was built, so the store has to
    // be told to read them now.
    store.refreshCalendar();

    QString name = QStringLiteral("languages/%1-%2").arg(language, surface.toLower());
    QStringList clipped;
    if (surface == QLatin1String("collapsed")) {
        // The compact size is asked for only now, after the lists and the music are in place, in
        // case it depends on them.
        shoot(store, store.compactSize().toSize(), name, &clipped);
    } else if (surface == QLatin1String("preview")) {
        store.showPreview();
        shoot(store, QSize(820, 165), name, &clipped);
    } else {
        store.setPinned(true);
        // Any surface other than the two above was made by NyroTabs::rawValue() in the data
        // function, so it turns back into a tab and the result can be dereferenced. A new surface
        // that is no tab needs its own branch before this one.
        store.showTab(*NyroTabs::fromRawValue(surface));
        shoot(store, QSize(684, 435), name, &clipped);
    }
    // Comes after shoot() has saved the picture, so a failing row still leaves one to look at. The
    // message lists every text found too long, with the width it needs and the width it has where
    // those were measured.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
