#include <iterator>
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"
#include "TrkBarAccidentals.h"
#include "items/CPitchUtil.h"
#include "score/CBar.h"
#include "score/CTrack.h"
#include "score/TRecordChain.h"

namespace
{
using Accidentals = TrkBarPassTest;
} // namespace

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
    n->TransposeBy (ChainOf (*Bar (2)), 1, 2, false);
    EXPECT_EQ (n->GetHead (0)->pitch, 70);
    EXPECT_EQ (n->GetHead (0)->sPos, -1); // A sharp, not B flat
    EXPECT_EQ (n->GetHead (0)->GetAccidental(), 1);
}

// The measure handed to the transposition decides the key, whichever measure the current
// records were last set for.
TEST_F (Accidentals, TranspositionSpellsInTheKeyOfTheMeasureItIsGiven)
{
    KeySig (1, 9);
    CNote* n = Note (2, 0, -1, 69);
    n->SelectPart (0);
    n->TransposeBy (ChainOf (*Bar (2)), 1, 2, false);
    EXPECT_EQ (n->GetHead (0)->sPos, -1);
    EXPECT_EQ (n->GetHead (0)->GetAccidental(), 1);
}

TEST_F (Accidentals, PercussionAndTablatureTakeNoKeySignature)
{
    score->Tracks()[0].m_trackType = 3;
    EXPECT_TRUE (Bar (1)->AddKeySig (LayoutContextOf (Bar (1)->m_pScore, &gScreenArtist, {}), 0, 3, 9, false, 0, false, 0, false, false, 0));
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
