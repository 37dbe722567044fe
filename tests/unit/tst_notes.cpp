#include "core/NyroStore.h"
#include "notes/NyroNotesView.h"
#include "notes/NyroTaskList.h"
#include "notes/NyroTasksView.h"
#include "NyroTestPlatform.h"
#include "ui/NyroPalette.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextLayout>

// The note and the to-dos: their operations, what is stored, and the two tabs.
class TestNotes : public QObject {
    Q_OBJECT
private slots:
    void addTaskTrims_data();
    void addTaskTrims();
    void toggleAndRemoveKeepTheOrder();
    void tasksSurviveARestart();
    void tasksViewSubmitsAndClears();
    void taskRowsToggleAndRemove();
    void manyAndLongTasksOpen();
    void newTaskIsScrolledIntoView();
    void tasksAreEditedInPlace();
    void typedTaskOutlivesTheView();
    void noteEditorHandsOverEveryEdit();
    void noteEditorRefusesFileDrops();
    void noteParagraphsFollowTheirOwnDirection_data();
    void noteParagraphsFollowTheirOwnDirection();
    void emptyNoteInvitesTyping();
    void noteSurvivesARestart();
};

void TestNotes::addTaskTrims_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: nothing added
    QTest::newRow("spaces and a line break") << "  Buy milk \n" << "Buy milk";
    QTest::newRow("inner space kept") << "\tcall  Ana\t" << "call  Ana";
    QTest::newRow("right to left") << " اتصل بالطبيب " << "اتصل بالطبيب";
    QTest::newRow("inner line break kept") << "first\nsecond" << "first\nsecond";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("white space only") << " \n\t\u00a0" << "";
}

void TestNotes::addTaskTrims()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.addTask(QStringLiteral("existing"));
    QSignalSpy changes(&store, &NyroStore::tasksChanged);
    store.addTask(typed);
    if (stored.isEmpty()) {
        QCOMPARE(changes.size(), 0);
        QCOMPARE(store.tasks().size(), 1);
        return;
    }
    QCOMPARE(store.tasks().size(), 2);
    QCOMPARE(store.tasks().last().title, stored); // at the end, open
    QVERIFY(!store.tasks().last().done);
    QVERIFY(store.tasks().first().id != store.tasks().last().id);
}

void TestNotes::toggleAndRemoveKeepTheOrder()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    for (const char *title : {"a", "b", "c"})
        store.addTask(QString::fromLatin1(title));
    const QUuid b = store.tasks().at(1).id;

    store.toggleTask(b);
    QVERIFY(store.tasks().at(1).done); // finished, and still in its place
    QCOMPARE(store.notchActivities(), QList<NotchActivity>{NotchActivity::tasks(2)});
    store.toggleTask(b);
    QVERIFY(!store.tasks().at(1).done);

    QSignalSpy changes(&store, &NyroStore::tasksChanged);
    store.toggleTask(QUuid::createUuid()); // nobody has it: nothing happens, nothing is saved
    QCOMPARE(changes.size(), 0);

    store.removeTask(b);
    QCOMPARE(store.tasks().size(), 2);
    QCOMPARE(store.tasks().at(0).title, QStringLiteral("a"));
    QCOMPARE(store.tasks().at(1).title, QStringLiteral("c"));
}

void TestNotes::tasksSurviveARestart()
{
    NyroTestPlatform env;
    // Titles that test the stored form: escapes, control characters, other scripts, great length.
    const QStringList titles = {QStringLiteral("one"), QStringLiteral("back\\slash \"quoted\"\ttab\u0001bell\u007f"),
                                QStringLiteral("اتصل بالطبيب 👍🏽 e\u0301"), QStringLiteral("line\nbreak\r\n"),
                                QStringLiteral("y").repeated(100000)};
    QList<NyroTask> written;
    {
        NyroStore store(env.platform());
        for (const QString &title : titles)
            store.setTasks(QList<NyroTask>(store.tasks()) << NyroTask{QUuid::createUuid(), title, false});
        store.toggleTask(store.tasks().first().id);
        written = store.tasks();
    }
    env.reopenDefaults();
    NyroStore again(env.platform());
    QCOMPARE(again.tasks(), written);
    QVERIFY(again.tasks().at(0).done);
}

void TestNotes::tasksViewSubmitsAndClears()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    NyroTasksView view(&store);
    view.resize(640, 300);
    view.show();
    QVERIFY(view.showsAllClear());

    QTest::keyClicks(view.field(), QStringLiteral("  Water the plants "));
    QTest::keyClick(view.field(), Qt::Key_Return);
    QCOMPARE(store.tasks().size(), 1);
    QCOMPARE(store.tasks().first().title, QStringLiteral("Water the plants"));
    QVERIFY(view.field()->text().isEmpty());
    QVERIFY(!view.showsAllClear());

    // Only white space: nothing is added, yet the field empties.
    QTest::keyClicks(view.field(), QStringLiteral("   "));
    view.submit();
    QCOMPARE(store.tasks().size(), 1);
    QVERIFY(view.field()->text().isEmpty());

    store.removeTask(store.tasks().first().id);
    QVERIFY(view.showsAllClear());
}

void TestNotes::taskRowsToggleAndRemove()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    for (const char *title : {"first", "second", "third"})
        store.addTask(QString::fromLatin1(title));
    NyroTasksView view(&store);
    view.resize(640, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    NyroTaskList *list = view.list();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partRect(1, NyroTaskList::Part::toggle).center());
    QVERIFY(store.tasks().at(1).done);
    QVERIFY(!store.tasks().at(0).done);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partRect(1, NyroTaskList::Part::title).center());
    QVERIFY(store.tasks().at(1).done); // the title itself is no button
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partRect(0, NyroTaskList::Part::remove).center());
    QCOMPARE(store.tasks().size(), 2);
    QCOMPARE(store.tasks().first().title, QStringLiteral("second"));

    // Mirrored for right-to-left languages: the check box sits on the right.
    list->setLayoutDirection(Qt::RightToLeft);
    QVERIFY(list->partRect(0, NyroTaskList::Part::toggle).left() > list->viewport()->width() / 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partRect(0, NyroTaskList::Part::toggle).center());
    QVERIFY(!store.tasks().first().done);
}

// Thousands of to-dos, one title of 100,000 characters with line breaks: the tab is built and
// scrolled without laying out what is not on screen.
void TestNotes::manyAndLongTasksOpen()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    QList<NyroTask> tasks;
    for (int i = 0; i < 5000; ++i)
        tasks.append(NyroTask{QUuid::createUuid(), QStringLiteral("task %1").arg(i), i % 3 == 0});
    tasks[4999].title = QStringLiteral("long\nline ").repeated(10000);
    store.setTasks(tasks);

    NyroTasksView view(&store);
    view.setPalette(NyroPalette::qtPalette(true));
    view.resize(640, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    NyroTaskList *list = view.list();
    QScrollBar *bar = list->verticalScrollBar();
    QVERIFY(bar->maximum() > 4990 * list->rowHeight());
    bar->setValue(bar->maximum());
    QCOMPARE(list->hit(list->partRect(4999, NyroTaskList::Part::toggle).center()).first, 4999);
    const QString shown = NyroTaskList::shownTitle(tasks[4999].title);
    QVERIFY(shown.size() <= NyroTaskList::titleReach);
    QVERIFY(!shown.contains(u'\n'));
    const QImage picture = view.grab().toImage(); // paints the last rows
    QVERIFY(!picture.isNull());
}

void TestNotes::newTaskIsScrolledIntoView()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    for (int i = 0; i < 60; ++i)
        store.addTask(QStringLiteral("task %1").arg(i));
    NyroTasksView view(&store);
    view.resize(640, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    NyroTaskList *list = view.list();
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QTest::keyClicks(view.field(), QStringLiteral("the newest"));
    QTest::keyClick(view.field(), Qt::Key_Return);
    QCOMPARE(store.tasks().size(), 61);
    QVERIFY(list->viewport()->rect().contains(list->partRect(60, NyroTaskList::Part::title)));
}

void TestNotes::tasksAreEditedInPlace()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    const QString longTitle = QStringLiteral("word ").repeated(1000).trimmed(); // 5,000 characters less one
    for (const QString &title : {QStringLiteral("first"), QStringLiteral("second"), longTitle})
        store.addTask(title);
    NyroTasksView view(&store);
    view.resize(640, 400);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    NyroTaskList *list = view.list();

    // A double-click on a title edits it; Return keeps the edit.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->partRect(0, NyroTaskList::Part::title).center());
    QVERIFY(list->editor());
    QCOMPARE(list->editor()->toPlainText(), QStringLiteral("first"));
    QTest::keyClicks(list->editor(), QStringLiteral("  renamed "));
    QTest::keyClick(list->editor(), Qt::Key_Return);
    QVERIFY(!list->editor());
    QCOMPARE(store.tasks().at(0).title, QStringLiteral("renamed"));

    // F2 edits the current row; Escape drops the edit, and an emptied title keeps the old one.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_F2);
    QVERIFY(list->editor());
    QTest::keyClicks(list->editor(), QStringLiteral("dropped"));
    QTest::keyClick(list->editor(), Qt::Key_Escape);
    QVERIFY(!list->editor());
    QCOMPARE(store.tasks().at(1).title, QStringLiteral("second"));
    QTest::keyClick(list, Qt::Key_F2);
    QTest::keyClick(list->editor(), Qt::Key_Delete); // everything was selected
    QTest::keyClick(list->editor(), Qt::Key_Return);
    QCOMPARE(store.tasks().at(1).title, QStringLiteral("second"));

    // A long title opens whole, wrapped over the rows below, and reads to its end.
    list->beginEdit(2);
    QCOMPARE(list->editor()->toPlainText(), longTitle);
    QVERIFY(list->editor()->height() > 3 * list->rowHeight());
    QVERIFY(list->viewport()->rect().contains(list->editor()->geometry()));
    QTest::keyClick(list->editor(), Qt::Key_Escape);
    QCOMPARE(store.tasks().at(2).title, longTitle);
}

// The panel closes 0.42 s after the pointer leaves, and its views go with it; what was typed and
// not yet added waits in the store for the next view.
void TestNotes::typedTaskOutlivesTheView()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    {
        NyroTasksView view(&store);
        QTest::keyClicks(view.field(), QStringLiteral("Call the plum"));
    }
    NyroTasksView again(&store);
    QCOMPARE(again.field()->text(), QStringLiteral("Call the plum"));
    QTest::keyClicks(again.field(), QStringLiteral("ber"));
    QTest::keyClick(again.field(), Qt::Key_Return);
    QCOMPARE(store.tasks().last().title, QStringLiteral("Call the plumber"));
    QCOMPARE(store.taskDraft(), QString());
    NyroTasksView third(&store);
    QVERIFY(third.field()->text().isEmpty());
}

void TestNotes::noteEditorHandsOverEveryEdit()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setNote(QStringLiteral("kept"));
    NyroNotesView view(&store);
    view.show();
    QTextEdit *editor = view.editor();
    QCOMPARE(editor->toPlainText(), QStringLiteral("kept"));

    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" idea"));
    QCOMPARE(store.note(), QStringLiteral("kept idea"));
    QTRY_COMPARE(env.defaults->string(NyroStore::noteKey), QStringLiteral("kept idea")); // saved a moment later
    QTest::keyClick(editor, Qt::Key_Return); // a new line, not a submit
    QCOMPARE(store.note(), QStringLiteral("kept idea\n"));

    // Undo and redo go through the store like typing does, and the cursor stays where it was.
    editor->undo();
    QCOMPARE(store.note(), QStringLiteral("kept idea"));
    editor->redo();
    QCOMPARE(store.note(), QStringLiteral("kept idea\n"));
    QVERIFY(editor->document()->isUndoAvailable());

    // A change from elsewhere (the settings file edited, another view) shows up in the editor.
    store.setNote(QStringLiteral("replaced"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("replaced"));
}

void TestNotes::noteParagraphsFollowTheirOwnDirection_data()
{
    QTest::addColumn<int>("panelDirection");
    QTest::newRow("left-to-right panel") << int(Qt::LeftToRight);
    QTest::newRow("right-to-left panel") << int(Qt::RightToLeft);
}

// Arabic and Urdu lines sit at the right edge, Latin ones at the left, whatever the panel's language.
void TestNotes::noteParagraphsFollowTheirOwnDirection()
{
    QFETCH(int, panelDirection);
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setNote(QStringLiteral("Buy milk\nاشترِ الحليب\nدودھ خریدیں\nCall Sam"));
    NyroNotesView view(&store);
    view.setLayoutDirection(Qt::LayoutDirection(panelDirection));
    view.resize(600, 260);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTextEdit *editor = view.editor();
    const double width = editor->viewport()->width();

    QTextBlock block = editor->document()->firstBlock();
    for (const bool rightAligned : {false, true, true, false}) {
        QVERIFY(block.isValid());
        QTextLayout *layout = block.layout();
        QVERIFY(layout && layout->lineCount() > 0);
        const QRectF line = layout->lineAt(0).naturalTextRect();
        if (rightAligned)
            QVERIFY2(line.left() > width / 2, qPrintable(block.text()));
        else
            QVERIFY2(line.right() < width / 2, qPrintable(block.text()));
        block = block.next();
    }
}

void TestNotes::emptyNoteInvitesTyping()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    NyroNotesView view(&store);
    QCOMPARE(view.editor()->placeholderText(), QStringLiteral("Start typing. Your note stays on this computer."));
}

void TestNotes::noteEditorRefusesFileDrops()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    NyroNotesView view(&store);
    view.show();
    QTextEdit *editor = view.editor();
    // A drop and a paste ask the same question of the editor; a file offers its path as text,
    // and that belongs to the shelf.
    auto *file = new QMimeData;
    file->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});
    QVERIFY(file->hasText());
    QGuiApplication::clipboard()->setMimeData(file);
    editor->paste();
    QVERIFY(editor->toPlainText().isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    editor->paste();
    QCOMPARE(store.note(), QStringLiteral("words"));
}

void TestNotes::noteSurvivesARestart()
{
    NyroTestPlatform env;
    const QString big = QStringLiteral("0123456789abcdef\n").repeated(64 * 1024); // about 1 MB
    {
        NyroStore store(env.platform());
        for (int i = 0; i < 20; ++i)
            store.setNote(big + QString::number(i));
        // Written by a thread of its own; the newest text is the one that lands.
        QTRY_VERIFY(!env.defaults->hasUnsavedChanges());
    }
    NyroJsonDefaults reread(env.defaultsPath());
    QCOMPARE(reread.string(NyroStore::noteKey), big + QStringLiteral("19"));
}

QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
