#pragma once

#include <QObject>
#include <QString>

// The desktop's light or dark preference, and applying Nyro's own choice to its widgets.
class NyroAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool systemIsLight() const = 0;
    // "Light", "Dark", or anything else to follow the system.
    virtual void apply(const QString &appearance) = 0;

signals:
    void systemAppearanceChanged();
};
