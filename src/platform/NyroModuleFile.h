#pragma once

#include <QString>

// The libraries that Nyro loads only when they are needed (the camera, the network).
namespace NyroModuleFile {
// `name` under plugins/ beside the program (or one folder up) in the build tree, or under the library
// folder's nyro/plugins once installed; empty when none holds it.
QString find(const QString &name);
} // namespace NyroModuleFile
