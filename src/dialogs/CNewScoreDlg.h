#pragma once
#include <array>
#include <memory>
#include <set>
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CKSPane.h"
#include "controls/CLabel.h"
#include "controls/CMeterBtns.h"
#include "controls/CNumeric.h"
#include "controls/CTempoBtns.h"
#include "dialogs/CBrowser.h"
#include "dialogs/CFolderPane.h"
#include "dialogs/CNewScorePane.h"
#include "dialogs/CTemplatePane.h"
#include "score/TNewScoreInfo.h"

// The new-score wizard: page 0 makes a score from a template with a title, key, meter, tempo
// and music font previewed live; pages 1-3 open a recent score, an existing score or import a
// file. The caller (CDocManager::RunNewScoreDialog) reads m_path and gNewScoreInfo after Run.
// Message thread only.
class CNewScoreDlg : public CDialog, public juce::TextEditor::Listener, public juce::FileBrowserListener
{
public:
    enum Page { kCreatePage = 0, kRecentPage = 1, kOpenPage = 2, kImportPage = 3 };
    static constexpr int kNumDeleteBtns = 16;
    static constexpr int kMaxFolderDepth = 32;

    // "Remove from list": a silver square with a dark grey cross.
    class CDeleteBtn : public CButton
    {
    public:
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    };

    CNewScoreDlg();
    ~CNewScoreDlg() override;

    // Builds the controls and runs the dialog titled "New Score"; true when it ended with Done.
    bool Run();

    void CreateControls() override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    // the browsers' listener
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File& folder) override;

    // ---- pages (CNewScoreDlg.cpp)
    void SelectPage (int page);
    // The page 0 settings onto the preview score; nothing without one.
    void ApplyPreviewSettings();
    // The info rows from m_path, shown on pages 1-3.
    void FillInfoRows();
    void DoDone();
    void DoCancel();

    // ---- the key and meter choosers of page 0
    int MeterSelection() const;
    // The key chooser at the key button; false when it was left without a choice.
    bool ChooseKey();
    void SetChooserFonts (int set);
    // A click on the meter chooser; false for any other button.
    bool ClickChooser (juce::Button* button);

    // ---- template tree (CNewScoreDlgTemplates.cpp)
    void ScanTemplates();
    // visited: canonical paths of the folders on the way down (a link back ends the walk).
    void ScanTemplateFolder (const juce::File& folder, juce::XmlElement* parent, int level, std::set<juce::String>& visited);
    void AddTemplateFile (const juce::File& file, juce::XmlElement* parent);
    void AddFolderRows (juce::XmlElement* element);
    void CollectTemplates (juce::XmlElement* folder);
    void RebuildTemplateRows();
    void SelectFolder (int row);
    void SelectTemplate (int row);
    void PreviewFile (const juce::String& path);
    // The template folder: "Templates" in the support folder.
    static juce::File GetTemplatesFolder();
    // The shipped templates into the support folder when it has none (an installer's job elsewhere).
    static void InstallTemplates();

    // ---- pages 1 to 3 (CNewScoreDlgPages.cpp)
    // Page 2 or 3: a folder browser on the page's folder and the list of its files.
    void BuildBrowserPage (CNewScorePane& page, juce::String& folderPath, const juce::String& start,
                           std::unique_ptr<CBrowser>& browser, CGroupBox* groups, const juce::String& listTitle,
                           CTemplatePane& list);
    void BuildOpenPage();
    void BuildImportPage();
    void BuildRecentPage();
    void FillFileList (CTemplatePane& list, const juce::File& folder, int mode);
    void RefreshRecentList();
    // The later of a file's access and modification times (noatime mounts never move the
    // first); zero for a missing file.
    static juce::Time RecentTime (const juce::File& file);
    // Whether a file last used at `used` passes filter 0-3 on the day of `now`.
    static bool PassesRecentFilter (int filter, juce::Time used, juce::Time now);

    juce::String m_path; // the chosen template or file
    std::array<CRadioBtn, 4> m_filterBtns;
    CLabel m_nameValue, m_pathValue, m_dateValue;
    CLabel m_nameCaption, m_pathCaption, m_dateCaption;
    CNewScorePane m_openPage, m_createPage, m_recentPage, m_importPage;
    CScroLLBarLF m_folderLF; // made before the folder list and gone after it
    CFolderPane m_folderList;
    CTemplatePane m_templateList, m_scoreFileList, m_importFileList, m_recentList;
    std::unique_ptr<CBrowser> m_openBrowser, m_importBrowser;
    int m_listMode = 0; // 0 score documents, 1 import files
    std::unique_ptr<juce::XmlElement> m_tree;
    std::array<CGroupBox, 12> m_groups;
    CLabel m_folderLabel, m_templateLabel;
    CKSPane m_keyPane;
    CButton m_keyBtn;
    CMeterBtns m_meterBtns;
    CTempoBtns m_tempoBtns;
    CNumeric m_tempoField;
    CLabel m_equalsLabel;
    CCheckBox m_showTempoBox, m_pickupBox, m_atStartupBox;
    std::array<CRadioBtn, 4> m_fontBtns;
    CLabel m_titleLabel, m_composerLabel, m_copyrightLabel, m_keyLabel, m_meterLabel;
    CEditBox m_titleField, m_composerField, m_copyrightField;
    juce::Array<juce::XmlElement*> m_folderRows;
    std::array<CButton, 4> m_pageBtns;
    juce::StringArray m_savedRecent;
    int m_savedRecentMax = 10;
    std::array<CDeleteBtn, kNumDeleteBtns> m_deleteBtns;

    // The "now" of the recent filters; a zero time (the default) reads the clock.
    static juce::Time sNowForFilters;
};

extern TNewScoreInfo gNewScoreInfo;
extern int gNewScorePage;
extern int gTemplateRow;   // the template list's row shown when page 0 opens
extern int gUntitledCount; // "Untitled-n" of scores made from templates
extern juce::String gOpenFolder, gImportFolder;
extern juce::File gBrowseRoot, gLastBrowseFolder;
extern int gRecentFilter;  // 0 All, 1 Today, 2 This week, 3 This month
