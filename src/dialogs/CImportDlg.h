#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"

struct TImportInfo;

// The MIDI import options: one table row per import slot and three check boxes ("Score
// Order", "Hide Empty Staves", "Map Channels to Staves"). It edits the import record in place;
// Done (a result above 0) converts the ticked slots, Cancel nothing. The table's columns and
// the analysis that presets each slot belong to the settings dialogs; until they exist the
// dialog shows the slots' names and import ticks only. Message thread.
class CImportDlg : public CDialog, public juce::TableListBoxModel
{
public:
    explicit CImportDlg (TImportInfo& info);
    ~CImportDlg() override;

    // Runs the dialog through the modal seam for the named file; true for Done.
    bool RunImportDialog (const juce::String& fileName);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const juce::MouseEvent& e) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    TImportInfo& m_info;
    CCheckBox m_scoreOrder, m_hideEmpty, m_mapChannels;
    juce::TableListBox m_table;
    CLabel m_label;
};
