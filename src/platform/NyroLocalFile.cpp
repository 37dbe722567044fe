#include "platform/NyroLocalFile.h"

#include <QDir>

#include <sys/stat.h>

namespace NyroLocalFile {

namespace {
constexpr char16_t escapeBase = 0xDC00; // bytes 0x80-0xFF become U+DC80-U+DCFF

bool isEscapedByte(const QString &text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    if (c < 0xDC80 || c > 0xDCFF)
        return false;
    // The second half of a pair (an emoji, say) is a character, not a byte.
    return i == 0 || !text.at(i - 1).isHighSurrogate();
}

// The length of the valid UTF-8 sequence at `s`, or 0 when the byte there starts none.
int sequenceLength(const uchar *s, qsizetype left)
{
    const uchar b = s[0];
    if (b < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        length = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        else if (b == 0xED)
            high = 0x9F; // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else
        return 0;
    if (left < length || s[1] < low || s[1] > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (s[k] < 0x80 || s[k] > 0xBF)
            return 0;
    }
    return length;
}

char32_t codePoint(const uchar *s, int length)
{
    static constexpr uchar leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = s[0] & leadMask[length];
    for (int k = 1; k < length; ++k)
        c = (c << 6) | (s[k] & 0x3F);
    return c;
}
} // namespace

// Decoded here rather than by QString::fromUtf8, which drops a leading byte order mark: a name may
// begin with one, and it is part of the name.
QString fromBytes(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size;) {
        const int length = sequenceLength(data + i, size - i);
        if (length == 0) {
            text += QChar(char16_t(escapeBase + data[i]));
            ++i;
            continue;
        }
        const char32_t c = codePoint(data + i, length);
        if (QChar::requiresSurrogates(c)) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else
            text += QChar(char16_t(c));
        i += length;
    }
    return text;
}

QByteArray toBytes(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapedByte(path, i))
            continue;
        bytes += QStringView(path).sliced(runStart, i - runStart).toUtf8();
        bytes += char(path.at(i).unicode() - escapeBase);
        runStart = i + 1;
    }
    bytes += QStringView(path).sliced(runStart).toUtf8();
    return bytes;
}

bool hasRawBytes(const QString &path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isEscapedByte(path, i))
            return true;
    }
    return false;
}

QUrl url(const QString &path)
{
    // Unreserved characters and '/' stay as they are; everything else, raw bytes included, is encoded.
    // A relative path (a hand-edited entry) must not turn its first folder into a host name.
    const QByteArray encoded = toBytes(path).toPercentEncoding("/");
    return QUrl::fromEncoded((encoded.startsWith('/') ? "file://" : "file:") + encoded, QUrl::StrictMode);
}

std::optional<QString> path(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The encoded form keeps bytes that are not UTF-8 as %XX, where the decoded one would replace them.
    const QString path = fromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    // "file:name" has a relative path, which would resolve against wherever Nyro happens to run.
    if (path.isEmpty() || !path.startsWith(u'/'))
        return std::nullopt;
    return path;
}

QString toText(const QString &path)
{
    return hasRawBytes(path) ? QString::fromLatin1(url(path).toEncoded()) : path;
}

std::optional<QString> fromText(const QString &text)
{
    if (!text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return text;
    return path(QUrl(text));
}

bool exists(const QString &path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(toBytes(path).constData(), &info) == 0;
}

bool isDir(const QString &path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(toBytes(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString absolute(const QString &path)
{
    // Text only: Qt's path cleaning never touches the bytes it does not understand.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
}

} // namespace NyroLocalFile
