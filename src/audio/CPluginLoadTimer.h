#pragma once
#include <juce_events/juce_events.h>

class CScore;

// Hands a chosen instrument to its plug-in 100 ms after the track's device change, once the
// instance exists. Made on the heap; deletes itself when it has fired. Message thread.
class CPluginLoadTimer : public juce::Timer
{
public:
    // score and trackUid find the track again (it may have moved or gone meanwhile).
    CPluginLoadTimer (int instrument, int device, int library, int channel, const juce::String& instrumentName,
                      const juce::String& groupPath, CScore* score, int trackUid);
    void timerCallback() override;

    int m_instrument;    // engine instrument (graph node) of voice 0
    int m_device;
    int m_library;
    int m_channel;       // voice 0's
    juce::String m_name; // instrument name
    juce::String m_second;
    juce::String m_groupPath;
    CScore* m_pScore;
    int m_trackUid;
};
