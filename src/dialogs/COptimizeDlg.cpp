/*
 * Edits a byte per track as Show ticks, either for the staves of one system or for the main
 * score's track sets. CreateControls lays out the chosen mode and loads the ticks, and clicks then
 * change the bytes at m_pVisible directly. In track-set mode those bytes are a view of the set at
 * m_curSet, so StoreTicks has to run before another set is shown and before Done copies m_sets to
 * the score. Cancel leaves the score's sets alone, but the ticks and the mode number have by then
 * already been written to the caller's storage.
 */
#include "dialogs/COptimizeDlg.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CSelect.h"

namespace
{
// The number comes from the count, so two existing sets give "Track Set 3". Sets are addressed by
// index, and nothing here relies on names being different.
juce::String NewSetName (size_t before) { return TRANS ("Track Set") + " " + juce::String ((int) before + 1); }
} // namespace

// m_pMain, m_pVisible and m_bTrackSets have to be set before this runs, and m_pMode too in
// hide/show mode, because all of them are used without a null check.
void COptimizeDlg::CreateControls()
{
    CScore* s = m_pMain;
    const int n = s->GetNumTracks();
    // Whatever the caller's vector held is replaced by one zero byte per track, so later code can
    // index it by track number.
    m_pVisible->assign ((size_t) n, 0);
    const int rows = std::min (n, kMaxRows);
    // The height follows the visible rows, at most 20. Five tracks give 18 * 5 + 120 = 210 in
    // track-set mode and 190 in hide/show mode.
    SetDialogSize (410, 18 * rows + 120 - (m_bTrackSets ? 0 : 20));
    CDialog::CreateControls();
    int y = 10;
    if (m_bTrackSets)
    {
        // Edits go to this copy; the score's own list is replaced when Done is pressed.
        m_sets = s->m_trackSets;
        m_curSet = m_sets.empty() ? -1 : 0;
        int first = -1, last = -1;
        CSelect* sel = gActiveScore != nullptr ? gActiveScore->GetSelection() : nullptr;
        // A selection counts only when it yields an ordered range that starts at track 0 or later;
        // otherwise the dialog behaves as if nothing were selected.
        const bool range = sel != nullptr && sel->GetTrackRange (first, last) && first >= 0 && last >= first;
        AddButton (&m_setMenu, this, { 8, y, 200, 21 }, true, TRANS ("Track Set"));
        AddButton (&m_newBtn, this, { 216, y, 70, 21 }, true, TRANS ("New"));
        AddEditBox (&m_name, this, { 8, y + 28, 200, 19 }, true);
        AddButton (&m_deleteBtn, this, { 216, y + 27, 70, 21 }, true, TRANS ("Delete"));
        y += 56;
        // With no set yet, or with a range selected, a new set is added on opening. A range from 2
        // to 4 puts tracks 2, 3 and 4 in it; without a range it takes the tracks that are not
        // hidden in the score.
        if (m_sets.empty() || range)
        {
            TTrackSet set;
            set.name = NewSetName (m_sets.size());
            for (int t = 0; t < n; ++t)
            {
                const bool in = range ? t >= first && t <= last : ! s->GetTrack (t)->IsHiddenInScore();
                if (in)
                    set.trackIds.add (s->GetTrack (t)->m_uniqueId);
            }
            m_sets.push_back (set);
            m_curSet = (int) m_sets.size() - 1;
            m_editOnOpen = &m_name;
            startTimer (100);
        }
        // An empty list has just been given a set, so m_curSet is a valid index here.
        ShowSet (m_curSet);
    }
    else
    {
        // A missing system or a missing staff counts as not shown, so its tick starts off.
        CLine* line = s->GetLine (m_cursorLine);
        for (int t = 0; t < n; ++t)
            (*m_pVisible)[(size_t) t] = line != nullptr && line->GetStaff (t) != nullptr && line->GetStaff (t)->IsVisibleFlag() ? 1 : 0;
    }
    m_table.m_owner = this;
    // The three columns take 290 together; the table is 12 wider when there are more tracks than
    // rows that fit at once.
    AddChildAt (&m_table, 8, y, n > kMaxRows ? 306 : 294, rows * 18 + 20);
    m_table.m_numRows = n;
    auto& header = m_table.m_list.getHeader();
    header.addColumn ({}, 1, 30, 50, 500, juce::TableHeaderComponent::visible);
    header.addColumn (TRANS ("Track"), 2, 200, 50, 500, juce::TableHeaderComponent::visible);
    header.addColumn (TRANS ("Show"), 3, 60, 50, 500, juce::TableHeaderComponent::visible);
    // The list box caches its row count, so it has to be told once m_numRows is set.
    m_table.m_list.updateContent();
    y += rows * 18 + 24;
    if (! m_bTrackSets)
    {
        AddButton (&m_hideEmpty, this, { 8, y, 250, 16 }, false, TRANS ("Hide remaining empty staves"));
        AddButton (&m_showEmpty, this, { 8, y + 20, 250, 16 }, false, TRANS ("Show remaining empty staves"));
        *m_pMode = 0;
        y += 40;
    }
    AddLabel (&m_note, { 8, y, 394, 19 }, true, TRANS ("Note: Ctrl click to set all rows below"), 1);
    // Done then stays on: after deleting every set it stores the empty list
    m_doneBtn.setEnabled (! m_bTrackSets || ! m_sets.empty());
    UpdateButtons();
}

void COptimizeDlg::UpdateButtons()
{
    if (! m_bTrackSets)
        return;
    // The count is tested before a set is added: with 8 sets New still works, with 9 it is off.
    m_newBtn.setEnabled ((int) m_sets.size() < kMaxMenuSets);
    m_deleteBtn.setEnabled (! m_sets.empty());
}

// Loads the ticks and the name from a set, or clears both for -1. It overwrites m_pVisible without
// saving it, so a caller that wants to keep the ticks of the previous set calls StoreTicks first.
void COptimizeDlg::ShowSet (int index)
{
    m_curSet = index;
    const int n = m_pMain->GetNumTracks();
    // Sets hold unique track ids, not row numbers, so each row is looked up by its track's id.
    for (int t = 0; t < n; ++t)
        (*m_pVisible)[(size_t) t] = index >= 0 && m_sets[(size_t) index].trackIds.contains (m_pMain->GetTrack (t)->m_uniqueId) ? 1 : 0;
    // Set silently, so filling the field does not come back through labelTextChanged as an edit.
    m_name.setText (index >= 0 ? m_sets[(size_t) index].name : juce::String(), juce::dontSendNotification);
    m_table.m_list.repaint();
}

void CollectTrackIds (juce::Array<int>& ids, const std::vector<uint8_t>& flags)
{
    ids.clear();
    if (gMainScore == nullptr)
        return;
    const int n = std::min ((int) flags.size(), gMainScore->GetNumTracks());
    for (int t = 0; t < n; ++t)
        if (flags[(size_t) t] != 0)
            if (const CTrack* track = gMainScore->GetTrack (t))
                ids.add (track->m_uniqueId);
}

// Writes the ticks into the current set, and does nothing when there is none. The ids are read
// through gMainScore while ShowSet reads them through m_pMain, so both must be the same score for
// ticks to survive the round trip.
void COptimizeDlg::StoreTicks()
{
    if (m_curSet >= 0)
        CollectTrackIds (m_sets[(size_t) m_curSet].trackIds, *m_pVisible);
}

void COptimizeDlg::AddAllTracksSet()
{
    // ShowSet below replaces the ticks, so unsaved clicks on the previous set would be lost
    // without this.
    StoreTicks();
    TTrackSet set;
    set.name = NewSetName (m_sets.size());
    for (int t = 0; t < m_pMain->GetNumTracks(); ++t)
        set.trackIds.add (m_pMain->GetTrack (t)->m_uniqueId);
    m_sets.push_back (set);
    ShowSet ((int) m_sets.size() - 1);
    // Opened after ShowSet, so the editor starts with the new set's name.
    m_name.showEditor();
    UpdateButtons();
}

// Flips one tick; with toEnd the rows below take the clicked row's new value. Ticks 1,0,1,0 with
// row 1 clicked and toEnd become 1,1,1,1. A flip that leaves no tick at all is undone with a beep,
// and then nothing is filled.
void COptimizeDlg::ClickShow (int row, bool toEnd)
{
    std::vector<uint8_t>& v = *m_pVisible;
    if (row < 0 || (size_t) row >= v.size())
        return;
    v[(size_t) row] = v[(size_t) row] != 0 ? 0 : 1;
    if (std::none_of (v.begin(), v.end(), [] (uint8_t f) { return f != 0; }))
    {
        v[(size_t) row] = 1; // one track always shows
        Beep();
    }
    else if (toEnd)
        std::fill (v.begin() + row, v.end(), v[(size_t) row]);
    m_table.m_list.repaint();
}

// Columns are the header ids given in CreateControls, so 3 is Show.
void COptimizeDlg::TableCellClicked (int row, int column, juce::Point<int>, juce::ModifierKeys mods)
{
    if (column == 3)
        ClickShow (row, mods.isCtrlDown() || mods.isCommandDown());
}

void COptimizeDlg::PaintTableRow (juce::Graphics& g, int, int width, int height, bool)
{
    g.fillAll (CTheme::Colour (22).withAlpha (0.75f));
    g.setColour (CTheme::Colour (24).withAlpha (0.2f));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void COptimizeDlg::PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= m_pMain->GetNumTracks())
        return;
    g.setColour (CTheme::Colour (21));
    g.setFont (CTheme::UIFont (15.0f));
    if (column == 1)
        g.drawSingleLineText (juce::String (row + 1), width / 2, height - 4, juce::Justification::horizontallyCentred);
    else if (column == 2)
        g.drawSingleLineText (m_pMain->GetTrack (row)->GetName (false), 2, height - 4);
    else if (column == 3 && (size_t) row < m_pVisible->size() && (*m_pVisible)[(size_t) row] != 0)
    {
        // The tick is two strokes around the cell's centre. In a 60 by 18 cell it runs from (28,
        // 9) down to (31, 12) and up to (35, 5).
        const float cx = (float) width / 2.0f, cy = (float) height / 2.0f;
        g.drawLine (cx - 2.0f, cy, cx + 1.0f, cy + 3.0f, 1.5f);
        g.drawLine (cx + 1.0f, cy + 3.0f, cx + 5.0f, cy - 4.0f, 1.5f);
    }
    if (column != 3)
    {
        g.setColour (CTheme::Colour (24).withAlpha (0.2f));
        g.drawVerticalLine (width - 1, 0.0f, (float) (height - 1));
    }
}

void COptimizeDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        if (m_bTrackSets)
        {
            // Recent clicks exist only in m_pVisible until they are stored, so this comes before
            // the copy. Without a current set the score gets an empty list.
            StoreTicks();
            m_pMain->m_trackSets = m_curSet < 0 ? std::vector<TTrackSet>() : m_sets;
        }
        gDocManager.DeselectAll();
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_hideEmpty || button == &m_showEmpty)
    {
        // The two boxes exclude each other, yet both may be off. The other box is cleared
        // silently, and the mode becomes 1 for hide, 2 for show and 0 for neither.
        CCheckBox& other = button == &m_hideEmpty ? m_showEmpty : m_hideEmpty;
        if (button->getToggleState())
            other.setToggleState (false, juce::dontSendNotification);
        *m_pMode = m_hideEmpty.getToggleState() ? 1 : m_showEmpty.getToggleState() ? 2 : 0;
        return;
    }
    if (button == &m_setMenu)
    {
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        // Item ids are the index plus one, because a popup menu returns 0 when it is dismissed.
        for (size_t i = 0; i < m_sets.size(); ++i)
            menu.addItem ((int) i + 1, m_sets[i].name, true, (int) i == m_curSet);
        const int chosen = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (&m_setMenu));
        if (chosen >= 1 && chosen <= (int) m_sets.size())
        {
            // Saves the ticks of the set being left before ShowSet loads the chosen one.
            StoreTicks();
            ShowSet (chosen - 1);
        }
    }
    else if (button == &m_newBtn)
        AddAllTracksSet();
    else if (button == &m_deleteBtn && m_curSet >= 0)
    {
        // The ticks belong to the erased set, so they are not stored. The set before it is shown
        // next: deleting index 2 shows 1, and deleting index 0 shows the new first set, or nothing
        // if the list is now empty.
        m_sets.erase (m_sets.begin() + m_curSet);
        ShowSet (m_sets.empty() ? -1 : std::max (0, m_curSet - 1));
    }
    UpdateButtons();
}

// An emptied name field is ignored, so the set keeps its last non-empty name.
void COptimizeDlg::labelTextChanged (juce::Label* label)
{
    if (label == &m_name && m_curSet >= 0 && m_name.getText().isNotEmpty())
        m_sets[(size_t) m_curSet].name = m_name.getText();
}
