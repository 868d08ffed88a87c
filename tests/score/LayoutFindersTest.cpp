#include <gtest/gtest.h>
#include <set>
#include <cstring>
#include "app/TEngraverSettings.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "score/CTrkBar.h"
#include "LayoutItems.h"
#include "ScoreFixture.h"

namespace
{
CRawNote* AddNote (CTrkBar* tb, int voice, int slot, int sPos, int pitch, uint32_t headFlags = 0)
{
    return AddLayoutNote (tb, voice, slot, slot, sPos, pitch, headFlags);
}

// A spanner record of `status` with its common block: start and end positions, end bar
// offset and end slot, tied pitch.
CBarItem* AddSpanner (CTrkBar* tb, int status, int voice, int slot, int startSPos, int endSPos, int endBar, int endSlot, int pitch = 0)
{
    auto* s = static_cast<CBarItem*> (tb->CreateItem (status, slot));
    s->IBarItem (voice, slot, slot);
    uint8_t* b = s->Bytes();
    std::memset (b + kBarItemHeaderSize, 0, (size_t) (s->GetLength() - kBarItemHeaderSize));
    const int16_t f[] = { (int16_t) (pitch << 9), (int16_t) startSPos, (int16_t) endSPos, (int16_t) endBar, (int16_t) endSlot };
    std::memcpy (b + 20, f, sizeof f);
    return s;
}

int16_t EndBarOffset (const CBarItem* s)
{
    int16_t v;
    std::memcpy (&v, s->Bytes() + 26, 2);
    return v;
}

struct FinderTest : ::testing::Test
{
    void SetUp() override
    {
        score = MakeScore (1, 6);
    }
    CTrkBar* Bar (int i) { return score->GetTrkBar (0, i); }
    std::unique_ptr<CScore> score;
};
} // namespace

TEST_F (FinderTest, TieAcrossABarLineIsFoundFromBothEnds)
{
    AddNote (Bar (4), 0, 900, 2, 64, CHead::kTieOut);
    CBarItem* tie = AddSpanner (Bar (4), TIE_OBJ, 0, 900, 2, 2, 1, 0, 64);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (Bar (4)->GetNextItem (it, NOTE_OBJ)); // the tie went in before the note
    auto* from = static_cast<CRawNote*> (it);
    // a chord in measure 5: the tied head is the second
    CRawNote* to = AddNote (Bar (5), 0, 0, -3, 55);
    to = static_cast<CRawNote*> (Bar (5)->ResizeItem (to, 16));
    ASSERT_NE (to, nullptr);
    to->m_numParts = 2;
    *to->GetHead (1) = CHead {};
    to->GetHead (1)->sPos = 2;
    to->GetHead (1)->pitch = 64;
    to->GetHead (1)->flags = CHead::kTieIn;

    CTrkBar* where = nullptr;
    EXPECT_EQ (Bar (5)->FindTieTo (to, 1, &where), tie);
    EXPECT_EQ (where, Bar (4));
    // a head of another pitch has no tie arriving, and a miss leaves the bar as it was
    where = Bar (0);
    EXPECT_EQ (Bar (5)->FindTieTo (to, 0, &where), nullptr);
    EXPECT_EQ (where, Bar (0));

    int part = -1;
    where = nullptr;
    EXPECT_EQ (Bar (4)->FindTieNote (tie, &part, false, &where), to);
    EXPECT_EQ (part, 1);
    EXPECT_EQ (where, Bar (5));
    // the tied notes come with the bar they lie in, not the tie's
    part = 0;
    where = nullptr;
    EXPECT_EQ (Bar (4)->GetTiedNoteAfter (from, &part, &where), to);
    EXPECT_EQ (part, 1);
    EXPECT_EQ (where, Bar (5));
    part = 1;
    where = nullptr;
    EXPECT_EQ (Bar (5)->GetTiedNoteBefore (to, &part, &where), from);
    EXPECT_EQ (part, 0);
    EXPECT_EQ (where, Bar (4));
}

TEST_F (FinderTest, TieStartIsLookedForInItsMeasureAndTheOneBeforeOnly)
{
    // the start note two measures back is out of reach; one measure back is found
    AddNote (Bar (1), 0, 500, 0, 60, CHead::kTieOut);
    CBarItem* tie = AddSpanner (Bar (3), TIE_OBJ, 0, 500, 0, 0, 0, 600, 60);
    int part = -1;
    EXPECT_EQ (Bar (3)->FindTieNote (tie, &part, true), nullptr);
    CRawNote* before = AddNote (Bar (2), 0, 500, 0, 60, CHead::kTieOut);
    tie = nullptr;
    for (CScoreItem* it = nullptr; Bar (3)->GetNextItem (it, TIE_OBJ);)
        tie = static_cast<CBarItem*> (it);
    ASSERT_NE (tie, nullptr);
    CTrkBar* where = nullptr;
    EXPECT_EQ (Bar (3)->FindTieNote (tie, &part, true, &where), before);
    EXPECT_EQ (where, Bar (2));
}

TEST_F (FinderTest, SlurEndingInAnotherVoiceNeedsTheRetry)
{
    AddSpanner (Bar (1), SLUR_OBJ, 0, 100, 0, 0, 1, 300);
    CRawNote* end = AddNote (Bar (2), 1, 300, 0, 60);
    end->SetStartSlur (true);
    EXPECT_EQ (Bar (2)->FindSpannerEndingAt (end, SLUR_OBJ, false), nullptr);
    CTrkBar* where = nullptr;
    CBarItem* slur = Bar (2)->FindSpannerEndingAt (end, SLUR_OBJ, true, &where);
    ASSERT_NE (slur, nullptr);
    EXPECT_EQ (where, Bar (1));
    // the repair keeps a flag whose slur exists and drops one whose slur is gone
    Bar (2)->RepairLinks (end);
    EXPECT_TRUE (end->HasStartSlur());
    slur->m_flags |= CBarItem::kDeleted;
    Bar (2)->RepairLinks (end);
    EXPECT_FALSE (end->HasStartSlur());
}

TEST_F (FinderTest, TwoSlursStartingAtANoteAreBothCollected)
{
    CRawNote* n = AddNote (Bar (0), 0, 200, 0, 60);
    n->SetEndSlur (true);
    CBarItem* a = AddSpanner (Bar (0), SLUR_OBJ, 0, 200, 0, 0, 0, 600);
    CBarItem* b = AddSpanner (Bar (0), SLUR_OBJ, 0, 200, 0, 0, 1, 100);
    AddSpanner (Bar (0), SLUR_OBJ, 1, 200, 0, 0, 0, 600); // another voice
    n = nullptr;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, NOTE_OBJ);)
        n = static_cast<CRawNote*> (it);
    a = b = nullptr;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, SLUR_OBJ);)
        if (static_cast<CBarItem*> (it)->GetVoice() == 0)
            (a == nullptr ? a : b) = static_cast<CBarItem*> (it);
    const auto out = Bar (0)->GetLinkedItems (n, 3);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0], a);
    EXPECT_EQ (out[1], b);
    EXPECT_FALSE (a->IsDeleted());
    EXPECT_FALSE (b->IsDeleted());
}

TEST_F (FinderTest, EveryOneOfManySlursAtANoteIsCollected)
{
    // more than the fixed lists callers used to pass
    constexpr int kSlurs = 150;
    AddNote (Bar (0), 0, 200, 0, 60)->SetEndSlur (true);
    for (int i = 0; i < kSlurs; ++i)
        AddSpanner (Bar (0), SLUR_OBJ, 0, 200, 0, 0, 0, 300 + i);
    CRawNote* n = nullptr;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, NOTE_OBJ);)
        n = static_cast<CRawNote*> (it);
    ASSERT_NE (n, nullptr);
    const auto out = Bar (0)->GetLinkedItems (n, 3);
    ASSERT_EQ ((int) out.size(), kSlurs);
    std::set<int> ends;
    for (CBarItem* slur : out)
    {
        EXPECT_FALSE (slur->IsDeleted()) << "every found slur is shown again";
        ends.insert (slur->GetEndSlot());
    }
    EXPECT_EQ ((int) ends.size(), kSlurs) << "each slur once";
    EXPECT_TRUE (Bar (0)->GetLinkedItems (n, 10).empty());
}

// An end past the last measure is looked for in the last one; the record keeps its end (the
// finders run while drawing, which stores nothing).
TEST_F (FinderTest, EndPastTheLastMeasureIsFoundInTheLastOne)
{
    CBarItem* slur = AddSpanner (Bar (4), SLUR_OBJ, 0, 100, 0, 0, 9, 300);
    CRawNote* end = AddNote (Bar (5), 0, 300, 0, 60);
    end->SetStartSlur (true);
    CTrkBar* where = nullptr;
    EXPECT_EQ (Bar (4)->FindEndNote (slur, &where), end);
    EXPECT_EQ (EndBarOffset (slur), 9);
    EXPECT_EQ (where, Bar (5));
}

TEST_F (FinderTest, BendAndSlideLinks)
{
    CRawNote* n = AddNote (Bar (0), 0, 100, 4, 67);
    CBarItem* bend = AddSpanner (Bar (0), BEND_OBJ, 0, 100, 4, 6, 0, 400);
    CRawNote* m = AddNote (Bar (0), 0, 400, 6, 69);
    n = m = nullptr;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, NOTE_OBJ);)
        (n == nullptr ? n : m) = static_cast<CRawNote*> (it);
    bend = nullptr;
    Bar (0)->GetNextItem (reinterpret_cast<CScoreItem*&> (bend), BEND_OBJ);
    EXPECT_EQ (Bar (0)->FindBendFrom (n, 0), bend);
    EXPECT_EQ (Bar (0)->FindBendTo (m, ALL_PARTS), bend);
    EXPECT_EQ (Bar (0)->FindSlideTo (m, 0), nullptr); // a plain bend is no slide
    bend->Bytes()[40] = 32;
    EXPECT_EQ (Bar (0)->FindSlideFrom (n, 0), bend);
    EXPECT_EQ (Bar (0)->FindBendFrom (m, 0), nullptr);
}

// Turning a note into a rest deletes the glissando leaving it in its measure, also when another
// glissando arrives at the note from the measure before (that one is left to its own measure).
TEST_F (FinderTest, NotesToRestsDeletesTheGlissandoLeavingTheNote)
{
    AddSpanner (Bar (1), GLISSANDO_OBJ, 0, 300, 2, 4, 1, 100);
    AddNote (Bar (2), 0, 100, 4, 67, CHead::kGlissIn | CHead::kGlissOut);
    AddSpanner (Bar (2), GLISSANDO_OBJ, 0, 100, 4, 6, 1, 200);
    auto live = [&] (int bar) {
        int count = 0;
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, GLISSANDO_OBJ);)
            ++count;
        return count;
    };
    ASSERT_EQ (live (1), 1);
    ASSERT_EQ (live (2), 1);
    CScoreItem* note = nullptr;
    ASSERT_TRUE (Bar (2)->GetNextItem (note, NOTE_OBJ));
    auto* n = static_cast<CRawNote*> (note);
    ASSERT_NE (Bar (2)->FindGlissandoTo (n, 0), nullptr);
    ASSERT_NE (Bar (2)->FindGlissandoFrom (n, 0), nullptr);

    ASSERT_NE (Bar (2)->NotesToRests (static_cast<CNote*> (n), 480), nullptr);
    EXPECT_EQ (live (2), 0);
    EXPECT_EQ (live (1), 1);
}
