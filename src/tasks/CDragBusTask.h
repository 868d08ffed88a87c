#pragma once
#include <memory>
#include <vector>
#include "audio/TBus.h"
#include "tasks/CScoreTask.h"

class CBusComponent;

// "Duplicate bus": a strip dropped on another gave the target bus new instances of its inserts
// and, for tracks, the dragged track's instrument. Keeps the target's bus record, strip
// settings, track and insert plug-ins; undo and redo exchange them, take the inserts only the
// outgoing record names out of the graph (kept as their state) and connect the bus again.
class CDragBusTask : public CScoreTask
{
public:
    // kind 0 track bus, 1 group bus; index the target's track or group bus. Saves the target
    // and pushes the task on the main score's undo list; the caller then makes the change.
    CDragBusTask (int kind, int index);
    ~CDragBusTask() override;
    void UndoRedo() override;

    int m_kind;
    int m_index;
    TBus m_savedBus;
    std::unique_ptr<CBusComponent> m_savedStrip;

private:
    std::vector<std::unique_ptr<juce::XmlElement>> m_savedNodes; // "FILTER" of each insert out of the graph
    TBus* TargetBus() const;
    CBusComponent* TargetStrip() const;
};
