// Voice parameters of one part (or one drum map's copy): what the voice pool reads when it
// starts a note and what sounding voices re-read when a parameter changes. Attenuations in cB
// (960 = silence), pitch in cents. The record's address identifies the part.
#pragma once
#include <cstdint>

struct MSynVoiceInfo
{
    enum Bus { kBusLeft = 0, kBusRight = 1, kBusReverb = 2, kBusChorus = 3, kBusCount = 4 };

    int32_t m_port = 0;
    int32_t m_part = 0;
    uint8_t m_key = 60;          // the note being started or released
    int32_t m_noteId = 0;        // held notes on that key when the message came
    int32_t m_overlap = 1;       // 1: a repeated key starts another voice; 0: it steals the sounding ones
    int32_t m_drum = 0;          // rhythm part: bank 128, drum release rule, no key shift
    int32_t m_mono = 0;
    int32_t m_pitchMask = 7;     // bit 0 base, bit 1 envelope, bit 2 LFO
    int32_t m_ampMask = 7;
    int32_t m_filterMask = 7;
    uint8_t m_velocity = 127;    // after the part's velocity table
    int16_t m_velocityAtt = 0;   // cB
    int16_t m_busAtt[kBusCount] = { 0, 0, 960, 960 }; // cB: left, right, reverb send, chorus send
    int16_t m_keyShift = 0;      // semitones, -24..24
    int16_t m_pitch = 0;         // cents: tuning, master tune and pitch bend
    uint8_t m_portamentoSourceKey = 255; // 255 none
    int32_t m_portamentoOn = 0;
    int32_t m_portamentoTime = 0; // 0..127
    int16_t m_brightness = 0;    // controller 74 - 64
    int16_t m_resonance = 0;     // controller 71 - 64
    int16_t m_volAttackOffset = 0, m_volDecayOffset = 0, m_volReleaseOffset = 0;          // controllers 73, 75, 72 - 64
    int16_t m_filterAttackOffset = 0, m_filterDecayOffset = 0, m_filterReleaseOffset = 0; // the same controllers
    uint8_t m_modulation = 0;    // controller 1
    int16_t m_vibRateOffset = 0, m_vibDepthOffset = 0, m_vibDelayOffset = 0; // controllers 76, 77, 78 - 64

    bool PortamentoApplies() const
    {
        return m_portamentoOn != 0 && m_portamentoTime > 0 && m_portamentoSourceKey < 128;
    }
};
