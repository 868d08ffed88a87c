#pragma once
#include "controls/CPane.h"

class CGuitarFrame;

// The Chords page's large preview of the current chord symbol (gCurChordFrame), spelled by
// the page's enharmonic switches. Message thread only.
class CChordBox : public CPane
{
public:
    void paint (juce::Graphics& g) override;
};

// Draws `frame` as the previews do: theme background, bevel, the symbol centred at 140 %.
void DrawChordPreview (juce::Graphics& g, int width, int height, CGuitarFrame frame);
