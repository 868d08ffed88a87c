// A main-score edit made through a task reaches its linked part, and its undo too.
#include <gtest/gtest.h>
#include "../score/ScorePartsFixture.h"
#include "tasks/CScoreTask.h"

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
        main->ShowPart (1, false);
        CScore* part = main->GetPart (1)->m_pScore;
        CScoreItem* n = nullptr;
        return part != nullptr && part->GetTrkBar (0, 0)->GetNextNoteAll (n) ? static_cast<CRawNote*> (n)->GetHead (0)->pitch
                                                                                 : -1;
    };
    EXPECT_EQ (partPitch(), 69);
    main->Undo();
    EXPECT_EQ (partPitch(), 67);
}
