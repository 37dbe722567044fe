#pragma once

#include "platform/NyroAppearance.h"

#include <QDBusConnection>
#include <QPalette>
#include <optional>



// The desktop's colour-scheme preference from the settings portal when one answers, else the lightness of
// the application palette. Applying "Light" or "Dark" sets a matching palette for Nyro's own widgets.
class NyroPortalAppearance : public NyroAppearance {
    Q_OBJECT
public:
    explicit NyroPortalAppearance(QObject *parent = nullptr);
    // The portal on the given bus; a test hands a private one.
    explicit NyroPortalAppearance(QDBusConnection bus, QObject *parent = nullptr);

    bool systemIsLight() const override;
    void apply(const QString &appearance) override;

private:
    void setPortalScheme(uint scheme);

    // 0 no preference, 1 dark, 2 light; none until the portal answers.
    std::optional<uint> m_portalScheme;
    QPalette m_systemPalette;
    QString m_applied;
};
