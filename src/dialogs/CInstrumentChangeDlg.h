#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"

// The "Instrument Change" dialog: a button that opens the instrument menu of the cursor
// track's device and library, and the option to add a clef. Neither choice is read back: the
// step only marks the place in the undo history. Message thread.
class CInstrumentChangeDlg : public CDialog
{
public:
    CInstrumentChangeDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    CButton m_chooseBtn;
    CCheckBox m_addClef;
    int m_lastChoice = 0; // menu item id of the last instrument chosen, 0 none
};
