// The open, import and recent pages of the new-score wizard: the folder browsers, the file
// lists, the recent filters and the delete buttons.
#include "dialogs/CNewScoreDlg.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/TPreferences.h"
#include "controls/CTheme.h"

// Full paths the open and import browsers start from. They outlive the dialog, so a later wizard
// opens where the last one stood. BuildBrowserPage fills an empty one from the preferences and
// browserRootChanged stores each new root.
juce::String gOpenFolder, gImportFolder;
juce::File gBrowseRoot, gLastBrowseFolder;
// Index of the chosen recent filter, counted as in BuildRecentPage's button row and in
// PassesRecentFilter: 0 all, 1 today, 2 this week, 3 this month.
int gRecentFilter = 0;
// Stands in for the clock in RefreshRecentList when it is not zero; a zero time means the real
// current time.
juce::Time CNewScoreDlg::sNowForFilters;

namespace
{
constexpr int kFileRowHeight = 18;

// Row text of a file list: a document's name without its extension, other files with it.
juce::String FileRowText (const juce::File& file)
{
    const juce::String ext = file.getFileExtension();
    return ext == ".kstx" || ext == ".qxvx" ? file.getFileNameWithoutExtension() : file.getFileName();
}

void SetUpFileList (CTemplatePane& list)
{
    list.Clear();
    list.setColour (juce::ListBox::backgroundColourId, CTheme::Colour (22));
    list.setColour (juce::ListBox::textColourId, juce::Colours::white);
    list.setRowHeight (kFileRowHeight);
}

// juce::File expects an absolute path, so the text is tested first. An empty or relative path
// gives the null file, for which isDirectory is false.
juce::File FolderOrNone (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

// Draws a cross from two diagonals that stay 2 pixels inside the edges. The highlighted and
// pressed flags are ignored, so the button looks the same in either state.
void CNewScoreDlg::CDeleteBtn::paintButton (juce::Graphics& g, bool, bool)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (CTheme::kSilver);
    g.setColour (CTheme::kDarkGrey);
    g.drawLine (2.0f, 2.0f, w - 2.0f, h - 2.0f);
    g.drawLine (w - 2.0f, 2.0f, 2.0f, h - 2.0f);
}

// Shared by the open and import pages. folderPath refers to the page's global, so the default
// chosen here persists. groups points at the first of two consecutive boxes: the open page passes
// &m_groups[4] and uses 4 and 5, the import page 6 and 7.
void CNewScoreDlg::BuildBrowserPage (CNewScorePane& page, juce::String& folderPath, const juce::String& start,
                                     std::unique_ptr<CBrowser>& browser, CGroupBox* groups, const juce::String& listTitle,
                                     CTemplatePane& list)
{
    AddChildInRect (&page, { 10, 50, 790, getHeight() - 100 });
    page.setVisible (false);
    page.AddGroupBox (&groups[0], { 8, 0, 460, 370 }, true, TRANS ("Choose Folder"));
    if (folderPath.isEmpty())
        folderPath = start;
    const juce::File folder = FolderOrNone (folderPath);
    browser = std::make_unique<CBrowser> (folder);
    // The root is set before this dialog becomes a listener, so the starting folder does not come
    // back through browserRootChanged. A folder that no longer exists is not set as root.
    if (folder.isDirectory())
        browser->setRoot (folder);
    page.AddChildInRect (browser.get(), { 10, 23, 450, 342 });
    browser->addListener (this);
    page.AddGroupBox (&groups[1], { 470, 0, 316, 370 }, true, listTitle);
    page.AddChildInRect (&list, { 478, 20, 306, 342 });
    SetUpFileList (list);
    page.FrameList (&list);
}

void CNewScoreDlg::BuildOpenPage()
{
    BuildBrowserPage (m_openPage, gOpenFolder, gPrefs.m_musicFolder, m_openBrowser, &m_groups[4],
                      TRANS ("Choose Kestrune File"), m_scoreFileList);
}

void CNewScoreDlg::BuildImportPage()
{
    BuildBrowserPage (m_importPage, gImportFolder, gPrefs.m_importInputFolder, m_importBrowser, &m_groups[6],
                      TRANS ("Choose MIDI or MusicXML File"), m_importFileList);
}

// Builds the filter buttons, the framed list and the hidden delete buttons, then lets
// RefreshRecentList fill the list and place the buttons. That call comes last because it needs the
// list's bounds and row height.
void CNewScoreDlg::BuildRecentPage()
{
    const int W = getWidth(), H = getHeight();
    AddChildInRect (&m_recentPage, { 50, 50, W - 120, H - 100 });
    m_recentPage.setVisible (false);
    const char* const filters[4] = { "All", "Today", "This week", "This month" };
    for (int k = 0; k < 4; ++k)
    {
        m_recentPage.AddButton (&m_filterBtns[(size_t) k], this, { 0, 18 * k, 200, 16 }, false, TRANS (filters[k]));
        m_filterBtns[(size_t) k].setToggleState (k == gRecentFilter, juce::dontSendNotification);
    }
    // Centres the 450 wide box in the page, whose width is W - 120: for W = 800, gx is 230 / 2 =
    // 115.
    const int gx = (W - 120 - 450) / 2;
    m_recentPage.AddGroupBox (&m_groups[8], { gx, 0, 450, H - 100 }, true, TRANS ("Choose Recent Score"));
    m_recentPage.AddChildInRect (&m_recentList, { gx + 10, 21, 430, H - 131 });
    SetUpFileList (m_recentList);
    m_recentList.m_bZebra = true;
    m_recentPage.FrameList (&m_recentList);
    // The buttons get empty bounds here because their places depend on which rows pass the filter.
    for (auto& b : m_deleteBtns)
    {
        m_recentPage.AddButton (&b, this, {}, false, {});
        b.setTooltip (TRANS ("Remove from list"));
        b.setVisible (false);
    }
    RefreshRecentList();
}

// Mode 0 lists scores, mode 1 importable files, and another mode lists nothing. The list is
// emptied before the folder is tested, so a path that is not a folder leaves no stale rows.
// Subfolders are not searched.
void CNewScoreDlg::FillFileList (CTemplatePane& list, const juce::File& folder, int mode)
{
    list.Clear();
    if (! folder.isDirectory())
        return;
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    files.sort();
    for (const auto& file : files)
    {
        const juce::String ext = file.getFileExtension().toLowerCase();
        const bool passes = mode == 1 ? (ext == ".mid" || ext == ".xml" || ext == ".musicxml" || ext == ".mxl")
                          : mode == 0 ? (ext == ".kst" || ext == ".kstx")
                                      : false;
        if (passes)
            list.AddRow (FileRowText (file), file.getFileNameWithoutExtension(), file.getFullPathName());
    }
}

// The later of last access and last change counts as the time of use. A missing file gives the
// zero time, which PassesRecentFilter takes as unknown.
juce::Time CNewScoreDlg::RecentTime (const juce::File& file)
{
    if (! file.exists())
        return {};
    const juce::Time a = file.getLastAccessTime(), m = file.getLastModificationTime();
    return a > m ? a : m;
}

bool CNewScoreDlg::PassesRecentFilter (int filter, juce::Time used, juce::Time now)
{
    if (filter == 0)
        return true;
    // A file without a known time passes only filter 0, which has already returned.
    if (used.toMilliseconds() == 0)
        return false;
    switch (filter)
    {
        case 1: return used.getYear() == now.getYear() && used.getDayOfYear() == now.getDayOfYear();
        case 2:
        {
            // from this week's Sunday at midnight; a week begun last year reaches back into it
            const juce::Time midnight (now.getYear(), now.getMonth(), now.getDayOfMonth(), 0, 0, 0, 0, true);
            // getDayOfWeek counts from Sunday as 0, so on a Wednesday three days are taken from
            // today's midnight.
            const juce::Time sunday = midnight - juce::RelativeTime::days (now.getDayOfWeek());
            return used >= sunday;
        }
        case 3: return used.getYear() == now.getYear() && used.getMonth() == now.getMonth();
        default: return false;
    }
}

// Rebuilds the rows from gRecentFiles. All delete buttons are hidden first, since a button whose
// entry the filter now rejects would otherwise stay on screen.
void CNewScoreDlg::RefreshRecentList()
{
    for (auto& b : m_deleteBtns)
        b.setVisible (false);
    m_recentList.Clear();
    const juce::Time now = sNowForFilters.toMilliseconds() != 0 ? sNowForFilters : juce::Time::getCurrentTime();
    juce::Array<juce::File> entries;
    for (int i = 0; i < gRecentFiles.getNumFiles(); ++i)
        entries.add (gRecentFiles.getFile (i));
    const int rowHeight = m_recentList.getRowHeight();
    for (int i = 0; i < entries.size(); ++i)
    {
        const juce::File file = entries[i];
        if (! PassesRecentFilter (gRecentFilter, RecentTime (file), now))
            continue;
        // The row count before adding is the index of the new row.
        const int shown = m_recentList.getNumRows();
        m_recentList.AddRow (FileRowText (file), file.getFileNameWithoutExtension(), file.getFullPathName());
        // Button i belongs to entry i of the recent files, while shown only sets its height. If
        // the filter rejects entry 0, entry 1 takes button 1 beside row 0. Entries from
        // kNumDeleteBtns on are listed without a button.
        if (i < kNumDeleteBtns)
        {
            auto& b = m_deleteBtns[(size_t) i];
            b.setBounds (m_recentList.getRight() + 8, m_recentList.getY() + 2 + shown * rowHeight, rowHeight - 2, rowHeight - 2);
            b.setVisible (true);
        }
    }
}

// Lists the folder picked in the current page's browser. On a page without a browser, or with
// nothing selected, the lists stay as they are; selecting a file instead of a folder empties the
// list.
void CNewScoreDlg::selectionChanged()
{
    const int page = gNewScoreInfo.m_page;
    CBrowser* browser = page == kImportPage ? m_importBrowser.get() : page == kOpenPage ? m_openBrowser.get() : nullptr;
    CTemplatePane* list = page == kImportPage ? &m_importFileList : &m_scoreFileList;
    if (browser == nullptr || browser->getNumSelectedFiles() == 0)
        return;
    FillFileList (*list, browser->getSelectedFile (0), m_listMode);
}

void CNewScoreDlg::browserRootChanged (const juce::File& folder)
{
    const int page = gNewScoreInfo.m_page;
    if (page != kOpenPage && page != kImportPage)
        return;
    (page == kImportPage ? gImportFolder : gOpenFolder) = folder.getFullPathName();
    gBrowseRoot = folder;
    // Keeps both browsers on one folder. A browser already there is skipped, so if setRoot calls
    // back into this method, the second pass finds nothing to move and the recursion ends.
    for (auto* browser : { m_openBrowser.get(), m_importBrowser.get() })
        if (browser != nullptr && browser->getRoot() != folder && folder.isDirectory())
            browser->setRoot (folder);
    // Both lists are refilled with their own fixed mode, so the page not on show is current when
    // the user turns to it.
    FillFileList (m_scoreFileList, folder, 0);
    FillFileList (m_importFileList, folder, 1);
}
