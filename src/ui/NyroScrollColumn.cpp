#include "ui/NyroScrollColumn.h"

#include <QVBoxLayout>

NyroScrollColumn::NyroScrollColumn(int spacing, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
