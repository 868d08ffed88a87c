#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"

// "Composer Tools": which transformation, the inversion's pivot on a small staff and the
// scale. Every choice goes into gComposerSettings at once.
class CComposerDlg : public CDialog
{
public:
    // The staff picture: a press chooses "Invert Pitches", a drag moves the pivot note.
    class CPitchPane : public juce::Component
    {
    public:
        explicit CPitchPane (CComposerDlg& owner) : m_owner (owner) {}
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        // The pivot a pointer at y gives.
        int PivotAt (int y) const;

    private:
        CComposerDlg& m_owner;
    };

    CComposerDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void ChooseTool (int tool);

    CRadioBtn m_tools[4];
    CLabel m_aroundLabel;
    CPitchPane m_pitchPane { *this };
    CComboBox m_scales;
};
