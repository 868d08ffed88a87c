#pragma once
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"

// The words a written crescendo and decrescendo get when the pencil places them, set by the
// main view as it is built.
extern juce::String gCrescendoWord;
extern juce::String gDecrescendoWord;
// The font an old hairpin that shows text without one of its own is given.
extern TFontInfo gHairpinFont;
