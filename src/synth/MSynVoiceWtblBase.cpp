/*
 * Holds what a wavetable voice needs around its oscillator: shared lookup tables, scratch buffers,
 * filtering, mixing, stealing and legato glides. Initialize sets the rate and block size, which
 * supply the time tables and buffers that a note start requires. m_modulation is reused within a
 * block: it carries pitch first, then cutoff in RunFilter, then attenuation in MixOut, so those
 * steps can't be reordered. MixOut also ends the voice when its volume envelope has finished.
 */
#include "synth/MSynVoiceWtblBase.h"
#include "synth/MSynKernels.h"
#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// One set serves all voices. The first voice's constructor asks for it, so the cost of building
// falls there and not in rendering.
struct TVoiceTables
{
    float gain[MSynVoiceWtblBase::kAttMax - MSynVoiceWtblBase::kAttMin + 2]; // and silence past the end
    int64_t pitchStep[MSynVoiceWtblBase::kPitchMax - MSynVoiceWtblBase::kPitchMin + 1];
    int16_t vibDepth[128];

    TVoiceTables()
    {
        // Attenuation is in eighths of a cB, so 1600 is 20 dB, a factor of 0.1. Dividing by 32767
        // also brings the oscillator's 16-bit values to about -1..1.
        for (int32_t x = MSynVoiceWtblBase::kAttMin; x <= MSynVoiceWtblBase::kAttMax; ++x)
            gain[x - MSynVoiceWtblBase::kAttMin] = (float) (std::pow (10.0, -x / 1600.0) / 32767.0);
        gain[MSynVoiceWtblBase::kAttMax - MSynVoiceWtblBase::kAttMin + 1] = 0.0f;
        // The base is one cent, the 1200th root of 2. Cent 0 gives a step of 16384, one sample,
        // and 1200 gives about twice that.
        for (int32_t c = MSynVoiceWtblBase::kPitchMin; c <= MSynVoiceWtblBase::kPitchMax; ++c)
            pitchStep[c - MSynVoiceWtblBase::kPitchMin] = (int64_t) (std::pow (1.0005778074264526, c) * 16384.0);
        for (int i = 0; i < 128; ++i)
        {
            // Straight segments that steepen as the index rises: entry 98 is 93, entry 112 is 144,
            // entry 121 is 300 and the last is 600.
            if (i <= 97)
                vibDepth[i] = (int16_t) ((float) i * 93.0f / 98.0f);
            else if (i <= 111)
                vibDepth[i] = (int16_t) ((float) (i - 98) * 51.0f / 14.0f + 93.0f);
            else if (i <= 120)
                vibDepth[i] = (int16_t) ((float) (i - 112) * 156.0f / 9.0f + 144.0f);
            else if (i <= 126)
                vibDepth[i] = (int16_t) ((float) (i - 121) * 300.0f / 6.0f + 300.0f);
            else
                vibDepth[i] = 600;
        }
    }
};

const TVoiceTables& VoiceTables()
{
    static const TVoiceTables tables; // built once, thread-safe
    return tables;
}
}

const float* MSynVoiceWtblBase::GainTable() { return VoiceTables().gain; }
const int64_t* MSynVoiceWtblBase::PitchStepTable() { return VoiceTables().pitchStep; }
const int16_t* MSynVoiceWtblBase::VibDepthTable() { return VoiceTables().vibDepth; }

MSynVoiceWtblBase::MSynVoiceWtblBase (int32_t outputs, int32_t buses)
    : MSynVoice (std::min (std::max (outputs, 1), 2), std::min (std::max (buses, 1), (int32_t) MSynVoiceInfo::kBusCount))
{
    // The pointers are shifted so that an attenuation or a pitch in cents, negative ones included,
    // indexes the table directly. Values must stay within the table's range, which is why callers
    // clamp.
    m_gainTable = GainTable() - kAttMin;
    m_pitchSteps = PitchStepTable() - kPitchMin;
}

MSynVoiceWtblBase::~MSynVoiceWtblBase() = default;

int32_t MSynVoiceWtblBase::Initialize()
{
    m_pitchEnv.m_shift = 16;
    m_filterEnv.m_shift = 23;
    m_vibLfo.m_shift = 12;
    m_modLfo.m_shift = 12;
    m_tremolo.m_shift = 13;
    m_filterLfo.m_shift = 16;
    m_glide.m_shift = 17;
    m_filter.m_minCutoff = 100.0f;
    m_filter.Reset();
    // Buses start muted and stay so until UpdateBusGains runs for a note.
    for (int32_t b = 0; b < MSynVoiceInfo::kBusCount; ++b)
        SetBusAttenuation (b, 7680);
    int32_t err = SetSampleRate (m_sampleRate);
    if (err == SYN_OK)
        err = SetBlockSize (m_blockSize);
    m_state = kFree;
    return err;
}

int32_t MSynVoiceWtblBase::SetSampleRate (float rate)
{
    MSynVoice::SetSampleRate (rate);
    // Compares against m_sampleRate, not rate, because the base call may have replaced an invalid
    // rate with 44100. The table is fetched again when the rate really changes.
    if (m_times == nullptr || m_times->m_rate != m_sampleRate)
        m_times = MSynTimeTables::For (m_sampleRate);
    m_filter.SetSampleRate (m_sampleRate);
    return SYN_OK;
}

int32_t MSynVoiceWtblBase::SetBlockSize (int64_t size)
{
    const int64_t previous = m_blockSize;
    MSynVoice::SetBlockSize (size);
    // Buffers are replaced when the size changes or none exist yet. Shared scratch belongs to the
    // caller and must hold at least m_blockSize entries.
    if (! m_sharedScratch && (m_ownSamples == nullptr || previous != m_blockSize))
    {
        m_ownSamples.reset (new (std::nothrow) float[(size_t) m_blockSize]);
        m_ownModulation.reset (new (std::nothrow) int16_t[(size_t) m_blockSize]);
        if (m_ownSamples == nullptr || m_ownModulation == nullptr)
        {
            // With both pointers null, StartRegion refuses new notes and Generate returns early.
            // The nothrow allocation turns failure into an error code.
            m_samples = nullptr;
            m_modulation = nullptr;
            return SYN_NO_BUFFER;
        }
        m_samples = m_ownSamples.get();
        m_modulation = m_ownModulation.get();
    }
    return SYN_OK;
}

void MSynVoiceWtblBase::SetScratch (float* samples, int16_t* modulation)
{
    // Both buffers are needed to switch to shared scratch, and the voice's own are then freed.
    // With either one null, the current pointers stay in place and the next SetBlockSize allocates
    // own buffers if there are none.
    m_sharedScratch = samples != nullptr && modulation != nullptr;
    if (m_sharedScratch)
    {
        m_ownSamples.reset();
        m_ownModulation.reset();
        m_samples = samples;
        m_modulation = modulation;
    }
}

void MSynVoiceWtblBase::SetBusAttenuation (int32_t bus, int32_t att)
{
    m_busAtt[bus] = (int16_t) std::min (att, 7680);
    // Multiplying by 32767 cancels the division built into the table, since the envelope's gain
    // already applies it to the samples. An attenuation of 0 gives 1 and 480 gives about 0.5. From
    // 7680 up the gain is exactly 0, and MixOut skips the bus.
    m_busGain[bus] = m_busAtt[bus] >= 7680 ? 0.0f : m_gainTable[std::max<int32_t> (m_busAtt[bus], kAttMin)] * 32767.0f;
}

int64_t MSynVoiceWtblBase::BeginSteal()
{
    // A voice that has been heard and is not yet silent fades over m_stealLength, and the caller
    // gets that length. Otherwise it is freed at once and 0 samples remain.
    if (m_rendered && m_volEnv.m_current - m_volEnv.m_offset + m_startAtt <= 7680)
    {
        m_volEnv.StartRelease (m_stealLength);
        m_state = kReleasing;
        return m_stealLength;
    }
    m_state = kFree;
    return 0;
}

void MSynVoiceWtblBase::MixOut (float* const* buses, int64_t n)
{
    int16_t* att = m_modulation;
    if (m_state == kReleasing)
    {
        // The state may become free here, yet the block is still mixed below, so the end of the
        // fade is heard.
        if (m_volEnv.RenderRelease (att, n))
            m_state = kFree;
    }
    else
        m_volEnv.Render (att, n);
    if (m_volEnv.m_finished)
        m_state = kFree;
    if ((m_ampMask & 4) && m_tremolo.IsRunning())
        m_tremolo.RenderAdd (att, n);

    // One pass adds the block into every bus that hears the voice, with the envelope's gain: a
    // table read per sample, or one factor while the attenuation holds still.
    float* s = m_samples;
    int16_t lo = att[0], hi = att[0]; // 16-bit, so the scan vectorises
    for (int64_t i = 1; i < n; ++i)
    {
        lo = std::min (lo, att[i]);
        hi = std::max (hi, att[i]);
    }
    const float* gain = m_gainTable;
    // The direct table read has no clamp, so the block's whole range must lie within the table.
    // Entry kAttMax + 1 is the silent one.
    const bool perSample = lo != hi && lo >= kAttMin && hi <= kAttMax + 1;
    float k = 1.0f;
    if (lo == hi)
    {
        k = gain[std::min (std::max<int32_t> (lo, kAttMin), kAttMax + 1)];
        if (k == 0.0f)
            return; // silent: adding zeros changes nothing
    }
    else if (! perSample)
        for (int64_t i = 0; i < n; ++i)
            s[i] *= gain[std::min (std::max<int32_t> (att[i], kAttMin), kAttMax + 1)];
    const auto mix = [&] (float* const* out, const float* g, int32_t count) {
        if (perSample)
            SynMixGained (s, att, gain, out, g, count, n);
        else
            SynMixScaled (s, k, out, g, count, n);
    };

    float* out[MSynVoiceInfo::kBusCount];
    float g[MSynVoiceInfo::kBusCount];
    int32_t count = 0;
    for (int32_t b = 0; b < m_buses; ++b)
        if (buses[b] != nullptr && m_busAtt[b] < 7680)
        {
            // Searches the buses gathered so far. The samples are not changed by mixing, so adding
            // a repeated bus early does not affect the joint pass.
            if (std::find (out, out + count, buses[b]) != out + count)
            {
                // A bus given twice is added to on its own: the joint pass needs distinct buses.
                float* one[1] = { buses[b] };
                mix (one, &m_busGain[b], 1);
                continue;
            }
            out[count] = buses[b];
            g[count++] = m_busGain[b];
        }
    if (count > 0)
        mix (out, g, count);
}

void MSynVoiceWtblBase::RunFilter (int64_t n)
{
    if ((m_filterMask & 1) == 0)
        return;
    int16_t* mod = m_modulation;
    if (m_filterMask & 2)
    {
        // The stream now holds cutoff indices; the oscillator has already used up the pitch that
        // was there.
        if (m_state == kReleasing)
            m_filterEnv.RenderRelease (mod, n);
        else
            m_filterEnv.Render (mod, n);
        if ((m_filterMask & 4) && m_filterLfo.IsRunning())
            m_filterLfo.RenderAdd (mod, n);
    }
    else if (m_filterMask & 4)
        m_filterLfo.Render (mod, n);
    m_filter.m_stream = (m_filterMask & 6) ? mod : nullptr;
    float* io[1] = { m_samples };
    m_filter.ProcessReplace (io, io, n);
}

int32_t MSynVoiceWtblBase::Retarget (const MSynVoiceInfo* info, int32_t target, int32_t released)
{
    // A target of 255 means a new note, whose key is in info. Any other target is the key to
    // return to after released was let go.
    if (target == 255)
        target = info->m_key;
    else if (info == m_info && m_key != released)
        return 1; // the release concerns a key this voice no longer plays
    if (! Plays (info) || target == m_key || ! info->PortamentoApplies() || m_times == nullptr)
        return 0;
    const int64_t rate = m_times->m_glideRate[std::min (std::max (info->m_portamentoTime, 0), 127)];
    // The shift counts from the key the note started on, because m_basePitch was computed from it.
    const int32_t newShift = target - m_startKey;
    int32_t from = 0;
    // The glide begins where the pitch is now: at the settled shift, partway along a running ramp,
    // or at 0 if none has run. Starting on 60, settled on 64 and sent to 67, it runs from 400 to
    // 700 cents over 300 * rate / 128 samples.
    if (m_glideRemaining == -1)
        from = m_legatoShift * 100;
    else if (m_glideRemaining > 0)
        from = m_glide.m_current;
    const int32_t to = newShift * 100;
    const int64_t samples = (int64_t) std::abs (to - from) * rate / 128;
    m_legatoShift = (int16_t) newShift;
    if (samples > 0)
    {
        m_glide.StartRamp ((int16_t) from, (int16_t) to, 0, samples);
        m_glideRemaining = samples;
    }
    else
        m_glideRemaining = -1;
    // Release compares the key and note id, so the voice must now answer to the new key.
    m_key = (uint8_t) target;
    m_noteId = info->m_noteId;
    return 1;
}
