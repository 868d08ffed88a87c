/*
 * Keeps a copy of the group buses and the saved state of their insert plug-ins, and exchanges them
 * with the audio engine on undo and redo. The constructor has to run while the bus still exists,
 * since it reads the live engine. UndoRedo takes the routing apart, swaps the bus records, saves
 * and removes the inserts that go away, loads those that come back, and then connects the buses
 * and tracks again.
 */
#include "tasks/CMixerGroupTask.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "audio/CAudioEngine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CBusComponent.h"
#include "views/CMixerInfo.h"
#include "views/CMixerView.h"

CMixerGroupTask::CMixerGroupTask()
{
    Begin (gMainScore, TRANS ("Delete Group Bus"));
    SaveTracks();
    if (gAudioEngine != nullptr)
        gAudioEngine->CopyGroupBuses (m_savedGroupBuses);
    // Walks the copy made just above, so it has to come after CopyGroupBuses.
    SaveInsertNodes (m_savedGroupBuses);
    if (gMainScore != nullptr)
        gMainScore->AddTask (this);
}

std::unique_ptr<juce::XmlElement> SaveInsertNode (int node)
{
    // An empty insert slot is -1, and a processor that is no plug-in instance fails the cast; both
    // end in null and nothing is saved.
    auto* plugin = node != -1 && gAudioEngine != nullptr ? dynamic_cast<juce::AudioPluginInstance*> (gAudioEngine->GetNodeProcessor (node)) : nullptr;
    if (plugin == nullptr)
        return nullptr;
    auto filter = std::make_unique<juce::XmlElement> ("FILTER");
    filter->setAttribute ("nodeId", node);
    filter->addChildElement (plugin->getPluginDescription().createXml().release());
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    filter->createNewChildElement ("STATE")->addTextElement (state.toBase64Encoding());
    return filter;
}

void CMixerGroupTask::SaveInsertNodes (const std::vector<TBus>& buses)
{
    for (const auto& bus : buses)
        for (int node : bus.m_inserts)
            if (auto filter = SaveInsertNode (node))
                m_savedNodes.push_back (std::move (filter));
}

void CMixerGroupTask::UndoRedo()
{
    // Comes first because the routing below reads each track's instrument and m_groupBus as this
    // leaves them.
    CScoreTask::UndoRedo();
    CScore* main = gMainScore;
    if (gAudioEngine != nullptr && main != nullptr)
    {
        std::vector<int> outputs; // the tracks' bus outputs, routed again below
        for (int t = 0; t < main->GetNumTracks(); ++t)
            if (const TBus* own = main->GetTrack (t)->GetEngineInstrument(); own != nullptr && own->outputNode != -1)
                outputs.push_back (own->outputNode);
        // Taken off the master before the swap; the last loop adds each output once, to a group
        // bus or to the master.
        for (int node : outputs)
            gAudioEngine->RemoveMasterSource (node);
        for (int g = 0; g < gAudioEngine->CountGroupBuses(); ++g)
            gAudioEngine->GetGroupBus (g)->Disconnect();
        gAudioEngine->SwapGroupBuses (m_savedGroupBuses);

        std::vector<int> live;
        for (int g = 0; g < gAudioEngine->CountGroupBuses(); ++g)
            for (int node : gAudioEngine->GetGroupBus (g)->m_inserts)
                live.push_back (node);
        // inserts of the buses going away: kept as state, out of the graph
        std::vector<TBus> leaving;
        // After the swap these are the outgoing records. One insert that no live bus uses is
        // enough to count the bus as leaving.
        for (const auto& bus : m_savedGroupBuses)
            if (std::any_of (std::begin (bus.m_inserts), std::end (bus.m_inserts),
                             [&] (int n) { return n != -1 && std::find (live.begin(), live.end(), n) == live.end(); }))
                leaving.push_back (bus);
        std::vector<std::unique_ptr<juce::XmlElement>> kept;
        std::swap (kept, m_savedNodes);
        // The state must be read before RemoveNode below, while the plug-ins are still in the
        // graph.
        SaveInsertNodes (leaving);
        for (const auto& bus : leaving)
            for (int n : bus.m_inserts)
                if (n != -1 && std::find (live.begin(), live.end(), n) == live.end())
                    gAudioEngine->RemoveNode (n);
        // inserts of the buses coming back: made again with their ids and state
        for (const auto& filter : kept)
        {
            const int node = filter->getIntAttribute ("nodeId", -1);
            // A node that is still in the graph is not loaded a second time; its element goes back
            // to m_savedNodes for a later exchange.
            if (std::find (live.begin(), live.end(), node) != live.end() && ! gAudioEngine->HasNodeProcessor (node))
                gAudioEngine->LoadFilter (*filter, node);
            else
                m_savedNodes.push_back (std::make_unique<juce::XmlElement> (*filter));
        }
        for (int g = 0; g < gAudioEngine->CountGroupBuses(); ++g)
        {
            TBus* bus = gAudioEngine->GetGroupBus (g);
            // The swapped-in records may still name track outputs as sources. They are cleared to
            // -1 so that the loop below adds them by the tracks' current settings.
            for (int node : outputs)
                std::replace (std::begin (bus->m_sources), std::end (bus->m_sources), node, -1);
            bus->Connect();
        }
        for (int t = 0; t < main->GetNumTracks(); ++t)
        {
            const CTrack* track = main->GetTrack (t);
            const TBus* own = track->GetEngineInstrument();
            if (own == nullptr || own->outputNode == -1)
                continue;
            // With three group buses, m_groupBus 2 goes to the last of them, while -1 or 3 falls
            // through to the master.
            if (track->m_groupBus >= 0 && track->m_groupBus < gAudioEngine->CountGroupBuses())
                gAudioEngine->AddGroupSource (own->outputNode, track->m_groupBus);
            else if (TBus* master = gAudioEngine->GetMasterBus())
                master->AddSource (own->outputNode, 0, 1);
        }
    }
    if (gMixerView != nullptr && gAudioEngine != nullptr)
    {
        for (int g = 0; g < gAudioEngine->CountGroupBuses() && g < CMixerView::kNumGroupStrips; ++g)
            gMixerView->GetGroupStrip (g)->SetGain (gAudioEngine->GetGroupBus (g)->GetVolume());
        gMixerView->RebuildStrips();
        if (gMixerInfo != nullptr && main != nullptr)
            gMixerInfo->Refresh();
        gMixerView->repaint();
    }
}
