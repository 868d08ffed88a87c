#pragma once
#include <memory>
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CImageBtn.h"
#include "controls/CLabel.h"
#include "controls/CLookAndFeel.h"
#include "controls/CMenuButton.h"
#include "controls/CNumeric.h"
#include "controls/CSectionPane.h"
#include "controls/CTabbedComponent.h"
#include "panels/CChildPanel.h"
#include "panels/layout/CPartsTable.h"
#include "panels/layout/CSizeSlider.h"

class CScore;
struct TPartInfo;

// The "Active Parts" page of the layout panel: the parts table with its toolbar, and the
// settings pages of the main score or of the part of the current row ("Page", "Layout",
// "Title Page", "Header", "Footer" for the main score; "Page", "Layout", "Text" for a part).
// One instance, gPartsPanel. Message thread only.
class CPartsPanel : public CChildPanel, public juce::Timer, public juce::Slider::Listener
{
public:
    static constexpr int kTimerMs = 250;

    CPartsPanel();
    ~CPartsPanel() override;

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void PageActivated (bool active) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    // Lays the score or part out again at the slider's size.
    void ApplyScoreSize();
    void timerCallback() override;

    // ---- rows: 0 the main score, then one per instrument entry of the parts in list order
    static int GetRowCount();
    // The part and entry of a row > 0; false when the row finds none.
    static bool FindRow (int row, int* part, int* entry);
    // The row of a part's first entry; -1 when there is no such part.
    static int GetPartRow (int part);

    void ResizePartsTable (bool force);
    void SelectPartRow (int row);
    void SetCurrentRow (int row);
    void RefreshScorePages();
    void RefreshLayoutPage();
    void EnableStaffOptions();
    void PartCellClicked (int row, int column, const juce::MouseEvent& e);

    // ---- the settings pages
    void PageButtonClicked (juce::Button* button);
    void PageValueChanged (juce::Label* field);
    void LayoutButtonClicked (juce::Button* button);
    void LayoutValueChanged (juce::Label* field);
    void ShowTitleItem (int kind);
    void TitleButtonClicked (juce::Button* button);
    void TitleTextChanged (juce::Label* field);
    void HeaderFooterButtonClicked (juce::Button* button, bool header);
    void HeaderFooterTextChanged (juce::Label* field, bool header);

    // ---- the part list
    void DoPartsCommand (juce::Button* button);
    void CreatePart (int row);
    void AddInstrumentToPart (int row);
    void DeleteSelectedRows();
    void MoveSelectedRow (bool up);
    void ComposePartName (TPartInfo& part);
    // "Copy" menu: 1 the page settings, 2 the layout settings into every part.
    void CopySettingsToParts (int which);

    // The current row's part record; null for row 0 or without one.
    TPartInfo* GetCurrentPart();
    // A page value shown in the display unit ("%.2f").
    static juce::String FormatPageValue (int units);

    int32_t m_row = 0;
    int32_t m_part = -1;
    int32_t m_instrument = 0;
    int32_t m_titleKind = 0;
    int32_t m_headerIndex = 0;
    int32_t m_footerIndex = 0;

    CPartsTable m_table;
    CScroLLBarLF m_tableLookAndFeel;
    CImageBtn m_printBtn, m_saveBtn, m_createBtn, m_deleteBtn, m_addInstrumentBtn, m_upBtn, m_downBtn;
    CMenuButton m_copyBtn;
    std::unique_ptr<CTabbedComponent> m_tabs;
    CSectionPane m_pagePage, m_layoutPage, m_titlePage, m_headerPage, m_footerPage, m_textPage;

    // Layout page
    CGroupBox m_staffGroup, m_measureGroup;
    CCheckBox m_chordsBox, m_leftEdgeBox, m_clefsBox, m_clefsTopBox, m_keysBox, m_keysTopBox;
    CComboBox m_chordTrackBox;
    CLabel m_pointSizeLabel, m_minLabel, m_maxLabel;
    CNumeric m_pointSizeNum;
    CCheckBox m_systemsBox, m_measuresBox, m_evenlyBox, m_multiRestBox, m_showRangeBox, m_belowBox, m_altMeterBox;
    CNumeric m_systemsMin, m_systemsMax, m_measuresMin, m_measuresMax, m_restsMin, m_restsMax;

    // Page page
    CRadioBtn m_inchesBtn, m_cmBtn, m_portraitBtn, m_landscapeBtn, m_sameBtn, m_mirroredBtn;
    CGroupBox m_paperGroup, m_marginGroup;
    CComboBox m_paperBox;
    CLabel m_widthLabel, m_heightLabel, m_marginsLabel;
    CNumeric m_widthNum, m_heightNum, m_topNum, m_leftNum, m_rightNum, m_bottomNum;
    CSizeSlider m_sizeSlider;

    // Title Page page
    CGroupBox m_titleTypeGroup, m_titleTextGroup;
    CRadioBtn m_titleKindBtns[4];
    CEditBox m_titleLines[4];
    CButton m_titleFontBtns[4];
    CCheckBox m_allPagesBox, m_lockedBox;

    // Header and Footer pages
    struct THeaderControls
    {
        CGroupBox typeGroup, textGroup;
        CRadioBtn itemBtns[2];
        CCheckBox flipBox;
        CEditBox text;
        CButton fontBtn;
        CRadioBtn justBtns[3];
        CLabel startLabel, offsetLabel, help;
        CNumeric startNum, offsetNum;
    };
    THeaderControls m_header, m_footer;

    // Text page (a part)
    CLabel m_partNameLabel;
    CButton m_partFontBtn;
    CCheckBox m_nameAllPagesBox;

private:
    void BuildPartsArea();
    void SetupPartsTable();
    void BuildLayoutPage();
    void BuildTextPage();
    void BuildPagePage();
    void BuildTitlePage();
    void BuildHeaderFooterPage (CSectionPane& page, THeaderControls& c, bool header);
    void SetTabSet (bool mainScore);
    void CoupleMaxFields();
    void ShowPaperFields();
    void SelectPaperRowFor (int width, int height);
    void RefreshHeaderFooter (THeaderControls& c, bool header);
    // Reselects a row alone (the selection step runs).
    void ReselectRow (int row);
    int PopupTrackMenu (bool withHeader, const juce::Rectangle<int>* target);
    bool m_bRefreshing = false;
    CScore* m_pShownMain = nullptr; // the main score the table last showed
    // A size drag lays out at most ten times a second, and once more at its end.
    bool m_sizeDragging = false, m_sizePending = false;
    juce::uint32 m_lastSizeLayout = 0;
};

extern CPartsPanel* gPartsPanel;
// The part toolbar's tooltips, also the texts of the parts table's context menu.
extern const char* const gPartsToolTips[7];
