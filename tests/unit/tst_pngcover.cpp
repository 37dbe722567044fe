#include "core/nowplaying/NyroArtworkImage.h"
#include "core/nowplaying/NyroPngCover.h"

#include <QBuffer>
#include <QColorSpace>
#include <QTest>

// Covers read by the quick PNG reader: exactly the pixels the general reader gives, and every other kind
// of PNG (or damaged bytes) left to the general reader.
class TestPngCover : public QObject {
    Q_OBJECT
private slots:
    void samePixelsAsTheGeneralReader_data();
    void samePixelsAsTheGeneralReader();
    void otherKindsAreLeftToTheGeneralReader_data();
    void otherKindsAreLeftToTheGeneralReader();
    void coversAreReadAtTheSizeShown();
};

namespace {
// A photograph-like picture: gradients with grain, so that the writer uses every row filter.
QImage photo(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    quint32 seed = 2654435761u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28);
            image.setPixel(x, y, qRgba((x * 3 + grain) & 255, (y * 2 + grain) & 255, ((x + y) + grain) & 255,
                                       format == QImage::Format_ARGB32 ? (x * 7 + y) & 255 : 255));
        }
    }
    return image;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

void TestPngCover::samePixelsAsTheGeneralReader_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::newRow("RGB") << photo(61, 47, QImage::Format_RGB32);
    QTest::newRow("RGBA") << photo(33, 29, QImage::Format_ARGB32);
    QTest::newRow("one pixel") << photo(1, 1, QImage::Format_RGB32);
    // RGB rows are widened inside the picture's own buffer: its edges, one row and one column.
    QTest::newRow("one row") << photo(97, 1, QImage::Format_RGB32);
    QTest::newRow("one column") << photo(1, 53, QImage::Format_RGB32);
    QTest::newRow("cover sized") << photo(600, 600, QImage::Format_RGB32);
    QTest::newRow("flat") << QImage(40, 40, QImage::Format_RGB32).copy(); // filled below
}

void TestPngCover::samePixelsAsTheGeneralReader()
{
    QFETCH(QImage, picture);
    if (QString::fromLatin1(QTest::currentDataTag()) == u"flat")
        picture.fill(QColor(10, 200, 30));
    const QByteArray bytes = png(picture);
    const QImage general = QImage::fromData(bytes);
    const QImage quick = NyroPngCover::decode(bytes, 64 << 20);
    QVERIFY(!quick.isNull());
    QCOMPARE(quick.format(), general.format());
    QCOMPARE(quick, general);
}

void TestPngCover::otherKindsAreLeftToTheGeneralReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QImage rgb = photo(20, 20, QImage::Format_RGB32);
    QTest::newRow("palette") << png(rgb.convertToFormat(QImage::Format_Indexed8));
    QTest::newRow("grey") << png(rgb.convertToFormat(QImage::Format_Grayscale8));
    QTest::newRow("16 bits") << png(rgb.convertToFormat(QImage::Format_RGBA64));
    QImage profiled = rgb;
    profiled.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QTest::newRow("colour profile") << png(profiled);
    const QByteArray whole = png(rgb);
    QTest::newRow("cut short") << whole.left(whole.size() - 30);
    QByteArray scrambled = whole;
    for (qsizetype i = 60; i < scrambled.size() - 20; i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5a);
    QTest::newRow("scrambled pixels") << scrambled;
    QByteArray huge = whole;
    huge[18] = huge[22] = char(0x7f); // some 32,500 pixels square: gigabytes of pixels
    QTest::newRow("too large") << huge;
    QTest::newRow("JPEG") << [&] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        rgb.save(&buffer, "JPG");
        return bytes;
    }();
}

void TestPngCover::otherKindsAreLeftToTheGeneralReader()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(NyroPngCover::decode(bytes, 64 << 20).isNull());
}

void TestPngCover::coversAreReadAtTheSizeShown()
{
    // Through either reader, a large cover comes halved while it stays at least as large as it is shown.
    const QImage big = photo(1600, 900, QImage::Format_RGB32);
    QCOMPARE(NyroArtworkImage::decode(png(big)).size(), QSize(800, 450));
    QImage profiled = big;
    profiled.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QCOMPARE(NyroArtworkImage::decode(png(profiled)).size(), QSize(800, 450));
    QCOMPARE(NyroArtworkImage::decode(png(photo(600, 600, QImage::Format_ARGB32))).size(), QSize(600, 600));
}

QTEST_MAIN(TestPngCover)
#include "tst_pngcover.moc"
