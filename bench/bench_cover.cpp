// Cost of fitting a cover into its square, as the Music tab, the preview card and the wings do on every
// expand: time and the most memory one fit claims, for ordinary and thin covers, at pixel ratios 1 and 2.
// For comparison, the same for scaling to fill before cutting (the way it was done before).
#include "ui/NyroArtworkView.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include <sys/resource.h>

namespace {

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QImage scaleThenCut(const QImage &picture, QSize pixels)
{
    const QImage scaled = picture.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2,
                       pixels.width(), pixels.height());
}

template <typename Fit>
void measure(const char *way, const QImage &picture, int side, Fit fit)
{
    const QSize pixels(side, side);
    // The first fit shows the peak; later ones give a steady time.
    const long before = peakKb();
    QImage out = fit(picture, pixels);
    const long grown = peakKb() - before;
    const int rounds = 5;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i)
        out = fit(picture, pixels);
    std::printf("  %-16s %4d x %-4d -> %3d px: %8.2f ms, peak +%7.1f MB\n", way, picture.width(), picture.height(),
                side, double(t.nsecsElapsed()) / 1e6 / rounds, double(grown) / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::printf("cover fit (Music tab 197 pt, at pixel ratio 1 and 2)\n");
    // Smaller covers first: the peak only ever grows, so the cheapest fits must be seen before the dearest.
    for (const QSize size : {QSize(640, 640), QSize(1024, 1024), QSize(1, 1024), QSize(1024, 1)}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (int side : {197, 394})
            measure("cut, then scale", picture, side, NyroArtworkView::filled);
    }
    for (const QSize size : {QSize(1, 1024)}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (int side : {197, 394})
            measure("scale, then cut", picture, side, scaleThenCut);
    }
    return 0;
}
