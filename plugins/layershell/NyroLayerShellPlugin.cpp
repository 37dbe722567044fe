/*
 * Makes the layer-shell integration loadable as a Qt Wayland plugin, whatever key is requested.
 */
#include "NyroLayerShellIntegration.h"

#include <QtWaylandClient/private/qwaylandshellintegrationplugin_p.h>

class NyroLayerShellPlugin : public QtWaylandClient::QWaylandShellIntegrationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandShellIntegrationFactoryInterface_iid FILE "nyro-layer-shell.json")
public:
    QtWaylandClient::QWaylandShellIntegration *create(const QString &, const QStringList &) override
    {
        // Not usable until initialize() succeeds: createShellSurface() dereferences the xdg-shell
        // integration made there.
        return new NyroLayerShellIntegration;
    }
};

#include "NyroLayerShellPlugin.moc"
