#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "tasks/CDragTask.h"

// Reorders the tracks by dragging a staff with the hand near its start ("Reorder Tracks"): a
// translucent outline of the staff follows the pointer up and down, and the release moves the
// track to the place the outline's top was dropped on. Dropped on its own place: no undo step.
class CMoveTrackTask : public CDragTask
{
public:
    // The outline: sky blue at half opacity in a grey frame.
    class CDragStaff : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    ~CMoveTrackTask() override;
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

    // The place a staff dropped with its top at y (page-pane pixels) goes to, from `from`.
    int FindTarget (int topY, int from) const;

private:
    CDragStaff m_outline;
};
