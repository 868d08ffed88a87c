#pragma once
#include <vector>
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CNumeric.h"
#include "controls/CTempoBtns.h"
#include "dialogs/TFindCriteria.h"

// "Find Item" (notes, MIDI data and playback items) or "Data Filter" (without the notes
// section): edits a working copy of the criteria. Message thread.
class CFindDataDlg : public CDialog
{
public:
    CFindDataDlg();
    void CreateControls() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    struct TCheck
    {
        CCheckBox* box;
        bool TFindCriteria::*field;
    };
    struct TField
    {
        CNumeric* field;
        int16_t TFindCriteria::*value;
        int min, max;
        bool hundredths;
        int caption; // 0 none, 1 "Min", 2 "Max"
    };

    TFindCriteria m_work;
    CGroupBox m_notesGroup, m_midiGroup, m_playGroup;
    CTempoBtns m_noteValue;
    CCheckBox m_checks[21];
    CCheckBox m_articulationBoxes[8];
    CNumeric m_fields[18];
    CComboBox m_exprType;
    std::vector<TCheck> m_checkMap;
    std::vector<TField> m_fieldMap;
};

// Runs the dialog on criteria ("Data Filter" with dataFilter); true on Done, criteria then
// holding the answers; Cancel leaves them as they were.
bool RunFindDataDlg (CFindDataDlg& dlg, TFindCriteria& criteria, bool dataFilter);

// Draws the eight articulation glyphs above their boxes and "Min"/"Max" above the fields
// (the find and note filters share the look).
void PaintFilterCaptions (juce::Graphics& g, const CCheckBox* boxes, bool glyphs,
                          const std::vector<std::pair<juce::Rectangle<int>, int>>& captions);

// What the find and note filters do alike with a button: Done and Cancel end the dialog (the
// fields' editors closed), an articulation box stores all eight ticks, the note-value row its
// click (the selected cell, + 7 when dotted). False for any other button.
bool ApplyFilterButton (CDialog& dlg, juce::Button* button, const std::vector<CNumeric*>& fields, CTempoBtns& values,
                        CCheckBox* boxes, int16_t& noteValue, bool* articulations);

// A filter dialog's button or field: the shared handling above, then a check box of the check
// map stores its tick, a field of the field map its value (clamped).
template <class R, class Checks, class Fields>
void FilterButtonClicked (CDialog& dlg, juce::Button* button, const Checks& checks, const Fields& fieldMap, CTempoBtns& values,
                          CCheckBox* boxes, R& work)
{
    std::vector<CNumeric*> fields;
    for (const auto& f : fieldMap)
        fields.push_back (f.field);
    if (ApplyFilterButton (dlg, button, fields, values, boxes, work.m_noteValue, work.m_articulations))
        return;
    for (const auto& c : checks)
        if (button == c.box)
            work.*c.field = c.box->getToggleState();
}

template <class R, class Fields>
void FilterFieldChanged (juce::Label* label, const Fields& fieldMap, R& work)
{
    for (const auto& f : fieldMap)
        if (label == f.field)
            work.*f.value = (int16_t) f.field->GetValue();
}
