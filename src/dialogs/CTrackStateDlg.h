#pragma once
#include "controls/CDialog.h"
#include "controls/CDlgTable.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/TTrackState.h"

// "Measure Numbers" or "Hollywood Lines": on which tracks of the active score a per-measure
// marking shows (a tick per track; the last tick cannot go), and for Hollywood lines the
// thickness, offsets and meter character gaps. Edits a copy of the caller's record; Done
// copies it back. Message thread.
class CTrackStateDlg : public CDialog
{
public:
    CTrackStateDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void TableCellClicked (int row, int column, juce::Point<int> position, juce::ModifierKeys mods) override;
    void PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void PaintTableRow (juce::Graphics& g, int row, int width, int height, bool selected) override;

    // Inverts the show flag of row; the last one shown stays and beeps.
    void ToggleRow (int row);

    static constexpr int kMins[5] = { 1, -36, 0, -400, -400 };
    static constexpr int kMaxs[5] = { 32, 36, 72, 400, 400 };

    CDlgTable m_table;
    CNumeric m_values[5];
    CLabel m_unitsLabel, m_thicknessLabel, m_offsetsLabel, m_gapsLabel;
    TTrackState* m_pState = nullptr;
    TTrackState m_work;
    bool m_bHollywood = false;
};

// Runs the dialog on state; true on Done (state then holds the answers; a Cancel leaves it
// as it was).
bool RunTrackStateDlg (CTrackStateDlg& dlg, TTrackState& state, bool hollywood);
