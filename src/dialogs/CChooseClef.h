#pragma once
#include "controls/CDialog.h"

// "Choose Clef": a grid of the 14 clefs in two rows of seven. For a percussion track only the
// two percussion clefs (11, 12) can be chosen. Ends with the chosen clef + 1, 0 cancelled.
// Message thread.
class CChooseClef : public CDialog
{
public:
    static constexpr int kNumClefs = 14;

    CChooseClef();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* b) override;

    bool IsAvailable (int clef) const { return m_bAllClefs || clef == 11 || clef == 12; }
    static juce::Rectangle<int> CellBounds (int clef);

    bool m_bAllClefs = true;
    int32_t m_clef = 0;
    // The cells as last painted; empty before the first paint, when no press hits.
    juce::Rectangle<int> m_clefCells[kNumClefs];
};

// Runs the clef grid as a call-out at a screen point on *pClef; true with the chosen clef stored.
bool RunChooseClef (const juce::Point<int>* pAt, int* pClef, bool bAllClefs);

// The note-value menu, half (2) to 128th note (8), the current one ticked, at a screen point;
// true with the chosen value stored.
bool PickNoteValue (const juce::Point<int>* pAt, int* pValue);
