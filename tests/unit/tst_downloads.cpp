/*
 * Checks how a Downloads folder is listed, how unfinished downloads are told from finished files,
 * and how the rows shown for them open the files. The scanner is tried directly first, then
 * through a store and a view, where the result of a refresh arrives later and is awaited with the
 * QTRY macros. The files lie in one temporary home, whose Downloads folder is emptied before each
 * case and data row. Where a text depends on age, file times and the current time are fixed, so it
 * comes out the same on any day.
 */
#include "core/NyroStore.h"
#include "downloads/NyroDownloadsScanner.h"
#include "downloads/NyroDownloadsView.h"
#include "platform/NyroLocalFile.h"
#include "NyroTestPlatform.h"
#include "RecordingWorkspace.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroTextLabel.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Makes a one-byte file, or cuts an existing one back to one byte, and dates it. A failed QVERIFY
// returns from this helper alone: the case is marked failed but runs on.
void touch(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush(); // else closing writes, and stamps the file anew
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}
// Adds bytes to a file, as a download still arriving does, and gives it a modification time.
void grow(const QString &path, qint64 bytes, const QDateTime &modified)
{
    // Append creates the file when it is missing, so the first call starts the download and later
    // ones add to it: 2,500,000 bytes and then 1,500,000 make 4,000,000.
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray(bytes, 'x'));
    file.flush();
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}
} // namespace

// The listing of the Downloads folder and the Downloads tab.
class TestDownloads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void relativeTime_data();
    void relativeTime();
    void listingKeepsTheNewestOfMany();
    void oddNamesAndLinkedFolders();
    void partialNames_data();
    void partialNames();
    void viewRowsOpenAndMoveOn();
    void oddNamesOpenTheirOwnFile_data();
    void oddNamesOpenTheirOwnFile();
    void aRemovedFolderIsShownAsMissing();
    void anUnchangedFolderIsNotListedAgain_data();
    void anUnchangedFolderIsNotListedAgain();

private:
    QTemporaryDir m_home;
    QString m_downloads;
    const QDateTime m_base = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
};

void TestDownloads::initTestCase()
{
    // Set before the store is asked, so the folder is looked up under the temporary home and not
    // in that of whoever runs the tests. If the comparison below fails, Qt Test runs none of the
    // cases.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(".config").toUtf8());
    m_downloads = m_home.filePath("Downloads");
    QCOMPARE(NyroStore::downloadsFolder(), m_downloads);
}

void TestDownloads::init()
{
    // Qt Test calls this before each case and each data row, so no file of an earlier one is
    // counted in the next.
    QDir(m_downloads).removeRecursively();
    QDir().mkpath(m_downloads);
}

void TestDownloads::relativeTime_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a little ahead of the clock") << qint64(-5) << "Just now";
    QTest::newRow("59 s") << qint64(59) << "Just now";
    // Minutes are cut down, not rounded: 179 seconds are 2 full minutes, 180 are 3.
    QTest::newRow("2 min") << qint64(2 * 60 + 59) << "2 min ago";
    QTest::newRow("3 min") << qint64(3 * 60) << "3 min ago";
    QTest::newRow("5 hr") << qint64(5 * 3600 + 10) << "5 hr ago";
    QTest::newRow("a day") << qint64(30 * 3600) << "Yesterday";
    QTest::newRow("4 days") << qint64(4 * 86400) << "4 days ago";
}

void TestDownloads::relativeTime()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, shown);
    // The current time is passed in, so no clock has to be set. A negative age puts the file's
    // time after it.
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    QCOMPARE(NyroDownloadsView::relativeTime(now.addSecs(-secondsAgo), now), shown);
}

void TestDownloads::listingKeepsTheNewestOfMany()
{
    // 3,000 files, the newest spread through the listing, two pairs with equal dates.
    for (int i = 0; i < 3000; ++i)
        touch(QDir(m_downloads).filePath(QStringLiteral("f%1.bin").arg(i)), m_base.addSecs((i * 7919) % 3000));
    const auto listing = NyroDownloadsScanner::list(m_downloads, 16);
    QVERIFY(listing.listed);
    QCOMPARE(listing.newest.size(), 16);
    for (qsizetype i = 1; i < listing.newest.size(); ++i)
        QVERIFY(listing.newest.at(i - 1).date >= listing.newest.at(i).date);
    // The offsets are remainders of a division by 3000, so 2999 is the largest; i = 1321 gives it.
    QCOMPARE(listing.newest.first().date, m_base.addSecs(2999));
    QCOMPARE(listing.newest.first().path, QDir(m_downloads).filePath(listing.newest.first().name));

    // A missing folder is told by the flag, since an empty list would also fit a folder without
    // files.
    QVERIFY(!NyroDownloadsScanner::list(m_home.filePath("nowhere"), 16).listed);
}

void TestDownloads::oddNamesAndLinkedFolders()
{
    // A name that is not UTF-8 is listed with its bytes, not left out.
    const QByteArray raw = QFile::encodeName(m_downloads) + "/bad\xff" "name.txt";
    // Created through the system call with the raw bytes, as QFile would encode the name from a
    // QString.
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    touch(QDir(m_downloads).filePath("plain.txt"), m_base);
    QDir().mkpath(QDir(m_downloads).filePath("sub"));
    // Neither the subfolder nor this link to a file is among the names expected at the end.
    QFile::link(QDir(m_downloads).filePath("plain.txt"), QDir(m_downloads).filePath("link.txt"));

    // A Downloads folder that is itself a link to a folder elsewhere is followed.
    const QString linked = m_home.filePath("linked");
    QVERIFY(QFile::link(m_downloads, linked));
    const auto listing = NyroDownloadsScanner::list(linked, 16);
    QVERIFY(listing.listed);
    QStringList names;
    for (const NyroDownload &d : listing.newest)
        names << d.name;
    names.sort();
    ::unlink(raw.constData()); // a name Qt cannot write back is removed by its bytes
    // Removes the link, not the folder behind it. It lies outside Downloads, where init would not
    // clear it, and goes before the comparison, which leaves the case on failure.
    QFile::remove(linked);
    QCOMPARE(names, QStringList({NyroLocalFile::fromBytes("bad\xff" "name.txt"), QStringLiteral("plain.txt")}));
}

void TestDownloads::partialNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("partial");
    QTest::newRow("Firefox") << "movie.mkv.part" << true;
    QTest::newRow("Chromium") << "setup.exe.crdownload" << true;
    QTest::newRow("capitals") << "ISO.PARTIAL" << true;
    QTest::newRow("Safari") << "a.download" << true;
    QTest::newRow("finished") << "movie.mkv" << false;
    // The word alone is no ending: there is no dot before it.
    QTest::newRow("no extension") << "part" << false;
}

void TestDownloads::partialNames()
{
    QFETCH(QString, name);
    QFETCH(bool, partial);
    QCOMPARE(NyroDownloadsScanner::isPartialName(name), partial);
}

void TestDownloads::viewRowsOpenAndMoveOn()
{
    NyroTestPlatform env;
    // Makes report.pdf 150 seconds old, shown as 2 min, and the download, dated an hour earlier,
    // 3,750 seconds old, shown as 1 hr.
    env.clock->set(m_base.addSecs(150));
    auto workspace = std::make_shared<RecordingWorkspace>();
    NyroPlatform platform = env.platform();
    platform.workspace = workspace;
    NyroStore store(platform);
    store.routineTimer()->stop();
    NyroDownloadsView view(&store);
    view.resize(640, 300);
    view.show();
    // Waits out the first scan, so that the empty view is its answer and it cannot pick up the
    // files made next.
    QTRY_VERIFY(!store.isScanningDownloads());
    QVERIFY(view.showsNoFiles());

    touch(QDir(m_downloads).filePath("report.pdf"), m_base);
    grow(QDir(m_downloads).filePath("big.iso.crdownload"), 2500000, m_base.addSecs(-3600));
    store.refreshDownloads();
    QTRY_COMPARE(view.rows().size(), 2);
    QVERIFY(!view.showsNoFiles());
    const auto &first = view.rows().first();
    QCOMPARE(first.name->shownText(), QStringLiteral("report.pdf"));
    QCOMPARE(first.time->shownText(), QStringLiteral("2 min ago"));
    QVERIFY(first.partial->isHidden());
    QVERIFY(!view.rows().at(1).partial->isHidden());
    QCOMPARE(view.rows().at(1).partial->shownText(), QStringLiteral("IN PROGRESS"));
    // The file still arriving says how much of it is here; a finished one does not.
    QCOMPARE(view.rows().at(1).time->shownText(), QStringLiteral("1 hr ago \u00B7 2.5 MB so far"));
    QVERIFY(!first.time->shownText().contains(QStringLiteral("so far")));
    // The date stays, so only the size may change in the text. Appending to a file leaves the
    // folder's own time as it was, so the folder has to be listed again all the same.
    grow(QDir(m_downloads).filePath("big.iso.crdownload"), 1500000, m_base.addSecs(-3600));
    store.refreshDownloads();
    QTRY_COMPARE(view.rows().at(1).time->shownText(), QStringLiteral("1 hr ago \u00B7 4.0 MB so far"));

    // The time moves on by itself while the tab is shown.
    QVERIFY(view.timesTimer()->isActive());
    // The age becomes 210 seconds, shown as 3 min once the timer has fired.
    env.clock->advance(60);
    view.timesTimer()->setInterval(10); // its time, without the wait
    QTRY_COMPARE(view.rows().first().time->shownText(), QStringLiteral("3 min ago"));

    QTest::mouseClick(view.rows().first().button, Qt::LeftButton);
    QCOMPARE(workspace->openedUrls, QList<QUrl>{QUrl::fromLocalFile(QDir(m_downloads).filePath("report.pdf"))});

    view.hide();
    QVERIFY(!view.timesTimer()->isActive());
}

// A name that is not UTF-8 was listed, but opening it handed over a path that does not exist.
void TestDownloads::oddNamesOpenTheirOwnFile_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    // The byte e9 begins a longer UTF-8 sequence that the dot cuts short, and a lone 80 continues
    // none, so both are shown as the replacement character.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.txt") << QStringLiteral("caf\ufffd.txt");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80.txt") << QStringLiteral("a\ufffd.txt");
    QTest::newRow("valid UTF-8 with emoji") << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80.txt") << QStringLiteral("café 😀.txt");
}

void TestDownloads::oddNamesOpenTheirOwnFile()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const QByteArray raw = QFile::encodeName(m_downloads) + '/' + name;
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    NyroTestPlatform env;
    auto workspace = std::make_shared<RecordingWorkspace>();
    NyroPlatform platform = env.platform();
    platform.workspace = workspace;
    NyroStore store(platform);
    store.routineTimer()->stop();
    NyroDownloadsView view(&store);
    view.resize(640, 300);
    view.show();
    QTRY_COMPARE(view.rows().size(), 1);
    QCOMPARE(view.rows().first().name->shownText(), shown);

    QTest::mouseClick(view.rows().first().button, Qt::LeftButton);
    QCOMPARE(workspace->openedUrls.size(), 1);
    const QUrl opened = workspace->openedUrls.first();
    // The way back from the URL, to a path and then to bytes, must end at the bytes the file was
    // made with. The shown name could not prove that, as the bad byte is replaced there.
    const auto path = NyroLocalFile::path(opened);
    QVERIFY(path);
    QCOMPARE(NyroLocalFile::toBytes(*path), raw);
    // What xdg-open is given: the bytes percent-encoded.
    QCOMPARE(QByteArray::fromPercentEncoding(opened.toEncoded()), "file://" + raw);
    ::unlink(raw.constData());
}

// The folder removed while the tab was open: its rows stayed, and the notch kept counting a download in
// progress until it came back.
void TestDownloads::aRemovedFolderIsShownAsMissing()
{
    NyroTestPlatform env;
    env.clock->set(m_base.addSecs(150));
    NyroStore store(env.platform());
    store.routineTimer()->stop();
    NyroDownloadsView view(&store);
    view.resize(640, 300);
    view.show();
    touch(QDir(m_downloads).filePath("report.pdf"), m_base);
    // The ending makes this a download in progress, so one of the two files counts in the notch.
    touch(QDir(m_downloads).filePath("big.iso.part"), m_base);
    store.refreshDownloads();
    QTRY_COMPARE(view.rows().size(), 2);
    QCOMPARE(store.notchActivities(), QList<NotchActivity>{NotchActivity::downloads(1)});

    QVERIFY(QDir(m_downloads).removeRecursively());
    store.refreshDownloads(); // Refresh, or the routine's next look
    QTRY_VERIFY(view.rows().isEmpty());
    QVERIFY(store.downloadsFolderMissing());
    QVERIFY(view.showsNoFiles());
    // The view is empty with or without a folder, so its text has to tell the two apart.
    QVERIFY(view.noFilesText().startsWith(QStringLiteral("The Downloads folder is missing.")));
    QVERIFY(store.notchActivities().isEmpty());

    QDir().mkpath(m_downloads);
    touch(QDir(m_downloads).filePath("back.txt"), m_base);
    store.refreshDownloads();
    QTRY_COMPARE(view.rows().size(), 1);
    QVERIFY(!store.downloadsFolderMissing());
    QVERIFY(view.noFilesText().startsWith(QStringLiteral("No recent files.")));
}

// A rescan of a folder that is as it was costs one look at the folder; one that may have changed
// unseen is listed again.
void TestDownloads::anUnchangedFolderIsNotListedAgain_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<bool>("relisted");
    QTest::newRow("finished files, settled long ago") << "report.pdf" << true << false;
    // An unfinished download can grow without moving the folder's time, so a settled time does not
    // prove that nothing changed.
    QTest::newRow("a download in progress") << "big.iso.part" << true << true;
    QTest::newRow("changed a moment ago") << "report.pdf" << false << true;
}

void TestDownloads::anUnchangedFolderIsNotListedAgain()
{
    QFETCH(QString, file);
    QFETCH(bool, settled);
    QFETCH(bool, relisted);
    touch(QDir(m_downloads).filePath(file), m_base);
    // Making the file has just moved the folder's own time, so it is set back only now, to an hour
    // ago by the real clock. The two entries are the access and the modification time.
    if (settled) {
        const timespec hourAgo{time(nullptr) - 3600, 0};
        const timespec times[2] = {hourAgo, hourAgo};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(m_downloads).constData(), times, 0), 0);
    }
    // One scanner serves all three scans, since the second answer is relative to the first.
    NyroDownloadsScanner scanner;
    const auto scan = [&] {
        std::optional<NyroDownloadsScanner::Listing> result;
        scanner.scan(m_downloads, 10, [&result](const NyroDownloadsScanner::Listing &l) { result = l; });
        // On a timeout QTRY_VERIFY does a plain return, which would not compile in a lambda that
        // returns a Listing. The inner lambda returns nothing, and value_or then supplies an empty
        // listing.
        [&] { QTRY_VERIFY(result); }();
        return result.value_or(NyroDownloadsScanner::Listing{});
    };
    NyroDownloadsScanner::Listing first = scan();
    QVERIFY(first.listed && !first.unchanged);
    QCOMPARE(first.newest.size(), 1);
    const NyroDownloadsScanner::Listing second = scan();
    QVERIFY(second.listed);
    QCOMPARE(second.unchanged, !relisted);
    // An unchanged answer carries no files, so whoever asked has to keep the earlier list.
    QCOMPARE(second.newest.size(), relisted ? 1 : 0);

    // A file that lands is always seen.
    touch(QDir(m_downloads).filePath("new.txt"), m_base.addSecs(60));
    // Creating new.txt moves the folder's time in each of the data rows. Dated 60 seconds after
    // the other file, it comes first.
    const NyroDownloadsScanner::Listing third = scan();
    QVERIFY(!third.unchanged);
    QCOMPARE(third.newest.size(), 2);
    QCOMPARE(third.newest.first().name, QStringLiteral("new.txt"));
}

QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
