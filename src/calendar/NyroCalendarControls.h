#pragma once

#include "ui/NyroSurfaceButton.h"

#include <QMargins>

#include <QColor>
#include <QDate>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

// A button on a solid paleGold capsule, its label in the dark `base` tone: the tab's primary actions
// ("New event", "Save event", "Connect Calendar"). Drawn at half opacity while disabled.
class NyroSymbolView;
class NyroTextLabel;

class NyroFilledCapsuleButton : public NyroSurfaceButton {
    Q_OBJECT
public:
    static constexpr double disabledOpacity = 0.5;
    static constexpr int symbolSpacing = 5;
    // A fixed height of 0 leaves the height to the padding.
    NyroFilledCapsuleButton(const QString &symbol, const QString &key, double fontSize, QMargins padding, int height,
                            QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    void setKey(const QString &key);
    // Quiet: on plain glass with ivory ink, for a second action beside a filled one ("Cancel").
    void setQuiet(bool quiet);
    bool isQuiet() const { return m_quiet; }
    // Keeps the width of the widest of these labels, so a change of label moves nothing beside it.
    void reserveWidthFor(const QStringList &keys);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshInk();

    NyroSymbolView *m_symbol = nullptr;
    NyroTextLabel *m_label = nullptr;
    bool m_quiet = false;
    QStringList m_reserved;
};

// One day of the week strip:
//
//     +-----------+   radius 11, 53 high, selected glass when picked,
//     |    Wed    |   abbreviated weekday (10 medium)
//     |    16     |   day of the month (17 rounded, bold on today)
//     |     •     |   4 × 4 dot when the day has events
//     +-----------+   gold inner border at 55 % on today
class NyroCalendarDayButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 53;
    static constexpr double radius = 11;
    static constexpr int spacing = 3;
    static constexpr double dotSize = 4;
    static constexpr double todayBorderOpacity = 0.55;

    explicit NyroCalendarDayButton(QWidget *parent = nullptr);

    struct State {
        QDate day;
        QString weekday;
        QString number;
        QString fullDate;
        bool selected = false;
        bool today = false;
        bool hasEvents = false;
    };
    void setState(const State &state);
    const State &state() const { return m_state; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QColor weekdayColour(bool selected, bool light);
    static QColor numberColour(bool selected, bool light);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    State m_state;
};

// A segmented choice among a few values, each with a keyed label ("30m", "1h", "2h").
class NyroSegmentedChoice : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 24;
    NyroSegmentedChoice(QList<std::pair<QString, int>> segments, QWidget *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    QList<std::pair<QString, int>> segments() const { return m_segments; }
    QRect segmentRect(int index) const;

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QList<std::pair<QString, int>> m_segments;
    int m_value = 0;
};

// The bar at the leading edge of an event row: its calendar's colour, gold when the calendar names none.
class NyroEventBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 3;
    static constexpr double radius = 2;
    explicit NyroEventBar(const QColor &colour = QColor(), QWidget *parent = nullptr);

    QColor colour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};
