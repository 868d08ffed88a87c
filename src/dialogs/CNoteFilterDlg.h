#pragma once
#include <vector>
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CNumeric.h"
#include "controls/CTempoBtns.h"
#include "dialogs/CTickSlider.h"
#include "dialogs/TNoteFilter.h"

// "Note Filter": which notes of the selection (or of the score) stay selected, by pitch,
// duration, velocity, note value, position in the measure and articulations. Edits a working
// copy of the criteria. Message thread.
class CNoteFilterDlg : public CDialog, public juce::Slider::Listener
{
public:
    CNoteFilterDlg();
    void CreateControls() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void sliderValueChanged (juce::Slider* slider) override;

    struct TCheck
    {
        CCheckBox* box;
        bool TNoteFilter::*field;
    };
    struct TField
    {
        CNumeric* field;
        int16_t TNoteFilter::*value;
        int caption; // 1 "Min", 2 "Max"
    };

    TNoteFilter m_work;
    CGroupBox m_typeGroup, m_positionGroup;
    CTempoBtns m_noteValue;
    CCheckBox m_pitchBox, m_durationBox, m_velocityBox, m_noteHeadBox, m_articulationsBox, m_positionBox, m_multiplesBox;
    CCheckBox m_articulationBoxes[8];
    CNumeric m_fields[6];
    CTickSlider m_positionSlider, m_multipleSlider;
    std::vector<TCheck> m_checkMap;
    std::vector<TField> m_fieldMap;
};

// Runs the dialog on filter; true on Done, filter then holding the answers; Cancel leaves it.
bool RunNoteFilterDlg (CNoteFilterDlg& dlg, TNoteFilter& filter);
