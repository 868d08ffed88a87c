#pragma once
#include <array>
#include <memory>
#include "app/TEngraverSettings.h"
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CGroupBox.h"
#include "controls/CImageBtn.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CSectionPane.h"
#include "controls/CTabbedComponent.h"
#include "libraries/TNoteSpacing.h"
#include "panels/CChildPanel.h"

class CEngraverTask;
class CScoreTask;

// The layout panel's "Engraver" tab: the engraver settings and the note-spacing table of the
// score shown (or of its part definition, for a linked part) on three pages, "Score", "Notes"
// and "Symbols". Every change is written to the score at once: an undo step on a main score,
// the part definition (and the part shown again) on a part. Load and save buttons read and
// write settings files. One instance, gEngraverPanel, made by the layout panel.
class CEngraverPanel : public CChildPanel, public juce::Slider::Listener
{
public:
    static constexpr int kNumEngraverFields = 31; // the Score and Symbols pages
    static constexpr int kNumSpacingFields = 26;  // 24 widths and the two grace values

    CEngraverPanel();
    ~CEngraverPanel() override;

    void Refresh();
    void UpdateControls();
    void ApplyEngraver (CScoreTask* task, bool relayout);
    void ApplyNoteSpacing (CScoreTask* task);
    void SetCueSizes (int cueNote, int cueText);

    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // File values kept inside the ranges the panel accepts (a width or space of 0 would divide
    // by zero in the layout).
    static void ClampToRanges (TEngraverSettings& e);
    static void ClampToRanges (TNoteSpacing& s);

    int GetSliderPosition() const { return (int) m_slider.getValue(); }
    int CurrentMode() const;
    CNumeric& EngraverField (int i) { return m_engraverFields[(size_t) i]; }
    // Table field of duration row d (0 breve .. 7 sixty-fourth), column c (0 normal, 1 dotted,
    // 2 triplet); 24 and 25 the grace values.
    CNumeric& SpacingField (int i) { return m_spacingFields[(size_t) i]; }
    // Index of the engraver field of a record member; -1 when it has none.
    static int FindEngraverField (int16_t TEngraverSettings::* member);

    TEngraverSettings m_engraverCopy;
    TNoteSpacing m_noteSpacingCopy {};
    uint8_t m_valueChanged = 0;
    bool m_bDragging = false;

    CSectionPane m_sections[3];
    std::array<CGroupBox, 11> m_groups;
    std::array<CLabel, kNumEngraverFields> m_engraverLabels;
    std::array<CNumeric, kNumEngraverFields> m_engraverFields;
    std::array<CNumeric, kNumSpacingFields> m_spacingFields;
    std::array<CLabel, 8 + 3 + 2> m_spacingLabels;
    std::array<CLabel, 2> m_cueLabels;
    std::array<CNumeric, 2> m_cueFields; // cue note and cue text percentages
    CLabel m_tightLabel, m_looseLabel, m_placementLabel;
    juce::Slider m_slider;
    CRadioBtn m_modeBtns[3];
    CComboBox m_tupletCombo;
    CCheckBox m_avoidStaffBox;
    CImageBtn m_loadBtn, m_saveBtn;
    std::unique_ptr<CTabbedComponent> m_tabs;

private:
    void BuildScorePage();
    void BuildNotesPage();
    void BuildSymbolsPage();
    void AddSpacingSlider (const juce::Rectangle<int>& group);
    // Writes the part definition and shows the part again; false on a main score.
    bool ApplyToPart();
    // The engraver block of the score shown, or of its part definition.
    bool GetShownEngraver (TEngraverSettings& e, TNoteSpacing& s) const;
};

extern CEngraverPanel* gEngraverPanel;
extern CEngraverTask* gEngraverTask;
