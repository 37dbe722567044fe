/*
 * Gives the base surface the card's radius and even padding.
 */
#include "ui/NyroCard.h"

NyroCard::NyroCard(QWidget *parent) : NyroLiquidSurface(cardRadius, false, parent)
{
    setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
}
