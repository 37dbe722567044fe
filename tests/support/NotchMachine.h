#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

// A machine for the notch probe: a device tree and a sysfs as folder trees, as an Apple-silicon MacBook
// under Asahi Linux shows them. Give the probe (or Nyro, through NYRO_DEVICE_TREE and NYRO_SYSFS) its
// roots.
class NotchMachine {
public:
    struct Model {
        QByteArray compatible; // NUL-separated, as the device tree holds it
        QByteArray model;
        int rows = 0;          // written as apple,notch-height; 0 writes none
        QByteArray showNotch;  // the driver parameter's content; empty writes none
        QByteArray module = "appledrm";
    };

    // The 14-inch MacBook Pro as the kernel shows it with the notch rows given back.
    static Model pro14(const QByteArray &showNotch = "Y\n")
    {
        return {QByteArrayLiteral("apple,j314s\0apple,t6000\0apple,arm-platform\0"),
                QByteArrayLiteral("Apple MacBook Pro (14-inch, M1 Pro, 2021)\0"), 74, showNotch};
    }
    // A plain PC: no device tree at all.
    static Model pc() { return {}; }

    explicit NotchMachine(const Model &model) { write(model); }

    QString deviceTree() const { return m_dir.filePath(QStringLiteral("proc/device-tree")); }
    QString sysfs() const { return m_dir.filePath(QStringLiteral("sys")); }
    // Writes a file under the machine's root, making its folders.
    bool put(const QString &path, const QByteArray &content) const
    {
        const QString full = m_dir.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }

private:
    void write(const Model &model)
    {
        QDir().mkpath(deviceTree());
        QDir().mkpath(sysfs());
        if (!model.compatible.isEmpty())
            put(QStringLiteral("proc/device-tree/compatible"), model.compatible);
        if (!model.model.isEmpty())
            put(QStringLiteral("proc/device-tree/model"), model.model);
        if (model.rows > 0) {
            const QByteArray node = "/soc/dcp@38bc00000";
            put(QStringLiteral("proc/device-tree/aliases/dcp"), node + '\0');
            char height[4];
            qToBigEndian<quint32>(quint32(model.rows), height);
            put(QStringLiteral("proc/device-tree") + QString::fromLatin1(node) + QStringLiteral("/apple,notch-height"),
                QByteArray(height, 4));
        }
        if (!model.showNotch.isEmpty())
            put(QStringLiteral("sys/module/%1/parameters/show_notch").arg(QString::fromLatin1(model.module)), model.showNotch);
    }

    QTemporaryDir m_dir;
};
