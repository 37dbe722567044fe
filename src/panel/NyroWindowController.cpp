#include "panel/NyroWindowController.h"

#include "core/NyroStore.h"
#include "panel/NyroDesktopPlace.h"
#include "panel/NyroFileDropHostingView.h"
#include "panel/NyroOpenHold.h"
#include "panel/NyroPanel.h"
#include "platform/NyroClock.h"
#include "platform/NyroWindowSystem.h"
#include "shell/NyroCollapsedView.h"
#include "shell/NyroExpandedView.h"
#include "shell/NyroPreviewView.h"
#include "shell/NyroRootView.h"
#include "ui/NyroTopAttachedShape.h"
#include "ui/NyroPanelMotion.h"

#include <QCursor>
#include <QPointer>
#include <QPropertyAnimation>
#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>
#include <utility>

using namespace NyroPanelGeometry;

NyroWindowController::NyroWindowController(NyroStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    Q_ASSERT(store);
    m_watchedScreens = store->platform().screens;

    // The root view inside the hosting view, inside the panel.
    auto *root = m_root = new NyroRootView(store);
    m_panel = std::make_unique<NyroPanel>();
    m_hosting = new NyroFileDropHostingView(root, m_panel.get());
    auto *layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_hosting);

    // Drag callbacks hold the controller weakly.
    QPointer<NyroWindowController> self(this);
    m_hosting->fileDragEntered = [self] {
        if (self)
            self->handleFileDragEntered();
    };
    m_hosting->fileDragExited = [self] {
        if (self)
            self->handleFileDragExited();
    };
    m_hosting->fileDragEnded = [self] {
        if (!self)
            return;
        self->m_dragExitTimer->stop();
        self->finishFileDrag(true);
    };
    m_hosting->filesDropped = [self](const QList<QUrl> &urls) { return self ? self->handleFilesDropped(urls) : false; };
    m_hosting->pointer = [self] { return self ? self->pointer() : QPointF(QCursor::pos()); };
    m_panel->keyboardWanted = [self] {
        if (self)
            self->takeKeyboard();
    };
    m_panel->escapePressed = [self] {
        if (self)
            self->dismiss();
    };

    m_dragExitTimer = new QTimer(this);
    m_dragExitTimer->setSingleShot(true);
    m_dragExitTimer->setInterval(NyroPanelMotion::msec(dragExitDelay));
    connect(m_dragExitTimer, &QTimer::timeout, this, &NyroWindowController::onDragExitTimer);

    // One owner for every frame animation: a new target stops the running one first.
    m_frameAnimation = new QPropertyAnimation(this, "shownFrame", this);
    m_frameAnimation->setEasingCurve(NyroPanelMotion::timingCurve());
    connect(m_frameAnimation, &QAbstractAnimation::finished, this, [this] {
        // The window takes the frame it showed last.
        if (m_shownFrame) {
            const QRect frame = *std::exchange(m_shownFrame, std::nullopt);
            m_panel->setGeometry(frame);
            m_root->setShownSize(QSize());
        }
    });

    m_openHold = new NyroOpenHold(m_panel.get(), [this] { return now(); }, this);
    if (const auto &screens = m_store->platform().screens)
        m_openHold->setKeyboardLossEnds(screens->keyboardLossIsTheirs());

    // Place the panel on its screen at once.
    chooseScreen();
    m_store->setNativeNotchSize(nativeNotchSize(m_activeScreen));
    updateFrame(false);
    m_lastCompactSize = m_store->compactSize();

    // Clicks on the transparent parts (round corners) go to the windows beneath; set before
    // the first show, which applies it.
    m_panel->inputRegion = [self](QSize window) {
        if (!self)
            return QRegion(QRect(QPoint(0, 0), window));
        // Only what shows takes the pointer while a change animates inside a larger window.
        const QSize size = self->shownFrame().size().boundedTo(window);
        const QPoint at((window.width() - size.width()) / 2, 0);
        const Presentation p = self->presentation();
        if (p == NyroPanelGeometry::collapsed && NyroWindowSystem::isLayerSurface())
            return QRegion(QRect(QPoint(0, 0), size));
        const double radius = p == NyroPanelGeometry::expanded ? NyroExpandedView::cornerRadius
                              : p == NyroPanelGeometry::preview ? NyroPreviewView::cornerRadius
                                                                : NyroCollapsedView::cornerRadius;
        return QRegion(NyroTopAttachedShape{radius}.path(QRectF(at, size)).toFillPolygon().toPolygon());
    };
    bringToFront();
    placePointerEdges();

    // While open the panel stays above windows of other programs that map or rise later, so every
    // control that shows takes its click (the X server hands clicks by its own stacking order).
    m_raiseTimer = new QTimer(this);
    m_raiseTimer->setSingleShot(true);
    m_raiseTimer->setInterval(0);
    connect(m_raiseTimer, &QTimer::timeout, this, [this] {
        if (presentation() != NyroPanelGeometry::collapsed && m_panel->isVisible())
            m_panel->raise();
    });
    m_stackingWatch = NyroWindowSystem::watchStacking(m_panel.get(), [self] {
        if (self)
            self->m_raiseTimer->start();
    });

    // A child timer dies with the controller, so no firing outlives it.
    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setInterval(NyroPanelMotion::msec(hoverCheckInterval));
    connect(m_hoverTimer, &QTimer::timeout, this, &NyroWindowController::checkMouse);
    m_hoverTimer->start();

    // A change of what the hover check looks at gives it work again; the player's periodic refresh,
    // which mostly changes nothing, does not.
    connect(m_store, &NyroStore::stateChanged, this, [this] {
        if (m_resting && checkInputs() != m_restedOn)
            wake(false);
    });

    // A layer surface stands over every window: while another window of Nyro's (the file chooser) has the
    // keyboard, the panel closes rather than cover it, as on X11 when another window takes the keyboard.
    if (NyroWindowSystem::isLayerSurface()) {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (focus && focus != m_panel->windowHandle() && (focus->type() == Qt::Window || focus->type() == Qt::Dialog))
                dismiss();
        });
    }

    // A screen added, removed or rearranged moves the panel to where it belongs.
    if (const auto &screens = m_store->platform().screens) {
        connect(screens.get(), &NyroScreens::changed, this, [this] { wake(false); });
        connect(screens.get(), &NyroScreens::fullScreenChanged, this, [this] { wake(false); });
        connect(screens.get(), &NyroScreens::changed, this, &NyroWindowController::screenChanged);
    }
    connect(m_store, &NyroStore::showOnChanged, this, &NyroWindowController::screenChanged);
    connect(m_store, &NyroStore::overTopBarChanged, this, &NyroWindowController::screenChanged);
    if (const auto &screens = m_store->platform().screens)
        connect(screens.get(), &NyroScreens::fullScreenChanged, this, &NyroWindowController::giveWayToFullScreen);
    connect(m_store, &NyroStore::showOverFullScreenChanged, this, &NyroWindowController::giveWayToFullScreen);
    connect(m_store, &NyroStore::showOverFullScreenChanged, this, [this] { updateFrame(false); });
}

NyroWindowController::~NyroWindowController()
{
    // The window goes first, while nothing of the controller can still reach it.
    m_hoverTimer->stop();
    // The store may be gone already; the screens, held apart, end a watch still running.
    if (const std::shared_ptr<NyroScreens> screens = m_watchedScreens.lock(); m_resting && screens)
        screens->stopWatchingPointer();
    m_dragExitTimer->stop();
    m_frameAnimation->stop();
    m_panel.reset();
}

// --- Seams

QDateTime NyroWindowController::now() const
{
    const auto &clock = m_store->platform().clock;
    return clock ? clock->now() : QDateTime::currentDateTimeUtc();
}

double NyroWindowController::secondsSince(const QDateTime &start) const
{
    return double(start.msecsTo(now())) / 1000.0;
}

QPointF NyroWindowController::pointer() const
{
    const auto &screens = m_store->platform().screens;
    return screens ? screens->pointer() : QPointF(QCursor::pos());
}

std::optional<QRectF> NyroWindowController::screenFrame() const
{
    if (m_activeScreen)
        return NyroDesktopPlace::belowTopBar(*m_activeScreen, m_store->overTopBar());
    const auto &screens = m_store->platform().screens;
    if (!screens)
        return std::nullopt;
    if (const auto main = screens->mainScreen())
        return main->frame;
    return std::nullopt;
}

Presentation NyroWindowController::presentation() const
{
    return NyroPanelGeometry::presentation(m_store->preview(), m_store->expanded());
}

void NyroWindowController::chooseScreen()
{
    m_activeScreen.reset();
    const auto &screens = m_store->platform().screens;
    if (!screens)
        return;
    m_activeScreen = m_screenChoice.choose(*screens, m_store->showOn(), pointer());
}

// With "Show on: the monitor with the pointer", the collapsed notch moves to the monitor whose top
// edge the pointer rests at.
void NyroWindowController::followPointerScreen(QPointF p)
{
    const auto &screens = m_store->platform().screens;
    if (m_store->showOn() != NyroStore::showOnPointer || !screens || !m_activeScreen
        || presentation() != NyroPanelGeometry::collapsed)
        return;
    const double depth = std::max(m_store->compactSize().height() + notchZoneExtraDepth, notchZoneLeastDepth);
    const auto next = m_screenChoice.follow(*screens, m_store->showOn(), p, m_activeScreen->name, depth, now());
    if (!next)
        return;
    m_activeScreen = next;
    m_store->setNativeNotchSize(nativeNotchSize(m_activeScreen));
    updateFrame(false);
    m_lastCompactSize = m_store->compactSize();
    placePointerEdges();
}

void NyroWindowController::placePointerEdges()
{
    const auto &screens = m_store->platform().screens;
    if (!NyroWindowSystem::isLayerSurface() || !screens)
        return;
    const QSizeF zone = notchZoneSize(m_store->compactSize(), m_store->nativeNotchSize().has_value());
    m_pointerEdges.place(screens->screens(), m_activeScreen ? m_activeScreen->name : QString(), zone.width(),
                         m_store->showOn() == NyroStore::showOnPointer);
}

// --- Frames

void NyroWindowController::updateFrame(bool animated)
{
    const auto screen = screenFrame();
    if (!screen)
        return;
    const bool expanded = m_store->expanded();
    const bool preview = m_store->preview();
    const Presentation shown = NyroPanelGeometry::presentation(preview, expanded);
    const QSizeF compact = m_store->compactSize();
    QSizeF size = presentationSize(shown, compact);
    // A layer surface sees the pointer only over itself: collapsed, it spans the whole notch zone (which
    // takes the pointer) and shows the notch at its top centre.
    QMargins zone;
    if (NyroWindowSystem::isLayerSurface() && shown == NyroPanelGeometry::collapsed) {
        const QSizeF zoneSize = notchZoneSize(compact, m_store->nativeNotchSize().has_value());
        const int side = int(roundHalfAwayFromZero((zoneSize.width() - compact.width()) / 2.0));
        zone = QMargins(side, 0, side, int(roundHalfAwayFromZero(zoneSize.height() - compact.height())));
        size = zoneSize;
    }
    if (m_panel->layout() && m_panel->layout()->contentsMargins() != zone)
        m_panel->layout()->setContentsMargins(zone);
    // Collapsed, a full-screen window covers the notch unless asked otherwise; open, the panel is above it.
    // Bars stand on the layer full-screen windows cover, so over a bar means above both.
    NyroWindowSystem::setPanelLayering(m_panel.get(),
                                       shown != NyroPanelGeometry::collapsed || m_store->showOverFullScreen()
                                           || m_store->overTopBar(),
                                       m_store->overTopBar());
    const QRect target = frame(*screen, size);

    if (animated && target == m_lastTargetFrame)
        return;
    m_lastTargetFrame = target;

    // Where the panel is seen now, mid-change or at rest: a new change starts from there.
    const QRect start = shownFrame();
    m_frameAnimation->stop();
    m_shownFrame.reset();
    m_root->setShownSize(QSize());
    ++m_windowCalls;
    // With less motion asked for, the window takes its new size at once and the root view
    // cross-fades its content in place.
    if (!animated || m_store->reduceMotion()) {
        m_panel->setGeometry(target);
        return;
    }
    const double duration = (expanded || preview) ? NyroPanelMotion::openDuration : NyroPanelMotion::closeDuration;
    m_frameAnimation->setDuration(NyroPanelMotion::msec(duration));
    m_frameAnimation->setStartValue(start);
    m_frameAnimation->setEndValue(target);
    if (!NyroWindowSystem::isLayerSurface()) {
        // Both frames hang from the top edge, centred: the room for both is their union.
        m_shownFrame = start;
        m_panel->setGeometry(start.united(target));
        setShownFrame(start);
    }
    m_frameAnimation->start();
}

QRect NyroWindowController::shownFrame() const { return m_shownFrame.value_or(m_panel->geometry()); }

void NyroWindowController::setShownFrame(const QRect &frame)
{
    if (!m_shownFrame) {
        m_panel->setGeometry(frame);
        return;
    }
    m_shownFrame = frame;
    m_root->setShownSize(frame.size());
    m_panel->refreshInputRegion();
}

void NyroWindowController::synchronizeFrame()
{
    const int p = presentation();
    const QSizeF s = m_store->compactSize();
    if (p == m_lastPresentation) {
        // Preview and expanded sizes do not depend on the collapsed size.
        if (p != NyroPanelGeometry::collapsed || s == m_lastCompactSize) {
            m_lastCompactSize = s;
            return;
        }
    } else if (p == NyroPanelGeometry::expanded) {
        m_detailOpenedAt = now();
    }
    updateFrame(true);
    if (p != m_lastPresentation) {
        if (p == NyroPanelGeometry::collapsed)
            returnKeyboard();
        followKeyboardPolicy();
    }
    m_lastPresentation = p;
    m_lastCompactSize = s;
}

void NyroWindowController::screenChanged()
{
    chooseScreen();
    m_store->setNativeNotchSize(nativeNotchSize(m_activeScreen));
    updateFrame(false);
    m_lastCompactSize = m_store->compactSize();
    placePointerEdges();
}

// A full-screen window on the panel's monitor: the collapsed notch hides until it ends. A panel opened
// on purpose shows over it and hides again once collapsed.
bool NyroWindowController::giveWayToFullScreen()
{
    const auto &screens = m_store->platform().screens;
    const bool giveWay = screens && m_activeScreen && !m_store->showOverFullScreen()
        && presentation() == NyroPanelGeometry::collapsed
        && NyroDesktopPlace::coversScreen(screens->fullScreenWindow(), m_activeScreen->frame);
    if (giveWay != m_panel->isHidden()) {
        if (giveWay) {
            m_hoverEnteredAt.reset();
            ++m_windowCalls;
            m_panel->hide();
        } else {
            bringToFront();
        }
    }
    return giveWay;
}

void NyroWindowController::bringToFront()
{
    ++m_windowCalls;
    if (!m_panel->isVisible())
        m_panel->show();
    m_panel->raise();
}

// --- Hover state machine

void NyroWindowController::checkMouse()
{
    // A file drag over the panel, or one leaving it for another program, freezes the presentation
    // until it ends: the views under a running drag must not go away.
    if (m_store->isReceivingFiles() || m_store->isSendingFiles()) {
        m_mouseLeftAt.reset();
        m_hoverEnteredAt.reset();
        synchronizeFrame();
        return;
    }

    const auto screen = screenFrame();
    if (!screen)
        return;
    if (giveWayToFullScreen()) {
        restHidden();
        return;
    }

    const QPointF p = pointer();
    followPointerScreen(p);
    const QSizeF compact = m_store->compactSize();
    const bool inNotchZone = isInNotchZone(p, *screen, compact, m_store->nativeNotchSize().has_value());
    m_openHold->follow(presentation() != NyroPanelGeometry::collapsed, inNotchZone || isOverPanel(p, shownFrame()));

    if (m_store->openOnHover() && inNotchZone) {
        // A menu opened on the collapsed notch keeps it collapsed: the panel growing under the menu would
        // carry the menu away from the pointer with it.
        if (presentation() == NyroPanelGeometry::collapsed && !QApplication::activePopupWidget()) {
            if (!m_hoverEnteredAt)
                m_hoverEnteredAt = now();
            if (secondsSince(*m_hoverEnteredAt) >= previewDwell)
                setPreview();
        }
        if (!QApplication::activePopupWidget())
            m_popupPicked = false; // picked with the pointer at the notch: nothing to hold
        stayOpen(p);
        return;
    }

    m_hoverEnteredAt.reset();
    const Presentation current = presentation();
    const bool overPanel = isOverPanel(p, shownFrame());
    // A menu or dialog of ours (a tile's context menu, the open dialog) reaches outside the panel; the
    // panel stays while it is up, as it would if those ran their own event loop.
    const QWidget *popup = QApplication::activePopupWidget();
    const bool heldByPopup = popup || QApplication::activeModalWidget();
    // A row picked from a list hanging below the panel's edge leaves the pointer outside the panel, as if it
    // had left: the panel stays open as for a row inside it, until the pointer has been over it again.
    if (popup && popup != m_watchedPopup) {
        if (m_watchedPopup)
            m_watchedPopup->removeEventFilter(this);
        m_watchedPopup = const_cast<QWidget *>(popup);
        m_watchedPopup->installEventFilter(this);
        // The release that picks a row goes to a widget inside the popup (a list's viewport).
        qApp->installEventFilter(this);
        m_popupPicked = false;
    } else if (!popup && std::exchange(m_popupPicked, false) && current != NyroPanelGeometry::collapsed && !overPanel) {
        m_openHold->begin();
    }
    if (!popup && !m_watchedPopup)
        qApp->removeEventFilter(this); // a popup deleted unseen
    if (((overPanel || heldByPopup) && current != NyroPanelGeometry::collapsed) || m_store->pinned()
        || m_openHold->holds()) {
        stayOpen(p);
        return;
    }
    if (current == NyroPanelGeometry::collapsed) {
        synchronizeFrame();
        rest(p);
        return;
    }
    if (current == NyroPanelGeometry::expanded && m_detailOpenedAt && secondsSince(*m_detailOpenedAt) < expandGracePeriod) {
        m_mouseLeftAt.reset();
        synchronizeFrame();
        return;
    }
    if (!m_mouseLeftAt)
        m_mouseLeftAt = now();
    // The measurement stays after collapsing; the next check that finds the pointer back clears it.
    if (secondsSince(*m_mouseLeftAt) >= m_store->secondsSinceHover())
        collapse();
    synchronizeFrame();
}

bool NyroWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // A button let go over a menu or list of ours picks a row of it; a click beside it closes it without.
    // A menu opens with its corner at the pointer: the release of the click that opened it picks nothing.
    if (m_watchedPopup && event->type() == QEvent::MouseButtonRelease) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const QRectF rows = QRectF(m_watchedPopup->geometry()).adjusted(3, 3, -3, -3);
        if (widget && widget->window() == m_watchedPopup
            && rows.contains(static_cast<QMouseEvent *>(event)->globalPosition()))
            m_popupPicked = true;
    }
    if (watched == m_watchedPopup && event->type() == QEvent::Hide) {
        m_watchedPopup->removeEventFilter(this);
        qApp->removeEventFilter(this);
        m_watchedPopup = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

void NyroWindowController::rest(QPointF p)
{
    // Tests stop the timer to run checks by hand; those stay by hand.
    const auto &screens = m_store->platform().screens;
    const auto screen = screenFrame();
    if (m_resting || !m_hoverTimer->isActive() || !screens || !screen || m_panel->isHidden()
        || presentation() != NyroPanelGeometry::collapsed || m_store->pinned() || m_openHold->holds())
        return;
    // XWayland hears of the pointer only over our own windows: another monitor's top edge, where the notch
    // would follow it, is seen only by asking.
    if (m_store->showOn() == NyroStore::showOnPointer && NyroWindowSystem::isXWayland())
        return;
    // Where the check would act: the notch zone, over the panel and, when the notch follows the pointer,
    // the top edge of every other screen.
    QList<QRectF> areas{notchZoneBounds(*screen, m_store->compactSize(), m_store->nativeNotchSize().has_value()),
                        panelHoverBounds(m_panel->geometry())};
    if (m_store->showOn() == NyroStore::showOnPointer) {
        const double depth = std::max(m_store->compactSize().height() + notchZoneExtraDepth, notchZoneLeastDepth);
        for (const NyroScreenInfo &other : screens->screens())
            if (!m_activeScreen || other.name != m_activeScreen->name)
                areas.append(QRectF(other.frame.x(), other.frame.y() - 1, other.frame.width(), depth + 2));
    }
    // Already there (the zone with opening on hover off, a dwell at another screen's edge): keep polling.
    for (const QRectF &area : std::as_const(areas))
        if (area.contains(p))
            return;
    QPointer<NyroWindowController> self(this);
    if (!screens->watchPointer(areas, [self] {
            if (self)
                self->wake(true);
        }))
        return;
    rest();
}

// Nothing to look for while a full-screen window hides the notch: its end, or a change of what the check
// looks at, wakes the timer.
void NyroWindowController::restHidden()
{
    if (m_resting || !m_hoverTimer->isActive() || !m_panel->isHidden())
        return;
    rest();
}

void NyroWindowController::rest()
{
    m_resting = true;
    m_restedOn = checkInputs();
    m_hoverTimer->stop();
}

NyroWindowController::CheckInputs NyroWindowController::checkInputs() const
{
    return {presentation(),
            m_store->compactSize(),
            m_store->nativeNotchSize().has_value(),
            m_store->pinned(),
            m_store->isReceivingFiles() || m_store->isSendingFiles(),
            m_store->openOnHover(),
            m_store->overTopBar(),
            m_store->showOverFullScreen(),
            m_store->showOn()};
}

void NyroWindowController::wake(bool checkNow)
{
    if (!m_resting)
        return;
    m_resting = false;
    if (const auto &screens = m_store->platform().screens)
        screens->stopWatchingPointer();
    m_hoverTimer->start();
    if (checkNow)
        checkMouse();
}

void NyroWindowController::stayOpen(QPointF p)
{
    m_mouseLeftAt.reset();
    if (m_store->pinned() && presentation() == NyroPanelGeometry::collapsed)
        setPreview();
    synchronizeFrame();
    restOpen(p);
}

// Where the platform hears the pointer leave our windows (Wayland), nothing changes for the open panel
// while the pointer stays over it: the checks rest until it leaves or the state changes.
void NyroWindowController::restOpen(QPointF p)
{
    const auto &screens = m_store->platform().screens;
    if (m_resting || !m_hoverTimer->isActive() || !screens || presentation() == NyroPanelGeometry::collapsed)
        return;
    const QRectF over = panelHoverBounds(m_panel->geometry());
    if (!over.contains(p))
        return;
    QPointer<NyroWindowController> self(this);
    if (!screens->watchPointerLeaving(over, [self] {
            if (self)
                self->wake(true);
        }))
        return;
    rest();
}

void NyroWindowController::collapse()
{
    m_store->setPreview(false);
    m_store->setExpanded(false);
    m_hoverEnteredAt.reset();
    updateFrame(true);
    m_lastPresentation = presentation();
    returnKeyboard();
    followKeyboardPolicy();
}

void NyroWindowController::setPreview()
{
    if (m_store->expanded())
        return;
    m_store->showPreview();
    m_mouseLeftAt.reset();
    updateFrame(true);
    m_lastPresentation = presentation();
    bringToFront();
}

void NyroWindowController::setExpanded(bool expanded)
{
    m_store->setPreview(false);
    m_store->setExpanded(expanded);
    m_hoverEnteredAt.reset();
    if (expanded)
        m_detailOpenedAt = now();
    updateFrame(true);
    m_lastPresentation = presentation();
    followKeyboardPolicy();
    if (expanded)
        bringToFront();
    else
        returnKeyboard();
}

void NyroWindowController::toggle()
{
    setExpanded(!m_store->expanded());
    // Opened from the status menu, a deliberate choice often made by keyboard, the panel takes the
    // keyboard as Settings… does, so Tab reaches the tabs; hover never takes it.
    if (m_store->expanded())
        takeKeyboard();
}

void NyroWindowController::showSettings()
{
    m_store->showTab(NyroTab::settings);
    m_detailOpenedAt = now();
    updateFrame(true);
    m_lastPresentation = presentation();
    // The settings hold text fields: the panel takes the keyboard, unlike when it opens on hover.
    bringToFront();
    ++m_windowCalls;
    takeKeyboard();
    m_openHold->begin();
}

void NyroWindowController::takeKeyboard()
{
    if (!m_tookKeyboard && !m_panel->isActiveWindow())
        m_keyboardOwner = NyroWindowSystem::keyboardOwner();
    m_tookKeyboard = true;
    NyroWindowSystem::setTakesKeyboardOnClick(m_panel.get(), true);
    m_panel->activateWindow();
    // Under XWayland the compositor decides who types; sway keeps the X input focus away from windows
    // that bypass the window manager, so the panel takes the keys by a grab while it holds them.
    if (NyroWindowSystem::isXWayland())
        NyroWindowSystem::holdKeyboard(m_panel.get());
    else if (NyroWindowSystem::isLayerSurface() || (m_panel->isVisible() && m_panel->isActiveWindow()))
        NyroWindowSystem::focusWindow(m_panel.get());
}

void NyroWindowController::returnKeyboard()
{
    if (!m_tookKeyboard)
        return;
    m_tookKeyboard = false;
    const quintptr owner = std::exchange(m_keyboardOwner, 0);
    NyroWindowSystem::setTakesKeyboardOnClick(m_panel.get(), false);
    if (QWidget *focus = m_panel->focusWidget())
        focus->clearFocus();
    if (m_panel->isActiveWindow())
        m_openHold->expectHandBack();
    if (NyroWindowSystem::isXWayland()) {
        NyroWindowSystem::releaseKeyboard();
        // Compositors give the keyboard back to the window that had it when the one holding it unmaps.
        if (m_panel->isActiveWindow()) {
            m_panel->hide();
            m_panel->show();
        }
        return;
    }
    if (m_panel->isActiveWindow()) // else a click elsewhere took it already
        NyroWindowSystem::returnKeyboard(owner);
}

void NyroWindowController::followKeyboardPolicy()
{
    // The open panel holds text fields: a click there types, wherever the compositor decides it.
    NyroWindowSystem::setTakesKeyboardOnClick(m_panel.get(), m_store->expanded() || m_tookKeyboard);
}

void NyroWindowController::dismiss()
{
    if (presentation() != NyroPanelGeometry::collapsed)
        collapse();
    returnKeyboard();
}

void NyroWindowController::open(std::optional<NyroTab> tab)
{
    if (tab)
        m_store->setSelectedTab(*tab);
    setExpanded(true);
    ++m_windowCalls;
    takeKeyboard();
    m_openHold->begin();
}

bool NyroWindowController::heldOpen() const { return m_openHold->holds(); }
