#include "core/NyroLanguage.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroElidedText.h"
#include "ui/NyroFonts.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroLiquidBackdrop.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPanelMotion.h"
#include "ui/NyroSurfaceMorph.h"
#include "ui/NyroSwitch.h"
#include "ui/NyroSymbols.h"
#include "ui/NyroTextLabel.h"
#include "ui/NyroTopAttachedShape.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTest>
#include <QtMath>

class TestVisualLanguage : public QObject {
    Q_OBJECT
private slots:
    void outlineRadiusIsCapped_data();
    void outlineRadiusIsCapped();
    void outlineHasSquareTopAndQuadraticBottom_data();
    void outlineHasSquareTopAndQuadraticBottom();
    void adaptiveColoursFollowTheAppearance();
    void widgetsReadTheirAppearanceFromThePalette_data();
    void widgetsReadTheirAppearanceFromThePalette();
    void timingCurveIsTheCubicBezier();
    void morphDrawsThePanelAtEveryStep_data();
    void morphDrawsThePanelAtEveryStep();
    void everyDesignSymbolHasAGlyph_data();
    void everyDesignSymbolHasAGlyph();
    void iconButtonStyles_data();
    void iconButtonStyles();
    void clampedTextShowsWholeLines_data();
    void clampedTextShowsWholeLines();
    void trackingKeepsJoinedScriptsWhole_data();
    void arrowsFollowTheReadingDirection_data();
    void arrowsFollowTheReadingDirection();
    void trackingKeepsJoinedScriptsWhole();
    void urduWordsAreShapedAsJoinedRuns_data();
    void urduWordsAreShapedAsJoinedRuns();
    void emojiDrawInColour();
    void ellipsisEndsTheTextsOwnDirection_data();
    void ellipsisEndsTheTextsOwnDirection();
    void unblurredGlassHidesWhatIsBehind_data();
    void unblurredGlassHidesWhatIsBehind();
    void fileNamesKeepTheirExtension_data();
    void fileNamesKeepTheirExtension();
    void switchKnobIsLightInBothAppearances_data();
    void switchKnobIsLightInBothAppearances();
};

void TestVisualLanguage::outlineRadiusIsCapped_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("expected");
    QTest::newRow("roomy") << QSizeF(684, 435) << 28.0 << 28.0;
    // The radius may not exceed half of the shorter side, or the two bottom corners would overlap:
    // a width of 30 allows 15, and the height of 20 in the next row allows 10.
    QTest::newRow("narrow") << QSizeF(30, 200) << 28.0 << 15.0;
    QTest::newRow("low") << QSizeF(240, 20) << 16.0 << 10.0;
    // An outline without any size must give a radius of 0, as half of nothing.
    QTest::newRow("empty") << QSizeF(0, 0) << 16.0 << 0.0;
}

void TestVisualLanguage::outlineRadiusIsCapped()
{
    QFETCH(QSizeF, size);
    QFETCH(double, radius);
    QFETCH(double, expected);
    QCOMPARE(NyroTopAttachedShape{radius}.effectiveRadius(QRectF(QPointF(0, 0), size)), expected);
}

void TestVisualLanguage::outlineHasSquareTopAndQuadraticBottom_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("radius");
    QTest::newRow("expanded") << QRectF(0, 0, 684, 435) << 28.0;
    // This rectangle does not start at the origin, so a path that ignored the offset would fail
    // here and pass in the other rows.
    QTest::newRow("preview, offset") << QRectF(10, 5, 820, 165) << 22.0;
    QTest::newRow("notch") << QRectF(0, 0, 240, 40) << 11.0;
}

void TestVisualLanguage::outlineHasSquareTopAndQuadraticBottom()
{
    QFETCH(QRectF, rect);
    QFETCH(double, radius);
    const QPainterPath path = NyroTopAttachedShape{radius}.path(rect);
    // The outline must fill the rectangle exactly, neither stopping short of an edge nor bulging
    // over it.
    QCOMPARE(path.boundingRect(), rect);
    // Square top corners: the very corner pixels are inside.
    QVERIFY(path.contains(rect.topLeft() + QPointF(0.25, 0.25)));
    QVERIFY(path.contains(rect.topRight() + QPointF(-0.25, 0.25)));
    // Rounded bottom corners: the corner points are cut away.
    QVERIFY(!path.contains(rect.bottomLeft() + QPointF(0.5, -0.5)));
    QVERIFY(!path.contains(rect.bottomRight() + QPointF(-0.5, -0.5)));
    // A quadratic corner passes r/4 from both edges at its middle; a circular arc would pass
    // 0.293 r away, so this point lies inside the quadratic corner and outside a circular one.
    const double d = radius * 0.27;
    // For a radius of 28 the curve passes 7 from both edges. This point at 7.56 is inside, and it
    // would be outside a circular arc, which passes at about 8.2.
    QVERIFY(path.contains(QPointF(rect.right() - d, rect.bottom() - d)));
    QVERIFY(path.contains(QPointF(rect.left() + d, rect.bottom() - d)));
    // The limit from the other side: at 0.22 of the radius, 6.16 for 28, the point is already
    // outside. Together the checks hold the curve between 0.22 and 0.27.
    QVERIFY(!path.contains(QPointF(rect.right() - radius * 0.22, rect.bottom() - radius * 0.22)));
}

void TestVisualLanguage::adaptiveColoursFollowTheAppearance()
{
    using namespace NyroPalette;
    // The argument is true for the light appearance. Ivory is the colour of text, so it turns dark
    // there and is near white on the dark panel.
    QCOMPARE(ivory(true), QColor::fromRgbF(0.18f, 0.15f, 0.13f));
    QCOMPARE(ivory(false), QColor::fromRgbF(0.973f, 0.955f, 0.929f));
    QCOMPARE(muted(true), QColor::fromRgbF(0.387f, 0.361f, 0.334f));
    QCOMPARE(muted(false), QColor::fromRgbF(0.68f, 0.66f, 0.65f));
    QCOMPARE(panel(true), QColor::fromRgbF(0.91f, 0.89f, 0.86f));
    QCOMPARE(panel(false), QColor::fromRgbF(0.11f, 0.105f, 0.11f));
    QCOMPARE(contrast(true), QColor(Qt::black));
    QCOMPARE(contrast(false), QColor(Qt::white));
    // The accents are one colour in both appearances as fills; as texts and glyphs the gold ones
    // take the deeper bronze on light glass, where they would be unreadable.
    for (Tone tone : {Tone::gold, Tone::paleGold, Tone::bronze, Tone::base})
        QCOMPARE(fill(tone, true), fill(tone, false));
    // As text, these two tones stay the same in both appearances; the gold ones below change.
    for (Tone tone : {Tone::bronze, Tone::base})
        QCOMPARE(colour(tone, true), colour(tone, false));
    QCOMPARE(colour(Tone::gold, true), deepBronze());
    QCOMPARE(colour(Tone::paleGold, true), deepBronze());
    QCOMPARE(colour(Tone::paleGold, false), paleGold());
    QCOMPARE(colour(Tone::gold, false), QColor::fromRgbF(0.816f, 0.682f, 0.522f));
    // QColor keeps the alpha as a 16-bit number, so 0.45 comes back very slightly changed.
    // QCOMPARE allows for such a difference between floats.
    QCOMPARE(alpha(paleGold(), 0.45).alphaF(), 0.45f);
}

void TestVisualLanguage::widgetsReadTheirAppearanceFromThePalette_data()
{
    QTest::addColumn<bool>("light");
    QTest::newRow("light") << true;
    QTest::newRow("dark") << false;
}

void TestVisualLanguage::widgetsReadTheirAppearanceFromThePalette()
{
    QFETCH(bool, light);
    QWidget root;
    auto *child = new QWidget(&root);
    auto *grandchild = new QWidget(child);
    // The palette is set on the topmost widget alone and read two levels below, so this relies on
    // Qt handing palettes down to children.
    root.setPalette(NyroPalette::qtPalette(light));
    QCOMPARE(NyroPalette::isLight(grandchild), light);
    // The second change shows that the appearance is read from the palette anew and not remembered
    // from the first time.
    root.setPalette(NyroPalette::qtPalette(!light));
    QCOMPARE(NyroPalette::isLight(grandchild), !light);
}

void TestVisualLanguage::timingCurveIsTheCubicBezier()
{
    const QEasingCurve curve = NyroPanelMotion::timingCurve();
    QCOMPARE(curve.valueForProgress(0), 0.0);
    QCOMPARE(curve.valueForProgress(1), 1.0);
    // Points of the Bézier (0,0) (0.2,0.74) (0.2,1) (1,1), evaluated directly.
    for (double s : {0.1, 0.3, 0.5, 0.8}) {
        const double u = 1 - s;
        // The parameter s is not the time: x is the progress put into the curve and y the value
        // expected from it. For s = 0.5, x is 0.275 and y is 0.7775, so over three quarters of the
        // way is done in little more than a quarter of the time. Qt solves for s approximately,
        // hence the tolerance below.
        const double x = 3 * u * u * s * 0.2 + 3 * u * s * s * 0.2 + s * s * s;
        const double y = 3 * u * u * s * 0.74 + 3 * u * s * s * 1.0 + s * s * s;
        QVERIFY2(qAbs(curve.valueForProgress(x) - y) < 0.01, qPrintable(QString::number(s)));
    }
    QCOMPARE(NyroPanelMotion::viewAnimation(false).durationMs, 280);
    QCOMPARE(NyroPanelMotion::viewAnimation(true).durationMs, 340);
}

// Every in-between frame of a growth or shrinking: the outline in the panel's current size, its
// bottom radius between the two surfaces', rounded, in the panel's own glass (black only while the
// notch fades), the content fitting inside, and never two contents strongly at once.
void TestVisualLanguage::morphDrawsThePanelAtEveryStep_data()
{
    QTest::addColumn<QSize>("fromSize");
    QTest::addColumn<double>("fromRadius");
    QTest::addColumn<bool>("fromNotch");
    QTest::addColumn<QSize>("toSize");
    QTest::addColumn<double>("toRadius");
    QTest::addColumn<bool>("toNotch");
    QTest::addColumn<bool>("light");
    QTest::newRow("notch to preview") << QSize(240, 40) << 11.0 << true << QSize(820, 165) << 22.0 << false << false;
    QTest::newRow("preview to expanded") << QSize(820, 165) << 22.0 << false << QSize(684, 435) << 28.0 << false << false;
    QTest::newRow("expanded to notch, light") << QSize(684, 435) << 28.0 << false << QSize(240, 40) << 11.0 << true << true;
    QTest::newRow("preview to notch") << QSize(820, 165) << 22.0 << false << QSize(185, 32) << 11.0 << true << false;
}

void TestVisualLanguage::morphDrawsThePanelAtEveryStep()
{
    QFETCH(QSize, fromSize);
    QFETCH(double, fromRadius);
    QFETCH(bool, fromNotch);
    QFETCH(QSize, toSize);
    QFETCH(double, toRadius);
    QFETCH(bool, toNotch);
    QFETCH(bool, light);
    using Material = NyroSurfaceLook::Material;
    const QSize room = fromSize.expandedTo(toSize);
    QWidget window;
    window.resize(room);
    auto *morph = new NyroSurfaceMorph(&window);
    morph->setShownSize(fromSize);
    NyroSurfaceLook from{fromNotch ? Material::notch : Material::glass, fromSize, fromRadius, {}, {}, 0};
    NyroSurfaceLook to{toNotch ? Material::notch : Material::glass, toSize, toRadius, {}, {}, 0};
    morph->start(from, to, light, 100000, QEasingCurve(QEasingCurve::Linear), [] {});

    for (double t : {0.0, 0.15, 0.3, 0.5, 0.7, 0.85, 1.0}) {
        const QSize shown(qRound(fromSize.width() + (toSize.width() - fromSize.width()) * t),
                          qRound(fromSize.height() + (toSize.height() - fromSize.height()) * t));
        morph->setShownSize(shown);
        morph->holdAt(t);
        const auto f = morph->frameAt(t, QSizeF(shown));
        const QString at = QStringLiteral("at %1").arg(t);
        QVERIFY2(qAbs(f.geometry - t) < 0.01, qPrintable(at));
        QVERIFY2(qAbs(f.cornerRadius - (fromRadius + (toRadius - fromRadius) * f.geometry)) < 1e-9, qPrintable(at));
        QVERIFY(f.glassOpacity == 1);
        QVERIFY2(qMin(f.fromOpacity, f.toOpacity) < 0.5, qPrintable(at)); // one content reads at a time
        for (const auto &[size, scale] : {std::pair{fromSize, f.fromScale}, std::pair{toSize, f.toScale}}) {
            QVERIFY2(size.width() * scale <= shown.width() + 0.01, qPrintable(at));
            QVERIFY2(size.height() * scale <= shown.height() + 0.01, qPrintable(at));
        }
        // Black only while the notch is the larger part of the picture: gone once the new content shows.
        if (f.toOpacity > 0.3 && !toNotch)
            QVERIFY2(f.notchOpacity == 0, qPrintable(at));

        QImage image(room, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        morph->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const double left = (room.width() - shown.width()) / 2.0;
        // Rounded bottom corners, never square, and nothing outside the outline.
        if (f.cornerRadius >= 4) {
            QCOMPARE(qAlpha(image.pixel(int(left) + 1, shown.height() - 2)), 0);
            QCOMPARE(qAlpha(image.pixel(int(left + shown.width()) - 2, shown.height() - 2)), 0);
        }
        if (shown.height() < room.height())
            QCOMPARE(qAlpha(image.pixel(room.width() / 2, shown.height() + 1)), 0);
        // Inside: the panel's own glass (the same picture the surface draws at rest), the notch's black
        // laid over it only while it fades.
        QImage glass(room, QImage::Format_ARGB32_Premultiplied);
        glass.fill(Qt::transparent);
        {
            QPainter p(&glass);
            NyroLiquidBackdrop{NyroTopAttachedShape{f.cornerRadius}, light}.paint(p, QRectF(QPointF(left, 0), QSizeF(shown)));
            if (f.notchOpacity > 0) {
                p.setOpacity(f.notchOpacity);
                p.fillPath(NyroTopAttachedShape{f.cornerRadius}.path(QRectF(QPointF(left, 0), QSizeF(shown))), Qt::black);
            }
        }
        const QPoint inside(room.width() / 2, shown.height() / 2);
        const QColor seen = image.pixelColor(inside), expected = glass.pixelColor(inside);
        QVERIFY2(qAbs(seen.red() - expected.red()) <= 2 && qAbs(seen.green() - expected.green()) <= 2
                     && qAbs(seen.blue() - expected.blue()) <= 2 && qAbs(seen.alpha() - expected.alpha()) <= 2,
                 qPrintable(at + QStringLiteral(": ") + seen.name(QColor::HexArgb) + QStringLiteral(" for ")
                            + expected.name(QColor::HexArgb)));
        // The light glass stays light until the notch's black comes.
        if (light && f.notchOpacity == 0)
            QVERIFY2(seen.lightness() > 180, qPrintable(at));
    }
    // At the end the morph waits for the panel to have its new size, then hands over.
    QVERIFY(morph->isRunning());
    morph->finish();
    QVERIFY(!morph->isRunning());
}

void TestVisualLanguage::everyDesignSymbolHasAGlyph_data()
{
    QTest::addColumn<QString>("name");
    // Every symbol name the panel's views and tabs use.
    const char *names[] = {
        "music.note", "tray.full", "doc.on.clipboard", "note.text", "checkmark.circle", "timer", "calendar",
        "arrow.down.circle", "camera", "gearshape", "pin", "pin.fill", "chevron.up", "chevron.left",
        "chevron.right", "circle.hexagongrid", "waveform", "circle.dotted", "square.grid.2x2", "arrow.up.right",
        "arrow.down", "tray", "tray.full.fill", "tray.and.arrow.down", "tray.and.arrow.down.fill", "play.fill",
        "pause.fill", "forward.end.fill", "backward.end.fill", "plus", "xmark", "folder", "trash", "doc.on.doc",
        "arrow.clockwise", "arrow.counterclockwise", "checkmark.circle.fill", "circle", "circle.dashed",
        "info.circle", "hand.raised", "moon.zzz.fill", "calendar.badge.plus", "calendar.badge.clock", "mappin",
        "camera.slash", "video.badge.waveform"};
    // Each row carries the symbol's name, so a failure says which one is missing. The list is kept
    // by hand: a symbol newly used in a view is not checked until it is added above.
    for (const char *n : names)
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestVisualLanguage::everyDesignSymbolHasAGlyph()
{
    QFETCH(QString, name);
    // A missing symbol font is a failure here, while the test of the arrows is skipped without it.
    QVERIFY(NyroSymbols::fontAvailable());
    const auto glyph = NyroSymbols::glyph(name);
    QVERIFY2(glyph.has_value(), qPrintable(name));
    // A QRawFont is one actual font without fallback, so a character that some other installed
    // font could supply does not count.
    const QRawFont raw = QRawFont::fromFont(NyroSymbols::font(14));
    QVERIFY(raw.isValid());
    QVERIFY2(raw.supportsCharacter(glyph->codepoint), qPrintable(glyph->ligature));
}

void TestVisualLanguage::iconButtonStyles_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("light");
    QTest::newRow("inactive, dark") << false << false;
    QTest::newRow("inactive, light") << false << true;
    QTest::newRow("active, dark") << true << false;
    QTest::newRow("active, light") << true << true;
}

void TestVisualLanguage::iconButtonStyles()
{
    QFETCH(bool, active);
    QFETCH(bool, light);
    QWidget root;
    // Set before the button is made, so that the button finds the right appearance from the start.
    root.setPalette(NyroPalette::qtPalette(light));
    int presses = 0;
    // The button belongs to root and is deleted with it. The callback counts the presses in a
    // local variable, which outlives the button because it is destroyed after it is no longer
    // clicked.
    auto *button = new NyroIconButton(QStringLiteral("pin"), active, QStringLiteral("Keep NYRO open"),
                                      [&presses] { ++presses; }, &root);
    QCOMPARE(button->size(), QSize(34, 32));
    // An active button takes the accent colour, which has to be the deeper one on light. An
    // inactive one takes the text colour at 80 percent.
    QCOMPARE(button->glyphColour(),
             active ? (light ? NyroPalette::deepBronze() : NyroPalette::paleGold())
                    : NyroPalette::alpha(NyroPalette::ivory(light), 0.8));
    // The expected text passes through the same translation as the tooltip, so the test does not
    // depend on the language in use.
    QCOMPARE(button->toolTip(), NyroLanguage::text(QStringLiteral("Keep NYRO open")));
    root.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(presses, 1);
}

// Spaced capitals are a Latin habit; spaced Arabic or Bengali falls apart into unjoined letters.
void TestVisualLanguage::trackingKeepsJoinedScriptsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tracked");
    QTest::newRow("latin") << QStringLiteral("NOW PLAYING") << true;
    QTest::newRow("cyrillic") << QStringLiteral("СЕЙЧАС") << true;
    QTest::newRow("chinese") << QStringLiteral("正在播放") << true;
    QTest::newRow("arabic") << QStringLiteral("قيد التشغيل الآن") << false;
    QTest::newRow("bengali") << QStringLiteral("এখন বাজছে") << false;
    QTest::newRow("hindi") << QStringLiteral("अभी चल रहा है") << false;
    // One joined script in the text is enough to drop the spacing for all of it, even though the
    // text starts with Latin capitals.
    QTest::newRow("urdu with latin name") << QStringLiteral("NYRO اب چل رہا ہے") << false;
}

void TestVisualLanguage::trackingKeepsJoinedScriptsWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, tracked);
    // The last argument is the letter spacing asked for. forText() keeps these 2 points for
    // scripts with separate letters and sets 0 for the others.
    const QFont font = NyroFonts::system(10, QFont::Bold, 2);
    QCOMPARE(NyroFonts::forText(font, text).letterSpacing(), tracked ? 2.0 : 0.0);
    // Without spacing in the font none may be added, whatever the script.
    QCOMPARE(NyroFonts::forText(NyroFonts::system(10), text).letterSpacing(), 0.0);
}

namespace {
// Lays the text out as a single line from right to left and returns its glyph runs. A run holds
// glyphs of one font, so a word that needed a fallback font comes back as more than one run.
QList<QGlyphRun> shaped(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    // The line is given no width, so the word is not broken and one line takes it all.
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}
} // namespace

// Left to the system's fallback, heh goal and yeh barree came from another font than the letters
// around them and stood unjoined in the middle of a word ("ظاہری" read "ظاoری").
void TestVisualLanguage::urduWordsAreShapedAsJoinedRuns_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("letter");
    QTest::newRow("heh goal inside (Appearance)") << QStringLiteral("ظاہری") << QStringLiteral("ہ");
    QTest::newRow("heh goal at the end (Focus)") << QStringLiteral("توجہ") << QStringLiteral("ہ");
    QTest::newRow("yeh barree at the end") << QStringLiteral("سے") << QStringLiteral("ے");
}

void TestVisualLanguage::urduWordsAreShapedAsJoinedRuns()
{
    QFETCH(QString, word);
    QFETCH(QString, letter);
    const QFont font = NyroFonts::forLanguage(NyroFonts::system(12), QStringLiteral("ur"));
    const QList<QGlyphRun> runs = shaped(word, font);
    QCOMPARE(runs.size(), 1); // one font for the whole word
    QVERIFY2(runs.first().rawFont().familyName().contains(QStringLiteral("Arabic")), qPrintable(runs.first().rawFont().familyName()));
    // The letter takes its joined form: none of the word's glyphs is the letter standing alone.
    const QList<QGlyphRun> alone = shaped(letter, font);
    // The letter by itself gives the glyph of its unjoined form. Glyph numbers have a meaning
    // within one font, so the comparison below relies on both texts being shaped with the same
    // one.
    QCOMPARE(alone.size(), 1);
    QVERIFY(!runs.first().glyphIndexes().contains(alone.first().glyphIndexes().constFirst()));
    // Other languages keep the interface's face first.
    QCOMPARE(NyroFonts::forLanguage(font, QStringLiteral("en")).families().constFirst(), NyroFonts::system(12).families().constFirst());
}

// Notes, to-do titles and copied text often hold emoji: they draw in colour, not as empty boxes.
void TestVisualLanguage::emojiDrawInColour()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(NyroFonts::system(28));
    // Black on white mixes to greys, whose saturation is 0, so an emoji drawn as an outline or an
    // empty box adds nothing to the count below.
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("😀"));
    // The painter has to finish before the image is read.
    p.end();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            coloured += image.pixelColor(x, y).hsvSaturation() > 120 ? 1 : 0;
    }
    // A hundred of the 4096 pixels is a low bar: it separates a coloured drawing from stray pixels
    // without depending on the design of one emoji font.
    QVERIFY2(coloured > 100, qPrintable(QStringLiteral("%1 coloured pixels").arg(coloured)));
}

// Chevrons and the open arrow point the way the page turns; transport keys and the rest never mirror.
void TestVisualLanguage::arrowsFollowTheReadingDirection_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("mirrors");
    QTest::newRow("chevron.left") << QStringLiteral("chevron.left") << true;
    QTest::newRow("chevron.right") << QStringLiteral("chevron.right") << true;
    QTest::newRow("arrow.up.right") << QStringLiteral("arrow.up.right") << true;
    QTest::newRow("forward.end.fill") << QStringLiteral("forward.end.fill") << false;
    QTest::newRow("play.fill") << QStringLiteral("play.fill") << false;
    QTest::newRow("pin") << QStringLiteral("pin") << false;
}

void TestVisualLanguage::arrowsFollowTheReadingDirection()
{
    QFETCH(QString, symbol);
    QFETCH(bool, mirrors);
    if (!NyroSymbols::fontAvailable())
        QSKIP("the symbol font is not installed");
    // The reading direction is the one thing that differs between two drawings, so a difference in
    // the pictures can only come from mirroring.
    const auto draw = [&](Qt::LayoutDirection direction) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        // On a transparent ground the alpha of a pixel tells how much ink it has, so the
        // comparison can leave the colours aside.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setLayoutDirection(direction);
        NyroSymbols::paint(p, QRectF(0, 0, 40, 40), symbol, 20, Qt::white);
        return image;
    };
    // Ink that differs between two drawings, as a share of all ink: glyph edges land on other sub-pixels.
    const auto apart = [](const QImage &a, const QImage &b) {
        double differ = 0, ink = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                differ += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
                ink += qAlpha(a.pixel(x, y));
            }
        }
        // Equal pictures give 0, and two with the same amount of ink and no overlap give 2. A
        // blank picture compared with itself gives 0 / 0, which is not a number and fails the
        // check for more than 0.5 below.
        return differ / ink;
    };
    const QImage ltr = draw(Qt::LeftToRight), rtl = draw(Qt::RightToLeft), flipped = ltr.mirrored(true, false);
    // A symmetric glyph would match both the plain and the flipped picture, and the two
    // comparisons below would say nothing.
    QVERIFY(apart(ltr, flipped) > 0.5); // the glyph itself is far from symmetric
    // A symbol that mirrors must match the flipped picture and, by the next line, not the plain
    // one; for the others it is the reverse. Checking both rules out a drawing that resembles
    // neither.
    QCOMPARE(apart(rtl, flipped) < 0.2, mirrors);
    QCOMPARE(apart(rtl, ltr) < 0.2, !mirrors);
}

// The tests defined below this line run as well: they are called through the class's meta-object,
// so the place of their bodies does not matter.
QTEST_MAIN(TestVisualLanguage)
void TestVisualLanguage::clampedTextShowsWholeLines_data()
{
    QTest::addColumn<double>("linesOfHeight");
    QTest::addColumn<int>("shown");
    // The widget below is limited to two lines, so room for three still shows two.
    QTest::newRow("room for three") << 3.0 << 2;
    QTest::newRow("room for two") << 2.0 << 2;
    QTest::newRow("a line and a half") << 1.5 << 1;
    // Even with too little height for one line, one is shown, so the text does not vanish
    // altogether.
    QTest::newRow("less than one") << 0.5 << 1;
}

// A text given less height than its lines need shows the whole lines that fit, the last one
// truncated, never a line cut through its middle.
void TestVisualLanguage::clampedTextShowsWholeLines()
{
    QFETCH(double, linesOfHeight);
    QFETCH(int, shown);
    NyroClampedText text(2, NyroFonts::rounded(22, QFont::DemiBold), NyroPalette::Tone::ivory);
    text.setText(QStringLiteral("A title long enough to need a good many lines at this narrow width of the text"));
    // Measured from the widget's own font, so the heights are right whichever font the machine
    // provides.
    const double line = QFontMetricsF(text.font()).lineSpacing();
    // Rounded up because a widget's height is a whole number: if two lines took 54.6, a height of
    // 54 would have room for just one.
    text.resize(200, qCeil(linesOfHeight * line));
    // The height the widget asks for is that of its two lines and does not depend on the height it
    // was just given.
    QCOMPARE(text.heightForWidth(200), qCeil(2 * line));

    const QStringList lines = text.shownLines();
    QCOMPARE(lines.size(), shown);
    // The text needs more than two lines at this width, so in every row something is left out and
    // the last line shown must end with an ellipsis.
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
}

#include "tst_visuallanguage.moc"

void TestVisualLanguage::ellipsisEndsTheTextsOwnDirection_data()
{
    QTest::addColumn<bool>("clamped");
    QTest::addColumn<int>("panelDirection");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ellipsisAtRight");
    const QString latin = QStringLiteral("Midnight City Lights Extended Harbour Mix");
    const QString arabic = QStringLiteral("أضواء المدينة في منتصف الليل نسخة الميناء الطويلة");
    for (const bool clamped : {true, false}) {
        const char *kind = clamped ? "title" : "label";
        QTest::addRow("%s, Latin in an Urdu panel", kind) << clamped << int(Qt::RightToLeft) << latin << true;
        QTest::addRow("%s, Latin in an English panel", kind) << clamped << int(Qt::LeftToRight) << latin << true;
        QTest::addRow("%s, Arabic in an English panel", kind) << clamped << int(Qt::LeftToRight) << arabic << false;
        QTest::addRow("%s, Arabic in an Urdu panel", kind) << clamped << int(Qt::RightToLeft) << arabic << false;
    }
}

// A text cut short ends in "…" where it was cut: at the end of its own reading direction.
void TestVisualLanguage::ellipsisEndsTheTextsOwnDirection()
{
    QFETCH(bool, clamped);
    QFETCH(int, panelDirection);
    QFETCH(QString, text);
    QFETCH(bool, ellipsisAtRight);
    const QFont font = NyroFonts::system(22, QFont::DemiBold);
    std::unique_ptr<QWidget> widget;
    if (clamped) {
        auto *title = new NyroClampedText(1, font, NyroPalette::Tone::ivory);
        title->setText(text);
        widget.reset(title);
    } else {
        widget.reset(new NyroTextLabel(text, font, NyroPalette::Tone::ivory));
    }
    widget->setPalette(NyroPalette::qtPalette(true));
    widget->setLayoutDirection(Qt::LayoutDirection(panelDirection));
    widget->resize(200, 40);
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // The outermost few inked columns on the cut side: three dots on the baseline are short, a letter is not.
    const auto inked = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
    int edge = -1;
    for (int i = 0; i < image.width() && edge < 0; ++i) {
        const int x = ellipsisAtRight ? image.width() - 1 - i : i;
        for (int y = 0; y < image.height(); ++y)
            if (inked(x, y))
                edge = x;
    }
    QVERIFY(edge >= 0);
    int top = image.height(), bottom = -1;
    for (int x = qMax(0, edge - 2); x <= qMin(image.width() - 1, edge + 2); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (inked(x, y)) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    QVERIFY2(bottom - top < 6, qPrintable(QStringLiteral("ink %1 px tall at x=%2").arg(bottom - top + 1).arg(edge)));
}

void TestVisualLanguage::switchKnobIsLightInBothAppearances_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("on");
    for (const bool light : {true, false})
        for (const bool on : {true, false})
            QTest::addRow("%s, %s", light ? "light" : "dark", on ? "on" : "off") << light << on;
}

// A dark knob on a light panel reads as a switch that is on: the knob is light in every state.
void TestVisualLanguage::switchKnobIsLightInBothAppearances()
{
    QFETCH(bool, light);
    QFETCH(bool, on);
    NyroSwitch toggle(QStringLiteral("Capture"));
    toggle.setPalette(NyroPalette::qtPalette(light));
    toggle.setChecked(on);
    QVERIFY(toggle.knobColour().lightness() > 230);
    // The knob stands apart from its groove as seen on the panel's glass.
    const QColor groove = NyroPalette::over(toggle.trackColour(), NyroPalette::glassColour(light));
    QVERIFY2(NyroPalette::contrastRatio(toggle.knobColour(), groove) > (on ? 1.6 : 1.15),
             qPrintable(QString::number(NyroPalette::contrastRatio(toggle.knobColour(), groove))));
    // Every switch is the same control: one track size whatever it sits beside.
    QCOMPARE(NyroSwitch({}).sizeHint(), QSize(NyroSwitch::trackWidth, NyroSwitch::trackHeight));
}

void TestVisualLanguage::fileNamesKeepTheirExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept");
    QTest::newRow("document") << "Quarterly-Report-2026-final-draft.pdf" << ".pdf";
    QTest::newRow("archive") << "nyro-release-candidate-build-20270104.tar.gz" << ".gz";
    QTest::newRow("Arabic name") << "تقرير الربع الأول من السنة المالية.docx" << ".docx";
    QTest::newRow("no extension") << "a-very-long-folder-name-without-any-dot" << "dot";
    QTest::newRow("hidden file") << ".a-very-long-hidden-configuration-file-name" << "name";
}

// A shelf name is shortened in its middle, so what kind of file it is stays in view.
void TestVisualLanguage::fileNamesKeepTheirExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, kept);
    const QFontMetricsF metrics(NyroFonts::system(10));
    const double width = 100;
    const QString shown = NyroElidedText::elidedFileName(metrics, name, width);
    QVERIFY2(shown.endsWith(kept), qPrintable(shown));
    QVERIFY(shown.contains(QChar(0x2026)));
    QVERIFY(metrics.horizontalAdvance(shown) <= width + 0.5);
    QVERIFY(shown.size() > kept.size() + 2); // some of the name's start is left too
    QCOMPARE(NyroElidedText::elidedFileName(metrics, QStringLiteral("notes.txt"), width), QStringLiteral("notes.txt"));
}

void TestVisualLanguage::unblurredGlassHidesWhatIsBehind_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("blurred");
    QTest::addColumn<double>("mostShown"); // of a white-on-black line behind, as a share of full contrast
    QTest::newRow("dark, nothing blurs") << false << false << 0.012;
    QTest::newRow("light, nothing blurs") << true << false << 0.012;
    QTest::newRow("dark, blurred") << false << true << 0.08;
}

// Where no compositor blurs, a bar's clock or a terminal's text behind the panel must not read through.
void TestVisualLanguage::unblurredGlassHidesWhatIsBehind()
{
    QFETCH(bool, light);
    QFETCH(bool, blurred);
    QFETCH(double, mostShown);
    const bool before = NyroGlass::behindIsBlurred();
    NyroGlass::setBehindIsBlurred(blurred);
    const auto over = [light](const QColor &behind) {
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(behind);
        QPainter p(&image);
        NyroLiquidBackdrop{NyroTopAttachedShape{28}, light}.paint(p, QRectF(image.rect()));
        p.end();
        return image.pixelColor(60, 40);
    };
    const QColor onBlack = over(Qt::black), onWhite = over(Qt::white);
    const double shown = qMax(qMax(qAbs(onWhite.redF() - onBlack.redF()), qAbs(onWhite.greenF() - onBlack.greenF())),
                              qAbs(onWhite.blueF() - onBlack.blueF()));
    NyroGlass::setBehindIsBlurred(before);
    QVERIFY2(shown <= mostShown, qPrintable(QString::number(shown)));
    if (blurred)
        QVERIFY(shown > 0.03); // over a blur the glass may stay thin and let colour through
}
