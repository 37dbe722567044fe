#pragma once

#include "platform/NyroScreens.h"

#include <utility>

// Screens and a pointer that the test sets by hand. Changing the screens announces the change, as a
// display being plugged in or out would.
class FakeScreens : public NyroScreens {
public:
    std::optional<NyroScreenInfo> mainScreen() const override { return m_main; }
    QList<NyroScreenInfo> screens() const override { return m_screens; }
    QPointF pointer() const override
    {
        ++pointerReads;
        return m_pointer;
    }

    // A pointer moved into a watched area ends the watch with its call, as the display's watch would.
    void setPointer(QPointF p)
    {
        m_pointer = p;
        for (const QRectF &area : std::as_const(watchedAreas))
            if (area.contains(p))
                return endWatch();
        if (leavingArea && !leavingArea->contains(p))
            endWatch();
    }

    // Watches only when the test says the platform can (`watchable`).
    bool watchPointer(const QList<QRectF> &areas, std::function<void()> reached) override
    {
        stopWatchingPointer();
        if (!watchable)
            return false;
        watchedAreas = areas;
        m_reached = std::move(reached);
        return true;
    }
    // Hears the pointer leave only when the test says the platform can (`leavingHeard`, as on Wayland).
    bool watchPointerLeaving(const QRectF &area, std::function<void()> left) override
    {
        stopWatchingPointer();
        if (!leavingHeard)
            return false;
        leavingArea = area;
        m_reached = std::move(left);
        return true;
    }
    void stopWatchingPointer() override
    {
        watchedAreas.clear();
        leavingArea.reset();
        m_reached = nullptr;
    }
    bool watching() const { return bool(m_reached); }
    // The watch ends by itself (the frames that carried it stopped).
    void endWatch()
    {
        watchedAreas.clear();
        leavingArea.reset();
        if (auto reached = std::exchange(m_reached, nullptr))
            reached();
    }
    std::optional<QRectF> fullScreenWindow() const override { return m_fullScreen; }
    void setFullScreenWindow(std::optional<QRectF> window)
    {
        m_fullScreen = window;
        emit fullScreenChanged();
    }
    // The first screen becomes the main one unless `main` names another.
    void setScreens(const QList<NyroScreenInfo> &screens, std::optional<NyroScreenInfo> main = std::nullopt)
    {
        m_screens = screens;
        m_main = main ? main : (screens.isEmpty() ? std::nullopt : std::optional(screens.first()));
        emit changed();
    }
    // A list without a main screen, as a system may report while it rearranges.
    void setScreensWithoutMain(const QList<NyroScreenInfo> &screens)
    {
        m_screens = screens;
        m_main.reset();
        emit changed();
    }

    // A plain screen without a camera housing.
    static NyroScreenInfo plain(const QRectF &frame, const QString &name = QStringLiteral("plain"))
    {
        NyroScreenInfo info;
        info.name = name;
        info.frame = frame;
        return info;
    }

    // A built-in screen with a camera housing between x = leftEnd and x = rightStart (offsets from
    // the screen's left edge), inset from the top by `inset`.
    static NyroScreenInfo notched(const QRectF &frame, double leftEnd, double rightStart, double inset,
                                  const QString &name = QStringLiteral("built-in"))
    {
        NyroScreenInfo info = plain(frame, name);
        info.safeAreaTopInset = inset;
        info.auxiliaryTopLeftArea = QRectF(frame.x(), frame.y(), leftEnd, inset);
        info.auxiliaryTopRightArea = QRectF(frame.x() + rightStart, frame.y(), frame.width() - rightStart, inset);
        return info;
    }

    mutable int pointerReads = 0;
    bool watchable = false;
    QList<QRectF> watchedAreas;
    bool leavingHeard = false;
    std::optional<QRectF> leavingArea;

private:
    std::optional<NyroScreenInfo> m_main;
    QList<NyroScreenInfo> m_screens;
    QPointF m_pointer;
    std::optional<QRectF> m_fullScreen;
    std::function<void()> m_reached;
};
