/*
 * Counts sequencer ticks through the beat and the bar and turns the click positions into note
 * messages for the click source. StartMetronome builds the source and attaches it to the engine,
 * MetronomeSetup sets periods and position, and each MetronomeTick then handles the current
 * position before moving on. The TMetronome record remembers the pitch and channel of the sounding
 * click, so that its note-off matches its note-on.
 */
#include "playback/TMetronome.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "playback/SynthAudioSource.h"
#include "score/CBar.h"

TMetronome gMetronome;

namespace
{
// The engine whose device plays the click source.
CAudioEngine* sClickEngine = nullptr;

void SendClick (int status, const TMetronome& m, int velocity)
{
    if (gClickSource == nullptr)
        return;
    const uint8_t bytes[3] = { (uint8_t) (status | (m.clickChannel & 15)), (uint8_t) (m.clickPitch & 127), (uint8_t) velocity };
    gClickSource->AddMessage (juce::MidiMessage (bytes, 3));
}

// Uses the pitch and channel still stored from the note-on, so it must run before either is
// changed.
void EndClick (TMetronome& m)
{
    if (m.remaining > 0)
        SendClick (0x80, m, 0);
    m.remaining = 0;
}
} // namespace

void StartMetronome (TMetronome& m)
{
    // gClickSource is overwritten next, so an earlier source has to be detached and deleted first.
    StopMetronome (m);
    gClickSource = new SynthAudioSource();
    gClickPlayer.setSource (gClickSource);
    LoadClickSound (*gClickSource);
    sClickEngine = gAudioEngine;
    if (sClickEngine != nullptr)
        sClickEngine->AddAudioCallback (&gClickPlayer);
}

void StopMetronome (TMetronome&)
{
    if (gClickSource == nullptr)
        return;
    // The player must let go of the source before it is deleted, since the audio thread renders
    // through that pointer.
    gClickPlayer.setSource (nullptr);
    if (sClickEngine != nullptr)
        sClickEngine->RemoveAudioCallback (&gClickPlayer);
    sClickEngine = nullptr;
    delete gClickSource;
    gClickSource = nullptr;
}

CAudioEngine* GetClickEngine() { return gClickSource != nullptr ? sClickEngine : nullptr; }

void MetronomeSetup (TMetronome& m, int accentPeriod, int clickPeriod, int offset)
{
    EndClick (m);
    // A period of 0 would never come round again (and divide by zero below).
    m.accentPeriod = (int16_t) std::max (1, accentPeriod);
    m.clickPeriod = (int16_t) std::max (1, clickPeriod);
    // With a click period of 480 and an offset of 1200, tickInBeat becomes 240 and tickInBar 1200,
    // so the next click comes 240 ticks later.
    m.tickInBeat = (int16_t) (std::max (0, offset) % m.clickPeriod);
    m.tickInBar = (int16_t) std::max (0, offset);
}

void MetronomeSetupBar (TMetronome& m, const CBar& bar, int offset)
{
    const int accent = bar.m_meter.accentedClocks > 0 ? bar.m_meter.accentedClocks : bar.GetBarClocks();
    const int click = bar.m_meter.unAccentedClocks > 0 ? bar.m_meter.unAccentedClocks : bar.GetBeatClocks();
    MetronomeSetup (m, accent, click, offset);
}

void MetronomeTick (TMetronome& m)
{
    // Between click positions only the sounding note's countdown runs; its note-off goes out on
    // the tick that brings it to 0.
    if (m.tickInBeat != 0 && m.tickInBar != 0)
    {
        if (m.remaining > 0 && --m.remaining == 0)
            SendClick (0x80, m, 0);
    }
    else
    {
        // A click longer than the click period is cut here, before the new pitch and channel
        // replace the ones its note-off needs.
        EndClick (m);
        const int32_t* click = m.tickInBar == 0 ? gPrefs.m_accentClick : gPrefs.m_normalClick;
        m.clickPitch = (int16_t) click[0];
        m.remaining = (int16_t) click[2];
        m.clickDevice = (int16_t) click[3];
        m.clickChannel = (int16_t) click[4];
        SendClick (0x90, m, 127);
    }
    // The bar's wrap restarts the beat too, so an accent period that isn't a multiple of the click
    // period stays aligned: with 1680 and 480, clicks fall at 0, 480, 960 and 1440, then at the
    // next bar's 0.
    if (++m.tickInBar >= m.accentPeriod)
        m.tickInBar = m.tickInBeat = 0;
    else if (++m.tickInBeat >= m.clickPeriod)
        m.tickInBeat = 0;
}

void MetronomeSilence (TMetronome& m) { EndClick (m); }
