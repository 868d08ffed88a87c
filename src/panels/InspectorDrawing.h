#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The current music font at a size (pixels) for the inspector's small pictures.
juce::Font InspectorMusicFont (float size);
// One music-font character drawn with its baseline at (x, y).
void DrawMusicChar (juce::Graphics& g, int code, float x, float y);
