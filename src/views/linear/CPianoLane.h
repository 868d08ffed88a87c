#pragma once
#include "views/linear/CGraphicLane.h"

// The piano roll: one row per pitch (127 at the top) at the info bar's row height, the current
// track's notes as bars coloured by voice (diamonds on percussion tracks with "Diamond note
// heads"), picked by their start, body or end third.
class CPianoLane : public CGraphicLane
{
public:
    using CGraphicLane::CGraphicLane;

    int GetUnitHeight() override;
    float GetBottomY() override { return (float) getHeight() - 1.0f; }
    float PitchToY (int pitch, int staff, float unit) override;
    float ValueAtY (int y) override;
    float GetHeadY (const CHead& head) override;
    juce::String GetValueLabel (int y) override;
    void DrawBackground (juce::Graphics& g) override;
    void DrawGuides (juce::Graphics& g) override;
    bool DrawItem (juce::Graphics& g, CBarItem* item, int notePct) override;
    bool HitTestItem (juce::Point<int> p, CBarItem* item, bool selectedOnly) override;
    void PressAt (juce::Point<int> p, CBarItem* hit) override;
    void DragNotePitch (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The pencil press shared by the piano roll and the staff lane: a new note at gLanePos as
    // "Insert note", its end following the drag. False when the press is not the pencil's.
    // A percussion head: a diamond `full` pixels across from its left and top corners, outlined.
    static void DrawDiamond (juce::Graphics& g, float left, float top, float full, juce::Colour colour);
    static bool PencilPress (CGraphicLane& lane, CBarItem* hit);
    // The release shared by both: an inserted note is always transcribed.
    static void PencilRelease (CGraphicLane& lane, const juce::MouseEvent& e);
    // The inserted note, or null; `part` gets the head whose pitch is the position's.
    static CRawNote* InsertNote (CGraphicLane& lane, const struct TLanePos& pos, CScoreTask* task, int* part);
};
