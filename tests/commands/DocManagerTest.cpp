/*
 * Opens real score files through gDocManager, drives it with numeric menu commands and compares
 * what comes out: alert texts, XML snapshots, bar flags, undo counts and files on disk. State runs
 * through globals such as gActiveScore, gMainScore, gPrefs and gFlags, which the fixture sets
 * before and resets after a test. Dialogs go to the `answer` function, so a test sets it before
 * the call that asks and reads the log with TakeRequests, which also empties it. AutoSave hands
 * the writing to another thread, so WaitForBackups has to come before a look at a backup file.
 */
#include "commands/BackupSession.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Helpers.h"
#include <functional>
#include "DocManagerFixture.h"
#include "app/Flags.h"
#include "commands/CurrentRecords.h"
#include "controls/CYesNoCancel.h"
#include "controls/CYesNoWithArrow.h"
#include "drawing/CArtist.h"
#include "score/CBar.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainView.h"

namespace
{
// Bit of CBar::m_flags that command 9238 sets and 9239 clears. The other bits of the word belong
// to other settings, so the tests mask with it or compare the whole word.
constexpr uint16_t kLocked = 0x80;
}

// A refused file must leave no trace: the same score stays active and main, the count stays at one
// and the recent list does not grow.
TEST_F (DocManagerTest, OpenErrorsAreReportedByCodeAndKeepTheShownScore)
{
    const juce::File first = MakeScoreFile ("First.kstx");
    // Well-formed XML with a Score root, yet written as plain text, is refused as an unknown type:
    // neither the extension nor the root tag is enough.
    File ("Text.kstx").replaceWithText ("<?xml version=\"1.0\"?>\n<Score minVersion=\"5.0\"/>\n");
    WriteDocumentText ("Later.kstx", "<Score version=\"5.82\" minVersion=\"6.0\"/>");
    const char pc[12] = { 'K', 'S', 'P', '1', 0, 0, 0, 0, 0, 0, 0, 0 };
    File ("Old.kst").replaceWithData (pc, sizeof pc);
    {
        // a measure record where a track bar may hold only items
        CScore s;
        ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, 2, true));
        // The damage is done to a tree the program wrote itself, so the one wrong record is the
        // reason for the refusal and not some other gap in the document.
        juce::XmlElement root ("Score");
        s.WriteXml (root);
        juce::XmlElement* trkBar = nullptr;
        // Depth-first search that keeps the first TrkBar: once trkBar is set, the remaining loops
        // run on without descending or overwriting it. It is a std::function because a plain
        // lambda cannot call itself by name.
        const std::function<void (juce::XmlElement&)> find = [&] (juce::XmlElement& e) {
            for (auto* c : e.getChildIterator())
                if (trkBar == nullptr)
                    c->hasTagName ("TrkBar") ? (void) (trkBar = c) : find (*c);
        };
        find (root);
        ASSERT_NE (trkBar, nullptr);
        juce::XmlElement* items = trkBar->getChildByName ("Items");
        // A track bar may be written without an Items child, so one is made when needed.
        if (items == nullptr)
            items = trkBar->createNewChildElement ("Items");
        items->createNewChildElement ("item")->setAttribute ("status", BAR_OBJ);
        // The count is brought in line with the added record, so the reader meets a wrong item
        // type and not a wrong number of items.
        items->setAttribute ("numItems", items->getNumChildElements());
        WriteDocument ("Broken.kstx", root);
    }

    ASSERT_TRUE (gDocManager.OpenScore (first, true));
    CScore* shown = gActiveScore;
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (gRecentFiles.getFile (0), first);
    // Empties the log, so the first case below is compared with its own alerts alone.
    TakeRequests();

    // One file to open and the exact list of alerts it must raise. The lists are compared whole,
    // so an extra or repeated alert fails as well as a missing one.
    struct Case
    {
        juce::File file;
        std::vector<juce::String> alerts;
    };
    // The texts differ in how they name the file: an already open score is given by file name, a
    // missing one by its full path.
    const Case cases[] = {
        { first, { "File Open Error|First.kstx is already open." } },
        { File ("Text.kstx"), { "File Open Error|Unknown file type" } },
        { File ("Missing.kstx"), { "File Open Error|" + File ("Missing.kstx").getFullPathName() + " was not Found!" } },
        { File ("Broken.kstx"), { "File Open Error|The file is corrupted and can not be read!" } },
        { File ("Later.kstx"),
          { "File Open Error|This score was created with a later version than the program you have.\n"
            "You need to update your program to the later version to read this score." } },
        // the old-format question is answered Cancel: code 1, no alert
        { File ("Old.kst"), { "Warning|Opening old version 2 files is not complete and only basic symbols can be read.\n"
                              "Do you wish to continue?" } },
    };
    // the last button: OK, or the question's Cancel
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.Button ((int) r.results.size()), {} }; };
    // The cases run one after another against the same open score, so harm done by one refused
    // file also shows up in the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        EXPECT_FALSE (gDocManager.OpenScore (c.file, true));
        EXPECT_EQ (TakeRequests(), c.alerts);
        EXPECT_EQ (gDocManager.GetNumScores(), 1);
        EXPECT_EQ (gActiveScore, shown);
        EXPECT_EQ (gMainScore, shown);
    }
    // The successful open of First.kstx is still the sole entry; the six refusals added none.
    EXPECT_EQ (gRecentFiles.getNumFiles(), 1);
}

// The old-format question speaks the interface language.
TEST_F (DocManagerTest, TheOldFormatQuestionIsTranslated)
{
    const char pc[12] = { 'K', 'S', 'P', '1', 0, 0, 0, 0, 0, 0, 0, 0 };
    File ("Old.kst").replaceWithData (pc, sizeof pc);
    // The two sentences have separate entries and there is none for the joined text, so the
    // expected result appears only if each is translated before they are put together with a line
    // break. JUCE takes ownership of the object passed here.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n"
        "\"Warning\" = \"Warnung\"\n"
        "\"Opening old version 2 files is not complete and only basic symbols can be read.\" = \"Alte Datei.\"\n"
        "\"Do you wish to continue?\" = \"Weiter?\"\n",
        false));
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.Button ((int) r.results.size()), {} }; };
    EXPECT_FALSE (gDocManager.OpenScore (File ("Old.kst"), true));
    // The mappings are global to the process. They go back before the comparison, and the open
    // above is an EXPECT so that a failure there still reaches this line.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (TakeRequests(), std::vector<juce::String> { "Warnung|Alte Datei.\nWeiter?" });
}

TEST_F (DocManagerTest, FourScoresAtMost)
{
    // The scores take slots 0 to 3 in the order they are opened, and the last one opened becomes
    // the active one.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("S" + juce::String (i) + ".kstx"), true));
    EXPECT_EQ (gDocManager.GetNumScores(), 4);
    EXPECT_EQ (gDocManager.GetActiveIndex(), 3);
    gRecentFiles.addFile (MakeScoreFile ("Fifth.kstx"));
    gDocManager.DoFileCommand (8256, -1); // a recent score: nothing with four open
    EXPECT_EQ (gDocManager.GetNumScores(), 4);
    CScore* shown = gActiveScore;
    // With four scores the valid indexes are 0 to 3, so 4 is one past the end and -1 one before
    // the start. Both are ignored and the shown score stays.
    gDocManager.SelectScore (4);
    gDocManager.SelectScore (-1);
    EXPECT_EQ (gActiveScore, shown);
    EXPECT_EQ (gDocManager.GetActiveIndex(), 3);
    gDocManager.SelectScore (1);
    EXPECT_EQ (gActiveScore, gDocManager.GetScore (1));
    EXPECT_EQ (gDocManager.GetScoreName (1), "S1");
    // An index without a score gives an empty name.
    EXPECT_EQ (gDocManager.GetScoreName (4), "");
}

// The command number picks the source by slot, counted from 8199: here 8199 is A in slot 0, 8200
// is B in slot 1 and 8201 is the empty slot 2. B is the shown score, so 8199 alone has something
// to append.
TEST_F (DocManagerTest, AppendTakesOnlyAnotherOpenScore)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("A.kstx", 2, 2), false));
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("B.kstx", 2, 3), false));
    CScore* shown = gActiveScore;
    gDocManager.DoFileCommand (8201, -1); // no third score
    gDocManager.DoFileCommand (8200, -1); // the shown score itself
    EXPECT_EQ (shown->GetNumBars(), 3);
    // A refused append must not leave an empty undo step behind either.
    EXPECT_EQ (shown->GetUndoCount(), 0);
    gDocManager.DoFileCommand (8199, -1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*shown), "Undo Append Score");
    EXPECT_EQ (shown->GetUndoCount(), 1);
}

// Both scores are changed first, since an unchanged one would close without a question. Closing
// then runs from the last slot to the first: B is asked about before A.
TEST_F (DocManagerTest, QuitAsksLaterOpenedFirstAndCancelKeepsBoth)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("A.kstx"), false));
    gDocManager.DoMeasuresCommand (9238, -1);
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("B.kstx"), false));
    gDocManager.DoMeasuresCommand (9238, -1);
    std::vector<CYesNoCancel*> asked;
    std::vector<juce::String> titles;
    answer = [&] (const TModalRequest& r) {
        if (auto* q = dynamic_cast<CYesNoCancel*> (r.component))
            asked.push_back (q);
        // Heading and message are copied while the dialog is still up; the stored pointers serve
        // later only to count the questions.
        titles.push_back (r.title + "|" + (asked.empty() ? juce::String() : asked.back()->m_heading + "|" + asked.back()->m_message));
        // "No" for the first question, "Cancel" for the second
        return TModalAnswer { asked.size() == 1 ? (int) CYesNoCancel::kNo : (int) CYesNoCancel::kCancel, {} };
    };
    EXPECT_FALSE (gDocManager.CloseAll());
    ASSERT_EQ (titles.size(), 2u);
    EXPECT_EQ (titles[0], "Close Score|Save your changes to|B\nbefore quitting?");
    EXPECT_EQ (titles[1], "Close Score|Save your changes to|A\nbefore quitting?");
    // A cancelled quit has to take the flag back, or later closes would still count as part of
    // quitting.
    EXPECT_EQ (gFlags[kFlagClosingAll], 0);
    // "No" let B go unsaved; "Cancel" kept A
    EXPECT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_EQ (gDocManager.GetScoreName (0), "A");
    EXPECT_TRUE (gDocManager.GetScore (0)->IsModified());
}

TEST_F (DocManagerTest, YesSavesAFileThatReopensToTheSameXml)
{
    const juce::File f = MakeScoreFile ("Yes.kstx");
    ASSERT_TRUE (gDocManager.OpenScore (f, false));
    gDocManager.DoMeasuresCommand (9238, -1);
    // Taken after the lock and before the save, so it is the state the file must give back.
    const juce::String changed = XmlOf (gActiveScore);
    answer = [] (const TModalRequest&) { return TModalAnswer { CYesNoCancel::kYes, {} }; };
    EXPECT_TRUE (gDocManager.CloseAll());
    EXPECT_EQ (gDocManager.GetNumScores(), 0);
    EXPECT_EQ (gFlags[kFlagClosingAll], 1); // stays set while the program quits
    // Cleared by hand because this test goes on and opens the file again after the quit.
    gFlags[kFlagClosingAll] = 0;
    ASSERT_TRUE (gDocManager.OpenScore (f, false));
    EXPECT_EQ (XmlOf (gActiveScore), changed);
    // Equal XML would not show that the lock is part of it, so the bit itself is checked on the
    // reopened score. The command worked on measure 0, where the new score's cursor stands.
    EXPECT_NE ((gActiveScore->GetBar (0)->m_flags & kLocked), 0);
}

TEST_F (DocManagerTest, FailedSaveKeepsTheScoreOpenAndModified)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Kept.kstx"), false));
    gDocManager.DoMeasuresCommand (9238, -1);
    // its folder went away: the save cannot write
    gActiveScore->m_file = File ("Gone").getChildFile ("Kept.kstx");
    // Two kinds of request arrive: the save question carries a component and gets Yes, the alert
    // about the failed save has none and gets its first button.
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.component != nullptr ? (int) CYesNoCancel::kYes : r.Button (1), {} }; };
    EXPECT_FALSE (gDocManager.CloseScore (false));
    EXPECT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_TRUE (gActiveScore->IsModified());
    // The failed save must not create the lost folder on its own.
    EXPECT_FALSE (File ("Gone").exists());
}

TEST_F (DocManagerTest, ClosingTheLastScoreOffersANewOneUnlessQuitting)
{
    CMainView view; // the score view exists
    // The fixture turns this preference off; it has to be on for closing the last score to bring
    // up the dialog.
    gPrefs.m_bNewDialog = 1;
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Last.kstx"), false));
    TakeRequests();
    EXPECT_TRUE (gDocManager.CloseScore (false));
    EXPECT_EQ (TakeRequests(), std::vector<juce::String> { "New Score|" });
    ASSERT_TRUE (gDocManager.OpenScore (File ("Last.kstx"), false));
    TakeRequests();
    // True means the program is quitting, so the same close as above goes through without the
    // dialog.
    EXPECT_TRUE (gDocManager.CloseScore (true));
    EXPECT_TRUE (TakeRequests().empty());
    EXPECT_EQ (gActiveScore, nullptr);
    // The view has to let go of the score too, not just the global pointer.
    EXPECT_EQ (view.GetScore(), nullptr);
}

// Reverting closes the score and loads its file again, so gActiveScore is read afresh afterwards
// and no pointer is kept from before.
TEST_F (DocManagerTest, RevertAsksAndReopensWithoutTheChange)
{
    const juce::File f = MakeScoreFile ("Rev.kstx");
    ASSERT_TRUE (gDocManager.OpenScore (f, false));
    // Taken from the score as loaded, so the later comparison is between two loads of the same
    // file.
    const juce::String saved = XmlOf (gActiveScore);
    gDocManager.DoMeasuresCommand (9238, -1);
    TakeRequests();
    juce::String asked;
    answer = [&] (const TModalRequest& r) {
        if (auto* q = dynamic_cast<CYesNoWithArrow*> (r.component))
            asked = q->m_message;
        return TModalAnswer { 1, {} };
    };
    gDocManager.RevertScore();
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].title, "Revert to previous version");
    EXPECT_EQ (asked, "Do you want to abandon your changes to Rev?");
    ASSERT_NE (gActiveScore, nullptr);
    EXPECT_FALSE (gActiveScore->IsModified());
    EXPECT_EQ (XmlOf (gActiveScore), saved);
    EXPECT_EQ (gDocManager.GetNumScores(), 1);

    // with the file and its older twin gone nothing is asked
    TakeRequests();
    f.deleteFile();
    gDocManager.RevertScore();
    EXPECT_TRUE (TakeRequests().empty());
    EXPECT_EQ (gDocManager.GetNumScores(), 1);
}

// An edit undone back to the saved state leaves a backup due; writing it does not make the
// score count as changed: closing asks nothing.
TEST_F (DocManagerTest, AutoSaveOfAScoreBackAtItsSavedStateLeavesItUnchanged)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Undone.kstx"), false));
    CScore* s = gActiveScore;
    gDocManager.DoMeasuresCommand (9238, -1);
    ASSERT_TRUE (s->IsModified());
    CTaskRunner::Undo (*s);
    ASSERT_FALSE (s->IsModified());
    gDocManager.AutoSave (s);
    // Waits for the write to end, so that an effect it had on the modified state would be visible
    // in the next check.
    gDocManager.WaitForBackups();
    EXPECT_FALSE (s->IsModified());
    TakeRequests();
    EXPECT_TRUE (gDocManager.CloseScore (false));
    EXPECT_TRUE (TakeRequests().empty()) << "no question for an unchanged score";
    EXPECT_EQ (gDocManager.GetNumScores(), 0);
}

TEST_F (DocManagerTest, AutoSaveWritesABackupOnlyOfAChangedScore)
{
    const juce::File f = MakeScoreFile ("Auto.kstx");
    ASSERT_TRUE (gDocManager.OpenScore (f, false));
    CScore* s = gActiveScore;
    const juce::File backup = File ("Backups").getChildFile ("Auto.kstx");
    gDocManager.AutoSave (s);
    EXPECT_FALSE (backup.exists()); // unchanged: nothing written
    // The time moves on even when there was nothing to write.
    EXPECT_GT (s->m_lastAutoSaveTime, 0);

    gDocManager.DoMeasuresCommand (9238, -1);
    const juce::String changed = XmlOf (s);
    gDocManager.AutoSave (s);
    // The flag drops as soon as the backup is handed over, before the file is known to be written.
    EXPECT_FALSE (s->m_bAutoSaveDirty);
    // the backup is the score as it was when saved, whatever the editor does meanwhile
    gDocManager.DoMeasuresCommand (9239, -1);
    gDocManager.WaitForBackups();
    // Takes back the 9239 unlock, so the score is locked again as in `changed`; the second undo
    // further down takes back the lock itself and reaches the saved state.
    CTaskRunner::Undo (*gMainScore);
    ASSERT_TRUE (backup.existsAsFile());
    EXPECT_EQ (s->GetFile(), f);
    // A backup is no save: the score keeps its own file and still counts as changed.
    EXPECT_TRUE (s->IsModified());
    CScore copy;
    ASSERT_EQ (copy.Open (backup, gArtist, {}), 0);
    EXPECT_EQ (XmlOf (&copy), changed);
    // the next change after undo still counts against the real file
    CTaskRunner::Undo (*gMainScore);
    EXPECT_FALSE (s->IsModified());
}

// A run's backups are listed while it runs; a score closed on purpose leaves the list, a
// normal end removes it, and a list left by a run that died offers its backups at the start.
TEST_F (DocManagerTest, BackupsOfARunThatDiedAreOfferedAtTheNextStart)
{
    const juce::File list = GetSupportFolder().getChildFile ("Backups.list");
    BackupSession::Begin();
    ASSERT_TRUE (list.existsAsFile());
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Kept.kstx"), false));
    CScore* kept = gActiveScore;
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Closed.kstx"), false));
    CScore* closed = gActiveScore;
    for (CScore* s : { kept, closed })
    {
        // Marks the backup as due without an edit, so neither score gets an undo step or a changed
        // document.
        s->m_bAutoSaveDirty = true;
        gDocManager.AutoSave (s);
    }
    gDocManager.WaitForBackups();
    const juce::File keptBackup = gDocManager.GetAutoSaveFile (kept);
    const juce::File closedBackup = gDocManager.GetAutoSaveFile (closed);
    ASSERT_TRUE (keptBackup.existsAsFile());
    // One full path per line, in the order the backups were made, with a line break after the last
    // one too.
    EXPECT_EQ (list.loadFileAsString(), keptBackup.getFullPathName() + "\n" + closedBackup.getFullPathName() + "\n");
    gDocManager.RemoveScore (closed);
    EXPECT_EQ (list.loadFileAsString(), keptBackup.getFullPathName() + "\n");
    EXPECT_TRUE (closedBackup.existsAsFile()) << "a backup file is never deleted";

    // the run dies here: the list stays. The next start asks, and Open opens the backup
    gDocManager.RemoveScore (kept);
    // Removing the score took its entry off, so the list of a dead run is written by hand, with
    // one path that does not exist. The last argument replaces JUCE's default "\r\n" line ending
    // with the plain "\n" the list uses.
    list.replaceWithText (keptBackup.getFullPathName() + "\n" + File ("Gone.kstx").getFullPathName() + "\n", false, false, "\n");
    TakeRequests();
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; };
    BackupSession::Begin();
    const auto asked = TakeRequests();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_TRUE (asked[0].startsWith ("Recover Scores|")) << asked[0];
    EXPECT_TRUE (asked[0].endsWith ("\n\nKept")) << "only the backups that exist: " << asked[0];
    ASSERT_EQ (gDocManager.GetNumScores(), 1);
    // The recovered score is opened on the backup file itself, not on the original Kept.kstx.
    EXPECT_EQ (gActiveScore->GetFile(), keptBackup);
    EXPECT_EQ (list.loadFileAsString(), "") << "a fresh list for the new run";

    BackupSession::End();
    EXPECT_FALSE (list.exists());
    // after a normal end nothing is offered
    BackupSession::Begin();
    EXPECT_TRUE (TakeRequests().empty());
    BackupSession::End();
}

// Only what the run left unsaved is offered: the backup of an untitled score goes from the list
// once the score is saved under a name, and its later backups are listed under that name alone.
TEST_F (DocManagerTest, ASavedScoresBackupIsNoLongerOffered)
{
    const juce::File list = GetSupportFolder().getChildFile ("Backups.list");
    BackupSession::Begin();
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Untitled-1.kstx"), false));
    CScore* s = gActiveScore;
    // Without a file but with a name, the score is in the state of a new one that was never saved.
    s->SetFile ({});
    s->SetName ("Untitled-1");
    s->m_bAutoSaveDirty = true;
    gDocManager.AutoSave (s);
    gDocManager.WaitForBackups();
    const juce::File untitled = gDocManager.GetAutoSaveFile (s);
    ASSERT_EQ (list.loadFileAsString(), untitled.getFullPathName() + "\n");

    const juce::File named = File ("Named.kstx");
    // The file chooser gets the new path, and a message that may come with the save gets its first
    // button.
    answer = [named] (const TModalRequest& r) {
        return r.kind == TModalRequest::kFileChooser ? TModalAnswer { 1, named } : TModalAnswer { r.Button (1), {} };
    };
    ASSERT_TRUE (gDocManager.SaveScoreAs (true));
    ASSERT_EQ (s->GetName(), "Named");
    EXPECT_EQ (list.loadFileAsString(), "") << "the saved score leaves nothing to recover";

    s->m_bAutoSaveDirty = true;
    gDocManager.AutoSave (s);
    gDocManager.WaitForBackups();
    const juce::File later = gDocManager.GetAutoSaveFile (s);
    // The backup path follows the score's name, so the rename moves later backups to another file.
    EXPECT_NE (later, untitled);
    EXPECT_EQ (list.loadFileAsString(), later.getFullPathName() + "\n") << "one entry for the score";
    gDocManager.RemoveScore (s);
    EXPECT_EQ (list.loadFileAsString(), "");
    BackupSession::End();
}

TEST_F (DocManagerTest, BackupThatCannotBeWrittenIsTriedAgain)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Blocked.kstx"), false));
    CScore* s = gActiveScore;
    // a folder where the backup file should go: the write fails on the writer's thread
    ASSERT_TRUE (File ("Backups").getChildFile ("Blocked.kstx").createDirectory());
    gDocManager.DoMeasuresCommand (9238, -1);
    gDocManager.AutoSave (s);
    // Cleared on handing over, although this write is bound to fail; the failure has to set it
    // again below.
    EXPECT_FALSE (s->m_bAutoSaveDirty);
    gDocManager.WaitForBackups();
    // Runs the message loop for 50 ms, so that what the writer's thread reports back can be
    // handled on this thread before the flag is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (s->m_bAutoSaveDirty);
    EXPECT_TRUE (File ("Backups").getChildFile ("Blocked.kstx").isDirectory());
}

TEST_F (DocManagerTest, AutoSaveFolderThatCannotBeMadeIsReported)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("NoFolder.kstx"), false));
    File ("plain").replaceWithText ("a file, not a folder");
    // The parent of the wanted folder is a plain file, so creating the folder must fail.
    gPrefs.m_autoSaveFolder = File ("plain").getChildFile ("Backups").getFullPathName();
    gDocManager.DoMeasuresCommand (9238, -1);
    TakeRequests();
    // Set to zero so that a value above it further down can only come from this AutoSave call.
    gActiveScore->m_lastAutoSaveTime = 0;
    gDocManager.AutoSave (gActiveScore);
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].title, "Error");
    EXPECT_FALSE (File ("plain").getChildFile ("Backups").exists());
    EXPECT_GT (gActiveScore->m_lastAutoSaveTime, 0);
    // The backup stays due, so a later AutoSave can try again once the folder can be made.
    EXPECT_TRUE (gActiveScore->m_bAutoSaveDirty);
}

TEST_F (DocManagerTest, BackupNamesStayInTheFolderAndApart)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("One.kstx"), false));
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Two.kstx"), false));
    CScore* one = gDocManager.GetScore (0);
    CScore* two = gDocManager.GetScore (1);
    const juce::File folder = File ("Backups");
    // Names that would climb out of the folder, add a subfolder or leave no file name at all. For
    // each, the backup must still lie directly in the folder, not begin with a dot and end in
    // .kstx.
    for (const char* name : { "../../evil", "..", "a/b", "", "." })
    {
        SCOPED_TRACE (name);
        one->SetName (name);
        const juce::File f = gDocManager.GetAutoSaveFile (one);
        EXPECT_EQ (f.getParentDirectory(), folder);
        EXPECT_FALSE (f.getFileName().startsWithChar ('.'));
        EXPECT_TRUE (f.getFileName().endsWith (".kstx"));
    }
    // Two open scores with one name would overwrite each other's backup, so each gets its slot
    // plus one as a suffix: slot 0 gives Same-1, slot 1 gives Same-2.
    one->SetName ("Same");
    two->SetName ("Same");
    EXPECT_EQ (gDocManager.GetAutoSaveFile (one), folder.getChildFile ("Same-1.kstx"));
    EXPECT_EQ (gDocManager.GetAutoSaveFile (two), folder.getChildFile ("Same-2.kstx"));
}

TEST_F (DocManagerTest, LockIsOneUndoStepAndUndoGivesBackTheXml)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Lock.kstx", 2, 4), false));
    CScore* s = gActiveScore;
    // Puts the cursor in measure 2. Nothing is selected, so the lock falls on that measure alone.
    s->SetCurrent (1, 0, 2, -1);
    const juce::String before = XmlOf (s);
    std::vector<uint16_t> flags;
    for (int b = 0; b < 4; ++b)
        flags.push_back (s->GetBar (b)->m_flags);
    gDocManager.DoMeasuresCommand (9238, -1);
    // The bit is added to what the word held: flags of 0x01 in measure 2 would become 0x81, while
    // measures 0, 1 and 3 must match their old words exactly.
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (s->GetBar (b)->m_flags, b == 2 ? (uint16_t) (flags[2] | kLocked) : flags[(size_t) b]);
    EXPECT_EQ (s->GetUndoCount(), 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Lock Measure(s)");
    EXPECT_EQ (gLastCommand, -1);
    gDocManager.DoEditCommand (8448, -1);
    EXPECT_EQ (XmlOf (s), before);
    // 8448 was undo and this is redo: the measure is locked again, which gives 9239 a lock to
    // remove. Both commands share the same undo text.
    gDocManager.DoEditCommand (8449, -1);
    gDocManager.DoMeasuresCommand (9239, -1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Lock Measure(s)");
    EXPECT_EQ (s->GetBar (2)->m_flags, flags[2]);
}

TEST_F (DocManagerTest, LockCoversTheSelectedMeasures)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Sel.kstx", 2, 6), false));
    CScore* s = gActiveScore;
    s->SetCurrent (0, 0, 0, -1);
    ASSERT_NE (AddItem (NOTE_OBJ, true, 1, 2), nullptr);
    ASSERT_NE (AddItem (NOTE_OBJ, true, 0, 4), nullptr);
    gDocManager.DoMeasuresCommand (9238, -1);
    // The lock covers the whole span from the first to the last selected measure, whatever track
    // the notes are on, plus the cursor's measure. With notes in 2 and 4 and the cursor in 0,
    // measures 0, 2, 3 and 4 are locked; 1 and 5 are not.
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ ((s->GetBar (b)->m_flags & kLocked) != 0, b == 0 || (b >= 2 && b <= 4)) << b;
}

TEST_F (DocManagerTest, TitleNamesTheShownScore)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Titled.kstx"), false));
    EXPECT_EQ (gDocManager.GetScoreName (0), "Titled");
    gActiveScore->m_file = juce::File();
    // The name is cleared along with the file; with both empty the manager falls back to a
    // numbered title.
    gActiveScore->SetName ({});
    EXPECT_EQ (gDocManager.GetScoreName (0), "Untitled-1");
}

// A MusicXML file the program opens while another score is shown stores what the measuring
// tools store when they open it on their own, with the preferences a first start gives.
TEST_F (DocManagerTest, AMusicXmlFileOpensAsTheMeasuringToolsOpenIt)
{
    const TPreferences kept = gPrefs;
    TPreferences::SetDefaults (gPrefs);
    // The defaults would replace the folder set by the fixture, so it is put back to keep backups
    // inside the test folder.
    gPrefs.m_autoSaveFolder = kept.m_autoSaveFolder;
    gPrefs.m_bNewDialog = 0;
    const juce::String note = "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>";
    const juce::String low = "<note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration><staff>2</staff><type>whole</type></note>";
    const juce::File xml = File ("Song.musicxml");
    // With one division per quarter, a duration of 4 fills the 4/4 measure. The backup of 4
    // returns to its start, so the note of staff 2 sounds together with that of staff 1.
    xml.replaceWithText ("<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list><score-part id=\"P1\"><part-name>Piano</part-name></score-part></part-list>"
                         "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                         "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                         "<direction placement=\"below\"><direction-type><dynamics><ff/></dynamics></direction-type><staff>1</staff></direction>"
                         "<direction placement=\"above\"><direction-type><words>dolce</words></direction-type><staff>1</staff></direction>"
                         + note + "<backup><duration>4</duration></backup>" + low + "</measure>"
                         "<measure number=\"2\">" + note + "<backup><duration>4</duration></backup>" + low + "</measure></part></score-partwise>");
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Shown.kstx"), false));
    CScore* shown = gActiveScore;
    shown->m_bCenterSingleNotes = false; // the shown score's options are not the file's
    ASSERT_TRUE (gDocManager.OpenScore (xml, false));
    ASSERT_NE (gActiveScore, shown);
    const juce::String opened = XmlOf (gActiveScore);
    CloseAllUnsaved();

    auto alone = std::make_unique<CScore>();
    // This score is opened without the manager, so the two global pointers are set by hand, and
    // cleared again before it is destroyed.
    gActiveScore = gMainScore = alone.get();
    ASSERT_EQ (alone->Open (xml, &gScreenArtist, {}), 0);
    const juce::String converted = XmlOf (alone.get());
    gActiveScore = gMainScore = nullptr;
    alone.reset();
    // Restored only now, because both conversions have to run under the same default preferences.
    gPrefs = kept;
    // Guards the comparison below: two results that both lost the text would be equal too.
    EXPECT_TRUE (opened.contains ("dolce"));
    EXPECT_EQ (opened, converted);
}

// A score that clears its selection for a cursor move of its own clears that selection; the
// shown score keeps its one.
TEST_F (DocManagerTest, AScoreClearsItsOwnSelectionNotTheShownScoresOne)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("A.kstx", 2, 2), false));
    CScore* a = gActiveScore;
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("B.kstx", 2, 2), false));
    CScore* b = gActiveScore;
    ASSERT_NE (a, b);
    // The same measure and track are selected in both scores, so clearing the wrong selection
    // would show in either check.
    a->GetSelection()->SelectTrkBar (1, CSelect::kAllParts, 1);
    b->GetSelection()->SelectTrkBar (1, CSelect::kAllParts, 1);
    ASSERT_TRUE (a->GetSelection()->HasSelectionInTrack (1, true));
    ASSERT_TRUE (b->GetSelection()->HasSelectionInTrack (1, true));
    // Called on A while B is shown, the one arrangement in which using the active score's
    // selection by mistake would be noticed.
    a->SelectFirstInBar (0, 0, gArtist);
    EXPECT_FALSE (a->GetSelection()->HasSelectionInTrack (1, true));
    EXPECT_TRUE (b->GetSelection()->HasSelectionInTrack (1, true));
    EXPECT_EQ (gActiveScore, b);
}
