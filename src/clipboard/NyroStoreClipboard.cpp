// The clipboard history's operations on the store. The history lives in memory; only pinned
// items outlive a run: their texts in the settings file, their images as files in Nyro's data folder.

#include "core/NyroStore.h"

#include "platform/NyroDefaults.h"
#include "platform/NyroPasteboard.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {
const QString textField = QStringLiteral("text");
const QString imageField = QStringLiteral("image");
const QString typeField = QStringLiteral("type");

// The image's file: its id, with the extension of its kind so a person sees what it is.
QString imageFileName(const NyroClipboardItem &item)
{
    const QString suffix = QMimeDatabase().mimeTypeForName(item.imageType).preferredSuffix();
    return nyroUuidText(item.id).toLower() + u'.' + (suffix.isEmpty() ? QStringLiteral("img") : suffix);
}

// A name from the settings file may be edited by hand: only a plain name inside the folder counts.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}
} // namespace

QStringList NyroStore::clipboardTexts() const
{
    QStringList texts;
    for (const NyroClipboardItem &item : m_clipboardItems) {
        if (!item.isImage())
            texts.append(item.text);
    }
    return texts;
}

qsizetype NyroStore::clipboardMemoryUse() const
{
    qsizetype total = 0;
    for (const NyroClipboardItem &item : m_clipboardItems)
        total += item.memoryCost();
    return total;
}

void NyroStore::setClipboardNeverFrom(const QStringList &names)
{
    m_clipboardNeverFrom = tidyPlayerNames(names);
    m_platform.defaults->setData(clipboardNeverFromKey,
                                 QJsonDocument(QJsonArray::fromStringList(m_clipboardNeverFrom)).toJson(QJsonDocument::Compact));
    emit clipboardNeverFromChanged();
    emit stateChanged();
}

void NyroStore::copyToClipboard(const QString &text)
{
    // Replacing the content clears what was there; the next tick finds the text already listed.
    if (m_platform.pasteboard)
        m_platform.pasteboard->setText(text);
}

void NyroStore::copyToClipboard(const NyroClipboardItem &item)
{
    if (!item.isImage()) {
        copyToClipboard(item.text);
        return;
    }
    // The bytes as they were copied, so the image comes back exactly as it was.
    if (m_platform.pasteboard)
        m_platform.pasteboard->setImage(item.image, item.imageType);
}

void NyroStore::resetClipboard()
{
    QList<NyroClipboardItem> kept = m_clipboardItems;
    kept.removeIf([](const NyroClipboardItem &item) { return !item.pinned; });
    setClipboardItems(kept);
}

void NyroStore::removePinnedClipboardItems()
{
    QList<NyroClipboardItem> kept = m_clipboardItems;
    const QString folder = clipboardImageFolder();
    for (const NyroClipboardItem &item : std::as_const(kept)) {
        if (item.pinned && item.isImage() && !folder.isEmpty())
            QFile::remove(QDir(folder).filePath(imageFileName(item)));
    }
    kept.removeIf([](const NyroClipboardItem &item) { return item.pinned; });
    setClipboardItems(kept);
    savePinnedClipboard();
}

QString NyroStore::clipboardImageFolder() const
{
    return m_platform.dataFolder.isEmpty() ? QString() : m_platform.dataFolder + QStringLiteral("/clipboard");
}

void NyroStore::setClipboardItemPinned(const QUuid &id, bool pinned)
{
    QList<NyroClipboardItem> items = m_clipboardItems;
    const auto found = std::find_if(items.begin(), items.end(), [&](const NyroClipboardItem &i) { return i.id == id; });
    if (found == items.end() || found->pinned == pinned)
        return;
    NyroClipboardItem item = *found;
    items.erase(found);
    item.pinned = pinned;

    const QString folder = clipboardImageFolder();
    if (item.isImage()) {
        const QString path = QDir(folder).filePath(imageFileName(item));
        if (pinned) {
            // Pinned means kept: an image that cannot be written stays an ordinary item.
            QSaveFile file(path);
            if (folder.isEmpty() || !QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly)
                || file.write(item.image) != item.image.size() || !file.flush() || !file.commit()) {
                qWarning().noquote() << QStringLiteral("NYRO: could not keep the pinned image in %1").arg(folder);
                return;
            }
        } else if (!folder.isEmpty()) {
            QFile::remove(path);
        }
    }

    // A pin goes to the top; an unpinned item leads the others.
    const auto firstUnpinned = std::find_if(items.begin(), items.end(), [](const NyroClipboardItem &i) { return !i.pinned; });
    items.insert(pinned ? 0 : firstUnpinned - items.begin(), item);
    setClipboardItems(items);
    savePinnedClipboard();
}

void NyroStore::savePinnedClipboard()
{
    QJsonArray pinned;
    for (const NyroClipboardItem &item : m_clipboardItems) {
        if (!item.pinned)
            continue;
        if (item.isImage())
            pinned.append(QJsonObject{{imageField, imageFileName(item)}, {typeField, item.imageType}});
        else
            pinned.append(QJsonObject{{textField, item.text}});
    }
    m_platform.defaults->setData(clipboardPinnedKey, QJsonDocument(pinned).toJson(QJsonDocument::Compact));
}

void NyroStore::loadPinnedClipboard()
{
    const auto data = m_platform.defaults->data(clipboardPinnedKey);
    if (!data)
        return;
    const QString folder = clipboardImageFolder();
    const double scale = m_platform.pasteboard ? m_platform.pasteboard->displayScale() : 1.0;
    const int thumbnailPixels = int(std::ceil(clipboardThumbnailPoints * scale));
    // Entries that cannot be read (a hand-edited value, a deleted file) are passed over; the list is
    // written again only when the pins change.
    QList<NyroClipboardItem> items;
    for (const QJsonValue &entry : QJsonDocument::fromJson(*data).array()) {
        const QJsonObject object = entry.toObject();
        NyroClipboardItem item;
        item.pinned = true;
        if (const QJsonValue text = object.value(textField); text.isString()) {
            item.text = text.toString();
            if (item.text.isEmpty() || NyroPasteboard::exceedsCharacters(item.text, longestClipboardText))
                continue;
        } else {
            const QString name = object.value(imageField).toString();
            const QString type = object.value(typeField).toString();
            if (folder.isEmpty() || !isPlainFileName(name) || !type.startsWith(u"image/"))
                continue;
            QFile file(QDir(folder).filePath(name));
            if (file.size() > largestClipboardImage || !file.open(QIODevice::ReadOnly))
                continue;
            NyroClipboardContent content = NyroPasteboard::imageContent(file.readAll(), type, thumbnailPixels, scale);
            if (content.kind != NyroClipboardContent::Kind::image)
                continue;
            // The file is named after the item, which keeps its id across runs.
            item.id = QUuid::fromString(QStringView(name).left(name.indexOf(u'.')));
            if (item.id.isNull())
                continue;
            item.image = std::move(content.image);
            item.imageType = content.imageType;
            item.imageSize = content.imageSize;
            item.thumbnail = std::move(content.thumbnail);
            item.digest = std::move(content.digest);
        }
        if (std::none_of(items.cbegin(), items.cend(), [&](const NyroClipboardItem &i) { return i.sameContent(item); }))
            items.append(std::move(item));
    }
    setClipboardItems(items);
}
