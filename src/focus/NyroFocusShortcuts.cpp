/*
 * Finds and runs two named shortcuts through a command-line tool, keeping the waiting off the
 * caller's thread. inspectSetup() and runShortcut() do the work synchronously; checkSetup(),
 * enable() and disable() queue them on one worker thread, where jobs run one at a time in the
 * order posted, and send the result back through the application object's thread. A shared flag
 * links the last two: a successful enable() sets it, and disable() runs the off shortcut only
 * while it is set.
 */
#include "focus/NyroFocusShortcuts.h"

#include "platform/NyroShortcutsTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>
#include <QUuid>
#include <atomic>

namespace NyroFocusShortcuts {

namespace {

// Written on the worker thread only; atomic so that tests may look at it from theirs.
std::atomic<bool> s_activatedByNyro{false};

// The serial queue: one thread, created on first use and left running until the process ends, so a
// quit during a run neither waits for it nor tears the thread down under it.
QObject *worker()
{
    // A function-local static is initialised once even if several threads call at the same time.
    // Jobs posted before the thread's event loop is up wait in its queue. The label is read here,
    // so a later change of application name doesn't rename the thread.
    static QObject *object = [] {
        auto *thread = new QThread;
        thread->setObjectName(workQueueLabel());
        auto *o = new QObject;
        o->moveToThread(thread);
        thread->start(QThread::LowPriority);
        return o;
    }();
    return object;
}

void onWorker(std::function<void()> job)
{
    QMetaObject::invokeMethod(worker(), std::move(job), Qt::QueuedConnection);
}

// Without an application object there is no thread to deliver to, and the job is dropped.
void onMain(std::function<void()> job)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

// UTF-8 or nothing: an undecodable output counts as empty.
QString decoded(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of being held for a next
    // call. decode() does its work only on conversion to QString, so hasError() has to come after
    // that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

QString trimmedError(const QByteArray &bytes)
{
    QString text = decoded(bytes).trimmed();
    if (text.size() > longestShownError) {
        // Never half of a character that takes two UTF-16 units.
        const qsizetype cut = text.at(longestShownError - 1).isHighSurrogate() ? longestShownError - 1 : longestShownError;
        // Trimmed again because the cut may fall just after a space. The ellipsis comes on top of
        // the limit.
        text = text.left(cut).trimmed() + QChar(0x2026);
    }
    return text;
}

} // namespace

QString workQueueLabel()
{
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("nyro")
                                                                      : QCoreApplication::applicationName();
    return app + QStringLiteral(".focus-shortcuts");
}

bool activatedByNyro() { return s_activatedByNyro.load(); }

QString endTimeText(const QDateTime &until)
{
    // The quoted T and Z are literal text, so Z is true only because of toUTC(). 15:30 at UTC+2
    // ends in "T13:30:00Z"; milliseconds are dropped.
    return until.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

SetupStatus inspectSetup(NyroShortcutsTool &tool)
{
    SetupStatus status;
    const auto result = tool.run({QStringLiteral("list")}, listingLimit);
    using Outcome = NyroShortcutsTool::Result::Outcome;
    if (result.outcome == Outcome::failedToStart) {
        status.error = QStringLiteral("Cannot open Apple Shortcuts: ") + result.startError;
        return status;
    }
    if (result.outcome == Outcome::timedOut) {
        status.error = QStringLiteral("Apple Shortcuts is not responding. Open Shortcuts once, then check again.");
        return status;
    }
    // The exit code is consulted only once a failed start and a timeout are ruled out.
    if (result.exitCode != 0) {
        const QString error = trimmedError(result.error);
        status.error = error.isEmpty()
            ? QStringLiteral("Could not list Apple Shortcuts. Open the Shortcuts app and check again.")
            : QStringLiteral("Could not list Apple Shortcuts: ") + error;
        return status;
    }
    // Every kind of line break splits; a name padded with spaces still counts.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    QSet<QString> names;
    // Names must match a whole trimmed line, including case. Output that isn't valid UTF-8 decodes
    // to nothing, so both shortcuts then count as missing.
    for (const QString &line : decoded(result.output).split(breaks, Qt::SkipEmptyParts))
        names.insert(line.trimmed());
    status.hasOn = names.contains(onShortcut);
    status.hasOff = names.contains(offShortcut);
    return status;
}

std::optional<QString> runShortcut(NyroShortcutsTool &tool, const QString &name, const std::optional<QString> &input)
{
    QStringList arguments{QStringLiteral("run"), name};
    QString inputPath;
    // Only an absent input skips the file; an empty string still produces one. The random UUID
    // keeps runs from sharing a path.
    if (input) {
        inputPath = QDir::temp().filePath(QStringLiteral("nyro-focus-%1.txt")
                                              .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
        // The final name appears only on commit, so the early return below leaves no input file
        // behind even though the clean-up guard isn't set up yet.
        QSaveFile file(inputPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(input->toUtf8()) < 0 || !file.flush() || !file.commit())
            return QStringLiteral("Couldn't prepare the focus end time: ") + file.errorString();
        arguments << QStringLiteral("--input-path") << inputPath;
    }
    // Removed on every way out from here.
    const auto removeInput = qScopeGuard([&] {
        if (!inputPath.isEmpty())
            QFile::remove(inputPath);
    });

    const auto result = tool.run(arguments, runLimit);
    using Outcome = NyroShortcutsTool::Result::Outcome;
    if (result.outcome == Outcome::failedToStart)
        return QStringLiteral("Could not launch Apple Shortcuts: ") + result.startError;
    if (result.outcome == Outcome::timedOut)
        return QStringLiteral("Shortcuts did not finish. Check for a permission dialog in the Shortcuts app.");
    if (result.exitCode == 0)
        return std::nullopt;
    const QString error = trimmedError(result.error);
    if (!error.isEmpty())
        return QStringLiteral("Couldn't run '") + name + QStringLiteral("': ") + error;
    return QStringLiteral("The shortcut '") + name + QStringLiteral("' did not run. Create it in Apple Shortcuts.");
}

void checkSetup(Tool tool, std::function<void(SetupStatus)> completion)
{
    onWorker([tool = std::move(tool), completion = std::move(completion)] {
        // Without a tool the completion still gets a default status.
        SetupStatus status = tool ? inspectSetup(*tool) : SetupStatus{};
        onMain([completion, status] { completion(status); });
    });
}

void enable(Tool tool, const QDateTime &until, Completion completion)
{
    onWorker([tool = std::move(tool), until, completion = std::move(completion)] {
        std::optional<QString> error;
        if (tool) {
            // Checked before every run, so a missing shortcut is reported by name and nothing is
            // started.
            const SetupStatus status = inspectSetup(*tool);
            if (!status.isReady()) {
                error = status.description();
            } else {
                error = runShortcut(*tool, onShortcut, endTimeText(until));
                // A failed run leaves the flag as it was; an earlier successful enable() still
                // counts.
                if (!error)
                    s_activatedByNyro = true;
            }
        }
        onMain([completion, error] { completion(error); });
    });
}

void disable(Tool tool, Completion completion)
{
    onWorker([tool = std::move(tool), completion = std::move(completion)] {
        std::optional<QString> error;
        // Read here on the worker, not in the caller: a disable() queued right behind an enable()
        // then sees that run's result. With the flag unset nothing runs and the completion gets no
        // error. A failed run keeps the flag, so a later disable() tries again.
        if (tool && s_activatedByNyro) {
            error = runShortcut(*tool, offShortcut);
            if (!error)
                s_activatedByNyro = false;
        }
        onMain([completion, error] { completion(error); });
    });
}

} // namespace NyroFocusShortcuts

QStringList SetupStatus::missingNames() const
{
    QStringList names;
    if (!hasOn)
        names << NyroFocusShortcuts::onShortcut;
    if (!hasOff)
        names << NyroFocusShortcuts::offShortcut;
    return names;
}

QString SetupStatus::description() const
{
    // An error comes first because the two flags say nothing useful after a failed listing. With
    // only hasOn set, the text is "Missing: ", the off name and the hint.
    if (error)
        return *error;
    if (hasOn && hasOff)
        return QStringLiteral("Both Apple Shortcuts are available.");
    return QStringLiteral("Missing: ") + missingNames().join(QStringLiteral(", "))
        + QStringLiteral(". Open Set up to create them.");
}
