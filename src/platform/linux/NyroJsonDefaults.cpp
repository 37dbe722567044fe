/*
 * Keeps tagged settings in two in-memory hashes, one for entries it can decode and one for those
 * it cannot, and mirrors both to a JSON file. A change raises a generation counter and arms a
 * zero-delay timer; when that fires, copies of both hashes go to a writer thread, which commits
 * them and queues a completion call back to the object's own thread. sync() and the destructor
 * share the same write step on the calling thread. The generations let that step skip a state
 * older than the one on disk, and let the completion tell whether anything changed meanwhile.
 */
#include "platform/linux/NyroJsonDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>

namespace {
std::optional<NyroDefaultsValue> decode(const QJsonValue &tagged)
{
    // An entry is understood only as an object with exactly one member, whose name is the kind.
    // {"bool": 1} or {"integer": 2.5} gives nullopt, and load() then keeps the entry among the
    // unknown ones.
    if (!tagged.isObject() || tagged.toObject().size() != 1)
        return std::nullopt;
    const QJsonObject object = tagged.toObject();
    const QString kind = object.constBegin().key();
    const QJsonValue value = object.constBegin().value();
    if (kind == u"bool" && value.isBool())
        return value.toBool();
    if (kind == u"integer" && value.isDouble()) {
        const double d = value.toDouble();
        // The number is read as a double, which holds whole numbers exactly up to 2^53 =
        // 9007199254740992. The checks come before the cast because converting a non-finite or
        // out-of-range double to qint64 is undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) <= 9007199254740992.0)
            return qint64(d);
        return std::nullopt;
    }
    if (kind == u"double" && value.isDouble())
        return value.toDouble();
    if (kind == u"string" && value.isString())
        return value.toString();
    if (kind == u"data" && value.isString()) {
        // A stray character fails the whole decoding instead of being skipped, so a damaged entry
        // is written back as it was.
        const auto result = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        if (result)
            return *result;
    }
    return std::nullopt;
}

QJsonValue encode(const NyroDefaultsValue &value)
{
    return std::visit(
        [](const auto &v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return QJsonObject{{QStringLiteral("bool"), v}};
            else if constexpr (std::is_same_v<T, qint64>)
                return QJsonObject{{QStringLiteral("integer"), double(v)}};
            else if constexpr (std::is_same_v<T, double>)
                return QJsonObject{{QStringLiteral("double"), v}};
            else if constexpr (std::is_same_v<T, QString>)
                return QJsonObject{{QStringLiteral("string"), v}};
            else
                return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(v.toBase64())}};
        },
        value);
}
} // namespace

NyroJsonDefaults::NyroJsonDefaults(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{
    load();
}

NyroJsonDefaults::~NyroJsonDefaults()
{
    if (m_writerThread) {
        // wait() returns only once a running write has ended, so the thread no longer uses this
        // object's members. The host goes after that, since a QObject must not be deleted while
        // its thread may be delivering events to it.
        m_writerThread->quit();
        m_writerThread->wait();
        delete m_writerHost;
        delete m_writerThread;
    }
    // Only the completion call or sync() clears m_dirty, so a write dropped by quit(), or one
    // whose completion was never delivered, is made good here.
    if (m_dirty)
        sync();
}

QString NyroJsonDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/nyro/defaults.json");
}

void NyroJsonDefaults::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    QJsonParseError error{};
    QJsonDocument document;
    bool readable = file.open(QIODevice::ReadOnly);
    if (readable) {
        document = QJsonDocument::fromJson(file.readAll(), &error);
        readable = error.error == QJsonParseError::NoError && document.isObject();
        file.close();
    }
    if (!readable) {
        // Keep the unreadable file for the user; the next save writes a fresh one beside it.
        QString aside = m_path + QStringLiteral(".unreadable");
        // Takes the first free name: with .unreadable and .unreadable-1 present, the loop ends at
        // .unreadable-2 and both earlier copies survive.
        for (int n = 1; QFileInfo::exists(aside); ++n)
            aside = m_path + QStringLiteral(".unreadable-%1").arg(n);
        if (QFile::rename(m_path, aside)) {
            m_setAsidePath = aside;
            qWarning().noquote() << QStringLiteral("NYRO: settings file could not be read; kept as %1").arg(aside);
        } else {
            qWarning().noquote() << QStringLiteral("NYRO: settings file could not be read: %1").arg(m_path);
        }
        return;
    }
    const QJsonObject root = document.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (const auto value = decode(it.value()))
            m_values.insert(it.key(), *value);
        else
            m_unknown.insert(it.key(), it.value());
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
}

void NyroJsonDefaults::remove(const QString &key)
{
    // An entry of unknown shape has to go too, or write() would put it back in the file under this
    // key.
    m_unknown.remove(key);
    m_values.remove(key);
    scheduleWrite();
}

void NyroJsonDefaults::scheduleWrite()
{
    m_dirty = true;
    // Counts changes even while a timer is pending: ten changes in one turn raise it by ten and
    // lead to one write.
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
        // The host does no work itself; it gives queued calls a receiver living in the writer
        // thread, so they run there.
        m_writerHost->moveToThread(m_writerThread);
        m_writerThread->start();
    }
    m_writeRunning = true;
    m_runningGeneration = m_generation;
    // The copies share their data with the live values until the next change; the thread only reads them.
    QMetaObject::invokeMethod(
        m_writerHost,
        [this, values = m_values, unknown = m_unknown, generation = m_generation] {
            write(values, unknown, generation);
            // Queued back so that the dirty and running flags change only on this object's own
            // thread.
            QMetaObject::invokeMethod(this, &NyroJsonDefaults::backgroundWriteFinished, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void NyroJsonDefaults::backgroundWriteFinished()
{
    m_writeRunning = false;
    // If generation 5 was written and a change has since made it 6, the state stays dirty and the
    // next write starts below. If sync() wrote 6 in the meantime, there is nothing left to do.
    if (m_writtenGeneration >= m_generation) {
        m_dirty = false;
        return;
    }
    // Changed while the write ran: the newest state goes next. A failed write waits for the next change.
    if (m_generation > m_runningGeneration && !m_writeScheduled)
        startBackgroundWrite();
}

bool NyroJsonDefaults::sync()
{
    if (!write(m_values, m_unknown, m_generation))
        return false;
    m_dirty = false;
    return true;
}

bool NyroJsonDefaults::write(const Values &values, const Unknown &unknown, quint64 generation)
{
    QMutexLocker lock(&m_fileMutex);
    // sync() can overtake the thread: once it has committed generation 7, a waiting copy of
    // generation 6 is dropped and reported as success. An equal generation is written again.
    if (generation < m_writtenGeneration)
        return true; // a newer state is on disk already
    QJsonObject root;
    for (auto it = unknown.constBegin(); it != unknown.constEnd(); ++it)
        root.insert(it.key(), it.value());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        root.insert(it.key(), encode(it.value()));

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
    // leaves the previous settings in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("NYRO: settings could not be saved: %1").arg(file.errorString());
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qWarning().noquote() << QStringLiteral("NYRO: settings could not be saved: %1").arg(file.errorString());
        return false;
    }
    // Set only after a successful commit, so a failed write leaves m_dirty set.
    m_writtenGeneration = generation;
    return true;
}
