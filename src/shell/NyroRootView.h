#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class NyroStore;
class NyroCollapsedView;
class NyroPreviewView;
class NyroExpandedView;
class NyroSurfaceMorph;
struct NyroSurfaceLook;

// The one view of the panel window. It shows the surface the store's presentation flags ask for —
// collapsed over the notch, the preview, or the expanded panel — each at its own size, centred at
// the top of whatever window the controller gives it, and morphs from one to the next as the
// window grows or shrinks: outline, glass and content move together (NyroSurfaceMorph). It also
// sets the language, writing direction and light or dark palette for everything inside the panel.
//
// Building the preview or the expanded panel takes longer than a frame, so a fresh one of each is built
// hidden while the notch rests, and opening only shows it. Each is still used for one showing and
// dropped as it leaves, so that nothing a view held lingers into the next opening.
class NyroRootView : public QWidget {
    Q_OBJECT
public:
    enum class Presentation { collapsed = 0, preview = 1, expanded = 2 };

    explicit NyroRootView(NyroStore *store, QWidget *parent = nullptr);

    static Presentation presentationOf(bool expanded, bool preview);
    Presentation presentation() const { return m_presentation; }

    NyroCollapsedView *collapsedView() const { return m_collapsed; }
    NyroPreviewView *previewView() const;
    NyroExpandedView *expandedView() const;
    // The surface of the current presentation (hidden under the cross-fade while one runs).
    QWidget *currentSurface() const;
    bool isTransitioning() const;
    // The view built and drawn ahead, waiting hidden for the next step: the preview once the notch has
    // rested, the expanded panel once the preview has.
    NyroPreviewView *readyPreview() const;
    NyroExpandedView *readyExpanded() const;
    // The size of the panel as it shows inside a window made larger for a change of size (top centre);
    // an invalid size: the window's own.
    void setShownSize(const QSize &size);
    // How long the panel rests before the next view is built: past any animation of the frame.
    static constexpr int buildAheadDelayMs = 900;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void storeChanged();
    void applyEnvironment(bool force);
    void showPresentation(Presentation next, bool animated);
    void placeSurfaces();
    NyroSurfaceLook look(Presentation p, QWidget *view) const;
    QWidget *surface(Presentation p) const;
    void retire(QWidget *surface);
    void buildAhead();
    template <typename View> View *build(QPointer<View> &ready);

    NyroStore *m_store;
    Presentation m_presentation = Presentation::collapsed;
    NyroCollapsedView *m_collapsed;
    QPointer<NyroPreviewView> m_preview;
    QPointer<NyroExpandedView> m_expanded;
    QPointer<NyroPreviewView> m_readyPreview;
    QPointer<NyroExpandedView> m_readyExpanded;
    QTimer m_ahead;
    // The view just built ahead, drawn in a later pass so that building and drawing never share a stall.
    QPointer<QWidget> m_undrawn;
    QTimer m_presentationChange;
    NyroSurfaceMorph *m_fade;
    // Takes the new surface's picture again a moment into the morph.
    QTimer m_retake;
    bool m_light = false;
    QString m_languageCode;
};
