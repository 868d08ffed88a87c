#pragma once
#include "controls/CDialog.h"
#include "dialogs/CHeaderPane.h"

// The header and footer dialog: a CHeaderPane with Done and Cancel. Message thread only.
class CHeaderItemDlg : public CDialog
{
public:
    CHeaderItemDlg();
    void Init (const THeaderItem& item, CEditHeaderTask* task, int index, CScore* score);
    void buttonClicked (juce::Button* b) override;

    CHeaderPane m_pane;
};
