#include "CompositorSession.h"
#include "panel/NyroPanelGeometry.h"

#include <QImage>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <optional>

// The native panel on a scaled sway output: it keeps its logical size and place (the same notch, zone
// and hover as at scale 1) and its text is drawn for the output's pixels, where XWayland's panel is drawn
// at scale 1 and enlarged by sway.
//
// Sharpness is the mean width of a glyph's edges in the output's pixels: across each row of the notch's
// label, every run of pixels between 20 % and 80 % of the label's contrast that lies between a dark and a
// bright pixel is one edge, and its width is its length. Text drawn for the output has edges about one
// pixel wide; text enlarged from scale 1 has edges as wide as the enlargement, or blurred wider.
namespace {
constexpr int screenWidth = CompositorSession::swayOutput.width();

QJsonObject window(NyroOnCompositor &nyro) { return nyro.state()[QStringLiteral("window")].toObject(); }

struct EdgeWidth {
    double mean = 0;
    int edges = 0;
};

EdgeWidth edgeWidth(const QImage &image, const QRect &area)
{
    int darkest = 255, brightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int g = qGray(image.pixel(x, y));
            darkest = std::min(darkest, g);
            brightest = std::max(brightest, g);
        }
    const double low = darkest + 0.2 * (brightest - darkest);
    const double high = darkest + 0.8 * (brightest - darkest);
    int total = 0, edges = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // The side the row was on last (-1 dark, 1 bright, 0 not yet) and the grey pixels since.
        int side = 0, grey = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const int g = qGray(image.pixel(x, y));
            if (g > low && g < high) {
                ++grey;
                continue;
            }
            const int now = g <= low ? -1 : 1;
            if (side != 0 && now != side) {
                total += grey;
                ++edges;
            }
            side = now;
            grey = 0;
        }
    }
    return {edges ? double(total) / edges : 0, edges};
}

// The label inside the collapsed notch, in the picture's pixels: the notch less its round corners and edges.
QRect label(double scale, QSizeF compact)
{
    const QRectF logical(screenWidth / 2.0 - compact.width() / 2.0 + 14, 8, compact.width() - 28, compact.height() - 14);
    return QRectF(logical.topLeft() * scale, logical.size() * scale).toRect();
}

// The notch's width in the picture along a row, from its centre out to where the desktop shows.
int notchWidth(const QImage &image, int row)
{
    const QColor desktop = image.pixelColor(10, row);
    const int centre = image.width() / 2;
    int left = centre, right = centre;
    while (left > 0 && image.pixelColor(left - 1, row) != desktop)
        --left;
    while (right < image.width() - 1 && image.pixelColor(right + 1, row) != desktop)
        ++right;
    return right - left + 1;
}
} // namespace

class TestDesktopLayerScale : public QObject {
    Q_OBJECT
private slots:
    void sharpAndInPlace_data();
    void sharpAndInPlace();
};

void TestDesktopLayerScale::sharpAndInPlace_data()
{
    QTest::addColumn<double>("startScale");
    QTest::addColumn<double>("scale");
    QTest::newRow("2") << 2.0 << 2.0;
    // Qt 6.4 knows whole scales only: sway tells it 2 and shrinks what it draws to 1.5.
    QTest::newRow("1.5") << 1.5 << 1.5;
    // The person changes the monitor's scale while Nyro runs.
    QTest::newRow("1, then 2") << 1.0 << 2.0;
}

void TestDesktopLayerScale::sharpAndInPlace()
{
    QFETCH(double, startScale);
    QFETCH(double, scale);
    CompositorSession session{CompositorSession::Sway};
    session.setOutputScale(startScale);
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    const QString shots = session.screenshots() + QStringLiteral("-scale-%1-%2").arg(startScale).arg(scale);
    const QPoint desktop(1200, 800);
    QVERIFY(session.movePointer(desktop));

    EdgeWidth native;
    {
        NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
        QVERIFY2(nyro.start(&error), qPrintable(error));
        QCOMPARE(window(nyro)[QStringLiteral("platform")].toString(), QStringLiteral("wayland"));
        QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), true, 10000);
        if (scale != startScale) {
            const QSize pixels = (QSizeF(CompositorSession::swayOutput) * scale).toSize();
            QCOMPARE(session.swaymsg({QStringLiteral("output"), session.outputNames().value(0), QStringLiteral("resolution"),
                                      QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height()),
                                      QStringLiteral("scale"), QString::number(scale)}),
                     0);
        }

        // The same logical frame as at scale 1: the notch zone, centred at the top.
        const QJsonObject compactJson = nyro.state()[QStringLiteral("compactSize")].toObject();
        const QSizeF compact(compactJson[QStringLiteral("width")].toDouble(), compactJson[QStringLiteral("height")].toDouble());
        const QSizeF zone = NyroPanelGeometry::notchZoneSize(compact, false);
        const QJsonObject frame = window(nyro);
        QCOMPARE(frame[QStringLiteral("y")].toInt(), 0);
        QCOMPARE(frame[QStringLiteral("width")].toInt(), qRound(zone.width()));
        QCOMPARE(frame[QStringLiteral("height")].toInt(), qRound(zone.height()));
        QVERIFY(qAbs(frame[QStringLiteral("x")].toInt() + frame[QStringLiteral("width")].toInt() / 2.0 - screenWidth / 2.0) <= 1);

        // Drawn for the output's pixels: Qt 6.4 knows whole scales only.
        QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("scale")].toDouble(), std::ceil(scale), 10000);

        // The compositor shows it so: the notch in the picture is as wide as the scale makes it.
        QTest::qWait(1000); // the first frames at that scale
        QVERIFY(session.screenshot(shots + "-native.png"));
        const QImage picture(shots + "-native.png");
        QCOMPARE(picture.width(), qRound(screenWidth * scale));
        QVERIFY(window(nyro)[QStringLiteral("shown")].toBool());
        QVERIFY2(qAbs(notchWidth(picture, int(20 * scale)) - compact.width() * scale) <= 2,
                 qPrintable(QStringLiteral("notch %1 px wide").arg(notchWidth(picture, int(20 * scale)))));
        native = edgeWidth(picture, label(scale, compact));

        // Just beside the zone the pointer leaves it be; in the zone's far corner it opens it, as at scale 1;
        // leaving closes it.
        const int zoneRight = screenWidth / 2 + int(zone.width() / 2);
        QVERIFY(session.movePointer(QPoint(zoneRight + 3, 5), 6));
        QTest::qWait(500);
        QCOMPARE(nyro.presentation(), QStringLiteral("collapsed"));
        QVERIFY(session.movePointer(QPoint(zoneRight - 2, int(zone.height()) - 2), 2));
        QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
        QTest::qWait(600);
        QVERIFY(session.screenshot(shots + "-preview.png"));
        QVERIFY(session.movePointer(desktop, 6));
        QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    }

    // The same notch through XWayland, which sway enlarges from scale 1.
    NyroOnCompositor nyro(session);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QCOMPARE(window(nyro)[QStringLiteral("platform")].toString(), QStringLiteral("xcb"));
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), true, 10000);
    QTest::qWait(600);
    QVERIFY(session.screenshot(shots + "-xwayland.png"));
    const QJsonObject compactJson = nyro.state()[QStringLiteral("compactSize")].toObject();
    const QSizeF compact(compactJson[QStringLiteral("width")].toDouble(), compactJson[QStringLiteral("height")].toDouble());
    const EdgeWidth xwayland = edgeWidth(QImage(shots + "-xwayland.png"), label(scale, compact));

    qInfo("edge width at scale %g: native %.2f px (%d edges), XWayland %.2f px (%d edges)", scale, native.mean,
          native.edges, xwayland.mean, xwayland.edges);
    QVERIFY(native.edges >= 20 && xwayland.edges >= 20);
    QVERIFY2(native.mean < 0.75 * xwayland.mean, "the native panel's text is no sharper than XWayland's");
}

QTEST_GUILESS_MAIN(TestDesktopLayerScale)
#include "tst_desktoplayerscale.moc"
