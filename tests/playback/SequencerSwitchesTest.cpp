// Articulation switches of marks and items, their returns, and the items that play through
// their playback records (slurs, shapes, symbols, harp pedals).
#include <gtest/gtest.h>
#include "SeqFixture.h"
#include "items/CBend.h"
#include "items/CGrLine.h"
#include "items/CGuitarFrame.h"
#include "items/CHarpPed.h"
#include "libraries/CGuitarLib.h"
#include "items/CNote.h"
#include "items/CPedal.h"
#include "items/CSlur.h"
#include "items/CSymbol.h"
#include "items/TMark.h"

namespace
{
class SeqSwitches : public ::testing::Test, public SeqFixture
{
protected:
    std::unique_ptr<CScore> score = MakePlayScore (1, 2);
    CTrkBar* Bar (int b) { return score->GetTrkBar (0, b); }

    SeqSwitches() { score->m_playStyle = 2; }

    // Channel messages that are not the notes of the score (pitches below 48): key switches,
    // controllers and programs, one line each.
    std::vector<juce::String> Switches() const
    {
        std::vector<juce::String> out;
        for (const auto& c : log)
        {
            const int kind = c.bytes[0] & 0xF0;
            if ((kind == 0x90 || kind == 0x80) && c.bytes[1] >= 48)
                continue;
            if (kind == 0x90 || kind == 0x80 || kind == 0xB0 || kind == 0xC0)
                out.push_back (c.ToString());
        }
        return out;
    }

    // A switch-only mark (type 10) on a new quarter note of bar 0.
    TPlayback& MarkedNote (int clock, int pitch = 60)
    {
        CRawNote* n = AddPlayNote (Bar (0), clock, clock * 1024 / 1920, pitch);
        return AddMark (Bar (0), n, 10, 0)->playback;
    }
};
} // namespace

TEST_F (SeqSwitches, KeySwitchIsSentOnceAndReturnsBeforeTheNextPlainNote)
{
    // pitch 26 without a return pitch, no default key switch: returns to 24
    MarkedNote (0).keySwitch0 = 27;
    MarkedNote (480).keySwitch0 = 27;
    AddPlayNote (Bar (0), 960, 512, 60);
    Play (*score);
    EXPECT_EQ (Switches(), (std::vector<juce::String> {
                               "0 2 0 90 1A 01",  // the key switch, once for both notes
                               "10 2 0 80 1A 18", // released ten ticks later (return as velocity)
                               "945 2 0 90 18 01", // the return, 15 ticks before the plain note,
                               "946 2 0 90 18 00", // ended by a note-on of velocity 0
                           }));
}

TEST_F (SeqSwitches, ProgramSwitchReturnsToTheVoicesProgramBeforeAPlainNote)
{
    TPlayback& p = MarkedNote (0);
    p.prgSwitch0 = 41;
    AddPlayNote (Bar (0), 480, 256, 62);
    Play (*score);
    EXPECT_EQ (Switches(), (std::vector<juce::String> { "0 2 0 C0 28", "465 2 0 C0 00" }));
}

TEST_F (SeqSwitches, ProgramSwitchOfABankTheDeviceLacksSendsOnlyItsProgram)
{
    // switch and return go out as patches; a bank the device's sound map does not know has
    // no bytes to send
    TPlayback& p = MarkedNote (0);
    p.prgSwitch0 = 41;
    p.bankIndex0 = 3;
    AddPlayNote (Bar (0), 480, 256, 62);
    Play (*score);
    EXPECT_EQ (Switches(), (std::vector<juce::String> { "0 2 0 C0 28", "465 2 0 C0 00" }));
}

TEST_F (SeqSwitches, ControllerSwitchReturnsItsEndValue)
{
    TPlayback& p = MarkedNote (0);
    p.ctrlNum0 = 2;
    p.ctrlValue0 = 100;
    p.ctrlValue1 = 20;
    AddPlayNote (Bar (0), 480, 256, 62);
    Play (*score);
    EXPECT_EQ (Switches(), (std::vector<juce::String> { "0 2 0 B0 01 64", "465 2 0 B0 01 14" }));
}

TEST_F (SeqSwitches, SlurControllerSpansItsNotesAndTheEndNotesLength)
{
    AddPlayNote (Bar (0), 0, 0, 60);
    AddPlayNote (Bar (0), 480, 256, 62);
    AddPlayNote (Bar (0), 960, 512, 64);
    std::vector<CNote*> notes;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, NOTE_OBJ);)
        notes.push_back (static_cast<CNote*> (it));
    ASSERT_EQ (notes.size(), 3u);
    notes[0]->SetEndSlur (true);
    notes[2]->SetStartSlur (true);
    auto* s = static_cast<CSlur*> (Bar (0)->CreateItem (SLUR_OBJ, 0, true));
    s->IBarItem (0, 0, 0);
    s->SetEnd (0, 512, 0);
    s->m_playback.ctrlNum0 = 65;
    s->m_playback.ctrlValue0 = 127;
    s->m_playback.ctrlNum1 = 65;
    s->m_playback.ctrlValue1 = 0;
    Play (*score);
    EXPECT_EQ (Switches(), (std::vector<juce::String> { "0 2 0 B0 40 7F", "1440 2 0 B0 40 00" }));
}

TEST_F (SeqSwitches, ShapeVelocityPlaysTheNotesAfterIt)
{
    AddPlayNote (Bar (0), 0, 0, 60, 1, 3, 90);
    CGrLine line;
    line.IBarItem (0, 400, 213);
    line.m_endBar = 1;
    line.m_endSlot = 0;
    line.m_playback.flags = 4;
    line.m_playback.velocityType = 1;
    line.m_playback.velValue = 50;
    Bar (0)->InsertItem (&line, false);
    AddPlayNote (Bar (0), 480, 256, 62, 1, 3, 90);
    AddPlayNote (Bar (1), 0, 0, 64, 1, 3, 90);
    Play (*score);
    std::vector<juce::String> ons;
    for (const auto& c : log)
        if ((c.bytes[0] & 0xF0) == 0x90)
            ons.push_back (c.ToString());
    // the shape's end is open: its velocity holds on past its end
    EXPECT_EQ (ons, (std::vector<juce::String> { "0 2 0 90 3C 5A", "480 2 0 90 3E 32", "1920 2 0 90 40 32" }));
}

TEST_F (SeqSwitches, SymbolProgramSwitchIsKeptAsTheVoicesItemProgram)
{
    CSymbol sym;
    sym.IBarItem (0, 0, 0);
    sym.m_playback.prgSwitch0 = 11;
    Bar (0)->InsertItem (&sym, false);
    // a mark's program switch then returns to the symbol's program, not the voice's
    MarkedNote (480).prgSwitch0 = 41;
    AddPlayNote (Bar (0), 960, 512, 62);
    Play (*score);
    EXPECT_EQ (Switches(), (std::vector<juce::String> { "0 2 0 C0 0A", "480 2 0 C0 28", "945 2 0 C0 0A" }));
}

TEST_F (SeqSwitches, HarpPedalsTuneTheStringsAndSendTheirControllers)
{
    CHarpPed hp;
    hp.IBarItem (0, 240, 128);
    hp.m_data[0] = -1; // D flat
    hp.m_data[4] = 1;  // F sharp
    hp.m_ctrl[4] = 21;
    hp.m_ctrlValue[4] = 64;
    Bar (0)->InsertItem (&hp, false);
    Play (*score);
    const uint8_t* scale = gSeqState.tracks[0].harpScale;
    EXPECT_EQ (std::vector<int> (scale, scale + 7), (std::vector<int> { 1, 0, 11, 4, 6, 7, 9 }));
    EXPECT_EQ (Switches(), (std::vector<juce::String> { "240 2 0 B0 14 40" }));
}

TEST_F (SeqSwitches, PedalPressesAtItsStartAndLiftsAroundChangePointsAndAtItsEnd)
{
    for (int clock : { 0, 480, 960, 1440 })
        AddPlayNote (Bar (0), clock, clock * 1024 / 1920, 60);
    CPedal p;
    p.IBarItem (0, 480, 256);
    p.SetEnd (0, 768, 0);
    p.m_playback.ctrlNum0 = 0; // no controller: the sustain pedal, pressed fully
    CScoreItem* item = Bar (0)->InsertItem (&p, false);
    ASSERT_NE (item, nullptr);
    Play (*score);
    const auto sw = Switches();
    ASSERT_EQ (sw.size(), 2u);
    EXPECT_EQ (sw[0], "470 2 0 B0 40 7F");
    EXPECT_EQ (sw[1], "1430 2 0 B0 40 00");

    // a change point lifts ten clocks before it and presses again ten after
    log.clear();
    auto* ped = static_cast<CPedal*> (Bar (0)->ResizeItem (item, CBend::kPointSize));
    ped->m_numMidPoints = 1;
    ped->SetBendPoint (0, TBendPoint { 0, 0, 256, 0, 0, 0 });
    ped->SetCtrlNum (0, 66);
    ped->SetCtrlValue (0, 100);
    Play (*score);
    EXPECT_EQ (Switches(), (std::vector<juce::String> { "470 2 0 B0 42 64", "950 2 0 B0 42 00", "970 2 0 B0 42 64",
                                                        "1430 2 0 B0 42 00" }));
}

TEST_F (SeqSwitches, BendLeavesItsPlaybackForTheNextNote)
{
    AddPlayNote (Bar (0), 0, 0, 60);
    AddPlayNote (Bar (0), 480, 256, 62);
    CBend b;
    b.IBarItem (0, 0, 0);
    b.m_playback.keySwitch0 = 27;
    Bar (0)->InsertItem (&b, false);
    Play (*score);
    const auto sw = Switches();
    ASSERT_GE (sw.size(), 2u);
    EXPECT_EQ (sw[0], "0 2 0 90 1A 01"); // the bend's key switch plays with the first note only
    EXPECT_EQ (sw[1], "10 2 0 80 1A 18");
    EXPECT_EQ (gSeqState.pendingPlayback, 0);
}

namespace
{
class SeqRepeats : public ::testing::Test, public SeqFixture
{
protected:
    std::unique_ptr<CScore> score = MakePlayScore (1, 4);
    CTrkBar* Bar (int b) { return score->GetTrkBar (0, b); }
    SeqRepeats() { score->m_playStyle = 2; }

    void RepeatSign (int bar, uint16_t glyph)
    {
        CSymbol sym;
        sym.IBarItem (0, 0, 0);
        sym.Set (CSymbol::kIsMusicChar, true);
        sym.m_data = glyph;
        Bar (bar)->InsertItem (&sym, false);
    }
    std::vector<juce::String> NoteOns() const
    {
        std::vector<juce::String> out;
        for (const auto& c : log)
            if ((c.bytes[0] & 0xF0) == 0x90)
                out.push_back (c.ToString());
        return out;
    }
};
} // namespace

TEST_F (SeqRepeats, RunOfOneBarRepeatsPlaysTheBarBeforeThemEachTime)
{
    AddPlayNote (Bar (0), 0, 0, 60);
    RepeatSign (1, 0xE500);
    RepeatSign (2, 0xE500);
    RepeatSign (3, 0xE500);
    Play (*score);
    EXPECT_EQ (NoteOns(), (std::vector<juce::String> { "0 2 0 90 3C 50", "1920 2 0 90 3C 50", "3840 2 0 90 3C 50", "5760 2 0 90 3C 50" }));
}

TEST_F (SeqRepeats, TwoBarRepeatPlaysBothBarsInTurn)
{
    AddPlayNote (Bar (0), 0, 0, 60);
    AddPlayNote (Bar (1), 0, 0, 62);
    RepeatSign (2, 0xE501);
    Play (*score);
    EXPECT_EQ (NoteOns(), (std::vector<juce::String> { "0 2 0 90 3C 50", "1920 2 0 90 3E 50", "3840 2 0 90 3C 50", "5760 2 0 90 3E 50" }));
}

TEST_F (SeqSwitches, GuitarFrameStrumsItsChordFromTheHighestString)
{
    const TTuning savedTuning = gGuitarLib.tunings[0];
    const int savedCount = gGuitarLib.numTunings;
    gGuitarLib.tunings[0] = { 6, { 64, 59, 55, 50, 45, 40 }, "Standard" };
    gGuitarLib.numTunings = std::max (savedCount, 1);
    auto* f = static_cast<CGuitarFrame*> (Bar (0)->CreateItem (GUITARFRAME_OBJ, 0, true));
    f->IBarItem (0, 0, 0);
    f->SetDefaults();
    f->tuning = 0;
    const int frets[6] = { 0, 1, 0, 2, 3, -1 }; // C major
    for (int i = 0; i < 6; ++i)
        f->fretPos[i] = (int8_t) frets[i];
    f->rollStartClock = 0;
    f->rollEndClock = 40;
    Play (*score);
    gGuitarLib.tunings[0] = savedTuning;
    gGuitarLib.numTunings = savedCount;
    std::vector<juce::String> ons;
    for (const auto& c : log)
        if ((c.bytes[0] & 0xF0) == 0x90)
            ons.push_back (c.ToString());
    // an octave down without a transposition, as guitar music is written
    EXPECT_EQ (ons, (std::vector<juce::String> { "0 2 0 90 34 50", "8 2 0 90 30 50", "16 2 0 90 2B 50", "24 2 0 90 28 50", "32 2 0 90 24 50" }));
}

TEST_F (SeqSwitches, SlurLegatoHoldsANoteUpToTheNextOneOfItsVoice)
{
    // before the notes of its clock, as the slur tool puts it, or after them, as a file read
    // in puts it: either way the first note is held too
    for (const bool afterNotes : { false, true })
    {
        SCOPED_TRACE (afterNotes ? "stored after the notes" : "stored before the notes");
        score = MakePlayScore (1, 2);
        score->m_playStyle = 2;
        log.clear();
        // a gap of a half note after the first quarter: legato 100 holds it to the next note
        AddPlayNote (Bar (0), 0, 0, 60);
        AddPlayNote (Bar (0), 1440, 768, 62);
        auto* s = static_cast<CSlur*> (Bar (0)->CreateItem (SLUR_OBJ, 0, afterNotes));
        s->IBarItem (0, 0, 0);
        s->SetEnd (0, 769, 0);
        s->m_notePct = 100;
        Play (*score);
        std::vector<juce::String> notes;
        for (const auto& c : log)
            if (((c.bytes[0] & 0xF0) == 0x90 || (c.bytes[0] & 0xF0) == 0x80) && c.bytes[1] >= 48)
                notes.push_back (c.ToString());
        // the last note of the track keeps its own length (480 x 100 / 100)
        EXPECT_EQ (notes, (std::vector<juce::String> { "0 2 0 90 3C 50", "1440 2 0 80 3C 40", "1440 2 0 90 3E 50", "1920 2 0 80 3E 40" }));
    }
}
