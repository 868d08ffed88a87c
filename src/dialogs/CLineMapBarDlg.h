#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/CLineMapStaffBox.h"

// A track bar's staff map: which staff lines it draws, over which part of the measure, and
// room for a clef at its end. 8 bytes as the track bar holds them.
struct TStaffMap
{
    uint8_t use = 0;
    uint8_t clefAtEnd = 0;
    int16_t startOffset = 0; // percent of the measure from its start
    int16_t endOffset = 0;   // percent back from its end
    uint16_t lineMap = 1984;
};

// "Staff Map": the lines (CLineMapStaffBox), the start and end offsets, "Enable" and "Show
// clef at end". Edits its own copy. Message thread.
class CLineMapBarDlg : public CDialog
{
public:
    CLineMapBarDlg() : CDialog ({}) {}
    void Setup (const TStaffMap& map);
    void buttonClicked (juce::Button* button) override;

    TStaffMap m_map;
    CLineMapStaffBox m_box;
    CLabel m_startLabel, m_startPct, m_endLabel, m_endPct;
    CNumeric m_start, m_end;
    CCheckBox m_enable, m_clefAtEnd;
};
