/*
 * Checks how a file gets its picture, first at the functions that find icons and thumbnails, then
 * at a shelf tile that receives them later. Before each test init() makes a fresh temporary folder
 * and points XDG_CACHE_HOME into it, so a thumbnail found in the cache was put there by that same
 * test. write() and image() fill the folder with sample files and return their full paths. The
 * tile tests put the real desktop workspace into a test platform and let the event loop run until
 * the picture has come.
 */
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/desktop/NyroDesktopWorkspace.h"
#include "platform/linux/desktop/NyroIconTheme.h"
#include "platform/linux/desktop/NyroThumbnails.h"
#include "shelf/NyroShelfTile.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The shelf's pictures of files: the type's icon from the icon theme, and the thumbnail from the
// desktop's shared cache, made for images that have none.
class TestThumbnails : public QObject {
    Q_OBJECT
private slots:
    void init();
    void iconsFollowTheFileType();
    void iconsFoundOffTheMainThreadAreTheThemes_data();
    void iconsFoundOffTheMainThreadAreTheThemes();
    void imagesGetAThumbnailInTheSharedCache();
    void theDesktopsThumbnailIsUsedWhileTrue();
    void aTileShowsTheThumbnailWhenItArrives();
    void aTileGetsItsIconWhenItArrives();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QString image(const QString &name, const QColor &colour, const QSize &size = QSize(640, 480));

    // Replaced before each test and each data row; letting go of the old one deletes its folder
    // with the files and the cache in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestThumbnails::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Has to be set before a test's first lookup: a thumbnail left in the user's own cache could
    // otherwise be found and hide that nothing was made.
    qputenv("XDG_CACHE_HOME", m_dir->filePath(QStringLiteral("cache")).toUtf8());
}

QString TestThumbnails::write(const QString &name, const QByteArray &bytes)
{
    // The file is closed, and so flushed, when this local object goes at the return, before the
    // caller uses the path.
    QFile file(m_dir->filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

QString TestThumbnails::image(const QString &name, const QColor &colour, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = m_dir->filePath(name);
    // No format is named, so QImage picks the encoder from the suffix: PNG for photo.png, JPEG for
    // cat.jpg.
    picture.save(path);
    return path;
}

void TestThumbnails::iconsFollowTheFileType()
{
    NyroDesktopWorkspace workspace{QDBusConnection::sessionBus()};
    const QIcon pdf = workspace.iconForFile(write(QStringLiteral("report.pdf"), "%PDF-1.4\n"));
    const QIcon picture = workspace.iconForFile(image(QStringLiteral("photo.png"), Qt::red));
    const QIcon text = workspace.iconForFile(write(QStringLiteral("notes.txt"), "plain words\n"));
    QVERIFY(!pdf.isNull() && !picture.isNull() && !text.isNull());
    // Three kinds, three icons from the theme: not the one generic file icon for all.
    QVERIFY2(pdf.name() != picture.name() && picture.name() != text.name() && pdf.name() != text.name(),
             qPrintable((QStringList() << pdf.name() << picture.name() << text.name()).join(QStringLiteral(", "))));
}

void TestThumbnails::iconsFoundOffTheMainThreadAreTheThemes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("document") << QStringLiteral("report.pdf") << QByteArray("%PDF-1.4\n");
    QTest::newRow("text") << QStringLiteral("notes.txt") << QByteArray("plain words\n");
    QTest::newRow("archive") << QStringLiteral("bundle.zip") << QByteArray("PK\x03\x04");
    // An empty name stands for the temporary folder itself; the test then writes nothing and asks
    // for the directory type by name.
    QTest::newRow("folder") << QString() << QByteArray();
}

void TestThumbnails::iconsFoundOffTheMainThreadAreTheThemes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = name.isEmpty() ? m_dir->path() : write(name, bytes);
    NyroDesktopWorkspace workspace{QDBusConnection::sessionBus()};
    const QIcon expected = workspace.iconForFile(path); // also names the theme, as the program does
    const QMimeType type = name.isEmpty() ? QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"))
                                          : QMimeDatabase().mimeTypeForFile(path);
    // The theme's name and search paths are handed over as values read here, so the workspace
    // above has to come first. The type's own icon name goes before its generic one.
    const QString file = NyroIconTheme::find({type.iconName(), type.genericIconName()}, 37, QIcon::themeName(),
                                             QIcon::themeSearchPaths(), NyroIconTheme::fileContexts);
    // completeBaseName() drops the last suffix alone, since icon names may hold dots:
    // "application-vnd.ms-excel.png" gives "application-vnd.ms-excel", where baseName() would stop
    // at "application-vnd".
    QCOMPARE(QFileInfo(file).completeBaseName(), expected.name());
    QCOMPARE(NyroIconTheme::load(file, 37).size(), QSize(37, 37));
    QVERIFY(NyroIconTheme::find({QStringLiteral("no-such-icon-anywhere")}, 37, QIcon::themeName(),
                                QIcon::themeSearchPaths()).isEmpty());
}

void TestThumbnails::imagesGetAThumbnailInTheSharedCache()
{
    const QString path = image(QStringLiteral("holiday.png"), QColor(20, 140, 60), QSize(1200, 600));
    // Asked before find(), this shows that lookUp() makes nothing itself; the same call at the end
    // succeeds because find() has stored its result. The size follows from 256/1200 as the scale:
    // 600 becomes 128.
    QVERIFY(NyroThumbnails::lookUp(path).isNull());
    const QImage made = NyroThumbnails::find(path);
    QCOMPARE(made.size(), QSize(256, 128)); // the large size, proportions kept
    const QString cached = NyroThumbnails::cachePath(path, QStringLiteral("large"));
    const QImage stored(cached);
    // The URI and the modification time in whole seconds tie a stored thumbnail to its file. Both
    // are compared as text, so the encoding of the URI has to agree to the letter.
    QCOMPARE(stored.text(QStringLiteral("Thumb::URI")), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QCOMPARE(stored.text(QStringLiteral("Thumb::MTime")), QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    // The mask leaves just the two read bits under test: a thumbnail can show private content, so
    // neither the group nor others may read it.
    QCOMPARE(QFile::permissions(cached) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QVERIFY(!NyroThumbnails::lookUp(path).isNull());

    // Not an image, or an image that does not decode: nothing is made, nothing is stored.
    QVERIFY(NyroThumbnails::find(write(QStringLiteral("broken.png"), "not a picture")).isNull());
    QVERIFY(NyroThumbnails::find(write(QStringLiteral("song.ogg"), "OggS")).isNull());
}

void TestThumbnails::theDesktopsThumbnailIsUsedWhileTrue()
{
    // A file manager made a thumbnail of a document: it is used as long as it matches the file.
    const QString path = write(QStringLiteral("slides.pdf"), "%PDF-1.4\n");
    QImage thumbnail(128, 96, QImage::Format_RGB32);
    thumbnail.fill(Qt::blue);
    thumbnail.setText(QStringLiteral("Thumb::URI"), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    thumbnail.setText(QStringLiteral("Thumb::MTime"), QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    const QString cached = NyroThumbnails::cachePath(path, QStringLiteral("normal"));
    // The cache folder is new and empty at this point, and QImage::save() does not create missing
    // folders.
    QVERIFY(QDir().mkpath(QFileInfo(cached).path()));
    QVERIFY(thumbnail.save(cached, "PNG"));
    // The PDF holds no picture, so blue can come only from the planted file. PNG loses nothing, so
    // the colour compares exactly.
    QCOMPARE(NyroThumbnails::find(path).pixelColor(5, 5), QColor(Qt::blue));

    // The file changed since: the thumbnail shows an older version and is passed over.
    QFile file(path);
    // A file's time can be set only while it is open. ReadWrite leaves the content alone, where
    // WriteOnly by itself would truncate it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Times are compared in whole seconds, so the step has to be at least one; setting it spares
    // the test a wait.
    QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(NyroThumbnails::find(path).isNull());
}

void TestThumbnails::aTileShowsTheThumbnailWhenItArrives()
{
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    // Swapped in before the store is built from the platform, so that the tile gets real icons and
    // thumbnails.
    platform.workspace = std::make_shared<NyroDesktopWorkspace>(QDBusConnection::sessionBus());
    NyroStore store(platform);
    const QString path = image(QStringLiteral("cat.jpg"), QColor(200, 120, 40));
    NyroShelfTile tile(&store, NyroFile{QUuid::createUuid(), path});
    QVERIFY(!tile.showsThumbnail()); // made off the main thread, so not there at once
    // Runs the event loop while it polls, which lets the result from the other thread be
    // delivered; a plain QVERIFY would fail here.
    QTRY_VERIFY(tile.showsThumbnail());
    QVERIFY(QFile::exists(NyroThumbnails::cachePath(path, QStringLiteral("large"))));
}

void TestThumbnails::aTileGetsItsIconWhenItArrives()
{
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    platform.workspace = std::make_shared<NyroDesktopWorkspace>(QDBusConnection::sessionBus());
    NyroStore store(platform);
    NyroShelfTile tile(&store, NyroFile{QUuid::createUuid(), write(QStringLiteral("notes.txt"), "words\n")});
    QVERIFY(!tile.hasIcon()); // looked up off the main thread, so not there at once
    QTRY_VERIFY(tile.hasIcon());
}

// The tiles are widgets and the icons need a GUI application, so the guiless main would not do.
QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
