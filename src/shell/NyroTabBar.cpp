#include "shell/NyroTabBar.h"

#include "core/NyroStore.h"
#include "shell/NyroTabButton.h"
#include "ui/NyroLiquidGroup.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPanelMotion.h"
#include "ui/NyroSymbols.h"

#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace {
constexpr int edgeFade = 30;         // how far in from an end the row fades out where it continues
constexpr double chevronSize = 13;
constexpr double pageShare = 0.75;   // of the row's visible width
} // namespace

// A chevron over an end of the row beyond which tabs lie hidden; a click scrolls towards them. It
// points the way it sits on screen in either writing direction.
class NyroTabBarEdge : public QWidget {
public:
    NyroTabBarEdge(NyroTabBar *bar, int direction) : QWidget(bar), m_bar(bar), m_direction(direction)
    {
        setLayoutDirection(Qt::LeftToRight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setLayoutDirection(Qt::LeftToRight); // the painter takes the application's direction otherwise
        NyroSymbols::paint(p, QRectF(rect()), m_direction < 0 ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"),
                           chevronSize, NyroPalette::ivory(NyroPalette::isLight(this)));
    }
    void mousePressEvent(QMouseEvent *) override { m_bar->page(m_direction); }

private:
    NyroTabBar *m_bar;
    int m_direction;
};

NyroTabBar::NyroTabBar(NyroStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_shown(store->selectedTab()),
      m_leftEdge(new NyroTabBarEdge(this, -1)),
      m_rightEdge(new NyroTabBarEdge(this, 1))
{
    setFixedHeight(barHeight + bottomPadding);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, bottomPadding);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFixedHeight(barHeight);
    m_scroll->setFocusPolicy(Qt::NoFocus); // the buttons take the keyboard, not the row around them
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    outer->addWidget(m_scroll);

    auto *group = new NyroLiquidGroup(6, m_scroll);
    group->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(spacing);
    for (NyroTab tab : NyroTabs::allCases) {
        auto *b = new NyroTabButton(tab, group);
        b->setSelection(tab == m_shown ? 1 : 0);
        connect(b, &QAbstractButton::clicked, this, [this, tab] { m_store->setSelectedTab(tab); });
        b->installEventFilter(this);
        row->addWidget(b, 0, Qt::AlignVCenter);
        m_buttons.append(b);
    }
    row->addStretch(1);
    m_row = row;
    m_scroll->setWidget(group);
    group->installEventFilter(this);
    group->setAutoFillBackground(false); // setWidget() turns it on; the glass must show through
    m_scroll->setGraphicsEffect(new QGraphicsOpacityEffect(m_scroll));
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &NyroTabBar::updateEdges);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &NyroTabBar::updateEdges);

    connect(store, &NyroStore::selectedTabChanged, this, &NyroTabBar::selectionChanged);
}

NyroTabButton *NyroTabBar::button(NyroTab tab) const
{
    for (NyroTabButton *b : m_buttons) {
        if (b->tab() == tab)
            return b;
    }
    return nullptr;
}

QWidget *NyroTabBar::leftEdge() const { return m_leftEdge; }
QWidget *NyroTabBar::rightEdge() const { return m_rightEdge; }

void NyroTabBar::selectionChanged()
{
    const NyroTab tab = m_store->selectedTab();
    if (tab == m_shown)
        return;
    // One tab is chosen at every moment: the mark moves at once, the content fades below.
    for (NyroTabButton *b : std::as_const(m_buttons))
        b->setSelection(b->tab() == tab ? 1 : 0);
    m_shown = tab;
    fitLabels();
    if (NyroTabButton *b = button(tab)) {
        reveal(b);
        // Chosen by a shortcut while the keyboard is in the row: one tab looks chosen, not two.
        if (qobject_cast<NyroTabButton *>(QApplication::focusWidget()) && isAncestorOf(QApplication::focusWidget()))
            b->setFocus(Qt::OtherFocusReason);
    }
}

NyroTabBar::Labels NyroTabBar::labelsFor(int width) const
{
    const int room = width - 2 * horizontalPadding - spacing * int(m_buttons.size() - 1);
    int all = 0, chosenOnly = 0;
    for (const NyroTabButton *b : m_buttons) {
        all += b->labelledWidth();
        chosenOnly += b->tab() == m_shown ? b->labelledWidth() : NyroTabButton::compactWidth();
    }
    if (all <= room)
        return Labels::all;
    if (chosenOnly <= room)
        return Labels::chosen;
    return Labels::none;
}

void NyroTabBar::fitLabels()
{
    // Titles give way to symbols where the row is too narrow for all of them: first every tab but the
    // chosen one, then that one too. Only a row too narrow even for ten symbols scrolls, and then the
    // chevrons have ends of their own, outside the tabs.
    m_labels = labelsFor(width());
    for (NyroTabButton *b : std::as_const(m_buttons))
        b->setCompact(m_labels == Labels::none || (m_labels == Labels::chosen && b->tab() != m_shown));
    int needed = 2 * horizontalPadding + spacing * int(m_buttons.size() - 1);
    for (const NyroTabButton *b : std::as_const(m_buttons))
        needed += b->sizeHint().width();
    const bool scrolls = needed > width();
    m_row->setContentsMargins(scrolls ? 0 : horizontalPadding, 0, scrolls ? 0 : horizontalPadding, 0);
    const int outside = scrolls ? horizontalPadding : 0;
    layout()->setContentsMargins(outside, 0, outside, bottomPadding);
    m_scrolls = scrolls;
    updateEdges();
}

void NyroTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLabels();
}

void NyroTabBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Titles in another language have other widths; the buttons learn the language first.
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, &NyroTabBar::fitLabels);
}

void NyroTabBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened on a tab far along the row (Settings from the status menu): bring it into view once
    // the row has its geometry.
    QTimer::singleShot(0, this, [this] {
        if (NyroTabButton *b = button(m_shown))
            reveal(b);
    });
}

bool NyroTabBar::isShown(NyroTab tab) const
{
    const NyroTabButton *b = button(tab);
    return b && m_scroll->viewport()->rect().contains(QRect(b->mapTo(m_scroll->viewport(), QPoint(0, 0)), b->size()));
}

bool NyroTabBar::continuesLeft() const { return m_scroll->widget() && m_scroll->widget()->x() < 0; }

bool NyroTabBar::continuesRight() const
{
    const QWidget *content = m_scroll->widget();
    return content && content->x() + content->width() > m_scroll->viewport()->width();
}

// QScrollArea::ensureWidgetVisible reads the scroll bar's value as the content's offset, which holds
// only left to right: a mirrored row counts from its right end. This works in the content's place on
// screen and turns it into the bar's value for the direction.
void NyroTabBar::scrollContentTo(int x)
{
    const int viewport = m_scroll->viewport()->width();
    const int content = m_scroll->widget()->width();
    x = qBound(qMin(0, viewport - content), x, 0);
    m_scroll->horizontalScrollBar()->setValue(layoutDirection() == Qt::RightToLeft ? x - viewport + content : -x);
}

void NyroTabBar::reveal(NyroTabButton *button)
{
    const int viewport = m_scroll->viewport()->width();
    const int x = m_scroll->widget()->x();
    // The margin keeps a revealed tab clear of the faded end.
    const QRect wanted = QRect(button->mapTo(m_scroll->widget(), QPoint(0, 0)), button->size())
                             .adjusted(-horizontalPadding, 0, horizontalPadding, 0);
    if (wanted.left() + x < 0)
        scrollContentTo(-wanted.left());
    else if (wanted.right() + x >= viewport)
        scrollContentTo(viewport - 1 - wanted.right());
}

void NyroTabBar::page(int direction)
{
    const int step = qRound(m_scroll->viewport()->width() * pageShare);
    scrollContentTo(m_scroll->widget()->x() - direction * step);
}

void NyroTabBar::updateEdges()
{
    // Beside the scrolling row when it scrolls, so that no tab passes under a chevron.
    const QRect area = m_scroll->geometry();
    const int inset = m_scrolls ? -horizontalPadding : 0;
    m_leftEdge->setGeometry(area.left() + inset, area.top(), horizontalPadding, area.height());
    m_rightEdge->setGeometry(area.right() + 1 - horizontalPadding - inset, area.top(), horizontalPadding, area.height());
    const bool left = continuesLeft();
    const bool right = continuesRight();
    m_leftEdge->setVisible(left);
    m_rightEdge->setVisible(right);
    m_leftEdge->raise();
    m_rightEdge->raise();

    const double width = qMax(1, area.width());
    const double fade = qMin(0.5, edgeFade / width);
    QLinearGradient mask(0, 0, width, 0);
    mask.setColorAt(0, left ? Qt::transparent : Qt::black);
    mask.setColorAt(fade, Qt::black);
    mask.setColorAt(1 - fade, Qt::black);
    mask.setColorAt(1, right ? Qt::transparent : Qt::black);
    static_cast<QGraphicsOpacityEffect *>(m_scroll->graphicsEffect())->setOpacityMask(mask);
}

bool NyroTabBar::moveFocus(NyroTabButton *from, int key)
{
    const qsizetype at = m_buttons.indexOf(from);
    const qsizetype count = m_buttons.size();
    if (at < 0 || count == 0)
        return false;
    // Left and Right follow what the eye sees: mirrored in a right-to-left language.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qsizetype to = at;
    switch (key) {
    case Qt::Key_Right: to = (at + (rtl ? count - 1 : 1)) % count; break;
    case Qt::Key_Left: to = (at + (rtl ? 1 : count - 1)) % count; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = count - 1; break;
    default: return false;
    }
    NyroTabButton *target = m_buttons.at(to);
    target->setFocus(Qt::TabFocusReason);
    reveal(target);
    return true;
}

bool NyroTabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *button = qobject_cast<NyroTabButton *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (button && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && moveFocus(button, key->key()))
            return true;
    }
    // A tab reached by Tab or Shift+Tab far along the row is brought into view. The keyboard enters
    // the row any other way (the panel's window becoming active) on the chosen tab, not on the first:
    // a ring on another tab would look like a second choice.
    if (event->type() == QEvent::FocusIn) {
        if (auto *button = qobject_cast<NyroTabButton *>(watched)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            NyroTabButton *chosen = this->button(m_shown);
            if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && chosen && button != chosen) {
                chosen->setFocus(Qt::OtherFocusReason);
                return false;
            }
            reveal(button);
        }
    }
    // A row that grows or shrinks (the panel opening, a language with longer names) keeps the chosen
    // tab in view.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        updateEdges();
        if (NyroTabButton *b = button(m_shown))
            QTimer::singleShot(0, this, [this, b] { reveal(b); });
    }
    if (watched == m_scroll->widget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        updateEdges();
    // A vertical wheel scrolls the row sideways: the bar has no vertical extent to scroll.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 4 : wheel->pixelDelta();
        const int step = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
        scrollContentTo(m_scroll->widget()->x() + step);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
