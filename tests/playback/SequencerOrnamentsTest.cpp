#include <gtest/gtest.h>
#include <algorithm>
#include "SeqFixture.h"
#include "items/CBeam.h"

namespace
{
using Spans = std::vector<std::pair<int64_t, int64_t>>;

class SeqOrnaments : public ::testing::Test, public SeqFixture
{
protected:
    std::unique_ptr<CScore> score = MakePlayScore (1, 2);
    CTrkBar* Bar() { return score->GetTrkBar (0, 0); }
};
} // namespace

TEST_F (SeqOrnaments, MordentPlaysMainUpperMain)
{
    score->m_playStyle = 2;
    CRawNote* n = AddPlayNote (Bar(), 0, 0, 60, 1, 3);
    n->GetHead (0)->sPos = -6; // middle C in the treble clef
    AddMark (Bar(), n, 3, 0);
    Play (*score);
    EXPECT_EQ (NoteSpans (log), (Spans { { 0, 53 }, { 54, 53 }, { 108, 323 } }));
    std::vector<int> pitches;
    for (const auto& c : log)
        if ((c.bytes[0] & 0xF0) == 0x90)
            pitches.push_back (c.bytes[1]);
    EXPECT_EQ (pitches, (std::vector<int> { 60, 62, 60 }));
}

TEST_F (SeqOrnaments, SixteenthTremoloOnAQuarter)
{
    score->m_playStyle = 2;
    CRawNote* n = AddPlayNote (Bar(), 0, 0, 60, 1, 3);
    TMark* m = AddMark (Bar(), n, 10, 0);
    m->playback.tremolo = 2;
    Play (*score);
    // a clock short of a sixteenth apart, each 8 clocks short of that
    EXPECT_EQ (NoteSpans (log), (Spans { { 0, 111 }, { 119, 111 }, { 238, 111 }, { 357, 111 } }));
}

TEST_F (SeqOrnaments, UnusableTremoloPlaysThePlainNote)
{
    score->m_playStyle = 2;
    CRawNote* n = AddPlayNote (Bar(), 0, 0, 60, 1, 5);
    TMark* m = AddMark (Bar(), n, 10, 0);
    m->playback.tremolo = -127; // more divisions than the sixteenth has clocks
    Play (*score);
    EXPECT_EQ (NoteSpans (log), (Spans { { 0, 108 } }));
}

TEST_F (SeqOrnaments, AcceleratingTrillShortensItsNotesToTheBase)
{
    score->m_playStyle = 2;
    CRawNote* n = AddPlayNote (Bar(), 0, 0, 60, 1, 2);
    TMark* m = AddMark (Bar(), n, 0, 0);
    m->trill.clocks = 60;
    m->trill.style = 0x13;
    m->trill.interval = 2;
    m->trill.auxFirst = 1;
    Play (*score);
    const Spans spans = NoteSpans (log);
    ASSERT_GE (spans.size(), 5u);
    EXPECT_EQ (spans[0], (std::pair<int64_t, int64_t> { 0, 64 }));
    EXPECT_EQ (spans[1].second, 59);
    EXPECT_EQ (spans[2].second, 54);
    EXPECT_EQ (spans[3].second, 52);
    EXPECT_EQ (spans[4].second, 52);
    std::vector<int> pitches;
    for (const auto& c : log)
        if ((c.bytes[0] & 0xF0) == 0x90 && pitches.size() < 4)
            pitches.push_back (c.bytes[1]);
    EXPECT_EQ (pitches, (std::vector<int> { 60, 62, 60, 62 }));
}

TEST_F (SeqOrnaments, TrillWithoutSpeedOrZeroClocksPlaysPlain)
{
    score->m_playStyle = 2;
    for (const int style : { 0x03, 0x10 })
    {
        SCOPED_TRACE (style);
        score = MakePlayScore (1, 2);
        score->m_playStyle = 2;
        log.clear();
        CRawNote* n = AddPlayNote (Bar(), 0, 0, 60, 1, 3);
        TMark* m = AddMark (Bar(), n, 0, 0);
        m->trill.clocks = 0;
        m->trill.style = (uint8_t) style;
        Play (*score);
        EXPECT_EQ (NoteSpans (log), (Spans { { 0, 432 } }));
    }
}

TEST_F (SeqOrnaments, TremoloBeamAlternatesWithItsPartnerOverBothNotes)
{
    score->m_playStyle = 2;
    // two half notes under a sixteenth tremolo beam: each written half sounds a quarter
    CRawNote* first = AddPlayNote (Bar(), 0, 0, 60, 1, 2);
    first->SetTremoloBeam (true);
    CRawNote* partner = AddPlayNote (Bar(), 480, 256, 64, 1, 2);
    partner->SetTremoloBeam (true);
    CBeam beam;
    beam.IBarItem (0, 0, 0);
    beam.SetEnd (0, 256, 0);
    beam.SetBeamFlag (CBeam::kIsTremolo, true);
    beam.m_tremoloNotes = 2;
    Bar()->InsertItem (&beam, false);
    AddPlayNote (Bar(), 960, 512, 67);
    Play (*score);
    Spans spans;
    std::vector<int> pitches;
    for (const auto& s : NoteSpans (log))
        spans.push_back (s);
    for (const auto& c : log)
        if ((c.bytes[0] & 0xF0) == 0x90)
            pitches.push_back (c.bytes[1]);
    // 90 % of both notes (864 clocks) in 120-clock strokes; the partner adds no notes of its own
    EXPECT_EQ (spans, (Spans { { 0, 112 }, { 120, 112 }, { 240, 112 }, { 360, 112 }, { 480, 112 }, { 600, 112 }, { 720, 112 }, { 960, 432 } }));
    EXPECT_EQ (pitches, (std::vector<int> { 60, 64, 60, 64, 60, 64, 60, 67 }));
}

// A trill's line reaching into the next measure: the note there under it trills too, also when
// playback starts in that measure; the note after the line's end plays plain.
TEST_F (SeqOrnaments, ANoteUnderATrillLineTrillsAlsoWhenPlaybackStartsThere)
{
    for (const int from : { 0, 1 })
    {
        SCOPED_TRACE (from);
        score = MakePlayScore (1, 2);
        score->m_playStyle = 2;
        log.clear();
        CRawNote* n = AddPlayNote (Bar(), 0, 0, 60, 1, 1);
        TMark* m = AddMark (Bar(), n, 0, 0);
        m->trill.clocks = 60;
        m->trill.style = 0x10;
        m->trill.interval = 2;
        m->SetLineEnd (1, 512);
        CTrkBar* next = score->GetTrkBar (0, 1);
        AddPlayNote (next, 0, 0, 60);
        AddPlayNote (next, 960, 512, 60);
        Play (*score, from);
        std::vector<int> pitches;
        for (const auto& c : log)
            if ((c.bytes[0] & 0xF0) == 0x90 && c.bytes[2] > 0)
                pitches.push_back (c.bytes[1]);
        // 90 % of a whole (1728 clocks) and of a quarter (432) in 60-clock trill notes, then the
        // plain note
        const std::vector<int> underLine { 62, 60, 62, 60, 62, 60, 62 };
        std::vector<int> expected;
        if (from == 0)
            for (int i = 0; i < 28; ++i)
                expected.push_back (i % 2 == 0 ? 62 : 60);
        expected.insert (expected.end(), underLine.begin(), underLine.end());
        expected.push_back (60);
        EXPECT_EQ (pitches, expected);
    }
}

// Playback started anywhere after a line's start plays what playing from the beginning plays
// from there: the line begun measures before, the sharp a note under it carried on, and its
// end at the next trill, which has no line.
TEST_F (SeqOrnaments, PlaybackStartedLateUnderATrillLineTrillsAsFromTheBeginning)
{
    score = MakePlayScore (1, 8);
    score->m_playStyle = 2;
    for (int b = 0; b < 8; ++b)
        for (const int clock : { 0, 960 })
            AddPlayNote (score->GetTrkBar (0, b), clock, clock * 512 / 960, 60, 1, 2)->GetHead (0)->sPos = -6; // C4 in the treble clef
    const auto note = [this] (int bar, int i) {
        int k = 0;
        for (CScoreItem* it = nullptr; score->GetTrkBar (0, bar)->GetNextItem (it, NOTE_OBJ);)
            if (k++ == i)
                return static_cast<CRawNote*> (it);
        return static_cast<CRawNote*> (nullptr);
    };
    CRawNote* first = note (0, 0);
    TMark* line = AddMark (score->GetTrkBar (0, 0), first, 0, 0);
    line->trill.clocks = 60;
    line->trill.style = 0x10;
    line->trill.interval = 2;
    line->SetLineEnd (5, 512);
    CRawNote* sharp = note (3, 1);
    AddMark (score->GetTrkBar (0, 3), sharp, 14, 0)->SetFlag (TMark::kDrawAbove, true);
    CRawNote* plain = note (6, 0);
    TMark* own = AddMark (score->GetTrkBar (0, 6), plain, 0, 0);
    own->trill.clocks = 60;
    own->trill.style = 0x10;
    own->trill.interval = 2;
    const auto keys = [this] {
        std::vector<int> k;
        for (const auto& c : log)
            if ((c.bytes[0] & 0xF0) == 0x90 && c.bytes[2] > 0)
                k.push_back (c.bytes[1]);
        return k;
    };
    log.clear();
    Play (*score);
    const std::vector<int> all = keys();
    // 90 % of each half note (864 clocks) in 60-clock notes: 14 under the line, from the upper
    // note, D4 and from the sharp on D sharp; 15 at the plain trill, from C4; then three plain
    // halves
    ASSERT_EQ (all.size(), 11u * 14 + 15 + 3u);
    EXPECT_EQ (std::count (all.begin(), all.end(), 63), 4 * 7);
    for (const auto& [bar, clock] : std::vector<std::pair<int, int>> { { 0, 960 }, { 2, 0 }, { 3, 960 }, { 4, 0 }, { 5, 0 }, { 5, 960 }, { 7, 0 } })
    {
        SCOPED_TRACE (testing::Message() << "from " << bar << ":" << clock);
        log.clear();
        Play (*score, bar, clock);
        const std::vector<int> tail = keys();
        ASSERT_FALSE (tail.empty());
        ASSERT_LE (tail.size(), all.size());
        EXPECT_EQ (tail, std::vector<int> (all.end() - (std::ptrdiff_t) tail.size(), all.end()));
    }
}

// The line belongs to its staff and voice: a note of the same voice on the track's other staff,
// struck while the line runs, plays plain.
TEST_F (SeqOrnaments, ATrillLineLeavesTheSameVoiceOfAnotherStaffPlain)
{
    score->m_playStyle = 2;
    CRawNote* n = AddPlayNote (Bar(), 0, 0, 72, 1, 2);
    TMark* m = AddMark (Bar(), n, 0, 0);
    m->trill.clocks = 60;
    m->trill.style = 0x10;
    m->trill.interval = 2;
    m->SetLineEnd (0, 1024);
    CRawNote* low = AddPlayNote (Bar(), 480, 256, 48);
    low->SetStaff (1);
    AddPlayNote (Bar(), 960, 512, 72);
    Play (*score);
    std::vector<int> lowKeys, trill;
    for (const auto& c : log)
        if ((c.bytes[0] & 0xF0) == 0x90 && c.bytes[2] > 0)
            (c.bytes[1] == 48 ? lowKeys : trill).push_back (c.bytes[1]);
    EXPECT_EQ (lowKeys.size(), 1u);
    // the half note's 864 clocks and the quarter's 432 under the line: 14 and 7 trill notes
    EXPECT_EQ (trill.size(), 21u);
}
