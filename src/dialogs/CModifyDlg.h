#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

class CModifyTask;

// "Modify Notes": the operation, the property and its value, a length in quarter notes and
// clocks. Typed values go into gModifySettings at once; Done hands the amount to the task.
class CModifyDlg : public CDialog
{
public:
    explicit CModifyDlg (CModifyTask* task);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    // True while the value is a length in quarter notes and clocks.
    bool QuarterMode() const;

    CModifyTask* m_pTask;
    CGroupBox m_operationBox, m_propertyBox, m_valueBox;
    CRadioBtn m_operations[7], m_properties[3];
    CNumeric m_quarters, m_units, m_value;
    CLabel m_qrtsLabel, m_unitsLabel, m_colon, m_percent;

private:
    // Shows the fields of the current operation and property.
    void Refresh();
};
