/*
 * Turns a region and a note into sample blocks. StartRegion stores the region and runs Start,
 * whose pitch, filter and amp steps convert the region's times and levels into envelope and LFO
 * settings. For a block, Generate writes a pitch stream into m_modulation, or settles on one
 * constant pitch, and Oscillate turns it into samples in m_samples. The mask bits tie the steps
 * together: starting clears bits for unused generators, and the update, release and render methods
 * test them. Updates move an offset in the running generators, while Release starts their release
 * stage or frees the voice.
 */
#include "synth/MSynVoiceWtbl.h"
#include "synth/MSynKernels.h"
#include <cstdlib>
#include <algorithm>

namespace
{
int32_t Clamp127 (int32_t v) { return std::min (std::max (v, 0), 127); }
int16_t ClampPitch (int32_t v) { return (int16_t) std::min (std::max (v, -12000), 12000); }
// Sizes a stack buffer in Oscillate, so a modulated stretch of 300 samples goes in runs of 128,
// 128 and 44.
constexpr int64_t kPhaseRun = 128; // phases worked out ahead of a modulated stretch's samples
}

// ---------------------------------------------------------------- time conversion

int32_t MSynVoiceWtbl::TcToIndex (int32_t t) const
{
    // Times outside the table map to its end indices, so the lookup below stays in bounds.
    if (t < MSynTimeTables::kTcMin)
        return 0;
    if (t >= MSynTimeTables::kTcMax)
        return 127;
    return m_times->m_tcToIndex[t - MSynTimeTables::kTcMin];
}

int64_t MSynVoiceWtbl::EnvTime (int32_t t, int32_t keySlope, int32_t key) const
{
    // The key slope scales with the key in 128ths: key 64 with slope 100 adds 6400 >> 7 = 50 to
    // the time. The sum is 64-bit so that it can't overflow before the clamp to the table's range.
    const int64_t tc = (int64_t) t + (((int64_t) key * keySlope) >> 7);
    return m_times->m_envTime[std::min<int64_t> (std::max<int64_t> (tc, MSynTimeTables::kTcMin), MSynTimeTables::kTcMax)
                              - MSynTimeTables::kTcMin];
}

int64_t MSynVoiceWtbl::AttackTime (int32_t offset, int32_t t) const
{
    // A controller offset counts double, so an offset of 10 moves the index by 20. The clamp keeps
    // the result within the 128 entries.
    return m_times->m_gsTime[Clamp127 (TcToIndex (t) + 2 * offset)];
}

int64_t MSynVoiceWtbl::DecayTime (int32_t offset, int32_t t, int32_t keySlope, int32_t key, int32_t level, int32_t full) const
{
    // No distance to cover, or a zero full scale that would divide by zero below, takes the
    // table's first time.
    if (level == 0 || full == 0)
        return m_times->m_envTime[0];
    const int64_t tc = (int64_t) t + (((int64_t) key * keySlope) >> 7);
    const int32_t i = Clamp127 (TcToIndex ((int32_t) std::min<int64_t> (std::max<int64_t> (tc, INT32_MIN), INT32_MAX)) + 2 * offset);
    // The table time covers the full distance, and a shorter one takes its share: level 240 of 960
    // takes a quarter of it. A level above full counts as full.
    return (int64_t) std::min (level, full) * m_times->m_gsTime[i] / full;
}

int64_t MSynVoiceWtbl::ReleaseTime (int32_t offset, int32_t t, int32_t level, int32_t full) const
{
    return DecayTime (offset, t, 0, 0, level, full);
}

// ---------------------------------------------------------------- lifecycle

void MSynVoiceWtbl::StartRegion (const MSynVoiceInfo* info, const MSynRegionWtbl* region)
{
    // A missing argument, sample buffer or time table leaves the voice as it was, without an
    // error. The methods called from Start dereference m_region and m_times with no test of their
    // own.
    if (info == nullptr || region == nullptr || m_samples == nullptr || m_times == nullptr)
        return;
    // The region must be in place before Start, because the virtual start methods read it. The
    // exclusive class is set afterwards, since StartPitch resets it to -1.
    m_region = region;
    Start (info);
    m_exclusiveClass = region->m_exclusiveClass;
}

void MSynVoiceWtbl::StartPitch (const MSynVoiceInfo* info)
{
    MSynVoice::StartPitch (info);
    m_exclusiveClass = -1;
    const MSynRegionWtbl& r = *m_region;
    const int32_t keyShift = info->m_drum ? 0 : info->m_keyShift;
    int32_t base = r.m_pitchOffset;
    // A negative root key leaves the pitch independent of the key. Otherwise key 64 on root 60
    // with a scale tuning of 100 adds 400 cents. Rhythm parts ignore the key shift.
    if (r.m_rootKey >= 0)
        base += (m_key - r.m_rootKey + keyShift) * r.m_scaleTuning;
    m_basePitch = ClampPitch (base);
    // Kept apart from m_basePitch so that UpdatePitch can replace the part's share while the note
    // sounds.
    m_partPitch = info->m_pitch;

    m_data = r.m_sampleStart;
    m_position = 0;
    // Positions count from m_data, the region's first sample, so the region's sample and loop
    // bounds are made relative to it.
    m_sampleEnd = r.m_sampleEnd - r.m_sampleStart;
    m_loopEnd = m_sampleEnd;
    // A length of 0 means no loop. Generate picks the oscillator by this value and not by the loop
    // mode, and the max turns reversed loop points into no loop.
    m_loopLength = 0;
    if (r.m_loopMode != 0)
    {
        m_loopEnd = r.m_loopEnd - r.m_sampleStart;
        m_loopLength = std::max<int64_t> (0, r.m_loopEnd - r.m_loopStart);
    }
    m_phase = 0;
    // m_glideRemaining has three meanings: above 0 it counts the samples left in a glide, 0 means
    // no glide was started, and -1 means a glide has ended and m_legatoShift now holds the pitch.
    m_glideRemaining = 0;
    m_legatoShift = 0;

    if (info->PortamentoApplies())
    {
        const int32_t d = info->m_portamentoSourceKey - m_key;
        const int64_t rate = m_times->m_glideRate[Clamp127 (info->m_portamentoTime)];
        // The distance is in semitones, so 100 turns it into cents, and the rate is samples per
        // 128 cents. From key 72 to key 60 at a rate of 128, the ramp falls from 1200 cents to 0
        // in 1200 samples.
        const int64_t samples = (int64_t) std::abs (d) * rate * 100 / 128;
        if (samples > 0)
        {
            m_glideRemaining = samples;
            m_glide.StartRamp ((int16_t) (d * 100), 0, 0, samples);
        }
    }

    const int16_t p = ClampPitch (m_basePitch + m_partPitch);
    // One generator carries the base pitch. With the envelope on, it holds p and the vibrato is
    // centred on 0, otherwise the vibrato holds p. If both held it, Generate's sum would count it
    // twice.
    int16_t lfoOffset = p;
    m_pitchDepth = r.m_modEnvToPitch;
    if ((m_pitchMask & 2) && m_pitchDepth != 0)
    {
        // Sustain is in thousandths of the depth: a depth of 1200 with sustain 250 gives 300. The
        // absolute value keeps that figure positive for a downward envelope.
        m_pitchEnv.SetEnvelope (0, m_pitchDepth, p, EnvTime (r.m_modDelay), AttackTime (0, r.m_modAttack),
                                EnvTime (r.m_modHold, r.m_modHoldKeySlope, m_key),
                                DecayTime (0, r.m_modDecay, r.m_modDecayKeySlope, m_key, r.m_modSustain, 1000),
                                (int16_t) (std::abs (m_pitchDepth * r.m_modSustain) / 1000));
        lfoOffset = 0;
    }
    else
        m_pitchMask &= ~2;

    m_vibLfo.Reset();
    m_modLfo.Reset();
    if (m_pitchMask & 4)
    {
        m_vibLfo.SetOffset (lfoOffset);
        m_vibLfo.m_delaySamples = m_times->m_vibDelay[Clamp127 (r.m_vibDelayIndex + 2 * info->m_vibDelayOffset)];
        m_vibLfo.SetQuarterPeriod (m_times->m_vibRate[Clamp127 (r.m_vibRateIndex + info->m_vibRateOffset)]);
        if (r.m_modLfoToPitch != 0)
        {
            m_modLfo.m_delaySamples = EnvTime (r.m_modLfoDelay);
            m_modLfo.SetQuarterPeriod (r.m_modLfoQuarterPeriod);
            m_modLfo.SetDepth (r.m_modLfoToPitch);
        }
        // Sets the vibrato depth. The Plays test inside passes because Start has already stored
        // m_info and set kStarting.
        UpdateVibrato (info);
    }
}

void MSynVoiceWtbl::UpdateVibrato (const MSynVoiceInfo* info)
{
    if (! Plays (info) || (m_pitchMask & 4) == 0)
        return;
    const int32_t d = m_region->m_vibDepthIndex;
    const int32_t o = info->m_vibDepthOffset;
    // The modulation controller adds up to 47 to the depth: 127 gives 47 and 64 gives 23.
    const int32_t m = info->m_modulation * 47 / 127;
    const int16_t* depthTable = VibDepthTable();
    // A negative region index inverts the vibrato: the table is read at the negated index and the
    // sum is negated. With d = -20 and no offset or modulation, entry 20 is 18 and the depth
    // becomes -18.
    const int32_t depth = d >= 0 ? depthTable[Clamp127 (d + 2 * o)] + m : -(depthTable[Clamp127 (-(d + 2 * o))] + m);
    m_vibLfo.SetDepth ((int16_t) depth);
}

void MSynVoiceWtbl::UpdatePitch (const MSynVoiceInfo* info)
{
    if (! Plays (info))
        return;
    m_partPitch = info->m_pitch;
    const int16_t p = ClampPitch (m_basePitch + m_partPitch);
    // The new pitch goes to whichever generator StartPitch made the carrier. With neither bit set
    // nothing more is needed, since Generate adds m_basePitch and m_partPitch again for the next
    // block.
    if (m_pitchMask & 2)
        m_pitchEnv.SetOffset (p);
    else if (m_pitchMask & 4)
        m_vibLfo.SetOffset (p);
}

void MSynVoiceWtbl::ReleasePitch (const MSynVoiceInfo*)
{
    // The release time shrinks with the distance left to the offset: an envelope at half its depth
    // takes half the time.
    if (m_pitchMask & 2)
        m_pitchEnv.StartRelease (ReleaseTime (0, m_region->m_modRelease,
                                              std::abs (m_pitchEnv.m_current - m_pitchEnv.m_offset), std::abs (m_pitchDepth)));
}

void MSynVoiceWtbl::StartAmp (const MSynVoiceInfo* info)
{
    // The base call reaches UpdateBusGains through the virtual, which needs m_info, m_region and a
    // playing state, all set by now.
    MSynVoice::StartAmp (info); // mask and bus gains
    const MSynRegionWtbl& r = *m_region;
    // Amplitude generators work in eighths of a cB, hence the factor 8 here and below. Silence at
    // 960 cB becomes 7680.
    m_startAtt = (int16_t) ((info->m_velocityAtt + r.m_attenuation) * 8);
    m_volEnv.SetEnvelope (m_startAtt, EnvTime (r.m_volDelay), AttackTime (info->m_volAttackOffset, r.m_volAttack),
                          EnvTime (r.m_volHold, r.m_volHoldKeySlope, m_key),
                          DecayTime (info->m_volDecayOffset, r.m_volDecay, r.m_volDecayKeySlope, m_key, r.m_volSustain, 960),
                          (int16_t) (r.m_volSustain * 8));
    m_tremolo.Reset();
    if ((m_ampMask & 4) && r.m_modLfoToVolume != 0)
    {
        m_tremolo.m_delaySamples = EnvTime (r.m_modLfoDelay);
        m_tremolo.SetQuarterPeriod (r.m_modLfoQuarterPeriod);
        // The sign is flipped because the stream is attenuation: a positive region depth makes the
        // first swing louder by lowering it.
        m_tremolo.SetDepth ((int16_t) (-8 * r.m_modLfoToVolume));
    }
    else
        m_ampMask &= ~4;
}

void MSynVoiceWtbl::UpdateBusGains (const MSynVoiceInfo* info)
{
    if (info != m_info || m_region == nullptr || m_state < kStarting || m_state > kHeld)
        return;
    for (int32_t b = 0; b < m_buses; ++b)
    {
        // Works in cB. Buses below m_outputs take the region's pan, odd ones the right value and
        // even ones the left, and the rest are sends that lose another 60. A send of 0 becomes 60
        // and is stored as 480, while a send of 960 passes 960 and is stored as 7680, which mutes
        // it.
        int32_t v = info->m_busAtt[b];
        if (b < m_outputs)
            v += (b & 1) ? m_region->m_panRight : m_region->m_panLeft;
        else
            v += 60;
        SetBusAttenuation (b, v > 960 ? 7680 : v * 8);
    }
}

void MSynVoiceWtbl::ReleaseAmp (const MSynVoiceInfo* info)
{
    // The present attenuation in cB, with the envelope's own offset replaced by the note's
    // starting attenuation. Past 960 there is nothing left to fade, so the voice is freed at once.
    const int32_t level = (m_volEnv.m_current - m_volEnv.m_offset + m_startAtt) / 8;
    if (level <= 960)
    {
        // A quieter voice has less way to go: at level 240, 720 of 960 remain and the release
        // takes three quarters of its time. m_minRelease sets a floor of 15 ms, so a very short
        // release still fades.
        const int64_t time = std::max (ReleaseTime (info->m_volReleaseOffset, m_region->m_volRelease, 960 - level, 960), m_minRelease);
        m_volEnv.StartRelease (time);
        m_state = kReleasing;
    }
    else
        m_state = kFree;
}

void MSynVoiceWtbl::SetResonanceFromRegion (const MSynVoiceInfo* info)
{
    // Scales the region's value to the index range: 225 gives 128, clamped to 127. The controller
    // offset counts double, and an unchanged index is not set again.
    const int32_t res = Clamp127 (m_region->m_resonance * 128 / 225 + 2 * info->m_resonance);
    if (res != m_filter.m_resonanceIndex)
        m_filter.SetResonanceIndex (res);
}

void MSynVoiceWtbl::StartFilter (const MSynVoiceInfo* info)
{
    // Reloads the mask from the info, which restores bits that an earlier note on this voice had
    // cleared.
    MSynVoice::StartFilter (info);
    const MSynRegionWtbl& r = *m_region;
    if ((m_filterMask & 1) == 0 || r.m_cutoffIndex < 0)
    {
        // With bit 0 cleared, RunFilter, ReleaseFilter and both filter updates skip this note.
        m_filterMask &= ~1;
        return;
    }
    m_filter.Reset();
    // Uses the velocity StartPitch stored: velocity 64 with an amount of -24 lowers the index by
    // 12. Brightness stays out of m_filterCutoff, so UpdateCutoff can add a new value without
    // removing the old one.
    m_filterCutoff = (int16_t) (r.m_cutoffIndex + m_velocity * r.m_velocityToCutoff / 127);
    const int16_t b = (int16_t) (m_filterCutoff + info->m_brightness);
    SetResonanceFromRegion (info);

    // As with pitch, the base cutoff has one carrier: the envelope if it runs, else the LFO, else
    // the filter itself.
    int16_t lfoOffset = b;
    m_filterDepth = r.m_modEnvToCutoff;
    if ((m_filterMask & 2) && m_filterDepth != 0)
    {
        m_filterEnv.SetEnvelope (0, m_filterDepth, b, EnvTime (r.m_modDelay), AttackTime (info->m_filterAttackOffset, r.m_modAttack),
                                 EnvTime (r.m_modHold, r.m_modHoldKeySlope, m_key),
                                 DecayTime (info->m_filterDecayOffset, r.m_modDecay, r.m_modDecayKeySlope, m_key, r.m_modSustain, 1000),
                                 (int16_t) (std::abs (m_filterDepth * r.m_modSustain) / 1000));
        lfoOffset = 0;
    }
    else
        m_filterMask &= ~2;

    m_filterLfo.Reset();
    if ((m_filterMask & 4) && r.m_modLfoToCutoff != 0)
    {
        m_filterLfo.SetOffset (lfoOffset);
        m_filterLfo.m_delaySamples = EnvTime (r.m_modLfoDelay);
        m_filterLfo.SetQuarterPeriod (r.m_modLfoQuarterPeriod);
        m_filterLfo.SetDepth (r.m_modLfoToCutoff);
    }
    else
        m_filterMask &= ~4;

    // With no envelope or LFO, RunFilter hands the filter no stream, so the fixed cutoff has to be
    // set here.
    if ((m_filterMask & 6) == 0)
        m_filter.SetCutoffIndex (b);
}

void MSynVoiceWtbl::ReleaseFilter (const MSynVoiceInfo* info)
{
    if ((m_filterMask & 1) && (m_filterMask & 2))
        m_filterEnv.StartRelease (ReleaseTime (info->m_filterReleaseOffset, m_region->m_modRelease,
                                               std::abs (m_filterEnv.m_current - m_filterEnv.m_offset), std::abs (m_filterDepth)));
}

void MSynVoiceWtbl::UpdateCutoff (const MSynVoiceInfo* info)
{
    if (! Plays (info) || (m_filterMask & 1) == 0)
        return;
    const int16_t i = (int16_t) (info->m_brightness + m_filterCutoff);
    // Follows the same choice of carrier as StartFilter. An offset given to another generator
    // would be lost or counted twice.
    if (m_filterMask & 2)
        m_filterEnv.SetOffset (i);
    else if (m_filterMask & 4)
        m_filterLfo.SetOffset (i);
    else
        m_filter.SetCutoffIndex (i);
}

void MSynVoiceWtbl::UpdateResonance (const MSynVoiceInfo* info)
{
    if (! Plays (info) || (m_filterMask & 1) == 0)
        return;
    SetResonanceFromRegion (info);
}

int32_t MSynVoiceWtbl::Release (const MSynVoiceInfo* info, int32_t forced)
{
    if (m_info == nullptr || m_region == nullptr)
        return 0;
    // Drum sounds that decay by themselves or do not loop always play out.
    if (m_info->m_drum && (m_region->m_volSustain > 0 || m_loopLength == 0))
        return 0;
    // The info's address identifies the part, so a release from another part leaves the voice
    // alone, even when forced.
    if (info != m_info)
        return 0;
    if (! forced)
    {
        // The note id decides between voices on one key. When a release carries 2, the voice with
        // id 0 fails (0 + 1 < 2) and keeps sounding, while the one with id 1 is taken. Held voices
        // answer to a forced release alone.
        if (m_state != kKeyDown || m_key != info->m_key || m_noteId + 1 < info->m_noteId)
            return 0;
    }
    else if (m_state != kKeyDown && m_state != kHeld)
        return 0;

    // Nothing has been heard yet, so the voice can stop without a fade. It still reports the
    // release as taken.
    if (! m_rendered)
    {
        m_state = kFree;
        return 1;
    }
    ReleasePitch (info);
    ReleaseAmp (info);
    ReleaseFilter (info);
    // In mode 3 the loop lasts as long as the key is down. Clearing the length sends Generate to
    // the non-looping oscillator, which plays on to the sample's end.
    if (m_region->m_loopMode == 3)
        m_loopLength = 0;
    return 1;
}

// ---------------------------------------------------------------- rendering

// The oscillator runs in stretches that provably stay clear of the loop end (or the sample end):
// inside one, s1 is simply the next sample and no sample needs a test. The samples at the
// boundary take the careful path one at a time.
template <bool loop, bool modulated>
void MSynVoiceWtbl::Oscillate (int64_t n, int64_t constantStep)
{
    const int16_t* d = m_data;
    const int16_t* pitch = m_modulation;
    const int64_t* steps = m_pitchSteps;
    float* out = m_samples;
    // The phase has 14 fractional bits, so a step of 16384 advances one sample. Between two values
    // 100 and 200, a fraction of 4096 gives 125.
    int64_t pos = m_position, phase = m_phase;
    const int64_t loopEnd = m_loopEnd, loopLength = m_loopLength, end = m_sampleEnd;
    const int64_t limit = loop ? loopEnd : end; // s1 = d[pos + 1] is safe while pos + 1 < limit

    // The largest step of this call bounds how far the modulated phase can run.
    int64_t maxStep = constantStep;
    bool inRange = true; // every pitch of the call indexes the step table as it stands
    if constexpr (modulated)
    {
        // The highest pitch gives the largest step and so bounds the stretch length. Both extremes
        // together tell whether the per-sample clamp can be left out.
        int16_t top = (int16_t) kPitchMin, bottom = (int16_t) kPitchMax; // 16-bit, so the scan vectorises
        for (int64_t i = 0; i < n; ++i)
        {
            top = std::max (top, pitch[i]);
            bottom = std::min (bottom, pitch[i]);
        }
        maxStep = steps[std::min<int32_t> (top, kPitchMax)];
        inRange = top <= kPitchMax && bottom >= kPitchMin;
    }

    int64_t i = 0;
    while (i < n)
    {
        // Samples before the phase can carry pos + 1 up to the limit.
        const int64_t room = ((limit - 1 - pos) << 14) - phase;
        // Rounds up, because the last sample of the stretch needs to start inside the room, not
        // end there. With limit 100, pos 90, phase 0 and a step of 32768, room is 147456 and safe
        // is 5: the fifth sample reads positions 98 and 99.
        const int64_t safe = room > 0 ? std::min (n - i, (room + maxStep - 1) / maxStep) : 0;
        if (safe > 0)
        {
            // One accumulator from the stretch's first sample: a single add carries the loop.
            const int64_t stop = i + safe;
            const int16_t* base = d + pos;
            int64_t acc = phase;
            // Tests the largest phase the stretch can reach. If it doesn't fit, the 64-bit loop
            // below renders the stretch instead; after the vector path i equals stop and that loop
            // does nothing.
            if (phase + (safe - 1) * maxStep <= (int64_t) UINT32_MAX)
            {
                // Every phase of the stretch fits 32 bits: the samples go to the vector loops.
                if constexpr (modulated)
                {
                    uint32_t phases[kPhaseRun];
                    while (i < stop)
                    {
                        const int64_t k = std::min (stop - i, kPhaseRun);
                        if (inRange)
                            for (int64_t j = 0; j < k; ++j)
                            {
                                // The phase is stored before the step is added, so a sample's
                                // pitch moves the sample after it.
                                phases[j] = (uint32_t) acc;
                                acc += steps[pitch[i + j]];
                            }
                        else
                            for (int64_t j = 0; j < k; ++j)
                            {
                                phases[j] = (uint32_t) acc;
                                acc += steps[std::min (std::max<int32_t> (pitch[i + j], kPitchMin), kPitchMax)];
                            }
                        SynInterpolateAt (base, out + i, phases, k);
                        i += k;
                    }
                }
                else
                {
                    SynInterpolateSteady (base, out + i, safe, (uint32_t) acc, (uint32_t) constantStep);
                    acc += safe * constantStep;
                    i = stop;
                }
            }
            for (; i < stop; ++i)
            {
                const int64_t at = acc >> 14;
                const int32_t s0 = base[at], s1 = base[at + 1];
                out[i] = (float) (s0 + (((s1 - s0) * (int32_t) (acc & 16383)) >> 14));
                if constexpr (modulated)
                    acc += steps[std::min (std::max<int32_t> (pitch[i], kPitchMin), kPitchMax)];
                else
                    acc += constantStep;
            }
            // Folds the accumulator back into a whole position and a 14-bit fraction, which the
            // next room calculation relies on.
            pos += acc >> 14;
            phase = acc & 16383;
            continue;
        }
        pos += phase >> 14;
        phase &= 16383;
        int32_t s0, s1;
        if constexpr (loop)
        {
            // The remainder covers a step longer than the loop: with loopEnd 100 and length 10,
            // position 123 becomes 93. Generate picks this variant when the length is above 0, so
            // the division is defined.
            if (pos >= loopEnd)
                pos = loopEnd - loopLength + (pos - loopEnd) % loopLength;
            s0 = d[pos];
            // The loop's last sample interpolates towards its first, which avoids a click at the
            // seam: in the same loop, position 99 reads ahead to 90.
            s1 = pos + 1 >= loopEnd ? d[pos + 1 - loopLength] : d[pos + 1];
        }
        else
        {
            // The sample has run out. Freeing the voice ends RenderVoice's loop after this block,
            // and the rest of the buffer is zeroed below because the filter and mix still read all
            // n samples.
            if (pos >= end)
            {
                m_state = kFree;
                break;
            }
            s0 = d[pos];
            s1 = pos + 1 < end ? d[pos + 1] : 0;
        }
        out[i] = (float) (s0 + (((s1 - s0) * (int32_t) phase) >> 14));
        if constexpr (modulated)
            phase += steps[std::min (std::max<int32_t> (pitch[i], kPitchMin), kPitchMax)];
        else
            phase += constantStep;
        ++i;
    }
    for (; i < n; ++i)
        out[i] = 0.0f;
    m_position = pos;
    m_phase = phase;
}

void MSynVoiceWtbl::Generate (int64_t n)
{
    if (m_data == nullptr || m_samples == nullptr)
        return;
    int16_t* mod = m_modulation;
    bool modulated = true;
    // The pitch for a block without modulation; the branches below decide whether it is used.
    int32_t constant = ClampPitch (m_basePitch + m_partPitch);
    if (m_pitchMask & 2)
    {
        if (m_state == kReleasing)
            m_pitchEnv.RenderRelease (mod, n);
        else
            m_pitchEnv.Render (mod, n);
        if (m_pitchMask & 4)
        {
            m_vibLfo.RenderAdd (mod, n);
            m_modLfo.RenderAdd (mod, n);
        }
    }
    else if ((m_pitchMask & 4) && (m_vibLfo.IsRunning() || m_modLfo.IsRunning()))
    {
        // Render overwrites the buffer and RenderAdd adds to it, so the vibrato goes first even
        // when the modulation LFO alone is running. It also brings in the base pitch as its
        // offset.
        m_vibLfo.Render (mod, n);
        m_modLfo.RenderAdd (mod, n);
    }
    else
    {
        // No envelope and both LFOs idle: the pitch holds still, at the vibrato's centre when
        // the vibrato is on (what it would write), and one step serves the whole block.
        modulated = false;
        if (m_pitchMask & 4)
            constant = m_vibLfo.m_offset;
    }

    if (m_glideRemaining > 0)
    {
        if (! modulated)
        {
            // The ramp is added to a stream, so a constant pitch is first written out as one.
            std::fill_n (mod, n, (int16_t) constant);
            modulated = true;
        }
        const int64_t k = std::min (n, m_glideRemaining);
        m_glide.AddRamp (mod, k);
        m_glideRemaining -= k;
        if (m_glideRemaining == 0)
        {
            // The glide ended inside this block. With 300 samples left in a block of 1024, the
            // first 300 follow the ramp and the other 724 take the legato shift directly, as do
            // later blocks.
            m_glideRemaining = -1;
            const int16_t shift = (int16_t) (m_legatoShift * 100);
            for (int64_t i = k; i < n; ++i)
                mod[i] = (int16_t) (mod[i] + shift);
        }
    }
    else if (m_glideRemaining == -1 && m_legatoShift != 0)
    {
        const int16_t shift = (int16_t) (m_legatoShift * 100);
        if (modulated)
            for (int64_t i = 0; i < n; ++i)
                mod[i] = (int16_t) (mod[i] + shift);
        else
            constant += shift;
    }

    // Looked up once for a steady pitch. A modulated call works out its own steps from the stream.
    const int64_t step = m_pitchSteps[std::min (std::max (constant, kPitchMin), kPitchMax)];
    if (m_loopLength > 0)
    {
        if (modulated)
            Oscillate<true, true> (n, step);
        else
            Oscillate<true, false> (n, step);
    }
    else
    {
        if (modulated)
            Oscillate<false, true> (n, step);
        else
            Oscillate<false, false> (n, step);
    }
}
