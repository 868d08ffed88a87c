#pragma once
#include <memory>
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CEditBox.h"
#include "controls/CFontCharBtn.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CPane.h"
#include "controls/CTabbedComponent.h"
#include "controls/CLookAndFeel.h"
#include "dialogs/CPickColor.h"
#include "panels/CAcciBox.h"
#include "panels/CClefBox.h"
#include "panels/CDeviceBtn.h"
#include "panels/CDrumPanel.h"
#include "panels/CDrumStaff.h"
#include "panels/CDrumStaffView.h"
#include "panels/CStemPanel.h"
#include "panels/CTPGroupBox.h"
#include "panels/CTPStaffBox.h"
#include "panels/CTabStaff.h"
#include "panels/CVoicePanel.h"
#include "panels/CVoicePort.h"

class CTrack;

// The "Track" page of the inspector: the names, colour, device and voices, staff style,
// clefs, ranges, transpositions, stems, show options and, by track type, the tablature tuning
// or the drum map of the current track. Nearly every edit first pushes an "Edit Track" step,
// then writes the track. One instance, gTrackInfoPanel. Message thread only.
class CTrackInfoPanel : public CPane
{
public:
    CTrackInfoPanel();
    ~CTrackInfoPanel() override;

    // Fills every control from the current track of the shown score.
    void Refresh();
    void LayoutPlaybackPage();
    // The fourth tab by track type: "Tuning" (types 0 and 4), "Drum Map" (3) or none.
    void UpdateTypePage();
    // Makes the first drum-map entry of that pitch current (the page view's selection).
    void SelectDrumPitch (int pitch);
    // Repaints the voice table when the index is the current track's.
    void RepaintVoices (int track);

    void mouseDown (const juce::MouseEvent& e) override;
    void handleCommandMessage (int id) override;
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    // A name field closed with its text unchanged still makes its step.
    void editorHidden (juce::Label* l, juce::TextEditor& editor) override;
    void editorShown (juce::Label* l, juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox* c) override;

    // The handlers of the pages' panes, with the press point the pane recorded.
    void StemClicked (juce::Point<int> p);
    void DrumPanelClicked (juce::Point<int> p);
    void SetDrumPitch (int entry, int pitch);
    void SetDrumHead (int entry, int head);
    // A show flag set on the current track, or on every track with command, as one step.
    void ShowFlagAllTracks (int flag, bool on, bool allTracks);
    // A staff style radio (0 normal, 1 piano, 2 organ, 3 percussion, 4 tablature) applied.
    void SetStaffStyle (int style);

    // ---- controls (public: tests and the panes reach them)
    CLabel m_transposeLabel, m_rangeLabel, m_partLabel, m_playbackLabel, m_lowLabel, m_highLabel, m_pointSizeLabel;
    CNumeric m_lowNum, m_highNum, m_partTransNum, m_playTransNum, m_numVoicesNum;
    CTPGroupBox m_playbackPage, m_nameBox, m_showPage, m_settingsPage, m_drumPage, m_tuningPage;
    CCheckBox m_showChecks[10];
    CAcciBox m_acciBoxes[2];
    CTPStaffBox m_staffBox;
    CVoicePort m_voicePort;
    CVoicePanel m_voicePanel;
    CStemPanel m_stemPanel;
    CRadioBtn m_normalBtn, m_pianoBtn, m_organBtn, m_tabBtn, m_percBtn;
    CNumeric m_pointSizeNum;
    CCheckBox m_showVoicesBox;
    CEditBox m_nameEdit, m_abbrEdit, m_groupEdit;
    CCheckBox m_showNameBox, m_showAbbrBox;
    CCheckBox* m_showBoxes[12] {}; // in show-flag order
    CPickColor m_colorSwatch;
    CLabel m_colorLabel, m_ksLabel1, m_ksLabel2;
    CGroupBox m_displayGroup, m_showGroup, m_noteGroup;
    CClefBox m_startClefBtn, m_transClefBtn;
    CLabel m_startClefLabel, m_transClefLabel;
    CDeviceBtn m_deviceBtn;
    CButton m_nameFontBtn;
    CFontCharBtn m_pluginBtn;
    CTabStaff m_tabStaff;
    CLabel m_instrumentLabel, m_numStringsLabel, m_capoLabel, m_lowFretLabel, m_tabSizeLabel, m_stringHeader, m_pitchHeader;
    CLabel m_stringLabels[8];
    CNumeric m_stringPitchNums[8];
    CNumeric m_numStringsNum, m_capoNum, m_lowFretNum, m_tabSizeNum;
    CComboBox m_tuningCombo;
    CCheckBox m_transparentTabBox, m_tabRhythmsBox, m_showTuningBox;
    CButton m_tabFontBtn;
    std::unique_ptr<CTabbedComponent> m_tabs;
    CGroupBox m_styleGroup, m_transGroup, m_stemsGroup, m_outputGroup;
    CDrumStaffView m_drumStaffView;
    CDrumStaff m_drumStaff;
    CDrumPanel m_drumPanel;
    CScroLLBarLF m_scrollLF;
    int32_t m_curDrumPart = 0;
    int32_t m_voicePanelWidth = 612;
    bool m_bNameCommitted = false; // the open name field's text was taken
    juce::String m_committedName;   // and that text
    std::unique_ptr<CDrumLF> m_drumLF; // the notehead menu's look, made on first use

private:
    static void SetPageBox (CTPGroupBox& box, int kind, int width, int height);
    void BuildNameBox();
    void BuildPlaybackPage();
    void BuildSettingsPage();
    void BuildShowPage();
    void BuildDrumPage();
    void BuildTuningPage();
    // The edited track: the main score's track for the cursor's track; null without one.
    CTrack* EditedTrack();
    void ClefClicked (bool transposed);
    void TuningFieldChanged (CNumeric* field);
    void RepaintScore();
};

extern CTrackInfoPanel* gTrackInfoPanel;

// The tablature companion of a track of a score: the next track when it is a tablature track
// and this one is not; null otherwise.
CTrack* TablatureCompanion (CTrack* track);
