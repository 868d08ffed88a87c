/*
 * Makes a bus duplication undoable by keeping the target's former state and exchanging it with the
 * live one. The constructor takes the copies before the caller changes anything; UndoRedo swaps
 * strip settings and bus record, then brings the audio graph into line with the record. The same
 * exchange serves both directions.
 */
#include "tasks/CDragBusTask.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <utility>
#include "audio/CAudioEngine.h"
#include "tasks/CMixerGroupTask.h"
#include "score/CScore.h"
#include "views/CBusComponent.h"
#include "views/CMixerView.h"

CDragBusTask::CDragBusTask (int kind, int index) : m_kind (kind), m_index (index), m_savedStrip (std::make_unique<CBusComponent>())
{
    Begin (gMainScore, TRANS ("Duplicate bus"));
    // the drop reroutes a target track: its record comes back with undo
    if (m_kind == 0)
        SaveTracks();
    // If no bus is found, the saved record stays in its reset state.
    m_savedBus.Reset();
    if (const TBus* bus = TargetBus())
    {
        m_savedBus = *bus;
        // the drop replaces some of these inserts: undo makes them again
        for (int node : bus->m_inserts)
            if (auto filter = SaveInsertNode (node))
                m_savedNodes.push_back (std::move (filter));
    }
    if (const CBusComponent* strip = TargetStrip())
        strip->CopySettings (*m_savedStrip, false);
    if (gMainScore != nullptr)
        gMainScore->AddTask (this);
}

CDragBusTask::~CDragBusTask() = default;

TBus* CDragBusTask::TargetBus() const
{
    if (gAudioEngine == nullptr)
        return nullptr;
    return m_kind == 1 ? gAudioEngine->GetGroupBus (m_index) : gAudioEngine->GetTrackBus (m_index);
}

CBusComponent* CDragBusTask::TargetStrip() const
{
    if (gMixerView == nullptr)
        return nullptr;
    return m_kind == 1 ? gMixerView->FindGroupStrip (m_index) : gMixerView->FindTrackStrip (m_index);
}

void CDragBusTask::UndoRedo()
{
    CScoreTask::UndoRedo();
    if (CBusComponent* strip = TargetStrip())
    {
        // CopySettings writes into its argument, so a temporary strip is needed to exchange the
        // two.
        CBusComponent temp;
        strip->CopySettings (temp, false);
        m_savedStrip->CopySettings (*strip, false);
        temp.CopySettings (*m_savedStrip, false);
    }
    if (TBus* bus = TargetBus(); bus != nullptr && gAudioEngine != nullptr)
    {
        // the graph follows the record: inserts only the outgoing record names leave it as
        // their state, those only the incoming one names are made again from theirs
        bus->Disconnect();
        // Disconnect comes before the swap because it works on the outgoing record. From here on,
        // m_savedBus holds that record and the bus the incoming one.
        std::swap (*bus, m_savedBus);
        const auto live = [bus] (int node) { return std::find (std::begin (bus->m_inserts), std::end (bus->m_inserts), node) != std::end (bus->m_inserts); };
        std::vector<std::unique_ptr<juce::XmlElement>> kept;
        std::swap (kept, m_savedNodes);
        for (int node : m_savedBus.m_inserts)
            if (node != -1 && ! live (node))
            {
                // The plug-in's state must be taken before its node is removed. Going from inserts
                // 5 and 7 to 5 and 9, node 7 is stored and removed, 9 is loaded and 5 stays.
                if (auto filter = SaveInsertNode (node))
                    m_savedNodes.push_back (std::move (filter));
                gAudioEngine->RemoveNode (node);
            }
        for (const auto& filter : kept)
            if (const int node = filter->getIntAttribute ("nodeId", -1); live (node) && ! gAudioEngine->HasNodeProcessor (node))
                gAudioEngine->LoadFilter (*filter, node);
        // Connecting waits until the incoming inserts exist in the graph.
        bus->Connect();
    }
    if (gMixerView != nullptr)
        gMixerView->RebuildStrips();
}
