// Cost of the now-playing refresh that runs every two seconds when nothing has changed: D-Bus calls,
// main-thread time, and whether the cover is loaded or assigned again. A player of the tests' own plays
// a tagged track with a file cover on a private session bus.

#include "BenchWaits.h"
#include "core/nowplaying/MediaService.h"
#include "core/nowplaying/NyroArtworkImage.h"
#include "platform/linux/mpris/NyroMprisBridge.h"
#include "PrivateSessionBus.h"
#include "TestMprisPlayer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace {

double processCpuMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double threadCpuMicroseconds();

// One decoding of the bytes, median of 21, in the main thread's CPU time (a busy machine does not add to
// it): whole, the way it was done on the main thread before, or through the service's own decoder at the
// size shown.
double decodeMicroseconds(const QByteArray &bytes, bool asShown)
{
    QList<double> times;
    for (int i = 0; i < 21; ++i) {
        const double start = threadCpuMicroseconds();
        const QImage image = asShown ? NyroArtworkImage::decode(bytes) : QImage::fromData(bytes);
        times << threadCpuMicroseconds() - start;
        if (image.isNull())
            return -1;
    }
    std::sort(times.begin(), times.end());
    return times.at(10);
}

double threadCpuMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Sleeps in the event loop (no spinning, so that the main thread's CPU time is the work alone) until
// done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(10);
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

struct Figures {
    double callsPerRefresh;
    double cpuMicroseconds;
    double wallMicroseconds;
    int coverLoads;
    int coverAssignments;
};

Figures measureQuietRefreshes(MediaService &service, NyroMprisBridge &bridge, int rounds)
{
    int titles = 0;
    int covers = 0;
    auto a = QObject::connect(&service, &MediaService::titleChanged, [&] { ++titles; });
    auto b = QObject::connect(&service, &MediaService::artworkChanged, [&] { ++covers; });
    const quint64 calls = bridge.callsMade();
    const int loads = bridge.artworkLoads();
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadCpuMicroseconds();
    for (int i = 0; i < rounds; ++i) {
        const int before = titles;
        service.refresh();
        waitFor([&] { return titles > before; });
    }
    Figures figures{double(bridge.callsMade() - calls) / rounds, (threadCpuMicroseconds() - cpu) / rounds,
                    double(wall.nsecsElapsed()) / 1e3 / rounds, bridge.artworkLoads() - loads, covers};
    QObject::disconnect(a);
    QObject::disconnect(b);
    return figures;
}

void print(const char *label, const Figures &f)
{
    QTextStream(stdout) << "  " << label << ": " << QString::number(f.callsPerRefresh, 'f', 2) << " D-Bus calls, "
                        << QString::number(f.cpuMicroseconds, 'f', 1) << " us main-thread CPU, "
                        << QString::number(f.wallMicroseconds, 'f', 1) << " us round trip, cover loads "
                        << f.coverLoads << ", cover assignments " << f.coverAssignments << " per run\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    constexpr int rounds = 500;

    PrivateSessionBus bus;
    if (!bus.isValid()) {
        out << "bench_media: no private session bus (is dbus-daemon installed?)\n";
        return 1;
    }
    QTemporaryDir dir;
    const QString coverPath = dir.filePath(QStringLiteral("cover.png"));
    QImage cover(600, 600, QImage::Format_RGB32);
    cover.fill(Qt::darkCyan);
    cover.save(coverPath, "PNG");

    TestMprisPlayer player(bus, QStringLiteral("bench"));
    if (!player.isReady()) {
        out << "bench_media: the test player did not start\n";
        return 1;
    }
    player.send(QStringLiteral("meta {\"xesam:title\":\"Quiet\",\"xesam:artist\":[\"Bench\"],\"xesam:album\":\"Loop\","
                               "\"mpris:artUrl\":\"%1\"}").arg(QUrl::fromLocalFile(coverPath).toString()));
    player.send(QStringLiteral("status Playing"));

    auto bridge = std::make_shared<NyroMprisBridge>(bus.connection());
    NyroPlatform platform;
    platform.mediaBridge = bridge;
    MediaService service(platform);
    if (!waitFor([&] { return service.title() == u"Quiet" && !service.artwork().isNull(); })) {
        out << "bench_media: the service never showed the track\n";
        return 1;
    }

    out << "bench_media: " << rounds << " quiet refreshes each (target: at most 2 D-Bus calls, under 200 us)" << Qt::endl;
    print("one player, file cover", measureQuietRefreshes(service, *bridge, rounds));

    player.send(QStringLiteral("bulk 5000"));
    waitFor([] { return false; }, 300);
    print("metadata with 5000 extra keys", measureQuietRefreshes(service, *bridge, rounds));

    player.send(QStringLiteral("meta {\"xesam:title\":\"Quiet\",\"xesam:artist\":[\"Bench\"],\"xesam:album\":\"Loop\","
                               "\"mpris:artUrl\":\"%1\"}").arg(QUrl::fromLocalFile(coverPath).toString()));
    TestMprisPlayer second(bus, QStringLiteral("bench.instance2"));
    second.send(QStringLiteral("meta {\"xesam:title\":\"Other\"}"));
    second.send(QStringLiteral("status Paused"));
    waitFor([] { return false; }, 300);
    print("a second, paused player", measureQuietRefreshes(service, *bridge, rounds));

    // A browser tab playing on the ignore list: still one call per refresh, to the player shown.
    TestMprisPlayer ignored(bus, QStringLiteral("chromium.instance3"));
    ignored.send(QStringLiteral("meta {\"xesam:title\":\"Video\"}"));
    ignored.send(QStringLiteral("status Playing"));
    service.setIgnoredPlayers({QStringLiteral("chromium")});
    waitFor([] { return false; }, 300);
    if (service.title() != u"Quiet")
        out << "bench_media: the ignored player was shown\n";
    print("a third player, playing but ignored", measureQuietRefreshes(service, *bridge, rounds));

    // Not quiet: each round a new track with a new cover file, read and decoded off the main thread.
    constexpr int changes = 40;
    QStringList covers;
    // Photograph-like covers (a gradient with grain), which cost what real ones cost to decode.
    for (int i = 0; i < changes; ++i) {
        covers.append(dir.filePath(QStringLiteral("cover%1.png").arg(i)));
        QImage photo(600, 600, QImage::Format_RGB32);
        quint32 seed = 2654435761u * (i + 1);
        for (int y = 0; y < photo.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 28);
                line[x] = qRgb((x / 3 + i * 9 + grain) & 255, (y / 3 + grain) & 255, ((x + y) / 6 + grain) & 255);
            }
        }
        photo.save(covers.last(), "PNG");
    }
    QFile coverFile(covers.first());
    coverFile.open(QIODevice::ReadOnly);
    const QByteArray coverBytes = coverFile.readAll();
    int round = 0;
    qint64 shown = 0;
    double commands = 0; // the bench's own CPU: its command to the player and the wait for the answer
    const auto change = [&](LoopWatch *watch) {
        const int i = round++ % changes;
        const double before = threadCpuMicroseconds();
        player.send(QStringLiteral("meta {\"xesam:title\":\"Track %1\",\"mpris:artUrl\":\"%2\"}")
                        .arg(round).arg(QUrl::fromLocalFile(covers[i]).toString()));
        commands += threadCpuMicroseconds() - before;
        // The bench itself waits for the player's acknowledgement above; only what follows is Nyro's.
        if (watch)
            watch->worst = 0;
        expectReached(waitFor([&] {
            return service.title() == QStringLiteral("Track %1").arg(round) && !service.artwork().isNull()
                && service.artwork().cacheKey() != shown;
        }), "the new cover");
        shown = service.artwork().cacheKey();
    };
    const double cpu = threadCpuMicroseconds();
    const double all = processCpuMicroseconds();
    for (int i = 0; i < changes; ++i)
        change(nullptr);
    const double benchCpu = commands / changes;
    const double mainCpu = (threadCpuMicroseconds() - cpu) / changes - benchCpu;
    const double allCpu = (processCpuMicroseconds() - all) / changes - benchCpu;
    double stall = 0;
    double stallCpu = 0;
    double idleStall = 0;
    {
        LoopWatch watch;
        waitFor([] { return false; }, 20);
        for (int i = 0; i < changes; ++i) {
            change(&watch);
            waitFor([] { return false; }, 5);
            if (watch.worst > stall) {
                stall = watch.worst;
                stallCpu = watch.worstCpu;
            }
        }
        // The same time with nothing to do, for comparison on a busy machine.
        watch.worst = 0;
        waitFor([] { return false; }, 300);
        idleStall = watch.worst;
    }
    out << "  track change with a new 600x600 PNG cover: " << QString::number(mainCpu, 'f', 1)
        << " us main-thread CPU, " << QString::number(allCpu, 'f', 1)
        << " us CPU in all threads per change (D-Bus, file, decoding); longest main-thread stall "
        << QString::number(stall, 'f', 2) << " ms, " << QString::number(stallCpu, 'f', 2)
        << " ms of it the main thread's own CPU (" << QString::number(idleStall, 'f', 2) << " ms idle); "
        << "not counted: the bench's own command to the player, " << QString::number(benchCpu, 'f', 1) << " us"
        << Qt::endl;
    const auto jpeg = [&](int side) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage(covers.first()).scaled(side, side).save(&buffer, "JPG", 90);
        return bytes;
    };
    for (const auto &[format, bytes] : {std::pair{"600 x 600 PNG", coverBytes}, std::pair{"600 x 600 JPEG", jpeg(600)},
                                        std::pair{"1600 x 1600 JPEG", jpeg(1600)}}) {
        out << "  decoding a " << format << " cover: " << QString::number(decodeMicroseconds(bytes, false), 'f', 1)
            << " us whole, " << QString::number(decodeMicroseconds(bytes, true), 'f', 1) << " us as the service does ("
            << NyroArtworkImage::decode(bytes).width() << " px)" << Qt::endl;
    }
    return 0;
}
