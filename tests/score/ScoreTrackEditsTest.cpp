// Score-wide track edits (written pitch, staff removal, ottavas) and multi-measure rests.
#include <algorithm>
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"
#include "TrkBarPassFixture.h"
#include "items/CHead.h"
#include "items/CMultiRest.h"
#include "items/COttava.h"
#include "items/CText.h"
#include "items/CPitchUtil.h"
#include "score/TRecordChain.h"

namespace
{
// Checks edits that run over a whole track or score and compares the document they leave behind.
// The tests build a small score through the fixture's Note, Bar and KeySig helpers, run a CScore
// call, and read back pitches, key codes, hidden measures or the score's XML. The written-pitch
// tests share Clarinet and DocumentText. MultiRestTest derives from the same fixture but builds
// its own score in SetUp, and its Rests and RestItems turn the measures back into values that can
// be compared with literals.
struct ScoreTrackEditsTest : TrkBarPassTest
{
    // Clarinet in B-flat: sounds a whole step below the written note.
    CTrack* Clarinet (int key = 0)
    {
        CTrack* t = score->GetTrack (0);
        // Written pitch is sounding pitch plus these steps, so a sounding 60 is shown as 62.
        t->m_transposeSteps = 2;
        // Using the track's own clef leaves the switch no clef change to make, only pitch and key.
        t->m_transposeClef = t->m_clef;
        t->SetKey (key);
        return t;
    }
    std::string DocumentText()
    {
        // One string comparison of the XML covers what WriteXml saves, so a test that expects no
        // change needs no list of fields.
        juce::XmlElement root ("Score");
        score->WriteXml (root);
        return root.toString().toStdString();
    }
    CRawNote* Chord (int bar, int clock, std::vector<std::pair<int, int>> heads) // (pitch, staff)
    {
        CRawNote* n = Note (bar, clock, -6, heads[0].first);
        n = static_cast<CRawNote*> (Bar (bar)->ResizeItem (n, 16 * ((int) heads.size() - 1)));
        n->m_numParts = (uint8_t) heads.size();
        for (int i = 0; i < (int) heads.size(); ++i)
        {
            if (i > 0)
                *n->GetHead (i) = CHead {};
            n->GetHead (i)->pitch = (uint8_t) heads[(size_t) i].first;
            n->GetHead (i)->sPos = (int8_t) (i * 2);
            n->GetHead (i)->SetStaff (heads[(size_t) i].second);
        }
        return n;
    }
};

TEST_F (ScoreTrackEditsTest, ClarinetWrittenPitchIsDMajorAndTurnsBackExactly)
{
    MakeBars (4);
    Clarinet (0);
    // Measures 0 and 2 carry their own key signature items, so the test can see that the switch
    // rewrites the items as well as the staff's key.
    KeySig (0, 0);
    KeySig (2, 0);
    for (int b = 0; b < 4; ++b)
        Note (b, 0, -6, 60);
    // the layout passes the switch runs anyway, so that only the switch itself is compared
    SystemStaff()->m_startClef = (int16_t) score->GetTrack (0)->GetClef();
    for (int b = 0; b < 4; ++b)
    {
        for (CNote* n : Notes (b))
            n->SetStemDir (ChainOf (*Bar (b)), 3, true);
        Bar (b)->RepairBeams (LayoutContextOf (Bar (b)->m_pScore, &gScreenArtist, {}), 0);
        Bar (b)->RedoAccidentals();
    }
    score->Lines()[0].Justify (LayoutContextOf (score->Lines()[0].m_pScore, &gScreenArtist, {}));
    const std::string before = DocumentText();

    score->SetTrackTransposed (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, true);
    // In the key codes used here sharps count from 7 and flats from 0: C major is 0, and a whole
    // step up gives two sharps, 7 + 2 = 9.
    const int d = gPitchUtil.TransposeKey (0, 2);
    EXPECT_EQ (d, 9); // two sharps
    EXPECT_EQ (SystemStaff()->GetKey(), d);
    for (int b : { 0, 2 })
    {
        CScoreItem* ks = nullptr;
        ASSERT_TRUE (Bar (b)->GetNextItem (ks, KEYSIG_OBJ));
        EXPECT_EQ (static_cast<CKeySig*> (ks)->m_key, d) << "measure " << b;
    }
    for (int b = 0; b < 4; ++b)
    {
        // The C on staff position -6 becomes a D one position higher, at -5, and 60 + 2 gives 62.
        EXPECT_EQ (Notes (b)[0]->GetHead (0)->pitch, 62) << "measure " << b;
        EXPECT_EQ (Notes (b)[0]->GetHead (0)->sPos, -5) << "measure " << b;
    }
    EXPECT_NE (score->GetTrack (0)->m_flags & CTrack::kTransposed, 0);

    score->SetTrackTransposed (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, false);
    // Switching off has to bring back pitches, staff positions and both key items together; one
    // leftover would show as a difference in the text.
    EXPECT_EQ (DocumentText(), before);
}

TEST_F (ScoreTrackEditsTest, SixSharpsShowAsSixFlatsWithEnharmonicPreference)
{
    MakeBars (2);
    CTrack* t = Clarinet (0);
    // concert E major (4 sharps) written a whole step up is F-sharp major (6 sharps)
    const int eMajor = 11;
    t->SetKey (eMajor);
    // Plain transposition gives 13, six sharps, so the 6 expected below can only come from the
    // enharmonic preference set next.
    ASSERT_EQ (gPitchUtil.TransposeKey (eMajor, 2), 13);
    t->SetKsEnharmonic (0, true);
    KeySig (0, eMajor);
    score->SetTrackTransposed (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, true);
    CScoreItem* ks = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextItem (ks, KEYSIG_OBJ));
    // Six flats sound the same as six sharps; the key item and the staff's key have to agree on
    // the spelling.
    EXPECT_EQ (static_cast<CKeySig*> (ks)->m_key, 6);
    EXPECT_EQ (SystemStaff()->GetKey(), 6);
}

TEST_F (ScoreTrackEditsTest, NonTransposingTrackIsLeftAlone)
{
    MakeBars (2);
    Note (0, 0, -6, 60);
    const std::string before = DocumentText();
    // The track has no transposition set, so asking for written pitch must neither raise the flag
    // nor alter the XML.
    score->SetTrackTransposed (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, true);
    EXPECT_EQ (score->GetTrack (0)->m_flags & CTrack::kTransposed, 0);
    EXPECT_EQ (DocumentText(), before);
}

TEST_F (ScoreTrackEditsTest, OttavaPitchOffsetByType)
{
    MakeBars (3);
    // Indexed by ottava type: even types raise the pitch, odd types lower it, and types 2 and 3
    // span two octaves instead of one.
    const int expected[4] = { 12, -12, 24, -24 };
    for (int type = 0; type < 4; ++type)
    {
        COttava* o = score->AddOttava (1, 0, 1, 512, 0, -300, type, true, true, true, true, 0, 0);
        ASSERT_NE (o, nullptr);
        EXPECT_EQ (o->m_pitchOffset, expected[type]);
        EXPECT_EQ (o->GetSubType(), type);
        // m_endBar is a distance from the starting measure: from 1 to 1 gives 0, while the call
        // after the loop, from 0 to 2, gives 2.
        EXPECT_EQ (o->m_endBar, 0);
        EXPECT_TRUE (o->Has (COttava::kShowVA) && o->Has (COttava::kCourtesy));
    }
    COttava* o = score->AddOttava (0, 0, 2, 0, 0, 0, 3, false, false, false, false, 0, 0);
    ASSERT_NE (o, nullptr);
    EXPECT_EQ (o->m_endBar, 2);
}

// ---- multi-measure rests

struct MultiRestTest : ScoreTrackEditsTest
{
    // Does not call the base SetUp. Notes in the first and last three measures leave 3 to 8 as one
    // empty run of six.
    void SetUp() override
    {
        score = MakeScore (1, 12);
        for (int b : { 0, 1, 2, 9, 10, 11 })
            Note (b, 0, -6, 60);
    }
    // Only the measure that starts a rest has a positive m_multiBarAmount, so a scan in order
    // lists each rest once and passes over the measures hidden behind it.
    std::vector<std::pair<int, int>> Rests() // (first measure, count)
    {
        std::vector<std::pair<int, int>> out;
        for (int b = 0; b < score->GetNumBars(); ++b)
            if (score->GetBar (b)->m_multiBarAmount > 0)
                out.emplace_back (b, score->GetBar (b)->m_multiBarAmount);
        return out;
    }
    // A null item starts the search at the beginning of the measure, and each call moves on to the
    // next rest item until none is left.
    int RestItems (int bar)
    {
        int n = 0;
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, MULTIREST_OBJ);)
            ++n;
        return n;
    }
};

TEST_F (MultiRestTest, SixEmptyMeasuresMakeOneRest)
{
    score->MakeMultiRests (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, 12, 2, 9999, nullptr);
    using R = std::vector<std::pair<int, int>>;
    EXPECT_EQ (Rests(), (R { { 3, 6 } }));
    // The rest of 6 sits on measure 3, which stays visible to carry it, and covers the five
    // measures after it.
    for (int b = 4; b <= 8; ++b)
        EXPECT_TRUE (score->GetBar (b)->IsHidden()) << b;
    EXPECT_FALSE (score->GetBar (3)->IsHidden());
    EXPECT_FALSE (score->GetBar (9)->IsHidden());
    EXPECT_EQ (RestItems (3), 1);
}

TEST_F (MultiRestTest, RehearsalMarkNoteAndMaximumSplitRuns)
{
    // One way to break up the empty run, applied by set before the rests are made, with the result
    // expected as (first measure, count).
    struct Case
    {
        const char* name;
        std::function<void (MultiRestTest&)> set;
        int maxBars;
        std::vector<std::pair<int, int>> rests;
    };
    // A mark or meter change at 6 starts a new rest there, so six measures become 3 and 3. A note
    // at 6 takes that measure out, so the second rest starts at 7 with 2. A limit of 4 cuts the
    // six into 4 and 2.
    const std::vector<Case> cases = {
        { "rehearsal mark at 6", [] (MultiRestTest& t)
          {
              // a whole text record: its font follows the text in the bytes after the object
              alignas (8) uint8_t bytes[256] {};
              auto* mark = new (bytes) CText();
              mark->m_type = CText::kRehearsalText;
              mark->SetText ("B");
              mark->AddFont (TFontInfo { 0, 12, 0, 0 });
              t.score->GetBar (6)->AddItem (mark);
          },
          9999, { { 3, 3 }, { 6, 3 } } },
        { "note at 6", [] (MultiRestTest& t) { t.Note (6, 0, -6, 60); }, 9999, { { 3, 3 }, { 7, 2 } } },
        { "maximum 4", [] (MultiRestTest&) {}, 4, { { 3, 4 }, { 7, 2 } } },
        { "meter change at 6", [] (MultiRestTest& t)
          {
              // The new meter has to run to the last measure; set on 6 alone, it would make a
              // second change at 7 and split the run again.
              for (int b = 6; b < 12; ++b)
                  t.score->GetBar (b)->m_meter.topNum = 3;
          },
          9999,
          { { 3, 3 }, { 6, 3 } } },
        { "end repeat at 5", [] (MultiRestTest& t) { t.score->GetBar (5)->SetRightType (3); }, 9999,
          { { 3, 3 }, { 6, 3 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Builds a new score, so that the marks, notes and rests of one case do not reach the
        // next.
        SetUp();
        c.set (*this);
        score->MakeMultiRests (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, 12, 2, c.maxBars, nullptr);
        EXPECT_EQ (Rests(), c.rests);
    }
}

TEST_F (MultiRestTest, EightEmptyMeasuresWithMaximumFourGiveTwoRests)
{
    // Replaces the score from SetUp. Measures 1 to 8 are empty, which the limit of 4 divides into
    // two full rests with nothing left over.
    score = MakeScore (1, 10);
    Note (0, 0, -6, 60);
    Note (9, 0, -6, 60);
    score->MakeMultiRests (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, 10, 2, 4, nullptr);
    using R = std::vector<std::pair<int, int>>;
    EXPECT_EQ (Rests(), (R { { 1, 4 }, { 5, 4 } }));
}

TEST_F (MultiRestTest, RunningAgainDissolvesAndRebuilds)
{
    score->MakeMultiRests (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, 12, 2, 9999, nullptr);
    // Measure 6 is hidden inside the first rest at this point, so the second run has to show it
    // again and count the measures on both sides afresh.
    Note (6, 0, -6, 60);
    score->MakeMultiRests (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, 12, 2, 9999, nullptr);
    using R = std::vector<std::pair<int, int>>;
    EXPECT_EQ (Rests(), (R { { 3, 3 }, { 7, 2 } }));
    EXPECT_EQ (RestItems (3), 1); // the old rest's item went with it
    EXPECT_EQ (RestItems (7), 1);
    for (int b : { 4, 5, 8 })
        EXPECT_TRUE (score->GetBar (b)->IsHidden()) << b;
    EXPECT_FALSE (score->GetBar (6)->IsHidden());
}

TEST_F (MultiRestTest, ScoreWithoutNotesBecomesOneRest)
{
    score = MakeScore (2, 40);
    // Track type 1 gives the second track two staves, which the item count at the end relies on.
    score->GetTrack (1)->m_trackType = 1;
    // The limit of 4 is passed here too, yet without notes in the score the 40 measures still form
    // a single rest.
    score->MakeMultiRests (LayoutContextOf (score.get(), &gScreenArtist, {}), 0, 40, 2, 4, nullptr);
    using R = std::vector<std::pair<int, int>>;
    EXPECT_EQ (Rests(), (R { { 0, 40 } }));
    EXPECT_EQ (RestItems (0), 1);
    int second = 0;
    for (CScoreItem* it = nullptr; score->GetTrkBar (1, 0)->GetNextItem (it, MULTIREST_OBJ);)
        ++second;
    EXPECT_EQ (second, 2); // one per staff
}
} // namespace
