#include <gtest/gtest.h>
#include "NoteTaskFixture.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CAutoBeam.h"
#include "score/TLayoutContext.h"

namespace
{
struct DurationBeamRepairTest : NoteTaskTest
{
    void SetUp() override
    {
        NoteTaskTest::SetUp();
        keptPrefs = gPrefs;
    }
    void TearDown() override
    {
        gPrefs = keptPrefs;
        NoteTaskTest::TearDown();
    }
    TPreferences keptPrefs {};
};
} // namespace

// A note taken out of a beam by Change Note Value breaks the beam; the notes it held are drawn
// with their own flags again instead of stems waiting for a beam that is gone.
TEST_F (DurationBeamRepairTest, ChangeNoteValueRepairsTheBeamItsNoteLeft)
{
    gPrefs.m_bAutoBeam = 0;
    gPrefs.m_bAutoRests = 0;
    Eighths (0, { 0, 240, 480, 720 });
    CAutoBeam beamer;
    beamer.Init (LayoutContextOf (score.get(), gArtist, {}), Bar (0), false, 0, false);
    for (CNote* n : Notes (0))
        beamer.AddCandidate (n, Bar (0));
    ASSERT_TRUE (beamer.MakeBeams (nullptr));
    ASSERT_EQ (Items<CBeam> (0, BEAM_OBJ).size(), 1u);
    Select (Notes (0)[1], 0, 0);

    Run (20483, "Change Note Value"); // quarter

    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes[1]->GetNoteIndex(), 3);
    EXPECT_TRUE (Items<CBeam> (0, BEAM_OBJ).empty());
    for (CNote* n : notes)
        EXPECT_FALSE (n->HasBeam()) << "note at " << n->GetClock();
}
