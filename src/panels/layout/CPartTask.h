#pragma once
#include "tasks/CScoreTask.h"

// One undo step for a change of a linked part's record: a copy of the whole part list,
// exchanged with the main score's on undo and redo; the part shown is then built again.
class CPartTask : public CScoreTask
{
public:
    ~CPartTask() override;
    void Init (CScore* score, const juce::String& name);
    void UndoRedo() override;
    void DiscardSaves() override;

    std::unique_ptr<std::vector<TPartInfo>> m_savedParts;
};

// Makes a CPartTask on the main score and pushes it before the caller changes a part.
CPartTask* PushPartTask (const juce::String& name);
