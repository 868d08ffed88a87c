#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"

struct TImportInfo;

// The MIDI import options: three check boxes ("Score Order", "Hide Empty Staves", "Map
// Channels to Staves") above a table with one row per import slot and nine columns (import,
// name, clef, voices, split point, quantize, transcription, sustain and volume). The slots are
// analysed and sorted before it shows; it edits the import record in place. Done (a result
// above 0) converts the ticked slots, Cancel nothing. Message thread.
class CImportDlg : public CDialog, public juce::TableListBoxModel
{
public:
    enum Column { kColTrack = 1, kColName, kColClef, kColVoices, kColSplit, kColQuantize, kColTranscribe, kColSustain, kColVolume };

    explicit CImportDlg (TImportInfo& info);
    ~CImportDlg() override;

    // Builds the controls for the record's slots, analyses and sorts them.
    void CreateControls() override;
    // CreateControls, then the modal run titled "Importing <file>" through the modal seam;
    // true for Done.
    bool RunImportDialog (const juce::String& fileName);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;
    // The text a cell shows.
    juce::String GetCellText (int row, int column) const;
    // Done is enabled while at least one slot is imported.
    void UpdateDoneButton();

    TImportInfo& m_info;
    CCheckBox m_mapChannels, m_scoreOrder, m_hideEmpty;
    juce::TableListBox m_table;
    CLabel m_label;
};
