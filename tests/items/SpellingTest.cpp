#include <gtest/gtest.h>
#include <vector>
#include "NoteFixture.h"
#include "../score/ScoreFixture.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"

namespace
{
// Notes on a treble staff whose key is given, in the first system's staff and track.
struct Spelling : ::testing::Test
{
    std::unique_ptr<CScore> score = MakeScore (1, 1);
    TNoteBar bar;

    void UseKey (int key)
    {
        CStaff* st = score->Lines()[0].GetStaff (0);
        st->SetKey (key);
        st->SetClef (0, 0);
    }
    // The notes' own track bar (outside the score) with the first system's staff and track.
    TRecordChain Records()
    {
        TRecordChain c;
        c.trkBar = &bar.tb;
        c.score = score.get();
        c.line = &score->Lines()[0];
        c.staff = c.line->GetStaff (0);
        c.track = c.line->GetTrack (0);
        return c;
    }
    CNote* Selected (int sPos, int pitch, int code = 0)
    {
        CNote* n = bar.Note ({ sPos }, true);
        n->GetHead (0)->pitch = (uint8_t) pitch;
        n->GetHead (0)->SetAccidental (code);
        n->SelectPart (0);
        return n;
    }
};
} // namespace

// What the user sees once the measure's accidental pass has run: the pass stores the key's
// alteration in a head that shows none.
TEST_F (Spelling, AccidentalsAreAbsoluteAndMinusOneTakesTheKey)
{
    UseKey (8); // G major
    CNote* n = Selected (-3, 65);
    n->SetHeadAccidental (Records(), 0, 2, false, false);
    EXPECT_EQ (n->GetHead (0)->pitch, 64);
    EXPECT_EQ (n->GetHead (0)->GetAccidental(), 2);
    EXPECT_TRUE (n->GetHead (0)->Has (CHead::kShowAcc)) << "F flat against the key's F sharp";
    n->SetHeadAccidental (Records(), 0, -1, false, false);
    EXPECT_EQ (n->GetHead (0)->pitch, 66);
    EXPECT_FALSE (n->GetHead (0)->Has (CHead::kShowAcc)) << "the key's F sharp shows nothing";
    EXPECT_FALSE (n->GetHead (0)->Has (CHead::kLockAcc));
    n->SetHeadAccidental (Records(), 0, 1, true, false);
    EXPECT_TRUE (n->GetHead (0)->Has (CHead::kLockAcc));
    EXPECT_TRUE (n->GetHead (0)->Has (CHead::kShowAcc)) << "a courtesy sharp always shows";
}

// A changed accidental is remembered for the rest of the measure: the later notes on the
// same step are shown again.
TEST_F (Spelling, ANewAccidentalChangesTheLaterNotesOfTheMeasure)
{
    UseKey (8);
    bar.Note ({ -3 }, true, 3, 0);
    bar.Note ({ -3 }, true, 3, 480);
    std::vector<CNote*> notes; // looked up once both are made: the second may move the first
    for (CScoreItem* it = nullptr; bar.tb.GetNextItem (it, NOTE_OBJ);)
        notes.push_back (static_cast<CNote*> (it));
    ASSERT_EQ (notes.size(), 2u);
    CNote* first = notes[0];
    CNote* later = notes[1];
    later->m_slot = 512;
    for (CNote* n : { first, later })
        n->GetHead (0)->pitch = 66;
    bar.tb.RedoAccidentals (Records().staff);
    ASSERT_FALSE (later->GetHead (0)->Has (CHead::kShowAcc));

    first->SetHeadAccidental (Records(), 0, 3, false, false); // F natural
    EXPECT_EQ (first->GetHead (0)->pitch, 65);
    EXPECT_TRUE (first->GetHead (0)->Has (CHead::kShowAcc));
    EXPECT_EQ (later->GetHead (0)->GetAccidental(), 1);
    EXPECT_TRUE (later->GetHead (0)->Has (CHead::kShowAcc)) << "the F sharp after the natural shows its sharp";

    first->SetHeadAccidental (Records(), 0, -1, false, false);
    EXPECT_FALSE (later->GetHead (0)->Has (CHead::kShowAcc)) << "back to the key: nothing to show";
}

// The notes' track bar stands in no system: the clef and key come from the staff of the records
// handed in, not from whichever staff is current.
TEST_F (Spelling, ATrackBarOutsideASystemTakesTheKeyOfTheStaffHandedIn)
{
    UseKey (8); // G major on the handed staff
    CNote* n = Selected (-3, 65);
    const auto other = MakeScore (1, 1); // C major
    n->SetHeadAccidental (Records(), 0, -1, false, false);
    EXPECT_EQ (n->GetHead (0)->pitch, 66) << "the handed staff's F sharp";
    EXPECT_FALSE (n->GetHead (0)->Has (CHead::kShowAcc));
}

TEST_F (Spelling, EnharmonicRespelling)
{
    UseKey (0);
    struct Case { int sPos, code, sPosAfter, codeAfter; };
    // C sharp -> D flat, B -> C flat, C double flat stays, D stays.
    for (auto c : { Case { -6, 1, -5, 2 }, Case { 0, 0, 1, 2 }, Case { -6, 5, -6, 5 }, Case { -5, 0, -5, 0 } })
    {
        CNote* n = Selected (c.sPos, 61, c.code);
        n->RespellInKey (Records());
        EXPECT_EQ (n->GetHead (0)->sPos, c.sPosAfter) << c.sPos << "/" << c.code;
        EXPECT_EQ (n->GetHead (0)->GetAccidental(), c.codeAfter) << c.sPos << "/" << c.code;
    }
}

TEST_F (Spelling, TranspositionModes)
{
    UseKey (0);
    CNote* top = Selected (10, 126);
    top->TransposeBy (Records(), 2, 2, false);
    EXPECT_EQ (top->GetHead (0)->pitch, 126);

    CNote* d = Selected (-6, 60);
    d->TransposeBy (Records(), 1, 1, false);
    EXPECT_EQ (d->GetHead (0)->sPos, -5);
    EXPECT_EQ (d->GetHead (0)->pitch, 62);

    CNote* c = Selected (-6, 60);
    c->TransposeBy (Records(), 4, 0, false); // a major second
    EXPECT_EQ (c->GetHead (0)->sPos, -5);
    EXPECT_EQ (c->GetHead (0)->pitch, 62);
    EXPECT_EQ (c->GetHead (0)->GetAccidental(), 0);

    CNote* low = Selected (-6, 1);
    low->TransposeBy (Records(), -12, 0, false); // down a fifth would leave the MIDI range
    EXPECT_EQ (low->GetHead (0)->pitch, 1);
    EXPECT_EQ (low->GetHead (0)->sPos, -6);

    CNote* e = Selected (-6, 60);
    e->TransposeBy (Records(), 3, 2, false);
    EXPECT_EQ (e->GetHead (0)->pitch, 63);
    EXPECT_EQ (e->GetHead (0)->sPos, -4);
    EXPECT_EQ (e->GetHead (0)->GetAccidental(), 2);
}

TEST_F (Spelling, StepPitchStaysInRange)
{
    UseKey (0);
    CNote* n = Selected (-6, 60);
    Records().track->m_rangeLow = 60;
    Records().track->m_rangeHigh = 61;
    EXPECT_FALSE (n->StepPitch (Records().track, 0, 0, 0, false, true));
    EXPECT_TRUE (n->StepPitch (Records().track, 0, 0, 0, true, true));
    EXPECT_EQ (n->GetHead (0)->pitch, 61);
    EXPECT_EQ (n->GetHead (0)->GetAccidental(), 1);
    EXPECT_FALSE (n->StepPitch (Records().track, 0, 0, 0, true, false));
}
