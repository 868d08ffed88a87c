#pragma once
#include "controls/CButton.h"

// The stem directions of the current track's eight voices (automatic, up, down), three joined
// buttons per voice in two columns of four; the inspector handles its clicks (StemHit).
class CStemPanel : public CButton
{
public:
    CStemPanel() { setTriggeredOnMouseDown (true); }
    void paint (juce::Graphics& g) override;

    // The voice and the direction cell (0 automatic, 1 up, 2 down) under a point; false
    // between the cells and the rows.
    static bool StemHit (juce::Point<int> p, int& voice, int& dir);
    static juce::Rectangle<int> CellBounds (int voice, int dir);
};
