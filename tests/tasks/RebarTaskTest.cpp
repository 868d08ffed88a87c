// "Rebar" through the document layer on saved scores: the music after a shortened meter moves
// on measure by measure, notes crossing a new barline are split and tied, beams are cut and
// re-made by the meter, pickups are skipped, and a score that fits its meters is left alone.
#include "MeasureMusic.h"
#include "StructureFixture.h"
#include "app/AppGlobals.h"
#include "playback/CMidi.h"
#include "items/CBeam.h"
#include "items/CTie.h"
#include "tasks/CRebarTask.h"
#include "tasks/CTaskFactory.h"
#include "tasks/CTaskRunner.h"

using namespace measure_music;

namespace
{
class RebarTest : public StructureTest
{
protected:
    // tracks x bars of 4/4 quarters; measure `shortBar` is then set to 3/4 with its music kept.
    CScore* OpenShortened (int tracks, int bars, int shortBar, int cursorBar,
                           const std::function<void (CScore&)>& extra = {})
    {
        return OpenBuilt (tracks, bars, cursorBar, [=] (CScore& s) {
            FillQuarters (s);
            Shorten (s, shortBar);
            if (extra)
                extra (s);
        });
    }
    static void Shorten (CScore& s, int bar)
    {
        s.GetBar (bar)->m_meter.Init (3, false);
        s.GetBar (bar)->m_flags |= CBar::kAlwaysShowMeter;
        if (bar + 1 < s.GetNumBars())
        {
            s.GetBar (bar + 1)->m_flags |= CBar::kAlwaysShowMeter;
            s.GetBar (bar + 1)->m_meter.flags |= TMeter::kShowMain;
        }
        s.GetBar (bar)->CalcActualClocks();
    }
    static std::vector<int> Pitches (CScore& s, int track, int bar)
    {
        std::vector<int> out;
        for (const auto& n : NotesOf (s, track, bar))
            out.push_back (n.pitch);
        return out;
    }
};
} // namespace

TEST_F (RebarTest, TheCommandIsBuilt) { EXPECT_TRUE (CTaskFactory::IsBuilt ("CRebarTask")); }

TEST_F (RebarTest, EachMeasureAfterTheShortOnePassesItsLastBeatOn)
{
    CScore* s = OpenShortened (2, 6, 2, 2);
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (9264, 0);
    ASSERT_EQ (s->GetNumBars(), 7);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Rebar");
    for (int t = 0; t < 2; ++t)
    {
        SCOPED_TRACE (t);
        // measure 2 held notes 8-11 before
        EXPECT_EQ (Pitches (*s, t, 1), PitchesFrom (4, 4));
        EXPECT_EQ (Pitches (*s, t, 2), PitchesFrom (8, 3));
        EXPECT_EQ (Pitches (*s, t, 3), PitchesFrom (11, 4));
        EXPECT_EQ (Pitches (*s, t, 4), PitchesFrom (15, 4));
        EXPECT_EQ (Pitches (*s, t, 5), PitchesFrom (19, 4));
        EXPECT_EQ (NotesOf (*s, t, 6), (std::vector<TPlayed> { { 0, PitchOf (23), 480 } }));
        // the rest of the new measure is filled with rests
        EXPECT_GE (CountItems (*s, t, 6, REST_OBJ), 1);
        const std::vector<TPlayed> third = NotesOf (*s, t, 3);
        ASSERT_EQ (third.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (third[(size_t) i].clock, 480 * i);
    }
    EXPECT_EQ (s->GetBar (6)->GetBarClocks(), 1920);
    CheckUndoRedo (s, before);
}

TEST_F (RebarTest, AHalfNoteOnTheThirdBeatIsSplitIntoTiedQuarters)
{
    CScore* s = OpenBuilt (1, 3, 1, [] (CScore& s) {
        for (int b = 0; b < 3; ++b)
        {
            PutNote (s, 0, b, 0, 3, 3 * b);
            PutNote (s, 0, b, 480, 3, 3 * b + 1);
            PutNote (s, 0, b, 960, 2, 3 * b + 2);
            FinishBar (s, b);
        }
        Shorten (s, 1);
    });
    gDocManager.DoCommand (9264, 0);
    EXPECT_EQ (NotesOf (*s, 0, 1), (std::vector<TPlayed> { { 0, PitchOf (3), 480 }, { 480, PitchOf (4), 480 },
                                                          { 960, PitchOf (5), 480 } }));
    const auto next = NotesOf (*s, 0, 2);
    ASSERT_GE (next.size(), 2u);
    EXPECT_EQ (next[0], (TPlayed { 0, PitchOf (5), 480 }));
    EXPECT_EQ (next[1], (TPlayed { 480, PitchOf (6), 480 }));
    // the two halves of the old half note are tied over the barline
    CScoreItem* tie = nullptr;
    ASSERT_TRUE (s->GetTrkBar (0, 1)->GetNextItem (tie, TIE_OBJ));
    EXPECT_EQ (static_cast<CBarItem*> (tie)->GetEndBar(), 1);
}

TEST_F (RebarTest, ABeamOverTheNewBarlineIsCutAndTheNotesRebeamedByTheMeter)
{
    CScore* s = OpenBuilt (1, 2, 0, [] (CScore& s) {
        for (int b = 0; b < 2; ++b)
        {
            for (int i = 0; i < 8; ++i)
                PutNote (s, 0, b, 240 * i, 4, 8 * b + i);
            FinishBar (s, b);
        }
        // four eighths under each beam: one over beats 3 and 4
        ASSERT_EQ (CountItems (s, 0, 0, BEAM_OBJ), 2);
        Shorten (s, 0);
    });
    gDocManager.DoCommand (9264, 0);
    ASSERT_EQ (s->GetNumBars(), 3);
    EXPECT_EQ (NotesOf (*s, 0, 0).size(), 6u);
    // every beam lies within its measure and joins notes of it
    int beams = 0;
    for (int b = 0; b < 3; ++b)
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, b)->GetNextItem (it, BEAM_OBJ);)
        {
            ++beams;
            auto* beam = static_cast<CBeam*> (it);
            EXPECT_EQ (beam->GetEndBar(), 0) << "measure " << b;
        }
    EXPECT_GE (beams, 2);
    // the six eighths that stay are beamed by the 3/4 meter; the two moved on where they land
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextNoteAll (it);)
        EXPECT_TRUE (static_cast<CRawHead*> (it)->HasBeam()) << it->GetClock();
    EXPECT_GE (CountItems (*s, 0, 1, BEAM_OBJ), 1);
    const auto moved = NotesOf (*s, 0, 1);
    ASSERT_GE (moved.size(), 2u);
    EXPECT_EQ (moved[0], (TPlayed { 0, PitchOf (6), 240 }));
    EXPECT_EQ (moved[1], (TPlayed { 240, PitchOf (7), 240 }));
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 1)->GetNextNoteAll (it);)
    {
        if (it->GetClock() < 480)
        {
            EXPECT_TRUE (static_cast<CRawHead*> (it)->HasBeam()) << it->GetClock();
        }
    }
}

TEST_F (RebarTest, APickupAtTheCursorIsSkipped)
{
    CScore* s = OpenShortened (1, 4, 1, 0, [] (CScore& s) {
        // a pickup of one quarter: its measure content is shorter than its meter
        CTrkBar* tb = s.GetTrkBar (0, 0);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
            if (it->GetClock() > 0)
                static_cast<CBarItem*> (it)->Delete (tb);
        tb->PackItems();
        s.GetBar (0)->m_flags |= CBar::kPickup;
        FinishBar (s, 0);
    });
    gDocManager.DoCommand (9264, 0);
    EXPECT_EQ (Pitches (*s, 0, 0), PitchesFrom (0, 1));
    EXPECT_EQ (Pitches (*s, 0, 1), PitchesFrom (4, 3));
    EXPECT_EQ (Pitches (*s, 0, 2), PitchesFrom (7, 4));
    EXPECT_EQ (s->GetNumBars(), 5);
}

TEST_F (RebarTest, MusicThatFitsItsMetersIsLeftWithoutAnUndoStep)
{
    CScore* s = OpenShortened (2, 4, 2, 1);
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (9264, 0);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), 0);
}

TEST_F (RebarTest, NothingDuringPlaybackOrOnAnEmptyScore)
{
    CScore* s = OpenShortened (1, 4, 1, 1);
    const juce::MemoryBlock before = SavedBytes (s);
    gPlayState = 1;
    gDocManager.DoCommand (9264, 0);
    gPlayState = 0;
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), 0);
    CloseAllUnsaved();

    CScore* empty = OpenBuilt (1, 0, 0);
    gDocManager.DoCommand (9264, 0);
    EXPECT_EQ (empty->GetUndoCount(), 0);
    EXPECT_TRUE (empty->IsEmpty());
}
