#pragma once

#include "core/NyroRecords.h"
#include "panel/NyroPanelGeometry.h"
#include "panel/NyroPointerEdges.h"
#include "panel/NyroScreenChoice.h"
#include "platform/NyroScreens.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSizeF>
#include <QUrl>
#include <memory>
#include <optional>
#include <QPointer>

class NyroStore;
class NyroPanel;
class NyroRootView;
class NyroOpenHold;
class NyroFileDropHostingView;
class QPropertyAnimation;
class QTimer;

// Owns the panel and is the only writer of its frame. About fifteen times a second it looks at the
// pointer and moves between the three presentations (collapsed to the notch, preview, expanded);
// views change the store's presentation flags and the window follows at the next check.
// Collapsed and quiet, the checks rest until the platform reports the pointer near.
//
// A change of presentation on X11 resizes the window once, to the room both frames need, and animates
// the frame the panel shows inside it (`shownFrame`): resizing a window sixty times a second leaves
// compositors showing its new size with an old picture, or the reverse, in many frames. At the end the
// window takes the new frame. Layer surfaces, which have no such room, follow the frame itself.
class NyroWindowController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QRect shownFrame READ shownFrame WRITE setShownFrame)
public:
    static constexpr double hoverCheckInterval = 0.065;
    static constexpr double previewDwell = 0.075;
    static constexpr double expandGracePeriod = 0.65;
    static constexpr double dragExitDelay = 0.4;

    explicit NyroWindowController(NyroStore *store, QObject *parent = nullptr);
    ~NyroWindowController() override;

    // Status menu.
    void toggle();
    void showSettings();
    // Opened on purpose (the menu's "Open NYRO", a later launch): expanded, on the given tab if one is
    // named, with the keyboard, and held open until the person dismisses it. Never closes the panel.
    void open(std::optional<NyroTab> tab = std::nullopt);
    bool heldOpen() const;
    void setExpanded(bool expanded);
    // Escape: the panel closes and the keyboard goes back where it was.
    void dismiss();
    // The panel takes the keyboard (a click into a text field, or opened by a deliberate choice).
    void takeKeyboard();

    // One hover check; the hover timer runs it, tests call it step by step.
    void checkMouse();
    // Collapsed with nothing to follow but the pointer, which the platform watches (the display's
    // crossing events, or the equaliser's frames that ask where it is): the timer rests until the pointer
    // comes near, the watch ends or the state changes. Hidden under a full-screen window, it rests until
    // that ends.
    bool resting() const { return m_resting; }

    // Frames.
    static std::optional<QSizeF> nativeNotchSize(const std::optional<NyroScreenInfo> &screen)
    {
        return NyroPanelGeometry::nativeNotchSize(screen);
    }
    void updateFrame(bool animated);
    void synchronizeFrame();
    void screenChanged();

    // File drags, called by the hosting view's callbacks.
    void handleFileDragEntered();
    void handleFileDragExited();
    void finishFileDrag(bool force);
    bool handleFilesDropped(const QList<QUrl> &urls);

    NyroPanel *panel() const { return m_panel.get(); }
    NyroFileDropHostingView *hosting() const { return m_hosting; }
    QTimer *hoverTimer() const { return m_hoverTimer; }
    QTimer *dragExitTimer() const { return m_dragExitTimer; }
    QPropertyAnimation *frameAnimation() const { return m_frameAnimation; }
    // The panel's frame as the person sees it: the window's, except while a change animates.
    QRect shownFrame() const;
    void setShownFrame(const QRect &frame);

    // State of the machine, read by tests and the benchmark.
    std::optional<QDateTime> mouseLeftAt() const { return m_mouseLeftAt; }
    std::optional<QDateTime> hoverEnteredAt() const { return m_hoverEnteredAt; }
    std::optional<QDateTime> detailOpenedAt() const { return m_detailOpenedAt; }
    bool autoOpenedForFileDrag() const { return m_autoOpenedForFileDrag; }
    int lastPresentation() const { return m_lastPresentation; }
    QSizeF lastCompactSize() const { return m_lastCompactSize; }
    QRect lastTargetFrame() const { return m_lastTargetFrame; }
    std::optional<NyroScreenInfo> activeScreen() const { return m_activeScreen; }
    // Every frame change, raise or activation asked of the window so far.
    int windowCallCount() const { return m_windowCalls; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPreview();
    void stayOpen(QPointF pointer);
    void collapse();
    void bringToFront();
    void returnKeyboard();
    void followKeyboardPolicy();
    void chooseScreen();
    void followPointerScreen(QPointF pointer);
    void placePointerEdges();
    bool giveWayToFullScreen();
    void onDragExitTimer();
    void rest(QPointF pointer);
    void restHidden();
    // The checks stop until the pointer or a change of what they look at wakes them.
    void rest();
    void restOpen(QPointF pointer);
    void wake(bool checkNow);
    // What a check of the collapsed notch depends on besides the pointer: a rest ends when it changes.
    struct CheckInputs {
        int presentation = 0;
        QSizeF compact;
        bool nativeNotch = false;
        bool pinned = false;
        bool files = false;
        bool openOnHover = false;
        bool overTopBar = false;
        bool overFullScreen = false;
        QString showOn;
        bool operator==(const CheckInputs &) const = default;
    };
    CheckInputs checkInputs() const;

    std::optional<QRectF> screenFrame() const;
    QPointF pointer() const;
    QDateTime now() const;
    double secondsSince(const QDateTime &start) const;
    NyroPanelGeometry::Presentation presentation() const;

    NyroStore *m_store;
    std::unique_ptr<NyroPanel> m_panel;
    QTimer *m_hoverTimer = nullptr;
    QTimer *m_dragExitTimer = nullptr;
    // The menu or list of ours open at the last check, and whether the last one closed with a row picked.
    QPointer<QWidget> m_watchedPopup;
    bool m_popupPicked = false;
    std::optional<QDateTime> m_mouseLeftAt;
    std::optional<QDateTime> m_hoverEnteredAt;
    std::optional<QDateTime> m_detailOpenedAt;
    bool m_autoOpenedForFileDrag = false;
    int m_lastPresentation = NyroPanelGeometry::collapsed;
    QSizeF m_lastCompactSize{0, 0};
    QRect m_lastTargetFrame;
    NyroFileDropHostingView *m_hosting = nullptr;
    std::optional<NyroScreenInfo> m_activeScreen;
    QPropertyAnimation *m_frameAnimation = nullptr;
    NyroRootView *m_root = nullptr;
    std::optional<QRect> m_shownFrame; // none: the window's own
    int m_windowCalls = 0;
    NyroOpenHold *m_openHold = nullptr;
    NyroScreenChoice m_screenChoice;
    NyroPointerEdges m_pointerEdges;
    std::unique_ptr<QObject> m_stackingWatch;
    QTimer *m_raiseTimer = nullptr;
    // Who had the keyboard before the panel took it, and whether the panel holds it now.
    quintptr m_keyboardOwner = 0;
    bool m_tookKeyboard = false;
    bool m_resting = false;
    std::weak_ptr<NyroScreens> m_watchedScreens;
    CheckInputs m_restedOn;
};
