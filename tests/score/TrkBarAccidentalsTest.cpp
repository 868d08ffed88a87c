#include <iterator>
#include "TrkBarPassFixture.h"
#include "items/CPitchUtil.h"
#include "score/CBar.h"
#include "score/CTrack.h"

namespace
{
using Accidentals = TrkBarPassTest;

struct Shown
{
    int code;
    bool shown;
};

Shown Head (CNote* n, int part = 0) { return { n->GetHead (part)->GetAccidental(), n->GetHead (part)->Has (CHead::kShowAcc) }; }
} // namespace

TEST_F (Accidentals, NaturalSharpNaturalInGMajorAllShow)
{
    SystemStaff()->SetKey (8);
    Note (0, 0, -3, 65);
    Note (0, 480, -3, 66);
    Note (0, 960, -3, 65);
    Note (0, 1440, -3, 66, CHead::kShowAcc, 0); // the key's F sharp after a natural
    UndoCheck undo (*this, 0, 0);
    Bar (0)->RedoAccidentals();
    const auto n = Notes (0);
    const Shown expected[] = { { 3, true }, { 1, true }, { 3, true }, { 1, true } };
    ASSERT_EQ (n.size(), std::size (expected));
    for (size_t i = 0; i < n.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (Head (n[i]).code, expected[i].code);
        EXPECT_EQ (Head (n[i]).shown, expected[i].shown);
    }
    undo.Verify();
}

TEST_F (Accidentals, TiedInHeadShowsNothingAndLeavesTheStepUnseen)
{
    Note (0, 0, 1, 73, CHead::kTieIn);
    Note (0, 480, 1, 73);
    Note (0, 960, 1, 73);
    Bar (0)->RedoAccidentals();
    const auto n = Notes (0);
    EXPECT_EQ (Head (n[0]).code, 1);
    EXPECT_FALSE (Head (n[0]).shown);
    EXPECT_EQ (Head (n[1]).code, 1);
    EXPECT_TRUE (Head (n[1]).shown);
    EXPECT_FALSE (Head (n[2]).shown); // the sharp is in force now
}

TEST_F (Accidentals, LockedAccidentalAlwaysShows)
{
    SystemStaff()->SetKey (8);
    Note (0, 0, -3, 66, CHead::kLockAcc);
    Note (0, 480, 1, 72, CHead::kLockAcc); // no code of its own: a natural
    Bar (0)->RedoAccidentals();
    const auto n = Notes (0);
    EXPECT_EQ (Head (n[0]).code, 1);
    EXPECT_TRUE (Head (n[0]).shown);
    EXPECT_EQ (Head (n[1]).code, 3);
    EXPECT_TRUE (Head (n[1]).shown);
}

TEST_F (Accidentals, AtonalMeasureShowsEveryChange)
{
    Bar (0)->m_bAtonal = 1;
    SystemStaff()->SetKey (8);
    Note (0, 0, -3, 66); // F sharp although the key has it
    Note (0, 480, -3, 66);
    Note (0, 960, -3, 65);
    Bar (0)->RedoAccidentals();
    const auto n = Notes (0);
    EXPECT_TRUE (Head (n[0]).shown);
    EXPECT_FALSE (Head (n[1]).shown);
    EXPECT_EQ (Head (n[2]).code, 3);
    EXPECT_TRUE (Head (n[2]).shown);
}

TEST_F (Accidentals, ClefAndKeyInForceFollowTheMeasures)
{
    SystemStaff()->SetKey (2);
    KeySig (1, 9);
    Clef (2, 500, 1);
    int clef = -1, key = -1;
    CKeySig* found = nullptr;
    Bar (2)->FindClefAndKey (499, 0, &clef, &key, &found);
    EXPECT_EQ (clef, 0);
    EXPECT_EQ (key, 9);
    ASSERT_NE (found, nullptr);
    Bar (2)->FindClefAndKey (500, 0, &clef, &key, nullptr);
    EXPECT_EQ (clef, 1); // an item at the slot counts
    Bar (2)->FindClefAndKey (500, 1, &clef, &key, nullptr);
    EXPECT_EQ (clef, SystemStaff()->GetClef (1)); // a clef holds for its own sub-staff only
    Bar (0)->FindClefAndKey (1023, 0, &clef, &key, nullptr);
    EXPECT_EQ (key, 2);
}

TEST_F (Accidentals, EnteredPitchIsSpelledInTheKeyAtTheNote)
{
    KeySig (1, 9); // D major from the second measure of a C major system
    CNote* n = Note (2, 0, -1, 69);
    n->SelectPart (0);
    Bar (2)->LinkChain();
    n->TransposeBy (1, 2, false);
    EXPECT_EQ (n->GetHead (0)->pitch, 70);
    EXPECT_EQ (n->GetHead (0)->sPos, -1); // A sharp, not B flat
    EXPECT_EQ (n->GetHead (0)->GetAccidental(), 1);
}

TEST_F (Accidentals, KeySignatureReplacesALaterKeyChangeAndRespells)
{
    MakeBars (22);
    KeySig (15, 9);
    score->GetBar (14)->SetRightType (1);
    for (int b : { 12, 15, 18, 20, 21 })
        Note (b, 0, -3, 66); // F sharp
    UndoCheck undo (*this, 10, 21, { 14 });
    ASSERT_TRUE (Bar (10)->AddKeySig (0, 20, 2, false, 0, false, 0, false, false, 0));

    CKeySig* k = nullptr;
    int clef = 0, key = 0;
    Bar (10)->FindClefAndKey (0, 0, &clef, &key, &k);
    EXPECT_EQ (key, 2);
    Bar (16)->FindClefAndKey (0, 0, &clef, &key, nullptr);
    EXPECT_EQ (key, 2); // the change in measure 15 is gone
    EXPECT_EQ (score->GetBar (14)->GetRightType(), 0);
    for (int b : { 12, 15, 18, 20 })
    {
        SCOPED_TRACE (b);
        ASSERT_EQ (Notes (b).size(), 1u);
        const CHead* h = Notes (b)[0]->GetHead (0);
        EXPECT_EQ (h->pitch, 66);
        EXPECT_EQ (CRawNote::PitchFromSPos (h->sPos, h->GetAccidental(), 0, 2), 66);
        EXPECT_TRUE (h->Has (CHead::kShowAcc));
    }
    // past lastBar nothing is respelled
    EXPECT_EQ (Notes (21)[0]->GetHead (0)->sPos, -3);
    undo.Verify();
}

TEST_F (Accidentals, ClefChangeMovesHeadsUpToTheNextClef)
{
    Clef (0, 500, 1); // bass from mid-measure 0
    Note (0, 0, -2, 67);
    Note (0, 1000, -2, 67);
    Note (1, 0, -2, 67);
    Clef (1, 500, 0);
    Note (1, 1200, -2, 67);
    Note (2, 0, -2, 67);
    UndoCheck undo (*this, 0, 2);
    Bar (0)->ApplyClef (500, 0, 0);
    const int bassG = gPitchUtil.PitchToSPos (67, 1, 0);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->sPos, -2);
    EXPECT_EQ (Notes (0)[1]->GetHead (0)->sPos, bassG);
    EXPECT_EQ (Notes (1)[0]->GetHead (0)->sPos, bassG);
    EXPECT_EQ (Notes (1)[1]->GetHead (0)->sPos, -2); // after the treble clef again
    EXPECT_EQ (Notes (2)[0]->GetHead (0)->sPos, -2);
    for (int b = 0; b < 2; ++b)
    {
        ASSERT_EQ (Notes (b).size(), 2u);
        for (CNote* n : Notes (b))
            EXPECT_EQ (n->GetHead (0)->pitch, 67);
    }
    undo.Verify();
}

TEST_F (Accidentals, PercussionAndTablatureTakeNoKeySignature)
{
    score->Tracks()[0].m_trackType = 3;
    EXPECT_TRUE (Bar (1)->AddKeySig (0, 3, 9, false, 0, false, 0, false, false, 0));
    CScoreItem* it = nullptr;
    EXPECT_FALSE (Bar (1)->GetNextItem (it, KEYSIG_OBJ));
}

// A measure holding more notes than a fixed list of 512 would: the last ones are spelled too.
TEST_F (Accidentals, EveryNoteOfAVeryFullMeasureIsSpelled)
{
    SystemStaff()->SetKey (8);
    constexpr int kNotes = 600;
    for (int i = 0; i < kNotes; ++i)
        Note (0, i * 3, -3, i % 2 == 0 ? 65 : 66);
    Bar (0)->RedoAccidentals();
    const auto n = Notes (0);
    ASSERT_EQ (n.size(), (size_t) kNotes);
    for (size_t i = 0; i < n.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (Head (n[i]).code, i % 2 == 0 ? 3 : 1);
        EXPECT_TRUE (Head (n[i]).shown);
    }
}
