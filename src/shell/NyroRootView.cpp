#include "shell/NyroRootView.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "platform/NyroMemory.h"
#include "shell/NyroCollapsedView.h"
#include "shell/NyroExpandedView.h"
#include "shell/NyroPreviewView.h"
#include "shell/NyroTabContentHost.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPanelMotion.h"
#include "ui/NyroSurfaceMorph.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace {
// Between building a view ahead and drawing it: time for input and frames in between.
constexpr int drawAheadDelayMs = 20;
// How far into a morph the new surface's picture is taken again, just before it begins to show.
constexpr double retakeShare = 0.3;
} // namespace

NyroRootView::NyroRootView(NyroStore *store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    // The window controller owns the frame; this view only fills it, so it asks for nothing.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAutoFillBackground(false);

    m_collapsed = new NyroCollapsedView(store, this);
    m_fade = new NyroSurfaceMorph(this);
    connect(store, &NyroStore::stateChanged, this, &NyroRootView::storeChanged);
    m_presentationChange.setSingleShot(true);
    m_presentationChange.setInterval(0);
    connect(&m_presentationChange, &QTimer::timeout, this, [this] {
        showPresentation(presentationOf(m_store->expanded(), m_store->preview()), isVisible());
    });
    m_retake.setSingleShot(true);
    connect(&m_retake, &QTimer::timeout, this, [this] {
        if (QWidget *current = currentSurface(); current && m_fade->isRunning())
            m_fade->setTargetContent(NyroSurfaceMorph::picture(current));
    });
    m_ahead.setSingleShot(true);
    connect(&m_ahead, &QTimer::timeout, this, &NyroRootView::buildAhead);
    applyEnvironment(true);
    showPresentation(presentationOf(store->expanded(), store->preview()), false);
    m_ahead.start(buildAheadDelayMs);
}

NyroRootView::Presentation NyroRootView::presentationOf(bool expanded, bool preview)
{
    return expanded ? Presentation::expanded : preview ? Presentation::preview : Presentation::collapsed;
}

QWidget *NyroRootView::surface(Presentation p) const
{
    switch (p) {
    case Presentation::collapsed: return m_collapsed;
    case Presentation::preview: return m_preview;
    case Presentation::expanded: return m_expanded;
    }
    return nullptr;
}

NyroPreviewView *NyroRootView::previewView() const { return m_preview; }
NyroExpandedView *NyroRootView::expandedView() const { return m_expanded; }
NyroPreviewView *NyroRootView::readyPreview() const
{
    return m_readyPreview == m_undrawn ? nullptr : m_readyPreview.data();
}
NyroExpandedView *NyroRootView::readyExpanded() const
{
    return m_readyExpanded == m_undrawn ? nullptr : m_readyExpanded.data();
}

QWidget *NyroRootView::currentSurface() const { return surface(m_presentation); }

bool NyroRootView::isTransitioning() const { return m_presentationChange.isActive() || m_fade->isRunning(); }

void NyroRootView::storeChanged()
{
    applyEnvironment(false);
    m_collapsed->refresh();
    const Presentation next = presentationOf(m_store->expanded(), m_store->preview());
    // Changed flag by flag (opening a tab from the preview clears the preview before it expands): the
    // change is taken once they all have their new values, never through a moment of collapse.
    if (next != m_presentation)
        m_presentationChange.start();
    else if (m_presentation == Presentation::collapsed)
        placeSurfaces(); // the collapsed size follows the activities
}

void NyroRootView::applyEnvironment(bool force)
{
    const bool light = m_store->isLight();
    if (force || light != m_light) {
        m_light = light;
        setPalette(NyroPalette::qtPalette(light));
    }
    const QString code = NyroLanguage::resolvedCode(m_store->languageSelection());
    if (force || code != m_languageCode) {
        m_languageCode = code;
        setLocale(QLocale(code));
        setLayoutDirection(NyroLanguage::isRightToLeft(code) ? Qt::RightToLeft : Qt::LeftToRight);
        // Each language draws from its own face; fonts chosen for the language before stay apart.
        setFont(NyroFonts::forLanguage(font(), code));
        for (QWidget *w : findChildren<QWidget *>()) {
            if (w->testAttribute(Qt::WA_SetFont))
                w->setFont(NyroFonts::forLanguage(w->font(), code));
        }
        // Fixed texts are looked up when drawn; tell every widget to measure and draw them again.
        if (!force) {
            const auto widgets = findChildren<QWidget *>();
            for (QWidget *w : widgets) {
                QEvent change(QEvent::LanguageChange);
                QCoreApplication::sendEvent(w, &change);
            }
        }
    }
}

void NyroRootView::showPresentation(Presentation next, bool animated)
{
    m_fade->finish();
    const Presentation previous = m_presentation;
    if (next == previous) {
        if (QWidget *current = surface(next))
            current->show();
        return;
    }
    QWidget *outgoing = surface(previous);
    if (previous == Presentation::expanded && m_expanded)
        m_expanded->content()->settle();
    const bool morph = animated && outgoing && outgoing->isVisible();
    NyroSurfaceLook from = morph ? look(previous, outgoing) : NyroSurfaceLook{};

    m_presentation = next;
    if (next == Presentation::preview)
        m_ahead.start(buildAheadDelayMs);
    if (next == Presentation::preview && !m_preview)
        m_preview = build(m_readyPreview);
    if (next == Presentation::expanded && !m_expanded)
        m_expanded = build(m_readyExpanded);
    placeSurfaces();
    retire(outgoing);

    QWidget *incoming = surface(next);
    if (!morph) {
        incoming->show();
        return;
    }
    incoming->hide();
    const auto motion = NyroPanelMotion::viewAnimation(next == Presentation::collapsed, m_store->reduceMotion());
    m_fade->start(std::move(from), look(next, incoming), m_light, motion.durationMs, motion.curve,
                  [guard = QPointer<QWidget>(incoming)] {
                      if (guard)
                          guard->show();
                  });
    // Pictures that arrive while the panel grows (a shelf file's thumbnail) are in the new content
    // by the time it shows.
    m_retake.start(int(motion.durationMs * retakeShare));
}

NyroSurfaceLook NyroRootView::look(Presentation p, QWidget *view) const
{
    NyroSurfaceLook look;
    look.content = NyroSurfaceMorph::picture(view);
    look.size = view->size();
    switch (p) {
    case Presentation::collapsed:
        look.material = NyroSurfaceLook::Material::notch;
        look.cornerRadius = NyroCollapsedView::cornerRadius;
        break;
    case Presentation::preview:
        look.cornerRadius = NyroPreviewView::cornerRadius;
        look.stroke = [](const QRectF &) { return NyroPreviewView::outlineBrush(); };
        look.strokeWidth = NyroPreviewView::outlineWidth;
        break;
    case Presentation::expanded:
        look.cornerRadius = NyroExpandedView::cornerRadius;
        look.stroke = [light = m_light, direction = layoutDirection()](const QRectF &r) {
            return NyroExpandedView::outlineBrush(r, light, direction);
        };
        look.strokeWidth = NyroExpandedView::outlineWidth;
        break;
    }
    return look;
}

void NyroRootView::retire(QWidget *surface)
{
    if (!surface)
        return;
    // The preview and the expanded panel exist only while shown; the notch stays.
    surface->hide();
    if (surface != m_collapsed) {
        surface->deleteLater();
        NyroMemory::releaseFreedSoon();
        m_ahead.start(buildAheadDelayMs);
    }
}

template <typename View> View *NyroRootView::build(QPointer<View> &ready)
{
    View *view = ready;
    ready = nullptr;
    return view ? view : new View(m_store, this);
}

void NyroRootView::buildAhead()
{
    // Only while the panel rests: the pointer is elsewhere and no frame is moving.
    if (m_fade->isRunning()) {
        m_ahead.start(buildAheadDelayMs);
        return;
    }
    // Drawn once, unseen, in the next step: it polishes and lays out every widget inside and fills the
    // caches of glyphs and glass that the first picture of the opening would otherwise fill.
    if (QWidget *view = std::exchange(m_undrawn, nullptr)) {
        if (view == m_readyPreview || view == m_readyExpanded)
            view->grab();
        // The presentation may have moved on meanwhile, with another view to build.
        m_ahead.start(buildAheadDelayMs);
        return;
    }
    const auto prepare = [this](QWidget *view) {
        view->hide();
        m_undrawn = view;
        m_ahead.start(drawAheadDelayMs);
    };
    // Only the next step is built: the notch opens to the preview, the preview to the expanded panel.
    // The expanded panel's megabytes are then held only while the preview shows, not while the notch rests.
    // Back at rest, the next opening is the preview again.
    if (m_presentation == Presentation::collapsed && m_readyExpanded) {
        std::exchange(m_readyExpanded, nullptr)->deleteLater();
        NyroMemory::releaseFreedSoon();
    }
    if (m_presentation == Presentation::collapsed && !m_readyPreview)
        prepare(m_readyPreview = new NyroPreviewView(m_store, this));
    else if (m_presentation == Presentation::preview && !m_readyExpanded)
        prepare(m_readyExpanded = new NyroExpandedView(m_store, this));
}

void NyroRootView::placeSurfaces()
{
    // Each surface keeps its own size, centred at the top; a smaller window clips it while the
    // frame animates.
    const auto place = [this](QWidget *w, QSize size) {
        if (w)
            w->setGeometry((width() - size.width()) / 2, 0, size.width(), size.height());
    };
    place(m_collapsed, m_store->compactSize().toSize());
    if (m_preview)
        place(m_preview, m_preview->size());
    if (m_expanded)
        place(m_expanded, m_expanded->size());
}

void NyroRootView::setShownSize(const QSize &size) { m_fade->setShownSize(size); }

void NyroRootView::resizeEvent(QResizeEvent *)
{
    placeSurfaces();
    m_fade->setGeometry(rect());
}
