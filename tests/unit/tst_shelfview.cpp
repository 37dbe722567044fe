/*
 * Drives the shelf view as a user would, with real files in a temporary folder and a real store.
 * Tests that need a view build their own fixture, create files with make(), add them through the
 * store and then read the outcome from the view's tiles, the store's entries and the calls kept by
 * the recording workspace. Tiles stand newest first, so expected lists run backwards from the
 * order in which the names were given.
 */
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "RecordingWorkspace.h"
#include "shelf/NyroShelfTile.h"
#include "shelf/NyroShelfView.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroPalette.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>

namespace {
// Members are destroyed in reverse order, which matters here: the view holds a plain pointer to
// the store, so it has to go first. Keep store above view when adding members.
struct ShelfViewFixture {
    NyroTestPlatform env;
    QTemporaryDir files;
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::unique_ptr<NyroStore> store;
    std::unique_ptr<NyroShelfView> view;

    ShelfViewFixture()
    {
        NyroPlatform platform = env.platform();
        // The store takes its platform in its constructor, so the recorder has to be in place
        // before the store is made. The fixture keeps a share of it to read the calls afterwards.
        platform.workspace = workspace;
        store = std::make_unique<NyroStore>(platform);
        view = std::make_unique<NyroShelfView>(store.get());
        view->setPalette(NyroPalette::qtPalette(false));
        view->resize(640, 280);
        // A child widget counts as visible once its window is shown, so the isVisible() checks on
        // tiles depend on this.
        view->show();
    }

    // Creates an empty file for each name and returns the full paths in the same order. A name
    // that is already a folder cannot be opened for writing, yet its path is still returned, which
    // is how tilesFollowTheFiles() puts a folder on the shelf.
    QStringList make(const QStringList &names) const
    {
        QStringList paths;
        for (const QString &name : names) {
            QFile file(files.filePath(name));
            file.open(QIODevice::WriteOnly);
            paths << file.fileName();
        }
        return paths;
    }

    QStringList tileNames() const
    {
        QStringList names;
        for (const NyroShelfTile *tile : view->tiles())
            names << tile->file().name();
        return names;
    }

    NyroIconButton *button(const QString &help) const
    {
        for (NyroIconButton *b : view->findChildren<NyroIconButton *>()) {
            if (b->help() == help)
                return b;
        }
        return nullptr;
    }

    // A picture for people to look at; tests never compare pixels.
    void saveScreenshot(const QString &name) const
    {
        QCoreApplication::processEvents(); // let the layouts settle
        QDir().mkpath(QStringLiteral(NYRO_BINARY_DIR "/screenshots"));
        QPixmap picture(view->size());
        picture.fill(NyroPalette::base());
        view->render(&picture);
        picture.save(QStringLiteral(NYRO_BINARY_DIR "/screenshots/%1.png").arg(name));
    }
};
} // namespace

class TestShelfView : public QObject {
    Q_OBJECT
private slots:
    void tilesFollowTheFiles();
    void emptyStateAndRevealingTheShelf();
    void clickOpensTheFile();
    void aDoubleClickOpensOnce();
    void aMissingFileSaysSoAndOffersRemoval();
    void controlCharactersInNamesAreShown();
    void contextMenuRemovesTheEntry();
    void dragCarriesTheFileUrl();
    void dropScreenWhileReceivingFiles();
};

void TestShelfView::tilesFollowTheFiles()
{
    ShelfViewFixture f;
    QDir(f.files.path()).mkdir(QStringLiteral("Folder"));
    f.store->addFiles(f.make({"a.txt", "b.pdf", "Folder", "a very long file name that cannot fit in one column.txt"}));
    QCOMPARE(f.tileNames(),
             (QStringList{"a very long file name that cannot fit in one column.txt", "Folder", "b.pdf", "a.txt"}));
    QVERIFY(!f.view->showsEmptyState());
    // The last tile belongs to a.txt, the oldest entry. Its address is compared after the next
    // addition, which fails if the view rebuilds its tiles instead of reusing them.
    NyroShelfTile *kept = f.view->tiles().last();

    f.store->addFiles(f.make({"c.png"}));

    QCOMPARE(f.tileNames().first(), QStringLiteral("c.png"));
    QCOMPARE(f.view->tiles().last(), kept); // an unchanged entry keeps its tile
    f.saveScreenshot(QStringLiteral("shelf-tiles"));

    // Six entries wrap into a second row of the five-column grid.
    f.store->addFiles(f.make({"d"}));
    const QList<NyroShelfTile *> tiles = f.view->tiles();
    QCOMPARE(tiles.size(), 6);
    // Layouts run from the event loop, so this check waits. Tiles 0 to 4 fill the first row and
    // tile 5 starts the second.
    QTRY_VERIFY(tiles.at(5)->geometry().top() > tiles.at(0)->geometry().bottom());
    QCOMPARE(tiles.at(4)->geometry().top(), tiles.at(0)->geometry().top());
}

void TestShelfView::emptyStateAndRevealingTheShelf()
{
    ShelfViewFixture f;
    QVERIFY(f.view->showsEmptyState());
    QVERIFY(f.view->tiles().isEmpty());
    f.saveScreenshot(QStringLiteral("shelf-empty"));

    NyroIconButton *reveal = f.button(QStringLiteral("Open Finder"));
    QVERIFY(reveal);
    reveal->click(); // an empty shelf still asks the file manager
    const QStringList paths = f.make({"a", "b"});
    f.store->addFiles(paths);
    reveal->click();

    // One inner list per click: the first is empty, the second holds both paths, newest first.
    QCOMPARE(f.workspace->revealed, (QList<QStringList>{{}, {paths.at(1), paths.at(0)}}));
    QVERIFY(!f.view->showsEmptyState());

    f.button(QStringLiteral("Add files"))->click();
    QCOMPARE(f.workspace->pickCount, 1);
}

void TestShelfView::clickOpensTheFile()
{
    ShelfViewFixture f;
    f.store->addFiles(f.make({"a b.txt"}));
    NyroShelfTile *tile = f.view->tiles().first();

    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());

    QCOMPARE(f.workspace->openedUrls, QList<QUrl>{QUrl::fromLocalFile(f.files.filePath("a b.txt"))});
    QCOMPARE(f.store->files().size(), 1);
}

// Qt hands the second press of a double-click over as a double-click event, which by default is taken as
// one more press: the file opened twice.
void TestShelfView::aDoubleClickOpensOnce()
{
    ShelfViewFixture f;
    f.store->addFiles(f.make({"a.txt"}));
    NyroShelfTile *tile = f.view->tiles().first();
    // As the system delivers it: a click, then the second press as a double-click, and its release.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QTest::mouseDClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center());
    QCOMPARE(f.workspace->openedUrls.size(), 1);
}

void TestShelfView::aMissingFileSaysSoAndOffersRemoval()
{
    ShelfViewFixture f;
    f.store->addFiles(f.make({"kept", "gone"}));
    NyroShelfTile *tile = f.view->tiles().first();
    QCOMPARE(tile->file().name(), QStringLiteral("gone"));
    QVERIFY(!tile->showsMissing());
    // The file goes from the disk while the store still lists it; the click below is what brings
    // the loss to light.
    QVERIFY(QFile::remove(tile->file().path));

    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QVERIFY(f.workspace->openedUrls.isEmpty());
    QVERIFY(tile->showsMissing());
    QVERIFY(tile->toolTip().contains(QStringLiteral("no longer there")));
    // mouseClick() has returned with the menu still up, so the tile has to open it without
    // waiting; a blocking exec() would hang the test here.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("gone is no longer there."));
    QVERIFY(!menu->actions().at(0)->isEnabled());
    f.saveScreenshot(QStringLiteral("shelf-missing-file"));

    // trigger() runs the action without closing the popup, so close() follows.
    menu->actions().at(1)->trigger();
    menu->close();
    QCOMPARE(f.tileNames(), QStringList{"kept"});
}

void TestShelfView::controlCharactersInNamesAreShown()
{
    // The substitutes come from Unicode's Control Pictures block: the control code plus U+2400, so
    // line feed 0x0A becomes U+240A and escape 0x1B becomes U+241B. Delete, 0x7F, does not fit
    // that sum and has its own picture, U+2421. Accented letters and emoji pass through.
    QCOMPARE(nyroVisibleName(QStringLiteral("two\nlines\tand\x1b.txt")), QStringLiteral("two\u240Alines\u2409and\u241B.txt"));
    QCOMPARE(nyroVisibleName(QStringLiteral("caf\u00e9 \U0001F600\x7f")), QStringLiteral("caf\u00e9 \U0001F600\u2421"));

    ShelfViewFixture f;
    f.store->addFiles(f.make({"line\nbreak.txt"}));
    QCOMPARE(f.store->files().first().name(), QStringLiteral("line\nbreak.txt")); // kept as it is
    QCOMPARE(f.view->tiles().first()->toolTip(), QStringLiteral("line\u240Abreak.txt"));
}

void TestShelfView::contextMenuRemovesTheEntry()
{
    ShelfViewFixture f;
    f.store->addFiles(f.make({"a", "b", "c"}));
    // Tiles run c, b, a, so index 1 is b. Its path is copied next because the tile is gone by the
    // time the path is checked.
    NyroShelfTile *tile = f.view->tiles().at(1);
    const QString path = tile->file().path;

    QContextMenuEvent event(QContextMenuEvent::Mouse, tile->rect().center(), tile->mapToGlobal(tile->rect().center()));
    QApplication::sendEvent(tile, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    QCOMPARE(texts, (QStringList{"Open", "Remove from shelf"}));

    QPointer<NyroShelfTile> removed = tile;
    menu->actions().at(1)->trigger();
    menu->close();

    QCOMPARE(f.tileNames(), (QStringList{"c", "a"}));
    QTRY_VERIFY(removed.isNull()); // retired once its menu has unwound
    // Removing from the shelf drops the entry and leaves the file on disk.
    QVERIFY(QFileInfo::exists(path));
}

void TestShelfView::dragCarriesTheFileUrl()
{
    const NyroFile file{QUuid::createUuid(), QStringLiteral("/tmp/with space/caf\u00e9.txt")};
    std::unique_ptr<QMimeData> data(NyroShelfTile::mimeDataFor(file));

    QCOMPARE(data->urls(), QList<QUrl>{file.url()});
    // The wire form file managers read: one encoded URI per line.
    QCOMPARE(data->data(QStringLiteral("text/uri-list")).trimmed(),
             QByteArray("file:///tmp/with%20space/caf%C3%A9.txt"));
}

void TestShelfView::dropScreenWhileReceivingFiles()
{
    ShelfViewFixture f;
    f.store->addFiles(f.make({"a"}));

    // The flag lives in the store and the view follows it at once: the checks come straight after,
    // without running the event loop.
    f.store->setIsReceivingFiles(true);
    QVERIFY(f.view->showsDropScreen());
    QVERIFY(!f.view->tiles().first()->isVisible());
    f.saveScreenshot(QStringLiteral("shelf-drop"));

    f.store->setIsReceivingFiles(false);
    QVERIFY(!f.view->showsDropScreen());
    QVERIFY(f.view->tiles().first()->isVisible());
}

// QTEST_MAIN creates the QApplication that widgets need. The .moc include below is required
// because a Q_OBJECT class is declared in a .cpp file; without it the program does not link.
QTEST_MAIN(TestShelfView)
#include "tst_shelfview.moc"
