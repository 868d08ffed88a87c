#pragma once
#include "tasks/CDragTask.h"

// Drags a pedal line's parts ("drag pedal position"); an Alt-click on the line of a pedal with
// change points adds one at the click ("add pedal point"), undoable even without a move. A
// pedal whose record cannot grow for the new point refuses the press.
class CDragPedalTask : public CDragTask
{
public:
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    void MouseUp (TPoint p) override;

    bool m_bAddPoint = false;
};
