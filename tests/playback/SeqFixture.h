#pragma once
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
        gSpeedPercent = 100;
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

// A note (or, with RAWNOTE_OBJ, a raw note) of `heads` heads (pitches from `pitch` up by 4) of
// note-value index `index` (3 quarter).
inline CRawNote* AddPlayNote (CTrkBar* tb, int clock, int slot, int pitch, int heads = 1, int index = 3, int velocity = 80, int voice = 0,
                              int status = NOTE_OBJ)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (status, clock));
    n->IBarItem (voice, clock, slot);
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (index);
    n->m_numParts = 1;
    n = static_cast<CRawNote*> (tb->ResizeItem (n, 16 * (heads - 1)));
    n->m_numParts = (uint8_t) heads;
    n->SetStemUp (true);
    for (int i = 0; i < heads; ++i)
    {
        CHead* h = n->GetHead (i);
        std::memset (h, 0, sizeof *h);
        h->pitch = (uint8_t) (pitch + 4 * i);
        h->sPos = (int8_t) (2 * i);
        h->onVelocity = (uint8_t) velocity;
        h->offVelocity = 64;
        h->clocks = (uint16_t) n->GetDuration();
    }
    return n;
}

inline CTie* AddPlayTie (CTrkBar* tb, CRawNote* from, int endBar, CRawNote* to)
{
    const CHead* h = from->GetHead (0);
    const int clock = from->m_clock, slot = from->m_slot, endSlot = to->m_slot, sPos = h->sPos, pitch = h->pitch;
    from->GetHead (0)->Set (CHead::kTieOut, true);
    to->GetHead (0)->Set (CHead::kTieIn, true);
    auto* t = static_cast<CTie*> (tb->CreateItem (TIE_OBJ, clock, true));
    t->FillIn (0, 0, clock, slot, endSlot, sPos, 0, false, true, false);
    t->m_endBar = (int16_t) endBar;
    t->SetPitch (pitch);
    return t;
}

// Adds a mark of `type` with playback flags (attack offsets from, to) to the note; the note
// pointer follows the record when it moves.
inline TMark* AddMark (CTrkBar* tb, CRawNote*& note, int type, uint8_t playFlags, int from = 0, int to = 0)
{
    tb->LinkChain();
    alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
    auto* m = reinterpret_cast<TMark*> (bytes);
    m->Init (type, 0);
    m->playback.flags = playFlags;
    m->playback.attackFromValue = (int16_t) from;
    m->playback.attackToValue = (int16_t) to;
    note = static_cast<CRawNote*> (note->AddMark (m));
    return note->GetMark (note->GetNumMarks() - 1);
}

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
