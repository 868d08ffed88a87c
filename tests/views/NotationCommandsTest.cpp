// The notation dialogs reached from the program's commands: File > Extract Parts on a score
// with three linked parts (also from the window's menu bar, the document saved by Ctrl+S), Find
// Item and Find Next (Ctrl+G) through the key mappings.
#include "CommandFixture.h"
#include "MainWindowPeerFixture.h"
#include "TestPaths.h"
#include "commands/CurrentRecords.h"
#include "dialogs/CExtractDlg.h"
#include "dialogs/CFindDataDlg.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "score/CSelect.h"

namespace
{
// A written part document opens with its part's one track.
void ExpectPartDocument (const juce::File& f, const char* name)
{
    // A fatal assertion in this void helper returns from the helper alone, so a caller's loop
    // still goes on to the next part name.
    ASSERT_TRUE (f.existsAsFile()) << f.getFullPathName();
    CScore part;
    CScore* shown = gActiveScore;
    gActiveScore = &part;
    ASSERT_EQ (part.Open (f, gArtist, {}), 0);
    EXPECT_EQ (part.GetNumTracks(), 1);
    EXPECT_EQ (part.GetTrack (0)->GetName (true), name);
    part.Release();
    // part is a local object, so the global is pointed back at the score shown before, ahead of
    // part being destroyed.
    gActiveScore = shown;
}

class NotationCommandsTest : public CommandTest
{
protected:
    // Opens a copy of the fixture score in the test's own folder. The checks are EXPECT because
    // googletest's ASSERT macros cannot be used in a function that returns a value; callers test
    // the returned pointer for null instead.
    CScore* OpenThreeParts()
    {
        const juce::File copy = File ("three-parts.kstx");
        EXPECT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/three-parts.kstx").copyFileTo (copy));
        EXPECT_TRUE (gDocManager.OpenScore (copy, false));
        return gActiveScore;
    }
};

class ExtractPartsPeerTest : public MainWindowPeerTest
{
protected:
    ExtractPartsPeerTest() : MainWindowPeerTest ("three-parts.kstx") {}
};
} // namespace

TEST_F (ExtractPartsPeerTest, TicksFolderAndPatternAsAUserSetsThem)
{
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumParts(), 3);
    // The first two cases choose out and the cancelled one chooses other, so the path check in
    // that case cannot pass on a folder left over from an earlier case.
    const juce::File out = File ("parts"), other = File ("other");
    ASSERT_TRUE (out.createDirectory().wasOk());
    ASSERT_TRUE (other.createDirectory().wasOk());
    const char* names[3] = { "Flute", "Violin", "Cello" };
    struct Case
    {
        const char* what;
        bool checkNone, cancel;
        juce::File chosen;
        int written;
    };
    // The cases share one score and their order matters: the pattern typed in "none" is what the
    // reread at the end looks for, and "cancelled" runs after it without typing another.
    for (const Case& c : { Case { "all", false, false, out, 3 }, Case { "none", true, false, out, 0 },
                           Case { "cancelled", false, true, other, 0 } })
    {
        SCOPED_TRACE (c.what);
        int rows = 0, ticked = 0;
        juce::String example;
        // One callback serves two nested requests. The dialog comes first, and pressing its folder
        // button from in here raises the file chooser request, which re-enters the callback and
        // gets c.chosen.
        answer = [&] (const TModalRequest& r) {
            if (r.kind == TModalRequest::kFileChooser)
                return TModalAnswer { 1, c.chosen };
            auto* dlg = dynamic_cast<CExtractDlg*> (r.component);
            if (dlg == nullptr)
                return TModalAnswer {};
            rows = dlg->m_table.m_numRows;
            ticked = 0;
            for (bool b : dlg->Checked())
                ticked += b ? 1 : 0;
            // Read before the folder, tick or pattern changes, so it shows the example as the
            // dialog opened with it.
            example = dlg->m_exampleLabel.getText();
            dlg->buttonClicked (&dlg->m_folderBtn);
            if (c.checkNone)
            {
                dlg->buttonClicked (&dlg->m_checkNoneBtn);
                dlg->m_patternBox.setText ("%t_%p", juce::dontSendNotification);
            }
            dlg->buttonClicked (c.cancel ? &dlg->m_cancelBtn : &dlg->m_doneBtn);
            return TModalAnswer { juce::jmax (0, dlg->m_endResult), {} };
        };
        const juce::PopupMenu::Item item = MenuBarItem ("File", {}, 8198);
        ASSERT_EQ (item.text, "Extract Parts...");
        ASSERT_TRUE (Choose (item));
        // The callback holds references to this pass's locals and to c, so it is dropped before
        // they go out of scope.
        answer = nullptr;
        EXPECT_EQ (rows, 3);
        EXPECT_EQ (ticked, 3);
        // Only the first case knows its pattern is still the one the score came with; "none"
        // replaces it for later openings.
        if (! c.checkNone && ! c.cancel)
        {
            EXPECT_EQ (example, "Eg. Sonata-P1-Flute");
        }
        EXPECT_EQ (s->m_extractPath, c.chosen.getFullPathName()) << "the chosen folder is kept";
        const auto files = c.chosen.findChildFiles (juce::File::findFiles, false, "*.kstx");
        ASSERT_EQ (files.size(), c.written);
        for (int i = 0; i < c.written; ++i)
            ExpectPartDocument (out.getChildFile ("Sonata-P" + juce::String (i + 1) + "-" + names[i] + ".kstx"), names[i]);
        // "all" and "none" write to the same folder, so the three parts must go before the next
        // case counts 0 files.
        for (const auto& f : files)
            f.deleteFile();
    }
    // the pattern typed with nothing ticked is in the document Ctrl+S saves
    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    // Lets work posted by the key press run before the file is read back.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    CScore reread;
    CScore* shown = gActiveScore;
    gActiveScore = &reread;
    // A second score reads m_file from disk, so the check does not rest on what the open score
    // holds in memory.
    ASSERT_EQ (reread.Open (m_file, gArtist, {}), 0);
    EXPECT_EQ (reread.m_extractNames, "%t_%p");
    reread.Release();
    gActiveScore = shown;
}

TEST_F (NotationCommandsTest, ExtractPartsFromTheFileMenuWritesEachPart)
{
    CScore* s = OpenThreeParts();
    ASSERT_NE (s, nullptr);
    Register();
    ASSERT_TRUE (Enabled (8198));
    const juce::File out = File ("parts");
    ASSERT_TRUE (out.createDirectory().wasOk());
    juce::String example;
    answer = [&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kFileChooser)
            return TModalAnswer { 1, out };
        auto* dlg = dynamic_cast<CExtractDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        example = dlg->m_exampleLabel.getText();
        dlg->buttonClicked (&dlg->m_folderBtn);
        dlg->buttonClicked (&dlg->m_doneBtn);
        return TModalAnswer { dlg->m_endResult, {} };
    };
    // With false the command runs synchronously, so the dialog has been answered by the time the
    // call returns.
    EXPECT_TRUE (m_manager->invokeDirectly (8198, false));
    EXPECT_EQ (example, "Eg. Sonata-P1-Flute");
    const char* names[3] = { "Flute", "Violin", "Cello" };
    for (int i = 0; i < 3; ++i)
        ExpectPartDocument (out.getChildFile ("Sonata-P" + juce::String (i + 1) + "-" + names[i] + ".kstx"), names[i]);
}

TEST_F (NotationCommandsTest, CtrlGFindsTheNextMatch)
{
    CScore* s = OpenThreeParts();
    ASSERT_NE (s, nullptr);
    Register();
    // The search criteria are global: they are saved, cleared so that notes are the one thing
    // asked for, and put back at the end.
    const TFindCriteria kept = gFindCriteria;
    gFindCriteria = {};
    gFindCriteria.m_bNote = true;
    gDocManager.SetCurrentPosition (true, 0, 0, 0);
    const juce::KeyPress ctrlG ('g', juce::ModifierKeys::ctrlModifier, 0);
    // Checking the mapping first tells a wrong key binding apart from a command that finds
    // nothing.
    EXPECT_EQ (m_manager->getKeyMappings()->findCommandForKeyPress (ctrlG), 8529);
    EXPECT_TRUE (m_manager->getKeyMappings()->keyPressed (ctrlG, nullptr));
    // JUCE's key mappings invoke the command asynchronously, so the selection can change only once
    // messages are dispatched.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_GT (s->GetSelection()->m_numSelected, 0);
    gFindCriteria = kept;
}
