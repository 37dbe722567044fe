/*
 * Translates status sentences that may have a name or an error text built into them. shown() first
 * looks up the whole sentence; failing that, it tries each known pattern as a regular expression,
 * pulls out the carried parts and sets them into the pattern's translation.
 */
#include "focus/NyroFocusMessages.h"

#include "core/NyroLanguage.h"

#include <QList>
#include <QRegularExpression>

namespace NyroFocusMessages {

namespace {

// The composed sentences, each a key whose %@ (or %1$@, %2$@) stand for what it carries.
const QList<QString> &patterns()
{
    // The first key that matches wins, so a new key must not be broad enough to catch a sentence
    // meant for a later one.
    static const QList<QString> keys{
        QStringLiteral("Cannot open Apple Shortcuts: %@"),
        QStringLiteral("Could not list Apple Shortcuts: %@"),
        QStringLiteral("Couldn't prepare the focus end time: %@"),
        QStringLiteral("Could not launch Apple Shortcuts: %@"),
        QStringLiteral("Couldn't run '%1$@': %2$@"),
        QStringLiteral("The shortcut '%@' did not run. Create it in Apple Shortcuts."),
        QStringLiteral("Missing: %@. Open Set up to create them."),
    };
    return keys;
}

const QRegularExpression &placeholders()
{
    static const QRegularExpression re(QStringLiteral("%(?:[12]\\$)?@"));
    return re;
}

// The fixed text is escaped and each placeholder becomes a capture, so "Missing: %@. Open" turns
// into the escaped "Missing: ", then (.*), then the escaped ". Open". The dot also matches line
// breaks, so carried text of several lines still fits.
QRegularExpression matcherFor(const QString &key)
{
    QString pattern = QStringLiteral("^");
    qsizetype at = 0;
    for (auto it = placeholders().globalMatch(key); it.hasNext();) {
        const auto m = it.next();
        pattern += QRegularExpression::escape(key.mid(at, m.capturedStart() - at)) + QStringLiteral("(.*)");
        at = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(key.mid(at)) + QStringLiteral("$");
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

QString shown(const QString &message)
{
    // An unchanged result means there is no translation of the sentence as a whole.
    const QString whole = NyroLanguage::text(message);
    if (whole != message)
        return whole;
    for (const QString &key : patterns()) {
        const auto match = matcherFor(key).match(message);
        if (!match.hasMatch())
            continue;
        // One pass, so what a sentence carries is never read as a placeholder itself.
        const QString translated = NyroLanguage::text(key);
        QString text;
        qsizetype at = 0;
        for (auto it = placeholders().globalMatch(translated); it.hasNext();) {
            const auto m = it.next();
            text += translated.mid(at, m.capturedStart() - at);
            // Chosen by number, not position, so a translation may put %2$@ before %1$@. A plain
            // %@ takes the first capture.
            text += match.captured(m.captured() == QLatin1String("%2$@") ? 2 : 1);
            at = m.capturedEnd();
        }
        return text + translated.mid(at);
    }
    return message;
}

} // namespace NyroFocusMessages
