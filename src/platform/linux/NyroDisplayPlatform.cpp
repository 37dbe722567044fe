/*
 * Runs Qt on xcb and turns the fatal message of a missing platform plugin into one printed line
 * and an exit. The guard shares its sentence and the earlier handler with a plain callback through
 * file-level variables, so two guards must not overlap. Its destructor puts the earlier handler
 * back.
 */
#include "platform/linux/NyroDisplayPlatform.h"

#include <QList>
#include <cstdio>
#include <cstdlib>

namespace NyroDisplayPlatform {

QByteArray chosen() { return QByteArrayLiteral("xcb"); }

QList<QByteArray> qtArguments() { return {QByteArrayLiteral("-platform"), chosen()}; }

namespace {
PluginGuard::Sentence guardedSentence = nullptr;
QtMessageHandler previousHandler = nullptr;

void guardHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // Qt gives up only when no platform plugin could be made; it would abort right after this.
        const QByteArray line = (guardedSentence ? guardedSentence() : message).toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        // _Exit runs no destructors or exit handlers, as the application object is only half built
        // here; hence the explicit flush.
        std::_Exit(1);
    }
    if (context.category && qstrcmp(context.category, "qt.qpa.plugin") == 0)
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

PluginGuard::PluginGuard(Sentence sentence)
{
    guardedSentence = sentence;
    m_previous = qInstallMessageHandler(guardHandler);
    previousHandler = m_previous;
}

PluginGuard::~PluginGuard()
{
    qInstallMessageHandler(m_previous);
    guardedSentence = nullptr;
    previousHandler = nullptr;
}

} // namespace NyroDisplayPlatform
