#include "mirror/NyroMirrorView.h"

#include "core/NyroStore.h"
#include "mirror/NyroCameraManager.h"
#include "mirror/NyroCameraPreview.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroEmptyState.h"
#include "ui/NyroFonts.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

NyroMirrorView::NyroMirrorView(NyroStore *store, QWidget *parent)
    : QWidget(parent), m_camera(new NyroCameraManager(store->platform().cameras, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    // -- the camera box: the picture, or why there is none
    m_preview = new NyroCameraPreview(this);
    m_preview->setFixedSize(boxWidth, boxHeight);
    auto *overlay = new QVBoxLayout(m_preview);
    overlay->addStretch(1);
    m_denied = buildDenied(m_preview);
    overlay->addWidget(m_denied, 0, Qt::AlignCenter);
    // What is written on the box takes the panel's ink: the box is black only in the dark appearance
    // or behind a picture, and then these are hidden.
    m_missing = new NyroEmptyState(QStringLiteral("camera.slash"), QStringLiteral("No camera found"),
                                   QStringLiteral("Connect a camera, then open Mirror again."), m_preview);
    overlay->addWidget(m_missing, 0, Qt::AlignCenter);
    overlay->addStretch(1);
    row->addWidget(m_preview, 0, Qt::AlignVCenter);

    row->addWidget(buildInformation(), 0, Qt::AlignVCenter);
    row->addStretch(1);

    connect(m_camera, &NyroCameraManager::stateChanged, this, &NyroMirrorView::sync);
    connect(m_camera, &NyroCameraManager::frameArrived, m_preview, [this](const QImage &frame) {
        // A picture queued just before the camera stopped is not shown.
        if (m_camera->wantsPreview())
            m_preview->showImage(frame);
    });
    sync();
}

NyroMirrorView::~NyroMirrorView() = default;

QWidget *NyroMirrorView::buildDenied(QWidget *box)
{
    // Linux asks no permission of its own, so there is no settings page to send the user to; the
    // state stays for platforms that do.
    auto *denied = new QWidget(box);
    auto *stack = new QVBoxLayout(denied);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(failureSpacing);
    auto *symbol = new NyroSymbolView(QStringLiteral("camera.slash"), 25, Tone::ivory, 1.0, denied);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *text = new NyroTextLabel(QString(), NyroFonts::system(12), Tone::ivory, 1.0, denied);
    text->setKey(QStringLiteral("Camera access denied"));
    stack->addWidget(text, 0, Qt::AlignHCenter);
    return denied;
}

QWidget *NyroMirrorView::buildInformation()
{
    auto *info = new QWidget(this);
    info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);
    column->addWidget(new NyroSectionHeading(QStringLiteral("Mirror"),
                                             QStringLiteral("A quick preview before your next call."), info));
    // The alignment keeps the symbol at its own size on the leading edge; without it the layout
    // would give it the column's full width.
    column->addWidget(new NyroSymbolView(QStringLiteral("video.badge.waveform"), 28, Tone::paleGold, 1.0, info), 0,
                      Qt::AlignLeading);
    auto *note = new NyroClampedText(noteLines, NyroFonts::system(11), Tone::muted, info);
    note->setKey(QStringLiteral("The camera stream stays on your Mac. No photos or video are recorded."));
    column->addWidget(note);
    return info;
}

// isHidden() reads the widget's own flag, so the answer holds even while the tab is off screen,
// when isVisible() would be false.
bool NyroMirrorView::showsDenied() const { return !m_denied->isHidden(); }
bool NyroMirrorView::showsMissing() const { return !m_missing->isHidden(); }

// At most one message shows, and denial wins: if both states were set, only the denied message
// would appear.
void NyroMirrorView::sync()
{
    const bool denied = m_camera->permissionDenied();
    m_denied->setVisible(denied);
    m_missing->setVisible(!denied && m_camera->cameraMissing());
}

// start() only queues the access check, so showing the tab does not wait for the camera.
void NyroMirrorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_camera->start();
}

void NyroMirrorView::hideEvent(QHideEvent *event)
{
    // Stopping comes first: it clears wantsPreview(), so a frame still in the queue is dropped and
    // cannot refill the preview after clear(). The next showing then begins black instead of with
    // an old picture.
    m_camera->stop();
    m_preview->clear();
    QWidget::hideEvent(event);
}
