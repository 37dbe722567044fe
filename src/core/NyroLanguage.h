#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

class NyroDefaults;

// The supported interface languages, the stored selection and text lookup.
namespace NyroLanguage {
inline const QString defaultsKey = QStringLiteral("nyro.language");
inline const QString automatic = QStringLiteral("Automatic");

const QStringList &codes();
// Each code's name in its own language.
QString displayName(const QString &code);

// The code for a selection; "Automatic" and unknown selections follow the preferred languages (the
// system's, as they were when first asked, unless given).
QString resolvedCode(const QString &selection);
QString resolvedCode(const QString &selection, const QStringList &preferredLanguages);

// These follow the selection made through setSelection; until there is one, they read the stored
// selection on every call.
QString currentCode();
QLocale currentLocale();
bool isRightToLeft();
bool isRightToLeft(const QString &code);
QString text(const QString &key);
QString text(const QString &key, const QString &code);

// The plural category (CLDR's names: "zero", "one", "two", "few", "many", "other") of a whole count in a
// language. Portuguese, Hindi and Bengali put zero with the plural, as people write it.
QString pluralCategory(const QString &code, qint64 count);
// A counted text: the table may give a form per category under "key|category" (as "%lld days ago|one");
// the key's own entry is the "other" form. Every "%lld" becomes the count in the language's own digits.
QString counted(const QString &key, qint64 count);
QString counted(const QString &key, qint64 count, const QString &code);
// `text` with its ASCII digits written in the language's own digits, for numbers built by hand such as
// a countdown's "25:00".
QString localDigits(const QString &text);
QString localDigits(const QString &text, const QString &code);
// Qt's locale for a language code (zh-Hans is spelled zh_Hans there).
QLocale locale(const QString &code);

// The defaults the selection is read from; the store installs its own at creation.
void setDefaults(std::weak_ptr<NyroDefaults> defaults);
// The selection in force from now on, whatever the settings file says: the store sets it when it reads
// the file at start and when the person picks a language, so an edit of the file by hand while Nyro
// runs changes nothing until the next start.
void setSelection(const QString &selection);

// Parses a "key" = "value"; string table, with its escapes and comments. Malformed entries are skipped.
QHash<QString, QString> parseStringsTable(const QString &source);
} // namespace NyroLanguage
