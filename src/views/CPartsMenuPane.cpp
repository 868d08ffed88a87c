/*
 * Paints just as the base menu button does and adds nothing of its own.
 */
#include "views/CPartsMenuPane.h"

void CPartsMenuPane::paint (juce::Graphics& g) { CMenuButton::paint (g); }
