#include "platform/linux/camera/NyroQtCameraSession.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

namespace {

// A preview needs no more than a mid-sized picture; the smallest format at least this wide keeps the
// conversion of every picture cheap.
constexpr int previewWidth = 640;

QCameraFormat previewFormat(const QCameraDevice &device)
{
    QCameraFormat smallestWide; // the smallest at least previewWidth wide
    QCameraFormat widest;       // for cameras that offer nothing that wide
    for (const QCameraFormat &format : device.videoFormats()) {
        const int width = format.resolution().width();
        if (width >= previewWidth && (smallestWide.isNull() || width < smallestWide.resolution().width()))
            smallestWide = format;
        if (widest.isNull() || width > widest.resolution().width())
            widest = format;
    }
    return smallestWide.isNull() ? widest : smallestWide;
}

class QtCameraSession : public NyroCameraSession {
public:
    ~QtCameraSession() override
    {
        // Let go of the device before the session and the sink it feeds go away.
        stop();
        m_session.setCamera(nullptr);
        m_session.setVideoSink(nullptr);
    }

    bool configure() override
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull())
            return false;
        auto camera = std::make_unique<QCamera>(device);
        if (camera->error() != QCamera::NoError)
            return false;
        if (const QCameraFormat format = previewFormat(device); !format.isNull())
            camera->setCameraFormat(format);
        m_camera = std::move(camera);
        m_session.setCamera(m_camera.get());
        m_session.setVideoSink(&m_sink);
        return true;
    }

    // What was last asked, not what the device reports yet: a camera still waking up must be
    // stopped by a stop that comes right after the start.
    bool isRunning() const override { return m_running; }

    void start() override
    {
        if (!m_camera)
            return;
        m_camera->start();
        m_running = true;
    }

    void stop() override
    {
        if (m_camera)
            m_camera->stop();
        m_running = false;
    }

    void setFrameHandler(std::function<void(const QImage &)> handler) override
    {
        QObject::disconnect(&m_sink, nullptr, nullptr, nullptr);
        // Converted here, on the device's thread, so that the panel's thread only draws the picture.
        if (handler)
            QObject::connect(
                &m_sink, &QVideoSink::videoFrameChanged, &m_sink,
                [handler = std::move(handler)](const QVideoFrame &frame) { handler(frame.toImage()); },
                Qt::DirectConnection);
    }

private:
    QVideoSink m_sink;
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    bool m_running = false;
};

} // namespace

bool nyroCameraHasDefaultDevice() { return !QMediaDevices::defaultVideoInput().isNull(); }

NyroCameraSession *nyroCameraMakeSession() { return new QtCameraSession(); }
