// The eraser on a measure's part-layout record: the record of the main score is looked up again
// and deleted, as one undo step.
#include "StructureFixture.h"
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
        CItemAltered a;
        a.IBarItem (0, 0, 0);
        a.m_type = TEXT_OBJ;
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
