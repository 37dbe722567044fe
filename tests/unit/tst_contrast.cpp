// Texts and glyphs that carry meaning stay readable in both appearances: WCAG AA against what is
// really painted behind them, the panel's glass over a white or a black desktop and the glass tiles on it.
#include "calendar/NyroCalendarControls.h"
#include "ui/NyroLiquidBackdrop.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using NyroPalette::Tone;

namespace {
// The colour at the centre of the panel's backdrop, optionally with a glass tile on it, drawn over a desktop.
QColor behind(bool light, const QColor &desktop, bool onTile, bool selectedTile)
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(desktop);
    QPainter p(&image);
    NyroLiquidBackdrop{NyroTopAttachedShape{20}, light}.paint(p, QRectF(image.rect()));
    if (onTile)
        NyroLiquidSurface::paint(p, QRectF(40, 30, 120, 60), 11, selectedTile, light);
    p.end();
    return image.pixelColor(100, 60);
}
} // namespace

class TestContrast : public QObject {
    Q_OBJECT
private slots:
    void meaningfulColours_data();
    void meaningfulColours();
};

void TestContrast::meaningfulColours_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<bool>("selectedTile");
    for (const bool light : {true, false}) {
        const char *appearance = light ? "light" : "dark";
        auto row = [&](const char *what, const QColor &colour, double minimum) {
            QTest::addRow("%s, %s", appearance, what) << light << colour << minimum << false;
        };
        row("primary text", NyroPalette::colour(Tone::ivory, light), 4.5);
        // Captions, dates, the artist, album and source, the footer, the player picker: muted at full
        // strength, which is what each of them draws.
        row("secondary text", NyroPalette::colour(Tone::muted, light), 4.5);
        row("secondary glyph", NyroPalette::colour(Tone::muted, light), 3.0);
        // The preview's links to the tabs.
        row("link text", NyroPalette::colour(Tone::ivory, light, 0.78), 4.5);
        // "NOW PLAYING", the preview's "NYRO" mark, "AUTOSAVED", the drop zone's caption.
        row("gold text", NyroPalette::colour(Tone::gold, light), 4.5);
        row("pale gold text", NyroPalette::colour(Tone::paleGold, light), 4.5);
        // The selected tab's label and the focus ring's caption are drawn by hand from the accents.
        row("selected tab label", NyroPalette::accentInk(NyroPalette::paleGold(), light), 4.5);
        row("focus caption", NyroPalette::accentInk(NyroPalette::gold(), light), 4.5);
        // The equaliser, an active icon button, a finished to-do's check mark.
        row("pale gold glyph", NyroPalette::accentInk(NyroPalette::paleGold(), light), 3.0);
        row("gold glyph", NyroPalette::accentInk(NyroPalette::gold(), light), 3.0);
        // The calendar strip's picked day, on its selected tile.
        for (const bool selected : {false, true}) {
            QTest::addRow("%s, day number%s", appearance, selected ? ", selected" : "")
                << light << NyroCalendarDayButton::numberColour(selected, light) << 4.5 << selected;
            QTest::addRow("%s, weekday%s", appearance, selected ? ", selected" : "")
                << light << NyroCalendarDayButton::weekdayColour(selected, light) << 4.5 << selected;
        }
    }
}

void TestContrast::meaningfulColours()
{
    QFETCH(bool, light);
    QFETCH(QColor, foreground);
    QFETCH(double, minimum);
    QFETCH(bool, selectedTile);
    for (const QColor &desktop : {QColor(Qt::white), QColor(Qt::black)}) {
        for (const bool onTile : {false, true}) {
            const QColor background = behind(light, desktop, onTile || selectedTile, selectedTile);
            const double ratio = NyroPalette::contrastRatio(NyroPalette::over(foreground, background), background);
            QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1:1 on %2 over a %3 desktop")
                                                      .arg(ratio, 0, 'f', 2)
                                                      .arg(background.name(), desktop.name())));
        }
    }
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
