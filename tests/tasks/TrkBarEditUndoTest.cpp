// Edits of the track-bar passes (rests, accidentals, notes across a bar line) undone through
// their task to the bytes they started from.
#include <iterator>
#include "commands/ProgramLayoutContext.h"
#include "TrkBarUndoCheck.h"
#include "../score/TrkBarAccidentals.h"
#include "../score/TrkBarRests.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CHairpin.h"
#include "items/CPitchUtil.h"
#include "items/CRest.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CTrack.h"
#include "score/TLayoutContext.h"
#include "score/TVoiceRange.h"

namespace
{
using Rests = TrkBarPassTest;
using Repair = TrkBarPassTest;
using Accidentals = TrkBarPassTest;
using Across = TrkBarPassTest;
} // namespace

// The quarter takes clocks 0 to 480 of the 1920 in the measure, leaving 1440. That gap is split at
// the middle of the measure: a quarter rest (index 3) at 480, then a half rest (index 2) at 960.
TEST_F (Rests, QuarterInFourFourGetsAQuarterAndAHalfRest)
{
    Note (0, 0, 0, 71);
    // The check is set up after the notes are in place and before the edit, so the undo has to
    // come back to this state and not to an empty measure. The two numbers are the first and last
    // measure it covers.
    UndoCheck undo (*this, 0, 0);
    ASSERT_TRUE (Bar (0)->FillGaps (ProgramLayoutContext (Bar (0)->m_pScore), { 0, 0 }, 0, false, true, 32767));
    ExpectRests (Bar (0), { { 480, 3, 0 }, { 960, 2, 0 } });
    undo.Verify();
}

TEST_F (Rests, RestsAfterTheInsertionAreReplaced)
{
    Note (0, 0, 0, 71);
    Bar (0)->FillGaps (ProgramLayoutContext (Bar (0)->m_pScore), { 0, 0 }, 0, false, false, 32767);
    ExpectRests (Bar (0), { { 480, 3, 0 }, { 960, 2, 0 } });
    // The half note runs from 480 to 1440, over the quarter rest at 480 and the first half of the
    // rest at 960.
    Note (0, 480, 0, 71, 0, 0, 2); // a half note where the rests were
    UndoCheck undo (*this, 0, 0);
    // 479 is the last clock before the half note, so both old rests lie after it and are taken
    // out. Only 1440 to 1920 is still open, which gives a single quarter rest.
    ASSERT_TRUE (Bar (0)->FillGaps (ProgramLayoutContext (Bar (0)->m_pScore), { 0, 0 }, 479, false, false, 32767));
    ExpectRests (Bar (0), { { 1440, 3, 0 } });
    undo.Verify();
}

TEST_F (Repair, TwoVoicesGetOppositeStemsAndTheirTiesFollow)
{
    // Both stems start the wrong way round, the upper voice down and the lower voice up, so the
    // pass has to turn each of them.
    CNote* high = Note (0, 0, 4, 77, 0, 0);
    high->SetStemUp (false);
    Note (0, 0, -4, 64, CHead::kTieOut, 1)->SetStemUp (true);
    // The tie belongs to voice 1, the voice of the note with kTieOut. When that stem turns down,
    // the tie has to move from above to below.
    auto* tie = static_cast<CTie*> (Bar (0)->CreateItem (TIE_OBJ, 0));
    tie->IBarItem (1, 0, 0);
    tie->m_height = 100; // above, as for an up stem
    UndoCheck undo (*this, 0, 0);
    Bar (0)->RedoStems (LayoutContextOf (Bar (0)->m_pScore, gArtist, {}), 0, false);
    const auto n = Notes (0);
    // With two voices at the same clock, voice 0 gets stems up and voice 1 stems down.
    for (CNote* note : n)
        EXPECT_EQ (note->StemIsUp(), note->GetVoice() == 0) << "voice " << note->GetVoice();
    CScoreItem* it = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextItem (it, TIE_OBJ));
    EXPECT_FALSE (static_cast<CTie*> (it)->IsAbove());
    undo.Verify();
}

TEST_F (Accidentals, NaturalSharpNaturalInGMajorAllShow)
{
    SystemStaff()->SetKey (8);
    // Position -3 is the F line, sharp in this key. Pitch 65 therefore needs a natural (code 3),
    // and 66 after it needs a sharp (code 1) although the key already has one, because an
    // accidental holds for the rest of the measure.
    Note (0, 0, -3, 65);
    Note (0, 480, -3, 66);
    Note (0, 960, -3, 65);
    Note (0, 1440, -3, 66, CHead::kShowAcc, 0); // the key's F sharp after a natural
    UndoCheck undo (*this, 0, 0);
    Bar (0)->RedoAccidentals();
    const auto n = Notes (0);
    const Shown expected[] = { { 3, true }, { 1, true }, { 3, true }, { 1, true } };
    // The sizes must agree before the loop, which indexes expected by the number of notes found.
    ASSERT_EQ (n.size(), std::size (expected));
    for (size_t i = 0; i < n.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (Head (n[i]).code, expected[i].code);
        EXPECT_EQ (Head (n[i]).shown, expected[i].shown);
    }
    undo.Verify();
}

TEST_F (Accidentals, KeySignatureReplacesALaterKeyChangeAndRespells)
{
    MakeBars (22);
    // The old change at measure 15 lies inside the range given to the new key, and the bar line
    // type set on measure 14 belongs to it; both have to go.
    KeySig (15, 9);
    score->GetBar (14)->SetRightType (1);
    // Measures 12 to 20 fall within the last measure passed to AddKeySig, which is 20. Measure 21
    // is the first one beyond it.
    for (int b : { 12, 15, 18, 20, 21 })
        Note (b, 0, -3, 66); // F sharp
    UndoCheck undo (*this, 10, 21, { 14 });
    ASSERT_TRUE (Bar (10)->AddKeySig (ProgramLayoutContext (Bar (10)->m_pScore), 0, 20, 2, false, 0, false, 0, false, false, 0));

    CKeySig* k = nullptr;
    int clef = 0, key = 0;
    Bar (10)->FindClefAndKey (0, 0, &clef, &key, &k);
    EXPECT_EQ (key, 2);
    // Measure 16 would still report key 9 if the change one measure earlier had survived.
    Bar (16)->FindClefAndKey (0, 0, &clef, &key, nullptr);
    EXPECT_EQ (key, 2); // the change in measure 15 is gone
    EXPECT_EQ (score->GetBar (14)->GetRightType(), 0);
    for (int b : { 12, 15, 18, 20 })
    {
        SCOPED_TRACE (b);
        ASSERT_EQ (Notes (b).size(), 1u);
        const CHead* h = Notes (b)[0]->GetHead (0);
        EXPECT_EQ (h->pitch, 66);
        // The spelling itself is left open: whatever position and accidental the pass chose must
        // sound as 66 again when read in key 2.
        EXPECT_EQ (CRawNote::PitchFromSPos (h->sPos, h->GetAccidental(), 0, 2), 66);
        EXPECT_TRUE (h->Has (CHead::kShowAcc));
    }
    // past lastBar nothing is respelled
    EXPECT_EQ (Notes (21)[0]->GetHead (0)->sPos, -3);
    undo.Verify();
}

TEST_F (Accidentals, ClefChangeMovesHeadsUpToTheNextClef)
{
    // The bass clef stands between the two notes of measure 0, and the treble clef between those
    // of measure 1. The notes are all written at position -2, which is G (67) in treble.
    Clef (0, 500, 1); // bass from mid-measure 0
    Note (0, 0, -2, 67);
    Note (0, 1000, -2, 67);
    Note (1, 0, -2, 67);
    Clef (1, 500, 0);
    Note (1, 1200, -2, 67);
    Note (2, 0, -2, 67);
    UndoCheck undo (*this, 0, 2);
    // Work starts at the bass clef and runs over the bar line until the next clef. Only the second
    // note of measure 0 and the first of measure 1 are in that stretch.
    Bar (0)->ApplyClef (ProgramLayoutContext (Bar (0)->m_pScore), 500, 0, 0);
    const int bassG = gPitchUtil.PitchToSPos (67, 1, 0);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->sPos, -2);
    EXPECT_EQ (Notes (0)[1]->GetHead (0)->sPos, bassG);
    EXPECT_EQ (Notes (1)[0]->GetHead (0)->sPos, bassG);
    EXPECT_EQ (Notes (1)[1]->GetHead (0)->sPos, -2); // after the treble clef again
    EXPECT_EQ (Notes (2)[0]->GetHead (0)->sPos, -2);
    // A clef change moves heads on the staff but must never change what they sound.
    for (int b = 0; b < 2; ++b)
    {
        ASSERT_EQ (Notes (b).size(), 2u);
        for (CNote* n : Notes (b))
            EXPECT_EQ (n->GetHead (0)->pitch, 67);
    }
    undo.Verify();
}

TEST_F (Across, HalfAtBeatFourBecomesTiedQuarters)
{
    // A half note starting at 1440 would end at 2400, which is 480 past the bar line at 1920. It
    // is therefore cut into 480 in this measure and 480 in the next.
    CNote* n = Note (0, 1440, -3, 66, CHead::kShowAcc, 0, 2);
    n->GetHead (0)->SetAccidental (1);
    n->GetHead (0)->clocks = 960;
    ASSERT_TRUE (Bar (0)->FillGaps (ProgramLayoutContext (Bar (0)->m_pScore), { 0, 0 }, 0, false, false, 32767)); // the rest before it keeps its clock
    UndoCheck undo (*this, 0, 1);
    ASSERT_TRUE (Bar (0)->AddNoteAcrossBars (LayoutContextOf (Bar (0)->m_pScore, gArtist, {}), Notes (0)[0]));
    CNote* a = Notes (0)[0];
    EXPECT_EQ (a->GetClock(), 1440);
    EXPECT_EQ (a->GetNoteIndex(), 3);
    EXPECT_TRUE (a->GetHead (0)->Has (CHead::kTieOut));
    ASSERT_EQ (Notes (1).size(), 1u);
    CNote* b = Notes (1)[0];
    EXPECT_EQ (b->GetClock(), 0);
    EXPECT_EQ (b->GetNoteIndex(), 3);
    EXPECT_TRUE (b->GetHead (0)->Has (CHead::kTieIn));
    // The sharp carries over with the tie, so the second quarter does not show it again.
    EXPECT_FALSE (b->GetHead (0)->Has (CHead::kShowAcc));
    CScoreItem* tie = nullptr;
    EXPECT_TRUE (Bar (0)->GetNextItem (tie, TIE_OBJ));
    undo.Verify();
}

TEST_F (Across, PastedQuarterJoinsTheChordRespelledAndAHalfFindsANewVoice)
{
    SystemStaff()->SetKey (8);
    Note (0, 0, 0, 71);
    Note (0, 480, 0, 71);
    UndoCheck undo (*this, 0, 0);
    // The source notes are made in measure 3, outside the single measure the undo check covers, so
    // creating them after the check does not disturb it.
    CNote* pasted = Note (3, 0, 5, 65); // F natural written wrongly, respelled for G major
    // The quarter already at 480 has the same value, so the pasted head joins it. F natural in G
    // major comes out with accidental 3, whatever position it was written at.
    CNote* joined = Bar (0)->MergeNote (pasted, 480, 0, gArtist);
    ASSERT_NE (joined, nullptr);
    EXPECT_EQ (joined->m_numParts, 2);
    EXPECT_EQ (joined->GetHead (1)->pitch, 65);
    EXPECT_EQ (joined->GetHead (1)->GetAccidental(), 3);
    EXPECT_FALSE (joined->GetHead (1)->Has (CHead::kTieOut));
    CNote* half = Note (3, 0, 2, 76, 0, 0, 2);
    // The voice is given as -1 here, which leaves the choice to MergeNote. The half lands in voice
    // 1 even though voice 0 has no note from 960 on.
    CNote* fresh = Bar (0)->MergeNote (half, 960, -1, gArtist);
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (fresh->GetVoice(), 1);
    // Two quarters and the half: the joined head added no note of its own.
    EXPECT_EQ (Notes (0).size(), 3u);
    undo.Verify();
}
