#pragma once
#include <memory>
#include <vector>
#include "audio/TBus.h"
#include "tasks/CScoreTask.h"

// "Delete Group Bus": keeps the tracks, the group bus records and each insert's plug-in and
// state. Undo and redo exchange the records and bring the graph along: inserts of the buses
// coming back are made again from their saved state, those of buses going away are removed,
// and every track's bus output is routed as its track says.
// The "FILTER" of an insert node: its plug-in, state and id, to make it again after removing
// it from the graph; null when the node plays no plug-in.
std::unique_ptr<juce::XmlElement> SaveInsertNode (int node);

class CMixerGroupTask : public CScoreTask
{
public:
    // Saves and pushes the task on the main score's undo list; the caller then deletes the bus.
    CMixerGroupTask();
    void UndoRedo() override;

    std::vector<TBus> m_savedGroupBuses;

private:
    void SaveInsertNodes (const std::vector<TBus>& buses);
    std::vector<std::unique_ptr<juce::XmlElement>> m_savedNodes; // "FILTER" of each insert node
};
