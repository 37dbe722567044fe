#pragma once

#include "core/NyroStore.h"
#include "FakeScreens.h"
#include "NyroTestPlatform.h"
#include "panel/NyroWindowController.h"

#include <QPropertyAnimation>
#include <QTimer>
#include <memory>

// A store and window controller over fake screens, pointer and clock. The hover timer and the
// store's routine timer are stopped: the test runs each check itself, 0.065 s apart by default.
struct PanelHarness {
    static constexpr double checkInterval = NyroWindowController::hoverCheckInterval;
    // Far below the notch and any open panel.
    static constexpr QPointF away{100, 900};
    static constexpr QPointF atNotch{756, 10};

    explicit PanelHarness(std::optional<NyroScreenInfo> screen = FakeScreens::notched(QRectF(0, 0, 1512, 982), 664.5,
                                                                                      849.5, 31.6),
                          std::shared_ptr<NyroMotionPreference> motion = nullptr)
        : screens(std::make_shared<FakeScreens>())
    {
        env.motion = std::move(motion);
        if (screen)
            screens->setScreens({*screen});
        screens->setPointer(away);
        NyroPlatform platform = env.platform();
        platform.screens = screens;
        store = std::make_unique<NyroStore>(platform);
        store->routineTimer()->stop();
        controller = std::make_unique<NyroWindowController>(store.get());
        controller->hoverTimer()->stop();
    }

    ~PanelHarness()
    {
        controller.reset();
        store.reset();
    }

    // The next check of the hover timer.
    void check(double after = checkInterval)
    {
        env.clock->advance(after);
        controller->checkMouse();
    }

    void pointAt(QPointF p) { screens->setPointer(p); }

    // Runs the frame animation to its end, as if its time had passed.
    void settle()
    {
        QPropertyAnimation *animation = controller->frameAnimation();
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->duration());
    }

    int presentation() const { return NyroPanelGeometry::presentation(store->preview(), store->expanded()); }
    QRect target() const { return controller->lastTargetFrame(); }
    bool animating() const { return controller->frameAnimation()->state() == QAbstractAnimation::Running; }
    int animationMs() const { return controller->frameAnimation()->duration(); }

    NyroTestPlatform env;
    std::shared_ptr<FakeScreens> screens;
    std::unique_ptr<NyroStore> store;
    std::unique_ptr<NyroWindowController> controller;
};
