/*
 * Answers each position query by building a new PositionInfo from the atomics that the setters
 * store and from the MIDI clock's globals, so nothing is cached between queries.
 */
#include "audio/CAudioPlayHead.h"
#include "app/Flags.h"
#include "playback/CMidi.h"

extern int32_t gPlayState;

juce::Optional<juce::AudioPlayHead::PositionInfo> CAudioPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (m_bpm.load());
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { m_numerator.load(), m_denominator.load() });
    // Both time fields derive from this value: 1500 ms gives 1.5 s, or 72000 samples at 48000 Hz.
    const double seconds = gPlayTimeMs / 1000.0;
    info.setTimeInSeconds (seconds);
    info.setTimeInSamples ((int64_t) (m_sampleRate.load() * seconds));
    info.setEditOriginTime (0.0);
    // MIDI clock runs at 24 per quarter note, so a count of 36 reports 1.5.
    info.setPpqPosition (gMidiClockCount / 24.0);
    info.setPpqPositionOfLastBarStart (0.0);
    info.setFrameRate (juce::AudioPlayHead::FrameRate ((juce::AudioPlayHead::FrameRateType) m_frameRate.load()));
    info.setIsPlaying (IsSeqRunning());
    info.setIsRecording (gFlags[kFlagExporting] != 0 || gPlayState == 2);
    info.setIsLooping (false);
    return info;
}

void CAudioPlayHead::Set (double bpm, int numerator, int denominator)
{
    m_bpm.store (bpm);
    m_numerator.store (numerator);
    m_denominator.store (denominator);
}
