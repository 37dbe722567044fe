// What the shortcuts tool prints, however it ends: the listing it gives Nyro and the errors of a run
// become a setup status and sentences for the status line, short and whole (no half of a character).
#include "focus/NyroFocusShortcuts.h"
#include "platform/NyroShortcutsTool.h"

#include <cstdint>

namespace {

// The tool's side of a run, played back from the fuzz bytes: the first byte picks how it ended.
class Playback : public NyroShortcutsTool {
public:
    explicit Playback(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    Result run(const QStringList &, std::chrono::milliseconds) override
    {
        Result result;
        const uint8_t how = m_bytes.isEmpty() ? 0 : uint8_t(m_bytes.at(0));
        const QByteArray rest = m_bytes.mid(1);
        // The bytes up to the first NUL are the error output, the rest the standard output.
        const qsizetype split = rest.indexOf('\0');
        if (how % 8 == 0) {
            result.outcome = Result::Outcome::failedToStart;
            result.startError = QString::fromUtf8(rest);
        } else if (how % 8 == 1) {
            result.outcome = Result::Outcome::timedOut;
        } else {
            result.outcome = Result::Outcome::exited;
            result.exitCode = how % 8 == 2 ? 0 : how;
            result.error = split < 0 ? QByteArray() : rest.left(split);
            result.output = split < 0 ? rest : rest.mid(split + 1);
        }
        return result;
    }
    QString scriptsFolder() const override { return {}; }
    QString desktopFlavour() const override { return {}; }

private:
    QByteArray m_bytes;
};

void checkSentence(const QString &text)
{
    if (!text.isValidUtf16())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const uint8_t how = bytes.isEmpty() ? 0 : uint8_t(bytes.at(0)) % 8;
    Playback tool(bytes);

    const SetupStatus status = NyroFocusShortcuts::inspectSetup(tool);
    checkSentence(status.description());
    if (status.error)
        checkSentence(*status.error);
    // A listing names a shortcut only when its bytes are there; one on a line of its own in a clean,
    // UTF-8 listing is always found.
    const QByteArray output = bytes.mid(1).mid(bytes.mid(1).indexOf('\0') + 1);
    const QByteArray on = NyroFocusShortcuts::onShortcut.toUtf8();
    const QByteArray off = NyroFocusShortcuts::offShortcut.toUtf8();
    if ((status.hasOn && !output.contains(on)) || (status.hasOff && !output.contains(off)))
        __builtin_trap();
    const bool clean = how == 2 && QString::fromUtf8(output).toUtf8() == output;
    if (clean && ('\n' + output + '\n').contains('\n' + on + '\n') && !status.hasOn)
        __builtin_trap();

    const std::optional<QString> error = NyroFocusShortcuts::runShortcut(tool, NyroFocusShortcuts::onShortcut);
    if (error) {
        checkSentence(*error);
        // The tool's own words are cut to a line's worth (a start error is the system's, and short).
        if (how != 0 && error->size() > NyroFocusShortcuts::longestShownError + 100)
            __builtin_trap();
    }
    if (how == 2 && error)
        __builtin_trap();
    return 0;
}
