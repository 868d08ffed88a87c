// Play and record passes of the tape deck, and the recorder that turns queued input into
// score items.
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "SeqFixture.h"
#include "app/Flags.h"
#include "items/CNote.h"
#include "playback/CQueue.h"
#include "playback/CTapeDeck.h"
#include "playback/TRecorder.h"
#include "score/CData.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "views/CVideo.h"

namespace
{
class TapeDeckTest : public ::testing::Test, public SeqFixture
{
protected:
    void SetUp() override
    {
        m_savedPrefs = gPrefs;
        gPrefs.m_filterType = 0;
        gPrefs.m_quantizeIndex = 5; // sixteenths: grid 120
        gPrefs.m_bClickInRecord = 0;
        gPrefs.m_bClickInCountoff = 0;
        gPrefs.m_bAutoTranscribe = 1;
        gPrefs.m_bSplitEnabled = 0;
        for (int f : { kFlagLoop, kFlagReplay, kFlagRecordBothHands, kFlagRangeFromSelection })
            gFlags[f] = 0;
        gCurMidiQueue = &gMidiQueue;
        gMidiQueue.Reset();
        gTapeDeck = &m_deck;
        gPlayState = 0;
    }
    void TearDown() override
    {
        if (gPlayState != 0)
            m_deck.DoCommand (12291);
        gTapeDeck = nullptr;
        gActiveScore = gMainScore = nullptr;
        gPrefs = m_savedPrefs;
        gMidiQueue.Reset();
    }

    // An active score of one track and `bars` 4/4 measures, the whole score as the range.
    CScore& Open (int bars)
    {
        m_score = MakePlayScore (1, bars);
        gActiveScore = gMainScore = m_score.get();
        TTimeRange all;
        all.endTrack = 127;
        all.endBar = all.endTick = TTimeRange::kEnd;
        m_deck.SetRange (all);
        return *m_score;
    }

    void Cursor (int bar, double clock)
    {
        TScoreCursor c = m_score->GetCursor();
        c.m_bar = bar;
        c.m_clock = clock;
        c.m_track = c.m_staffRow = c.m_voice = 0;
        m_score->SetCursor (c);
    }

    // A played key: note-on at tick `on`, note-off at `off` (sequencer ticks).
    static void Key (int pitch, int on, int off, int velocity = 90)
    {
        gMidiQueue.Put (juce::MidiMessage::noteOn (1, pitch, (uint8_t) velocity).withTimeStamp (on));
        gMidiQueue.Put (juce::MidiMessage::noteOff (1, pitch, (uint8_t) 0).withTimeStamp (off));
    }

    // "pitch@clock" of the live notes (raw or notated) of a track bar.
    juce::String Notes (int bar, int status = NOTE_OBJ)
    {
        juce::StringArray out;
        for (CScoreItem* it = nullptr; m_score->GetTrkBar (0, bar)->GetNextItem (it, status);)
            out.add (juce::String (static_cast<CRawNote*> (it)->GetHead (0)->pitch) + "@" + juce::String (it->GetClock()));
        return out.joinIntoString (" ");
    }

    static juce::String Document (CScore& s)
    {
        juce::XmlElement root ("Score");
        s.WriteXml (root);
        return root.toString();
    }

    CTapeDeck m_deck;
    std::unique_ptr<CScore> m_score;
    TPreferences m_savedPrefs;
};
} // namespace

TEST_F (TapeDeckTest, PlayStartsOnTheSixteenthWithoutCountIn)
{
    Open (8);
    Cursor (5, 250.0);
    m_deck.DoCommand (12290);
    EXPECT_EQ (gPlayState, 1);
    EXPECT_EQ (m_deck.m_startBar, 5);
    EXPECT_EQ (m_deck.m_startClock, 240);
    EXPECT_EQ (gSeqState.currentBar, 5);
    EXPECT_EQ (gSeqState.tickInBar, 240);
    EXPECT_EQ (gMidi.m_countIn, 0);
    EXPECT_EQ (m_score->GetUndoCount(), 0) << "playing opens no task";
    m_deck.DoCommand (12292); // any command while playing stops
    EXPECT_EQ (gPlayState, 0);
    EXPECT_EQ (gFlags[kFlagSeqRunning], 0);
}

// The video goes to the pass's start (on the sixteenth, not the cursor's clock), with the
// score's video offset.
TEST_F (TapeDeckTest, PlaySeeksTheVideoToTheStart)
{
    Open (8);
    m_score->m_videoAtTime = -1000;
    Cursor (5, 250.0);
    const double start = m_score->GetTimeAt (5, 240);
    ASSERT_LT (start, m_score->GetTimeAt (5, 250));
    gVideo.TakeSeekTime();
    m_deck.DoCommand (12290);
    EXPECT_DOUBLE_EQ (gVideo.TakeSeekTime(), CVideo::SeekTime ((long) (start + 1000)));
    m_deck.DoCommand (12291);
}

TEST_F (TapeDeckTest, RecordCountsInABarFromTheBarStart)
{
    Open (8);
    gPrefs.m_bClickInRecord = 1;
    m_deck.m_countBars = 1;
    Cursor (5, 250.0);
    m_deck.DoCommand (12292);
    EXPECT_EQ (gPlayState, 2);
    EXPECT_EQ (gRecordStartBar, 5);
    EXPECT_EQ (gSeqState.currentBar, 5);
    EXPECT_EQ (gSeqState.tickInBar, 0);
    EXPECT_EQ (gMidi.m_countIn, 1920);
    EXPECT_TRUE (gMidi.m_clickOn) << "the click sounds during the count-in";
    EXPECT_NE (m_score->Tracks()[0].m_flags & CTrack::kRecord, 0);
    ASSERT_EQ (m_score->GetUndoCount(), 1);
    EXPECT_EQ (m_score->GetUndoEntry (0)->GetName(), "Record");
    // stopped during the count-in: nothing was drained, the stop bar is
    m_deck.DoCommand (12291);
    EXPECT_EQ (gPlayState, 0);
    EXPECT_EQ (m_score->Tracks()[0].m_flags & CTrack::kRecord, 0);
    EXPECT_EQ (Notes (5, 0), "");
}

TEST_F (TapeDeckTest, PlayedKeysBecomeNotationAndUndoRestoresTheScore)
{
    CScore& s = Open (4);
    AddPlayNote (s.GetTrkBar (0, 1), 0, 1, 55);
    // computed as in an opened score: undo lays the score out again
    s.Relayout (ProgramLayoutContext (&s));
    s.Recalc (ProgramLayoutContext (&s));
    s.BuildTempoMap();
    const auto before = Document (s);
    Cursor (0, 0.0);
    m_deck.DoCommand (12292);
    // a quarter C, a quarter E played a little late and long, then a half G in bar 1
    Key (60, 0, 470);
    Key (64, 490, 950);
    Key (67, 1920, 2880);
    // stopped while bar 1 plays: the stop drains what is left
    gSeqState.currentBar = 1;
    gSeqState.tickInBar = 1200;
    m_deck.DoCommand (12291);
    EXPECT_EQ (m_score->GetCursor().m_bar, 1) << "the cursor goes where playing stopped";
    EXPECT_EQ (Notes (0), "60@0 64@480");
    EXPECT_EQ (Notes (1), "67@0") << "the take replaced the G of bar 1";
    EXPECT_EQ (Notes (0, RAWNOTE_OBJ), "");
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, 0)->GetNextItem (it, NOTE_OBJ);)
        EXPECT_FALSE (static_cast<CRawNote*> (it)->WasRecorded());
    ASSERT_EQ (s.GetUndoCount(), 1);
    CTaskRunner::Undo (s);
    EXPECT_EQ (Document (s), before);
}

TEST_F (TapeDeckTest, SelectedBarsAreRecordedAfterABarOfLeadIn)
{
    CScore& s = Open (8);
    for (int b = 2; b <= 7; ++b)
        AddPlayNote (s.GetTrkBar (0, b), 0, 1, 55);
    for (int b = 3; b <= 6; ++b)
        s.GetSelection()->SelectTrkBar (0, -32767, b);
    Cursor (3, 0.0);
    m_deck.DoCommand (12292);
    EXPECT_EQ (m_deck.m_startBar, 2);
    EXPECT_EQ (gSeqState.currentBar, 2);
    EXPECT_EQ (std::vector<int> ({ m_deck.m_range.startBar, m_deck.m_range.endBar }), std::vector<int> ({ 3, 6 }));
    EXPECT_EQ (gFlags[kFlagRangeFromSelection], 1);
    // a key in every bar from 2 to 7: tick 0 is the start of bar 2
    for (int b = 2; b <= 7; ++b)
        Key (72, (b - 2) * 1920, (b - 2) * 1920 + 470);
    ASSERT_TRUE (m_deck.DrainBars (6));
    EXPECT_EQ (m_deck.m_drainBar, 7);
    gSeqState.currentBar = 7;
    m_deck.DoCommand (12291);
    EXPECT_EQ (gFlags[kFlagRangeFromSelection], 0);
    EXPECT_EQ (Notes (2), "55@0");
    for (int b = 3; b <= 6; ++b)
        EXPECT_EQ (Notes (b), "72@0") << "bar " << b;
    EXPECT_EQ (Notes (7), "55@0");
}

TEST_F (TapeDeckTest, RecorderFilterHeldNotesAndRangeStart)
{
    CScore& s = Open (10);
    gPlayState = 2;
    TRecorder r;
    TTimeRange range;
    range.startBar = 8;
    range.endBar = range.endTick = TTimeRange::kEnd;

    // only notes and sustain: volume is dropped, sustain and an unlisted controller recorded
    gPrefs.m_filterType = 1;
    std::fill (std::begin (gPrefs.m_recordFilter), std::end (gPrefs.m_recordFilter), uint8_t (0));
    gPrefs.m_recordFilter[0] = gPrefs.m_recordFilter[12] = 1;
    RecordInit (r, &s, range, 0, 0, 8, -1);
    for (int c : { 7, 64, 20 })
        gMidiQueue.Put (juce::MidiMessage::controllerEvent (1, c, 100).withTimeStamp (10));
    ASSERT_TRUE (RecordDrain (r, 8));
    juce::StringArray controllers;
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, 8)->GetNextItem (it, CONTROLLER_OBJ);)
        controllers.add (juce::String (static_cast<CData*> (it)->GetData1()));
    EXPECT_EQ (controllers.joinIntoString (" "), "64 20");

    // 65 keys held: the 65th is not recorded; a note-off of velocity 0 releases at 64
    gPrefs.m_filterType = 0;
    RecordInit (r, &s, range, 0, 0, 8, -1);
    for (int k = 0; k < 65; ++k)
        gMidiQueue.Put (juce::MidiMessage::noteOn (1, 30 + k, (uint8_t) 90).withTimeStamp (0));
    for (int k = 0; k < 65; ++k)
        gMidiQueue.Put (juce::MidiMessage::noteOff (1, 30 + k, (uint8_t) 0).withTimeStamp (480));
    ASSERT_TRUE (RecordDrain (r, 8));
    int raw = 0;
    bool sawLast = false;
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, 8)->GetNextItem (it, RAWNOTE_OBJ);)
    {
        const CHead* h = static_cast<CRawNote*> (it)->GetHead (0);
        ++raw;
        sawLast = sawLast || h->pitch == 94;
        EXPECT_EQ (h->offVelocity, 64);
        EXPECT_EQ (h->clocks, 480);
    }
    EXPECT_EQ (raw, 64);
    EXPECT_FALSE (sawLast);

    // a key played just before the range's first bar belongs to its first beat
    RecordInit (r, &s, range, 0, 0, 7, -1);
    Key (50, 1915, 2300);
    ASSERT_TRUE (RecordDrain (r, 8));
    bool found = false;
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, 8)->GetNextItem (it, RAWNOTE_OBJ);)
        if (static_cast<CRawNote*> (it)->GetHead (0)->pitch == 50)
        {
            found = true;
            EXPECT_EQ (it->GetClock(), 0);
        }
    EXPECT_TRUE (found);
    EXPECT_EQ (Notes (7, RAWNOTE_OBJ), "");
    // an event of a later bar waits for its drain
    gMidiQueue.Put (juce::MidiMessage::controllerEvent (1, 64, 0).withTimeStamp (3 * 1920));
    ASSERT_TRUE (RecordDrain (r, 8));
    EXPECT_EQ (gMidiQueue.GetQueuedEvents(), 1);
}

TEST_F (TapeDeckTest, WhatARecordingReplaces)
{
    CScore& s = Open (1);
    CTrkBar* tb = s.GetTrkBar (0, 0);
    AddPlayNote (tb, 0, 1, 60);
    auto* bend = static_cast<CData*> (tb->CreateItem (PITCHBEND_OBJ, 0));
    bend->IBarItem (0, 0, 0);
    const CScoreItem* note = nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
        note = it;
    ASSERT_NE (note, nullptr);
    const CScoreItem* pb = nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, PITCHBEND_OBJ);)
        pb = it;
    ASSERT_NE (pb, nullptr);
    struct Case
    {
        int type;
        bool notes, pitchBend;
        bool replacesNote, replacesBend;
    };
    for (const Case& c : { Case { 0, false, false, true, true }, Case { 1, true, false, true, false },
                           Case { 2, true, false, false, true }, Case { 2, false, true, false, false },
                           Case { 1, false, true, false, true } })
    {
        SCOPED_TRACE (c.type * 100 + c.notes * 10 + c.pitchBend);
        gPrefs.m_filterType = c.type;
        gPrefs.m_recordFilter[0] = c.notes ? 1 : 0;
        gPrefs.m_recordFilter[2] = c.pitchBend ? 1 : 0;
        EXPECT_EQ (IsRecordedKind (note), c.replacesNote);
        EXPECT_EQ (IsRecordedKind (pb), c.replacesBend);
    }
}

// A drum take with replay over all voices: what the measures held turns into played notes and is
// notated again with the take, so no raw note is left and undo gives the score back.
TEST_F (TapeDeckTest, ADrumTakeWithReplayNotatesTheOldNotesAgain)
{
    CScore& s = Open (4);
    s.GetTrack (0)->m_trackType = 3;
    AddPlayNote (s.GetTrkBar (0, 0), 960, 512, 38);
    s.Relayout (ProgramLayoutContext (&s));
    s.Recalc (ProgramLayoutContext (&s));
    s.BuildTempoMap();
    const auto before = Document (s);
    Cursor (0, 0.0);
    TScoreCursor c = m_score->GetCursor();
    c.m_bAllVoices = true;
    m_score->SetCursor (c);
    gFlags[kFlagReplay] = 1;
    m_deck.DoCommand (12292);
    Key (36, 0, 470);
    gSeqState.currentBar = 0;
    gSeqState.tickInBar = 1900;
    m_deck.DoCommand (12291);
    EXPECT_EQ (Notes (0, RAWNOTE_OBJ), "");
    const juce::String notes = Notes (0);
    EXPECT_TRUE (notes.contains ("36@0")) << notes;
    EXPECT_TRUE (notes.contains ("38@960")) << notes;
    ASSERT_EQ (s.GetUndoCount(), 1);
    CTaskRunner::Undo (s);
    EXPECT_EQ (Document (s), before);
}
