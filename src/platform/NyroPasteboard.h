#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the history asks of a copy: how much it keeps, and whose copies it never keeps.
struct NyroClipboardRequest {
    qsizetype longestCharacters = 0;
    qsizetype largestImageBytes = 0;
    // The thumbnail's longest side in points; the pasteboard makes it sharp for the display scale.
    int thumbnailPoints = 0;
    // Window classes (WM_CLASS instance or class, any case) of programs whose copies are passed over.
    QStringList neverFrom;
};

// A copy as read for the history.
struct NyroClipboardContent {
    // withheld: a password manager's copy (by its hint or its owner), passed over unread.
    enum class Kind { nothing, text, image, withheld };
    Kind kind = Kind::nothing;
    QString text;
    QByteArray image; // the bytes exactly as the owner sent them
    QString imageType; // their MIME type, "image/png"
    QSize imageSize; // in pixels
    QImage thumbnail; // device pixel ratio set for the display scale
    QByteArray digest; // recognises the same image copied again
};

// The general (clipboard) pasteboard with a change count that grows with every change of its content.
class NyroPasteboard {
public:
    using ContentHandler = std::function<void(NyroClipboardContent)>;

    // The MIME target by which password managers mark a copy not to keep, and its value.
    static inline const QString passwordHintType = QStringLiteral("x-kde-passwordManagerHint");
    static inline const QByteArray passwordHintSecret = QByteArrayLiteral("secret");

    virtual ~NyroPasteboard() = default;
    virtual qint64 changeCount() const = 0;
    // Whether copies made in other programs are seen at all (a native Wayland client without XWayland
    // beside it cannot watch the clipboard).
    virtual bool seesOtherPrograms() const { return true; }
    // Whether a copy's owner can be named, so that the programs of NyroClipboardRequest::neverFrom are
    // passed over (a Wayland compositor's clipboard names none).
    virtual bool namesOwners() const { return true; }
    // Plain text on the pasteboard, none when it holds only other kinds of data. May wait for
    // another program; the capture of the routine uses read() instead.
    virtual std::optional<QString> text() const = 0;
    virtual void setText(const QString &text) = 0;
    // Puts image bytes back as they were copied, under their MIME type.
    virtual void setImage(const QByteArray &bytes, const QString &type)
    {
        Q_UNUSED(bytes);
        Q_UNUSED(type);
    }

    // Device pixel ratio thumbnails are made for.
    virtual double displayScale() const { return 1.0; }

    // Reads the copy for the history without holding up the calling thread: `done` runs later, on
    // the thread of `context` and only while it exists. Text is preferred to an image; text longer
    // than the request keeps and images larger than it are not read further than it takes to know.
    // The base reads only in-process pasteboards.
    virtual void read(const NyroClipboardRequest &request, QObject *context, ContentHandler done);

    // Whether the text has more than `limit` user-perceived characters; stops counting at the limit.
    static bool exceedsCharacters(QStringView text, qsizetype limit);
    // The same for the start of a UTF-8 text, a sequence cut at its end not counted.
    static bool exceedsCharactersInUtf8(const QByteArray &start, qsizetype limit);
    // Whether a WM_CLASS (instance and class) names one of the programs, in any case.
    static bool isNeverFrom(const QStringList &windowClass, const QStringList &neverFrom);
    // Decodes image bytes into an image item with a thumbnail of `thumbnailPixels` at most on its
    // longest side; kind nothing when the bytes are no image this build can read.
    static NyroClipboardContent imageContent(QByteArray bytes, const QString &type, int thumbnailPixels,
                                             double devicePixelRatio);
};
