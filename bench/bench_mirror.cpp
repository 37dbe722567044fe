// Figures for the Mirror tab.
//   leave to release:  destroying the tab's view until the camera session is stopped and freed, with a
//                      stand-in camera (target < 1000 ms: the camera light goes off within a second)
//   real camera:       tab shown to first picture with this machine's default camera, where one exists
//   preview frame:     drawing one 640 × 480 picture into the 315 × 207 box (target < 4 ms); the
//                      conversion from the device's format is done on the device's thread
#include "BenchWaits.h"
#include "core/NyroStore.h"
#include "FakeCameraDevices.h"
#include "mirror/NyroCameraManager.h"
#include "mirror/NyroCameraPreview.h"
#include "mirror/NyroMirrorView.h"
#include "NyroTestPlatform.h"
#include "platform/linux/camera/NyroQtCameraDevices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <cstdio>

namespace {
template <typename Done>
bool waitFor(Done &&done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void leaveToRelease()
{
    NyroTestPlatform env;
    auto cameras = std::make_shared<FakeCameraDevices>();
    NyroPlatform platform = env.platform();
    platform.cameras = cameras;
    NyroStore store(platform);
    double total = 0;
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        const int releasedBefore = int(cameras->log.all().count(QStringLiteral("release")));
        auto view = std::make_unique<NyroMirrorView>(&store);
        view->show();
        expectReached(waitFor([&] { return cameras->log.all().count(QStringLiteral("start")) > i; }), "start");
        QElapsedTimer timer;
        timer.start();
        view.reset();
        expectReached(waitFor([&] { return cameras->log.all().count(QStringLiteral("release")) > releasedBefore; }),
                      "release");
        total += timer.nsecsElapsed() / 1e6;
    }
    std::printf("leave to release (stand-in camera): %.2f ms (target < 1000 ms)\n", total / rounds);
}

void realCamera()
{
    auto devices = std::make_shared<NyroQtCameraDevices>(QStringLiteral(NYRO_BINARY_DIR "/plugins/libnyro-camera.so"));
    if (!devices->hasDefaultDevice()) {
        std::printf("real camera: none on this machine\n");
        return;
    }
    QElapsedTimer timer;
    timer.start();
    auto manager = std::make_unique<NyroCameraManager>(devices);
    bool pictured = false;
    QObject::connect(manager.get(), &NyroCameraManager::frameArrived, [&pictured] { pictured = true; });
    manager->start();
    expectReached(waitFor([&] { return pictured; }, 10000), "first picture");
    std::printf("real camera, shown to first picture: %.0f ms\n", timer.nsecsElapsed() / 1e6);
}

void previewFrame()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    NyroCameraPreview preview;
    preview.resize(315, 207);
    QImage target(preview.size(), QImage::Format_ARGB32_Premultiplied);
    const int rounds = 300;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        preview.showImage(picture.copy()); // a new picture each time, as the camera sends
        preview.render(&target);
    }
    std::printf("preview frame: %.3f ms (target < 4 ms)\n", timer.nsecsElapsed() / 1e6 / rounds);
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    leaveToRelease();
    previewFrame();
    realCamera();
    return 0;
}
