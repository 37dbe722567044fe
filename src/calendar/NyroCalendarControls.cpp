/*
 * Paints the calendar's small controls by hand: a capsule button, a day cell, a segmented choice
 * and a coloured bar. Their setters store state and ask for a repaint or a new layout, and
 * paintEvent() works out shapes and colours from that state and the current light or dark
 * appearance. The capsule button differs in that child widgets show its symbol and label, so their
 * ink has to be kept in step with the capsule. Texts are held as keys and translated when shown or
 * measured, so a language change needs no new state.
 */
#include "calendar/NyroCalendarControls.h"

#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroLiquidCapsule.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPointerFeedback.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QtMath>

// The base class is asked for no surface, because paintEvent() draws the whole capsule itself.
NyroFilledCapsuleButton::NyroFilledCapsuleButton(const QString &symbol, const QString &key, double fontSize,
                                                 QMargins padding, int height, QWidget *parent)
    : NyroSurfaceButton(Surface::none, 0, parent)
{
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(symbolSpacing);
    // The symbol view exists even without a symbol, with a plus as placeholder, so setSymbol() and
    // refreshInk() need no null check; hidden, it takes no room in the row.
    m_symbol = new NyroSymbolView(symbol.isEmpty() ? QStringLiteral("plus") : symbol, fontSize,
                                  NyroPalette::Tone::base, 1.0, this);
    m_symbol->setVisible(!symbol.isEmpty());
    row->addWidget(m_symbol);
    m_label = new NyroTextLabel(QString(), NyroFonts::system(fontSize, QFont::DemiBold), NyroPalette::Tone::base, 1.0, this);
    m_label->setKey(key);
    row->addWidget(m_label);
    // Zero or a negative height leaves the button to its layout's natural height.
    if (height > 0)
        setFixedHeight(height);
}

// Changes the picture only, not its visibility: a button built without a symbol goes on showing
// none.
void NyroFilledCapsuleButton::setSymbol(const QString &symbol) { m_symbol->setSymbol(symbol); }

void NyroFilledCapsuleButton::setKey(const QString &key) { m_label->setKey(key); }

void NyroFilledCapsuleButton::setQuiet(bool quiet)
{
    if (m_quiet == quiet)
        return;
    m_quiet = quiet;
    // The symbol and label keep their own tone, so repainting the capsule alone would leave them
    // in the ink of the other style.
    refreshInk();
    update();
}

void NyroFilledCapsuleButton::reserveWidthFor(const QStringList &keys)
{
    m_reserved = keys;
    // sizeHint() reads the reserved keys, and layouts remember hints, so the parent layout must be
    // told to ask again.
    updateGeometry();
}

QSize NyroFilledCapsuleButton::sizeHint() const
{
    QSize hint = NyroSurfaceButton::sizeHint();
    const QFontMetricsF metrics(m_label->font());
    const double shown = metrics.horizontalAdvance(m_label->shownText());
    for (const QString &key : m_reserved)
        hint.setWidth(qMax(hint.width(), qCeil(hint.width() - shown + metrics.horizontalAdvance(NyroLanguage::text(key)))));
    return hint;
}

void NyroFilledCapsuleButton::refreshInk()
{
    // The whole button fades while disabled, its label with its capsule.
    const double opacity = isEnabled() ? 1.0 : disabledOpacity;
    const NyroPalette::Tone ink = m_quiet ? NyroPalette::Tone::ivory : NyroPalette::Tone::base;
    m_symbol->setTone(ink, opacity);
    m_label->setTone(ink, opacity);
}

void NyroFilledCapsuleButton::changeEvent(QEvent *event)
{
    // Being enabled can also change through a parent widget; the event covers that case as well as
    // a direct setEnabled().
    if (event->type() == QEvent::EnabledChange)
        refreshInk();
    // The reserved keys are measured in the current language, so the wanted width can change even
    // if the shown word does not.
    if (event->type() == QEvent::LanguageChange)
        updateGeometry();
    NyroSurfaceButton::changeEvent(event);
}

void NyroFilledCapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath capsule;
    // A radius of half the height makes the ends full half circles: 14 for a button 28 high. The
    // same path bounds the pointer feedback.
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    if (m_quiet) {
        const bool light = NyroPalette::isLight(this);
        if (!isEnabled())
            p.setOpacity(disabledOpacity);
        // No opacity is passed to the capsule painter, so the fade is set on the QPainter
        // beforehand and covers the feedback as well. The gold fill below fades through its brush
        // instead.
        NyroLiquidCapsule::paint(p, r, false, light);
        NyroPointerFeedback::paint(p, capsule, this);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(NyroPalette::alpha(NyroPalette::paleGold(), isEnabled() ? 1.0 : disabledOpacity));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    NyroPointerFeedback::paint(p, capsule, NyroPointerFeedback::state(this), true);
}

NyroCalendarDayButton::NyroCalendarDayButton(QWidget *parent) : QAbstractButton(parent)
{
    // Neither a click nor the Tab key moves the keyboard focus to a day cell.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    NyroPointerFeedback::track(this);
}

void NyroCalendarDayButton::setState(const State &state)
{
    m_state = state;
    // The cell itself has room only for a weekday and a number, so the full date goes to the
    // tooltip and to screen readers.
    setToolTip(state.fullDate);
    setAccessibleName(state.fullDate);
    update();
}

// Pale gold is too faint on the light glass to read: the light appearance inks it deeper.
QColor NyroCalendarDayButton::weekdayColour(bool selected, bool light)
{
    return selected ? NyroPalette::accentInk(NyroPalette::paleGold(), light) : NyroPalette::muted(light);
}

QColor NyroCalendarDayButton::numberColour(bool selected, bool light)
{
    return selected ? NyroPalette::accentInk(NyroPalette::paleGold(), light) : NyroPalette::ivory(light);
}

QSize NyroCalendarDayButton::sizeHint() const { return {44, height}; }

// Lets a row shrink in a narrow panel: seven cells ask for 308 pixels but can be squeezed to 168,
// spacing aside.
QSize NyroCalendarDayButton::minimumSizeHint() const { return {24, height}; }

void NyroCalendarDayButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    const QRectF r = QRectF(rect());
    NyroLiquidSurface::paint(p, r, radius, m_state.selected, light);
    // Drawn over the surface but before the border and texts, so the feedback does not tint them.
    NyroPointerFeedback::paint(p, NyroLiquidSurface::shape(r, radius), this);
    if (m_state.today) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(NyroPalette::alpha(NyroPalette::gold(), todayBorderOpacity), 1));
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole line
        // inside the widget: at 44 wide the path runs from 0.5 to 43.5 and the ink from 0 to 44.
        p.drawPath(NyroLiquidSurface::shape(r.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    }

    // weekday / number / dot, centred as one column
    const QFont weekdayFont = NyroFonts::system(10, QFont::Medium);
    const QFont numberFont = NyroFonts::rounded(17, m_state.today ? QFont::Bold : QFont::Medium);
    const QFontMetricsF wm(weekdayFont), nm(numberFont);
    // The dot's height counts even on days without events, so a dot coming or going does not shift
    // the weekday and number.
    const double column = wm.height() + spacing + nm.height() + spacing + dotSize;
    double y = (r.height() - column) / 2;

    p.setFont(weekdayFont);
    p.setPen(weekdayColour(m_state.selected, light));
    p.drawText(QRectF(0, y, r.width(), wm.height()), Qt::AlignCenter, m_state.weekday);
    y += wm.height() + spacing;
    p.setFont(numberFont);
    p.setPen(numberColour(m_state.selected, light));
    p.drawText(QRectF(0, y, r.width(), nm.height()), Qt::AlignCenter, m_state.number);
    y += nm.height() + spacing;
    if (m_state.hasEvents) {
        p.setPen(Qt::NoPen);
        p.setBrush(NyroPalette::gold());
        p.drawEllipse(QRectF((r.width() - dotSize) / 2, y, dotSize, dotSize));
    }
}

NyroSegmentedChoice::NyroSegmentedChoice(QList<std::pair<QString, int>> segments, QWidget *parent)
    : QWidget(parent), m_segments(std::move(segments))
{
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    // The first segment is chosen at the start without valueChanged(), so whoever listens must
    // read the initial value separately.
    if (!m_segments.isEmpty())
        m_value = m_segments.first().second;
}

void NyroSegmentedChoice::setValue(int value)
{
    // Setting the same value again emits nothing, which lets two controls follow each other
    // without a loop. Calls from code do emit on a change, and a value no segment has is accepted,
    // leaving none highlighted.
    if (m_value == value)
        return;
    m_value = value;
    update();
    emit valueChanged(value);
}

QRect NyroSegmentedChoice::segmentRect(int index) const
{
    const int count = int(m_segments.size());
    if (count == 0)
        return {};
    // Segments read in the layout's direction, like the rest of the row.
    const int visual = layoutDirection() == Qt::RightToLeft ? count - 1 - index : index;
    // Both edges come from the same formula, so neighbours meet without a gap and the rounding is
    // spread out: 100 pixels in three parts gives 0 to 33, 33 to 66 and 66 to 100. Right to left,
    // index 0 gets the last of these.
    const int left = width() * visual / count;
    const int right = width() * (visual + 1) / count;
    return QRect(left, 0, right - left, height);
}

void NyroSegmentedChoice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(NyroPalette::alpha(NyroPalette::contrast(light), 0.12), 0.7));
    p.setBrush(NyroPalette::alpha(NyroPalette::contrast(light), 0.06));
    p.drawRoundedRect(track, 7, 7);
    p.setFont(NyroFonts::system(11, QFont::Medium));
    for (int i = 0; i < m_segments.size(); ++i) {
        const QRectF segment = QRectF(segmentRect(i)).adjusted(2, 2, -2, -2);
        // Matched by value, not position, so segments sharing a value would be highlighted
        // together.
        const bool chosen = m_segments.at(i).second == m_value;
        if (chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(NyroPalette::alpha(NyroPalette::paleGold(), 0.9));
            p.drawRoundedRect(segment, 5, 5);
        }
        p.setPen(chosen ? NyroPalette::base() : NyroPalette::ivory(light));
        p.drawText(segment, Qt::AlignCenter, NyroLanguage::text(m_segments.at(i).first));
    }
}

void NyroSegmentedChoice::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_segments.size(); ++i) {
        // Uses the same rectangles as painting, so the hit area matches what is drawn in either
        // direction. The choice is made on the press, not the release.
        if (segmentRect(i).contains(event->position().toPoint())) {
            setValue(m_segments.at(i).second);
            return;
        }
    }
}

void NyroSegmentedChoice::changeEvent(QEvent *event)
{
    // Words and segment order are worked out afresh in paintEvent(), so a repaint is all that is
    // needed.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

NyroEventBar::NyroEventBar(const QColor &colour, QWidget *parent) : QWidget(parent), m_colour(colour)
{
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// The fallback is looked up at each call and m_colour stays invalid, so a bar without a colour of
// its own follows the palette's gold.
QColor NyroEventBar::colour() const { return m_colour.isValid() ? m_colour : NyroPalette::gold(); }

void NyroEventBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour());
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}
