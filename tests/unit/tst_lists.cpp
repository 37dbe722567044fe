// Lists as a person sees their edges: rows fade where more lies beyond, and an empty list says so in
// one pattern in every tab.
#include "clipboard/NyroClipboardRow.h"
#include "clipboard/NyroClipboardView.h"
#include "core/NyroStore.h"
#include "downloads/NyroDownloadsView.h"
#include "mirror/NyroMirrorView.h"
#include "notes/NyroTasksView.h"
#include "NyroTestPlatform.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroEmptyState.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroPalette.h"
#include "ui/NyroScrollColumn.h"

#include <QGraphicsEffect>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

class TestLists : public QObject {
    Q_OBJECT
private slots:
    void scrollEdgesFadeOnlyWhereMoreLies();
    void emptyTabsShowOnePattern_data();
    void emptyTabsShowOnePattern();
    void oneLineCopySitsLevelWithItsButtons();
};

void TestLists::scrollEdgesFadeOnlyWhereMoreLies()
{
    // One row of 40 pixels fits well within a height of 200, so the list starts out with nothing
    // to scroll.
    NyroScrollColumn list(6);
    list.resize(300, 200);
    auto *row = new QWidget;
    row->setFixedHeight(40);
    list.column()->insertWidget(0, row);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Read once and used to the end, which holds as long as the list is not resized. edgeOpacity()
    // takes a height inside the viewport, so 2 and h - 2 lie just within the two edges.
    const int h = list.viewport()->height();
    // Everything in view: no fade, and no offscreen pass either.
    QCOMPARE(NyroScrollColumn::edgeOpacity(&list, 2), 1.0);
    QCOMPARE(NyroScrollColumn::edgeOpacity(&list, h - 2), 1.0);
    // The effect object has to exist even when it is switched off, as it is used here without a
    // null check.
    QVERIFY(!list.viewport()->graphicsEffect()->isEnabled());

    for (int i = 0; i < 20; ++i) {
        auto *more = new QWidget;
        more->setFixedHeight(40);
        list.column()->insertWidget(0, more);
    }
    // The layout takes in the 21 rows, at least 840 pixels, only when events are processed, so the
    // range is waited for rather than read at once.
    QTRY_VERIFY(list.verticalScrollBar()->maximum() > 0);
    // At the top: the bottom edge fades, the top stays whole.
    QCOMPARE(NyroScrollColumn::edgeOpacity(&list, 2), 1.0);
    QVERIFY(NyroScrollColumn::edgeOpacity(&list, h - 2) < 0.2);
    QCOMPARE(NyroScrollColumn::edgeOpacity(&list, h / 2), 1.0);
    // In the middle both fade; at the end only the top.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    // Below 0.2 and not exactly zero, because the point lies two pixels inside the edge, where the
    // fade is not quite complete.
    QVERIFY(NyroScrollColumn::edgeOpacity(&list, 2) < 0.2);
    QVERIFY(NyroScrollColumn::edgeOpacity(&list, h - 2) < 0.2);
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    QVERIFY(NyroScrollColumn::edgeOpacity(&list, 2) < 0.2);
    QCOMPARE(NyroScrollColumn::edgeOpacity(&list, h - 2), 1.0);
}

void TestLists::emptyTabsShowOnePattern_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("light");
    for (const char *tab : {"To-dos", "Downloads", "Clipboard", "Mirror"}) {
        QTest::addRow("%s, dark", tab) << QString::fromLatin1(tab) << false;
        QTest::addRow("%s, light", tab) << QString::fromLatin1(tab) << true;
    }
}

// Symbol, title and a line saying what to do, whichever tab it is.
void TestLists::emptyTabsShowOnePattern()
{
    QFETCH(QString, tab);
    QFETCH(bool, light);
    // The order of these locals matters: the view holds a pointer to the store and the store is
    // made from env's platform, so they must be destroyed view first and env last.
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setClipboardEnabled(true);
    std::unique_ptr<QWidget> view;
    if (tab == u"To-dos")
        view = std::make_unique<NyroTasksView>(&store);
    else if (tab == u"Downloads")
        view = std::make_unique<NyroDownloadsView>(&store);
    else if (tab == u"Clipboard")
        view = std::make_unique<NyroClipboardView>(&store);
    else
        view = std::make_unique<NyroMirrorView>(&store); // no camera here
    view->setPalette(NyroPalette::qtPalette(light));
    view->resize(640, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    NyroEmptyState *shown = nullptr;
    // The lambda runs again until a state is visible or the wait is over. A view may hold empty
    // states that are hidden, so existence alone is not enough, and shown keeps the one that was
    // found for the checks below.
    QTRY_VERIFY([&] {
        for (NyroEmptyState *state : view->findChildren<NyroEmptyState *>())
            if (state->isVisible())
                shown = state;
        return shown != nullptr;
    }());
    QVERIFY(!shown->symbol().isEmpty());
    QVERIFY(!shown->shownTitle().isEmpty());
    QVERIFY(!shown->shownSubtitle().isEmpty());
    QVERIFY(shown->shownTitle() != shown->shownSubtitle());

    if (tab == u"Mirror") {
        // No black slab on the light panel: the box without a picture is the panel's own glass.
        QImage image(view->size(), QImage::Format_ARGB32);
        // The fill stands in for the panel behind the view, so anything translucent is blended
        // with white or black before its colour is judged.
        image.fill(light ? Qt::white : Qt::black);
        view->render(&image);
        const QWidget *box = shown->parentWidget();
        // Taken near the top edge of the box, 8 pixels down, to stay away from the symbol and
        // text. mapTo() turns the point into the view's coordinates, which are also the image's
        // pixels.
        const QColor middle = image.pixelColor(box->mapTo(view.get(), QPoint(box->width() / 2, 8)));
        QVERIFY2(light ? middle.lightness() > 160 : middle.lightness() < 40, qPrintable(middle.name()));
    }
}

void TestLists::oneLineCopySitsLevelWithItsButtons()
{
    NyroClipboardRow row;
    row.setPalette(NyroPalette::qtPalette(false));
    row.setItem(NyroClipboardItem::fromText(QStringLiteral("https://example.org/notes/quarterly-review")));
    // The row gets the height it asks for at this width, so the positions below are those of its
    // natural size.
    row.resize(560, row.heightForWidth(560));
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    const QFontMetricsF fm(row.textView()->font());
    // Half a line below the top of the text is the middle of the first line, however tall the text
    // view itself is.
    const double lineMiddle = row.textView()->geometry().top() + fm.lineSpacing() / 2;
    // QRect::center() works on whole pixels and counts the last row as the bottom: at top 10 and
    // height 21 it gives 20, while the middle is 20.5. The limit of 1.5 below leaves room for such
    // rounding.
    const double buttonMiddle = row.pinButton()->geometry().center().y() + 0.5;
    QVERIFY2(qAbs(lineMiddle - buttonMiddle) <= 1.5, qPrintable(QStringLiteral("%1 / %2").arg(lineMiddle).arg(buttonMiddle)));
}

// Widgets need a full application object, which the GUI-less variant does not create.
QTEST_MAIN(TestLists)
#include "tst_lists.moc"
