#pragma once

#include "ui/NyroPalette.h"

#include <QAbstractButton>
#include <functional>
#include <optional>

// A chromeless transport control: a symbol centred in a square frame, optionally on a filled
// circle. The Music tab's previous and next buttons (17, ivory, 38 × 38) and its play/pause
// button (18, base, on a paleGold circle of 49) are all this.
class NyroTransportButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double disabledOpacity = 0.35;
    struct Style {
        double glyphSize;
        int frame;
        NyroPalette::Tone glyph;
        std::optional<NyroPalette::Tone> circle; // filled circle behind the glyph, if any
    };

    NyroTransportButton(const QString &symbol, Style style, std::function<void()> action, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    Style m_style;
};
