/*
 * Draws two lines of text straight into one widget, without child labels. The size hint and the
 * painting build the same two fonts, so the fixed height fits both lines. The members keep the
 * untranslated keys, so a language change needs only a new measurement and a repaint.
 */
#include "ui/NyroSectionHeading.h"

#include "core/NyroLanguage.h"
#include "ui/NyroElidedText.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace {
QFont titleFont() { return NyroFonts::rounded(NyroSectionHeading::titleSize, QFont::DemiBold); }
QFont subtitleFont() { return NyroFonts::system(NyroSectionHeading::subtitleSize); }
} // namespace

NyroSectionHeading::NyroSectionHeading(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(title), m_subtitle(subtitle)
{
    // The height stays at the hint, while the width may grow or shrink with the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize NyroSectionHeading::sizeHint() const
{
    const QFontMetricsF t(titleFont()), s(subtitleFont());
    const double width = qMax(t.horizontalAdvance(NyroLanguage::text(m_title)),
                              s.horizontalAdvance(NyroLanguage::text(m_subtitle)));
    // The spare pixel gives the text a little more than its measured width: an advance of 80.2
    // gives 82.
    return QSize(qCeil(width) + 1, qCeil(t.height() + spacing + s.height()));
}

// Width 0 lets a narrow layout squeeze the heading below its text width without losing either
// line's height.
QSize NyroSectionHeading::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

//  ┌──────────────────────────────┐
//  │ Title           (titleFont)  │
//  │   ↕ spacing                  │
//  │ Subtitle        (muted)      │
//  └──────────────────────────────┘
void NyroSectionHeading::paintEvent(QPaintEvent *)
{
    const bool light = NyroPalette::isLight(this);
    const QFont tf = titleFont(), sf = subtitleFont();
    const QFontMetricsF t(tf), s(sf);
    // Resolves leading to left or right here, from the widget's own direction.
    const int align = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignTop);

    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(tf);
    p.setPen(NyroPalette::ivory(light));
    const QRectF titleBox(0, 0, width(), t.height());
    NyroElidedText::draw(p, titleBox, Qt::Alignment(align), NyroLanguage::text(m_title));
    p.setFont(sf);
    p.setPen(NyroPalette::muted(light));
    const QRectF subtitleBox(0, titleBox.bottom() + spacing, width(), s.height());
    NyroElidedText::draw(p, subtitleBox, Qt::Alignment(align), NyroLanguage::text(m_subtitle));
}

void NyroSectionHeading::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The preferred width depends on the translated strings, so the layout has to ask for the
        // hint again.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
