#pragma once
#include "controls/CDialog.h"

// "Audio Settings": the framework's device selector in a dialog without Cancel; Done ends it
// with 1, Escape with 0, and the engine stores the device state either way. Message thread.
class CAudioSetupDlg : public CDialog
{
public:
    CAudioSetupDlg() : CDialog ({}) {}
    void buttonClicked (juce::Button* button) override;
};
