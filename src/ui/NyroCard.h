#pragma once

#include "ui/NyroLiquidSurface.h"

// nyroCard(): content padded by 12 on every edge on a radius-17 surface, never selected.
class NyroCard : public NyroLiquidSurface {
    Q_OBJECT
public:
    static constexpr double cardRadius = 17;
    static constexpr int cardPadding = 12;
    explicit NyroCard(QWidget *parent = nullptr);
};
