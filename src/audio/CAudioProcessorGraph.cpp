/*
 * Keeps a score's mixer buses in one list per kind plus a single master bus. Callers add a bus,
 * receive its index and later pass that index to GetBus. The master and four effect buses exist
 * from construction, while track and group buses come on demand.
 */
#include "audio/CAudioProcessorGraph.h"

CAudioProcessorGraph::CAudioProcessorGraph()
{
    m_masterBus.Reset();
    // The player sets the real rate before rendering.
    setPlayConfigDetails (2, 2, getSampleRate() != 0.0 ? getSampleRate() : 44000.0, 960);
    m_masterBus.ResetAs (TBus::kMaster);
    for (int i = 0; i < 4; ++i)
    {
        TBus bus;
        bus.ResetAs (TBus::kEffect);
        m_effectBuses.push_back (bus);
    }
}

CAudioProcessorGraph::~CAudioProcessorGraph() = default;

int CAudioProcessorGraph::AddTrackBus()
{
    TBus bus;
    bus.ResetAs (TBus::kTrack);
    m_trackBuses.push_back (bus);
    // Nodes are made on the stored element, since the local bus was only the pattern for it.
    m_trackBuses.back().CreateBusNodes();
    return (int) m_trackBuses.size() - 1;
}

int CAudioProcessorGraph::AddGroupBus()
{
    TBus bus;
    bus.ResetAs (TBus::kGroup);
    m_groupBuses.push_back (bus);
    return (int) m_groupBuses.size() - 1;
}

void CAudioProcessorGraph::RemoveGroupBus (int n)
{
    if (n < 0 || n >= (int) m_groupBuses.size())
        return;
    m_groupBuses[(size_t) n].Remove();
    // Later group buses move down one index, so indices and pointers obtained earlier must be
    // fetched again.
    m_groupBuses.erase (m_groupBuses.begin() + n);
}

TBus* CAudioProcessorGraph::GetBus (int kind, int n)
{
    auto pick = [n] (std::vector<TBus>& list) { return n >= 0 && n < (int) list.size() ? &list[(size_t) n] : nullptr; };
    switch (kind)
    {
        case 0: return pick (m_trackBuses);
        case 1: return pick (m_groupBuses);
        case 2: return pick (m_effectBuses);
        default: return &m_masterBus;
    }
}
