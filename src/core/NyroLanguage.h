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

// The code for a selection; "Automatic" and unknown selections follow the preferred languages.
QString resolvedCode(const QString &selection);
QString resolvedCode(const QString &selection, const QStringList &preferredLanguages);

// These read the stored selection on every call.
QString currentCode();
QLocale currentLocale();
bool isRightToLeft();
bool isRightToLeft(const QString &code);
QString text(const QString &key);
QString text(const QString &key, const QString &code);

// The defaults the selection is read from; the store installs its own at creation.
void setDefaults(std::weak_ptr<NyroDefaults> defaults);

// Parses a "key" = "value"; string table, with its escapes and comments. Malformed entries are skipped.
QHash<QString, QString> parseStringsTable(const QString &source);
} // namespace NyroLanguage
