// The window controller's file-drag handlers: a file drag reaching the panel opens it on the Shelf
// tab and freezes the hover machine until the drag is dropped, leaves, or ends.
#include "panel/NyroWindowController.h"

#include "core/NyroStore.h"
#include "panel/NyroFileDropHostingView.h"
#include "panel/NyroPanel.h"
#include "platform/NyroLocalFile.h"

#include <QTimer>

using namespace NyroPanelGeometry;

void NyroWindowController::handleFileDragEntered()
{
    // Every update of the drag lands here; after the first one it only keeps the exit timer away.
    m_dragExitTimer->stop();
    if (m_store->isReceivingFiles())
        return;

    m_autoOpenedForFileDrag = !m_store->expanded();
    m_store->setIsReceivingFiles(true);
    m_store->setSelectedTab(NyroTab::shelf);
    m_store->setPreview(false);
    m_mouseLeftAt.reset();
    if (m_store->expanded())
        return;

    // At once, without animation: the drop screen must be under the pointer now.
    m_store->setPreview(false);
    m_store->setExpanded(true);
    updateFrame(false);
    m_lastPresentation = presentation();
    bringToFront();
}

void NyroWindowController::handleFileDragExited()
{
    m_dragExitTimer->stop();
    m_dragExitTimer->start();
}

void NyroWindowController::onDragExitTimer()
{
    finishFileDrag(false);
    // X11 never tells a drop target that a drag it once saw has ended elsewhere. While the pointer
    // lingers at the panel's edge the drag counts as still here, so look again until it has gone.
    if (m_store->isReceivingFiles() && !m_hosting->isFileDragOver())
        m_dragExitTimer->start();
}

void NyroWindowController::finishFileDrag(bool force)
{
    if (!m_store->isReceivingFiles())
        return;

    if (isNearPanelForFileDrag(pointer(), m_panel->geometry())) {
        // Still at the panel: a late exit keeps the drop screen, the end of the drag leaves it open.
        if (!force)
            return;
        m_store->setIsReceivingFiles(false);
    } else {
        m_store->setIsReceivingFiles(false);
        if (m_autoOpenedForFileDrag && !m_store->pinned())
            collapse();
    }
    m_autoOpenedForFileDrag = false;
}

bool NyroWindowController::handleFilesDropped(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        const auto path = NyroLocalFile::path(url);
        if (path && NyroLocalFile::exists(*path))
            paths.append(*path);
    }
    // Nothing usable: refuse, and let the end of the drag clear the drop screen.
    if (paths.isEmpty())
        return false;

    m_dragExitTimer->stop();
    m_store->addFiles(paths);
    m_store->setSelectedTab(NyroTab::shelf);
    m_store->setIsReceivingFiles(false);
    m_autoOpenedForFileDrag = false;
    m_mouseLeftAt.reset();
    if (!m_store->expanded())
        setExpanded(true);
    m_detailOpenedAt = now();
    return true;
}
