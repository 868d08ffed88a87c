/*
 * Runs the two controller commands on a selection and checks the events, dynamics and hairpins
 * they leave in the bars, along with undo steps and the selection. Controller and Dynamic put
 * items straight into a bar, and RunDlg opens command 8563 with a callback that fills in the
 * dialog before Done or Cancel is pressed. The choices live in the global gModifyCtrlSettings,
 * which survives a cancelled run and is set directly by tests that need no typing, so TearDown
 * resets it.
 */
#include "NoteTaskFixture.h"
#include "dialogs/CModifyCtrlDlg.h"
#include "items/CDynamic.h"
#include "items/CHairpin.h"
#include "score/CData.h"
#include "tasks/CModifyCtrlTask.h"
#include "tasks/CTaskFactory.h"
#include "tasks/TPlaybackEditSettings.h"

// "Modify Controller" and "Match Hairpin Values" on the selection.
namespace
{
struct ControllerTasksTest : NoteTaskTest
{
    void TearDown() override
    {
        gModifyCtrlSettings = {};
        NoteTaskTest::TearDown();
    }
    CData* Controller (int clock, int ctrl, int value)
    {
        auto* d = static_cast<CData*> (Bar (0)->CreateItem (CONTROLLER_OBJ, clock));
        d->IBarItem (0, clock, 0);
        d->SetData (ctrl, value);
        return d;
    }
    // A ctrl of -1 makes a dynamic that plays by velocity: play type 0 and no controller number,
    // for which GetCtrlNum later answers -1.
    CDynamic* Dynamic (int bar, int clock, int value, int ctrl = -1)
    {
        auto* d = static_cast<CDynamic*> (Bar (bar)->CreateItem (DYNAMIC_OBJ, clock, true));
        // The slot is the clock rescaled from 1920 to 1024 a bar: 960 gives 512.
        d->IBarItem (0, clock, clock * 1024 / 1920);
        d->SetValue (value);
        d->SetPlayType (ctrl >= 0 ? 1 : 0);
        if (ctrl >= 0)
            d->SetCtrlNum (ctrl);
        return d;
    }
    // 8563 through its dialog: `fill` sets the fields as a user would, then Done or Cancel.
    int RunDlg (std::function<void (CModifyCtrlDlg&)> fill, bool done = true)
    {
        int runs = 0;
        CScopedModalScript script ([&] (const TModalRequest& r) {
            ++runs;
            auto* dlg = dynamic_cast<CModifyCtrlDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer { 0, {} };
            fill (*dlg);
            dlg->buttonClicked (done ? &dlg->m_doneBtn : &dlg->m_cancelBtn);
            return TModalAnswer { done ? 1 : 0, {} };
        });
        // Run is told which undo name to expect. A cancelled dialog records no step, so that path
        // issues the command directly.
        if (done)
            Run (8563, "Modify Controller");
        else
            gDocManager.DoCommand (8563, -1);
        return runs;
    }
    static void Type (CNumeric& field, int v)
    {
        // Synchronous notification lets the field's listeners run before this returns, so the
        // dialog has taken in the number by the time Done is pressed.
        field.setText (juce::String (v), juce::sendNotificationSync);
    }
};
} // namespace

TEST_F (ControllerTasksTest, OperationsAreBoundedToMidiValues)
{
    // Operation 0 sets, 1 scales by percent, 2 adds and 3 subtracts. 150 % of 100 is 150 and stops
    // at 127, 150 % of 1 is 1.5 and drops to 1, 10 - 20 stops at 0, 100 + -30 is 70, and setting
    // -5 gives 0.
    struct Case
    {
        int operation, amount, value, expected;
    } cases[] = {
        { 1, 150, 100, 127 }, { 1, 150, 1, 1 }, { 3, 20, 10, 0 }, { 2, -30, 100, 70 }, { 0, -5, 64, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.operation * 1000 + c.value);
        gModifyCtrlSettings = {};
        gModifyCtrlSettings.operation = c.operation;
        gModifyCtrlSettings.setValue = gModifyCtrlSettings.addAmount = c.amount;
        gModifyCtrlSettings.scalePct = gModifyCtrlSettings.subtractAmount = c.amount;
        EXPECT_EQ (CModifyCtrlTask::NewValue (c.value), c.expected);
    }
}

TEST_F (ControllerTasksTest, TheDialogScalesControllerValuesAndLeavesOtherData)
{
    EXPECT_TRUE (CTaskFactory::IsBuilt ("CModifyCtrlTask"));
    Controller (0, 7, 100);
    Controller (480, 11, 1);
    // Scaled like the controllers, this 64 would become 96, so an unchanged 64 shows that the bend
    // was passed over.
    auto* bend = static_cast<CData*> (Bar (0)->CreateItem (PITCHBEND_OBJ, 960));
    bend->IBarItem (0, 960, 0);
    bend->SetData (0, 64);
    SelectBars (0, 0, 0, 0);
    EXPECT_EQ (RunDlg ([this] (CModifyCtrlDlg& d) {
                   d.buttonClicked (&d.m_operations[1]); // ticks "Modify Value" too
                   EXPECT_TRUE (d.m_modifyValue.getToggleState());
                   Type (d.m_values[1], 150);
               }),
               1);
    std::vector<int> values;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, CONTROLLER_OBJ);)
        values.push_back (static_cast<CData*> (it)->GetValue());
    EXPECT_EQ (values, std::vector<int> ({ 127, 1 })) << "150 % of 100 is bounded, of 1 stays 1";
    CScoreItem* it = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextItem (it, PITCHBEND_OBJ));
    EXPECT_EQ (static_cast<CData*> (it)->GetData2(), 64) << "only controller events change";
    score->GetSelection()->Recount();
    EXPECT_EQ (score->GetSelection()->m_numSelected, 0) << "the selection is cleared";
}

TEST_F (ControllerTasksTest, DynamicsMoveControllerWithoutTheReassignTick)
{
    Dynamic (0, 0, 80, 7);
    Dynamic (0, 960, 90); // plays by velocity
    SelectBars (0, 0, 0, 0);
    RunDlg ([this] (CModifyCtrlDlg& d) {
        EXPECT_FALSE (d.m_reassign.getToggleState());
        Type (d.m_from, 7);
        Type (d.m_to, 11);
    });
    std::vector<int> ctrls;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, DYNAMIC_OBJ);)
        ctrls.push_back (static_cast<CBarItem*> (it)->GetCtrlNum());
    EXPECT_EQ (ctrls, std::vector<int> ({ 11, -1 }));
}

TEST_F (ControllerTasksTest, CancelAndNothingToChangeLeaveNoUndoStep)
{
    Controller (0, 7, 100);
    SelectBars (0, 0, 0, 0);
    const std::string before = Saved (*score);
    RunDlg ([this] (CModifyCtrlDlg& d) { d.buttonClicked (&d.m_operations[0]); }, false);
    EXPECT_EQ (score->GetUndoCount(), 0);
    EXPECT_EQ (gModifyCtrlSettings.operation, 0) << "the settings stay for the next run";
    // a controller number that matches nothing
    gModifyCtrlSettings = {};
    gModifyCtrlSettings.fromCtrl = 20;
    gModifyCtrlSettings.toCtrl = 21;
    gModifyCtrlSettings.bReassign = true;
    // This answer presses nothing, so the command works from the settings filled in above; the
    // bar's only event is on controller 7, not 20.
    CScopedModalScript done ([] (const TModalRequest&) { return TModalAnswer { 1, {} }; });
    gDocManager.DoCommand (8563, -1);
    EXPECT_EQ (score->GetUndoCount(), 0);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
}

TEST_F (ControllerTasksTest, MatchHairpinValuesTakesTheSurroundingDynamics)
{
    EXPECT_TRUE (CTaskFactory::IsBuilt ("CModifyHairpinsTask"));
    Dynamic (0, 0, 49);  // piano
    Dynamic (1, 0, 96);  // forte, where the hairpin ends
    auto* h = static_cast<CHairpin*> (Bar (0)->CreateItem (HAIRPIN_OBJ, 480, true));
    h->IBarItem (0, 480, 256);
    h->m_endBar = 1;
    h->m_endSlot = 0;
    // Starts from default velocities, which the command has to replace with those of the dynamics
    // on either side.
    h->SetDefaultVelocities();
    Select (h, 0, 0);
    Run (8565, "Match Hairpin Values");
    CScoreItem* it = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextItem (it, HAIRPIN_OBJ));
    const auto* matched = static_cast<CHairpin*> (it);
    // Entry 0 is the start of the hairpin and 6 its end, with 3 midway; the strict comparisons
    // below demand a real rise in between and not just the right ends.
    EXPECT_EQ (matched->m_values[0], 49);
    EXPECT_EQ (matched->m_values[6], 96);
    EXPECT_LT (matched->m_values[0], matched->m_values[3]);
    EXPECT_LT (matched->m_values[3], matched->m_values[6]);
    // no hairpin selected: nothing to do, no undo step
    ClearSelection();
    Select (Items (0, DYNAMIC_OBJ)[0], 0, 0);
    const int count = score->GetUndoCount();
    gDocManager.DoCommand (8565, -1);
    EXPECT_EQ (score->GetUndoCount(), count);
}
