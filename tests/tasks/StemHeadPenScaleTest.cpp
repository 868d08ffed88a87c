/*
 * Checks the commands that change how selected notes and graphics look, from hidden stems and head
 * shapes to pen width and scaling. A test fills a measure through the base fixture, selects items,
 * sends a command number and then fetches the items afresh, so that no pointer from before the
 * command is trusted. The palette tool, the stem height and the scale percentage are statics
 * outside the score, which the fixture puts back after a test. Commands with a dialog are answered
 * by a script that must be in place before the command runs.
 */
#include "NoteTaskFixture.h"
#include "dialogs/CPctDlg.h"
#include "dialogs/CStemDlg.h"
#include "items/CGraphic.h"
#include "items/CPedal.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"
#include "tasks/CScaleItemTask.h"
#include "tasks/CStemTask.h"
#include "tasks/CTaskFactory.h"
#include "panels/tools/TToolState.h"

// Stems, note heads, the pen and scaling on the selection, as undoable commands.
namespace
{
struct LookTasksTest : NoteTaskTest
{
    // These values outlive the score: a gTool left at 23 would still be the chosen tool when the
    // next test sets note heads.
    void TearDown() override
    {
        CStemTask::s_stemHeight = 14;
        CScaleItemTask::s_percent = 100;
        gTool = 0;
        NoteTaskTest::TearDown();
    }
    int LiveBeams()
    {
        // Beams flagged as deleted are left out, so a record that is only marked, not removed,
        // does not count.
        int n = 0;
        for (CBarItem* b : Items (0, BEAM_OBJ))
            n += b->IsDeleted() ? 0 : 1;
        return n;
    }
};
} // namespace

TEST_F (LookTasksTest, TaskClassesAreBuilt)
{
    for (const char* name : { "CStemTask", "CNoteHeadTask", "CPenTask", "CScaleItemTask" })
        EXPECT_TRUE (CTaskFactory::IsBuilt (name)) << name;
    for (int id : { 9618, 9619, 9620, 13615, 13616, 13617, 13591, 13611, 8547, 13319 })
        EXPECT_EQ (gDocManager.GetMissingWork (id), juce::String()) << id;
}

TEST_F (LookTasksTest, HideStemDropsTheBeamAndShowStemBringsOnlyTheStem)
{
    Eighths (0, { 0, 240 });
    SelectAllNotes (0);
    gDocManager.DoCommand (9552, -1); // beam them
    ASSERT_EQ (LiveBeams(), 1);
    // The selection is made anew before each command, so the result does not hang on what the
    // beaming left selected.
    SelectAllNotes (0);
    Run (9618, "Show/Hide Stem");
    EXPECT_EQ (LiveBeams(), 0);
    EXPECT_NE (Notes (0)[0]->m_shapeByte & CRawNote::kHideStem, 0);
    SelectAllNotes (0);
    Run (9619, "Show/Hide Stem");
    EXPECT_EQ (Notes (0)[0]->m_shapeByte & CRawNote::kHideStem, 0);
    EXPECT_EQ (LiveBeams(), 0) << "the beam does not come back";
}

TEST_F (LookTasksTest, StemHeightFromTheDialog)
{
    struct Case
    {
        // The expected values fit quarter spaces counted from a normal height of 14: 400 / 25 - 14
        // = 2, while 360 / 25 = 14.4 drops to 14 and gives 0.
        int field; // hundredths of a space
        bool byDefault;
        int stored;
    };
    for (const Case& c : { Case { 400, false, 2 }, Case { 360, false, 0 }, Case { 400, true, 0 } })
    {
        SCOPED_TRACE (c.field);
        // Each case needs a fresh score, so the loop calls SetUp and TearDown itself, inside the
        // pair that the test framework already runs.
        SetUp();
        NoteIn (0, 0, 0, -6, 60);
        // Starting from 5 makes an expected 0 mean that the command wrote it.
        Notes (0)[0]->SetStemHeight (5);
        SelectAllNotes (0);
        CScopedModalScript script ([&] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CStemDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer { 0, {} };
            EXPECT_EQ (dlg->getWidth(), 260);
            EXPECT_TRUE (dlg->m_default.getToggleState());
            dlg->m_field.SetValue (c.field);
            // Without this click the default stays chosen, and the typed 400 must be ignored.
            if (! c.byDefault)
                dlg->buttonClicked (&dlg->m_setTo);
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { 1, {} };
        });
        Run (9620, "Set Stem Height", -1, true);
        EXPECT_EQ (Notes (0)[0]->GetStemHeight (nullptr, TrackTypeOf (ChainOf (*Bar (0))), true), c.stored);
        TearDown();
    }
}

TEST_F (LookTasksTest, FretToolSetsTheStringsPitch)
{
    CTrack* t = score->GetTrack (0);
    t->m_trackType = 4;
    t->m_tunings[0] = 40;
    t->m_capo = 0;
    t->GetStringForSPos (0); // the track counts its strings as a shown tablature track has
    NoteIn (0, 0, 0, -6, 40);
    SelectAllNotes (0);
    gTool = 23; // the palette's fret tool
    Run (13615, "Set Note Head");
    // The fret is 5: the open string 40 + 5 gives pitch 45, and fret heads count from 32, so 32 +
    // 5 = 37.
    const CHead* h = Notes (0)[0]->GetHead (0);
    EXPECT_EQ (h->pitch, 45);
    EXPECT_EQ (h->GetHeadType(), 37);
    EXPECT_TRUE (Notes (0)[0]->GetHead (0)->IsSelected()) << "the heads stay selected";
}

TEST_F (LookTasksTest, HeadShapesAndSlashes)
{
    ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 } });
    CNote* n = Notes (0)[0];
    // The head is found by its pitch because the order of heads inside the chord is not assumed.
    Select (n, 0, 0, n->GetHead (0)->pitch == 64 ? 0 : 1);
    gTool = 10; // diamond
    Run (13615, "Set Note Head");
    n = Notes (0)[0];
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (n->GetHead (i)->GetHeadType(), n->GetHead (i)->pitch == 64 ? 10 : 0);
    SelectAllNotes (0);
    Run (13617, "Set Note Head");
    n = Notes (0)[0];
    EXPECT_EQ (n->GetHead (0)->GetHeadType(), 3);
    EXPECT_TRUE (n->IsRhythmic());
    EXPECT_NE (n->m_shapeByte & CRawNote::kHideStem, 0);
}

TEST_F (LookTasksTest, PenOnGraphicsPedalsAndSlurs)
{
    auto* g = static_cast<CGraphic*> (Bar (0)->CreateItem (GRRECT_OBJ, 0, true));
    ASSERT_NE (g, nullptr);
    g->IBarItem (0, 0, 0);
    Select (g, 0, 0);
    Run (13598, "Pen Task");
    g = Items<CGraphic> (0, GRRECT_OBJ)[0];
    EXPECT_EQ (g->m_penWidth, 16);
    Run (13605, "Pen Task");
    EXPECT_EQ (Items<CGraphic> (0, GRRECT_OBJ)[0]->m_penWidth, 128);
    Run (13611, "Pen Task");
    g = Items<CGraphic> (0, GRRECT_OBJ)[0];
    EXPECT_EQ (g->m_flags2 & (CGraphic::kArrowStart | CGraphic::kArrowEnd), CGraphic::kArrowStart | CGraphic::kArrowEnd);
    EXPECT_TRUE (g->IsSelected()) << "the selection stays";
    // on notes alone the pen changes nothing and leaves no step
    ClearSelection();
    NoteIn (0, 1, 0, -6, 60);
    SelectAllNotes (1);
    // The rectangle kept its selection, hence the clearing above: with it still selected the pen
    // would have something to change.
    RunsIdle (13592);
}

TEST_F (LookTasksTest, ScaleToHundredStoresZero)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 480, -6, 60);
    // The order matters: the second round starts from notes holding 80, so reading 0 shows that
    // 100 was really stored as 0.
    for (int pct : { 80, 100 })
    {
        SCOPED_TRACE (pct);
        SelectAllNotes (0);
        CScopedModalScript script ([pct] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CPctDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer { 0, {} };
            dlg->m_field.SetValue (pct);
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { 1, {} };
        });
        Run (8547, "Scale Items");
        for (CNote* n : Notes (0))
            EXPECT_EQ (n->GetScalePct(), pct == 100 ? 0 : pct);
        EXPECT_FALSE (Notes (0)[0]->IsSelected()) << "the selection is cleared";
    }
    EXPECT_EQ (CScaleItemTask::s_percent, 100);
}
