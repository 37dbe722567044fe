#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QDeadlineTimer;
struct NyroClipboardContent;
struct NyroClipboardRequest;

typedef struct xcb_connection_t xcb_connection_t;

// Reads the CLIPBOARD selection (text, else an image) on an X connection of its own, for a thread other than
// the GUI thread: Qt's own reading waits on the GUI thread, up to seconds for an owner that never
// answers, and takes in the whole text however large. This one gives up after `timeoutMs` and
// stops reading as soon as the text is known to be longer than the caller will keep.
class NyroX11SelectionReader {
public:
    static constexpr int timeoutMs = 3000;
    // Text in a grapheme cluster rarely passes a few dozen bytes; beyond this on average the
    // text is not read at all.
    static constexpr qsizetype bytesPerCharacterLimit = 64;
    static constexpr qsizetype pieceBytes = 256 * 1024;

    NyroX11SelectionReader();
    ~NyroX11SelectionReader();
    NyroX11SelectionReader(const NyroX11SelectionReader &) = delete;
    NyroX11SelectionReader &operator=(const NyroX11SelectionReader &) = delete;

    // Connects to $DISPLAY on first use; false when there is no X server to ask.
    bool available();

    // The selection's text, else its image bytes (undecoded); nothing when there is neither, the
    // owner does not answer in time, or the text or image is larger than the request keeps;
    // withheld, unread, for a password manager's copy.
    NyroClipboardContent read(const NyroClipboardRequest &request);

    // Bytes taken from the X server by the last read (to show that a long text is not read whole).
    qsizetype lastBytesRead() const { return m_lastBytesRead; }

private:
    struct Atoms;
    std::optional<QList<unsigned>> readTargets(const QDeadlineTimer &deadline);
    // Whether the bytes read so far already say the whole is not wanted.
    using TooMuch = std::function<bool(const QByteArray &)>;
    std::optional<QString> readText(unsigned target, qsizetype longestCharacters, const QDeadlineTimer &deadline);
    std::optional<QByteArray> readBytes(unsigned target, qsizetype byteLimit, const QDeadlineTimer &deadline,
                                        const TooMuch &tooMuch);
    std::optional<QByteArray> readIncrementally(qsizetype byteLimit, const QDeadlineTimer &deadline,
                                                const TooMuch &tooMuch);
    std::optional<std::pair<unsigned, QString>> imageTarget(const QList<unsigned> &offered);
    QStringList ownerClass();
    QStringList windowClass(unsigned window);
    bool createWindow();
    void disconnect();

    xcb_connection_t *m_connection = nullptr;
    unsigned m_window = 0;
    std::unique_ptr<Atoms> m_atoms;
    qsizetype m_lastBytesRead = 0;
};
