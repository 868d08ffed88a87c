/*
 * Carries a note from its start through block-sized rendering, leaving the sound itself to virtual
 * methods. Start must run before RenderVoice: it stores the info pointer and moves m_state, which
 * decides whether rendering happens. Within a piece, Generate, RunFilter and MixOut run in that
 * order, and m_state ends the loop.
 */
#include "synth/MSynVoice.h"
#include <algorithm>

int32_t MSynVoice::SetSampleRate (float rate)
{
    m_sampleRate = rate > 0.0f ? rate : 44100.0f;
    // Truncated to whole samples: 44100 gives 441 and 661.
    m_stealLength = (int64_t) (m_sampleRate * 10.0f / 1000.0f);
    m_minRelease = (int64_t) (m_sampleRate * 15.0f / 1000.0f);
    return SYN_OK;
}

int32_t MSynVoice::SetBlockSize (int64_t size)
{
    m_blockSize = size >= 1 ? size : 1024;
    return SYN_OK;
}

void MSynVoice::Start (const MSynVoiceInfo* info)
{
    m_state = kStarting;
    m_info = info;
    // Pitch goes first because it stores the key and velocity that an overriding StartFilter or
    // StartAmp may read. kStarting already satisfies Plays, so Update methods work from inside
    // these calls.
    StartPitch (info);
    StartFilter (info);
    StartAmp (info);
    m_rendered = 0;
    m_state = kKeyDown;
}

void MSynVoice::StartPitch (const MSynVoiceInfo* info)
{
    m_key = m_startKey = info->m_key;
    m_velocity = info->m_velocity;
    m_noteId = info->m_noteId;
    m_pitchMask = info->m_pitchMask;
}

void MSynVoice::StartAmp (const MSynVoiceInfo* info)
{
    m_ampMask = info->m_ampMask;
    UpdateBusGains (info);
}

int32_t MSynVoice::RenderVoice (float* const* buses, int64_t frames)
{
    if (m_state == kKeyDown || m_state == kReleasing || m_state == kHeld)
    {
        // The scratch buffers hold one block: longer calls go in block-sized pieces.
        float* chunk[MSynVoiceInfo::kBusCount] = {};
        const int32_t n = std::min<int32_t> (m_buses, MSynVoiceInfo::kBusCount);
        for (int64_t done = 0; done < frames && m_state != kFree;)
        {
            const int64_t k = std::min (frames - done, m_blockSize);
            for (int32_t b = 0; b < n; ++b)
                chunk[b] = buses[b] != nullptr ? buses[b] + done : nullptr;
            Generate (k);
            RunFilter (k);
            MixOut (chunk, k);
            done += k;
        }
        m_rendered = 1;
    }
    return m_state == kFree;
}
