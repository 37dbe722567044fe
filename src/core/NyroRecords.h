#pragma once

#include <QDateTime>
#include <QImage>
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

// A file name as it may be drawn on one line: control characters (a line break, a tab, an escape) shown
// as their visible pictures (␊, ␉, ␛), each byte that is not valid UTF-8 as U+FFFD (as GLib's display
// names), everything else as it is.
QString nyroVisibleName(const QString &name);

// One shelf entry: a reference to a file somewhere on disk.
struct NyroFile {
    QUuid id = QUuid::createUuid();
    QString path;
    // An id written by hand that is no UUID, as its JSON: kept and written back as it was, while `id`
    // is a UUID derived from it.
    QByteArray handWrittenId;

    QUrl url() const;
    // The last part of the path, its bytes kept.
    QString name() const;
    bool operator==(const NyroFile &) const = default;
};

struct NyroTask {
    QUuid id = QUuid::createUuid();
    QString title;
    bool done = false;
    QByteArray handWrittenId; // as NyroFile's

    bool operator==(const NyroTask &) const = default;
};

struct NyroEvent {
    QString id;
    QString name;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    QString location;
    QString calendar; // the identifier of the calendar that holds it
    QString colour;   // that calendar's "#RRGGBB", empty when it names none
    QList<QDateTime> alarms; // when its own reminders go off

    bool operator==(const NyroEvent &) const = default;
};

// A reminder that has gone off and is shown until its event starts or the person opens the panel.
struct NyroReminder {
    QString eventId;
    QString name;
    QDateTime start;
    QDateTime trigger;
    QDateTime until; // shown until then

    bool operator==(const NyroReminder &) const = default;
};

struct NyroDownload {
    QString path;
    QString name;
    QDateTime date;
    bool isPartial = false;
    qint64 bytes = -1; // its size at the scan, -1 when unknown

    bool operator==(const NyroDownload &) const = default;
};

// One entry of the clipboard history: a copied text, or an image with the bytes it was copied as.
struct NyroClipboardItem {
    QUuid id = QUuid::createUuid();
    QString text;
    QByteArray image;
    QString imageType; // MIME type of the bytes
    QSize imageSize; // pixels
    QImage thumbnail;
    QByteArray digest; // of the bytes, to recognise the same image copied again
    bool pinned = false;

    static NyroClipboardItem fromText(const QString &text)
    {
        NyroClipboardItem item;
        item.text = text;
        return item;
    }
    bool isImage() const { return !image.isEmpty(); }
    // Bytes held in memory for it.
    qsizetype memoryCost() const { return text.size() * qsizetype(sizeof(QChar)) + image.size() + thumbnail.sizeInBytes(); }
    // The same copy: the same text, or the same image bytes.
    bool sameContent(const NyroClipboardItem &other) const
    {
        return isImage() ? other.isImage() && digest == other.digest : !other.isImage() && text == other.text;
    }
    bool operator==(const NyroClipboardItem &) const = default;
};

// A live activity the collapsed notch shows beside the camera housing.
struct NotchActivity {
    enum class Kind { downloads, shelf, tasks, calendar, music, focus, reminder };
    Kind kind;
    int count = 0; // for downloads, shelf, tasks and calendar; for a reminder, whole minutes to its start
    QString title; // only for a reminder: the event's name

    static NotchActivity music() { return {Kind::music, 0}; }
    static NotchActivity focus() { return {Kind::focus, 0}; }
    static NotchActivity downloads(int n) { return {Kind::downloads, n}; }
    static NotchActivity shelf(int n) { return {Kind::shelf, n}; }
    static NotchActivity tasks(int n) { return {Kind::tasks, n}; }
    static NotchActivity calendar(int n) { return {Kind::calendar, n}; }
    static NotchActivity reminder(int minutes, const QString &title) { return {Kind::reminder, minutes, title}; }
    bool operator==(const NotchActivity &) const = default;
};

// JSON forms of the two stored lists. The strict decoders are all or nothing: one bad element fails the
// list. The lenient ones, for lists that may have been edited by hand, set aside each element they cannot
// understand (kept as it was, to be written back by the encoders) and read the rest.
namespace NyroRecordCoding {
template <typename T>
struct Lenient {
    QList<T> records;
    QJsonArray unread;
};
QByteArray encodeFiles(const QList<NyroFile> &files, const QJsonArray &unread = {});
std::optional<QList<NyroFile>> decodeFiles(const QByteArray &json);
std::optional<Lenient<NyroFile>> decodeFilesLeniently(const QByteArray &json);
QByteArray encodeTasks(const QList<NyroTask> &tasks, const QJsonArray &unread = {});
std::optional<QList<NyroTask>> decodeTasks(const QByteArray &json);
std::optional<Lenient<NyroTask>> decodeTasksLeniently(const QByteArray &json);
} // namespace NyroRecordCoding
