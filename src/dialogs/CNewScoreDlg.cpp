// The new-score wizard: its controls, pages, live settings on the preview score, Done and Cancel.
#include "dialogs/CNewScoreDlg.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "dialogs/CChooseKeyDlg.h"
#include "items/CTempo.h"
#include "score/CScore.h"
#include "score/TTitleItem.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"

// Shared with the caller and kept between runs. The page and the key are written as soon as they
// are chosen, the other answers in DoDone, so Cancel does not take back a changed page or key.
TNewScoreInfo gNewScoreInfo;
int gNewScorePage = 0;
int gTemplateRow = 0;
int gUntitledCount = 0;

namespace
{
constexpr int kWizardWidth = 860, kWizardHeight = 470;
constexpr int kCreateTop = 62;
// Set by the first CreateControls, which resets gNewScoreInfo to its defaults; later openings
// start from what it holds by then.
bool sNewScoreDefaultsSet = false;

const char* const kPageTexts[4] = { "Create from Template", "Open Recent Score", "Open Existing Score", "Import File" };

// The preview score, when one is open: the live settings never reach any other score.
CScore* PreviewScore()
{
    CScore* s = gDocManager.GetPreviewScore();
    return gFlags[kFlagPreview] != 0 && s != nullptr && s == gActiveScore ? s : nullptr;
}

void RedrawPreview (CScore* s)
{
    s->Relayout (ProgramLayoutContext (s));
    if (gMainView != nullptr)
        gMainView->SetScore (s);
}

// A text cut to at most `bytes` bytes of UTF-8 without splitting a character.
juce::String CutToBytes (const juce::String& text, int bytes)
{
    juce::HeapBlock<char> buffer ((size_t) bytes + 1, true);
    StringCopyStr (buffer.get(), text, bytes + 1);
    return juce::String::fromUTF8 (buffer.get());
}
} // namespace

CNewScoreDlg::CNewScoreDlg() : CDialog (TRANS ("New Score")) {}

// The browsers hold a plain pointer to this dialog as their listener, so it is taken back before
// the members are destroyed. Either browser is null if the controls were never created.
CNewScoreDlg::~CNewScoreDlg()
{
    if (m_openBrowser != nullptr)
        m_openBrowser->removeListener (this);
    if (m_importBrowser != nullptr)
        m_importBrowser->removeListener (this);
}

bool CNewScoreDlg::Run()
{
    CreateControls();
    return RunModal (TRANS ("New Score")) > 0;
}

void CNewScoreDlg::CreateControls()
{
    const int W = kWizardWidth, H = kWizardHeight;
    SetDialogSize (W, H);
    // With a main window 1600 wide the frame starts at 600, and the 860 wide dialog leaves 140
    // free at the right.
    if (gMainWindow != nullptr && gMainWindow->getWidth() > 1400)
        m_frame.setTopLeftPosition (gMainWindow->getWidth() - 1000, m_frame.getY());
    CDialog::CreateControls();

    // The delete buttons change gRecentFiles at once, so its paths and limit are kept here for
    // DoCancel to put back.
    m_savedRecent.clear();
    for (int i = 0; i < gRecentFiles.getNumFiles(); ++i)
        m_savedRecent.add (gRecentFiles.getFile (i).getFullPathName());
    m_savedRecentMax = gRecentFiles.getMaxNumberOfItems();

    if (! sNewScoreDefaultsSet)
    {
        // The page survives the reset, so one set before the first opening still counts.
        const int page = gNewScoreInfo.m_page;
        gNewScoreInfo = TNewScoreInfo();
        gNewScoreInfo.m_page = page;
        sNewScoreDefaultsSet = true;
    }

    const bool hasRecent = gRecentFiles.getNumFiles() > 0;
    // Without recent files their button is left out and the row stays centred: four buttons start
    // at x 90, three at 175.
    const int numButtons = hasRecent ? 4 : 3;
    int x = (W - 170 * numButtons) / 2;
    for (int p = 0; p < 4; ++p)
    {
        if (p == kRecentPage && ! hasRecent)
            continue;
        AddButton (&m_pageBtns[(size_t) p], this, { x, 10, 160, 24 }, false, TRANS (kPageTexts[p]));
        x += 170;
    }

    const juce::Font bold = CTheme::UIFont (m_frame.m_dialogFont.getHeight(), juce::Font::bold);
    CLabel* captions[3] = { &m_nameCaption, &m_pathCaption, &m_dateCaption };
    CLabel* values[3] = { &m_nameValue, &m_pathValue, &m_dateValue };
    const char* const captionTexts[3] = { "Name", "Path", "Date Modified" };
    const int rowY[3] = { H - 56, H - 37, H - 18 };
    for (int i = 0; i < 3; ++i)
    {
        AddLabel (captions[i], { 10, rowY[i], 100, 18 }, true, TRANS (captionTexts[i]) + ":", 1);
        captions[i]->setFont (bold);
        AddLabel (values[i], { 112, rowY[i], W - 220, 18 }, true, {}, 1);
        // These rows lie over the lower part of page 0's area, so they start hidden; SelectPage
        // and FillInfoRows show them on the other pages.
        captions[i]->setVisible (false);
        values[i]->setVisible (false);
    }

    // ---- page 0
    AddChildInRect (&m_createPage, { 10, kCreateTop, W - 20, H - kCreateTop });
    CPane& p0 = m_createPage;
    p0.AddGroupBox (&m_groups[0], { 0, 0, 410, 372 }, true, TRANS ("Choose Score"));
    p0.AddLabel (&m_folderLabel, { 12, 16, 190, 18 }, true, TRANS ("Template Folder"), 1);
    p0.AddLabel (&m_templateLabel, { 210, 16, 190, 18 }, true, TRANS ("Template"), 1);
    p0.AddChildInRect (&m_folderList, { 12, 36, 190, 330 });
    p0.AddChildInRect (&m_templateList, { 210, 36, 190, 330 });
    m_folderList.setLookAndFeel (&m_folderLF);
    for (CListBox* list : { (CListBox*) &m_folderList, (CListBox*) &m_templateList })
    {
        list->setColour (juce::ListBox::backgroundColourId, CTheme::Colour (22));
        list->setColour (juce::ListBox::textColourId, juce::Colours::white);
    }
    m_createPage.FrameList (&m_folderList);
    m_createPage.FrameList (&m_templateList);

    const juce::Font font = CTheme::UIFont (15.0f);
    p0.AddGroupBox (&m_groups[1], { 420, 0, W - 440, 100 }, true, TRANS ("Title Page"));
    const juce::String titleTexts[3] = { TRANS ("Title"), TRANS ("Composer"), TRANS ("Copyright") };
    int labelWidth = 0;
    for (const auto& t : titleTexts)
        labelWidth = juce::jmax (labelWidth, font.getStringWidth (t) + 4);
    CLabel* titleLabels[3] = { &m_titleLabel, &m_composerLabel, &m_copyrightLabel };
    CEditBox* fields[3] = { &m_titleField, &m_composerField, &m_copyrightField };
    for (int i = 0; i < 3; ++i)
    {
        p0.AddLabel (titleLabels[i], { 432, 22 + 25 * i, labelWidth, 19 }, true, titleTexts[i], 1);
        p0.AddEditBox (fields[i], this, { 440 + labelWidth, 22 + 25 * i, 260, 19 }, true);
        fields[i]->setText ({}, juce::dontSendNotification);
        fields[i]->setColour (juce::Label::backgroundColourId, juce::Colours::lightgrey.withAlpha (0.25f));
    }

    p0.AddGroupBox (&m_groups[2], { 420, 106, W - 440, 206 }, true, TRANS ("First Measure"));
    p0.AddLabel (&m_keyLabel, { 432, 126, 60, 18 }, true, TRANS ("Key") + ":", 1);
    p0.AddChildInRect (&m_keyPane, { 432, 146, 130, 80 });
    m_keyPane.SetKey (gNewScoreInfo.m_keyChoice);
    p0.AddButton (&m_keyBtn, this, { 574, 146, 150, 21 }, true, GetKeyName (gNewScoreInfo.m_keyChoice));
    p0.AddButton (&m_pickupBox, this, { 574, 180, 200, 18 }, false, TRANS ("Pickup Measure"));
    m_pickupBox.setToggleState (false, juce::dontSendNotification);
    p0.AddLabel (&m_meterLabel, { 432, 232, 60, 18 }, true, TRANS ("Meter") + ":", 1);
    m_meterBtns.m_selection = gNewScoreInfo.m_meterPreset;
    p0.AddChildInRect (&m_meterBtns, { 492, 226, 11 * 31, 31 });
    m_meterBtns.addListener (this);
    p0.AddButton (&m_showTempoBox, this, { 432, 277, 110, 18 }, false, TRANS ("Show Tempo"));
    m_showTempoBox.setToggleState (gNewScoreInfo.m_bShowMetro, juce::dontSendNotification);
    m_tempoBtns.m_numCells = 6;
    m_tempoBtns.m_bHasDot = true;
    m_tempoBtns.m_firstNote = 1;
    m_tempoBtns.m_bAllowNone = false;
    m_tempoBtns.m_selection = gNewScoreInfo.m_tempoNote;
    // The dot and the pickup box start off at each opening, although DoDone stores both; meter,
    // note, tempo and font set come from gNewScoreInfo.
    m_tempoBtns.m_bDotted = false;
    p0.AddChildInRect (&m_tempoBtns, { 546, 270, 168, 30 });
    m_tempoBtns.addListener (this);
    p0.AddLabel (&m_equalsLabel, { 716, 276, 14, 18 }, true, "=", 0);
    p0.AddNumeric (&m_tempoField, this, { 732, 276, 70, 19 }, true, true);
    // ApplyPreviewSettings and DoDone clamp to the same range, so a change here has to be made
    // there too. The upper limit must also fit the 16 bits DoDone stores the tempo in.
    m_tempoField.SetRange (1000, 30000);
    m_tempoField.m_bigStep = 100;
    m_tempoField.SetValue (gNewScoreInfo.m_tempo);

    p0.AddGroupBox (&m_groups[3], { 420, 318, W - 440, 54 }, true, TRANS ("Music Font"));
    const bool bravura = gBravuraFont.index != -1;
    const char* const fontNames[3] = { "Ferunel", "Ferunel Groove", "Bravura" };
    const juce::Rectangle<int> fontRects[3] = { { 432, 334, 130, 16 }, { 432, 352, 130, 16 }, { 574, 334, 130, 16 } };
    for (int i = 0; i < (bravura ? 3 : 2); ++i)
    {
        p0.AddButton (&m_fontBtns[(size_t) i], this, fontRects[i], false, fontNames[i]);
        m_fontBtns[(size_t) i].setToggleState (gNewScoreInfo.m_fontSet == i, juce::dontSendNotification);
    }
    p0.AddButton (&m_atStartupBox, this, { 4, 379, 300, 18 }, false, TRANS ("Open this dialog at startup"));
    m_atStartupBox.setToggleState (gPrefs.m_bNewDialog != 0, juce::dontSendNotification);

    m_tree = std::make_unique<juce::XmlElement> ("MainTree");
    ScanTemplates();
    m_templateList.m_names.clear();
    m_templateList.m_paths.clear();
    RebuildTemplateRows();
    // Starts in the first folder named Basic; without one no folder is selected here.
    for (int row = 0; row < m_folderRows.size(); ++row)
        if (m_folderRows[row]->getStringAttribute ("name") == "Basic")
        {
            SelectFolder (row);
            break;
        }

    BuildOpenPage();
    BuildImportPage();
    BuildRecentPage();

    gTemplateRow = 0;
    // indexOf gives -1 when the list has no Piano, and row 0 stays. The row has to be settled
    // before SelectPage, which passes it to SelectTemplate for page 0.
    const int piano = m_templateList.m_names.indexOf ("Piano");
    if (piano >= 0)
        gTemplateRow = piano;

    // Comes after all the pages are built, since it switches their visibility and may hand a
    // browser page its folder.
    SelectPage (gNewScoreInfo.m_page);
    if (gBrowseRoot != juce::File())
    {
        if (gNewScoreInfo.m_page == kImportPage)
            FillFileList (m_importFileList, gBrowseRoot, 1);
        else if (gNewScoreInfo.m_page == kOpenPage)
            FillFileList (m_scoreFileList, gBrowseRoot, 0);
    }
}

// Each call closes the preview, so page 0 has to bring it back: SelectTemplate first, then
// ApplyPreviewSettings, which does nothing without a preview score. A page out of range is
// clamped, so 7 opens the import page.
void CNewScoreDlg::SelectPage (int page)
{
    page = juce::jlimit (0, 3, page);
    gNewScoreInfo.m_page = page;
    CNewScorePane* panes[4] = { &m_createPage, &m_recentPage, &m_openPage, &m_importPage };
    for (int p = 0; p < 4; ++p)
    {
        m_pageBtns[(size_t) p].setToggleState (p == page, juce::dontSendNotification);
        panes[p]->setVisible (p == page);
    }
    const bool info = page != kCreatePage && m_path.isNotEmpty();
    for (CLabel* l : { &m_nameCaption, &m_nameValue, &m_pathCaption, &m_pathValue })
        l->setVisible (info);
    gDocManager.ClosePreview();
    m_listMode = page == kImportPage ? 1 : 0;
    if (page == kOpenPage || page == kImportPage)
    {
        // A reference, so the fallback from the preferences is stored in the global folder and
        // serves later visits too. A path that is not absolute is passed over.
        juce::String& folder = page == kOpenPage ? gOpenFolder : gImportFolder;
        if (folder.isEmpty())
            folder = page == kOpenPage ? gPrefs.m_musicFolder : gPrefs.m_importInputFolder;
        if (juce::File::isAbsolutePath (folder))
            browserRootChanged (juce::File (folder));
    }
    if (page == kCreatePage)
    {
        SelectTemplate (gTemplateRow);
        ApplyPreviewSettings();
    }
}

// Puts all the page 0 settings onto the preview in one pass, whichever of them changed. The key
// comes from gNewScoreInfo, where ChooseKey has put it; the others are read from the controls.
void CNewScoreDlg::ApplyPreviewSettings()
{
    CScore* s = PreviewScore();
    if (s == nullptr)
        return;
    // Cells count from 0 and the note passed to CTempo from 1, so the third cell, selection 2,
    // goes in as 3.
    CTempo tempo (juce::jlimit (1000, 30000, m_tempoField.GetValue()), m_tempoBtns.m_selection + 1, m_tempoBtns.m_bDotted);
    tempo.Set (CTempo::kShowMetro, m_showTempoBox.getToggleState());
    const int set = m_fontBtns[0].getToggleState() ? 0 : m_fontBtns[1].getToggleState() ? 1 : 2;
    gDocManager.SetMusicFontSet (set);
    // Follows the font switch, so the tempo takes the fonts the score has after it.
    tempo.TakeFontsOf (*s);
    if (! s->IsEmpty())
    {
        const int k = gNewScoreInfo.m_keyChoice;
        // Choice 8 is the one without a key and goes in as 0, with m_bNoKey telling it from a real
        // 0. The choices above it move down by one to close the gap: 7 stays 7, 9 becomes 8.
        s->SetStartKey (ProgramLayoutContext (s), k == 8 ? 0 : k > 8 ? k - 1 : k, gNewScoreInfo.m_bNoKey);
        s->SetStartTempo (tempo);
        s->SetStartMeter (ProgramLayoutContext (s), MeterSelection(), true, m_pickupBox.getToggleState());
        s->Recalc (ProgramLayoutContext (s));
    }
    RedrawPreview (s);
}

void CNewScoreDlg::FillInfoRows()
{
    const bool shown = gNewScoreInfo.m_page != kCreatePage;
    // juce::File expects an absolute path, so an empty or relative m_path becomes an empty File
    // and the rows stay blank.
    const juce::File file = juce::File::isAbsolutePath (m_path) ? juce::File (m_path) : juce::File();
    m_nameValue.setText (file.getFileName(), juce::dontSendNotification);
    m_pathValue.setText (file.getParentDirectory().getFullPathName(), juce::dontSendNotification);
    m_dateValue.setText (file.existsAsFile() ? file.getLastModificationTime().toString (true, true, false, false) : juce::String(),
                         juce::dontSendNotification);
    for (CLabel* l : { &m_nameCaption, &m_nameValue, &m_pathCaption, &m_pathValue, &m_dateCaption, &m_dateValue })
        l->setVisible (shown);
}

void CNewScoreDlg::labelTextChanged (juce::Label* label)
{
    if (label == &m_tempoField)
    {
        ApplyPreviewSettings();
        return;
    }
    const int kind = label == &m_titleField ? 0 : label == &m_composerField ? 2 : label == &m_copyrightField ? 3 : -1;
    CScore* s = PreviewScore();
    if (kind < 0 || s == nullptr)
        return;
    TTitleItem item;
    // The stored item is fetched and then changed, so whatever SetLines does not touch is kept.
    s->GetTitleItem (kind, &item);
    // The limit counts bytes, not characters: an accented letter can use two. One byte stays free
    // for the terminating zero.
    TTitleItem::SetLines (item, 0, CutToBytes (label->getText(), TTitleItem::kTextSize - 1));
    s->SetTitleItem (kind, item);
    RedrawPreview (s);
}

// Done, Cancel, the page buttons, the filters and the delete buttons return without touching the
// preview settings. A key, font, meter, tempo or check box click ends in ApplyPreviewSettings, so
// its branch only updates the control's own state.
void CNewScoreDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return DoDone();
    if (button == &m_cancelBtn)
        return DoCancel();
    for (int p = 0; p < 4; ++p)
        if (button == &m_pageBtns[(size_t) p])
            return SelectPage (p);
    if (button == &m_keyBtn)
    {
        if (! ChooseKey())
            return;
    }
    for (int k = 0; k < 4; ++k)
        if (button == &m_filterBtns[(size_t) k])
        {
            gRecentFilter = k;
            for (int j = 0; j < 4; ++j)
                m_filterBtns[(size_t) j].setToggleState (j == k, juce::dontSendNotification);
            return RefreshRecentList();
        }
    for (int i = 0; i < kNumDeleteBtns; ++i)
        if (button == &m_deleteBtns[(size_t) i])
        {
            // The file leaves the list at once, and DoCancel can bring it back. A button past the
            // end of the list removes nothing.
            if (i < gRecentFiles.getNumFiles())
                gRecentFiles.removeFile (gRecentFiles.getFile (i));
            return RefreshRecentList();
        }
    for (int f = 0; f < 3; ++f)
        if (button == &m_fontBtns[(size_t) f])
        {
            // Sets the whole group by hand and does not return, so the new font set reaches the
            // score through the call at the end.
            for (int j = 0; j < 3; ++j)
                m_fontBtns[(size_t) j].setToggleState (j == f, juce::dontSendNotification);
            SetChooserFonts (f);
        }
    if (ClickChooser (button))
        return ApplyPreviewSettings();
    if (button == &m_tempoBtns)
    {
        // The choice lives in m_selection and m_bDotted, so the button's own toggle state is
        // cleared after each click.
        m_tempoBtns.setToggleState (false, juce::dontSendNotification);
        m_tempoBtns.ApplyClick();
    }
    ApplyPreviewSettings();
}

void CNewScoreDlg::DoDone()
{
    gDocManager.ClosePreview();
    StringCopyStr (gNewScoreInfo.m_title, m_titleField.getText(), (int) sizeof gNewScoreInfo.m_title);
    StringCopyStr (gNewScoreInfo.m_composer, m_composerField.getText(), (int) sizeof gNewScoreInfo.m_composer);
    StringCopyStr (gNewScoreInfo.m_copyright, m_copyrightField.getText(), (int) sizeof gNewScoreInfo.m_copyright);
    // The wizard has no field for instructions, so any earlier text is emptied.
    gNewScoreInfo.m_instructions[0] = 0;
    gNewScoreInfo.m_meterPreset = MeterSelection();
    gNewScoreInfo.m_tempo = (uint16_t) juce::jlimit (1000, 30000, m_tempoField.GetValue());
    gNewScoreInfo.m_bDotted = m_tempoBtns.m_bDotted;
    gNewScoreInfo.m_tempoNote = m_tempoBtns.m_selection;
    gNewScoreInfo.m_bPickup = m_pickupBox.getToggleState();
    gNewScoreInfo.m_bShowMetro = m_showTempoBox.getToggleState();
    gPrefs.m_bNewDialog = m_atStartupBox.getToggleState() ? 1 : 0;
    gNewScoreInfo.m_fontSet = m_fontBtns[0].getToggleState() ? 0 : m_fontBtns[1].getToggleState() ? 1 : 2;
    if (gNewScoreInfo.m_page == kCreatePage)
    {
        // Page 0 needs a selected template: without a path it beeps and the dialog stays open.
        const juce::String path = m_templateList.GetPath (m_templateList.getSelectedRow());
        if (path.isEmpty())
        {
            Beep();
            return;
        }
        m_path = path;
    }
    EndDialog (1);
}

// Undoes the edits to the recent list, but keeps the setting of the startup box just as Done does.
void CNewScoreDlg::DoCancel()
{
    gDocManager.ClosePreview();
    gPrefs.m_bNewDialog = m_atStartupBox.getToggleState() ? 1 : 0;
    gRecentFiles.clear();
    gRecentFiles.setMaxNumberOfItems (m_savedRecentMax);
    // addFile puts each file at the front, so adding from the last saved to the first restores the
    // order: A, B, C goes in as C, B, A. The limit is restored before this, as a lower one could
    // drop files.
    for (int i = m_savedRecent.size(); --i >= 0;)
        gRecentFiles.addFile (juce::File (m_savedRecent[i]));
    EndDialog (0);
}

int CNewScoreDlg::MeterSelection() const { return m_meterBtns.m_selection; }

// A negative code means the chooser was left without a choice, and nothing changes. Otherwise the
// key pane and the button's text follow the new code; the caller still has to update the preview.
bool CNewScoreDlg::ChooseKey()
{
    const int code = RunChooseKeyDlg (m_keyBtn.getScreenBounds().getCentre(), gNewScoreInfo.m_keyChoice);
    if (code < 0)
        return false;
    gNewScoreInfo.m_keyChoice = code;
    gNewScoreInfo.m_bNoKey = code == 8;
    m_keyPane.SetKey (code);
    m_keyBtn.setButtonText (GetKeyName (code));
    return true;
}

// Changes only the look of the three choosers; the score's own font set is switched in
// ApplyPreviewSettings.
void CNewScoreDlg::SetChooserFonts (int set)
{
    m_keyPane.m_musicFont = m_meterBtns.m_musicFont = m_tempoBtns.m_musicFont = (int16_t) set;
    m_keyPane.repaint();
    m_meterBtns.repaint();
    m_tempoBtns.repaint();
}

// Returning false lets buttonClicked go on to its remaining tests.
bool CNewScoreDlg::ClickChooser (juce::Button* button)
{
    if (button != &m_meterBtns)
        return false;
    m_meterBtns.setToggleState (false, juce::dontSendNotification);
    m_meterBtns.ApplyClick();
    return true;
}
