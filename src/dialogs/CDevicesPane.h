#pragma once
#include <cstdint>
#include "controls/CListBox.h"

class CMIDISettingsDlg;

// One list of the MIDI settings dialog: mode 0 the input devices, 1 the output devices, 2 the
// output devices' user names (the instrument definition behind each). Row n shows record n of
// the dialog's array; a click on the first column switches a device on or off, one on the
// mark of a device that is not connected removes it, one on a user name offers the
// definitions. Finds its dialog as its parent. Message thread.
class CDevicesPane : public CListBox
{
public:
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    // The click at x (within the row) on row; what listBoxItemClicked does.
    void ClickRow (int row, int x);
    // Completes the definitions menu of row: result 1 "None", k + 2 entry k of
    // gDefinitionMenuNames, 0 nothing. Clears the names.
    static void InstrumentChosen (int result, CDevicesPane* pane, int row);

    int32_t m_mode = 0;

private:
    CMIDISettingsDlg* Dialog() const;
    void ShowDefinitionMenu (int row);
};

// The definition names of the open menu; item id k + 2 is entry k.
extern juce::StringArray gDefinitionMenuNames;
