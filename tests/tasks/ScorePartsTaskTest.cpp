// Edits of a score with linked parts made through tasks: a main-score edit reaching its part, and
// a deleted part, each undone.
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "../score/ScorePartsFixture.h"
#include "TaskTestFixture.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "score/CSelect.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"

namespace
{
using ScorePartsTest = ScorePartsFixture;
} // namespace

TEST_F (ScorePartsTest, MainScoreEditReachesThePartAndUndoTakesItBack)
{
    Make (2, 2, { "Flute", "Oboe" });
    CRawNote* note = AddNote (main.get(), 1, 0, 0, 67);
    (void) note;
    main->MakeDefaultParts();
    CScoreTask* task = new CScoreTask();
    task->Begin (main.get(), "Change Pitch");
    ASSERT_TRUE (task->SaveTrkBar (1, 0));
    CScoreItem* it = nullptr;
    ASSERT_TRUE (main->GetTrkBar (1, 0)->GetNextNoteAll (it));
    static_cast<CRawNote*> (it)->GetHead (0)->pitch = 69;
    main->AddTask (task);

    auto partPitch = [&] {
        main->ShowPart (LayoutContextOf (main.get(), gArtist, {}), 1, false);
        CScore* part = main->GetPart (1)->m_pScore;
        CScoreItem* n = nullptr;
        return part != nullptr && part->GetTrkBar (0, 0)->GetNextNoteAll (n) ? static_cast<CRawNote*> (n)->GetHead (0)->pitch
                                                                                 : -1;
    };
    EXPECT_EQ (partPitch(), 69);
    CTaskRunner::Undo (*main);
    EXPECT_EQ (partPitch(), 67);
}

TEST_F (ScorePartsTest, DeletePartUndoRestoresTheRecordWithoutScore)
{
    Make (3, 4);
    main->MakeDefaultParts();
    main->GetPart (1)->m_staffSize = 19;
    main->GetPart (1)->m_paperWidth = 9000;
    main->ShowPart (LayoutContextOf (main.get(), gArtist, {}), 1, false);
    ASSERT_NE (main->GetPart (1)->m_pScore, nullptr);
    main->DeletePart (1);
    EXPECT_EQ (main->GetNumParts(), 2);
    EXPECT_EQ (main->m_pPartScore, nullptr);
    EXPECT_EQ (gActiveScore, main.get());
    EXPECT_EQ (CTaskRunner::GetUndoText (*main), "Undo Delete Parts");

    CTaskRunner::Undo (*main);
    ASSERT_EQ (main->GetNumParts(), 3);
    EXPECT_EQ (main->GetPart (1)->m_staffSize, 19);
    EXPECT_EQ (main->GetPart (1)->m_paperWidth, 9000);
    EXPECT_EQ (main->GetPart (1)->m_pScore, nullptr);
    CTaskRunner::Redo (*main);
    EXPECT_EQ (main->GetNumParts(), 2);
    CTaskRunner::Undo (*main);
    main->ShowPart (LayoutContextOf (main.get(), gArtist, {}), 1, false);
    EXPECT_NE (main->GetPart (1)->m_pScore, nullptr);

    // redo and undo while a part is shown: the part count changes, so the main score is shown
    CTaskRunner::Redo (*main);
    EXPECT_EQ (main->GetNumParts(), 2);
    EXPECT_EQ (main->m_pPartScore, nullptr);
    EXPECT_EQ (gActiveScore, main.get());
    main->ShowPart (LayoutContextOf (main.get(), gArtist, {}), 0, false);
    ASSERT_NE (main->m_pPartScore, nullptr);
    CTaskRunner::Undo (*main);
    EXPECT_EQ (main->GetNumParts(), 3);
    EXPECT_EQ (gActiveScore, main.get());
    EXPECT_EQ (main->GetPart (1)->m_staffSize, 19);
}

// A flip in a linked part saves the main score's track bar into a step on the main score's
// list (the part's own task is not kept). Once the next flip in the part begins, that step
// holds only what changed on the main score, and undo and redo of both give back its document.
TEST_F (ScorePartsTest, APartFlipsStepOnTheMainListKeepsWhatChangedOnceTheNextBegins)
{
    Make (2, 4, { "Flute", "Oboe" });
    for (int clock : { 0, 480, 960, 1440 })
        AddNote (main.get(), 0, 0, clock, 72);
    main->Recalc (ProgramLayoutContext (main.get()));
    main->MakeDefaultParts();
    main->ShowPart (LayoutContextOf (main.get(), gArtist, {}), 0, false);
    CScore* part = gActiveScore;
    ASSERT_NE (part, main.get());
    CScoreItem* first = nullptr;
    ASSERT_TRUE (part->GetTrkBar (0, 0)->GetNextNoteAll (first));
    part->GetSelection()->AddItem (first, CSelect::kAllParts, part->GetTrkBar (0, 0), nullptr);
    const std::string before = TaskCheck::Saved (*main);
    gDocManager.DoCommand (9617, -1); // stems down
    ASSERT_EQ (main->GetUndoCount(), 1);
    EXPECT_EQ (part->GetUndoCount(), 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*main), "Undo Flip Direction");
    CScoreTask* step = main->GetUndoEntry (0);
    EXPECT_GE (step->GetSavedBytes(), sizeof (CTrkBar)) << "the main score's track bar, saved whole";
    const std::string afterFirst = TaskCheck::Saved (*main);
    gDocManager.DoCommand (9616, -1); // stems up: the next step
    ASSERT_EQ (main->GetUndoCount(), 2);
    const std::string afterSecond = TaskCheck::Saved (*main);
    EXPECT_LT (step->GetSavedBytes(), sizeof (CTrkBar));
    for (int round = 0; round < 2; ++round)
    {
        CTaskRunner::Undo (*main);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*main), afterFirst)) << "undo, round " << round;
        CTaskRunner::Undo (*main);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*main), before)) << "undo, round " << round;
        CTaskRunner::Redo (*main);
        CTaskRunner::Redo (*main);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*main), afterSecond)) << "redo, round " << round;
    }
}
