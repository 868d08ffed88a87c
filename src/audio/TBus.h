#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

// One mixer bus of a score graph: its sources, up to four inserts, the output processor (gain,
// pan, levels) and, for track and group buses, one send per effect bus. Routing changes remove
// the bus's connections, change the record and connect again, always in the audio engine's
// selected graph. Message thread.
struct TBus
{
    static constexpr int kMaxSources = 128;
    static constexpr int kNumInserts = 4;
    static constexpr int kNumSends = 4;
    enum Type { kTrack = 0, kGroup = 1, kEffect = 2, kMaster = 3 };

    int32_t m_sources[kMaxSources];   // node ids; -1 = free. A track bus holds its instrument in slot 0
    int32_t m_device = -1;            // track buses: what the track plays (node id or MIDI device id)
    int32_t outputNode = -1;          // the bus's output processor
    int32_t leftChannel = 0;          // source output channel feeding the bus's left input
    int32_t rightChannel = 1;
    int32_t type = kTrack;
    juce::String name;
    int32_t m_inserts[kNumInserts];   // insert effect nodes in chain order; -1 = empty
    int32_t m_sends[kNumSends];       // send processor nodes, one per effect bus; -1 = none
    bool m_insertBypass[kNumInserts] = {};
    int32_t m_ctrlValues[8];          // strip controller values, entry i with controller m_ctrlNumbers[i]
    int32_t m_ctrlNumbers[8] = {};
    int32_t m_volumeCtrl = 7;         // controller the volume control sends to a MIDI device
    uint8_t byPass = 0;               // the whole insert chain is skipped
    uint8_t m_deviceRouted = 0;       // the track plays a GM Player or MIDI output by device id
    uint8_t m_outputSuspended = 0;

    TBus();
    void Reset();
    void ResetAs (int busType);

    int GetSourceNode() const { return type == kTrack ? m_sources[0] : -1; }
    // First set insert that is not bypassed; without one -1 (noOutput) or the output node.
    int GetInputNode (bool noOutput) const;
    juce::AudioProcessor* GetOutputProcessor() const;

    void Connect();
    void Disconnect();
    // Into the first free slot (nothing when all 128 are used); a track bus takes the pair too.
    void AddSource (int node, int left, int right);
    // Frees every slot holding node; -1 frees all.
    void RemoveSource (int node);
    bool IsInsertBypassed (int i) const { return i >= 0 && i < kNumInserts && m_insertBypass[i]; }
    void SetInsertBypass (int i, bool on);
    void SetChannelPair (int n);
    void SetOutputMode (bool suspend);
    // choice: 2000 Reverb, 2001 Equalizer, n the n-th effect plug-in.
    void SetInsertEffect (int i, int choice);
    void SetInsertClone (int i, int node);
    void RemoveInsert (int i);

    void GetLevels (float& left, float& right) const;
    float GetVolume() const;
    void SetVolume (float v);
    float GetPan() const;
    void SetPan (float v);
    float GetSendLevel (int i) const;
    void SetSendLevel (int i, float v);
    // n 0-7 controller values, 8-15 controller numbers, 16 the volume controller; 0 otherwise.
    int GetController (int n) const;
    void SetBusController (int n, int value);

    // Output processor (gain 0.81, pan 0.5), its routing to the master or the audio output,
    // and the sends of track and group buses.
    void CreateBusNodes();
    // The bus leaves its list: disconnects; removes its source (track) and inserts.
    void Remove();
    // Adds every node id above 0 that has a processor, without duplicates.
    void CollectNodes (std::vector<int>& list) const;

    std::unique_ptr<juce::XmlElement> WriteInsert() const;
    // Node ids are translated through the engine's table of the document being loaded.
    void ReadInsert (const juce::XmlElement& element);

private:
    // The control run of SetBusController/GetController: values, numbers, volume controller.
    int32_t* ControlRun (int n);
    void ReplaceInsert (int i, int node);
};
