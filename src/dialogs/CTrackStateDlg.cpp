/*
 * Shows a table with one row per track of the active score and lets the user tick the tracks a
 * marking appears on, with five numeric settings added in Hollywood mode. RunTrackStateDlg drives
 * it: it copies the caller's record into m_work, builds the controls from that copy and runs the
 * dialog modally. Clicks change only m_work, so a cancelled run leaves the caller's record
 * untouched. The mode and the copy must be in place before CreateControls, which reads both.
 */
#include "dialogs/CTrackStateDlg.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/Helpers.h"
#include "controls/CTheme.h"
#include "score/CScore.h"
#include "score/CTrack.h"

CTrackStateDlg::CTrackStateDlg() : CDialog ({}) {}

void CTrackStateDlg::CreateControls()
{
    CScore* s = gActiveScore;
    const int n = s != nullptr ? s->GetNumTracks() : 0;
    // one flag per track however many there are; the caller's record may be shorter
    m_work.show.resize ((size_t) n, 0);
    // The table ends at n * 18 + 34 and the last Hollywood row at n * 18 + 145, so the 150 leaves
    // 5 pixels below it.
    SetDialogSize (376, n * 18 + (m_bHollywood ? 150 : 40));
    CDialog::CreateControls();
    m_table.m_owner = this;
    AddChildAt (&m_table, 8, 10, 284, n * 18 + 24);
    // The row count has to be set before updateContent below, which makes the list read it again.
    m_table.m_numRows = n;
    auto& header = m_table.m_list.getHeader();
    header.addColumn ({}, 1, 20, 50, 500, juce::TableHeaderComponent::visible);
    header.addColumn (TRANS ("Track"), 2, 140, 50, 500, juce::TableHeaderComponent::visible);
    header.addColumn (TRANS ("Show"), 3, 120, 50, 500, juce::TableHeaderComponent::visible);
    m_table.m_list.updateContent();
    if (! m_bHollywood)
        return;
    // e is the bottom edge of the table, from which the Hollywood rows are placed downwards; with
    // 4 tracks it is 106.
    const int e = 10 + n * 18 + 24;
    AddLabel (&m_unitsLabel, { 8, e + 20, 280, 19 }, true, TRANS ("(All values are in 1/4 points)"), 0);
    AddLabel (&m_thicknessLabel, { 16, e + 44, 150, 19 }, true, TRANS ("Line thickness"), 2);
    AddLabel (&m_offsetsLabel, { 16, e + 68, 150, 19 }, true, TRANS ("X and Y Offsets"), 2);
    AddLabel (&m_gapsLabel, { 16, e + 92, 150, 19 }, true, TRANS ("Meter Character Gaps"), 2);
    const juce::Point<int> places[5] = { { 170, e + 44 }, { 170, e + 68 }, { 216, e + 68 }, { 170, e + 92 }, { 216, e + 92 } };
    for (int i = 0; i < 5; ++i)
    {
        AddNumeric (&m_values[i], this, { places[i].x, places[i].y, 40, 19 }, true, false);
        // A stored value outside its range is pulled to the nearest bound, so a thickness of 0 is
        // shown as 1.
        m_values[i].SetRangeAndValue (juce::jlimit (kMins[i], kMaxs[i], (int) m_work.values[i]), kMins[i], kMaxs[i]);
    }
}

void CTrackStateDlg::PaintTableRow (juce::Graphics& g, int, int width, int height, bool)
{
    g.fillAll (CTheme::Colour (22));
    g.setColour (CTheme::Colour (24).withAlpha (0.2f));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void CTrackStateDlg::PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    CScore* s = gActiveScore;
    if (s == nullptr || row < 0 || row >= s->GetNumTracks())
        return;
    g.setColour (CTheme::Colour (21));
    g.setFont (CTheme::UIFont (15.0f));
    // This changes the current colour to the faint line colour, so a cell must draw its text
    // before calling it.
    auto divider = [&] {
        g.setColour (CTheme::Colour (24).withAlpha (0.2f));
        g.drawVerticalLine (width - 1, 0.0f, (float) (height - 1));
    };
    if (column == 1)
    {
        const juce::String number (row + 1);
        g.drawSingleLineText (number, width / 2, height - 4, juce::Justification::horizontallyCentred);
        divider();
    }
    else if (column == 2)
    {
        g.drawSingleLineText (s->GetTrack (row)->GetName (false), 2, height - 4);
        divider();
    }
    else if (column == 3 && (size_t) row < m_work.show.size() && m_work.show[(size_t) row] != 0)
    {
        const float cx = (float) width / 2.0f, cy = (float) height / 2.0f;
        g.drawLine (cx - 2.0f, cy, cx + 1.0f, cy + 3.0f, 1.5f);
        g.drawLine (cx + 1.0f, cy + 3.0f, cx + 5.0f, cy - 4.0f, 1.5f);
    }
}

void CTrackStateDlg::ToggleRow (int row)
{
    // Flips the flag first, then looks for a track that is still shown. With flags 0, 1, 0 a click
    // on row 1 leaves none, so that flag goes back to 1 and the beep sounds.
    if (row < 0 || (size_t) row >= m_work.show.size())
        return;
    uint8_t& flag = m_work.show[(size_t) row];
    flag = flag != 0 ? 0 : 1;
    bool any = false;
    for (uint8_t f : m_work.show)
        any = any || f != 0;
    if (! any)
    {
        flag = 1;
        Beep();
    }
    repaint();
    m_table.m_list.repaint();
}

void CTrackStateDlg::TableCellClicked (int row, int column, juce::Point<int>, juce::ModifierKeys)
{
    if (column == 3)
        ToggleRow (row);
}

void CTrackStateDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        if (m_bHollywood)
            for (int i = 0; i < 5; ++i)
            {
                // Takes over text still being typed; without this, Done would read the value from
                // before the edit.
                m_values[i].hideEditor (false);
                m_work.values[i] = (int16_t) m_values[i].GetValue();
            }
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

bool RunTrackStateDlg (CTrackStateDlg& dlg, TTrackState& state, bool hollywood)
{
    dlg.m_bHollywood = hollywood;
    dlg.m_pState = &state;
    dlg.m_work = state;
    dlg.CreateControls();
    if (dlg.RunModal (hollywood ? TRANS ("Hollywood Lines") : TRANS ("Measure Numbers")) <= 0)
        return false;
    // CreateControls has resized this list, so the caller gets one flag per track even if its own
    // list was shorter.
    state.show = dlg.m_work.show;
    if (hollywood)
        std::copy (std::begin (dlg.m_work.values), std::end (dlg.m_work.values), std::begin (state.values));
    return true;
}
