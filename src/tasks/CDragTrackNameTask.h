#pragma once
#include "tasks/CDragTask.h"

// Drags a track's name in the first system, or its abbreviation in the others ("Drag Track
// Name"); with Command held at the start every track's name (or abbreviation) goes back to its
// place first. The name column of every system is measured again at the release.
class CDragTrackNameTask : public CDragTask
{
public:
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    void StartDrag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;
};
