// Synthesizer drum map: a GS drum map with its own voice record, into which the playing part's
// record is copied for each note with the drum's reverb send and overlap off.
#pragma once
#include "synth/MMidMapGs.h"
#include "synth/MSynVoiceInfo.h"

class MSynModuleGs;

class MSynMapGs : public MMidMapGs
{
public:
    MSynMapGs (int32_t port, int32_t index, MSynModuleGs* module);

    int32_t Reset() override; // program and bank 0; the tone map-0 number stays

    void NoteOn (const MSynVoiceInfo& partInfo, uint8_t key);
    // hold: the part's pedal is down, so the voices are only marked as held.
    void NoteOff (const MSynVoiceInfo& partInfo, uint8_t key, int32_t noteId, bool hold);
    const MSynVoiceInfo& GetInfo() const { return m_info; }

    // Reverb send (0..127) of each drum key.
    static const uint8_t* DrumReverbTable();

private:
    MSynVoiceInfo m_info;
    MSynModuleGs* m_synth; // not owned
};
