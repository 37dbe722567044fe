#include "ui/NyroScrollColumn.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Keeps the viewport's opacity mask in step with where the list stands: a fade at the top once it is
// scrolled down, at the bottom while more lies below.
class EdgeFade : public QObject {
public:
    static inline const QString name = QStringLiteral("nyroEdgeFade");

    explicit EdgeFade(QAbstractScrollArea *area) : QObject(area), m_area(area)
    {
        setObjectName(name);
        m_effect = new QGraphicsOpacityEffect(area->viewport());
        m_effect->setOpacity(1.0);
        m_effect->setEnabled(false);
        area->viewport()->setGraphicsEffect(m_effect);
        area->viewport()->installEventFilter(this);
        QScrollBar *bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &EdgeFade::refresh);
        connect(bar, &QScrollBar::rangeChanged, this, &EdgeFade::refresh);
        refresh();
    }

    double opacityAt(int y) const
    {
        if (!m_effect->isEnabled())
            return 1.0;
        const double h = m_area->viewport()->height();
        double opacity = 1.0;
        if (m_top && y < NyroScrollColumn::fadeLength)
            opacity = qMin(opacity, qMax(0.0, y / double(NyroScrollColumn::fadeLength)));
        if (m_bottom && y > h - NyroScrollColumn::fadeLength)
            opacity = qMin(opacity, qMax(0.0, (h - y) / double(NyroScrollColumn::fadeLength)));
        return opacity;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            refresh();
        return QObject::eventFilter(watched, event);
    }

private:
    void refresh()
    {
        const QScrollBar *bar = m_area->verticalScrollBar();
        const bool top = bar->value() > bar->minimum();
        const bool bottom = bar->value() < bar->maximum();
        const int height = m_area->viewport()->height();
        if (top == m_top && bottom == m_bottom && height == m_height && m_effect->isEnabled() == (top || bottom))
            return;
        m_top = top;
        m_bottom = bottom;
        m_height = height;
        // Off while nothing lies beyond an edge: no offscreen pass for a list that does not scroll.
        m_effect->setEnabled(top || bottom);
        if (!(top || bottom) || height <= 0)
            return;
        const double f = qMin(0.5, NyroScrollColumn::fadeLength / double(height));
        QLinearGradient mask(0, 0, 0, height);
        mask.setColorAt(0, top ? Qt::transparent : Qt::black);
        mask.setColorAt(f, Qt::black);
        mask.setColorAt(1 - f, Qt::black);
        mask.setColorAt(1, bottom ? Qt::transparent : Qt::black);
        m_effect->setOpacityMask(mask);
    }

    QAbstractScrollArea *m_area;
    QGraphicsOpacityEffect *m_effect;
    bool m_top = false;
    bool m_bottom = false;
    int m_height = -1;
};

} // namespace

void NyroScrollColumn::fadeEdges(QAbstractScrollArea *area)
{
    if (!area->findChild<QObject *>(EdgeFade::name, Qt::FindDirectChildrenOnly))
        new EdgeFade(area);
}

double NyroScrollColumn::edgeOpacity(const QAbstractScrollArea *area, int y)
{
    // Found by name: the helper has no meta-object of its own to be cast by.
    const QObject *fade = area->findChild<QObject *>(EdgeFade::name, Qt::FindDirectChildrenOnly);
    return fade ? static_cast<const EdgeFade *>(fade)->opacityAt(y) : 1.0;
}

void NyroScrollColumn::slimScrollBar(QAbstractScrollArea *area)
{
    // Grey at low opacity reads on both the light and the dark glass.
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.45); border-radius: 3px;"
        " min-height: 24px; margin: 1px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

NyroScrollColumn::NyroScrollColumn(int spacing, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    slimScrollBar(this);
    // The glass shows through: neither the area, its viewport nor the canvas paints a background.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto *canvas = new QWidget;
    m_column = new QVBoxLayout(canvas);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    m_column->addStretch(1);
    setWidget(canvas);
    canvas->setAutoFillBackground(false); // setWidget turns it on
    fadeEdges(this);
}
