// "Fill in Rests", "Hide Redundant Rests" and the ossia toggles through the document layer.
#include "StructureFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "../score/LayoutItems.h"
#include "items/CRest.h"
#include "playback/CMidi.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Helpers for building voices by hand and reading them back from the saved document layer, so a
// test can count a voice's notes and rests before and after a command.
class RestsTest : public StructureTest
{
protected:
    static CRest* AddRest (CTrkBar* tb, int voice, int clock, int index)
    {
        auto* r = static_cast<CRest*> (tb->CreateItem (REST_OBJ, clock));
        // The third argument is the horizontal slot, scaled so that 1920 clocks span 1024 slots: a
        // rest at clock 960 lands on slot 512.
        r->IBarItem (voice, clock, clock * 1024 / 1920);
        r->SetNoteIndex (index);
        return r;
    }
    // Walks the bar's item list and keeps live notes and rests of one voice, in list order. Staff
    // is not looked at, so an empty result means the voice has nothing on any staff.
    static std::vector<CBarItem*> Voice (CTrkBar* tb, int voice)
    {
        std::vector<CBarItem*> out;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* b = static_cast<CBarItem*> (it);
            if (! b->IsDeleted() && (b->IsNote() || b->GetStatus() == REST_OBJ) && b->GetVoice() == voice)
                out.push_back (b);
        }
        return out;
    }
    static void SelectBar (CScore* s, int track, int bar)
    {
        s->GetSelection()->SelectTrkBar (track, -32767, bar);
    }
};
} // namespace

TEST_F (RestsTest, FillInRestsCompletesAVoiceThatHoldsAHalfNote)
{
    CScore* s = OpenBuilt (1, 3, 1, [] (CScore& sc) {
        CTrkBar* tb = sc.GetTrkBar (0, 1);
        AddLayoutNote (tb, 0, 0, 0, -6, 60, 0, 2);
    });
    CTrkBar* tb = s->GetTrkBar (0, 1);
    int track = 0, stream = 0;
    // RedoClocks returns non-zero while the voice holds just the half note. The same call has to
    // return 0 after the command, which is how the test knows the voice is complete.
    ASSERT_NE (tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), &track, &stream), 0);
    SelectBar (s, 0, 1);
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (9266, 0);
    tb = s->GetTrkBar (0, 1);
    // The half note plus at least one rest; how the gap is divided into rests is left open.
    EXPECT_GE (Voice (tb, 0).size(), 2u);
    EXPECT_EQ (tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), &track, &stream), 0);
    EXPECT_TRUE (Voice (tb, 1).empty()); // an empty voice stays empty
    EXPECT_EQ (s->GetSelection()->m_numSelected, 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Fill in Rests");
    CheckUndoRedo (s, before);
}

TEST_F (RestsTest, HideRedundantRestsHidesAVoiceOfRestsOnly)
{
    CScore* s = OpenBuilt (1, 3, 1, [] (CScore& sc) {
        CTrkBar* tb = sc.GetTrkBar (0, 1);
        AddLayoutNote (tb, 0, 0, 0, -2, 71, 0, 1); // a whole note in voice 0
        // Two half rests, at 0 and 960, cover the same time as the whole note in voice 0.
        AddRest (tb, 1, 0, 2);
        AddRest (tb, 1, 960, 2);
    });
    SelectBar (s, 0, 1);
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (9268, 0);
    auto rests = Voice (s->GetTrkBar (0, 1), 1);
    // Hiding keeps the rests in the bar, so both must still be found here.
    ASSERT_EQ (rests.size(), 2u);
    for (auto* r : rests)
        EXPECT_TRUE (r->IsHidden());
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Hide Redundant Rests");
    CheckUndoRedo (s, before);
}

TEST_F (RestsTest, ChangeOssiaAboveTwiceLeavesItOnAndEmpty)
{
    CScore* s = OpenBuilt (1, 3, 1, [] (CScore& sc) {
        CTrkBar* tb = sc.GetTrkBar (0, 1);
        // The ossia starts out on with a note on its staff, so the first toggle has something to
        // remove.
        tb->m_ossiaAbove = 1;
        AddLayoutNote (tb, 0, 0, 0, 0, 71)->SetStaff (3);
    });
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (9253, 0);
    EXPECT_EQ (int (s->GetTrkBar (0, 1)->m_ossiaAbove), 0);
    EXPECT_TRUE (Voice (s->GetTrkBar (0, 1), 0).empty());
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Change Ossia Above");
    CheckUndoRedo (s, before);
    // Turning the ossia on again must not bring back the note that the first toggle removed.
    gDocManager.DoCommand (9253, 0);
    EXPECT_NE (int (s->GetTrkBar (0, 1)->m_ossiaAbove), 0);
    EXPECT_TRUE (Voice (s->GetTrkBar (0, 1), 0).empty());
    // below: its own flag
    gDocManager.DoCommand (9254, 0);
    EXPECT_NE (int (s->GetTrkBar (0, 1)->m_ossiaBelow), 0);
}

TEST_F (RestsTest, NothingChangesDuringPlaybackOrWithoutAScore)
{
    CScore* s = OpenBuilt (1, 3, 1);
    const juce::MemoryBlock before = SavedBytes (s);
    const int undo = s->GetUndoCount();
    for (int way : { 0, 1 })
    {
        // the transport's state, or the sequencer's own flag while it runs
        if (way == 0)
            gPlayState = 1;
        else
            gFlags[kFlagSeqRunning] = 1;
        for (int cmd : { 9266, 9268, 9253, 9236, 9221, 8720, 9217, 9267, 8737, 8705 })
            gDocManager.DoCommand (cmd, 0);
        // Both states are cleared after each pass, so the second pass tests the sequencer flag
        // alone and later tests start with playback stopped.
        gPlayState = 0;
        gFlags[kFlagSeqRunning] = 0;
    }
    EXPECT_EQ (SavedBytes (s), before);
    // Equal bytes would not reveal an undo step that was added without a change, so the count is
    // compared as well.
    EXPECT_EQ (s->GetUndoCount(), undo);
}
