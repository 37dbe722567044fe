#include "ui/NyroScrollColumn.h"

#include <QScrollBar>
#include <QVBoxLayout>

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
}
