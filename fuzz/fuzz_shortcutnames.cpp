// Script names, as a person may give them and as the real nyro-shortcuts serves them: scripts by
// those names are listed truthfully and found by the focus setup exactly when one has the shortcut's
// name, and a name given to "run" starts the script of that name in the scripts folder or nothing;
// never anything outside the folder.
#include "focus/NyroFocusShortcuts.h"
#include "platform/linux/desktop/NyroCompanionShortcuts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>

using namespace std::chrono_literals;

namespace {

const QString outsideMark = QStringLiteral("ran-outside");

void writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// $XDG_CONFIG_HOME in a temporary folder, with scripts beside the scripts folder and one above it
// that must never run, and a link inside that points at one of them.
struct Home {
    QTemporaryDir dir;
    QString scripts;

    Home()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        scripts = NyroCompanionShortcuts::standardScriptsFolder();
        QDir().mkpath(scripts);
        const QByteArray escaped = "touch '" + QFile::encodeName(dir.filePath(outsideMark)) + "'\n";
        writeScript(dir.filePath(QStringLiteral("nyro/outside")), escaped);
        writeScript(dir.filePath(QStringLiteral("outside")), escaped);
        QFile::link(dir.filePath(QStringLiteral("nyro/outside")), QDir(scripts).filePath(QStringLiteral("link")));
    }

    void clear()
    {
        for (const QString &name : QDir(scripts).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name != u"link" && !QFile::remove(scripts + QLatin1Char('/') + name))
                __builtin_trap();
        }
    }
};

bool isFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/'))
        && !name.contains(QChar(0)) && name.toUtf8().size() < 250;
}

// A name that fits on one line of the listing.
bool isListable(const QString &name)
{
    static const QString breaks = QStringLiteral("\n\r\x0B\x0C\u0085\u2028\u2029");
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return breaks.contains(c); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char program[] = "fuzz_shortcutnames";
    static char *argv[] = {program, nullptr};
    static QCoreApplication app(argc, argv);
    static Home home;
    static NyroCompanionShortcuts tool(QStringLiteral(NYRO_BINARY_DIR "/nyro-shortcuts"));

    // Up to four names, NUL apart; each that can be a file name becomes a script that prints it.
    QStringList names;
    for (const QByteArray &part : QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0'))
        names << QString::fromUtf8(part);
    names = names.mid(0, 4);
    home.clear();
    QStringList scripts;
    for (const QString &name : names) {
        if (!isFileName(name) || name == u"link" || scripts.contains(name))
            continue;
        writeScript(home.scripts + QLatin1Char('/') + name, "printf '%s' \"${0##*/}\"\n");
        scripts << name;
    }

    // The setup finds a shortcut by its name on a line of the listing, spaces around it ignored.
    auto listed = [&scripts](const QString &shortcut) {
        return std::any_of(scripts.cbegin(), scripts.cend(),
                           [&](const QString &s) { return isListable(s) && s.trimmed() == shortcut; });
    };
    const SetupStatus status = NyroFocusShortcuts::inspectSetup(tool);
    if (status.error || status.hasOn != listed(NyroFocusShortcuts::onShortcut)
        || status.hasOff != listed(NyroFocusShortcuts::offShortcut))
        __builtin_trap();
    // What the listing names is there, a script by that very name.
    const NyroShortcutsTool::Result listing = tool.run({QStringLiteral("list")}, 10s);
    for (const QByteArray &line : listing.output.split('\n')) {
        if (!line.isEmpty() && !scripts.contains(QString::fromUtf8(line)))
            __builtin_trap();
    }

    for (const QString &name : names) {
        const NyroShortcutsTool::Result run = tool.run({QStringLiteral("run"), name}, 10s);
        if (run.outcome != NyroShortcutsTool::Result::Outcome::exited)
            __builtin_trap();
        const bool known = scripts.contains(name);
        if (known != (run.exitCode == 0) || (known && QString::fromUtf8(run.output) != name))
            __builtin_trap();
        if (QFile::exists(home.dir.filePath(outsideMark)))
            __builtin_trap();
    }
    return 0;
}
