#pragma once

#include "platform/NyroLoginItem.h"

// An XDG autostart entry in the user's autostart folder. A user entry of the same name overrides a
// system one, so removing ours (or a Hidden=true entry) disables start at login.
class NyroAutostartLoginItem : public NyroLoginItem {
public:
    explicit NyroAutostartLoginItem(QString entryPath = standardPath(), QString program = QString());

    static QString standardPath();
    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool enabled) override;

private:
    QString m_entryPath;
    QString m_program;
};
