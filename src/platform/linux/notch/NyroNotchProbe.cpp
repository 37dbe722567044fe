#include "platform/linux/notch/NyroNotchProbe.h"

#include <QByteArrayList>
#include <QFile>
#include <QtEndian>

#include <array>
#include <cmath>

namespace {
// The notched models. The housing's width is published nowhere: macOS reports about 185 points at the
// Pros' default 2× scale, 370 pixels of their 254 ppi panels; the Airs' panels have 224 ppi and, by their
// notch rows (64 against 74), a housing of the same physical size, so 370 × 224 / 254 ≈ 326 pixels.
struct NotchedModel {
    std::array<const char *, 6> boards; // device-tree board names, without the chip variant's letter
    const char *modelText;              // how the device tree's model text names successors we don't list
    QSize fullMode;
    int widthPixels;
};

constexpr int proHousing = 370;
constexpr int airHousing = 326;

const std::array<NotchedModel, 4> models{{
    {{"j314", "j414", "j504", "j514"}, "MacBook Pro (14-inch", QSize(3024, 1964), proHousing},
    {{"j316", "j416", "j516"}, "MacBook Pro (16-inch", QSize(3456, 2234), proHousing},
    {{"j413", "j613"}, "MacBook Air (13-inch", QSize(2560, 1664), airHousing},
    {{"j415", "j615"}, "MacBook Air (15-inch", QSize(2880, 1864), airHousing},
}};

// Device-tree and sysfs files are a few bytes; anything larger is not what we look for.
constexpr qint64 largestFile = 4096;

std::optional<QByteArray> readSmall(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(largestFile + 1);
    if (bytes.size() > largestFile)
        return std::nullopt;
    return bytes;
}

// "apple,j314s" → "j314": the board without the letter for its chip (s, c, m).
QByteArray boardOf(const QByteArray &compatible)
{
    if (!compatible.startsWith("apple,j"))
        return {};
    QByteArray board = compatible.mid(6);
    while (!board.isEmpty() && !QChar::isDigit(uchar(board.back())))
        board.chop(1);
    return board;
}

const NotchedModel *modelOf(const QByteArray &compatible, const QString &modelText)
{
    for (const QByteArray &entry : compatible.split('\0')) {
        const QByteArray board = boardOf(entry);
        if (board.isEmpty())
            continue;
        for (const NotchedModel &model : models)
            for (const char *name : model.boards)
                if (name && board == name)
                    return &model;
    }
    for (const NotchedModel &model : models)
        if (modelText.contains(QLatin1String(model.modelText)))
            return &model;
    return nullptr;
}

// The node that aliases/dcp names, under the device-tree root; empty when the alias is not a plain
// absolute path inside the tree.
QString dcpNode(const QString &deviceTree)
{
    const auto alias = readSmall(deviceTree + QStringLiteral("/aliases/dcp"));
    if (!alias)
        return {};
    QByteArray path = *alias;
    while (path.endsWith('\0') || path.endsWith('\n'))
        path.chop(1);
    if (!path.startsWith('/') || path.contains('\0'))
        return {};
    for (const QByteArray &part : path.split('/'))
        if (part == "..")
            return {};
    return deviceTree + QString::fromLatin1(path);
}

// The driver's bool parameter reads "Y" or "N"; since Linux 6.18 in module appledrm, before in apple_dcp.
bool notchShown(const QString &sysfs)
{
    for (const char *module : {"appledrm", "apple_dcp"}) {
        const auto value = readSmall(sysfs + QStringLiteral("/module/%1/parameters/show_notch").arg(QLatin1String(module)));
        if (!value)
            continue;
        const QByteArray flag = value->trimmed();
        return flag == "Y" || flag == "y" || flag == "1";
    }
    return false;
}
} // namespace

std::optional<NyroBuiltInNotch> NyroNotchProbe::read(const QString &deviceTree, const QString &sysfs)
{
    const auto compatible = readSmall(deviceTree + QStringLiteral("/compatible"));
    if (!compatible)
        return std::nullopt;
    const QString modelText = QString::fromUtf8(readSmall(deviceTree + QStringLiteral("/model")).value_or(QByteArray()))
                                  .remove(QChar(0))
                                  .trimmed();
    const NotchedModel *model = modelOf(*compatible, modelText);
    if (!model)
        return std::nullopt;

    const QString node = dcpNode(deviceTree);
    if (node.isEmpty())
        return std::nullopt;
    const auto height = readSmall(node + QStringLiteral("/apple,notch-height"));
    if (!height || height->size() != 4)
        return std::nullopt;
    const quint32 rows = qFromBigEndian<quint32>(height->constData());
    // A notch takes a few dozen rows; more than a tenth of the panel is not one.
    if (rows == 0 || rows > quint32(model->fullMode.height() / 10))
        return std::nullopt;

    NyroBuiltInNotch notch;
    notch.model = modelText;
    notch.fullMode = model->fullMode;
    notch.rows = int(rows);
    notch.widthPixels = model->widthPixels;
    notch.shown = notchShown(sysfs);
    return notch;
}

std::optional<NyroBuiltInNotch> NyroNotchProbe::readMachine()
{
    const QString deviceTree = qEnvironmentVariable(deviceTreeVariable, QStringLiteral("/proc/device-tree"));
    const QString sysfs = qEnvironmentVariable(sysfsVariable, QStringLiteral("/sys"));
    return read(deviceTree, sysfs);
}

std::optional<double> NyroNotchProbe::builtInScale(const NyroBuiltInNotch &notch, const QRectF &frame)
{
    if (!notch.shown || !(frame.width() > 0) || !(frame.height() > 0))
        return std::nullopt;
    const double scale = notch.fullMode.width() / frame.width();
    // A logical size is whole points, so the height may be off by less than one point either way.
    if (scale < 1 || scale > 4 || std::abs(frame.height() * scale - notch.fullMode.height()) >= scale)
        return std::nullopt;
    return scale;
}

void NyroNotchProbe::apply(const std::optional<NyroBuiltInNotch> &notch, NyroScreenInfo &screen)
{
    if (!notch)
        return;
    const auto scale = builtInScale(*notch, screen.frame);
    if (!scale)
        return;
    const QRectF &frame = screen.frame;
    const double inset = notch->rows / *scale;
    const double housing = notch->widthPixels / *scale;
    const double strip = (frame.width() - housing) / 2.0;
    screen.safeAreaTopInset = inset;
    screen.auxiliaryTopLeftArea = QRectF(frame.left(), frame.top(), strip, inset);
    screen.auxiliaryTopRightArea = QRectF(frame.left() + strip + housing, frame.top(), strip, inset);
}
