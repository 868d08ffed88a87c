#pragma once
#include <cstdint>
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CDlgTable.h"
#include "controls/CLabel.h"

class CScore;

// "Remap Playback": one table row per track with its device, channel and instrument beside the
// new ones the user picks; whole-score choices set every row to one device and library and
// match each track's instrument there. Apply writes the pending rows into the tracks through
// gRemapTask. Message thread.
class CSoundsDlg : public CDialog
{
public:
    static constexpr int kMaxRows = 128;
    static constexpr int kNone = 10000; // "None" in the device menus

    explicit CSoundsDlg (CScore* score);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void TableCellClicked (int row, int column, juce::Point<int> position, juce::ModifierKeys mods) override;
    void PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void PaintTableRow (juce::Graphics& g, int row, int width, int height, bool selected) override;

    // The channel menu of a row; with the control key the choice goes to every row below too.
    void ChooseChannel (int row, juce::Point<int> position, juce::ModifierKeys mods);
    // One submenu per library of the row's device (pending or current).
    void ChooseInstrument (int row);
    // Every row to m_allDevice and m_allLibrary, instruments matched.
    void SetAllRows();
    // The row's instrument in its new library; channel k for an instrument plug-in or node.
    void MatchRow (int row, int channel);
    // Writes every pending row into its track (the "Done" step).
    void Apply();
    // Forgets the row's pending device, library, instrument and channel.
    void ResetRow (int row);
    // Cell texts as drawn (pending values included), for the table and the tests.
    juce::String GetCellText (int row, int column) const;
    bool IsPending (int row, int column) const;

    CScore* m_pScore;
    int32_t m_newDevice[kMaxRows];     // -1 keep, kNone "None"
    int32_t m_newChannel[kMaxRows];    // 0-based, -1 keep
    int32_t m_newLibrary[kMaxRows];    // -1 none
    int32_t m_newInstrument[kMaxRows]; // entry of m_newLibrary, -1 keep
    int32_t m_allDevice = -1;
    int32_t m_allLibrary = -1;
    int32_t m_columns[7][2] {};        // left edge and width of each table column

    CLabel m_allDeviceLabel, m_allLibraryLabel;
    CButton m_allDeviceBtn, m_allLibraryBtn;
    CCheckBox m_useNewName;
    CDlgTable m_table;

private:
    int NumRows() const;
};

// Entry of library (device, library) best matching an instrument: the same category key, else
// the family sharing the longest key prefix (of at least two codes), else the program number
// (the key of the entry found is copied into key). -1 when none.
int FindMapInstrument (int device, int library, int program, int16_t key[8]);
// The first entry named name (else with that program when program >= 0); its key copied out.
int FindMapInstrumentByName (int device, int library, const juce::String& name, int program, int16_t key[8]);

extern bool gRemapUseNewName; // "Use new track name"; kept while the program runs
