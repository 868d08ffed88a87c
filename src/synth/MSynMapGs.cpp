/*
 * Turns a rhythm part's notes into calls on the module's voices. Each call first copies the part's
 * whole record into m_info and then overrides single fields, so nothing carries over from the note
 * before; an override made ahead of the copy would be lost.
 */
#include "synth/MSynMapGs.h"
#include "synth/MSynModuleGs.h"
#include "synth/MSynPartBase.h"
#include <algorithm>

namespace
{
struct TDrumReverb
{
    uint8_t v[128] = {};
    TDrumReverb()
    {
        // Both ends of a run are inclusive. Keys below 27 and above 87 lie in no run and keep 0.
        struct { int from, to, value; } const runs[] = {
            { 27, 28, 127 }, { 29, 31, 63 }, { 32, 32, 0 }, { 33, 34, 63 }, { 35, 36, 32 }, { 37, 41, 127 },
            { 42, 42, 31 }, { 43, 43, 127 }, { 44, 44, 32 }, { 45, 45, 127 }, { 46, 46, 31 }, { 47, 53, 127 },
            { 54, 54, 63 }, { 55, 55, 127 }, { 56, 56, 63 }, { 57, 59, 127 }, { 60, 61, 95 }, { 62, 63, 127 },
            { 64, 64, 95 }, { 65, 66, 127 }, { 67, 68, 100 }, { 69, 70, 63 }, { 71, 72, 127 }, { 73, 74, 63 },
            { 75, 77, 95 }, { 78, 79, 127 }, { 80, 80, 95 }, { 81, 81, 127 }, { 82, 82, 63 }, { 83, 84, 127 },
            { 85, 87, 95 },
        };
        for (const auto& r : runs)
            for (int k = r.from; k <= r.to; ++k)
                v[k] = (uint8_t) r.value;
    }
};
}

const uint8_t* MSynMapGs::DrumReverbTable()
{
    static const TDrumReverb table;
    return table.v;
}

MSynMapGs::MSynMapGs (int32_t port, int32_t index, MSynModuleGs* module)
    : MMidMapGs (port, index, module), m_synth (module)
{
    m_info.m_overlap = 0;
}

int32_t MSynMapGs::Reset()
{
    m_program = 0;
    m_bankMsb = 0;
    m_bankLsb = 0;
    return SYN_OK;
}

void MSynMapGs::NoteOn (const MSynVoiceInfo& partInfo, uint8_t key)
{
    m_info = partInfo;
    m_info.m_key = key;
    int16_t& reverb = m_info.m_busAtt[MSynVoiceInfo::kBusReverb];
    // The drum's entry is added to the part's own reverb attenuation and capped before narrowing
    // to 16 bits: 900 + 100 gives 960, not 1000.
    reverb = (int16_t) std::min<int32_t> (960, reverb + MSynPartBase::SendTable()[DrumReverbTable()[key & 0x7F]]);
    m_info.m_overlap = 0;
    m_synth->NoteOn (&m_info);
}

void MSynMapGs::NoteOff (const MSynVoiceInfo& partInfo, uint8_t key, int32_t noteId, bool hold)
{
    m_info = partInfo;
    m_info.m_overlap = 0;
    m_info.m_key = key;
    m_info.m_noteId = noteId;
    if (hold)
        m_synth->HoldPart (&m_info);
    else
        m_synth->NoteOff (&m_info, 255, key);
}
