#pragma once

#include "ui/NyroSurfaceButton.h"

class NyroTextLabel;

// One of the preview's quick cards: a symbol with an "open" arrow, a small spaced-out heading, a
// large value and a caption, on glass. The whole card is one button.
//
//  ┌ 12 ─────────────────────── 12 ┐
//  │ ◷                          ↗  │  symbol 11 gold · arrow 8 muted 70 %
//  │ FOCUS                         │  9 bold, letter spacing 1, muted
//  │ 25:00                         │  16 semibold rounded, ivory
//  │ Focus timer                   │  9, muted
//  └───────────────────────────────┘  width given, 86 high, radius 16
class NyroQuickCard : public NyroSurfaceButton {
    Q_OBJECT
public:
    static constexpr int cardHeight = 86;
    static constexpr double radius = 16;

    NyroQuickCard(const QString &symbol, int width, QWidget *parent = nullptr);

    void setHeadingKey(const QString &key);
    void setValue(const QString &value);
    void setCaption(const QString &caption); // already translated

    QString heading() const;
    QString value() const;
    QString caption() const;

private:
    NyroTextLabel *m_heading;
    NyroTextLabel *m_value;
    NyroTextLabel *m_caption;
};
