#pragma once

#include <QWidget>

// nyroLiquidGroup(spacing:): where the system glass exists, surfaces inside a group melt into one
// another when closer than `spacing`. The translucent rendering has no such effect, so a group is
// a plain container; it keeps the design's structure visible in the widget tree.
class NyroLiquidGroup : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultSpacing = 8;
    explicit NyroLiquidGroup(double spacing = defaultSpacing, QWidget *parent = nullptr)
        : QWidget(parent), m_spacing(spacing) {}
    double spacing() const { return m_spacing; }

private:
    double m_spacing;
};
