#pragma once

#include "core/NyroRecords.h"
#include "ui/NyroLiquidSurface.h"

// One event of the agenda:
//
//     | Name                                   09:00
//     | (pin) Location                                   bar 3 wide, row ≥ 38 high, glass radius 11
class NyroEventRow : public NyroLiquidSurface {
    Q_OBJECT
public:
    static constexpr double radius = 11;
    static constexpr int minimumHeight = 38;
    static constexpr int padding = 10;
    static constexpr int spacing = 11;
    static constexpr int textSpacing = 3;
    static constexpr int minimumGap = 6;

    NyroEventRow(const NyroEvent &event, QWidget *parent = nullptr);
};
