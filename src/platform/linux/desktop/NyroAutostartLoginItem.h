#pragma once

#include "platform/NyroLoginItem.h"

#include <QStringList>

// An XDG autostart entry in the user's autostart folder. A user entry of the same name overrides a
// system one, so removing ours (or a Hidden=true entry) disables start at login. An entry the person
// switched off themselves (Hidden=true, or GNOME's X-GNOME-Autostart-enabled=false, as their desktop's
// start-up settings write it) reads as off and is left as they made it.
class NyroAutostartLoginItem : public NyroLoginItem {
public:
    explicit NyroAutostartLoginItem(QString entryPath = standardPath(), QString program = QString(),
                                    QStringList systemEntryPaths = standardSystemPaths());

    static QString standardPath();
    // Entries of the same name in the system's autostart folders ($XDG_CONFIG_DIRS).
    static QStringList standardSystemPaths();
    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool enabled) override;

private:
    std::optional<QString> writeEntry(const QString &entry);

    QString m_entryPath;
    QString m_program;
    QStringList m_systemEntryPaths;
};
