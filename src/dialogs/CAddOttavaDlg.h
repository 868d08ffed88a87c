#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"

class CAddOttavaTask;

// "Edit Ottava": the kind (8va, 8vb, 15ma), the courtesy signs, the suffix, the end bracket
// and a dashed or dotted line. The controls write the task's fields as they change.
class CAddOttavaDlg : public CDialog
{
public:
    explicit CAddOttavaDlg (CAddOttavaTask* task);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    CAddOttavaTask* m_pTask;
    CGroupBox m_typeBox, m_showBox;
    CRadioBtn m_type[3];
    CCheckBox m_courtesy, m_showVA, m_brackets;
    CRadioBtn m_dashed, m_dotted;

private:
    void ShowFields();
};
