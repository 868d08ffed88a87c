/*
 * Edits a group name in a working copy and changes the main score only under an undo step.
 * RunGroupNameDlg fills the dialog with Setup, runs it, collects the fields with ReadFields,
 * pushes the step and only then hands the result to the caller's record. RemoveGroupName pushes
 * the same kind of step and then edits the score's list itself. In both, the step must come first,
 * because it saves the list and the two display flags as they are at that moment.
 */
#include "dialogs/CGroupNamesDlg.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include <utility>
#include "controls/CTheme.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"
#include "tasks/CScoreTask.h"

namespace
{
enum { kNameLabel, kAbbrLabel, kTopLabel, kBottomLabel };

// Item ids are the track index plus 1, since a JUCE combo box keeps id 0 for no selection: track 0
// is listed as "1. " and its name, under id 1. Filling sends no notification, so comboBoxChanged
// is not called for it.
void FillTracks (CComboBox& box, int selected)
{
    box.clear (juce::dontSendNotification);
    if (gMainScore != nullptr)
        for (int t = 0; t < gMainScore->GetNumTracks(); ++t)
            box.addItem (juce::String (t + 1) + ". " + gMainScore->GetTrack (t)->GetName (false), t + 1);
    box.setSelectedId (selected + 1, juce::dontSendNotification);
}

// A group-name edit's undo step: the list, and whether names and abbreviations are shown
// (an edit turns them on, removing the last name turns them off).
class CGroupNamesStep : public CScoreTask
{
public:
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override
    {
        // The flags are copied here, so a caller must not change them until Begin has returned.
        m_showNames = score != nullptr && score->m_bShowGroupNames;
        m_showAbbr = score != nullptr && score->m_bShowGroupAbbr;
        return CScoreTask::Begin (score, name, item);
    }
    void UndoRedo() override
    {
        if (CScore* s = GetScore(); s != nullptr && SavedOK())
        {
            // Swapping leaves the replaced values in the step, so the next call reverses this one
            // and the same code serves undo and redo. If nothing was saved properly, the flags
            // stay untouched.
            std::swap (m_showNames, s->m_bShowGroupNames);
            std::swap (m_showAbbr, s->m_bShowGroupAbbr);
        }
        CScoreTask::UndoRedo();
    }

private:
    bool m_showNames = false, m_showAbbr = false;
};

// The edit's undo step, begun on the main score and pushed before anything changes.
bool PushGroupNamesStep (const juce::String& name)
{
    // The unique_ptr frees the task on each early return; release gives it up only once everything
    // is saved and the score takes it.
    auto task = std::make_unique<CGroupNamesStep>();
    if (gMainScore == nullptr || ! task->Begin (gMainScore, name))
        return false;
    task->SaveGroupNames();
    // the name column takes the width of the names shown: the systems and measures change too
    if (! task->SaveAll())
        return false;
    task->SetUpdateAll (true);
    gMainScore->AddTask (task.release());
    return true;
}
} // namespace

CGroupNamesDlg::CGroupNamesDlg() : CDialog ({}) {}

void CGroupNamesDlg::Setup (const TGroupName& g)
{
    m_group = g;
    SetDialogSize (400, 190);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    const juce::String name = TRANS ("Name"), abbr = TRANS ("Abbr");
    const int d = juce::jmax (font.getStringWidth (name), font.getStringWidth (abbr)) + 8;
    // The columns follow the wider of the two translated captions. With d = 50 the text fields
    // start at 66, the X column at 66 + 150 + 6 = 222 and the Y column at 268.
    const int field = 10 + d + 6, x = field + 156, y = x + 46;
    AddLabel (&m_xHead, { x, 4, 40, 16 }, true, "X", 0);
    AddLabel (&m_yHead, { y, 4, 40, 16 }, true, "Y", 0);
    AddLabel (&m_labels[kNameLabel], { 10, 22, d, 19 }, true, name + ":", 2);
    AddEditBox (&m_name, this, { field, 22, 150, 19 }, true);
    AddLabel (&m_labels[kAbbrLabel], { 10, 50, d, 19 }, true, abbr + ":", 2);
    AddEditBox (&m_abbr, this, { field, 50, 150, 19 }, true);
    m_name.setText (g.name, juce::dontSendNotification);
    m_abbr.setText (g.abbr, juce::dontSendNotification);
    // This order must match the targets in ReadFields. Even indexes go in the X column and odd
    // ones in the Y column, the first two on the name row: index 2 is the abbreviation's X.
    const int values[4] = { g.nameHOffset, g.nameVOffset, g.abbrHOffset, g.abbrVOffset };
    for (int i = 0; i < 4; ++i)
    {
        AddNumeric (&m_offsets[i], this, { i % 2 == 0 ? x : y, i < 2 ? 22 : 50, 40, 19 }, true, true);
        m_offsets[i].SetRangeAndValue (values[i], -800, 800);
    }
    AddLabel (&m_labels[kTopLabel], { 10, 84, 97, 19 }, true, TRANS ("Top track") + ":", 2);
    AddComboBox (&m_top, this, { 113, 84, 150, 20 }, true);
    FillTracks (m_top, g.topTrack);
    AddLabel (&m_labels[kBottomLabel], { 10, 112, 97, 19 }, true, TRANS ("Bottom track") + ":", 2);
    AddComboBox (&m_bottom, this, { 113, 112, 150, 20 }, true);
    FillTracks (m_bottom, g.bottomTrack);
    AddButton (&m_showAbbr, this, { 16, 146, 260, 18 }, false, TRANS ("Show group abbreviation names"));
    m_showAbbr.setToggleState (gMainScore != nullptr && gMainScore->m_bShowGroupAbbr, juce::dontSendNotification);
    m_editOnOpen = &m_name;
    startTimer (100);
}

void CGroupNamesDlg::ReadFields()
{
    // Closing the editors with false keeps text still being typed, so the values read below are
    // what the user sees.
    m_name.hideEditor (false);
    m_abbr.hideEditor (false);
    m_group.name = m_name.getText();
    m_group.abbr = m_abbr.getText();
    int32_t* targets[4] = { &m_group.nameHOffset, &m_group.nameVOffset, &m_group.abbrHOffset, &m_group.abbrVOffset };
    for (int i = 0; i < 4; ++i)
    {
        m_offsets[i].hideEditor (false);
        *targets[i] = m_offsets[i].GetValue();
    }
}

void CGroupNamesDlg::buttonClicked (juce::Button* button)
{
    // The fields are read for any button, Cancel included, which is harmless because they only
    // reach the working copy.
    ReadFields();
    if (button == &m_doneBtn)
    {
        if (m_group.name.isEmpty())
        {
            m_name.setColour (juce::Label::outlineColourId, juce::Colour (0xffff0000));
            m_name.repaint();
            return;
        }
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

void CGroupNamesDlg::comboBoxChanged (juce::ComboBox* box)
{
    // Items are added in track order from track 0, so the item index is the track index.
    if (box == &m_top)
        m_group.topTrack = box->getSelectedItemIndex();
    else if (box == &m_bottom)
        m_group.bottomTrack = box->getSelectedItemIndex();
}

bool RunGroupNameDlg (TGroupName& g, bool create, juce::Point<int> screenPoint)
{
    CScore* score = gMainScore;
    if (score == nullptr)
        return false;
    const juce::String title = create ? "Create Group Name" : "Edit Group Name";
    CGroupNamesDlg dlg;
    dlg.Setup (g);
    if (dlg.RunAtPoint (TRANS (title), screenPoint) <= 0)
        return false;
    dlg.ReadFields(); // what the fields hold when the run ended, an open editor's text too
    // If the step cannot be pushed, g and the score are left as they were. The step takes the
    // untranslated title, the dialog the translated one.
    if (! PushGroupNamesStep (title))
        return false;
    g = dlg.m_group;
    // a group runs downwards: a top chosen below the bottom is taken as the other end
    if (g.topTrack > g.bottomTrack)
        std::swap (g.topTrack, g.bottomTrack);
    score->m_bShowGroupNames = true;
    score->m_bShowGroupAbbr = dlg.m_showAbbr.getToggleState();
    return true;
}

void RemoveGroupName (int index)
{
    CScore* score = gMainScore;
    // The index is checked before the step is pushed, so a bad one leaves no empty entry in the
    // undo history.
    if (score == nullptr || index < 0 || index >= score->GetNumGroupNames())
        return;
    if (! PushGroupNamesStep ("Remove Group Name"))
        return;
    std::vector<TGroupName> list;
    score->GetGroupNames (&list);
    list.erase (list.begin() + index);
    score->SwapGroupNames (list);
    if (score->GetNumGroupNames() == 0)
        score->m_bShowGroupNames = false;
    // The offsets are recalculated last, when both the shortened list and the display flag are in
    // place.
    score->RecalcNameOffsets (ProgramLayoutContext (score), true);
}
