#pragma once

#include "ui/NyroPalette.h"
#include "ui/NyroToneColour.h"

#include <QWidget>

// One symbol centred in a fixed box, in a palette tone:
//
//     auto *icon = new NyroSymbolView(QStringLiteral("timer"), 11, NyroPalette::Tone::gold, parent);
//     icon->setBoxSize({20, 20});   // default: just large enough for the glyph
class NyroSymbolView : public QWidget {
    Q_OBJECT
public:
    NyroSymbolView(const QString &symbol, double size, NyroPalette::Tone tone, double opacity = 1.0,
                   QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setTone(NyroPalette::Tone tone, double opacity = 1.0);
    void setColour(const QColor &colour); // fixed, whatever the appearance
    QColor currentColour() const;
    void setBoxSize(const QSize &size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    double m_size;
    NyroToneColour m_colour;
};
