/*
 * Checks that a text field's clear button gets the same icon Qt would give it, without loading
 * image plugins, and that icon files are read by content. With a workspace the button is enabled
 * some time after the call, so those tests poll for it; without one it is enabled at once. The
 * plugin check looks at the whole process, so its test has to run first.
 */
#include "platform/linux/desktop/NyroDesktopWorkspace.h"
#include "platform/linux/desktop/NyroIconTheme.h"
#include "ProcessMaps.h"
#include "ui/NyroClearButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

// The clear button of text fields: the icon Qt's style takes from the icon theme, found and read off the
// main thread without the image plugins that Qt's own reading of it loads.
class TestClearButton : public QObject {
    Q_OBJECT
private slots:
    // First: nothing before it may have read an image the way that loads the plugins.
    void theIconIsReadWithoutTheImagePlugins();
    void theIconIsTheStyles_data();
    void theIconIsTheStyles();
    void withoutAWorkspaceQtFindsIt();
    void iconFilesAreReadWhateverTheirEnding_data();
    void iconFilesAreReadWhateverTheirEnding();
};

namespace {
// Asks the field's own style, passing the field so that its layout direction can decide the icon,
// and returns pixels that can be compared.
QImage iconOf(QLineEdit &field)
{
    return field.style()->standardIcon(QStyle::SP_LineEditClearButton, nullptr, &field).pixmap(16).toImage();
}
} // namespace

void TestClearButton::theIconIsReadWithoutTheImagePlugins()
{
    NyroDesktopWorkspace workspace;
    QLineEdit field;
    NyroClearButton::enable(&field, &workspace);
    QTRY_VERIFY(field.isClearButtonEnabled());
    // Qt shows the clear button only while the field has text, so without this grab() would not
    // paint the icon.
    field.setText(QStringLiteral("words"));
    field.resize(200, 24);
    (void)field.grab();
    // Shows that an icon was really found; otherwise the next check could pass because nothing was
    // read.
    QVERIFY(!iconOf(field).isNull());
    QVERIFY2(!libraryMapped("/imageformats/"), "an image plugin was loaded");
}

void TestClearButton::theIconIsTheStyles_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void TestClearButton::theIconIsTheStyles()
{
    QFETCH(Qt::LayoutDirection, direction);
    NyroDesktopWorkspace workspace; // also chooses the icon theme, as the program does
    QLineEdit field;
    field.setLayoutDirection(direction);
    NyroClearButton::enable(&field, &workspace);
    QTRY_VERIFY(field.isClearButtonEnabled());
    // The reference is a plain field in the same direction, with the button enabled by Qt alone.
    QLineEdit qtOwn;
    qtOwn.setLayoutDirection(direction);
    qtOwn.setClearButtonEnabled(true);
    const QImage expected = iconOf(qtOwn);
    // Two null images compare equal, so a theme without the icon would otherwise pass.
    QVERIFY(!expected.isNull());
    QCOMPARE(iconOf(field), expected);
}

void TestClearButton::withoutAWorkspaceQtFindsIt()
{
    QLineEdit field;
    NyroClearButton::enable(&field, nullptr);
    // Not polled: with no workspace, the button must be enabled before enable() returns.
    QVERIFY(field.isClearButtonEnabled());
}

void TestClearButton::iconFilesAreReadWhateverTheirEnding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QSize>("size");
    QTest::newRow("PNG") << QStringLiteral("icon.png") << QByteArray("png") << 0 << QSize(48, 48);
    // A pixel size of 0 keeps the picture's own 48 × 48; 16 asks for it scaled to 16 × 16.
    QTest::newRow("PNG at a size") << QStringLiteral("icon.png") << QByteArray("png") << 16 << QSize(16, 16);
    QTest::newRow("PNG named otherwise") << QStringLiteral("icon.xpm") << QByteArray("png") << 0 << QSize(48, 48);
    QTest::newRow("PNG without an ending") << QStringLiteral("icon") << QByteArray("png") << 0 << QSize(48, 48);
}

void TestClearButton::iconFilesAreReadWhateverTheirEnding()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, pixels);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString file = dir.filePath(name);
    // The format is given explicitly because Qt would otherwise choose it from the ending, which
    // is misleading or absent in two rows.
    QVERIFY(picture.save(file, format.constData()));
    const QImage read = NyroIconTheme::load(file, pixels);
    QCOMPARE(read.size(), size);
    // The picture is one solid colour, so its centre stays blue when scaled.
    QCOMPARE(read.pixelColor(size.width() / 2, size.height() / 2), QColor(Qt::blue));
}

QTEST_MAIN(TestClearButton)
#include "tst_clearbutton.moc"
