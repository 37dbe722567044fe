#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace NyroLocalFile {

// The absolute path on this machine that a file URL names: none for another scheme, another host, or
// a relative path. "file://localhost/…" names this machine too, though Qt reads its host as a share.
std::optional<QString> path(const QUrl &url);

} // namespace NyroLocalFile
