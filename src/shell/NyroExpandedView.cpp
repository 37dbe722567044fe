#include "shell/NyroExpandedView.h"

#include "core/NyroStore.h"
#include "shell/NyroPanelFooter.h"
#include "shell/NyroPanelHeader.h"
#include "shell/NyroTabBar.h"
#include "shell/NyroTabContentHost.h"
#include "ui/NyroLiquidBackdrop.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPanelOutline.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A 1-point hairline in the contrast colour, inset from both sides.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), NyroPalette::alpha(NyroPalette::contrast(NyroPalette::isLight(this)), 0.085));
    }
};
} // namespace

NyroExpandedView::NyroExpandedView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setFixedSize(panelWidth, panelHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new NyroPanelHeader(store, this);
    m_tabBar = new NyroTabBar(store, this);
    auto *divider = new QHBoxLayout;
    divider->setContentsMargins(22, 0, 22, 0);
    divider->addWidget(new Divider(this));
    m_content = new NyroTabContentHost(store, this);
    auto *contentBox = new QVBoxLayout;
    contentBox->setContentsMargins(22, 14, 22, 10);
    contentBox->addWidget(m_content);
    m_footer = new NyroPanelFooter(store, this);

    column->addWidget(m_header);
    column->addWidget(m_tabBar);
    column->addLayout(divider);
    column->addLayout(contentBox, 1);
    column->addWidget(m_footer);

    m_outline = new NyroPanelOutline(cornerRadius, outlineWidth, [this](const QRectF &r) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QLinearGradient g(rtl ? r.topRight() : r.topLeft(), rtl ? r.bottomLeft() : r.bottomRight());
        g.setColorAt(0.0, NyroPalette::alpha(NyroPalette::paleGold(), 0.34));
        g.setColorAt(0.5, NyroPalette::alpha(NyroPalette::contrast(NyroPalette::isLight(this)), 0.08));
        g.setColorAt(1.0, NyroPalette::alpha(NyroPalette::gold(), 0.19));
        return QBrush(g);
    }, this);
    m_outline->raise();
}

void NyroExpandedView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_backdrop.paint(p, this, cornerRadius);
}

void NyroExpandedView::resizeEvent(QResizeEvent *)
{
    m_outline->setGeometry(rect());
}

void NyroExpandedView::mousePressEvent(QMouseEvent *event)
{
    // Presses on the glass stay with the panel; outside the outline they are not ours.
    event->setAccepted(NyroTopAttachedShape{cornerRadius}.path(QRectF(rect())).contains(event->position()));
}
