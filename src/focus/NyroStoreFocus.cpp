#include "core/NyroStore.h"

// Do Not Disturb through the user's shortcuts is not connected yet: there is nothing to switch on or off,
// and no result can arrive late, so the generation counter stays where it is.
void NyroStore::enableSystemFocusForRemainingTime() {}

void NyroStore::disableSystemFocus() {}
