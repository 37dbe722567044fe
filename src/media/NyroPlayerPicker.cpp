/*
 * Shows the followed player's name beside a chevron and turns clicks and wheel movement into a
 * choice of player. Neither the menu nor step() touches the label: they call choosePlayer() on the
 * service, and the text is rewritten in sync(), which runs from the constructor, on playersChanged
 * and on a language change. The service is held by a QPointer and tested before use, so if it is
 * destroyed the picker keeps its last name and choices do nothing.
 */
#include "media/NyroPlayerPicker.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

using Tone = NyroPalette::Tone;

NyroPlayerPicker::NyroPlayerPicker(MediaService *media, QWidget *parent) : QWidget(parent), m_media(media)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    m_name = new NyroTextLabel(QString(), NyroFonts::system(10, QFont::Medium), Tone::muted, 1.0, this);
    m_chevron = new NyroSymbolView(QStringLiteral("chevron.up.chevron.down"), 10, Tone::muted, 1.0, this);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // Only the name and its chevron answer the pointer, not the rest of the line.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);

    if (m_media)
        connect(m_media, &MediaService::playersChanged, this, &NyroPlayerPicker::sync);
    sync();
}

// The widget stores finished strings, so the tooltip and accessible description have to be looked
// up again here after a language change, not just the name.
void NyroPlayerPicker::sync()
{
    if (!m_media)
        return;
    const QString name = m_media->followedPlayerName();
    m_name->setText(name);
    setToolTip(NyroLanguage::text(toolTipKey));
    setAccessibleName(name);
    setAccessibleDescription(NyroLanguage::text(toolTipKey));
}

QString NyroPlayerPicker::shownName() const
{
    return m_name->shownText();
}

// Builds a new menu from the current player list on each call; without a service it comes back
// empty. The group makes the ticks exclusive. Using the menu as both the group's parent and the
// actions' receiver ends all of it together with the menu.
QMenu *NyroPlayerPicker::createMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    if (!m_media)
        return menu;
    // The actions hold the service, not the picker: choosing re-renders the tab around it.
    QPointer<MediaService> media = m_media;
    auto *group = new QActionGroup(menu);
    const QString followed = media->followedPlayer();
    for (const NyroMediaPlayer &player : media->players()) {
        QAction *action = menu->addAction(player.name, menu, [media, id = player.id] {
            if (media)
                media->choosePlayer(id);
        });
        action->setCheckable(true);
        action->setChecked(player.id == followed);
        group->addAction(action);
    }
    menu->addSeparator();
    // Passes an empty id instead of a player's. This entry stays outside the group and is not
    // checkable, so it carries no tick.
    menu->addAction(NyroLanguage::text(automaticKey), menu, [media] {
        if (media)
            media->choosePlayer({});
    });
    return menu;
}

void NyroPlayerPicker::step(int direction)
{
    if (!m_media || direction == 0)
        return;
    const QList<NyroMediaPlayer> players = m_media->players();
    if (players.size() < 2)
        return;
    const QString followed = m_media->followedPlayer();
    qsizetype at = 0;
    while (at < players.size() && players.at(at).id != followed)
        ++at;
    // Nothing followed yet: the first step lands on the first or last player.
    if (at == players.size())
        at = direction > 0 ? players.size() - 1 : 0;
    // Adding the size keeps the remainder from going negative: with three players, -1 from index 0
    // gives (0 - 1 + 3) % 3 = 2. With nothing followed, +1 starts at 2 and gives (2 + 1 + 3) % 3 =
    // 0, the first player.
    const qsizetype next = (at + (direction > 0 ? 1 : -1) + players.size()) % players.size();
    m_media->choosePlayer(players.at(next).id);
}

void NyroPlayerPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    QMenu *menu = createMenu(this);
    // popup() returns while the menu is still open, so the menu has to delete itself on closing;
    // otherwise each click would leave one more child behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Below the name, on its leading edge.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - menu->sizeHint().width() : 0;
    menu->popup(mapToGlobal(QPoint(x, height())));
    event->accept();
}

void NyroPlayerPicker::wheelEvent(QWheelEvent *event)
{
    // Touchpads send many small deltas; one step per notch's worth.
    m_wheelAngle += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // A positive angle steps back, a negative one forward. Two deltas of -80 make -160: one step
    // of +1, with -40 kept for the next event. A single delta of 240 steps back twice.
    while (qAbs(m_wheelAngle) >= 120) {
        const int direction = m_wheelAngle > 0 ? -1 : 1;
        m_wheelAngle += direction * 120;
        step(direction);
    }
    event->accept();
}

void NyroPlayerPicker::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        sync();
    QWidget::changeEvent(event);
}
