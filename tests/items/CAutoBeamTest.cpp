// The auto-beam engine: grouping by the meter, segments, placement, tremolos and rebuilding,
// run on real note records in a one-track score.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "items/CAutoBeam.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"
#include "items/CBeam.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/TMark.h"
#include "app/AppGlobals.h"
#include "drawing/CArtist.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TVoiceRange.h"
#include "../score/ScoreFixture.h"
#include "../score/LayoutItems.h"

namespace
{
// Every test follows one path: build a score here, add notes, run the beamer, then read back the
// resulting beam records. The helpers work on track 0, voice 0, and bars count from 0. Clocks
// count from the start of a bar: in common time a bar has 1920, so a quarter is 480, an eighth 240
// and a sixteenth 120. Note values are given as an index: 3 is a quarter, 4 an eighth, 5 a
// sixteenth.
struct TBeamScore
{
    std::unique_ptr<CScore> score;
    TLayoutModes modes; // keepStems: the edit keeps the stems as they are set

    explicit TBeamScore (int meterType = 4, int bars = 1, int tracks = 1)
    {
        // All bars get the same meter type, which lets BarClocks read bar 0 and still serve a note
        // put in a later bar.
        score = MakeScore (tracks, bars);
        for (auto& b : score->Bars())
            b.m_meter.Init (meterType, false);
    }
    CTrkBar& Bar (int b) { return score->Tracks()[0].m_trkBars[b]; }
    int BarClocks() { return score->Bars()[0].m_meter.barClocks; }

    // A one-head note; its slot follows its clock.
    CRawNote* Note (int clock, int index, int sPos = 0, int dots = 0, int bar = 0, int tupletTop = 0, int tupletBot = 0)
    {
        // The slot is the clock scaled so that a full bar spans 1024: in common time clock 240
        // gives 240 * 1024 / 1920 = 128. The division truncates, so tests compare slots read from
        // the notes rather than computed ones.
        auto* n = AddLayoutNote (&Bar (bar), 0, clock, clock * 1024 / BarClocks(), sPos, 60 + sPos, 0, index);
        n->SetNumDots (dots);
        n->m_tupletTop = (uint8_t) tupletTop;
        n->m_tupletBot = (uint8_t) tupletBot;
        // The stem starts out up for a head below position 0 and down from 0 upwards. The beamer
        // may turn it later unless modes.keepStems is set.
        n->SetStemUp (sPos < 0);
        return n;
    }
    // The slot is passed in because several grace notes share the clock of the note they precede,
    // so a slot worked out from the clock would put them on top of each other.
    CRawNote* Grace (int clock, int slot, int sPos = 0)
    {
        auto* n = AddLayoutNote (&Bar (0), 0, clock, slot, sPos, 60, 0, 4);
        n->SetValueFlag (CRawHead::kGrace, true);
        n->SetStemUp (true);
        return n;
    }
    CRest* Rest (int clock, int index, int tupletTop = 0, int tupletBot = 0, int bar = 0)
    {
        auto* r = static_cast<CRest*> (Bar (bar).CreateItem (REST_OBJ, clock));
        // IBarItem sets voice, clock and slot with the same scaling as Note, so that rests and
        // notes of one bar line up in slot order.
        r->IBarItem (0, clock, clock * 1024 / BarClocks());
        r->SetNoteIndex (index);
        r->m_tupletTop = (uint8_t) tupletTop;
        r->m_tupletBot = (uint8_t) tupletBot;
        return r;
    }

    // The context is made at each call, so a change to modes must come before the call that is to
    // see it.
    TLayoutContext Layout() { return LayoutContextOf (score.get(), &gScreenArtist, modes); }

    // Runs a new engine over voice 0 of one bar, with groups bound to the beats. The result is
    // about the run and not about beams: it is also true for a bar of quarters, where no beam is
    // made.
    bool BeamBar (int bar = 0)
    {
        CAutoBeam beamer;
        beamer.Init (Layout(), &Bar (bar), true, 0, false);
        return beamer.BeamVoice (0, TItemSV { 0, 0 }, 0, 0x7fff);
    }

    // Lists the beam records in stored order without looking at their deleted flag. The pointers
    // lead into the bar's items, so take the list again after an edit that may add, resize or
    // remove records.
    std::vector<CBeam*> Beams (int bar = 0)
    {
        std::vector<CBeam*> v;
        for (CScoreItem* p = nullptr; Bar (bar).GetNextItem (p, BEAM_OBJ);)
            v.push_back (static_cast<CBeam*> (p));
        return v;
    }

    // The clocks of the notes and rests of each beam of a bar, in beam order.
    std::vector<std::vector<int>> Groups (int bar = 0)
    {
        // A beam is stored in the bar where it starts, and GetEndBar counts bars from there, 0
        // meaning the same bar. The search therefore runs on into the following bars and asks the
        // beam itself which items it holds.
        std::vector<std::vector<int>> out;
        for (CBeam* b : Beams (bar))
        {
            std::vector<int> clocks;
            for (int k = bar; k <= bar + b->GetEndBar(); ++k)
                for (CScoreItem* p = nullptr; Bar (k).GetNextNoteRestAll (p);)
                    if (b->Contains (static_cast<CBarItem*> (p), &Bar (bar), &Bar (k)))
                        clocks.push_back (p->GetClock() + 10000 * (k - bar));
            out.push_back (clocks);
        }
        return out;
    }

    // Grace notes and their main note share a clock, so the flag decides which is meant, and the
    // first match wins. The result is null when nothing stands there; most tests use it unchecked,
    // so the clock they name must exist.
    CRawHead* At (int clock, int bar = 0, bool grace = false)
    {
        for (CScoreItem* p = nullptr; Bar (bar).GetNextNoteRestAll (p);)
            if (p->GetClock() == clock && static_cast<CBarItem*> (p)->IsGrace() == grace)
                return static_cast<CRawHead*> (p);
        return nullptr;
    }
};

using TGroups = std::vector<std::vector<int>>;

} // namespace

// ---- grouping by the meter
TEST (AutoBeamGrouping, EighthsInCommonTimeMakeTwoBeamsOfFour)
{
    TBeamScore s;
    for (int c = 0; c < 1920; c += 240)
        s.Note (c, 4);
    ASSERT_TRUE (s.BeamBar());
    EXPECT_EQ (s.Groups(), (TGroups { { 0, 240, 480, 720 }, { 960, 1200, 1440, 1680 } }));
}

// Sixteen notes of 120 clocks fall into four beams, one to a beat. As every note is a sixteenth,
// the second-level segment spans the same slots as the primary. The length is a fixed part of 34
// bytes plus 16 for each of the two segments, 66 in all.
TEST (AutoBeamGrouping, SixteenthsByTheBeatWithASecondLevel)
{
    TBeamScore s;
    for (int c = 0; c < 1920; c += 120)
        s.Note (c, 5);
    ASSERT_TRUE (s.BeamBar());
    const auto groups = s.Groups();
    ASSERT_EQ (groups.size(), 4u);
    for (size_t g = 0; g < 4; ++g)
        EXPECT_EQ (groups[g].size(), 4u);
    for (CBeam* b : s.Beams())
    {
        ASSERT_EQ (b->m_numSegments, 2);
        EXPECT_EQ (b->GetSegment (0)->GetLevel(), 1);
        EXPECT_EQ (b->GetSegment (1)->GetLevel(), 2);
        EXPECT_EQ (b->GetSegment (1)->startSlot, b->GetSegment (0)->startSlot);
        EXPECT_EQ (b->GetSegment (1)->endSlot, b->GetSegment (0)->endSlot);
        EXPECT_TRUE (b->Has (CBeam::kBeatBound));
        EXPECT_EQ (b->GetLength(), 34 + 32);
    }
}

TEST (AutoBeamGrouping, MeterTable)
{
    // One row is a meter, the notes to enter and the groups expected. Each row gets its own score,
    // so no beams carry over from the row before.
    struct Case
    {
        const char* name;
        int meterType;
        std::vector<std::pair<int, int>> notes; // clock, value index
        TGroups groups;
    };
    // The fourth row has the meter of the all-eighths test, yet its sixteenths make the groups
    // break at each beat: the eighths at 480 and 720 stay apart from the group at 0. The last row
    // expects no groups while BeamBar still returns true.
    const Case cases[] = {
        { "6/8 six eighths", 8, { { 0, 4 }, { 240, 4 }, { 480, 4 }, { 720, 4 }, { 960, 4 }, { 1200, 4 } },
          { { 0, 240, 480 }, { 720, 960, 1200 } } },
        { "2/2 sixteenths join by the quarter", 1,
          { { 0, 5 }, { 120, 5 }, { 240, 5 }, { 360, 5 }, { 480, 5 }, { 600, 5 }, { 720, 5 }, { 840, 5 } },
          { { 0, 120, 240, 360 }, { 480, 600, 720, 840 } } },
        { "3/4 eighths by the quarter", 3, { { 0, 4 }, { 240, 4 }, { 480, 4 }, { 720, 4 }, { 960, 4 }, { 1200, 4 } },
          { { 0, 240 }, { 480, 720 }, { 960, 1200 } } },
        { "eighth, two 16ths, eighth, eighth", 4, { { 0, 4 }, { 240, 5 }, { 360, 5 }, { 480, 4 }, { 720, 4 } },
          { { 0, 240, 360 }, { 480, 720 } } },
        { "quarters are never beamed", 4, { { 0, 3 }, { 480, 3 }, { 960, 3 }, { 1440, 3 } }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TBeamScore s (c.meterType);
        for (auto [clock, index] : c.notes)
            s.Note (clock, index);
        ASSERT_TRUE (s.BeamBar());
        EXPECT_EQ (s.Groups(), c.groups);
    }
}

TEST (AutoBeamGrouping, EighthAfterADottedQuarterStaysAlone)
{
    // The dotted quarter lasts 480 + 240 = 720 clocks, so the eighth at 720 is the last one before
    // the middle of the bar at 960. It must not reach across to the four that follow, and a single
    // note gets no beam.
    TBeamScore s;
    s.Note (0, 3, 0, 1);
    s.Note (720, 4);
    for (int c = 960; c < 1920; c += 240)
        s.Note (c, 4);
    ASSERT_TRUE (s.BeamBar());
    EXPECT_EQ (s.Groups(), (TGroups { { 960, 1200, 1440, 1680 } }));
    EXPECT_FALSE (s.At (720)->HasBeam());
}

TEST (AutoBeamGrouping, RestsEndBeatGroupsButNotTuplets)
{
    // The rest at 240 cuts the first beat, which leaves the note at 0 alone and unbeamed; the pair
    // on the second beat is not affected.
    TBeamScore s;
    s.Note (0, 4);
    s.Rest (240, 4);
    s.Note (480, 4);
    s.Note (720, 4);
    ASSERT_TRUE (s.BeamBar());
    EXPECT_EQ (s.Groups(), (TGroups { { 480, 720 } }));

    // A triplet eighth lasts 240 * 2 / 3 = 160 clocks. Here the rest at 160 lies inside the beam
    // and counts as one of its items, so the group lists three clocks for two notes.
    TBeamScore t;
    t.Note (0, 4, 0, 0, 0, 3, 2);
    t.Rest (160, 4, 3, 2);
    t.Note (320, 4, 0, 0, 0, 3, 2);
    ASSERT_TRUE (t.BeamBar());
    EXPECT_EQ (t.Groups(), (TGroups { { 0, 160, 320 } }));
}

TEST (AutoBeamGrouping, GracePairsGetTheirOwnBeams)
{
    // The main notes are quarters and take no beam, so both beams found must belong to grace
    // notes. The first pair has negative slots, which puts it left of the note at slot 0; the
    // second stands before its note at slot 256.
    TBeamScore s;
    s.Grace (0, -60);
    s.Grace (0, -30);
    s.Note (0, 3);
    s.Grace (480, 200);
    s.Grace (480, 230);
    s.Note (480, 3);
    ASSERT_TRUE (s.BeamBar());
    const auto beams = s.Beams();
    ASSERT_EQ (beams.size(), 2u);
    // each pair under its own beam, by slot
    EXPECT_TRUE (beams[0]->IsGrace());
    EXPECT_TRUE (beams[1]->IsGrace());
    // The lower slot is put first, so the comparison doesn't depend on which end the beam stores
    // as its start.
    auto ends = [] (CBeam* b) {
        const int a = b->GetSlot(), e = b->GetEndSlot();
        return std::make_pair (std::min (a, e), std::max (a, e));
    };
    EXPECT_EQ (ends (beams[0]), std::make_pair (-60, -30));
    EXPECT_EQ (ends (beams[1]), std::make_pair (200, 230));
}

TEST (AutoBeamGrouping, MeterWithoutPatternStillEnds)
{
    TBeamScore s;
    // With a pattern of zeros there is no group length to advance by. The beamer must still move
    // forward and finish, and it falls back to the beat: eight eighths give four pairs.
    std::memset (s.score->Bars()[0].m_meter.beamPat, 0, 4);
    for (int c = 0; c < 1920; c += 240)
        s.Note (c, 4);
    ASSERT_TRUE (s.BeamBar());
    // one group a beat
    EXPECT_EQ (s.Groups().size(), 4u);

    // and the reader repairs such a meter
    juce::XmlElement measure ("Measure");
    // ReadXML is handed the parent element and finds the Meter child itself. An all-zero pattern
    // in 4/4 must not survive reading: the first entry becomes 4.
    auto* m = measure.createNewChildElement ("Meter");
    m->setAttribute ("topNum", 4);
    m->setAttribute ("botNum", 4);
    m->setAttribute ("beamPat", "0,0,0,0");
    TMeter meter {};
    meter.ReadXML (measure);
    EXPECT_EQ (meter.beamPat[0], 4);
}

// ---- segments
TEST (AutoBeamSegments, SecondLevelOnlyOverTheSixteenths)
{
    // The eighth at 0 has just the primary line, so the second segment starts at the note at 240
    // and ends at 360. With two notes under it, it is a full line and no stub.
    TBeamScore s;
    s.Note (0, 4);
    s.Note (240, 5);
    s.Note (360, 5);
    ASSERT_TRUE (s.BeamBar());
    auto beams = s.Beams();
    ASSERT_EQ (beams.size(), 1u);
    ASSERT_EQ (beams[0]->m_numSegments, 2);
    const TBeamSegment* g = beams[0]->GetSegment (1);
    EXPECT_EQ (g->GetLevel(), 2);
    EXPECT_EQ (g->startSlot, s.At (240)->m_slot);
    EXPECT_EQ (g->endSlot, s.At (360)->m_slot);
    EXPECT_FALSE (g->Has (TBeamSegment::kFractional));
}

TEST (AutoBeamSegments, DottedRhythmStubs)
{
    // The field left tells which way the stub points, and stubClock names the sixteenth that
    // carries it.
    struct Case
    {
        const char* name;
        int firstIndex, firstDots, secondClock, secondIndex, secondDots;
        bool left;
        int stubClock;
    };
    // A dotted eighth lasts 240 + 120 = 360 clocks, which puts the sixteenth of the first row at
    // 360. Its stub points left, towards its neighbour; in the second row the sixteenth comes
    // first and the stub points right.
    const Case cases[] = {
        { "dotted eighth, sixteenth", 4, 1, 360, 5, 0, true, 360 },
        { "sixteenth, dotted eighth", 5, 0, 120, 4, 1, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TBeamScore s;
        s.Note (0, c.firstIndex, 0, c.firstDots);
        s.Note (c.secondClock, c.secondIndex, 0, c.secondDots);
        ASSERT_TRUE (s.BeamBar());
        auto beams = s.Beams();
        ASSERT_EQ (beams.size(), 1u);
        ASSERT_EQ (beams[0]->m_numSegments, 2);
        const TBeamSegment* g = beams[0]->GetSegment (1);
        EXPECT_TRUE (g->Has (TBeamSegment::kFractional));
        EXPECT_EQ (g->Has (TBeamSegment::kFractionalLeft), c.left);
        // A stub belongs to one note, so its start and end slots are equal and the flags alone
        // tell its direction.
        EXPECT_EQ (g->startSlot, s.At (c.stubClock)->m_slot);
        EXPECT_EQ (g->endSlot, g->startSlot);
    }
}

// The same six clocks are entered as two triplets (3 in the time of 2) and as one sextuplet (6 in
// the time of 4). Either way a sixteenth lasts 120 * 2 / 3 = 80 clocks and the six fill one beat,
// so only the tuplet numbers can make the beams differ.
TEST (AutoBeamSegments, TripletsAreSubdividedASextupletIsNot)
{
    for (int top : { 3, 6 })
    {
        SCOPED_TRACE (top);
        TBeamScore s;
        const int bot = top == 3 ? 2 : 4;
        for (int k = 0; k < 6; ++k)
            s.Note (k * 80, 5, 0, 0, 0, top, bot);
        ASSERT_TRUE (s.BeamBar());
        auto beams = s.Beams();
        ASSERT_EQ (beams.size(), 1u);
        CBeam* b = beams[0];
        // For the triplets the second line breaks between the notes at 160 and 240 while the
        // primary runs through. The sextuplet keeps one unbroken second line.
        EXPECT_EQ (b->m_firstSecondary, top == 3 ? 2 : 1);
        std::vector<std::pair<int, int>> level2;
        // Counting starts at 1 because segment 0 is the primary line.
        for (int i = 1; i < b->m_numSegments; ++i)
            if (b->GetSegment (i)->GetLevel() == 2)
                level2.push_back ({ b->GetSegment (i)->startSlot, b->GetSegment (i)->endSlot });
        if (top == 3)
        {
            ASSERT_EQ (level2.size(), 2u);
            EXPECT_EQ (level2[0].second, s.At (160)->m_slot);
            EXPECT_EQ (level2[1].first, s.At (240)->m_slot);
            // The primary spans both triplets and so carries no number; the 3 is stored on a later
            // segment for each triplet, which makes two. In the sextuplet the primary covers
            // exactly one tuplet and holds the 6 itself.
            EXPECT_EQ (b->GetSegment (0)->tuplet, 0);
            int threes = 0;
            for (int i = 1; i < b->m_numSegments; ++i)
                threes += b->GetSegment (i)->tuplet == 3 ? 1 : 0;
            EXPECT_EQ (threes, 2);
        }
        else
        {
            ASSERT_EQ (level2.size(), 1u);
            EXPECT_EQ (b->GetSegment (0)->tuplet, 6);
        }
    }
}

TEST (AutoBeamSegments, TripletOfEighthsShowsItsNumberOnThePrimary)
{
    // Eighths have no second line that could hold the number, and the one triplet fills the whole
    // beam, so the 3 goes on the primary.
    TBeamScore s;
    for (int k = 0; k < 3; ++k)
        s.Note (k * 160, 4, 0, 0, 0, 3, 2);
    ASSERT_TRUE (s.BeamBar());
    auto beams = s.Beams();
    ASSERT_EQ (beams.size(), 1u);
    EXPECT_EQ (beams[0]->GetSegment (0)->tuplet, 3);
}

TEST (AutoBeamSegments, StemsThatChangeDirectionFlipTheSecondLine)
{
    // The first two heads stand high with stems down and the last two low with stems up, so the
    // beam runs between them at position 0 and the stems reach it from both sides.
    TBeamScore s;
    CTrkBar& tb = s.Bar (0);
    s.Note (0, 5, 8);
    s.Note (120, 5, 8);
    s.Note (240, 5, -8);
    s.Note (360, 5, -8);
    CAutoBeam beamer;
    beamer.Init (s.Layout(), &tb, true, 0, false);
    // PushItem fills the engine's list directly, after Init and before BuildSegments. This tests
    // the segments alone, on a beam the test has placed itself, without the grouping and placement
    // of a full run.
    for (CScoreItem* p = nullptr; tb.GetNextNoteRestAll (p);)
        beamer.PushItem (&tb, static_cast<CBarItem*> (p));
    // The beam is built in scratch memory and not in the track bar. The room must be aligned for
    // the record and large enough for its segments, which follow the fixed part.
    alignas (8) uint8_t room[CAutoBeam::kNewBeamBytes] {};
    auto* beam = new (room) CBeam();
    beam->SetSlot (s.At (0)->m_slot);
    beam->SetEnd (0, s.At (360)->m_slot, 0);
    beam->m_startSPos = beam->m_endSPos = 0;
    ASSERT_EQ (beamer.BuildSegments (beam, 61), 2);
    EXPECT_FALSE (s.At (0)->StemIsUp());
    EXPECT_TRUE (s.At (360)->StemIsUp());
    const TBeamSegment* g = beam->GetSegment (1);
    EXPECT_TRUE (g->Has (TBeamSegment::kFlipSide));
    EXPECT_EQ (g->GetLevel(), 2);
    // The stem extra is kept in the note's shape byte from bit 3 upwards, so the shift gives the
    // plain value. The two notes at the start get 2; the one at 240, on the other side of the
    // beam, gets 0.
    auto extra = [&] (int clock) { return (static_cast<CRawNote*> (s.At (clock))->m_shapeByte & CRawNote::kStemExtraMask) >> 3; };
    EXPECT_EQ (extra (0), 2);
    EXPECT_EQ (extra (120), 2);
    EXPECT_EQ (extra (240), 0);
}

// 128ths need five levels, but the byte limit passed to MakeBeam leaves room for three segments of
// 16 bytes. The engine must stop at three and give a beam whose length matches, instead of writing
// past the limit.
TEST (AutoBeamSegments, ScratchRoomLimitsTheLevels)
{
    TBeamScore s;
    CTrkBar& tb = s.Bar (0);
    for (int k = 0; k < 8; ++k)
        s.Note (k * 15, 8); // 128ths: five levels
    CAutoBeam beamer;
    beamer.Init (s.Layout(), &tb, false, 0, false);
    for (CScoreItem* p = nullptr; tb.GetNextNoteRestAll (p);)
        beamer.PushItem (&tb, static_cast<CBarItem*> (p));
    alignas (8) uint8_t room[CBeam::kFixedLength + 3 * 16 + 16] {};
    // The whole room is filled before the beam is constructed in it. The last 16 bytes lie beyond
    // the limit, so any write there shows up as a byte that is no longer 0xCD.
    std::memset (room, 0xCD, sizeof room);
    auto* beam = new (room) CBeam();
    beam->SetEnd (0, s.At (105)->m_slot, 0);
    // The limit passed is 16 bytes less than the array, which keeps the guard bytes out of the
    // room the engine may use.
    EXPECT_EQ (beamer.MakeBeam (room, CBeam::kFixedLength + 3 * 16), 3);
    EXPECT_EQ (beam->GetLength(), CBeam::kFixedLength + 3 * 16);
    for (size_t i = CBeam::kFixedLength + 3 * 16; i < sizeof room; ++i)
        EXPECT_EQ (room[i], 0xCD) << i;
}

// ---- placement
TEST (AutoBeamPlacement, SlantTableAndLimits)
{
    struct Case
    {
        const char* name;
        int index;
        int pos1, pos2;
        bool grace;
        int startV, endV; // -1: not checked
        int maxSlant;
    };
    // Positions 2 and 3 differ by one step, so the beam may rise by one. From -4 to 4 is eight
    // steps, yet the slant is held to 2, and to 1 for grace notes.
    const Case cases[] = {
        { "a rising step, stems up", 4, 2, 3, false, 25, 60, 1 },
        { "a leap is limited", 4, -4, 4, false, -1, -1, 2 },
        { "a grace leap is limited to one", 4, -4, 4, true, -1, -1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TBeamScore s;
        // Keeping the stems stops the beamer from choosing a direction of its own; otherwise the
        // stems set up by hand below could be turned and the expected offsets would not apply.
        s.modes.keepStems = true;
        CRawNote* a = c.grace ? s.Grace (0, 100, c.pos1) : s.Note (0, c.index, c.pos1);
        a->SetStemUp (true);
        CRawNote* b = c.grace ? s.Grace (0, 140, c.pos2) : s.Note (240, c.index, c.pos2);
        b->SetStemUp (true);
        CAutoBeam beamer;
        beamer.Init (s.Layout(), &s.Bar (0), true, 0, c.grace);
        for (CScoreItem* p = nullptr; s.Bar (0).GetNextNoteRestAll (p);)
            beamer.AddCandidate (static_cast<CBarItem*> (p), &s.Bar (0));
        ASSERT_TRUE (beamer.MakeBeams (nullptr));
        auto beams = s.Beams();
        ASSERT_EQ (beams.size(), 1u);
        CBeam* beam = beams[0];
        EXPECT_TRUE (beam->IsLeftUp());
        if (c.startV != -1)
        {
            EXPECT_EQ (beam->GetSegment (0)->startVOffset, c.startV);
            EXPECT_EQ (beam->GetSegment (0)->endVOffset, c.endV);
        }
        EXPECT_LE (std::abs (beam->m_endSPos - beam->m_startSPos), c.maxSlant);
        // Taken with the limit above, this demands a real slant: a flat beam would pass the limit
        // but fail here.
        EXPECT_NE (beam->m_endSPos, beam->m_startSPos);
    }
}

TEST (AutoBeamPlacement, FlatBeamsAndShortValues)
{
    // With flat beams the head nearest the beam sets its height. Heads at 2 and 5 give 5 + 7 = 12
    // with stems up, measured from the higher one, and 2 - 6 = -4 with stems down, measured from
    // the lower one.
    for (bool up : { true, false })
    {
        SCOPED_TRACE (up);
        TBeamScore s;
        s.modes.keepStems = true;
        s.score->Tracks()[0].m_staffFlags |= CTrack::kDrawFlatBeams;
        s.Note (0, 4, 2)->SetStemUp (up);
        s.Note (240, 4, 5)->SetStemUp (up);
        ASSERT_TRUE (s.BeamBar());
        auto beams = s.Beams();
        ASSERT_EQ (beams.size(), 1u);
        EXPECT_EQ (beams[0]->m_startSPos, up ? 5 + 7 : 2 - 6);
        EXPECT_EQ (beams[0]->m_endSPos, beams[0]->m_startSPos);
    }
    // 32nds stand two positions further from the heads than 16ths.
    int pos[2][2] = {};
    // Both runs use the same two heads; the second note moves from clock 120 to 60 to follow the
    // shorter value. Both ends must shift by the same two positions, so the slant doesn't change.
    for (int k = 0; k < 2; ++k)
    {
        TBeamScore s;
        s.modes.keepStems = true;
        s.Note (0, 5 + k, 2)->SetStemUp (true);
        s.Note (k == 0 ? 120 : 60, 5 + k, 3)->SetStemUp (true);
        ASSERT_TRUE (s.BeamBar());
        auto beams = s.Beams();
        ASSERT_EQ (beams.size(), 1u);
        pos[k][0] = beams[0]->m_startSPos;
        pos[k][1] = beams[0]->m_endSPos;
    }
    EXPECT_EQ (pos[1][0], pos[0][0] + 2);
    EXPECT_EQ (pos[1][1], pos[0][1] + 2);
}

// Four notes going to and fro (2, 5, 2, 5) lie flat. That rule asks the span of the beam
// being placed, so an engine that has subdivided nothing yet places it the same way.
TEST (AutoBeamPlacement, ToAndFroBeamIsFlatWhateverTheEngineDidBefore)
{
    TBeamScore s;
    s.modes.keepStems = true;
    // The stems are set up and kept, so the alternating heights alone decide the slant.
    for (int k = 0; k < 4; ++k)
        s.Note (k * 240, 4, k % 2 == 0 ? 2 : 5)->SetStemUp (true);
    ASSERT_TRUE (s.BeamBar());
    auto beams = s.Beams();
    ASSERT_EQ (beams.size(), 1u);
    EXPECT_EQ (beams[0]->m_startSPos, beams[0]->m_endSPos);

    // This engine has made no beam before. It gets the finished beam to place again and must come
    // to the same flat position, which shows that the rule doesn't lean on state left by an
    // earlier run.
    auto fresh = std::make_unique<CAutoBeam>();
    fresh->Init (s.Layout(), &s.Bar (0), true, 0, false);
    CBeam* placed = fresh->RebuildBeam (beams[0], 1);
    ASSERT_NE (placed, nullptr);
    EXPECT_EQ (placed->m_startSPos, placed->m_endSPos);
    EXPECT_EQ (placed->m_startSPos, beams[0]->m_startSPos);
}

// Both heads stand above the middle line, the farther one at 4, so both stems go down. The beam
// then has to lie below the lower head at position 1.
TEST (AutoBeamPlacement, AutomaticStemsPointAwayFromTheFartherExtreme)
{
    TBeamScore s;
    s.Note (0, 4, 4);
    s.Note (240, 4, 1);
    ASSERT_TRUE (s.BeamBar());
    EXPECT_FALSE (s.At (0)->StemIsUp());
    EXPECT_FALSE (s.At (240)->StemIsUp());
    auto beams = s.Beams();
    ASSERT_EQ (beams.size(), 1u);
    EXPECT_LT (beams[0]->m_startSPos, 1);
}

// Four eighths whose extremes lie as far above the middle line as below it: the stems go the
// way of the side most of the heads stand on, down when the sides hold as many.
TEST (AutoBeamPlacement, EvenExtremesFollowTheSideOfMostHeads)
{
    struct Case
    {
        int sPos[4];
        bool up;
    };
    // A head on position 0 counts for neither side. In the first row -2 and -1 outnumber 2, so the
    // stems go up; in the second 2 and 1 outnumber -2 and they go down; the third is a tie and
    // goes down.
    const Case cases[] = {
        { { -2, -1, 0, 2 }, true },  // G A B D in the treble clef
        { { 2, 1, 0, -2 }, false },  // D C B G
        { { -2, 2, -2, 2 }, false }, // two each side
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sPos[0] << " " << c.sPos[1] << " " << c.sPos[2] << " " << c.sPos[3]);
        TBeamScore s;
        for (int k = 0; k < 4; ++k)
            s.Note (k * 240, 4, c.sPos[k]);
        ASSERT_TRUE (s.BeamBar());
        ASSERT_EQ (s.Beams().size(), 1u);
        // Note gave each stem a direction from its own head, so the stems may start out mixed.
        // After beaming, all four must agree.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (s.At (k * 240)->StemIsUp(), c.up) << k;
    }
}

// The track and its staff record are set to type 1 so that the track has two staves, numbered 0
// and 1. One head goes to each, and the beam must cross between them.
TEST (AutoBeamPlacement, PianoBeamSitsBetweenTheStaves)
{
    TBeamScore s (4, 1, 1);
    s.score->Tracks()[0].m_trackType = 1;
    s.score->Lines()[0].GetStaff (0)->m_staffType = 1;
    CStaff* staff = ChainOf (s.Bar (0)).staff;
    ASSERT_NE (staff, nullptr);
    // The head is placed at position 0, which gives it a stem down, and is then moved to the lower
    // staff. The stem found up at the end was thus turned by the beamer.
    CRawNote* low = s.Note (0, 4, 0);
    low->GetHead (0)->SetStaff (1);
    s.Note (240, 4, 0);
    ASSERT_TRUE (s.BeamBar());
    auto beams = s.Beams();
    ASSERT_EQ (beams.size(), 1u);
    CBeam* b = beams[0];
    const CPage* page = s.score->Lines()[0].GetPage();
    const int upperY = staff->SPosToY (page, 0, 0, 0);
    const int lowerY = staff->SPosToY (page, 0, 1, 0);
    ASSERT_GT (lowerY, upperY);
    // The target is halfway between the middle lines of the two staves. Each beam end is converted
    // with its own staff and vertical offset, since position numbers of different staves can't be
    // compared directly, and may miss the target by 2 at most.
    const int mid = (upperY + lowerY) / 2;
    const int y1 = staff->SPosToY (page, b->m_startSPos, b->GetStartStaff(), b->GetSegment (0)->startVOffset);
    const int y2 = staff->SPosToY (page, b->m_endSPos, b->GetEndStaff(), b->GetSegment (0)->endVOffset);
    EXPECT_NEAR (y1, mid, 2);
    EXPECT_NEAR (y2, mid, 2);
    EXPECT_TRUE (b->IsCrossStaff());
    // the stems point at the beam from both sides
    EXPECT_TRUE (s.At (0)->StemIsUp());
    EXPECT_FALSE (s.At (240)->StemIsUp());
}

// The beamer works in the track bars it is handed: the current records may name another
// measure, and they still do once it is done.
TEST (AutoBeam, BeamsInItsOwnTrackBarWhateverTheCurrentRecords)
{
    TBeamScore s (4, 2);
    for (int c = 0; c < 1920; c += 240)
        s.Note (c, 4, -2);
    // Beams returns deleted records too, so they are removed here before counting. Without this,
    // old beams still in the bar would be counted along with their replacements.
    const auto live = [&s] {
        auto beams = s.Beams();
        std::erase_if (beams, [] (const CBeam* b) { return b->IsDeleted(); });
        return beams.size();
    };
    ASSERT_TRUE (s.BeamBar (0));
    const size_t made = live();
    ASSERT_GT (made, 0u);
    // again: the old beams are deleted in their own track bar and built anew
    ASSERT_TRUE (s.BeamBar (0));
    // An equal count shows that the second run replaced the beams and didn't pile new ones on top.
    // The loop after it checks that deleting the old beams left no note without its beam flag.
    EXPECT_EQ (live(), made);
    for (CScoreItem* p = nullptr; s.Bar (0).GetNextNoteRestAll (p);)
        EXPECT_TRUE (static_cast<CRawHead*> (p)->HasBeam());
}

// ---- tremolos
TEST (AutoBeamTremolo, FourNotesMakeTwoTremoloBeams)
{
    TBeamScore s;
    for (int c = 0; c < 1920; c += 480)
        s.Note (c, 3);
    CAutoBeam beamer;
    // The fourth argument asks for two tremolo strokes, and the third turns off grouping by the
    // beat. Quarters, which get no ordinary beam, are then paired in order: four notes make two
    // beams.
    beamer.Init (s.Layout(), &s.Bar (0), false, 2, false);
    for (CScoreItem* p = nullptr; s.Bar (0).GetNextNoteRestAll (p);)
        beamer.AddCandidate (static_cast<CBarItem*> (p), &s.Bar (0));
    ASSERT_TRUE (beamer.MakeBeams (&gScreenArtist));
    auto beams = s.Beams();
    ASSERT_EQ (beams.size(), 2u);
    for (CBeam* b : beams)
    {
        EXPECT_TRUE (b->Has (CBeam::kIsTremolo));
        EXPECT_EQ (b->m_tremoloNotes, 2);
        EXPECT_FALSE (b->Has (CBeam::kConnectedToTremolos)); // quarters
    }
    // tremolo notes sound for half their value: the clocks follow
    const auto groups = s.Groups();
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (groups[0].size(), 2u);
    EXPECT_EQ (groups[1].size(), 2u);
    // The notes are found by the clocks read back from the beams, because making the tremolo
    // changed them and the clocks they were entered with no longer hold. The first note of a pair
    // carries the tremolo beam and the second is mute.
    EXPECT_TRUE (s.At (groups[0][0])->HasTremoloBeam());
    EXPECT_TRUE (s.At (groups[0][1])->IsMute());
}

// A tremolo beam needs two notes, so a single candidate gets a mark on the note instead. The mark
// type follows the number of strokes: two give 33 and one gives 32.
TEST (AutoBeamTremolo, OneNoteGetsAMark)
{
    TBeamScore s;
    s.Note (0, 2);
    CAutoBeam beamer;
    beamer.Init (s.Layout(), &s.Bar (0), false, 2, false);
    beamer.AddCandidate (s.At (0), &s.Bar (0));
    ASSERT_TRUE (beamer.MakeBeams (nullptr));
    EXPECT_TRUE (s.Beams().empty());
    CRawHead* n = s.At (0);
    ASSERT_EQ (n->GetNumMarks(), 1);
    EXPECT_EQ (n->GetMark (0)->type, 33);
    // a second command replaces the mark
    CAutoBeam second;
    second.Init (s.Layout(), &s.Bar (0), false, 1, false);
    second.AddCandidate (s.At (0), &s.Bar (0));
    ASSERT_TRUE (second.MakeBeams (nullptr));
    // The note is looked up again so that the check doesn't rest on a pointer taken before the
    // edit. The count must stay at 1, as the new mark takes the place of the old one.
    n = s.At (0);
    ASSERT_EQ (n->GetNumMarks(), 1);
    EXPECT_EQ (n->GetMark (0)->type, 32);
}

TEST (AutoBeamTremolo, WholeNotesHaveFreeStrokes)
{
    TBeamScore s;
    // Index 1 is a whole note. The two are written with their full value but stand half a bar
    // apart, at 0 and 960, because together they fill the bar.
    s.Note (0, 1, -2);
    s.Note (1920 / 2, 1, 3);
    CAutoBeam beamer;
    beamer.Init (s.Layout(), &s.Bar (0), false, 3, false);
    for (CScoreItem* p = nullptr; s.Bar (0).GetNextNoteRestAll (p);)
        beamer.AddCandidate (static_cast<CBarItem*> (p), &s.Bar (0));
    ASSERT_TRUE (beamer.MakeBeams (nullptr));
    auto beams = s.Beams();
    ASSERT_EQ (beams.size(), 1u);
    CBeam* b = beams[0];
    EXPECT_TRUE (b->Has (CBeam::kNoStems));
    EXPECT_FALSE (b->Has (CBeam::kConnectedToTremolos));
    ASSERT_EQ (b->m_numSegments, 3);
    // Whole notes have no stems for a primary line to join, so all three strokes count as
    // secondary, from index 0 on.
    EXPECT_EQ (b->m_firstSecondary, 0);
    for (int i = 0; i < 3; ++i)
    {
        const TBeamSegment* g = b->GetSegment (i);
        SCOPED_TRACE (i);
        // The offset at each end depends on that end's own direction flag. Starts use 200 when up
        // and 300 when down; ends use -300 when up and -200 when down.
        EXPECT_EQ (g->startHOffset, g->Has (TBeamSegment::kLeftUp) ? 200 : 300);
        EXPECT_EQ (g->endHOffset, g->Has (TBeamSegment::kRightUp) ? -300 : -200);
    }
}

// ---- rebuilding
TEST (AutoBeamRebuild, BeamsThatNoLongerHoldTwoNotesGo)
{
    {
        // The slot is changed after beaming, so the beam still exists but both of its notes stand
        // at one place and it has no width. RebuildBeam returns a pointer even then, so a caller
        // must test IsDeleted and not just for null.
        SCOPED_TRACE ("notes at one slot");
        TBeamScore s;
        s.Note (0, 4);
        s.Note (240, 4);
        ASSERT_TRUE (s.BeamBar());
        s.At (240)->m_slot = s.At (0)->m_slot;
        auto beams = s.Beams();
        ASSERT_EQ (beams.size(), 1u);
        CAutoBeam beamer;
        beamer.Init (s.Layout(), &s.Bar (0), true, 0, false);
        CBeam* r = beamer.RebuildBeam (beams[0], 0);
        ASSERT_NE (r, nullptr);
        EXPECT_TRUE (r->IsDeleted());
    }
    {
        // Clearing the flag on one note leaves the beam with a single note. The rebuild marks the
        // beam deleted, and here the bar's list no longer holds it either.
        SCOPED_TRACE ("one note left");
        TBeamScore s;
        s.Note (0, 4);
        s.Note (240, 4);
        ASSERT_TRUE (s.BeamBar());
        s.At (240)->SetBeamed (false);
        auto beams = s.Beams();
        ASSERT_EQ (beams.size(), 1u);
        CAutoBeam beamer;
        beamer.Init (s.Layout(), &s.Bar (0), true, 0, false);
        CBeam* r = beamer.RebuildBeam (beams[0], 1);
        ASSERT_NE (r, nullptr);
        EXPECT_TRUE (r->IsDeleted());
        EXPECT_TRUE (s.Beams().empty());
    }
}

TEST (AutoBeamRebuild, RebuildGrowsTheRecordInPlace)
{
    TBeamScore s;
    s.Note (0, 4);
    s.Note (240, 4);
    s.Note (1440, 4); // an item after the beam that must survive the resize
    ASSERT_TRUE (s.BeamBar());
    ASSERT_EQ (s.Beams().size(), 1u);
    // Turning the second note into a sixteenth calls for a second segment, so the record must grow
    // from 34 + 16 = 50 to 66 bytes.
    static_cast<CRawHead*> (s.At (240))->SetNoteIndex (5);
    CAutoBeam beamer;
    beamer.Init (s.Layout(), &s.Bar (0), true, 0, false);
    CBeam* r = beamer.RebuildBeam (s.Beams()[0], 1);
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->m_numSegments, 2);
    EXPECT_EQ (r->GetLength(), 66);
    // Growing a record shifts whatever is stored after it. The chain of items must still be
    // walkable, and all three notes must be found, including the one at 1440 outside the beam.
    EXPECT_TRUE (s.Bar (0).GetItems()->IsWellFormed());
    int notes = 0;
    for (CScoreItem* p = nullptr; s.Bar (0).GetNextNoteRestAll (p);)
        ++notes;
    EXPECT_EQ (notes, 3);
}

// Grace beams are held above their notes, except in the repair after a stem flip, which leaves
// them where the flipped stems point.
TEST (AutoBeamRebuild, RepairedGraceBeamTurnsDownOnlyAfterAFlip)
{
    for (bool flipping : { false, true })
    {
        SCOPED_TRACE (flipping ? "after a flip" : "a plain repair");
        TBeamScore s;
        s.modes.keepStems = true;
        s.Grace (0, 100, 2);
        s.Grace (0, 140, 3);
        CAutoBeam beamer;
        beamer.Init (s.Layout(), &s.Bar (0), true, 0, true);
        for (CScoreItem* p = nullptr; s.Bar (0).GetNextNoteRestAll (p);)
            beamer.AddCandidate (static_cast<CBarItem*> (p), &s.Bar (0));
        ASSERT_TRUE (beamer.MakeBeams (nullptr));
        ASSERT_EQ (s.Beams().size(), 1u);
        ASSERT_TRUE (s.Beams()[0]->IsLeftUp());
        // The stems are turned down behind the beam's back, which leaves it above notes that now
        // point the other way. Counting the notes makes sure that both grace notes were reached.
        int flipped = 0;
        for (CScoreItem* p = nullptr; s.Bar (0).GetNextNoteAll (p); ++flipped)
            static_cast<CRawNote*> (p)->SetStemUp (false);
        ASSERT_EQ (flipped, 2);
        // The mark must be set before RepairBeams, as it singles out the beam to be repaired. The
        // two passes differ in flippingStems alone.
        s.Beams()[0]->SetRepairMark (true);
        s.Bar (0).RepairBeams (s.Layout(), 1, TBeamRepair { .flippingStems = flipping });
        ASSERT_EQ (s.Beams().size(), 1u);
        EXPECT_EQ (s.Beams()[0]->IsLeftUp(), ! flipping);
    }
}

// Bar 0 ends with two eighths and bar 1 begins with two, and one beam is first laid over the bar
// line. Beaming bar 1 by itself must then shorten that beam to its own bar and give the other two
// notes a new one.
TEST (AutoBeamRebuild, RebeamingABarTakesItsNotesOutOfAnEarlierBeam)
{
    TBeamScore s (4, 2);
    s.Note (0, 3);
    s.Note (480, 3);
    s.Note (960, 3);
    s.Note (1440, 4);
    s.Note (1680, 4);
    s.Note (0, 4, 0, 0, 1);
    s.Note (240, 4, 0, 0, 1);
    // one beam over all four, by hand (not bound to beats)
    CAutoBeam beamer;
    // Grouping by the beat is off, since it would split the four notes; the loop passes on eighths
    // alone, so the quarters never become candidates.
    beamer.Init (s.Layout(), &s.Bar (0), false, 0, false);
    for (int b = 0; b < 2; ++b)
        for (CScoreItem* p = nullptr; s.Bar (b).GetNextNoteRestAll (p);)
            if (static_cast<CRawHead*> (p)->GetNoteIndex() == 4)
                beamer.AddCandidate (static_cast<CBarItem*> (p), &s.Bar (b));
    ASSERT_TRUE (beamer.MakeBeams (nullptr));
    ASSERT_EQ (s.Groups (0), (TGroups { { 1440, 1680, 10000, 10240 } }));
    EXPECT_TRUE (s.At (0, 1)->HasValueFlag (CRawHead::kCrossBeam));

    // the note continuing the beam finds it in the earlier bar
    CTrkBar* where = nullptr;
    // The search starts from the second bar, but the record is stored in the first. FindBeam
    // therefore also reports the bar that holds the beam, which the caller needs in order to work
    // on it.
    CBarItem* found = s.Bar (1).FindBeam (s.At (0, 1), &where);
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (where, &s.Bar (0));
    const auto linked = s.Bar (1).GetLinkedItems (static_cast<CRawNote*> (s.At (0, 1)), 9);
    ASSERT_EQ (linked.size(), 1u);
    EXPECT_EQ (linked[0], found);
    EXPECT_FALSE (found->IsDeleted());

    ASSERT_TRUE (s.BeamBar (1));
    EXPECT_EQ (s.Groups (0), (TGroups { { 1440, 1680 } }));
    // An end bar of 0 means that the old beam now stops in the bar it starts in.
    EXPECT_EQ (s.Beams (0)[0]->GetEndBar(), 0);
    EXPECT_EQ (s.Groups (1), (TGroups { { 0, 240 } }));
}

// The first call finds the beam in place and must leave the note's flag alone. The second finds it
// deleted and must clear the flag, or the note would go on claiming a beam it doesn't have.
TEST (AutoBeamRebuild, RepairLinksDropsABeamThatIsGone)
{
    TBeamScore s;
    s.Note (0, 4);
    s.Note (240, 4);
    ASSERT_TRUE (s.BeamBar());
    CRawHead* n = s.At (0);
    ASSERT_TRUE (n->HasBeam());
    s.Bar (0).RepairLinks (n);
    EXPECT_TRUE (n->HasBeam());
    // The flag is set directly and not through Delete, which would unbeam the notes itself and
    // leave RepairLinks nothing to do.
    s.Beams()[0]->m_flags |= CBarItem::kDeleted;
    s.Bar (0).RepairLinks (n);
    EXPECT_FALSE (n->HasBeam());
}

// Two high notes beamed with their stems held up: the beam's delete unbeams them and turns the
// stems down as their voice sets, unless it runs in an edit that keeps the stems.
TEST (AutoBeamRebuild, DeletedBeamTurnsTheStemsUnlessTheEditKeepsThem)
{
    struct Case
    {
        const char* name;
        bool inEdit, keepStems;
        bool stemsUp;
    };
    const Case cases[] = {
        { "outside an edit", false, false, false },
        { "an edit that turns stems", true, false, false },
        { "an edit that keeps stems", true, true, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        TBeamScore s;
        // The stems are kept while the beam is made so that both start up, against what their
        // height of 4 calls for. The case's own setting is put in afterwards, in time for the
        // context built for Delete.
        s.modes.keepStems = true;
        s.Note (0, 4, 4)->SetStemUp (true);
        s.Note (240, 4, 4)->SetStemUp (true);
        ASSERT_TRUE (s.BeamBar());
        ASSERT_EQ (s.Beams().size(), 1u);
        ASSERT_TRUE (s.At (0)->StemIsUp());
        s.modes.keepStems = c.keepStems;
        // The form without a layout context knows nothing of the edit's modes, so outside an edit
        // the stems turn down whatever keepStems says.
        if (c.inEdit)
            s.Beams()[0]->Delete (s.Layout(), &s.Bar (0));
        else
            s.Beams()[0]->Delete (&s.Bar (0));
        for (int clock : { 0, 240 })
        {
            EXPECT_FALSE (s.At (clock)->HasBeam()) << clock;
            EXPECT_EQ (s.At (clock)->StemIsUp(), c.stemsUp) << clock;
        }
    }
}

// Notes are added directly here because the score's own helper writes to voice 0 alone. Voice 0
// has heads at 4 and 6, average 5; voice 1 has a single head at -3, which is its own average.
TEST (VoiceRanges, CountsVoicesAndTheirExtremes)
{
    TBeamScore s;
    AddLayoutNote (&s.Bar (0), 0, 0, 0, 4, 72);
    AddLayoutNote (&s.Bar (0), 0, 480, 256, 6, 76);
    AddLayoutNote (&s.Bar (0), 1, 0, 0, -3, 50);
    TVoiceRange r;
    EXPECT_EQ (s.Bar (0).GetVoiceRanges (0, &r, true), 2);
    EXPECT_EQ (r.voices[0].count, 2);
    EXPECT_EQ (r.voices[0].highest, 6);
    EXPECT_EQ (r.voices[0].lowest, 4);
    EXPECT_EQ (r.voices[0].average, 5);
    EXPECT_EQ (r.voices[1].average, -3);
    TBeamScore empty;
    // An empty bar still reports one voice with a count of 1, never 0. The same record is passed
    // again, so the count of 2 from the first call must have been overwritten.
    EXPECT_EQ (empty.Bar (0).GetVoiceRanges (0, &r, false), 1);
    EXPECT_EQ (r.voices[0].count, 1);
}
