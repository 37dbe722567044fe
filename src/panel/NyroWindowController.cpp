#include "panel/NyroWindowController.h"

#include "core/NyroStore.h"
#include "panel/NyroFileDropHostingView.h"
#include "panel/NyroPanel.h"
#include "platform/NyroClock.h"
#include "shell/NyroRootView.h"
#include "ui/NyroPanelMotion.h"

#include <QCursor>
#include <QPointer>
#include <QPropertyAnimation>
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

using namespace NyroPanelGeometry;

NyroWindowController::NyroWindowController(NyroStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    Q_ASSERT(store);

    // 2.-3. The root view inside the hosting view, inside the panel.
    auto *root = new NyroRootView(store);
    m_panel = std::make_unique<NyroPanel>();
    m_hosting = new NyroFileDropHostingView(root, m_panel.get());
    auto *layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_hosting);

    // 4. Drag callbacks hold the controller weakly.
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

    m_dragExitTimer = new QTimer(this);
    m_dragExitTimer->setSingleShot(true);
    m_dragExitTimer->setInterval(NyroPanelMotion::msec(dragExitDelay));
    connect(m_dragExitTimer, &QTimer::timeout, this, &NyroWindowController::onDragExitTimer);

    // One owner for every frame animation: a new target stops the running one first.
    m_frameAnimation = new QPropertyAnimation(m_panel.get(), "geometry", this);
    m_frameAnimation->setEasingCurve(NyroPanelMotion::timingCurve());

    // 6. Place the panel on its screen at once.
    chooseScreen();
    m_store->setNativeNotchSize(nativeNotchSize(m_activeScreen));
    updateFrame(false);
    m_lastCompactSize = m_store->compactSize();

    // 7.
    bringToFront();

    // 8. A child timer dies with the controller, so no firing outlives it.
    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setInterval(NyroPanelMotion::msec(hoverCheckInterval));
    connect(m_hoverTimer, &QTimer::timeout, this, &NyroWindowController::checkMouse);
    m_hoverTimer->start();

    // 9.
    if (const auto &screens = m_store->platform().screens)
        connect(screens.get(), &NyroScreens::changed, this, &NyroWindowController::screenChanged);
}

NyroWindowController::~NyroWindowController()
{
    // The window goes first, while nothing of the controller can still reach it.
    m_hoverTimer->stop();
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
        return m_activeScreen->frame;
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
    m_activeScreen = screens->mainScreen();
    if (!m_activeScreen) {
        const QList<NyroScreenInfo> all = screens->screens();
        if (!all.isEmpty())
            m_activeScreen = all.first();
    }
}

// --- Frames

void NyroWindowController::updateFrame(bool animated)
{
    const auto screen = screenFrame();
    if (!screen)
        return;
    const bool expanded = m_store->expanded();
    const bool preview = m_store->preview();
    const QRect target = frame(*screen, presentationSize(NyroPanelGeometry::presentation(preview, expanded),
                                                         m_store->compactSize()));

    if (animated && target == m_lastTargetFrame)
        return;
    m_lastTargetFrame = target;

    m_frameAnimation->stop();
    ++m_windowCalls;
    // With less motion asked for, the window takes its new size at once and the root view
    // cross-fades its content in place.
    if (!animated || m_store->reduceMotion()) {
        m_panel->setGeometry(target);
        return;
    }
    const double duration = (expanded || preview) ? NyroPanelMotion::openDuration : NyroPanelMotion::closeDuration;
    m_frameAnimation->setDuration(NyroPanelMotion::msec(duration));
    m_frameAnimation->setStartValue(m_panel->geometry());
    m_frameAnimation->setEndValue(target);
    m_frameAnimation->start();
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
    m_lastPresentation = p;
    m_lastCompactSize = s;
}

void NyroWindowController::screenChanged()
{
    chooseScreen();
    m_store->setNativeNotchSize(nativeNotchSize(m_activeScreen));
    updateFrame(false);
    m_lastCompactSize = m_store->compactSize();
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

    const QPointF p = pointer();
    const QSizeF compact = m_store->compactSize();
    const bool inNotchZone = isInNotchZone(p, *screen, compact, m_store->nativeNotchSize().has_value());

    if (m_store->openOnHover() && inNotchZone) {
        if (presentation() == NyroPanelGeometry::collapsed) {
            if (!m_hoverEnteredAt)
                m_hoverEnteredAt = now();
            if (secondsSince(*m_hoverEnteredAt) >= previewDwell)
                setPreview();
        }
        stayOpen();
        return;
    }

    m_hoverEnteredAt.reset();
    const Presentation current = presentation();
    const bool overPanel = isOverPanel(p, m_panel->geometry());
    // A menu or dialog of ours (a tile's context menu, the open dialog) reaches outside the panel; the
    // panel stays while it is up, as it would if those ran their own event loop.
    const bool heldByPopup = QApplication::activePopupWidget() || QApplication::activeModalWidget();
    if (((overPanel || heldByPopup) && current != NyroPanelGeometry::collapsed) || m_store->pinned()) {
        stayOpen();
        return;
    }
    if (current == NyroPanelGeometry::collapsed) {
        synchronizeFrame();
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

void NyroWindowController::stayOpen()
{
    m_mouseLeftAt.reset();
    if (m_store->pinned() && presentation() == NyroPanelGeometry::collapsed)
        setPreview();
    synchronizeFrame();
}

void NyroWindowController::collapse()
{
    m_store->setPreview(false);
    m_store->setExpanded(false);
    m_hoverEnteredAt.reset();
    updateFrame(true);
    m_lastPresentation = presentation();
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
    if (expanded)
        bringToFront();
}

void NyroWindowController::toggle()
{
    setExpanded(!m_store->expanded());
    // Opened from the status menu, a deliberate choice often made by keyboard, the panel takes the
    // keyboard as Settings… does, so Tab reaches the tabs; hover never takes it.
    if (m_store->expanded())
        m_panel->activateWindow();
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
    m_panel->activateWindow();
}
