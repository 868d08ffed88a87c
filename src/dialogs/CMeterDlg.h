#pragma once
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "dialogs/CPickColor.h"
#include "controls/CGroupBox.h"
#include "controls/CImageBtn.h"
#include "controls/CLabel.h"
#include "controls/CMeterBtns.h"
#include "controls/CNumeric.h"
#include "dialogs/CRegionFields.h"
#include "score/TMeter.h"

class CMeterTask;

// "Set Meter": the range and pickup flag, a preset or typed time signature with its
// composite fractions, pulses and beaming, and how it is displayed. Edits the working meter
// (s_meter) as the user clicks; Done checks the fields. Message thread only.
class CMeterDlg : public CDialog
{
public:
    // The working meter, loaded from the cursor's measure at every run.
    static TMeter s_meter;

    CMeterDlg (CMeterTask* task, const TMeter& previous, int numBars);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The preset the working meter matches: 0-10, -1 none.
    static int PresetOf (const TMeter& m);
    // Loads preset p into the working meter and shows it.
    void ChoosePreset (int preset);

    CMeterTask* m_pTask;
    TMeter m_previous;
    int m_numBars;
    int m_preset = -1;
    CGroupBox m_regionBox, m_meterBox, m_mainBox, m_compBox, m_beamBox, m_displayBox;
    CRegionFields m_region;
    CLabel m_slash, m_pulsesLabel, m_plus[4], m_primaryLabel, m_beamPlus[3],
        m_colourLabel;
    CNumeric m_top, m_bottom, m_pulses, m_compTop[3], m_compBot[3], m_beams[4], m_secondary,
        m_secondary32;
    CCheckBox m_pickup, m_showMain, m_mainParen, m_showComp, m_compParen, m_breakSecondary, m_break32, m_opaque,
        m_atBreaks, m_altFont, m_hollywood;
    CMeterBtns m_presets;
    CPickColor m_colourSwatch;
    CButton m_fontBtn, m_settingsBtn;

private:
    void ShowMeter();
    void ShowFlags();
    // The first field that fails the checks (opened for editing), or null.
    CNumeric* FindBadField();
};
