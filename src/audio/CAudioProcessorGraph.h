#pragma once
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include "audio/TBus.h"

// The audio graph of one open score: the framework's graph plus the score's mixer buses and
// the node ids the engine keeps for it. Changed on the message thread; the audio thread only
// renders it.
class CAudioProcessorGraph : public juce::AudioProcessorGraph
{
public:
    CAudioProcessorGraph();
    ~CAudioProcessorGraph() override;

    // A track bus with its output and send nodes (made in the engine's selected graph); its index.
    int AddTrackBus();
    // A group bus without nodes; its index.
    int AddGroupBus();
    // Removes the bus's nodes and the bus; nothing for an index out of range.
    void RemoveGroupBus (int n);
    // kind 0 track, 1 group, 2 effect: element n or null; any other kind: the master bus.
    TBus* GetBus (int kind, int n);

    int CountTrackBuses() const { return (int) m_trackBuses.size(); }
    int CountGroupBuses() const { return (int) m_groupBuses.size(); }
    int CountEffectBuses() const { return (int) m_effectBuses.size(); }

    std::vector<TBus> m_trackBuses;
    std::vector<TBus> m_groupBuses;
    std::vector<TBus> m_effectBuses;
    TBus m_masterBus;
    int32_t m_gmPlayerNodes[2] = { 0, 0 }; // 0 = not created
    int32_t m_audioOutputNode = -1;
    int32_t m_slot = -1;
};
