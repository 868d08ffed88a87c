/*
 * Derives attenuation and pitch of one part from its MIDI getters and stores them in m_info. All
 * parts share one set of lookup tables, and Initialize selects them through the virtual Build
 * functions before any update may run. UpdateVolumePan computes m_baseAtt, which the pan, reverb
 * and chorus functions add to their own terms; likewise UpdatePitch uses the m_tuning left by
 * UpdateTuning. The results reach sounding voices through m_pool.
 */
#include "synth/MSynPartBase.h"
#include "synth/MSynVoicesWtbl.h"
#include "synth/MMidPartGs.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr float kPi = 3.1415927410125732f;

// Gain to cB, truncated: 0.5 gives 60. The floor test keeps zero and slightly negative gains, such
// as the cosine at the far pan edge, out of the logarithm.
int16_t ToCb (float g, float floor)
{
    return g < floor ? (int16_t) 960 : (int16_t) (-200.0f * std::log10 (g));
}

struct TPartTables
{
    int16_t volume[128], send[128], panLeft[2][128], panRight[2][128];

    TPartTables()
    {
        volume[0] = send[0] = 960;
        for (int i = 1; i < 128; ++i)
        {
            // Value 64 gives 119 cB in the square law and 59 in the linear one. Value 1 still
            // gives 841 in the square law, so only entry 0 is silent.
            const float r = (float) i / 127.0f;
            volume[i] = (int16_t) std::min (960.0f, -200.0f * std::log10 (r * r));
            send[i] = (int16_t) std::min (960.0f, -200.0f * std::log10 (r));
        }
        for (int i = 0; i <= 126; ++i)
        {
            // The 127 steps span a quarter circle, so pan 64 (i = 63) falls on 45 degrees and both
            // sides get 30 cB.
            const double angle = (double) i * (double) kPi / 252.0;
            const float c = (float) std::cos (angle);
            const float s = (float) std::sin (angle);
            panLeft[0][i + 1] = ToCb (c, 0.00001f);
            panRight[0][i + 1] = ToCb (s, 0.00001f);
            // Blend of constant-power and linear laws: near-linear at the centre, smooth edges.
            const float l = 1.0f - (float) i / 126.0f;
            // w is the share of the linear law: 0.2 at i = 0, 0.55 at the centre and 1 at i = 126.
            // At the centre g is about 0.593, or 45 cB.
            const float w = i + 1 <= 64 ? 0.2f + 0.35f * (float) i / 63.0f : 0.55f + 0.45f * (float) (i - 63) / 63.0f;
            const float g = c - (c - l) * w;
            panLeft[1][i + 1] = ToCb (g, 0.00001f);
            panRight[1][127 - i] = ToCb (g, 0.00001f);
        }
        for (int t = 0; t < 2; ++t)
        {
            panLeft[t][0] = panLeft[t][1];
            panRight[t][0] = panRight[t][1];
        }
    }
};

const TPartTables& PartTables()
{
    static const TPartTables tables; // built once, thread-safe
    return tables;
}

// Rounds down, where plain division rounds toward zero. With a bend range of 2, one step below
// centre gives -200 / 8192 = -1 cent, and one step above gives 0.
int32_t FloorDiv (int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return (int32_t) q;
}
}

const int16_t* MSynPartBase::VolumeTable() { return PartTables().volume; }
const int16_t* MSynPartBase::VelocityTable() { return PartTables().volume; }
const int16_t* MSynPartBase::SendTable() { return PartTables().send; }
const int16_t* MSynPartBase::PanLeftTable (bool gs) { return PartTables().panLeft[gs ? 1 : 0]; }
const int16_t* MSynPartBase::PanRightTable (bool gs) { return PartTables().panRight[gs ? 1 : 0]; }

void MSynPartBase::BuildVolumeTable() { m_volumeTable = VolumeTable(); }
void MSynPartBase::BuildVelocityTable() { m_velocityTable = VelocityTable(); }
void MSynPartBase::BuildSendTable() { m_sendTable = SendTable(); }

void MSynPartBase::BuildPanTable()
{
    m_panLeft = PanLeftTable (false);
    m_panRight = PanRightTable (false);
}

void MSynPartBase::Initialize (int32_t port, int32_t part)
{
    // Only the record is reset; m_baseAtt, m_tuning and the send switches survive, so the pitch
    // and bus values must be computed again afterwards.
    m_info = MSynVoiceInfo();
    m_info.m_port = port;
    m_info.m_part = part;
    BuildVolumeTable();
    BuildPanTable();
    BuildVelocityTable();
    BuildSendTable();
}

void MSynPartBase::UpdateBusGains()
{
    if (m_pool != nullptr)
        m_pool->UpdateBusGains (&m_info);
}

void MSynPartBase::UpdatePan (bool updateVoices, bool random)
{
    int32_t pan = m_midi->GetController (10) - 64 + m_midi->GetMasterPan();
    if (random)
        pan = std::rand() % 126 + 1;
    // Keeps the table index in range when controller and master pan add up beyond it: 0 - 64 + 64
    // becomes 1.
    pan = std::clamp (pan, 1, 127);
    for (int32_t i = 0; i < 2; ++i)
    {
        int32_t att = kSilence;
        // Even buses are left and odd ones right; unless m_outputPair is 0, both stay silent.
        if (i / 2 == m_outputPair)
            att = std::min<int32_t> (kSilence, m_baseAtt + ((i & 1) ? m_panRight : m_panLeft)[pan]);
        m_info.m_busAtt[i] = (int16_t) att;
    }
    if (updateVoices)
        UpdateBusGains();
}

void MSynPartBase::UpdateReverbSend (int32_t on, bool updateVoices)
{
    m_reverbOn = on;
    // Two linear-law terms and a fixed 260 cB go on top of the volume: base 0, send 127 and level
    // 64 give 0 + 59 + 260 = 319.
    m_info.m_busAtt[MSynVoiceInfo::kBusReverb] = on
        ? (int16_t) std::min<int32_t> (kSilence, m_baseAtt + m_sendTable[m_midi->GetController (91)]
                                                     + m_sendTable[m_midi->GetReverbLevel() & 0x7F] + 260)
        : kSilence;
    if (updateVoices)
        UpdateBusGains();
}

void MSynPartBase::UpdateChorusSend (int32_t on, bool updateVoices)
{
    m_chorusOn = on;
    // The -60 offset can make the sum negative, which is a gain: base 0 with send and level at 127
    // gives -60 cB.
    m_info.m_busAtt[MSynVoiceInfo::kBusChorus] = on
        ? (int16_t) std::min<int32_t> (kSilence, m_baseAtt + m_sendTable[m_midi->GetController (93)]
                                                     + m_sendTable[m_midi->GetChorusLevel() & 0x7F] - 60)
        : kSilence;
    if (updateVoices)
        UpdateBusGains();
}

void MSynPartBase::UpdateVolumePan()
{
    // Must come first, because the three updates below read m_baseAtt. They get false so that the
    // voices are told once, at the end.
    m_baseAtt = (int16_t) (m_volumeTable[m_midi->GetMasterVolume() & 0x7F] + m_volumeTable[m_midi->GetController (7)]
                           + m_volumeTable[m_midi->GetController (11)]);
    UpdatePan (false, false);
    UpdateReverbSend (m_reverbOn, false);
    UpdateChorusSend (m_chorusOn, false);
    UpdateBusGains();
}

void MSynPartBase::UpdateTuning()
{
    // Coarse 66 gives 200 cents and fine 12288 adds 50. Only m_tuning changes; the record follows
    // at the next UpdatePitch.
    m_tuning = (int16_t) ((m_midi->GetCoarseTuning() - 64) * 100
                          + FloorDiv ((int64_t) m_midi->GetFineTuning() * 100 - 819200, 8192));
}

void MSynPartBase::UpdatePitch()
{
    // Bend 12288 with a range of 2 gives 100 cents. The product is formed in 64 bits before the
    // division.
    const int32_t bend = FloorDiv (((int64_t) m_midi->GetPitchBend() * 100 - 819200) * m_midi->GetBendRange(), 8192);
    const int32_t pitch = m_tuning + m_midi->GetMasterFineTune() / 10 + bend;
    m_info.m_pitch = (int16_t) std::clamp (pitch, -32768, 32767);
    if (m_pool != nullptr)
        m_pool->UpdatePitch (&m_info);
}

void MSynPartBase::SetKeyShift (int32_t semitones)
{
    m_info.m_keyShift = (int16_t) std::clamp (semitones, -24, 24);
}
