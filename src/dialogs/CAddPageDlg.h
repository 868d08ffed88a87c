#pragma once
#include "controls/CCheckBox.h"
#include "app/CommandIds.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"

// Before or after the current page, set by the "Insert Page" dialog; cleared before each run.
extern bool gInsertPageAfter;

// The options of "Insert Page" (before or after the current page) and "Insert Blank Page"
// (also what the page carries: nothing, the title texts or the instrumentation). Message thread.
class CAddPageDlg : public CDialog
{
public:
    explicit CAddPageDlg (int cmd);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    int m_cmd;
    int m_addToPage = 0; // 0 nothing, 1 title page text, 2 instrumentation
    CGroupBox m_locationBox, m_addBox;
    CRadioBtn m_before, m_after, m_add[3];

private:
    bool IsBlank() const { return m_cmd == kCmdInsertBlankPage; }
    void ShowChoices();
};
