#pragma once

#include "ui/NyroLiquidSurface.h"

// The settings card: a plain glass surface with a faint contrast border drawn inside its edge.
class NyroSettingsCard : public NyroLiquidSurface {
    Q_OBJECT
public:
    static constexpr double cardRadius = 16;
    static constexpr double borderWidth = 0.75;
    static constexpr double borderOpacity = 0.075;

    explicit NyroSettingsCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A hairline between groups of rows, tinted contrast at 8 %.
class NyroSettingsDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr double opacity = 0.08;

    explicit NyroSettingsDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
