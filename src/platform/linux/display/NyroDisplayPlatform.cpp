#include "platform/linux/display/NyroDisplayPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QOpenGLContext>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <wayland-client.h>

namespace NyroDisplayPlatform {

namespace {
bool nativeWayland = false;
bool offered = false;

// Qt's choice of how Wayland windows get their buffers, and what the session had set for it.
constexpr const char *bufferIntegrationVariable = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
std::optional<QByteArray> sessionBufferIntegration;
QtMessageHandler handlerBeforeQuiet = nullptr;

// Qt says it found no buffer integration by the name asked for, which is what was meant.
void quietAboutBufferIntegration(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "qt.qpa.wayland") == 0
        && message.contains(QLatin1String("client buffer integration")))
        return;
    if (handlerBeforeQuiet)
        handlerBeforeQuiet(type, context, message);
}

// The folder holding wayland-shell-integration/ with our plugin: beside the program in the build tree,
// under the library folder once installed.
QString pluginRoot()
{
    const QDir programDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    const QString file = QStringLiteral("wayland-shell-integration/libnyro-layer-shell.so");
    for (const QString &root : {programDir.filePath(QStringLiteral("plugins")),
                                programDir.filePath(QStringLiteral("../" NYRO_INSTALL_LIBDIR "/nyro/plugins"))}) {
        if (QFileInfo::exists(root + QLatin1Char('/') + file))
            return QDir::cleanPath(root);
    }
    return {};
}

// Qt's own Wayland platform and xdg-shell, which Debian ships apart (qt6-wayland).
bool qtWaylandInstalled()
{
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    return QFileInfo::exists(plugins + QStringLiteral("/platforms/libqwayland-generic.so"))
        && QFileInfo::exists(plugins + QStringLiteral("/wayland-shell-integration/libxdg-shell.so"));
}

void onGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0)
        *static_cast<bool *>(data) = true;
}
void onGlobalRemoved(void *, wl_registry *, uint32_t) {}
} // namespace

bool compositorOffersLayerShell()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    bool offered = false;
    static const wl_registry_listener listener{onGlobal, onGlobalRemoved};
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

void choose(bool forceXWayland)
{
    nativeWayland = offered = false;
    if (qgetenv("WAYLAND_DISPLAY").isEmpty())
        return;
    const QString root = pluginRoot();
    offered = !root.isEmpty() && qtWaylandInstalled() && compositorOffersLayerShell();
    if (!offered || forceXWayland || qgetenv(forceXWaylandVariable) == "1")
        return;
    nativeWayland = true;
    QCoreApplication::addLibraryPath(root);
    // Qt's own xdg-shell comes next, for programs we start that inherit the variable.
    qputenv("QT_WAYLAND_SHELL_INTEGRATION", "nyro-layer-shell;xdg-shell");
    // Qt would put every top-level window at its screen's corner, where the compositor places it as it
    // likes; the panel is where Nyro puts it (the compositor centres it at the top too), and the pointer's
    // position is worked out from there.
    qputenv("QT_WAYLAND_DISABLE_FIXED_POSITIONS", "1");
    // Nyro draws with the raster engine alone, into shared memory. Qt's EGL buffer integration, loaded
    // otherwise, maps EGL, Mesa's drivers and LLVM: some 50 MB resident for nothing. No integration goes
    // by this name, so Qt settles on none.
    if (qEnvironmentVariableIsSet(bufferIntegrationVariable))
        sessionBufferIntegration = qgetenv(bufferIntegrationVariable);
    qputenv(bufferIntegrationVariable, "nyro-raster-only");
}

void started()
{
    if (!nativeWayland)
        return;
    // Read while the application object was made; programs we start keep Qt's usual placement.
    qunsetenv("QT_WAYLAND_DISABLE_FIXED_POSITIONS");
    // Qt reads the buffer integration's name when first asked what OpenGL it has: asked now, it has its
    // answer for good, and programs we start choose their own.
    handlerBeforeQuiet = qInstallMessageHandler(quietAboutBufferIntegration);
    QOpenGLContext::supportsThreadedOpenGL();
    qInstallMessageHandler(handlerBeforeQuiet);
    if (sessionBufferIntegration)
        qputenv(bufferIntegrationVariable, *sessionBufferIntegration);
    else
        qunsetenv(bufferIntegrationVariable);
}

bool isNativeWayland() { return nativeWayland; }

bool nativeWaylandOffered() { return offered; }

bool settingsAskForXWayland(const QString &settingsPath)
{
    // Read on its own, before Qt starts: the settings proper are loaded later, with the store. Values of
    // the earlier form are wrapped in their kind.
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(useXWaylandKey));
    return value.isBool() ? value.toBool() : value.toObject().value(QLatin1String("bool")).toBool();
}

QByteArray chosen() { return nativeWayland ? QByteArrayLiteral("wayland") : QByteArrayLiteral("xcb"); }

QList<QByteArray> qtArguments() { return {QByteArrayLiteral("-platform"), chosen()}; }

namespace {
PluginGuard::Sentence guardedSentence = nullptr;
QtMessageHandler previousHandler = nullptr;

void guardHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // Qt gives up only when no platform plugin could be made; it would abort right after this.
        const QByteArray line = (guardedSentence ? guardedSentence() : message).toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (context.category && qstrcmp(context.category, "qt.qpa.plugin") == 0)
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

PluginGuard::PluginGuard(Sentence sentence)
{
    guardedSentence = sentence;
    m_previous = qInstallMessageHandler(guardHandler);
    previousHandler = m_previous;
}

PluginGuard::~PluginGuard()
{
    qInstallMessageHandler(m_previous);
    guardedSentence = nullptr;
    previousHandler = nullptr;
}

} // namespace NyroDisplayPlatform
