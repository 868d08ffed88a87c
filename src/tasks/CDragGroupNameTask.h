#pragma once
#include "tasks/CDragTask.h"

// Drags a group name in the first system, or its abbreviation in the others ("Drag"), on the
// main score's group-name list.
class CDragGroupNameTask : public CDragTask
{
public:
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    void Drag (TDragInfo* info) override;

    int m_groupIndex = -1;
};
