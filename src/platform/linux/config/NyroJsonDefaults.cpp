#include "platform/linux/config/NyroJsonDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QJsonArray>
#include <QTimer>
#include <cmath>

namespace {
const QString dataTag = QStringLiteral("data");

// A whole number as JSON can hold it exactly.
std::optional<qint64> wholeNumber(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) <= 9007199254740992.0)
        return qint64(d);
    return std::nullopt;
}

// The form earlier versions wrote, every value wrapped in its kind: {"bool": true}, {"data": "<Base64>"}.
std::optional<NyroDefaultsValue> decodeTagged(const QJsonObject &object)
{
    if (object.size() != 1)
        return std::nullopt;
    const QString kind = object.constBegin().key();
    const QJsonValue value = object.constBegin().value();
    if (kind == u"bool" && value.isBool())
        return value.toBool();
    if (kind == u"integer" && value.isDouble()) {
        if (const auto whole = wholeNumber(value.toDouble()))
            return *whole;
        return std::nullopt;
    }
    if (kind == u"double" && value.isDouble())
        return value.toDouble();
    if (kind == u"string" && value.isString())
        return value.toString();
    if (kind == dataTag && value.isString()) {
        const auto result = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        if (result)
            return *result;
    }
    return std::nullopt;
}

bool looksTagged(const QJsonObject &object)
{
    static const QStringList tags = {QStringLiteral("bool"), QStringLiteral("integer"), QStringLiteral("double"),
                                     QStringLiteral("string"), dataTag};
    return object.size() == 1 && tags.contains(object.constBegin().key());
}

// Plain JSON as a person writes it: true, 240, "text"; lists and records (JSON arrays and objects) are
// the bytes of their JSON. Whole numbers read as integers, since JSON has only one kind of number.
std::optional<NyroDefaultsValue> decode(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double:
        if (const auto whole = wholeNumber(value.toDouble()))
            return *whole;
        return value.toDouble();
    case QJsonValue::String: return value.toString();
    case QJsonValue::Array: return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    case QJsonValue::Object:
        if (looksTagged(value.toObject()))
            return decodeTagged(value.toObject());
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    default: return std::nullopt;
    }
}

QJsonValue encode(const NyroDefaultsValue &value)
{
    return std::visit(
        [](const auto &v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> || std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, qint64>)
                return double(v);
            else {
                // Bytes that are a JSON list or record go in as JSON, readable and editable; any other
                // bytes keep the wrapped Base64 form.
                const QJsonDocument document = QJsonDocument::fromJson(v);
                if (document.isArray())
                    return document.array();
                if (document.isObject() && !looksTagged(document.object()))
                    return document.object();
                return QJsonObject{{dataTag, QString::fromLatin1(v.toBase64())}};
            }
        },
        value);
}

// What identifies the file as last read or written, to notice a change made by hand.
NyroJsonDefaults::DiskStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}
} // namespace

NyroJsonDefaults::NyroJsonDefaults(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{
    load();
    // While writes fail, the newest state is tried again now and then, without waiting for a change.
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (m_dirty && !m_writeRunning)
            startBackgroundWrite();
    });
}

NyroJsonDefaults::~NyroJsonDefaults()
{
    if (m_writerThread) {
        m_writerThread->quit();
        m_writerThread->wait();
        delete m_writerHost;
        delete m_writerThread;
    }
    if (m_dirty)
        sync();
}

QString NyroJsonDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/nyro/defaults.json");
}

std::optional<QJsonObject> NyroJsonDefaults::readFile() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void NyroJsonDefaults::setUnreadableFileAside()
{
    // Keep the unreadable file for the user; the next save writes a fresh one beside it.
    QString aside = m_path + QStringLiteral(".unreadable");
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".unreadable-%1").arg(n);
    if (QFile::rename(m_path, aside)) {
        m_setAsidePath = aside;
        qWarning().noquote() << QStringLiteral("NYRO: settings file could not be read; kept as %1").arg(aside);
    } else {
        qWarning().noquote() << QStringLiteral("NYRO: settings file could not be read: %1").arg(m_path);
    }
}

void NyroJsonDefaults::take(const QString &key, const QJsonValue &value)
{
    m_values.remove(key);
    m_unknown.remove(key);
    if (const auto decoded = decode(value))
        m_values.insert(key, *decoded);
    else
        m_unknown.insert(key, value);
}

void NyroJsonDefaults::load()
{
    if (!QFile::exists(m_path))
        return;
    const std::optional<QJsonObject> root = readFile();
    if (!root) {
        setUnreadableFileAside();
        return;
    }
    for (auto it = root->constBegin(); it != root->constEnd(); ++it)
        take(it.key(), it.value());
    m_diskStamp = stampOf(m_path);
}

void NyroJsonDefaults::mergeChangesOnDisk()
{
    if (stampOf(m_path) == m_diskStamp)
        return;
    if (!QFile::exists(m_path))
        return; // removed by hand: what is in force is written anew
    const std::optional<QJsonObject> root = readFile();
    if (!root) {
        setUnreadableFileAside();
        return;
    }
    // Someone edited the file while Nyro ran: their values stand, except for the keys Nyro itself changed
    // since it last wrote.
    for (auto it = root->constBegin(); it != root->constEnd(); ++it) {
        if (!m_changedKeys.contains(it.key()))
            take(it.key(), it.value());
    }
    const QStringList inForce = m_values.keys() + m_unknown.keys();
    for (const QString &key : inForce) {
        if (!root->contains(key) && !m_changedKeys.contains(key)) {
            m_values.remove(key);
            m_unknown.remove(key);
        }
    }
}

std::optional<NyroDefaultsValue> NyroJsonDefaults::object(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void NyroJsonDefaults::setObject(const QString &key, const NyroDefaultsValue &value)
{
    m_unknown.remove(key);
    m_values.insert(key, value);
    scheduleWrite();
    m_changedKeys.insert(key, m_generation);
}

void NyroJsonDefaults::remove(const QString &key)
{
    m_unknown.remove(key);
    m_values.remove(key);
    scheduleWrite();
    m_changedKeys.insert(key, m_generation);
}

void NyroJsonDefaults::scheduleWrite()
{
    m_dirty = true;
    ++m_generation;
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_writeScheduled = false;
        if (m_dirty && !m_writeRunning)
            startBackgroundWrite();
    });
}

void NyroJsonDefaults::startBackgroundWrite()
{
    if (!m_writerThread) {
        m_writerThread = new QThread;
        m_writerThread->setObjectName(QStringLiteral("nyro-settings"));
        m_writerHost = new QObject;
        m_writerHost->moveToThread(m_writerThread);
        m_writerThread->start();
    }
    // A look at the file's size and time; it is read only when someone changed it by hand.
    mergeChangesOnDisk();
    m_writeRunning = true;
    m_runningGeneration = m_generation;
    // The copies share their data with the live values until the next change; the thread only reads them.
    QMetaObject::invokeMethod(
        m_writerHost,
        [this, values = m_values, unknown = m_unknown, generation = m_generation] {
            const std::optional<DiskStamp> stamp = write(values, unknown, generation);
            QMetaObject::invokeMethod(
                this, [this, stamp, generation] { backgroundWriteFinished(stamp, generation); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void NyroJsonDefaults::backgroundWriteFinished(const std::optional<DiskStamp> &stamp, quint64 generation)
{
    m_writeRunning = false;
    if (stamp)
        written(*stamp, generation);
    setSaveFailing(!stamp);
    if (m_writtenGeneration >= m_generation) {
        m_dirty = false;
        return;
    }
    // Changed while the write ran: the newest state goes next. A failed write is tried again shortly.
    if (m_generation > m_runningGeneration && !m_writeScheduled)
        startBackgroundWrite();
    else if (!stamp)
        m_retry->start(m_retryMs);
}

void NyroJsonDefaults::setSaveFailing(bool failing)
{
    if (failing == m_saveFailing)
        return;
    m_saveFailing = failing;
    if (m_saveStateHandler)
        m_saveStateHandler();
}

void NyroJsonDefaults::written(const DiskStamp &stamp, quint64 generation)
{
    m_diskStamp = stamp;
    m_changedKeys.removeIf([generation](const QHash<QString, quint64>::iterator it) { return it.value() <= generation; });
}

void NyroJsonDefaults::flush()
{
    // A write on the thread may be under way; sync() writes the newest state after it, under the same
    // lock, and a late answer from the thread then finds nothing left to do.
    if (m_dirty)
        sync();
}

bool NyroJsonDefaults::sync()
{
    mergeChangesOnDisk();
    const std::optional<DiskStamp> stamp = write(m_values, m_unknown, m_generation);
    setSaveFailing(!stamp);
    if (!stamp) {
        if (m_retry)
            m_retry->start(m_retryMs);
        return false;
    }
    written(*stamp, m_generation);
    m_dirty = false;
    return true;
}

std::optional<NyroJsonDefaults::DiskStamp> NyroJsonDefaults::write(const Values &values, const Unknown &unknown,
                                                                   quint64 generation)
{
    QMutexLocker lock(&m_fileMutex);
    if (generation < m_writtenGeneration)
        return stampOf(m_path); // a newer state is on disk already
    QJsonObject root;
    for (auto it = unknown.constBegin(); it != unknown.constEnd(); ++it)
        root.insert(it.key(), it.value());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        root.insert(it.key(), encode(it.value()));

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("NYRO: settings could not be saved: %1").arg(file.errorString());
        return std::nullopt;
    }
    // Every byte must be on its way to the disk before the rename: a short file put in place of a whole
    // one would lose every setting. A buffered write that failed shows only at flush().
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        qWarning().noquote() << QStringLiteral("NYRO: settings could not be saved: %1").arg(file.errorString());
        file.cancelWriting();
        return std::nullopt;
    }
    if (!file.commit()) {
        qWarning().noquote() << QStringLiteral("NYRO: settings could not be saved: %1").arg(file.errorString());
        return std::nullopt;
    }
    m_writtenGeneration = generation;
    return stampOf(m_path);
}
