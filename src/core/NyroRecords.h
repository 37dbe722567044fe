#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <array>
#include <optional>

// The panel's tabs, in tab-bar order.
enum class NyroTab { media, shelf, clipboard, notes, tasks, focus, calendar, downloads, mirror, settings };

namespace NyroTabs {
inline constexpr std::array<NyroTab, 10> allCases = {
    NyroTab::media, NyroTab::shelf, NyroTab::clipboard, NyroTab::notes, NyroTab::tasks,
    NyroTab::focus, NyroTab::calendar, NyroTab::downloads, NyroTab::mirror, NyroTab::settings};

// The English title, also the lookup key of the translated title and the tab's identity.
QString rawValue(NyroTab tab);
inline QString id(NyroTab tab) { return rawValue(tab); }
// Symbol name in the design's vocabulary; the symbol table turns it into a glyph.
QString symbol(NyroTab tab);
// Exact, case-sensitive match of a raw value.
std::optional<NyroTab> fromRawValue(const QString &raw);
} // namespace NyroTabs

// Canonical 36-character upper-case text of a UUID, as stored.
QString nyroUuidText(const QUuid &id);

// One shelf entry: a reference to a file somewhere on disk.
struct NyroFile {
    QUuid id = QUuid::createUuid();
    QString path;

    QUrl url() const { return QUrl::fromLocalFile(path); }
    QString name() const;
    bool operator==(const NyroFile &) const = default;
};

struct NyroTask {
    QUuid id = QUuid::createUuid();
    QString title;
    bool done = false;

    bool operator==(const NyroTask &) const = default;
};

struct NyroEvent {
    QString id;
    QString name;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    QString location;

    bool operator==(const NyroEvent &) const = default;
};

struct NyroDownload {
    QString path;
    QString name;
    QDateTime date;
    bool isPartial = false;

    bool operator==(const NyroDownload &) const = default;
};

// A live activity the collapsed notch shows beside the camera housing.
struct NotchActivity {
    enum class Kind { downloads, shelf, tasks, calendar, music, focus };
    Kind kind;
    int count = 0; // only for downloads, shelf, tasks and calendar

    static NotchActivity music() { return {Kind::music, 0}; }
    static NotchActivity focus() { return {Kind::focus, 0}; }
    static NotchActivity downloads(int n) { return {Kind::downloads, n}; }
    static NotchActivity shelf(int n) { return {Kind::shelf, n}; }
    static NotchActivity tasks(int n) { return {Kind::tasks, n}; }
    static NotchActivity calendar(int n) { return {Kind::calendar, n}; }
    bool operator==(const NotchActivity &) const = default;
};

// JSON forms of the two stored lists. Decoding is all or nothing: one bad element fails the list.
namespace NyroRecordCoding {
QByteArray encodeFiles(const QList<NyroFile> &files);
std::optional<QList<NyroFile>> decodeFiles(const QByteArray &json);
QByteArray encodeTasks(const QList<NyroTask> &tasks);
std::optional<QList<NyroTask>> decodeTasks(const QByteArray &json);
} // namespace NyroRecordCoding
