// The new-score wizard: the template tree, the file pages, the recent filters, the live preview
// and what Done and Cancel hand to the document layer. Templates and files live in a temporary
// home; the dialog runs through the modal seam.
#include "../commands/DocManagerFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "../libraries/TempHome.h"
#include "app/BeepCount.h"
#include "app/Helpers.h"
#include "dialogs/CNewScoreDlg.h"
#include "panels/CChordPanel.h"
#include "drawing/CArtist.h"
#include "items/CKeySig.h"
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/TTitleItem.h"
#include "support/PrintToPdf.h"
#include "commands/CurrentRecords.h"

namespace
{
// Drives the new-score wizard and checks its lists, its live preview and the documents it leaves
// behind. SetUp puts the globals the wizard keeps between runs back to a first-use state, in a
// temporary home that holds templates and scores. RunWizard starts the real driver,
// gDocManager.RunNewScoreDialog, and passes each dialog it shows to the test's lambda, which edits
// the controls and returns 1 for Done or 0 for Cancel. The preview is the active score while it is
// shown, but it is not counted among the open scores, and several tests check that line. Tests of
// the lists alone build a CNewScoreDlg without running it.
class NewScoreWizardTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        m_home = std::make_unique<TempHome>();
        gNewScoreInfo = TNewScoreInfo();
        gNewScorePage = 0;
        gTemplateRow = 0;
        gUntitledCount = 0;
        gRecentFilter = 0;
        gOpenFolder = gImportFolder = {};
        gBrowseRoot = gLastBrowseFolder = juce::File();
        CNewScoreDlg::sNowForFilters = juce::Time();
        gPrefs.m_musicFolder = gPrefs.m_importInputFolder = {};
    }

    void TearDown() override
    {
        // The preview is closed while the document fixture still stands; the temporary home goes
        // last, after the documents that may have files in it.
        gDocManager.ClosePreview();
        CNewScoreDlg::sNowForFilters = juce::Time();
        DocManagerTest::TearDown();
        m_home.reset();
    }

    static juce::File Templates() { return CNewScoreDlg::GetTemplatesFolder(); }

    // A template of `tracks` tracks saved by the program at Templates/relative.
    juce::File MakeTemplate (const juce::String& relative, int tracks = 1)
    {
        const juce::File f = Templates().getChildFile (relative);
        f.getParentDirectory().createDirectory();
        CScore s;
        // EXPECT is used since this function returns a value, and gtest's ASSERT macros compile
        // only in functions returning void. A failure is recorded and the file is returned all the
        // same.
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, 4, true));
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        return f;
    }

    // The length is passed separately so that a file can be given exactly n bytes, such as three
    // bytes of a four-byte magic.
    static void WriteBytes (const juce::File& f, const char* bytes, size_t n)
    {
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithData (bytes, n));
    }

    static juce::MouseEvent Click (juce::Component& c, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {}, now, clicks, false);
    }

    // Clicks a row of a file or template list as the mouse does: select, then the click.
    static void ClickRow (CTemplatePane& list, int row, int clicks = 1)
    {
        // The row is selected before the handler is called, without scrolling being suppressed and
        // with other rows deselected, so the handler finds the list as after a real click.
        list.selectRow (row, false, true);
        list.listBoxItemClicked (row, Click (list, clicks));
    }

    static juce::String Rows (const CListBox& list) { return list.m_texts.joinIntoString ("|"); }
    static juce::String Join (const juce::StringArray& a) { return a.joinIntoString ("|"); }

    // Runs the wizard driver; `inside` acts on the dialog and answers it (1 Done, 0 Cancel).
    bool RunWizard (std::function<int (CNewScoreDlg&)> inside)
    {
        int runs = 0;
        // `answer` is the document fixture's hook for modal requests. The lambda holds references
        // to `runs` and `inside`, so it must be cleared before this function returns.
        answer = [&] (const TModalRequest& r) {
            if (auto* dlg = dynamic_cast<CNewScoreDlg*> (r.component))
            {
                ++runs;
                EXPECT_EQ (r.title, "New Score");
                return TModalAnswer { inside (*dlg), {} };
            }
            // Requests other than the wizard are answered too: a message box with its button 1,
            // anything else with 1, so an error message cannot stop the run.
            return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1, {} };
        };
        const bool result = gDocManager.RunNewScoreDialog();
        answer = nullptr;
        // The driver can show the wizard more than once in a call, for example after a score that
        // would not open; m_runs tells how often.
        m_runs = runs;
        return result;
    }

    // Presses Done as the user does: true when the dialog ended (no beep).
    static int PressDone (CNewScoreDlg& dlg)
    {
        // A refused Done beeps, so an unchanged beep count means it was accepted. The int can be
        // returned from the wizard's lambda as it is: 1 ends with Done, 0 with Cancel.
        const int beeps = GetBeepCount();
        dlg.buttonClicked (&dlg.m_doneBtn);
        return GetBeepCount() == beeps ? 1 : 0;
    }

    std::unique_ptr<TempHome> m_home;
    int m_runs = 0;
};
} // namespace

TEST_F (NewScoreWizardTest, TemplateTreeListsTemplatesByExtensionAndMagic)
{
    MakeTemplate ("Loose.kstx"); // directly in the template folder: never listed
    const juce::File a = Templates().getChildFile ("A");
    // Song.kst has a known magic and is listed. The files after it vary one thing at a time: the
    // letter case of the extension, a file shorter than the magic, a second accepted magic, an
    // unknown one, and the right bytes under another extension.
    WriteBytes (a.getChildFile ("Song.kst"), "KSSC....", 8);
    MakeTemplate ("A/Song.kstx");
    WriteBytes (a.getChildFile ("Upper.KST"), "KSSC....", 8);
    MakeTemplate ("A/SONG.KSTX");
    WriteBytes (a.getChildFile ("Tiny.kst"), "KSS", 3);
    WriteBytes (a.getChildFile ("Sibling.kst"), "QXSC....", 8);
    WriteBytes (a.getChildFile ("Other.kst"), "XXXX....", 8);
    WriteBytes (a.getChildFile ("Notes.txt"), "KSSC", 4);

    CNewScoreDlg dlg;
    // Scanning collects the templates, rebuilding turns them into folder rows, and only then does
    // a row number mean anything to SelectFolder.
    dlg.ScanTemplates();
    dlg.RebuildTemplateRows();
    ASSERT_EQ (Rows (dlg.m_folderList), "A");
    dlg.SelectFolder (0);
    // sorted by name, letter case aside
    EXPECT_EQ (Join (dlg.m_templateList.m_names), "Sibling.kst|Song.kst|Song|SONG");
    // Rows, names and paths are parallel arrays. Row 2, "Song", must lead to Song.kstx and not to
    // Song.kst one row above; .kstx names are shown without their extension, .kst names with it.
    EXPECT_EQ (Rows (dlg.m_templateList), Join (dlg.m_templateList.m_names));
    ASSERT_EQ (dlg.m_templateList.m_paths.size(), 4);
    EXPECT_EQ (dlg.m_templateList.m_paths[2], a.getChildFile ("Song.kstx").getFullPathName());
}

TEST_F (NewScoreWizardTest, FolderWithSubFoldersOpensAndClosesAndListsAllItsTemplates)
{
    MakeTemplate ("Band/Brass/Horns.kstx");
    MakeTemplate ("Band/Winds/Flutes.kstx");
    MakeTemplate ("Band/Full.kstx");
    MakeTemplate ("Solo/Violin.kstx");
    // a link back to the template folder: the scan ends instead of going round
    ASSERT_TRUE (Templates().createSymbolicLink (Templates().getChildFile ("Band/Winds/Loop"), true));

    CNewScoreDlg dlg;
    dlg.ScanTemplates();
    dlg.RebuildTemplateRows();
    // Folders start closed, so only the top level has rows; Brass and Winds appear once Band is
    // opened.
    ASSERT_EQ (Rows (dlg.m_folderList), "Band|Solo");
    // The order follows the path and not the template's name: Flutes comes last since its folder
    // Winds sorts after Full.
    const juce::String band = "Horns|Full|Flutes"; // Brass, Full, Winds
    dlg.SelectFolder (0); // opens
    EXPECT_EQ (Rows (dlg.m_folderList), "Band|Brass|Winds|Solo");
    // Row 1 is now Brass; a level of 1 marks it as one step below the top-level folders.
    EXPECT_EQ (dlg.m_folderRows[1]->getIntAttribute ("level"), 1);
    EXPECT_EQ (Rows (dlg.m_templateList), band);
    // A second selection of an open folder closes it. The template list keeps the contents of the
    // subfolders, so opening and closing affects the folder rows only.
    dlg.SelectFolder (0); // closes
    EXPECT_EQ (Rows (dlg.m_folderList), "Band|Solo");
    EXPECT_EQ (Rows (dlg.m_templateList), band);
    dlg.SelectFolder (1);
    EXPECT_EQ (Rows (dlg.m_templateList), "Violin");
    dlg.SelectFolder (7); // beyond the rows: nothing
    EXPECT_EQ (Rows (dlg.m_templateList), "Violin");
}

TEST_F (NewScoreWizardTest, FilePagesListTheirKindsAndADoubleClickedFolderRootsBothBrowsers)
{
    const juce::File folder = File ("Files");
    // The names cover both lists and some that belong to neither: g.qxv, h.qxvx and i.txt must not
    // show up. b.XML checks that letter case does not matter on the import page.
    for (const char* name : { "a.mid", "b.XML", "c.musicxml", "d.mxl", "e.kst", "f.kstx", "g.qxv", "h.qxvx", "i.txt" })
        WriteBytes (folder.getChildFile (name), "x", 1);
    const juce::File sub = folder.getChildFile ("More");
    WriteBytes (sub.getChildFile ("z.mid"), "x", 1);
    WriteBytes (sub.getChildFile ("y.kstx"), "x", 1);
    gPrefs.m_musicFolder = folder.getFullPathName();
    gPrefs.m_importInputFolder = folder.getFullPathName();
    gNewScorePage = CNewScoreDlg::kImportPage;

    RunWizard ([&] (CNewScoreDlg& dlg) {
        EXPECT_EQ (gNewScoreInfo.m_page, CNewScoreDlg::kImportPage);
        EXPECT_EQ (Rows (dlg.m_importFileList), "a.mid|b.XML|c.musicxml|d.mxl");
        EXPECT_EQ (Rows (dlg.m_scoreFileList), "e.kst|f");
        dlg.SelectPage (CNewScoreDlg::kOpenPage);
        EXPECT_EQ (Rows (dlg.m_scoreFileList), "e.kst|f");
        // The double click goes to one browser, yet both take the new root and both lists are
        // filled again, each with its own kinds of file.
        dlg.m_openBrowser->fileDoubleClicked (sub);
        EXPECT_EQ (dlg.m_openBrowser->getRoot(), sub);
        EXPECT_EQ (dlg.m_importBrowser->getRoot(), sub);
        EXPECT_EQ (Rows (dlg.m_scoreFileList), "y");
        EXPECT_EQ (Rows (dlg.m_importFileList), "z.mid");
        EXPECT_EQ (gOpenFolder, sub.getFullPathName());
        return 0;
    });
    EXPECT_EQ (m_runs, 1);
    // The folder chosen is kept in the global although the wizard was cancelled.
    EXPECT_EQ (gBrowseRoot, sub);
}

TEST_F (NewScoreWizardTest, RecentFiltersDeleteButtonsAndCancelBringsEntriesBack)
{
    // JUCE counts months from 0, so 11 is December and this is noon on 16 December 2026. The
    // entries then fall on 16, 14 and 12 December and 20 November.
    const juce::Time now (2026, 11, 16, 12, 0, 0, 0, true);
    ASSERT_EQ (now.getDayOfWeek(), 3); // a Wednesday
    CNewScoreDlg::sNowForFilters = now;
    struct TEntry
    {
        const char* name;
        juce::RelativeTime before;
    };
    const TEntry entries[] = { { "Today.kstx", juce::RelativeTime::hours (1) },
                               { "Monday.kstx", juce::RelativeTime::days (2) },
                               { "Saturday.kstx", juce::RelativeTime::days (4) },
                               { "November.kstx", juce::RelativeTime::days (26) },
                               { "Gone.kstx", juce::RelativeTime::hours (1) } };
    // The list puts the newest entry on top, so adding from the last to the first leaves "Today"
    // in front and "Gone" at the end.
    for (int i = 4; i >= 0; --i)
    {
        const juce::File f = File (entries[i].name);
        WriteBytes (f, "x", 1);
        // Modification and access time get the same age, so the filter sees one date whichever of
        // them it reads.
        ASSERT_TRUE (f.setLastModificationTime (now - entries[i].before));
        ASSERT_TRUE (f.setLastAccessTime (now - entries[i].before));
        gRecentFiles.addFile (f);
    }
    File ("Gone.kstx").deleteFile(); // since deleted: under All only
    ASSERT_EQ (gRecentFiles.getNumFiles(), 5);
    gNewScorePage = CNewScoreDlg::kRecentPage;

    RunWizard ([&] (CNewScoreDlg& dlg) {
        EXPECT_TRUE (dlg.m_pageBtns[1].isVisible());
        // One row of names per filter, in the order of the buttons. From a Wednesday, Monday is in
        // the current week and Saturday the 12th is not; Saturday is still in December, and 20
        // November is left to the first filter.
        const juce::StringArray expected[4] = { { "Today", "Monday", "Saturday", "November", "Gone" },
                                                { "Today" },
                                                { "Today", "Monday" },
                                                { "Today", "Monday", "Saturday" } };
        
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE (k);
            dlg.buttonClicked (&dlg.m_filterBtns[(size_t) k]);
            EXPECT_EQ (gRecentFilter, k);
            EXPECT_EQ (Rows (dlg.m_recentList), Join (expected[k]));
            // A delete button belongs to a list row, so as many must be visible as the filter lets
            // through.
            int shown = 0;
            for (const auto& b : dlg.m_deleteBtns)
                shown += b.isVisible() ? 1 : 0;
            EXPECT_EQ (shown, expected[k].size());
        }
        // a "now" with nothing opened that day: an empty list and no delete button
        CNewScoreDlg::sNowForFilters = now + juce::RelativeTime::days (400);
        dlg.buttonClicked (&dlg.m_filterBtns[1]);
        EXPECT_EQ (dlg.m_recentList.getNumRows(), 0);
        for (const auto& b : dlg.m_deleteBtns)
            EXPECT_FALSE (b.isVisible());
        CNewScoreDlg::sNowForFilters = now;

        dlg.buttonClicked (&dlg.m_filterBtns[0]);
        // The position is noted before the deletion, because the button at index 1 must afterwards
        // stand at the same height for the entry that moved up.
        const int rowY = dlg.m_deleteBtns[1].getY();
        EXPECT_EQ (dlg.m_deleteBtns[1].getWidth(), dlg.m_recentList.getRowHeight() - 2);
        EXPECT_EQ (dlg.m_deleteBtns[1].getX(), dlg.m_recentList.getRight() + 8);
        dlg.buttonClicked (&dlg.m_deleteBtns[1]); // Monday
        EXPECT_EQ (Rows (dlg.m_recentList), "Today|Saturday|November|Gone");
        EXPECT_FALSE (dlg.m_deleteBtns[4].isVisible());
        EXPECT_EQ (dlg.m_deleteBtns[1].getY(), rowY); // the later rows moved up one
        // The deletion reaches the global list at once and not on Done; it is Cancel that has to
        // bring the entry back.
        EXPECT_EQ (gRecentFiles.getNumFiles(), 4);
        dlg.buttonClicked (&dlg.m_cancelBtn);
        return 0;
    });
    EXPECT_EQ (gRecentFiles.getNumFiles(), 5);
    // Cancel restores the order as well: Monday is again second, not added on top as a newly used
    // file would be.
    EXPECT_EQ (gRecentFiles.getFile (1), File ("Monday.kstx"));

    // Done keeps a deletion
    {
        CNewScoreDlg dlg;
        dlg.CreateControls();
        // This dialog is used without the driver, so CreateControls is called by hand. Row 0 is
        // "Today", whose removal leaves Monday on top.
        dlg.buttonClicked (&dlg.m_deleteBtns[0]);
        EXPECT_EQ (PressDone (dlg), 1);
    }
    EXPECT_EQ (gRecentFiles.getNumFiles(), 4);
    EXPECT_EQ (gRecentFiles.getFile (0), File ("Monday.kstx"));
}

TEST_F (NewScoreWizardTest, WithoutABasicFolderNothingIsSelectedAndDoneBeeps)
{
    // The wizard looks for a folder named "Basic" to select at the start; with only "Other" there
    // is no selection, no template and no preview.
    MakeTemplate ("Other/Piano.kstx");
    const int beeps = GetBeepCount();
    RunWizard ([&] (CNewScoreDlg& dlg) {
        EXPECT_EQ (Rows (dlg.m_folderList), "Other");
        EXPECT_EQ (dlg.m_folderList.getSelectedRow(), -1);
        EXPECT_EQ (dlg.m_templateList.getNumRows(), 0);
        EXPECT_EQ (gDocManager.GetPreviewScore(), nullptr);
        EXPECT_EQ (PressDone (dlg), 0);
        return 0;
    });
    // Exactly one beep, from the refused Done; opening the wizard without a template must not
    // beep.
    EXPECT_EQ (GetBeepCount(), beeps + 1);
    EXPECT_EQ (gDocManager.GetNumScores(), 0);
}

TEST_F (NewScoreWizardTest, CancelPutsThePreviousScoreBackAndThePreviewTouchedNothing)
{
    MakeTemplate ("Basic/Piano.kstx", 1);
    MakeTemplate ("Basic/Strings.kstx", 4);
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Mine.kstx"), true));
    CScore* mine = gActiveScore;
    mine->SetZoom (140);
    // Taken after the zoom is set, so a comparison at the end shows changes made by the wizard and
    // by nothing else.
    const juce::MemoryBlock before = SavedBytes (mine);
    gPrefs.m_musicFolder = "/music";
    const int recent = gRecentFiles.getNumFiles();

    EXPECT_FALSE (RunWizard ([&] (CNewScoreDlg& dlg) {
        EXPECT_EQ (dlg.m_folderList.getSelectedRow(), 0);
        EXPECT_EQ (dlg.m_templateList.getSelectedRow(), 0); // "Piano"
        CScore* preview = gDocManager.GetPreviewScore();
        EXPECT_NE (preview, nullptr);
        // The preview takes the place of the active score, while the count of open scores stays at
        // the one document opened above.
        EXPECT_EQ (gActiveScore, preview);
        EXPECT_EQ (gDocManager.GetNumScores(), 1);
        ClickRow (dlg.m_templateList, 1);
        // The lambda returns a value, so ASSERT cannot be used; the failure is recorded by hand
        // and the wizard cancelled before a null preview is used.
        if (gDocManager.GetPreviewScore() == nullptr)
        {
            ADD_FAILURE() << "no preview of the clicked template";
            return 0;
        }
        EXPECT_EQ (gDocManager.GetPreviewScore()->GetNumTracks(), 4);
        // sendNotificationSync calls the listeners before setText returns, so the title can be
        // read from the preview in the next lines.
        dlg.m_titleField.setText ("Preview only", juce::sendNotificationSync);
        TTitleItem title;
        gDocManager.GetPreviewScore()->GetTitleItem (0, &title);
        EXPECT_EQ (TTitleItem::GetLine (title, 0), "Preview only");

        // without a preview, settings and title edits reach no score
        gDocManager.ClosePreview();
        // The user's own score is active on purpose here: a handler that wrote to the active score
        // without checking for a preview would change it, and the byte comparison at the end would
        // fail.
        gActiveScore = mine;
        dlg.buttonClicked (&dlg.m_pickupBox);
        dlg.m_titleField.setText ("Not mine", juce::sendNotificationSync);
        dlg.m_tempoField.SetValue (20000);
        dlg.labelTextChanged (&dlg.m_tempoField);
        dlg.buttonClicked (&dlg.m_cancelBtn);
        return 0;
    }));
    EXPECT_EQ (gActiveScore, mine);
    EXPECT_EQ (mine->GetZoom(), 140);
    EXPECT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_EQ (gDocManager.GetPreviewScore(), nullptr);
    // The driver must clear the preview flag too, not just drop the preview score.
    EXPECT_EQ (gFlags[kFlagPreview], 0);
    EXPECT_EQ (gRecentFiles.getNumFiles(), recent);
    EXPECT_EQ (gPrefs.m_musicFolder, "/music");
    EXPECT_EQ (SavedBytes (mine), before);
}

TEST_F (NewScoreWizardTest, ATruncatedTemplateShowsTheOpenMessageAndLeavesNoPreview)
{
    const juce::File good = MakeTemplate ("Basic/Piano.kstx");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    // Half of a valid file keeps the beginning of a real template, so it is listed, and reading it
    // fails only once it is opened.
    WriteBytes (Templates().getChildFile ("Basic/Broken.kstx"), (const char*) bytes.getData(), bytes.getSize() / 2);

    RunWizard ([&] (CNewScoreDlg& dlg) {
        EXPECT_NE (gDocManager.GetPreviewScore(), nullptr);
        // Discards what was requested so far, so that the count below covers the click on the
        // broken template alone.
        TakeRequests();
        ClickRow (dlg.m_templateList, 0); // "Broken"
        const auto shown = TakeRequests();
        EXPECT_EQ (shown.size(), 1u);
        for (const auto& text : shown)
            EXPECT_TRUE (text.startsWith ("File Open Error|")) << text;
        EXPECT_EQ (gDocManager.GetPreviewScore(), nullptr);
        EXPECT_EQ (gFlags[kFlagPreview], 0);
        dlg.ApplyPreviewSettings(); // nothing to act on
        return 0;
    });
    EXPECT_EQ (gDocManager.GetNumScores(), 0);
}

TEST_F (NewScoreWizardTest, ARecentScoreSinceDeletedIsDroppedAndTheWizardShownAgain)
{
    const juce::File kept = MakeScoreFile ("Kept.kstx");
    const juce::File gone = MakeScoreFile ("Gone.kstx");
    gRecentFiles.addFile (kept);
    // Added last, "Gone" is on top and therefore row 0 in the first round; the file is deleted
    // only after it is in the list.
    gRecentFiles.addFile (gone);
    gone.deleteFile();
    gNewScorePage = CNewScoreDlg::kRecentPage;
    int round = 0;
    EXPECT_TRUE (RunWizard ([&] (CNewScoreDlg& dlg) {
        ++round;
        EXPECT_EQ (gNewScoreInfo.m_page, CNewScoreDlg::kRecentPage);
        if (round == 1)
        {
            EXPECT_EQ (Rows (dlg.m_recentList), "Gone|Kept");
            // A double click takes the path and shows the file name. The file is not opened yet,
            // so the dialog can still end with Done; the open fails afterwards in the driver,
            // which drops the entry and shows the wizard again.
            ClickRow (dlg.m_recentList, 0, 2);
            EXPECT_EQ (dlg.m_path, gone.getFullPathName());
            EXPECT_TRUE (dlg.m_nameValue.isVisible());
            EXPECT_EQ (dlg.m_nameValue.getText(), "Gone.kstx");
            return PressDone (dlg);
        }
        EXPECT_EQ (Rows (dlg.m_recentList), "Kept");
        ClickRow (dlg.m_recentList, 0);
        EXPECT_NE (gDocManager.GetPreviewScore(), nullptr); // a single click previews
        // A previewed file is not yet a document; it counts as an open score only after Done.
        EXPECT_EQ (gDocManager.GetNumScores(), 0);
        return PressDone (dlg);
    }));
    EXPECT_EQ (round, 2);
    EXPECT_EQ (gRecentFiles.getNumFiles(), 1);
    ASSERT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_EQ (gDocManager.GetScore (0)->GetFile(), kept);
    // Other requests may lie among those recorded, so any one that starts with the open error is
    // enough.
    bool told = false;
    for (const auto& r : TakeRequests())
        told = told || r.startsWith ("File Open Error|");
    EXPECT_TRUE (told);
}

namespace
{
int MeterSelectionOf (CNewScoreDlg& dlg) { return dlg.MeterSelection(); }

// The key chosen in "Choose Key" from the key button and a meter cell clicked, as on page 0.
void ChooseKeyAndMeter (CNewScoreDlg& dlg, int keyCode, int meterPreset)
{
    {
        // This script lasts for its block only and answers the key dialog in place of RunWizard's
        // lambda. The result is the key code plus one, since 0 means cancelled: code 9 is answered
        // as 10.
        CScopedModalScript picker ([keyCode] (const TModalRequest& r) {
            return TModalAnswer { r.title == "Choose Key" ? keyCode + 1 : 0, {} };
        });
        dlg.buttonClicked (&dlg.m_keyBtn);
    }
    EXPECT_EQ (dlg.m_keyPane.m_keyCode, keyCode);
    EXPECT_EQ (dlg.m_keyBtn.getButtonText(), GetKeyName (keyCode));
    // the cells are where the chooser last painted them
    juce::Image image (juce::Image::ARGB, dlg.m_meterBtns.getWidth(), dlg.m_meterBtns.getHeight(), true);
    // The cells get their rectangles from paint, so the chooser is drawn into an image first;
    // otherwise the centre below would come from cells not yet laid out.
    juce::Graphics g (image);
    dlg.m_meterBtns.paint (g);
    const auto centre = dlg.m_meterBtns.m_cells[meterPreset].getCentre();
    // The button handler finds the cell from the stored mouse-down position, so it is set by hand
    // to the middle of the wanted cell.
    dlg.m_meterBtns.m_mouseDownPos[0] = centre.x;
    dlg.m_meterBtns.m_mouseDownPos[1] = centre.y;
    dlg.buttonClicked (&dlg.m_meterBtns);
    EXPECT_EQ (dlg.m_meterBtns.m_selection, meterPreset);
}

// Walks the bar's items of one kind from the start (a null `it`) until GetNextItem returns false,
// and leaves out items that are no longer live.
int CountLiveItems (CTrkBar* tb, int status)
{
    int n = 0;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, status);)
        n += it->IsLive() ? 1 : 0;
    return n;
}
} // namespace

TEST_F (NewScoreWizardTest, DoneMakesAnUntitledScoreFromTheTemplateWithTheChosenSettings)
{
    CNewScoreDlg::InstallTemplates(); // the shipped templates
    ASSERT_TRUE (Templates().getChildFile ("Basic/String Quartet.kstx").existsAsFile());
    EXPECT_TRUE (RunWizard ([&] (CNewScoreDlg& dlg) {
        // first use: the defaults
        EXPECT_EQ (gNewScoreInfo.m_page, 0);
        // The values a first use shows, as SetUp reset the remembered settings: meter cell 4, the
        // first music font, no pickup and an empty title.
        EXPECT_EQ (MeterSelectionOf (dlg), 4);
        EXPECT_EQ (dlg.m_tempoField.GetValue(), 9600);
        EXPECT_EQ (gNewScoreInfo.m_keyChoice, 0);
        EXPECT_FALSE (dlg.m_pickupBox.getToggleState());
        EXPECT_TRUE (dlg.m_fontBtns[0].getToggleState());
        EXPECT_TRUE (dlg.m_titleField.getText().isEmpty());
        EXPECT_EQ (dlg.m_folderList.getSelectedRow(), 0);
        EXPECT_EQ (Rows (dlg.m_templateList), "Piano|String Quartet");
        EXPECT_EQ (dlg.m_templateList.getSelectedRow(), 0);
        EXPECT_NE (gDocManager.GetPreviewScore(), nullptr);

        ClickRow (dlg.m_templateList, 1);
        dlg.m_titleField.setText ("Sonata", juce::sendNotificationSync);
        dlg.m_tempoField.SetValue (12000);
        dlg.labelTextChanged (&dlg.m_tempoField);
        // Choosing key code 9 and meter cell 8 gives tracks whose key reads 8, one sharp, and bars
        // in 6/8; the two key numbers are different scales and must not be compared directly.
        ChooseKeyAndMeter (dlg, 9, 8);
        // seen live in the preview
        if (CScore* preview = gDocManager.GetPreviewScore())
        {
            EXPECT_EQ (preview->GetNumTracks(), 4);
            // The last track and the last bar are looked at, so settings applied only to the start
            // of the preview would be noticed.
            EXPECT_EQ (preview->GetTrack (3)->GetKey(), 8);
            EXPECT_EQ (preview->GetBar (preview->GetNumBars() - 1)->m_meter.topNum, 6);
            TTitleItem shown;
            preview->GetTitleItem (0, &shown);
            EXPECT_EQ (TTitleItem::GetLine (shown, 0), "Sonata");
        }
        else
            ADD_FAILURE() << "no preview";
        return PressDone (dlg);
    }));
    CScore* s = gActiveScore;
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_EQ (gDocManager.GetScore (0), s);
    // The score comes from a template but must have no file of its own, or a save would write over
    // the template.
    EXPECT_EQ (s->GetFile(), juce::File());
    EXPECT_EQ (s->GetDisplayName (0), "Untitled-1");
    ASSERT_EQ (s->GetNumTracks(), 4);
    for (int t = 0; t < 4; ++t)
    {
        SCOPED_TRACE (t);
        EXPECT_EQ (s->GetTrack (t)->GetKey(), 8); // one sharp
        // The chosen key must replace the template's key signature; two live ones in the first bar
        // would mean it was added beside the old one.
        EXPECT_LE (CountLiveItems (s->GetTrkBar (t, 0), KEYSIG_OBJ), 1);
    }
    EXPECT_GT (s->GetNumBars(), 1);
    for (int b = 0; b < s->GetNumBars(); ++b)
    {
        EXPECT_EQ (s->GetBar (b)->m_meter.topNum, 6);
        EXPECT_EQ (s->GetBar (b)->m_meter.botNum, 8);
    }
    // Counts live tempo items in the first bar for the same reason: the new tempo has to take the
    // place of the template's.
    int tempos = 0;
    for (CScoreItem* it = nullptr; s->GetBar (0)->GetNextItem (it, TEMPO_OBJ);)
        if (it->IsLive())
        {
            ++tempos;
            EXPECT_EQ (static_cast<CTempo*> (it)->m_displayedValue, 12000);
        }
    EXPECT_EQ (tempos, 1);
    TTitleItem title;
    s->GetTitleItem (0, &title);
    EXPECT_EQ (TTitleItem::GetLine (title, 0), "Sonata");
    EXPECT_EQ (gRecentFiles.getNumFiles(), 0);
    EXPECT_EQ (gFlags[kFlagPreview], 0);

    // Save of the untitled score asks for a name through the chooser; the document written
    // holds what the wizard made
    const juce::File saved = File ("Quartet.kstx");
    // `saved` is captured by value and given to the file chooser; message boxes raised on the way
    // are answered with their button 1.
    answer = [saved] (const TModalRequest& r) {
        return r.kind == TModalRequest::kFileChooser ? TModalAnswer { 1, saved } : TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1, {} };
    };
    ASSERT_TRUE (gDocManager.SaveScoreAs (false));
    answer = nullptr;
    ASSERT_TRUE (saved.existsAsFile());
    {
        CScore back;
        CScore* const active = gActiveScore;
        // The score being read is made the active one for the length of Open. The old pointer is
        // put back before the first ASSERT, which could leave the test and destroy `back` while
        // the global still pointed to it.
        gActiveScore = &back;
        const int err = back.Open (saved, gArtist, {});
        gActiveScore = active;
        ASSERT_EQ (err, 0);
        ASSERT_EQ (back.GetNumTracks(), 4);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (back.GetTrack (t)->GetKey(), 8) << "track " << t;
        ASSERT_EQ (back.GetNumBars(), s->GetNumBars());
        for (int b = 0; b < back.GetNumBars(); ++b)
            EXPECT_TRUE (back.GetBar (b)->m_meter.topNum == 6 && back.GetBar (b)->m_meter.botNum == 8) << "measure " << b;
        // Collecting the values checks number and content together: one live tempo, and it is
        // 12000.
        std::vector<int> tempos;
        for (CScoreItem* it = nullptr; back.GetBar (0)->GetNextItem (it, TEMPO_OBJ);)
            if (it->IsLive())
                tempos.push_back (static_cast<CTempo*> (it)->m_displayedValue);
        EXPECT_EQ (tempos, std::vector<int> { 12000 });
        TTitleItem savedTitle;
        back.GetTitleItem (0, &savedTitle);
        EXPECT_EQ (TTitleItem::GetLine (savedTitle, 0), "Sonata");
    }

    // the next is Untitled-2; titles are cut to 63 bytes of whole characters
    const juce::String euros = juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 25);
    // One text is 70 bytes of single-byte letters, the other 25 characters of three bytes, 75 in
    // all. Both must come out at 63 bytes, the second as 21 whole characters.
    for (const juce::String& text : { juce::String::repeatedString ("a", 70), euros })
    {
        EXPECT_TRUE (RunWizard ([&] (CNewScoreDlg& dlg) {
            dlg.m_titleField.setText (text, juce::sendNotificationSync);
            return PressDone (dlg);
        }));
        EXPECT_EQ (std::strlen (gNewScoreInfo.m_title), 63u); // 21 characters of three bytes
        // A cut through the middle of a character would leave a broken UTF-8 sequence at the end;
        // the limit of 64 covers the 63 bytes and the terminator.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (gNewScoreInfo.m_title, 64));
        EXPECT_TRUE (text.startsWith (juce::String::fromUTF8 (gNewScoreInfo.m_title)));
    }
    // The first score of this test was Untitled-1 and each Done in the loop made one more, so the
    // last is number 3.
    EXPECT_EQ (gActiveScore->GetDisplayName (0), "Untitled-3");
    EXPECT_EQ (gDocManager.GetScore (1)->GetDisplayName (0), "Untitled-2");
}

// A key chosen before the template: the template clicked next is previewed in that key.
TEST_F (NewScoreWizardTest, ATemplateChosenAfterTheKeyIsPreviewedInIt)
{
    CNewScoreDlg::InstallTemplates();
    RunWizard ([&] (CNewScoreDlg& dlg) {
        // The meter cell is left at its default 4, so the key is the setting under test.
        ChooseKeyAndMeter (dlg, 9, 4); // one sharp
        ClickRow (dlg.m_templateList, 1);
        CScore* preview = gDocManager.GetPreviewScore();
        if (preview == nullptr)
        {
            ADD_FAILURE() << "no preview";
            return 0;
        }
        EXPECT_EQ (preview->GetNumTracks(), 4);
        // The click replaces the preview by a new score read from the template, so the key has to
        // be applied again, and to each of its four tracks.
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (preview->GetTrack (t)->GetKey(), 8) << "track " << t;
        return 0;
    });
    EXPECT_EQ (m_runs, 1);
}

TEST_F (NewScoreWizardTest, AFullTitleFieldIsReadByItsOwnSizeOnly)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, 2, true));
    TNewScoreInfo info;
    std::memset (info.m_title, 'T', sizeof info.m_title); // no terminator
    // The text stands in another field of the same struct. Reading m_title as a terminated string
    // would run past its 64 bytes and could pick it up.
    std::strcpy (info.m_instructions, "spill");
    ASSERT_TRUE (s.ApplyNewScoreInfo (info, ProgramLayoutContext (&s)));
    TTitleItem title;
    s.GetTitleItem (0, &title);
    // The title is the 64 letters that fill the field and nothing more.
    EXPECT_EQ (TTitleItem::GetLine (title, 0), juce::String::repeatedString ("T", 64));
}

// The quartet made by the wizard prints as its template shows it: the instruments' names in
// front of the first system and their abbreviations in front of every later one, the bracket
// over the four staves of every system and the measure numbers.
TEST_F (NewScoreWizardTest, TheWizardsQuartetPrintsItsNamesBracketAndMeasureNumbers)
{
    CNewScoreDlg::InstallTemplates();
    ASSERT_TRUE (RunWizard ([&] (CNewScoreDlg& dlg) {
        ClickRow (dlg.m_templateList, 1);
        return PressDone (dlg);
    }));
    CScore* s = gActiveScore;
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 4);
    const juce::File pdf = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("wizard-quartet.pdf"); // for review
    ASSERT_TRUE (PrintScoreToPdf (*s, pdf));
    juce::ChildProcess p;
    // Needs the pdftotext program on the path; "-" sends the text to standard output, where the
    // child process object reads it.
    ASSERT_TRUE (p.start (juce::StringArray { "pdftotext", pdf.getFullPathName(), "-" }));
    const juce::String text = p.readAllProcessOutput();
    p.waitForProcessToFinish (30000);
    juce::StringArray lines;
    lines.addLines (text);
    // Trimmed lines are compared as a whole, so "Violin I" is not satisfied by the line "Violin
    // II".
    lines.trim();
    lines.removeEmptyStrings();
    for (const char* line : { "Violin I", "Violin II", "Viola", "Cello" })
        EXPECT_TRUE (lines.contains (line)) << line << " in: " << lines.joinIntoString ("|");
    const int systems = s->GetPage (0)->m_numLines;
    // With a single system there would be no later one, and the check of the abbreviations would
    // hold without testing anything.
    ASSERT_GE (systems, 2);
    for (const char* abbreviation : { "Vln. I", "Vln. II", "Vla.", "Vc." })
    {
        int n = 0;
        for (const auto& line : lines)
            n += line == abbreviation ? 1 : 0;
        // The number of systems is that of page 1, while the text covers the whole document, so
        // more hits are allowed. With 3 systems on the page, each abbreviation must occur at least
        // twice.
        EXPECT_GE (n, systems - 1) << abbreviation << " in: " << lines.joinIntoString ("|");
    }
    // each system starts with its measure number: 1, then 8
    EXPECT_TRUE (lines.contains ("1") && lines.contains ("8")) << lines.joinIntoString ("|");

    // The bracket: a line thicker than a barline (one pixel at 150 dpi), left of the staves, as
    // tall as the four staves of the first system.
    const juce::File prefix = pdf.getSiblingFile ("wizard-quartet");
    juce::ChildProcess raster;
    // -singlefile converts only the first page and writes it to the prefix plus ".png", without a
    // page number, which is the name loaded below.
    ASSERT_TRUE (raster.start (juce::StringArray { "pdftoppm", "-r", "150", "-png", "-singlefile", pdf.getFullPathName(), prefix.getFullPathName() }));
    raster.waitForProcessToFinish (30000);
    const juce::Image page = juce::ImageFileFormat::loadFrom (prefix.withFileExtension ("png"));
    ASSERT_TRUE (page.isValid());
    // the four staves of a system span more than a sixth of the page's height: the tall dark
    // runs of the page's left quarter, each by its column and its middle
    const int tall = page.getHeight() / 6;
    std::vector<juce::Point<int>> runs;
    for (int x = 0; x < page.getWidth() / 4; ++x)
    {
        int run = 0;
        // Goes one step past the last pixel row so that a run reaching the bottom edge is closed
        // as well; the height test comes first, so no pixel outside the image is read.
        for (int y = 0; y <= page.getHeight(); ++y)
        {
            if (y < page.getHeight() && page.getPixelAt (x, y).getBrightness() < 0.5f)
                ++run;
            else
            {
                // Here y is the first row after the run, so y - run / 2 is its middle: rows 100 to
                // 399 end at y = 400 with run = 300, which gives 250.
                if (run >= tall)
                    runs.push_back ({ x, y - run / 2 });
                run = 0;
            }
        }
    }
    // the runs of one system have their middles near each other; a bracket is at least three
    // columns wide, the barline in front of the staves thinner
    std::sort (runs.begin(), runs.end(), [] (auto a, auto b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    int bracketed = 0;
    juce::String found;
    // Each pass takes one group: runs whose middles lie less than tall / 4 below the first one's.
    // On a page 1650 pixels high tall is 275, so the limit is 68. The first run always fits its
    // own group, so `end` moves on and the loop ends.
    for (size_t k = 0; k < runs.size();)
    {
        size_t end = k;
        std::vector<int> xs;
        while (end < runs.size() && runs[end].y - runs[k].y < tall / 4)
            xs.push_back (runs[end++].x);
        // The group came ordered by middle first, so its columns must be sorted before neighbours
        // can be compared.
        std::sort (xs.begin(), xs.end());
        int widest = 1, width = 1;
        for (size_t m = 1; m < xs.size(); ++m)
        {
            // Measures the longest row of adjoining columns: 40, 41, 42, 50 give widths 1, 2, 3,
            // 1, so the widest is 3 and the group counts as a bracket. A lone barline at 50 would
            // not.
            width = xs[m] == xs[m - 1] + 1 ? width + 1 : 1;
            widest = std::max (widest, width);
        }
        bracketed += widest >= 3 ? 1 : 0;
        found << "(" << (int) xs.size() << " columns, " << widest << " side by side, at y " << runs[k].y << ") ";
        k = end;
    }
    EXPECT_EQ (bracketed, systems) << "systems with a bracket among the tall dark runs " << found
                                   << ": see " << prefix.withFileExtension ("png").getFullPathName();
}

// A music font family chosen for the new score shows that family's chord fonts on the Chords
// page at once.
TEST_F (NewScoreWizardTest, AMusicFontChosenShowsItsChordFontsOnTheChordsPage)
{
    CNewScoreDlg::InstallTemplates();
    // The panel must exist before the wizard runs and outlive it; its construction makes it the
    // global gChordPanel, as the next line checks.
    CChordPanel chords;
    ASSERT_EQ (gChordPanel, &chords);
    // Shows that the lambda was entered; if the wizard did not open, none of the checks inside
    // would run and the test would pass empty.
    bool ran = false;
    RunWizard ([&] (CNewScoreDlg& dlg) {
        ran = true;
        EXPECT_NE (gDocManager.GetPreviewScore(), nullptr);
        const int before = (int) gDocManager.GetGuitarFont().size;
        dlg.buttonClicked (&dlg.m_fontBtns[1]); // Ferunel Groove
        const int now = (int) gDocManager.GetGuitarFont().size;
        // The two families must differ here, or the comparison with the panel below would also
        // hold for a panel that was not updated.
        EXPECT_NE (now, before) << "the two families' chord fonts differ in size";
        EXPECT_EQ (chords.m_fontSize[0].GetValue(), now);
        return 0;
    });
    EXPECT_TRUE (ran);
}
