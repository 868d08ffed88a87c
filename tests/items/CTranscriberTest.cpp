// The transcription engine's arithmetic: quantising, note values with ties and articulations
// along the meter, and chords.
#include <gtest/gtest.h>
#include "SpannerFixture.h"
#include <algorithm>
#include <cstring>
#include "items/CTie.h"
#include "items/CTranscriber.h"
#include "drawing/CArtist.h"
#include "items/CTuplet.h"
#include "app/TPreferences.h"
#include "../score/LayoutItems.h"

namespace
{
// Builds empty bars in a given meter and prepares the global gTranscriber for them. That object is
// shared by the tests, so each one starts from a new Init instead of relying on what the last one
// left.
class Transcribe : public SpannerFixture
{
protected:
    // the user's choices for notating played notes, as the program hands them in
    TLayoutModes modes;
    // Two empty bars of top/bot.
    void Bars (int top, int bot, int bars = 2)
    {
        // One empty list of notes for each bar, so the bars exist but hold no notes.
        Build (std::vector<std::vector<TSpanNote>> ((size_t) bars));
        for (int b = 0; b < bars; ++b)
        {
            TMeter& m = score->GetBar (b)->m_meter;
            m.topNum = (uint8_t) top;
            m.botNum = (uint8_t) bot;
            // A whole note is 1920 clocks. For 6/8 a beat is 240 and the bar 1440; for 5/4 they
            // are 480 and 2400.
            m.beatClocks = (int16_t) (1920 / bot);
            m.barClocks = (int16_t) (top * 1920 / bot);
        }
        // The modes go in here, so a test that changes them has to do so before calling Bars.
        gTranscriber.Init (LayoutContextOf (score.get(), &gScreenArtist, modes), 120, true, true, false);
        // Split starts from this track bar, and it is set after Init.
        gTranscriber.trkBar = Bar (0);
    }
    // (length, tieOut) of each segment of a note played from s to e before a limit.
    std::vector<std::pair<int, bool>> Values (int c, int L, int s, int e)
    {
        std::vector<TTransSegment> seg;
        gTranscriber.Split (c, L, s, e, seg);
        std::vector<std::pair<int, bool>> v;
        for (const auto& g : seg)
            v.push_back ({ g.length, g.tieOut });
        return v;
    }
};
using V = std::vector<std::pair<int, bool>>;
} // namespace

// On a grid of 120 the middle is 60, yet 61 still goes down to 0 and 62 is the first to go up;
// likewise 181 stays at 120 and 182 becomes 240.
TEST (TranscriberGrid, QuantisesUpOnlyPastTheMiddle)
{
    // No score is needed, as only the grid arithmetic is used.
    gTranscriber.Init (LayoutContextOf (nullptr, &gScreenArtist, {}), 120, true, true, false);
    EXPECT_EQ (gTranscriber.tol, 59);
    struct Case
    {
        int t, q;
    };
    for (const Case& c : { Case { 61, 0 }, Case { 62, 120 }, Case { -10, 0 }, Case { 0, 0 }, Case { 181, 120 },
                           Case { 182, 240 }, Case { 1890, 1920 } })
        EXPECT_EQ (gTranscriber.Q (c.t), c.q) << c.t;
    // Slightly negative times such as -10 round to 0, but further back the result really is
    // negative.
    EXPECT_LT (gTranscriber.Q (-200), 0); // callers take a negative start as 0
}

TEST_F (Transcribe, NoteValuesFollowTheBeats)
{
    Bars (4, 4);
    // c and L are the written start and the limit; s and e are when the note was struck and
    // released.
    struct Case
    {
        const char* what;
        int c, L, s, e;
        V values;
    };
    // In the first case the release at 700 rounds to 720, short of the limit at 960. The note from
    // 720 to 1440 is cut at the beat at 960, giving 240 tied to 480. The last one is cut at 1920,
    // the end of the bar, giving two quarters.
    const Case cases[] = {
        { "held to 700, next at 960: dotted quarter", 0, 960, 0, 700, { { 720, false } } },
        { "240-960: dotted quarter", 240, 960, 240, 960, { { 720, false } } },
        { "720-1440: eighth tied to quarter", 720, 1440, 720, 1440, { { 240, true }, { 480, false } } },
        { "360-960: 16th tied to quarter", 360, 960, 360, 960, { { 120, true }, { 480, false } } },
        { "0-1920: whole", 0, 1920, 0, 1920, { { 1920, false } } },
        { "across the bar line", 1440, 2400, 1440, 2400, { { 480, true }, { 480, false } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ (Values (c.c, c.L, c.s, c.e), c.values) << c.what;
}

TEST_F (Transcribe, SegmentCrossingTheBarContinuesAtClockZeroOfTheNext)
{
    Bars (4, 4);
    std::vector<TTransSegment> seg;
    gTranscriber.Split (1440, 2400, 1440, 2400, seg);
    ASSERT_EQ (seg.size(), 2u);
    EXPECT_EQ (seg[0].trkBar, Bar (0));
    EXPECT_EQ (seg[1].trkBar, Bar (1));
    // Clocks count from the start of the segment's own bar, so what was 1920 on the first bar's
    // scale is 0 here.
    EXPECT_EQ (seg[1].clock, 0);
    EXPECT_TRUE (seg[1].tieIn);
    // Split walks on into the next bar, but leaves the engine at the bar it started from, so a
    // later call can begin there again.
    EXPECT_EQ (gTranscriber.trkBar, Bar (0));
}

TEST_F (Transcribe, FiveFourWholeIsCappedAndTied)
{
    Bars (5, 4);
    // The 2400 clocks of the bar are more than a whole note, so they come out as 1920 tied to the
    // remaining 480.
    EXPECT_EQ (Values (0, 2400, 0, 2400), (V { { 1920, true }, { 480, false } }));
}

TEST_F (Transcribe, SixEightGroupsInDottedQuarters)
{
    Bars (6, 8);
    EXPECT_EQ (Values (0, 720, 0, 720), (V { { 720, false } }));
    // Starts on the second eighth of a dotted quarter group. The 480 clocks left stay one quarter,
    // since no group boundary lies inside them.
    EXPECT_EQ (Values (240, 720, 240, 720), (V { { 480, false } }));
}

// A file's notes released a little early read as the value they were held for; a real rest
// (a quarter of the value or more) and a note cut short by the next one stay as played.
TEST_F (Transcribe, NotesReleasedALittleEarlyReadAsTheirValue)
{
    Bars (4, 4);
    // Has to follow Bars, whose Init puts this switch back off.
    gTranscriber.SetReadNearValues (true);
    struct Case
    {
        const char* what;
        int c, L, s, e;
        V values;
    };
    // 1728 is 192 short of a whole note, less than a quarter of it, so the note reads as 1920.
    // 1440 is short by 480, exactly a quarter, so it stays. In the last case the next note at 1680
    // sets the limit, and the note is 1440 tied to 240.
    const Case cases[] = {
        { "whole held 90 %", 0, 1920, 0, 1728, { { 1920, false } } },
        { "half held 7/8 from beat 3", 960, 1920, 960, 1800, { { 960, false } } },
        { "dotted quarter held 90 %", 0, 1920, 0, 648, { { 720, false } } },
        { "dotted half and an eighth rest", 0, 1920, 0, 1440, { { 1440, false } } },
        { "whole cut by the next note at 1680", 0, 1680, 0, 1728, { { 1440, true }, { 240, false } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ (Values (c.c, c.L, c.s, c.e), c.values) << c.what;
    // recording and the Transcribe task keep the played length
    gTranscriber.Init (LayoutContextOf (score.get(), &gScreenArtist, modes), 120, true, true, false);
    gTranscriber.trkBar = Bar (0);
    // Without the switch, 1728 rounds to 1680 on the grid and is cut into 1440 and 240.
    EXPECT_EQ (Values (0, 1920, 0, 1728), (V { { 1440, true }, { 240, false } }));
}

TEST_F (Transcribe, StaccatoAndTenutoFromThePlayedLength)
{
    // Set before Bars, which hands the modes to the engine.
    modes.markStaccato = true;
    modes.staccatoPct = 50;
    modes.markTenuto = true;
    modes.tenutoPct = 90;
    Bars (4, 4);
    std::vector<TTransSegment> seg;
    // A release at 130 would round to 120, but the segment is written as 240 with a staccato. Held
    // to 200 it is 240 as well, and the mark is left off.
    gTranscriber.Split (0, 480, 0, 130, seg);
    ASSERT_EQ (seg.size(), 1u);
    EXPECT_EQ (seg[0].length, 240);
    EXPECT_TRUE (seg[0].staccato);
    // Emptied before each call, so the size check covers that call's segments alone.
    seg.clear();
    gTranscriber.Split (0, 480, 0, 200, seg);
    ASSERT_EQ (seg.size(), 1u);
    EXPECT_EQ (seg[0].length, 240);
    EXPECT_FALSE (seg[0].staccato);
    // a segment of 120 clocks or less never carries one
    seg.clear();
    gTranscriber.Split (0, 120, 0, 20, seg);
    ASSERT_EQ (seg.size(), 1u);
    EXPECT_FALSE (seg[0].staccato);
    seg.clear();
    // Held for its full written value, the note gets a tenuto.
    gTranscriber.Split (0, 480, 0, 480, seg);
    EXPECT_TRUE (seg[0].tenuto);
}

TEST_F (Transcribe, MergeNotesAppendsHeadsAndRefusesPast255)
{
    Bars (4, 4);
    CTrkBar* tb = Bar (0);
    AddLayoutNote (tb, 0, 120, 64, 0, 60);
    AddLayoutNote (tb, 0, 150, 70, 2, 64);
    std::vector<CRawNote*> notes;
    for (CScoreItem* p = nullptr; tb->GetNextItem (p, NOTE_OBJ);)
        notes.push_back (static_cast<CRawNote*> (p));
    ASSERT_EQ (notes.size(), 2u);
    // This note plays 5 clocks after its clock of 150, so at 155. In a chord at 120 the same
    // moment is an offset of 35.
    notes[1]->GetHead (0)->offsetTime = 5;
    CRawNote* chord = gTranscriber.MergeNotes (notes[0], notes[1]);
    ASSERT_NE (chord, nullptr);
    EXPECT_EQ (chord->m_numParts, 2);
    EXPECT_EQ (chord->GetHead (1)->pitch, 64);
    EXPECT_EQ (chord->GetHead (1)->offsetTime, 35); // keeps its played time
    int live = 0;
    for (CScoreItem* p = nullptr; tb->GetNextItem (p, NOTE_OBJ);)
        ++live;
    // The second note no longer turns up in the walk, so its head is not counted twice.
    EXPECT_EQ (live, 1);

    // a chord of 250 heads takes no six more: the eight-bit count would wrap
    chord = static_cast<CRawNote*> (tb->ResizeItem (chord, 16 * 248));
    ASSERT_NE (chord, nullptr);
    // Each further head takes 16 bytes. The chord had two, so room for 248 more makes 250; the
    // count is set only after the record has grown.
    chord->m_numParts = 250;
    AddLayoutNote (tb, 0, 600, 300, 0, 72);
    CRawNote* six = nullptr;
    for (CScoreItem* p = nullptr; tb->GetNextItem (p, NOTE_OBJ);)
        if (static_cast<CRawNote*> (p)->m_clock == 600)
            six = static_cast<CRawNote*> (p);
    ASSERT_NE (six, nullptr);
    six = static_cast<CRawNote*> (tb->ResizeItem (six, 16 * 5));
    six->m_numParts = 6;
    // Found again by its clock, because adding and resizing the other note may have moved it.
    for (CScoreItem* p = nullptr; tb->GetNextItem (p, NOTE_OBJ);)
        if (static_cast<CRawNote*> (p)->m_clock == 120)
            chord = static_cast<CRawNote*> (p);
    // 250 and 6 make 256, which eight bits would hold as 0. The merge is refused before anything
    // is changed, so both notes stay as they were.
    EXPECT_EQ (gTranscriber.MergeNotes (chord, six), nullptr);
    EXPECT_EQ (chord->m_numParts, 250);
    EXPECT_FALSE (six->IsDeleted());
}

namespace
{
// Played notes in code, notated by the engine.
class Notate : public Transcribe
{
protected:
    // Puts a raw note into the bar as if it had been played. The clocks are the time it was held
    // and the offset is added to its clock; further heads are stacked four semitones apart.
    CRawNote* Played (int bar, int clock, int pitch, int clocks, int offset = 0, int heads = 1)
    {
        CTrkBar* tb = Bar (bar);
        auto* n = static_cast<CRawNote*> (tb->CreateItem (RAWNOTE_OBJ, clock, true));
        n->IBarItem (0, clock, clock / 2);
        // One head is part of the record already, so only the others need room. The item may move,
        // hence the new pointer.
        n = static_cast<CRawNote*> (tb->ResizeItem (n, 16 * (heads - 1)));
        // Clears what lies behind the bar item header. It comes after the resize, so the added
        // heads are cleared too, and before the fields are set, which it would wipe.
        std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
        n->SetNoteIndex (3);
        n->m_numParts = (uint8_t) heads;
        for (int i = 0; i < heads; ++i)
        {
            CHead* h = n->GetHead (i);
            h->pitch = (uint8_t) (pitch + 4 * i);
            // A rough staff position counted from pitch 71 at two semitones a step: pitch 60 gives
            // -5. It makes no attempt at spelling.
            h->sPos = (int8_t) ((pitch + 4 * i - 71) / 2);
            h->clocks = (uint16_t) clocks;
            h->offsetTime = (int16_t) offset;
            h->onVelocity = 80;
        }
        return n;
    }
    // Notates the bars from 0 to bars - 1 and returns the engine's result, 0 when all went well.
    // The tuplet choice is stored before Init because it travels with the modes.
    int Run (int bars = 1, int grid = 120, bool tuplets = false)
    {
        modes.findTuplets = tuplets;
        gTranscriber.Init (LayoutContextOf (score.get(), &gScreenArtist, modes), grid, true, false, false);
        return gTranscriber.Notate (0, 0, bars - 1, 0, 0, 0);
    }
    // What the tests compare of a written note. The order of the members matters, since expected
    // values are given by position; among the indexes 1 is a whole note, 3 a quarter and 4 an
    // eighth.
    struct TOut
    {
        int clock, index, dots, heads;
        bool tieOut, grace;
        int tupletTop;
        bool operator== (const TOut&) const = default;
    };
    // Hides the fixture's Notes, which gives pointers to the records. These are copies, so they
    // stay good when items move later. The cast expects bars that have been notated already.
    std::vector<TOut> Notes (int bar)
    {
        std::vector<TOut> out;
        for (CScoreItem* p = nullptr; Bar (bar)->GetNextNoteAll (p);)
        {
            auto* n = static_cast<CNote*> (p);
            out.push_back ({ n->m_clock, n->GetNoteIndex(), n->GetNumDots(), n->m_numParts, n->HasTieOut(),
                             n->IsGrace(), n->m_tupletTop });
        }
        return out;
    }
    int Count (int bar, int status)
    {
        int k = 0;
        for (CScoreItem* p = nullptr; Bar (bar)->GetNextItem (p, status);)
            ++k;
        return k;
    }
};

} // namespace

TEST_F (Notate, NoteJustBeforeTheBarLineMovesIntoTheNextBar)
{
    Bars (4, 4);
    // Struck 30 clocks before the bar line, the note rounds to 1920. It is moved to clock 0 of the
    // next bar, and its offset of -30 keeps the moment it was played.
    Played (0, 1890, 60, 400);
    EXPECT_EQ (Run (1), 0);
    EXPECT_EQ (Count (0, NOTE_OBJ), 0);
    CScoreItem* p = nullptr;
    // Looks for a note of whichever kind, since only the first bar was notated and this one may
    // still be raw.
    ASSERT_TRUE (Bar (1)->GetNextAnyNote (p));
    auto* n = static_cast<CRawNote*> (p);
    EXPECT_EQ (n->m_clock, 0);
    EXPECT_EQ (n->GetHead (0)->offsetTime, -30);

    // in the track's last bar nothing moves on
    Bars (4, 4, 1);
    Played (0, 1890, 60, 400);
    EXPECT_EQ (Run (1), 0);
    const auto notes = Notes (0);
    ASSERT_FALSE (notes.empty());
    // With no bar to move to, the start is held at the last grid place, 1920 less 120.
    EXPECT_EQ (notes.back().clock, 1800);
}

TEST_F (Notate, NotesStruckNearTogetherFormOneChord)
{
    Bars (4, 4, 1);
    // 70 and 150 both round to 120, so the notes share a clock and become a chord, though they are
    // 80 apart.
    Played (0, 70, 60, 400);
    Played (0, 150, 64, 400);
    ASSERT_EQ (Run(), 0);
    auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].clock, 120);
    EXPECT_EQ (notes[0].heads, 2);

    Bars (4, 4, 1);
    // These two are only 20 clocks apart, but the middle of the grid lies between them: 50 goes to
    // 0 and 70 to 120. Rounding decides, not distance.
    Played (0, 50, 60, 400);
    Played (0, 70, 64, 400);
    ASSERT_EQ (Run(), 0);
    notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].clock, 0);
    EXPECT_EQ (notes[1].clock, 120);
}

TEST_F (Notate, ValuesAreTiedAcrossTheBeat)
{
    Bars (4, 4, 1);
    Played (0, 720, 60, 720);
    ASSERT_EQ (Run(), 0);
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    // The note lasts from 720 to 1440 and is cut at 960, giving an eighth with a tie out and then
    // a quarter. One tie record joins them.
    EXPECT_EQ (notes[0], (TOut { 720, 4, 0, 1, true, false, 0 }));
    EXPECT_EQ (notes[1], (TOut { 960, 3, 0, 1, false, false, 0 }));
    EXPECT_EQ (Count (0, TIE_OBJ), 1);
}

TEST_F (Notate, TieCrossesTheBarLine)
{
    Bars (4, 4, 2);
    Played (0, 1440, 60, 960);
    // Only the first bar is notated, yet the tied quarter is written into the second.
    ASSERT_EQ (Run (1), 0);
    const auto first = Notes (0), second = Notes (1);
    ASSERT_EQ (first.size(), 1u);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (first[0], (TOut { 1440, 3, 0, 1, true, false, 0 }));
    EXPECT_EQ (second[0].clock, 0);
    EXPECT_EQ (second[0].index, 3);
    CScoreItem* p = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextItem (p, TIE_OBJ));
    EXPECT_EQ (static_cast<CTie*> (p)->m_endBar, 1);
}

TEST_F (Notate, NoteHeldIntoEmptyBarsIsTiedThroughEachWhenChartsWait)
{
    // An import leaves the charts for later and notates bar 0 only: the bars the held note
    // reaches hold nothing until it is notated, and their ties are still aligned (a whole
    // note's tie is drawn 96 units from its head; 100 as it is made).
    Bars (4, 4, 4);
    // Held for three full bars of the four, so the last one must stay empty.
    Played (0, 0, 60, 3 * 1920);
    gTranscriber.Init (LayoutContextOf (score.get(), &gScreenArtist, modes), 120, true, false, false);
    // Set after Init and switched off again before the first assertion, because the engine is
    // shared and an early return would leave it on for later tests.
    gTranscriber.SetChartsLater (true);
    const int result = gTranscriber.Notate (0, 0, 0, 0, 0, 0);
    gTranscriber.SetChartsLater (false);
    ASSERT_EQ (result, 0);
    for (int bar = 0; bar < 3; ++bar)
    {
        SCOPED_TRACE (bar);
        const auto notes = Notes (bar);
        ASSERT_EQ (notes.size(), 1u);
        // A whole note in each bar; those in the first two tie on and the third ends the chain.
        EXPECT_EQ (notes[0], (TOut { 0, 1, 0, 1, bar < 2, false, 0 }));
        EXPECT_EQ (Count (bar, TIE_OBJ), bar < 2 ? 1 : 0);
        for (CScoreItem* p = nullptr; Bar (bar)->GetNextItem (p, TIE_OBJ);)
            EXPECT_EQ (std::abs (static_cast<CTie*> (p)->m_height), 96);
    }
    EXPECT_EQ (Count (3, 0), 0);
}

TEST_F (Notate, ShortPlayedNoteGetsAStaccato)
{
    Bars (4, 4, 1);
    modes.markStaccato = true;
    modes.staccatoPct = 50;
    // Released at 130 with the next note at 480. It is written as an eighth, index 4, and the
    // short playing is shown by its one mark, type 25.
    Played (0, 0, 60, 130);
    Played (0, 480, 62, 480);
    ASSERT_EQ (Run(), 0);
    CScoreItem* p = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextNoteAll (p));
    auto* n = static_cast<CNote*> (p);
    EXPECT_EQ (n->GetNoteIndex(), 4);
    ASSERT_EQ (n->GetNumMarks(), 1);
    EXPECT_EQ (n->GetMark (0)->type, 25);
}

TEST_F (Notate, VeryShortHeadOfAChordBecomesAGraceNote)
{
    Bars (4, 4, 1);
    CRawNote* n = Played (0, 0, 60, 480, 0, 2);
    // The second head is held for 20 clocks against 480 for the first. It is taken out of the
    // chord and written before it as a grace note, which leaves the main note with one head.
    n->GetHead (1)->clocks = 20;
    ASSERT_EQ (Run(), 0);
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_TRUE (notes[0].grace);
    EXPECT_EQ (notes[0].index, 4);
    EXPECT_FALSE (notes[1].grace);
    EXPECT_EQ (notes[1].heads, 1);
}

TEST_F (Notate, TupletsFoundInPlayedTime)
{
    struct Case
    {
        const char* what;
        int top, bot;
        std::vector<int> played;
        int length;
        std::vector<int> clocks;
        int tupletTop;
        int brackets;
        int grid = 120;
    };
    // A triplet over a quarter has steps of 480 / 3 = 160, one over a half has 320, and four in a
    // 6/8 group have 720 / 4 = 180. The septuplet uses multiples of 480 / 7 rounded down: 68, 137,
    // 205 and so on. Of these only the quarter triplet gets a bracket.
    const Case cases[] = {
        { "eighth triplet, no bracket", 4, 4, { 0, 160, 320 }, 150, { 0, 160, 320 }, 3, 0 },
        { "quarter triplet with a bracket", 4, 4, { 0, 320, 640 }, 300, { 0, 320, 640 }, 3, 1 },
        { "on the grid: none", 4, 4, { 0, 120, 240 }, 110, { 0, 120, 240 }, 0, 0 },
        { "quintuplet", 4, 4, { 0, 96, 192, 288, 384 }, 90, { 0, 96, 192, 288, 384 }, 5, 0, 60 },
        { "septuplet", 4, 4, { 0, 68, 137, 205, 274, 342, 411 }, 60, { 0, 68, 137, 205, 274, 342, 411 }, 7, 0, 60 },
        { "4:6 in 6/8", 6, 8, { 0, 180, 360, 540 }, 170, { 0, 180, 360, 540 }, 4, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        Bars (c.top, c.bot, 1);
        for (int t : c.played)
            Played (0, t, 60, c.length);
        // 288 and 192 meet on a 120 grid: finer groups need a finer grid. The group is made at
        // multiples of 480 / 7; the clock pass then lays the 5:4 and 7:4 values end to end.
        ASSERT_EQ (Run (1, c.grid, true), 0);
        std::vector<int> clocks;
        int top = -1;
        // Leaves out whatever fills the bar behind the group, so only the group's own clocks are
        // compared.
        for (const TOut& n : Notes (0))
            if (n.clock < (int) c.played.back() + 60)
            {
                clocks.push_back (n.clock);
                // Starts from -1, so a bar without notes cannot pass as one without a tuplet.
                top = std::max (top, n.tupletTop);
            }
        EXPECT_EQ (clocks, c.clocks);
        EXPECT_EQ (top, c.tupletTop);
        EXPECT_EQ (Count (0, TUPLET_OBJ), c.brackets);
    }
}

TEST_F (Notate, TwoPitchAlternationBecomesOneNoteWithGraceNotes)
{
    Bars (4, 4, 1);
    // Nine notes about 52 clocks apart, from 0 to 420, alternate between pitches 60 and 61. Each
    // is released before the next is struck.
    for (int i = 0; i < 9; ++i)
        Played (0, i * 105 / 2, i % 2 == 0 ? 60 : 61, 45);
    Played (0, 480, 61, 400);
    Played (0, 960, 64, 400);
    ASSERT_EQ (Run (1, 30, true), 0); // a grid fine enough to keep the nine apart
    const auto notes = Notes (0);
    ASSERT_GE (notes.size(), 3u);
    EXPECT_EQ (notes[0].index, 3);
    // The alternation is folded into one quarter with eight heads. Seven of them are hidden, so a
    // single head shows while the others stay in the record.
    EXPECT_EQ (notes[0].heads, 8);
    int hidden = 0;
    CScoreItem* p = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextNoteAll (p));
    for (int i = 0; i < static_cast<CNote*> (p)->m_numParts; ++i)
        hidden += static_cast<CNote*> (p)->GetHead (i)->IsHidden();
    EXPECT_EQ (hidden, 7);
    int graces = 0;
    for (const TOut& n : notes)
        graces += n.grace;
    EXPECT_EQ (graces, 2);
    // The tuplet search was on, but the even run of notes must not be read as a tuplet too.
    EXPECT_EQ (Count (0, TUPLET_OBJ), 0);
}

TEST_F (Notate, ItemThatCannotBeMadeEndsWithTwoKeepingTheWorkDone)
{
    Bars (4, 4, 2);
    Played (0, 1440, 60, 960);
    // The note reaches 480 clocks into the second bar, which can no longer take an item.
    Bar (1)->DetachItems (true); // no room for the tied half in the next bar
    // The result 2 reports the failure, but what was finished stays: the first half is a written
    // note and no raw note is left in its bar.
    EXPECT_EQ (Run (1), 2);
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].clock, 1440);
    EXPECT_EQ (Count (0, RAWNOTE_OBJ), 0);
}

TEST_F (Notate, HeldBassAndMelodyGoToTwoVoices)
{
    Bars (4, 4, 1);
    Played (0, 0, 48, 1900);  // bass held through the bar
    Played (0, 480, 72, 470); // melody over the held bass
    Played (0, 960, 74, 470);
    modes.findTuplets = false;
    // Init is called directly because Run passes false as the last argument, and this test needs
    // the split into voices.
    gTranscriber.Init (LayoutContextOf (score.get(), &gScreenArtist, modes), 120, true, false, true);
    ASSERT_EQ (gTranscriber.Notate (0, 0, 0, 0, 0, 0), 0);
    std::vector<std::pair<int, int>> pitchVoice;
    for (CScoreItem* p = nullptr; Bar (0)->GetNextNoteAll (p);)
    {
        auto* n = static_cast<CNote*> (p);
        pitchVoice.push_back ({ n->GetHead (0)->pitch, n->GetVoice() });
    }
    // Sorted by pitch, so the checks below meet the bass at 48 first, then 72 and 74, in whatever
    // order the bar holds them.
    std::sort (pitchVoice.begin(), pitchVoice.end());
    ASSERT_EQ (pitchVoice.size(), 3u);
    EXPECT_EQ (pitchVoice[0].second, 0) << "the bass came first";
    EXPECT_EQ (pitchVoice[1].second, 1) << "overlapping the bass";
    // The 72 ends at 950 and the 74 starts at 960, so both fit in one voice, while the bass still
    // sounds until 1900 and keeps the other voice busy.
    EXPECT_EQ (pitchVoice[2].second, 1) << "after the melody's own note ended";
}
