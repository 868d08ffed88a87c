#pragma once
#include "views/linear/CGraphicLane.h"

// The current track on its one to three staves: heads as short bars on their staff positions
// with ledger lines and accidentals, as long as they sound. Edited like the piano roll.
class CStaffLane : public CGraphicLane
{
public:
    using CGraphicLane::CGraphicLane;

    // Lays the staves out in a lane `height` high for a track type: the spacing (from the
    // preferred one, shrunk until the staves fit) and each staff's middle line.
    static int LayoutStaves (int height, int preferred, int trackType, int* staffY);
    // The ledger lines of a head at staff position sPos: how many, and above (true) or below.
    static int LedgerLines (int sPos, bool* above);
    // The clocks a head sounds under a slur holding notePct of the value: at least its own
    // duration, else the part of the clocks to the next note.
    static int SoundedClocks (int duration, int clocksToNext, int notePct);

    int GetUnitHeight() override;
    float GetBottomY() override { return (float) getHeight() - 1.0f; }
    float PitchToY (int pitch, int staff, float unit) override;
    float GetHeadY (const CHead& head) override;
    int IntValueAtY (int y, int* staff) override;
    juce::String GetValueLabel (int y) override;
    void DrawBackground (juce::Graphics& g) override;
    void DrawGuides (juce::Graphics& g) override;
    bool DrawItem (juce::Graphics& g, CBarItem* item, int notePct) override;
    bool HitTestItem (juce::Point<int> p, CBarItem* item, bool selectedOnly) override;
    juce::Rectangle<int> GetItemRect (CBarItem* item) override;
    // A shown expression dragged along the lane: to another clock or measure, or with Option its
    // playback offset, one 'Drag Symbol' step.
    void DragOther (const juce::MouseEvent& e) override;
    void PressAt (juce::Point<int> p, CBarItem* hit) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int m_staffY[3] = { 0, 0, 0 };

private:
    // The text of an expression the lane shows (empty when it shows none), its font and baseline.
    juce::String ShownExpression (CBarItem* item, juce::Font* font, int* x, int* y);
    // While the page view drags the expression: the lane x of where its words stand on the page.
    bool PageDragX (class CExpression& expr, int* x);
    int Spacing();
    void Layout();
};
