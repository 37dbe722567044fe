#pragma once

#include <QByteArray>
#include <QFile>

// Whether a library whose file name contains `name` is mapped into this process.
inline bool libraryMapped(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
