#pragma once
#include "app/AppGlobals.h"
#include <cstring>
#include <memory>
#include <vector>
#include <juce_core/juce_core.h>
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "items/CRawNote.h"
#include "items/CTie.h"
#include "items/TMark.h"
#include "playback/CMidi.h"
#include "playback/Sequencer.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "../score/PlayNotes.h"
#include "../score/ScoreFixture.h"

// One message that reached a MIDI output: the sequencer tick it left at, the device id, the
// port and its bytes.
struct TCaptured
{
    int64_t tick;
    int device;
    int port;
    std::vector<uint8_t> bytes;
    juce::String label; // non-MIDI lines (tempo changes): printed after the tick

    juce::String ToString() const
    {
        juce::String s;
        if (label.isNotEmpty())
            return juce::String ((juce::int64) tick) + " " + label;
        s << (juce::int64) tick << " " << device << " " << port;
        for (uint8_t b : bytes)
            s << " " << juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase();
        return s;
    }
};

// Captures every message of one output slot.
class CCaptureOutput : public CMidiOutputSink
{
public:
    explicit CCaptureOutput (std::vector<TCaptured>& log) : m_log (log) {}
    void Send (int deviceId, int port, const juce::MidiMessage& m) override
    {
        m_log.push_back ({ gSeqState.currentTick, deviceId, port, std::vector<uint8_t> (m.getRawData(), m.getRawData() + m.getRawDataSize()) });
    }

private:
    std::vector<TCaptured>& m_log;
};

// A hub that also logs the tempo changes the sequencer makes (they never reach an output).
class CTempoLogHub : public CMidi
{
public:
    explicit CTempoLogHub (std::vector<TCaptured>& log) : m_log (log) {}
    bool SetTempoAndMeter (int64_t tempo, int numerator, int denominator) override
    {
        m_log.push_back ({ gSeqState.currentTick, -1, 0, {}, "tempo " + juce::String ((juce::int64) tempo) + " " + juce::String (numerator) + "/" + juce::String (denominator) });
        return CMidi::SetTempoAndMeter (tempo, numerator, denominator);
    }

private:
    std::vector<TCaptured>& m_log;
};

// An audio engine whose output slots for device ids 2-9 capture into `log`; sync off.
class SeqFixture
{
public:
    SeqFixture()
    {
        m_savedEngine = gAudioEngine;
        m_engine = std::make_unique<CAudioEngine>();
        for (int id = 2; id < 10; ++id)
            m_engine->SetMidiOutput (id + 2, std::make_unique<CCaptureOutput> (log));
        gAudioEngine = m_engine.get();
        m_savedPrefs = gPrefs.m_bSendSync;
        m_savedSync = gPrefs.m_syncDeviceIndex;
        gPrefs.m_bSendSync = 0;
        gPrefs.m_syncDeviceIndex = -1;
        gCurMidi = &gMidi;
        gPlayState = 1;
        gPlaySpeed = 100;
    }
    ~SeqFixture()
    {
        gAudioEngine = m_savedEngine;
        gPrefs.m_bSendSync = m_savedPrefs;
        gPrefs.m_syncDeviceIndex = m_savedSync;
        gSeqState.score = nullptr;
        gPlayState = 0;
    }

    // A score of `tracks` tracks x `bars` 4/4 measures; every track plays voice 0 on device 2,
    // channel 0, audible.
    std::unique_ptr<CScore> MakePlayScore (int tracks, int bars)
    {
        auto s = MakeScore (tracks, bars);
        for (int t = 0; t < tracks; ++t)
        {
            CTrack& tr = s->Tracks()[t];
            tr.m_flags |= CTrack::kPlay;
            for (int v = 0; v < 8; ++v)
            {
                tr.m_voices[v].deviceId = 2;
                tr.m_voices[v].play = 1;
                tr.m_voices[v].channel = 0;
                tr.m_voices[v].patchId = -1;
                tr.m_voices[v].volume = -1;
                tr.m_voices[v].pan = -1;
            }
        }
        for (auto& b : s->Bars())
            b.m_tempo = 12000;
        return s;
    }

    // Plays from (bar, clock) to the end of the score with generation and dispatch on this
    // thread, the way the pack timer and the tick interleave.
    void Play (CScore& score, int bar = 0, int clock = 0, bool chase = true, int maxTicks = 200000)
    {
        TTimeRange range;
        range.endTrack = score.GetNumTracks() - 1;
        range.endBar = score.GetNumBars(); // the whole score
        range.endTick = 0;
        StartPlay (gSeqState, score, range, bar, clock, 0, chase, true);
        for (int i = 0; i < maxTicks; ++i)
        {
            FillAhead (gSeqState, 480);
            PlayTick (gSeqState);
            if (gSeqState.endReached != 0 && gSeqState.queue.Count() == 0)
                break;
        }
    }

    // Note and controller messages only (no clocks), one line each.
    juce::String Text (bool channelOnly = true) const
    {
        juce::StringArray lines;
        for (const auto& c : log)
            if (! channelOnly || c.label.isNotEmpty() || (! c.bytes.empty() && c.bytes[0] < 0xF0))
                lines.add (c.ToString());
        return lines.joinIntoString ("\n") + "\n";
    }

    std::vector<TCaptured> log;

private:
    std::unique_ptr<CAudioEngine> m_engine;
    CAudioEngine* m_savedEngine = nullptr;
    uint8_t m_savedPrefs = 0;
    int32_t m_savedSync = 0;
};

// Note-on ticks and lengths (until the matching note-off) of the captured messages.
inline std::vector<std::pair<int64_t, int64_t>> NoteSpans (const std::vector<TCaptured>& log)
{
    std::vector<std::pair<int64_t, int64_t>> out;
    for (size_t i = 0; i < log.size(); ++i)
        if ((log[i].bytes[0] & 0xF0) == 0x90 && log[i].bytes[2] != 0)
            for (size_t j = i + 1; j < log.size(); ++j)
                if ((log[j].bytes[0] & 0xF0) == 0x80 && log[j].bytes[1] == log[i].bytes[1])
                {
                    out.push_back ({ log[i].tick, log[j].tick - log[i].tick });
                    break;
                }
    return out;
}
