/*
 * Drives NyroDesktopWorkspace on a private session bus to check how it reveals, opens and picks
 * files and finds icons for them. init() gives each test a new bus, and a test that wants a file
 * manager there calls registerFileManager() before it reveals anything. The outcome lands in one
 * of two recorders: m_fileManager for calls that arrive over the bus, m_recorder for file URLs
 * that reach QDesktopServices. Both outlive a single test, so init() empties them, while files
 * made in m_dir stay on disk. Results that travel over the bus need the event loop, hence the
 * QTRY_ macros after a reveal.
 */
#include "platform/NyroLocalFile.h"
#include "platform/linux/desktop/NyroDesktopWorkspace.h"
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDesktopServices>
#include <QDir>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A file manager of the test's own on the private bus, speaking the freedesktop interface.
class TestFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry per accepted call, holding that call's whole URI list, so its size counts calls
    // and not files.
    QList<QStringList> shown;
    QStringList startupIds;
    // While true, ShowItems answers with an error and records nothing, which forces the fallback
    // to the folders.
    bool refuse = false;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        if (refuse) {
            // The error goes out as the reply to the call being handled, and Qt then sends no
            // ordinary reply when the slot returns.
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show these"));
            return;
        }
        shown << uris;
        startupIds << startupId;
    }
};

// Stands in for the desktop's URL opener: QDesktopServices hands file URLs here instead of
// starting a program.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by name through the string given to setUrlHandler(), so it must stay a slot named
    // "open" that takes one QUrl.
    void open(const QUrl &url) { opened << url; }
};
} // namespace

class TestReveal : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fileManagerShowsTheFiles();
    void oddNamesKeepTheirBytes_data();
    void oddNamesKeepTheirBytes();
    void withoutFileManagerTheFoldersOpen();
    void refusingFileManagerFallsBackToTheFolders();
    void emptySelectionOpensTheHomeFolder();
    void aSilentBusNeverHoldsTheCaller();
    void pickerChoosesFilesAndFolders_data();
    void pickerChoosesFilesAndFolders();
    void iconsForFilesFoldersAndMissingPaths();

private:
    QString make(const QString &relative);
    bool registerFileManager();

    std::unique_ptr<PrivateSessionBus> m_bus;
    // Empty unless the running test has registered the file manager; cleanup() goes by this.
    QString m_fileManagerConnection;
    TestFileManager m_fileManager;
    UrlRecorder m_recorder;
    // Lives as long as the test object, so entries from earlier tests can still be there; the
    // picker test therefore finds its rows by name, not by position.
    QTemporaryDir m_dir;
};

void TestReveal::init()
{
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY(m_bus->isValid());
    // A machine with a bus-activatable file manager would answer for the absent one.
    if (m_bus->connection().interface()->activatableServiceNames().value().contains(
            NyroDesktopWorkspace::fileManagerService))
        QSKIP("a file manager is installed for bus activation");
    m_fileManager.shown.clear();
    m_fileManager.startupIds.clear();
    m_fileManager.refuse = false;
    m_recorder.opened.clear();
    // The handler holds for the whole process, so cleanup() has to take it away again.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "open");
}

void TestReveal::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // connectToBus() returns an existing connection when the name is already in use. Left open,
    // this one would tie the next test's file manager to the bus of this test.
    if (!m_fileManagerConnection.isEmpty())
        QDBusConnection::disconnectFromBus(m_fileManagerConnection);
    m_fileManagerConnection.clear();
    m_bus.reset();
}

QString TestReveal::make(const QString &relative)
{
    const QString path = m_dir.filePath(relative);
    // Creates the parent folders too, so "one/a" needs no separate step. Making the same name
    // again only empties the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

bool TestReveal::registerFileManager()
{
    // Its own connection, so the call travels through the bus daemon like any other program's.
    m_fileManagerConnection = QStringLiteral("test-file-manager");
    QDBusConnection connection = QDBusConnection::connectToBus(m_bus->address(), m_fileManagerConnection);
    // The object goes up before the service name, so whoever finds the name on the bus also finds
    // something that answers ShowItems.
    return connection.registerObject(NyroDesktopWorkspace::fileManagerPath, &m_fileManager,
                                     QDBusConnection::ExportAllSlots)
        && connection.registerService(NyroDesktopWorkspace::fileManagerService);
}

void TestReveal::fileManagerShowsTheFiles()
{
    QVERIFY(registerFileManager());
    const QStringList paths = {make(QStringLiteral("a.txt")), make(QStringLiteral("with space/caf\u00e9 #1.txt"))};
    NyroDesktopWorkspace workspace(m_bus->connection());

    workspace.revealFiles(paths);

    QTRY_COMPARE(m_fileManager.shown.size(), 1);
    const QStringList uris = m_fileManager.shown.first();
    QCOMPARE(uris.size(), 2);
    QCOMPARE(QUrl(uris.at(0)).toLocalFile(), paths.at(0));
    QCOMPARE(QUrl(uris.at(1)).toLocalFile(), paths.at(1));
    // Checks the encoded form as well as the round trip: a bare '#' would start the URL's fragment
    // and cut the name short, so it has to travel as %23.
    QVERIFY(uris.at(1).contains(QStringLiteral("with%20space/caf%C3%A9%20%231.txt")));
    QTest::qWait(100); // the reply has arrived; nothing else opens
    QVERIFY(m_recorder.opened.isEmpty());
}

// Names that are not UTF-8 reach the file manager, the URL opener and the folder fallback byte for byte.
void TestReveal::oddNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.txt");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80 b");
    QTest::newRow("valid UTF-8 with emoji") << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80");
}

void TestReveal::oddNamesKeepTheirBytes()
{
    QFETCH(QByteArray, name);
    // 0xEF opens a three-byte UTF-8 sequence, but the next byte is the name's plain first letter,
    // as in "d\xEF" "c". The folder is thus invalid UTF-8 in every row, even where the file name
    // is valid.
    const QByteArray folder = QFile::encodeName(m_dir.path()) + "/d\xef" + name.left(1);
    const QByteArray raw = folder + '/' + name;
    ::mkdir(folder.constData(), 0755);
    // Plain system calls take the bytes as they are, with no QString conversion in between.
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const QString path = NyroLocalFile::fromBytes(raw);
    // Undoes the percent encoding into bytes, not text, so %E9 gives the single byte 0xE9 and can
    // be compared with the name on disk.
    auto bytesOf = [](const QByteArray &uri) { return QByteArray::fromPercentEncoding(uri); };

    QVERIFY(registerFileManager());
    NyroDesktopWorkspace workspace(m_bus->connection());
    workspace.revealFiles({path});
    QTRY_COMPARE(m_fileManager.shown.size(), 1);
    QCOMPARE(bytesOf(m_fileManager.shown.first().value(0).toLatin1()), "file://" + raw);

    QVERIFY(workspace.openUrl(NyroLocalFile::url(path)));
    // No waiting here: QDesktopServices calls the handler directly, so the URL is recorded before
    // openUrl() returns.
    QCOMPARE(m_recorder.opened.size(), 1);
    QCOMPARE(bytesOf(m_recorder.opened.first().toEncoded()), "file://" + raw);

    m_fileManager.refuse = true;
    workspace.revealFiles({path});
    // The URL opened above is still in the list, so the fallback makes it two; the new one must be
    // the folder, not the file.
    QTRY_COMPARE(m_recorder.opened.size(), 2);
    QCOMPARE(bytesOf(m_recorder.opened.last().toEncoded()), "file://" + folder);
    ::unlink(raw.constData());
    ::rmdir(folder.constData());
}

void TestReveal::withoutFileManagerTheFoldersOpen()
{
    // No file manager is registered in this test. filePath() only builds a path, so the folder
    // "gone" never exists, while make() creates "one" and "two".
    const QStringList paths = {make(QStringLiteral("one/a")), make(QStringLiteral("one/b")),
                               make(QStringLiteral("two/c")), m_dir.filePath(QStringLiteral("gone/d"))};
    NyroDesktopWorkspace workspace(m_bus->connection());

    workspace.revealFiles(paths);

    // Each folder once, in order; a folder that no longer exists is not opened.
    QTRY_COMPARE(m_recorder.opened, (QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("one"))),
                                             QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("two")))}));
}

void TestReveal::refusingFileManagerFallsBackToTheFolders()
{
    QVERIFY(registerFileManager());
    m_fileManager.refuse = true;
    NyroDesktopWorkspace workspace(m_bus->connection());

    workspace.revealFiles({make(QStringLiteral("one/a"))});

    QTRY_COMPARE(m_recorder.opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("one")))});
}

void TestReveal::emptySelectionOpensTheHomeFolder()
{
    QVERIFY(registerFileManager());
    NyroDesktopWorkspace workspace(m_bus->connection());

    workspace.revealFiles({});

    // Compared at once, without QTRY_: the home folder has to be open by the time revealFiles()
    // returns. The file manager is registered so that a stray call to it would show up below.
    QCOMPARE(m_recorder.opened, QList<QUrl>{QUrl::fromLocalFile(QDir::homePath())});
    QTest::qWait(100);
    QVERIFY(m_fileManager.shown.isEmpty());
}

// Regression: revealing first asked the bus, in blocking calls with the default 25-second time-out,
// whether a file manager was there; a bus slow to answer froze the panel for up to 50 seconds.
void TestReveal::aSilentBusNeverHoldsTheCaller()
{
    QVERIFY(registerFileManager());
    NyroDesktopWorkspace workspace(m_bus->connection());
    const QString path = make(QStringLiteral("a.txt"));

    m_bus->freeze();
    workspace.revealFiles({path});
    // Back without a word from the bus: nothing can have been decided yet.
    const bool undecided = m_fileManager.shown.isEmpty() && m_recorder.opened.isEmpty();
    m_bus->thaw();

    // Checked only after thaw(), because a failing QVERIFY returns at once and would leave the bus
    // frozen for cleanup().
    QVERIFY(undecided);
    QTRY_COMPARE(m_fileManager.shown.size(), 1);
    QVERIFY(m_recorder.opened.isEmpty());
}

void TestReveal::pickerChoosesFilesAndFolders_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("a folder") << QStringList{QStringLiteral("photos")};
    QTest::newRow("a file") << QStringList{QStringLiteral("notes.txt")};
    QTest::newRow("files and a folder") << QStringList{QStringLiteral("notes.txt"), QStringLiteral("photos"),
                                                       QStringLiteral("plan b.pdf")};
}

// Regression: the dialog took existing files only; choosing a folder opened it instead.
void TestReveal::pickerChoosesFilesAndFolders()
{
    QFETCH(QStringList, chosen);
    make(QStringLiteral("notes.txt"));
    make(QStringLiteral("plan b.pdf"));
    // Made for the sake of its folder: "photos" comes into being as the parent.
    make(QStringLiteral("photos/beach.jpg"));
    NyroDesktopWorkspace workspace(m_bus->connection());

    // As a person would: go to the folder, select the entries in the list, press the accept button.
    bool pressed = false;
    // pickFiles() holds this function until the dialog closes, so the clicks are queued first and
    // run inside the dialog's own event loop. The captured locals are still alive then, as this
    // function has not returned.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        dialog->setDirectory(m_dir.path());
        QAbstractItemView *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        QVERIFY(list);
        // The dialog's file model fills in the background, so the rows have to be waited for.
        QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) >= 3);
        QItemSelectionModel *selection = list->selectionModel();
        selection->clearSelection();
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
            if (chosen.contains(index.data().toString()))
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QAbstractButton *accept = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
        QVERIFY(accept);
        QTRY_VERIFY(accept->isEnabled());
        // A failed check above leaves only this lambda, so the flag tells the outer test whether
        // the button was ever reached. It is set before the click, which may close the dialog.
        pressed = true;
        accept->click();
        // Still open (it went into a folder instead): close it so the test can report.
        QTimer::singleShot(500, dialog, &QDialog::reject);
    });
    const std::optional<QStringList> picked = workspace.pickFiles();

    QVERIFY(pressed);
    QVERIFY(picked);
    QStringList expected;
    for (const QString &name : chosen)
        expected << m_dir.filePath(name);
    QStringList got = *picked;
    // The dialog's order need not be that of the data row, so both lists are sorted before they
    // are compared.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

void TestReveal::iconsForFilesFoldersAndMissingPaths()
{
    NyroDesktopWorkspace workspace(m_bus->connection());
    QVERIFY(!workspace.iconForFile(make(QStringLiteral("notes.txt"))).isNull());
    QVERIFY(!workspace.iconForFile(m_dir.path()).isNull());
    // "gone.pdf" is never created; a path with nothing behind it must still get an icon.
    QVERIFY(!workspace.iconForFile(m_dir.filePath(QStringLiteral("gone.pdf"))).isNull());
}

QTEST_MAIN(TestReveal)
#include "tst_reveal.moc"
