/*
 * Opens the camera library on first use and forwards two calls to functions looked up in it by
 * name. Both hasDefaultDevice() and makeSession() go through module(), which keeps the result for
 * later calls. After a failed attempt they answer false and a null session.
 */
#include "platform/linux/camera/NyroQtCameraDevices.h"

#include "platform/NyroModuleFile.h"

#include <QLibrary>
#include <cstdio>

NyroQtCameraDevices::NyroQtCameraDevices(QString moduleFile) : m_moduleFile(std::move(moduleFile)) {}

QString NyroQtCameraDevices::defaultModuleFile() { return NyroModuleFile::find(QStringLiteral("libnyro-camera.so")); }

const NyroQtCameraDevices::Module &NyroQtCameraDevices::module() const
{
    // An early return also completes the call_once, so a failed load is not tried again by this
    // object.
    std::call_once(m_once, [this] {
        m_loaded = true;
        if (m_moduleFile.isEmpty()) {
            std::fprintf(stderr, "nyro: the camera library is not installed with this program\n");
            return;
        }
        // Kept loaded for the life of the process: Qt Multimedia's threads and types live in it.
        QLibrary library(m_moduleFile);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        Module found;
        // The first resolve() loads the library. Names and signatures must match the extern "C"
        // declarations in NyroQtCameraSession.h; the casts would hide a mismatch.
        found.hasDefaultDevice = reinterpret_cast<bool (*)()>(library.resolve("nyroCameraHasDefaultDevice"));
        found.makeSession = reinterpret_cast<NyroCameraSession *(*)()>(library.resolve("nyroCameraMakeSession"));
        if (!found.hasDefaultDevice || !found.makeSession) {
            std::fprintf(stderr, "nyro: cannot load %s: %s\n", qPrintable(m_moduleFile),
                         qPrintable(library.errorString()));
            return;
        }
        // Stored only when both functions were found, so callers see both pointers or neither.
        m_module = found;
    });
    return m_module;
}

bool NyroQtCameraDevices::moduleLoaded() const { return m_loaded; }

bool NyroQtCameraDevices::hasDefaultDevice() const
{
    const Module &m = module();
    return m.hasDefaultDevice && m.hasDefaultDevice();
}

std::unique_ptr<NyroCameraSession> NyroQtCameraDevices::makeSession()
{
    const Module &m = module();
    // The library hands over a raw pointer the caller owns; it is wrapped at once.
    return std::unique_ptr<NyroCameraSession>(m.makeSession ? m.makeSession() : nullptr);
}
