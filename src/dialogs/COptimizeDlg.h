#pragma once
#include <vector>
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CDlgTable.h"
#include "controls/CEditBox.h"
#include "controls/CLabel.h"
#include "score/TScoreLists.h"

class CScore;

// "Hide/Show Staves" (which staves of the cursor's system show, or hide or show the empty
// staves of every later system) and "Track Set" (create, name, edit and delete the main
// score's track sets): a table of the tracks with a Show tick each; the last tick cannot go,
// and Ctrl-click sets every row below to the clicked row's new value. Message thread.
class COptimizeDlg : public CDialog
{
public:
    static constexpr int kMaxRows = 20;
    static constexpr int kMaxMenuSets = 9;

    COptimizeDlg() : CDialog ({}) {}
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void TableCellClicked (int row, int column, juce::Point<int> position, juce::ModifierKeys mods) override;
    void PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void PaintTableRow (juce::Graphics& g, int row, int width, int height, bool selected) override;
    // A set of every track, appended and made current.
    void AddAllTracksSet();
    // The Show column of a row, with the rules of a click.
    void ClickShow (int row, bool toEnd);

    CScore* m_pMain = nullptr;                // the main score: its tracks and sets
    bool m_bTrackSets = false;                // track-set mode, else hide/show mode
    std::vector<uint8_t>* m_pVisible = nullptr; // one byte per track
    int* m_pMode = nullptr;                   // hide/show: 0 per staff, 1 hide empty, 2 show empty
    int m_cursorLine = 0;                     // hide/show: the system whose staves are listed
    std::vector<TTrackSet> m_sets;
    int m_curSet = -1;

    CButton m_setMenu, m_newBtn, m_deleteBtn;
    CEditBox m_name;
    CDlgTable m_table;
    CCheckBox m_hideEmpty, m_showEmpty;
    CLabel m_note;

private:
    void ShowSet (int index);
    void StoreTicks();
    void UpdateButtons();
};

// The unique ids of the main score's tracks whose byte in flags is set, in track order; ids
// is emptied first. Reads no track past the main score's last and no byte past flags' end.
void CollectTrackIds (juce::Array<int>& ids, const std::vector<uint8_t>& flags);
