#pragma once
#include <array>
#include <memory>
#include "app/TPreferences.h"
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CMenuButton.h"
#include "controls/CNumeric.h"
#include "controls/CSlider.h"

class CTabbedComponent;

// "Preferences": edits gPrefs live, so the program sees each change at once. Done keeps the
// changes and lays the main window out again; Cancel (and Escape) copies the record back as
// it was at the opening. The record reaches the preferences file only at shutdown.
class CPrefDlg : public CDialog, public juce::Slider::Listener
{
public:
    // A page of the tabs: a faint silver ground.
    class CTabPane : public CPane
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    // The eight voice-colour swatches; a click on one opens the colour picker.
    class CColorPane : public CPane
    {
    public:
        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& e) override;
        // The swatch holding a point (left and top edges inside), as last painted; -1 none.
        int SwatchAt (juce::Point<int> p) const;

        std::array<juce::Rectangle<int>, 8> m_swatches {}; // empty until painted
    };

    static constexpr int kGeneralChecks = 18; // the two columns of the General page
    static constexpr int kPlaybackChecks = 5;
    static constexpr int kRecordChecks = 6;

    CPrefDlg();
    ~CPrefDlg() override;

    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void sliderValueChanged (juce::Slider* slider) override;
    bool keyPressed (const juce::KeyPress& key) override;

    void CreateColorsTab();
    void Cancel();
    int CurrentTab() const;

    TPreferences m_savedPrefs;
    std::unique_ptr<CTabbedComponent> m_tabs;
    CTabPane m_pages[4]; // General, Playback, Record, Colors

    // General
    CLabel m_musicFolderLabel, m_middleCLabel, m_noteTypeLabel, m_minutesLabel;
    CEditBox m_musicFolder, m_autoSaveFolder;
    CButton m_musicBrowse, m_autoSaveBrowse;
    CRadioBtn m_middleC[3];
    CMenuButton m_noteType;
    CCheckBox m_generalChecks[kGeneralChecks];
    CCheckBox m_autoSave;
    CNumeric m_autoSaveMinutes;

    // Playback
    CCheckBox m_playbackChecks[kPlaybackChecks];
    CMenuButton m_syncDevice;

    // Record
    CCheckBox m_recordChecks[kRecordChecks];
    CNumeric m_splitPitch, m_staccatoValue, m_tenutoValue;
    CLabel m_staccatoPercent, m_tenutoPercent, m_recordLabel;
    CRadioBtn m_filterRadios[3];
    CCheckBox m_eventKinds[kNumRecordFilters];

    // Colors
    CGroupBox m_themeBox, m_voiceBox;
    CRadioBtn m_themeRadios[2];
    CLabel m_opacityLabel;
    CSlider m_opacity;
    CCheckBox m_showBorder;
    CColorPane m_colorPane;
};

// Runs the dialog (Options > Preferences).
void RunPrefDlg();

// The tab shown when the dialog last closed; the next opening shows it. Not stored.
extern int gLastPrefTab;
