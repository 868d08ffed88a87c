/*
 * Each builder fills an empty score with one group of features, and the single parameterised test
 * plays the result and checks what came out. The builders run only while fixtures are being
 * regenerated; otherwise the score comes from disk, so a change in a builder has no effect until
 * then. Messages and tempo changes land in the one log that SeqFixture owns, in the order they
 * happen, and Text() turns that log into the lines compared. Split and Diff serve only the
 * comparison and its failure message.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include "SeqFixture.h"
#include "TestPaths.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CJumper.h"
#include "items/CPedal.h"
#include "items/CKeySig.h"
#include "items/CRest.h"
#include "items/CTempo.h"
#include "items/CTextJumper.h"
#include "items/TMark.h"
#include "score/CData.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

// Golden event lists: each fixture score is written by the program's own writer, opened again,
// played from bar 0 into the capture output, and the messages (tick, device, port, bytes)
// compared with a reviewed text file. KESTRUNE_REGEN_FIXTURES=1 writes both files anew.
namespace
{
juce::File Fixture (const juce::String& name) { return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("playback").getChildFile (name); }

// Walks the bar's notes and returns the first at that clock, whatever its voice, or nullptr when
// there is none. BuildNotes passes the result on unchecked, so the clocks it asks for must hold
// notes.
CRawNote* FindNote (CTrkBar* tb, int clock)
{
    CScoreItem* it = nullptr;
    while (tb->GetNextItem (it, NOTE_OBJ))
        if (static_cast<CBarItem*> (it)->GetClock() == clock)
            return static_cast<CRawNote*> (it);
    return nullptr;
}

// Notes, chords, rests, ties across a barline, a key signature, MIDI data and tempo marks.
void BuildNotes (CScore& s)
{
    s.m_playStyle = 2;
    CTrkBar* b0 = s.GetTrkBar (0, 0);
    CTrkBar* b1 = s.GetTrkBar (0, 1);
    CTrkBar* b2 = s.GetTrkBar (0, 2);
    {
        auto* k = static_cast<CKeySig*> (b0->CreateItem (KEYSIG_OBJ, 0));
        k->IBarItem (0, 0, 0);
        // Only the part behind the header is cleared, which keeps what IBarItem has just set. The
        // key must be written after this, or it would be wiped.
        std::memset (k->Bytes() + kBarItemHeaderSize, 0, CKeySig::kLength - kBarItemHeaderSize);
        k->m_key = 2;
    }
    AddPlayNote (b0, 0, 0, 60, 1, 3, 80);
    AddPlayNote (b0, 480, 250, 64, 3, 3, 90);
    auto* r = static_cast<CRest*> (b0->CreateItem (REST_OBJ, 960));
    r->IBarItem (0, 960, 500);
    // Same clearing as for the key signature, but the size comes from the item itself;
    // SetNoteIndex has to follow it.
    std::memset (r->Bytes() + kBarItemHeaderSize, 0, (size_t) (r->GetLength() - kBarItemHeaderSize));
    r->SetNoteIndex (3);
    AddPlayNote (b0, 1440, 750, 67, 1, 3, 100);
    AddPlayNote (b1, 0, 0, 67, 1, 2, 100);
    // Joins the 67 at clock 1440 to the 67 that opens the next bar. Both notes must already be in
    // their bars, as they are looked up by clock.
    AddPlayTie (b0, FindNote (b0, 1440), 1, FindNote (b1, 0));
    {
        auto* d = static_cast<CData*> (b1->CreateItem (CONTROLLER_OBJ, 960));
        d->IBarItem (0, 960, 0);
        d->SetData (7, 90);
        auto* p = static_cast<CData*> (b1->CreateItem (PATCHCHANGE_OBJ, 1440));
        p->IBarItem (0, 1440, 0);
        p->SetData (40, 0);
    }
    AddPlayNote (b2, 0, 0, 72, 1, 4, 70);
    AddPlayNote (b2, 240, 100, 74, 1, 4, 70);
    // MakePlayScore gives every bar a tempo of 12000; this mark in the last bar has half that
    // number.
    CTempo slow (6000, 3, false);
    slow.IBarItem (0, 0, 0);
    s.GetBar (2)->AddItem (&slow);
}

// Velocity and controller dynamics (with "fp"), velocity and controller hairpins, and an
// accelerando.
void BuildDynamics (CScore& s)
{
    s.m_playStyle = 2;
    CTrkBar* b0 = s.GetTrkBar (0, 0);
    CTrkBar* b1 = s.GetTrkBar (0, 1);
    CTrkBar* b2 = s.GetTrkBar (0, 2);
    CDynamic f;
    f.IBarItem (0, 0, 0);
    f.SetKind (6);
    f.m_value = 96;
    b0->InsertItem (&f, false);
    AddPlayNote (b0, 0, 0, 60);
    CHairpin cresc;
    cresc.IBarItem (0, 480, 250);
    cresc.m_endSlot = 1000;
    cresc.SetDefaultVelocities();
    b0->InsertItem (&cresc, false);
    // Gives 61, 62 and 63 at clocks 480, 960 and 1440, so the first of them starts together with
    // the hairpin and the others lie under it.
    for (int i = 1; i < 4; ++i)
        AddPlayNote (b0, 480 * i, 250 * i, 60 + i);
    CDynamic fp;
    fp.IBarItem (0, 0, 0);
    fp.SetKind (14);
    // With play type 1 the dynamic acts through a MIDI controller, here 11 (expression), instead
    // of through note velocities.
    fp.SetPlayType (1);
    fp.SetCtrlNum (11);
    fp.m_value = 100;
    b1->InsertItem (&fp, false);
    CHairpin ctrl;
    ctrl.IBarItem (0, 960, 512);
    ctrl.m_playType = 1;
    ctrl.m_controller = 11;
    ctrl.m_endSlot = 1000;
    ctrl.SetDefaultVelocities();
    b1->InsertItem (&ctrl, false);
    AddPlayNote (b1, 0, 0, 62, 1, 1);
    // The expression is constructed in place in a zeroed, aligned buffer of kFixedLength bytes, so
    // the whole item length is backed by storage. That storage is on the stack, so the object must
    // not be deleted.
    alignas (8) uint8_t room[CExpression::kFixedLength] = {};
    auto* accel = new (room) CExpression();
    accel->IBarItem (0, 0, 0);
    TExprPlayback pb;
    pb.Reset();
    accel->Init (1, pb);
    accel->m_startTempo = 8000;
    accel->m_endTempo = 12000;
    accel->m_endSlot = 1000;
    b2->InsertItem (accel, false);
    AddPlayNote (b2, 0, 0, 64, 1, 1);
}

// Articulation switches of marks (a key switch held over two notes, a program switch) with
// their returns before plain notes, and a sustain pedal with a change point.
void BuildSwitches (CScore& s)
{
    s.m_playStyle = 2;
    CTrkBar* b0 = s.GetTrkBar (0, 0);
    CTrkBar* b1 = s.GetTrkBar (0, 1);
    // The pointer n is used for its mark at once, before the next note is added to the bar, and is
    // then overwritten.
    CRawNote* n = AddPlayNote (b0, 0, 0, 60);
    AddMark (b0, n, 10, 0)->playback.keySwitch0 = 27;
    n = AddPlayNote (b0, 480, 256, 62);
    AddMark (b0, n, 10, 0)->playback.keySwitch0 = 27;
    // This note has no mark, so the key switch shared by the two notes before it has to end here.
    // The program switch on the next note is likewise undone by the plain notes of bar 1.
    AddPlayNote (b0, 960, 512, 64);
    n = AddPlayNote (b0, 1440, 768, 65);
    AddMark (b0, n, 10, 0)->playback.prgSwitch0 = 41;
    // Slots are scaled from clocks at 1024 to a bar of 1920, so 480 gives 256 and 1440 gives 768.
    for (int clock : { 0, 480, 960, 1440 })
        AddPlayNote (b1, clock, clock * 1024 / 1920, 67);
    CPedal p;
    p.IBarItem (0, 0, 0);
    p.SetEnd (0, 768, 0);
    auto* ped = static_cast<CPedal*> (b1->InsertItem (&p, false));
    // Room for the point is made before it is counted and written. The pointer is taken again from
    // the return value, and the earlier one is not used after the resize.
    ped = static_cast<CPedal*> (b1->ResizeItem (ped, CBend::kPointSize));
    ped->m_numMidPoints = 1;
    ped->SetBendPoint (0, TBendPoint { 0, 0, 512, 0, 0, 0 });
}

// A mordent, a sixteenth tremolo and a trill, then a plain note.
void BuildOrnaments (CScore& s)
{
    s.m_playStyle = 2;
    CTrkBar* b0 = s.GetTrkBar (0, 0);
    CRawNote* n = AddPlayNote (b0, 0, 0, 60);
    // The head's staff position is set to agree with its pitch: 60 is at -6, and 64, two staff
    // steps higher (C, D, E), is at -4 below.
    n->GetHead (0)->sPos = -6;
    AddMark (b0, n, 3, 0);
    n = AddPlayNote (b0, 480, 256, 62);
    AddMark (b0, n, 10, 0)->playback.tremolo = 2;
    n = AddPlayNote (b0, 960, 512, 64, 1, 2);
    n->GetHead (0)->sPos = -4;
    TMark* trill = AddMark (b0, n, 0, 0);
    trill->trill.clocks = 60;
    trill->trill.style = 0x10; // plays, at a steady speed
    trill->trill.interval = 2;
    AddPlayNote (s.GetTrkBar (0, 1), 0, 0, 65);
}

// A repeat with first and final endings, then D.S. al Fine: bars 0 1 0 2 3 4 5 3, each bar
// a quarter note of its own pitch.
void BuildJumps (CScore& s)
{
    s.m_playStyle = 2;
    s.m_bPlayRepeats = true;
    // The pitch tells which bar sounded, so the expected order reads as 60 61 60 62 63 64 65 63 in
    // the event list.
    for (int b = 0; b < 6; ++b)
        AddPlayNote (s.GetTrkBar (0, b), 0, 0, 60 + b);
    // Takes the jumper by value, so each call works on an object of its own and one lambda serves
    // all three jumper classes. The pass count is written after InitJumper, so the value given
    // here is the one that stands.
    const auto add = [&s] (auto jumper, int bar, int kind, int passes) {
        jumper.IBarItem (0, 0, 0);
        jumper.InitJumper (kind, LayoutContextOf (&s, gArtist, {}));
        jumper.m_numPasses = (uint8_t) passes;
        s.GetBar (bar)->AddItem (&jumper);
    };
    s.GetBar (1)->SetRightType (3);
    add (CJumper(), 1, CJumper::kRepeat, 1);
    add (CEnding(), 1, CJumper::kFirstEnding, 1);
    add (CEnding(), 2, CJumper::kFinalEnding, 2);
    // Segno and Fine share bar 3. The first time through, Fine is passed over and bars 4 and 5
    // follow; after the jump back from bar 5 it ends the piece, so bar 3 is heard last.
    add (CTextJumper(), 3, CJumper::kSegno, 1);
    add (CTextJumper(), 3, CJumper::kFine, 1);
    add (CTextJumper(), 5, CJumper::kDSFine, 1);
}

// The name is both the stem of the two fixture files and the suffix of the test name, so it must
// be unique and hold only characters GoogleTest accepts there. The bar count must cover the
// highest bar the builder touches.
struct Golden
{
    const char* name;
    int bars;
    std::function<void (CScore&)> build;
};

// GoogleTest makes a new object for each case, so every case starts with an empty log and a newly
// installed capture engine.
class PlaybackGolden : public ::testing::TestWithParam<Golden>, public SeqFixture
{
};

// Dropping empty lines and splitting at any line ending means that neither the final newline of
// Text() nor the file's newline style can cause a mismatch.
std::vector<juce::String> Split (const juce::String& text)
{
    juce::StringArray a;
    a.addLines (text);
    a.removeEmptyStrings();
    return std::vector<juce::String> (a.begin(), a.end());
}

// Compares by position without realigning, so one extra event makes the later lines differ too;
// the first line reported is the one to look at. When one list is shorter, its side shows
// "(none)".
juce::String Diff (const std::vector<juce::String>& want, const std::vector<juce::String>& got)
{
    juce::String out;
    const size_t n = std::max (want.size(), got.size());
    for (size_t i = 0; i < n; ++i)
    {
        const juce::String w = i < want.size() ? want[i] : "(none)";
        const juce::String g = i < got.size() ? got[i] : "(none)";
        if (w != g)
            out << "line " << (int) i + 1 << ": expected \"" << w << "\", got \"" << g << "\"\n";
    }
    return out;
}
} // namespace

TEST_P (PlaybackGolden, EventsEqualTheReviewedList)
{
    const Golden& g = GetParam();
    const juce::File score = Fixture (juce::String (g.name) + ".kstx");
    const juce::File events = Fixture (juce::String (g.name) + ".txt");
    if (std::getenv ("KESTRUNE_REGEN_FIXTURES") != nullptr)
    {
        auto s = MakePlayScore (1, g.bars);
        g.build (*s);
        score.getParentDirectory().createDirectory();
        ASSERT_EQ (s->Save (score.getFullPathName()), 0);
    }
    // The score is read from disk even right after it was saved, so a regenerated list also
    // reflects what survives writing and reading.
    CScore s;
    ASSERT_EQ (s.Open (score, gArtist, {}), 0);
    // the capture stands where a MIDI output would
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (auto& v : s.GetTrack (t)->m_voices)
            v.deviceId = 2;
    s.ApplySoloMute(); // as the tape deck does before it starts
    {
        CTempoLogHub hub (log);
        Play (s);
        // CTempoLogHub does not restore gCurMidi itself, unlike CRecordingHub, so this is done
        // while the hub still exists; otherwise the global could be left pointing at a dead
        // object.
        gCurMidi = &gMidi;
    }
    const juce::String text = Text();
    if (std::getenv ("KESTRUNE_REGEN_FIXTURES") != nullptr)
    {
        // The list is read back below, so a regenerating run compares the text with itself and
        // proves only that the file can be written and is not empty.
        ASSERT_TRUE (events.replaceWithText (text));
    }
    const std::vector<juce::String> want = Split (events.loadFileAsString());
    const std::vector<juce::String> got = Split (text);
    EXPECT_TRUE (want == got) << Diff (want, got);
    // A missing file loads as an empty string, which would equal an empty capture; this check
    // keeps such a case from passing.
    EXPECT_FALSE (want.empty());
}

INSTANTIATE_TEST_SUITE_P (Fixtures, PlaybackGolden,
                          ::testing::Values (Golden { "notes", 3, BuildNotes }, Golden { "dynamics", 3, BuildDynamics },
                                            Golden { "switches", 2, BuildSwitches }, Golden { "ornaments", 2, BuildOrnaments },
                                            Golden { "jumps", 6, BuildJumps }),
                          [] (const auto& info) { return std::string (info.param.name); });
