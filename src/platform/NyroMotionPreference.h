#pragma once

#include <QObject>

// The desktop's accessibility wish for less motion. When it holds, the panel changes size at once,
// its content cross-fades instead of moving, and nothing bounces for decoration.
class NyroMotionPreference : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool reduced() const = 0;

signals:
    // Sent when the user changes the setting while Nyro runs.
    void changed();
};
