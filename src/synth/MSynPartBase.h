// Sound half of a synthesizer part: turns the part's MIDI state into its MSynVoiceInfo record
// (attenuations in cB, 960 = silence; pitch in cents) and tells sounding voices of changes.
#pragma once
#include "synth/MSynVoiceInfo.h"

class MSynVoicesWtbl;
class MMidPartGs;

class MSynPartBase
{
public:
    static constexpr int16_t kSilence = 960;

    // Neither is owned; both outlive the part.
    MSynPartBase (MSynVoicesWtbl* pool, MMidPartGs* midi) : m_pool (pool), m_midi (midi) {}
    virtual ~MSynPartBase() = default;

    virtual void BuildVolumeTable();
    virtual void BuildPanTable();
    virtual void BuildVelocityTable();
    virtual void BuildSendTable();
    // Tuning, master fine tune and pitch bend into the record; voices follow.
    virtual void UpdatePitch();

    // Record defaults and table choice; the part's identity is kept.
    void Initialize (int32_t port, int32_t part);
    void UpdateVolumePan();
    void UpdatePan (bool updateVoices, bool random);
    void UpdateReverbSend (int32_t on, bool updateVoices);
    void UpdateChorusSend (int32_t on, bool updateVoices);
    void UpdateTuning();
    void SetKeyShift (int32_t semitones); // clamped to -24..24

    const MSynVoiceInfo& GetInfo() const { return m_info; }
    int16_t GetTuning() const { return m_tuning; }

    // Shared tables, 128 entries of cB each.
    static const int16_t* VolumeTable();   // square law
    static const int16_t* VelocityTable(); // square law
    static const int16_t* SendTable();     // linear law
    static const int16_t* PanLeftTable (bool gs);
    static const int16_t* PanRightTable (bool gs);

protected:
    void UpdateBusGains();

    MSynVoiceInfo m_info;
    int16_t m_baseAtt = 0;  // cB, the volume part of every bus
    int16_t m_tuning = 0;   // cents
    MSynVoicesWtbl* m_pool; // not owned
    MMidPartGs* m_midi;     // not owned
    int32_t m_outputPair = 0;
    int32_t m_reverbOn = 1;
    int32_t m_chorusOn = 1;
    const int16_t* m_volumeTable = nullptr;
    const int16_t* m_velocityTable = nullptr;
    const int16_t* m_sendTable = nullptr;
    const int16_t* m_panLeft = nullptr;
    const int16_t* m_panRight = nullptr;
};
