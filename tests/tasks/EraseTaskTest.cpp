// The eraser on a measure's part-layout record: the record of the main score is looked up again
// and deleted, as one undo step.
#include "StructureFixture.h"
#include "items/CTempo.h"
#include "score/CItemAltered.h"
#include "score/ScoreGlobals.h"
#include "tasks/CTaskRunner.h"

namespace
{
class PartLayoutEraseTest : public StructureTest
{
protected:
    static std::vector<CItemAltered*> Records (CScore* s, int bar)
    {
        std::vector<CItemAltered*> out;
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, bar)->GetNextItem (it, PARTALTER_OBJ);)
            out.push_back (static_cast<CItemAltered*> (it));
        return out;
    }
};
} // namespace

TEST_F (PartLayoutEraseTest, ErasingAPartLayoutRecordDeletesTheMainScoresRecord)
{
    CScore* s = OpenBuilt (1, 4, 1);
    for (const int id : { 2, 5 })
    {
        // the measure items the records belong to
        CTempo mark (9000, 3, false);
        mark.SetAlterId (id);
        mark.SetClock (480 * id, false);
        ASSERT_NE (s->GetBar (1)->AddItem (&mark), nullptr);
        CItemAltered a;
        a.IBarItem (0, 0, 0);
        a.m_type = TEMPO_OBJ;
        a.m_index = 7;
        a.SetAlterId (id);
        ASSERT_NE (s->GetTrkBar (0, 1)->InsertItem (&a, false), nullptr);
    }
    ASSERT_EQ (Records (s, 1).size(), 2u);
    const int undo = s->GetUndoCount();
    hit.item = Records (s, 1)[1];
    const int erased = Records (s, 1)[1]->GetAlterId();
    DoCommandOnHit (13318, 0, hit);
    const auto left = Records (s, 1);
    ASSERT_EQ (left.size(), 1u);
    EXPECT_NE (left[0]->GetAlterId(), erased);
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (Records (s, 1).size(), 2u);
}

// The eraser on a measure item takes along the part-layout record of that item only.
TEST_F (PartLayoutEraseTest, ErasingAMeasureItemDeletesItsPartLayoutRecord)
{
    CScore* s = OpenBuilt (1, 4, 1);
    CTempo mark (9000, 3, false);
    mark.SetAlterId (3);
    CScoreItem* tempo = s->GetBar (1)->AddItem (&mark);
    ASSERT_NE (tempo, nullptr);
    CTempo other (12000, 3, false);
    other.SetAlterId (5);
    other.SetClock (960, false);
    ASSERT_NE (s->GetBar (1)->AddItem (&other), nullptr);
    // the added record may have moved the first: take it again by clock
    tempo = nullptr;
    ASSERT_TRUE (s->GetBar (1)->GetNextItem (tempo, TEMPO_OBJ));
    ASSERT_EQ (static_cast<CBarItem*> (tempo)->GetAlterId(), 3);
    for (const int id : { 3, 5 })
    {
        CItemAltered a;
        a.IBarItem (0, 0, 0);
        a.m_type = TEMPO_OBJ;
        a.SetAlterId (id);
        ASSERT_NE (s->GetTrkBar (0, 1)->InsertItem (&a, false), nullptr);
    }
    ASSERT_EQ (Records (s, 1).size(), 2u);
    hit.item = tempo;
    hit.bar = s->GetBar (1);
    DoCommandOnHit (13318, 0, hit);
    std::vector<int> left;
    for (CItemAltered* r : Records (s, 1))
        if (! r->IsDeleted())
            left.push_back (r->GetAlterId());
    EXPECT_EQ (left, std::vector<int> { 5 });
    CTaskRunner::Undo (*s);
    EXPECT_EQ (Records (s, 1).size(), 2u);
}
