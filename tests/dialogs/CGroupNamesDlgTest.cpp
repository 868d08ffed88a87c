// The group-name dialog and its undo steps on the main score.
#include "../commands/DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "dialogs/CGroupNamesDlg.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Drives RunGroupNameDlg and RemoveGroupName on an opened score and reads the outcome from the
// record, the score's flags and its undo steps. Open comes first, because the commands work on
// gMainScore. AnswerDialog then fills the base fixture's `answer`, which is called once the dialog
// is up: it notes the title and offsets, applies the edit and answers Done or Cancel. Storing the
// edited record in the score is left to the caller of RunGroupNameDlg.
class GroupNamesDlgTest : public DocManagerTest
{
protected:
    CScore* Open()
    {
        EXPECT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Group.kstx", 3, 2), false));
        return gMainScore;
    }
    // Answers the dialog: `edit` changes its controls, then Done is pressed (true) or Cancel.
    void AnswerDialog (bool done, std::function<void (CGroupNamesDlg&)> edit = {})
    {
        answer = [this, done, edit] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CGroupNamesDlg*> (r.component);
            if (dlg == nullptr)
                return TModalAnswer {};
            title = r.title;
            // Read before the edit runs, so `shown` holds what the dialog opened with. Entries 2
            // and 3 are the abbreviation's horizontal and vertical offsets.
            for (int i = 0; i < 4; ++i)
                shown[i] = dlg->m_offsets[i].GetValue();
            if (edit)
                edit (*dlg);
            // The result is handed back without pressing a button, so what buttonClicked does on
            // Done, such as refusing an empty name, is not reached this way.
            return TModalAnswer { done ? 1 : 0, {} };
        };
    }
    juce::String title;
    int shown[4] = {};
};
} // namespace

TEST_F (GroupNamesDlgTest, CreatingPushesItsStepAndShowsGroupNames)
{
    CScore* s = Open();
    TGroupName g;
    g.topTrack = 0;
    g.bottomTrack = 1;
    g.name = "Winds";
    AnswerDialog (true, [] (CGroupNamesDlg& d) {
        d.m_abbr.setText ("Wi.", juce::dontSendNotification);
        d.m_bottom.setSelectedItemIndex (2, juce::sendNotificationSync);
        d.m_showAbbr.setToggleState (true, juce::dontSendNotification);
    });
    ASSERT_TRUE (RunGroupNameDlg (g, true, { 50, 50 }));
    EXPECT_EQ (title, "Create Group Name");
    EXPECT_EQ (g.abbr, "Wi.");
    EXPECT_EQ (g.bottomTrack, 2);
    EXPECT_TRUE (s->m_bShowGroupNames);
    EXPECT_TRUE (s->m_bShowGroupAbbr);
    // the step is there before the caller stores the record
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Create Group Name");
    // An index equal to the count appends. The undo step was taken while there were no groups, so
    // undoing after this goes back to 0.
    s->SetGroupName (s->GetNumGroupNames(), g);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetNumGroupNames(), 0);
}

TEST_F (GroupNamesDlgTest, OffsetsShowInHundredthsAndCancelChangesNothing)
{
    CScore* s = Open();
    TGroupName g;
    g.name = "Strings";
    g.abbrHOffset = 150;
    g.abbrVOffset = -25;
    s->SetGroupName (0, g);
    const int undo = s->GetUndoCount();
    // The edit reaches the control before the dialog is cancelled; "Other" in the record would
    // mean that controls are written through without Done.
    AnswerDialog (false, [] (CGroupNamesDlg& d) { d.m_name.setText ("Other", juce::dontSendNotification); });
    TGroupName copy = g;
    EXPECT_FALSE (RunGroupNameDlg (copy, false, { 50, 50 }));
    EXPECT_EQ (title, "Edit Group Name");
    EXPECT_EQ (shown[2], 150);
    EXPECT_EQ (shown[3], -25);
    EXPECT_EQ (copy.name, "Strings");
    EXPECT_EQ (s->GetUndoCount(), undo);

    // Done with no edit is a round trip: 150 and -25 must come back from the controls unscaled and
    // with their sign.
    AnswerDialog (true);
    ASSERT_TRUE (RunGroupNameDlg (copy, false, { 50, 50 }));
    EXPECT_EQ (copy.abbrHOffset, 150);
    EXPECT_EQ (copy.abbrVOffset, -25);
}

TEST_F (GroupNamesDlgTest, DoneWithAnEmptyNameKeepsTheDialogOpen)
{
    Open();
    CGroupNamesDlg dlg;
    TGroupName g;
    g.name = "Brass";
    dlg.Setup (g);
    dlg.m_name.setText ("", juce::dontSendNotification);
    // Clicked on a dialog that is not running modally, so the red outline that marks the refused
    // name can be read afterwards.
    dlg.buttonClicked (&dlg.m_doneBtn);
    EXPECT_EQ (dlg.m_name.findColour (juce::Label::outlineColourId), juce::Colour (0xffff0000));
    EXPECT_TRUE (dlg.m_group.name.isEmpty());
}

TEST_F (GroupNamesDlgTest, RemovingTheLastGroupHidesGroupNamesAndUndoBringsItBack)
{
    CScore* s = Open();
    TGroupName g;
    g.name = "Choir";
    s->SetGroupName (0, g);
    s->m_bShowGroupNames = true;
    RemoveGroupName (5); // no such group
    EXPECT_EQ (s->GetNumGroupNames(), 1);
    RemoveGroupName (0);
    EXPECT_EQ (s->GetNumGroupNames(), 0);
    EXPECT_FALSE (s->m_bShowGroupNames);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Remove Group Name");
    CTaskRunner::Undo (*s);
    ASSERT_EQ (s->GetNumGroupNames(), 1);
    TGroupName back;
    ASSERT_TRUE (s->GetGroupName (0, &back));
    EXPECT_EQ (back.name, "Choir");
}

TEST_F (GroupNamesDlgTest, ATopTrackChosenBelowTheBottomIsStoredSwapped)
{
    Open();
    TGroupName g;
    g.topTrack = 0;
    g.bottomTrack = 1;
    g.name = "Brass";
    AnswerDialog (true, [] (CGroupNamesDlg& d) {
        d.m_top.setSelectedItemIndex (2, juce::sendNotificationSync);
        // The controls now hold top 2 and bottom 0, stored as 0 and 2. Swapping as early as the
        // first change would give 1 and 2, and this line would then end at 0 and 1.
        d.m_bottom.setSelectedItemIndex (0, juce::sendNotificationSync);
    });
    ASSERT_TRUE (RunGroupNameDlg (g, true, { 50, 50 }));
    EXPECT_EQ (g.topTrack, 0);
    EXPECT_EQ (g.bottomTrack, 2);
}
