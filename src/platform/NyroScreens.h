#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

// What the panel needs to know about one screen. Coordinates are global, y grows downwards.
struct NyroScreenInfo {
    QString name;
    QRectF frame;
    // Height of the top strip that a camera housing covers; 0 on screens without one.
    double safeAreaTopInset = 0;
    // The menu-bar strips beside the camera housing, when the screen reports them.
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;

    bool operator==(const NyroScreenInfo &) const = default;
};

// Screens and the global pointer. Emits changed() when screens are added, removed or rearranged.
class NyroScreens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<NyroScreenInfo> mainScreen() const = 0;
    virtual QList<NyroScreenInfo> screens() const = 0;
    virtual QPointF pointer() const = 0;

signals:
    void changed();
};
