#pragma once
#include "panels/tools/CToolBox.h"

// The Groups palette: "Pedal Mark Extended" (cell 12) carries a menu marker in its lower right
// corner, where a press chooses the pedal kind.
class CGroupTools : public CToolBox
{
public:
    static constexpr int kPedalCell = 12;

    void DrawToolImage (juce::Graphics& g, int x, int y, int cell) override;
    void SelectCell (int cell) override;
    // The pedal-kind menu: "Pedal", "Sostenuto", "Una Corda".
    void ChoosePedalKind();
};
