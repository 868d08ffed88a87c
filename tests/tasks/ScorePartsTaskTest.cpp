// Edits of a score with linked parts made through tasks: a main-score edit reaching its part, and
// a deleted part, each undone.
#include <gtest/gtest.h>
#include "../score/ScorePartsFixture.h"
#include "tasks/CScoreTask.h"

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

TEST_F (ScorePartsTest, DeletePartUndoRestoresTheRecordWithoutScore)
{
    Make (3, 4);
    main->MakeDefaultParts();
    main->GetPart (1)->m_staffSize = 19;
    main->GetPart (1)->m_paperWidth = 9000;
    main->ShowPart (1, false);
    ASSERT_NE (main->GetPart (1)->m_pScore, nullptr);
    main->DeletePart (1);
    EXPECT_EQ (main->GetNumParts(), 2);
    EXPECT_EQ (main->m_pPartScore, nullptr);
    EXPECT_EQ (gActiveScore, main.get());
    EXPECT_EQ (main->GetUndoText(), "Undo Delete Parts");

    main->Undo();
    ASSERT_EQ (main->GetNumParts(), 3);
    EXPECT_EQ (main->GetPart (1)->m_staffSize, 19);
    EXPECT_EQ (main->GetPart (1)->m_paperWidth, 9000);
    EXPECT_EQ (main->GetPart (1)->m_pScore, nullptr);
    main->Redo();
    EXPECT_EQ (main->GetNumParts(), 2);
    main->Undo();
    main->ShowPart (1, false);
    EXPECT_NE (main->GetPart (1)->m_pScore, nullptr);

    // redo and undo while a part is shown: the part count changes, so the main score is shown
    main->Redo();
    EXPECT_EQ (main->GetNumParts(), 2);
    EXPECT_EQ (main->m_pPartScore, nullptr);
    EXPECT_EQ (gActiveScore, main.get());
    main->ShowPart (0, false);
    ASSERT_NE (main->m_pPartScore, nullptr);
    main->Undo();
    EXPECT_EQ (main->GetNumParts(), 3);
    EXPECT_EQ (gActiveScore, main.get());
    EXPECT_EQ (main->GetPart (1)->m_staffSize, 19);
}
