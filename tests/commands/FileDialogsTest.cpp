/*
 * Runs opening, saving, exporting and picture loading through their dialogs without a user. A test
 * sets `answer`, through AnswerWith or with its own lambda, then invokes a command or calls
 * gDocManager. The dialogs that come up are collected in m_requests, and the test compares their
 * titles, texts and number with the files on disk and the state of the active score. m_requests
 * keeps growing over a test, so it is cleared before a step whose requests are counted alone.
 */
#include "../views/CommandFixture.h"
#include "commands/CurrentRecords.h"
#include <cstdlib>
#include "TestPaths.h"
#include "app/Helpers.h"
#include "controls/CYesNoCancel.h"
#include "drawing/PictureDecoder.h"
#include "items/CGraphicImage.h"
#include "score/CTrkBar.h"
#include "score/TScoreLists.h"
#include "support/PictureFiles.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainWindow.h"

namespace
{
// File dialogs with a window (for its title) and a private home for the documents folder.
class FileDialogsTest : public CommandTest
{
protected:
    // The home folder is set before the main window is made, so the window and the scores opened
    // later see the test's own documents folder.
    void SetUp() override
    {
        CommandTest::SetUp();
        ::setenv ("KESTRUNE_HOME", File ("home").getFullPathName().toRawUTF8(), 1);
        gMainWindow = new CMainWindow();
    }

    // Undoes SetUp in reverse order. The pointer is cleared so that nothing reaches the deleted
    // window, and the variable is removed because the environment is shared by all tests of the
    // process.
    void TearDown() override
    {
        delete gMainWindow;
        gMainWindow = nullptr;
        ::unsetenv ("KESTRUNE_HOME");
        CommandTest::TearDown();
    }

    // The file choosers seen so far.
    std::vector<TModalRequest> Choosers() const
    {
        // The requests are copied in the order they came, so the result stays usable after
        // m_requests is cleared.
        std::vector<TModalRequest> out;
        for (const auto& r : m_requests)
            if (r.kind == TModalRequest::kFileChooser)
                out.push_back (r);
        return out;
    }

    // The notes and items of every track bar, as the document stores them (the layout is
    // worked out again on opening).
    static juce::String MusicOf (CScore* s)
    {
        // Writes the whole score into a scratch element and keeps only its TrackData. The track
        // and bar counts in front make scores of different size differ even when that element is
        // missing.
        juce::XmlElement root ("Score");
        s->WriteXml (root);
        const auto* data = root.getChildByName ("TrackData");
        return juce::String (s->GetNumTracks()) + " " + juce::String (s->GetNumBars()) + " "
               + (data != nullptr ? data->toString() : juce::String());
    }

    // Answers every chooser with `file`, every message box with its button `button` (1 = first)
    // and every dialog with `button` (1: its OK).
    void AnswerWith (const juce::File& file, int button = 1)
    {
        // File and button are captured by value because the lambda is called long after AnswerWith
        // has returned. It stays in force until `answer` is set again.
        answer = [file, button] (const TModalRequest& r)
        {
            // A chooser is accepted whatever `button` says, so AnswerWith (file, 2) picks the file
            // and then cancels the question that follows.
            if (r.kind == TModalRequest::kFileChooser)
                return TModalAnswer { 1, file };
            // r.Button turns the position of a message box button into the result that box
            // returns; other dialogs take the number as it is.
            return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (button) : button, {} };
        };
    }
};
} // namespace

TEST_F (FileDialogsTest, OpenAsksForAScoreInTheMusicFolder)
{
    gPrefs.m_musicFolder = File ("music").getFullPathName();
    const juce::File score = MakeScoreFile ("engraved.kstx");
    AnswerWith (score);
    ASSERT_TRUE (gCommandManager->invokeDirectly (8193, false));
    const auto choosers = Choosers();
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "Load Score");
    EXPECT_EQ (choosers[0].start, File ("music"));
    // one filter of every kind the program reads
    auto patterns = juce::StringArray::fromTokens (choosers[0].patterns, ";", {});
    // Spaces around the separators do not matter, but the comparison below does hold the patterns
    // to their order.
    patterns.trim();
    EXPECT_EQ (patterns, juce::StringArray ({ "*.kstx", "*.kst", "*.kxml", "*.qxv", "*.qxvx", "*.xml", "*.musicxml", "*.mxl",
                                              "*.mid", "*.midi" }));
    EXPECT_FALSE (choosers[0].saving);
    ASSERT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_EQ (gMainWindow->getName(), gAppName + " - [engraved]");
}

// Two scores of one name from two folders: the second window is "song:2", in its title and in
// the Windows menu; once the first closes, the other is "song" again.
TEST_F (FileDialogsTest, TwoOpenScoresOfOneNameGetTwoWindowNames)
{
    ASSERT_TRUE (File ("a").createDirectory().wasOk());
    ASSERT_TRUE (File ("b").createDirectory().wasOk());
    // The two copies have equal contents and names and differ only in their folder, so the window
    // names cannot be told apart by file name alone.
    const juce::File made = MakeScoreFile ("song.kstx");
    ASSERT_TRUE (made.copyFileTo (File ("a/song.kstx")));
    ASSERT_TRUE (made.copyFileTo (File ("b/song.kstx")));
    for (const char* path : { "a/song.kstx", "b/song.kstx" })
    {
        AnswerWith (File (path));
        ASSERT_TRUE (gCommandManager->invokeDirectly (8193, false));
    }
    ASSERT_EQ (gDocManager.GetNumScores(), 2);
    // the Windows menu's entries as the main window's menu shows them
    const auto menuName = [] (int id) {
        juce::ApplicationCommandInfo info (id);
        // Asks the window's content for the command's details. Command 10496 stands for the first
        // open score and 10497 for the second.
        gMainWindow->GetContent()->getCommandInfo (id, info);
        return info.shortName;
    };
    EXPECT_EQ (gMainWindow->getName(), gAppName + " - [song:2]");
    EXPECT_EQ (menuName (10496), "song");
    EXPECT_EQ (menuName (10497), "song:2");
    // Command 8194 closes the active score, so the first one is selected beforehand. The one left
    // then moves up to entry 10496 and loses its ":2".
    gDocManager.SelectScore (0);
    EXPECT_EQ (gMainWindow->getName(), gAppName + " - [song]");
    ASSERT_TRUE (gCommandManager->invokeDirectly (8194, false));
    ASSERT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_EQ (menuName (10496), "song");
    EXPECT_EQ (gMainWindow->getName(), gAppName + " - [song]");
}

TEST_F (FileDialogsTest, OpenReadsAMidiFileNamedDotMidi)
{
    const juce::File midi = File ("song.midi");
    // The fixture ends in ".mid"; the copy gets the longer extension, which is what this test is
    // about.
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("midi/type0_two_channels.mid").copyFileTo (midi));
    AnswerWith (midi);
    ASSERT_TRUE (gCommandManager->invokeDirectly (8193, false));
    ASSERT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_GE (gActiveScore->GetNumTracks(), 1);
    EXPECT_EQ (gMainWindow->getName(), gAppName + " - [song]");
}

TEST_F (FileDialogsTest, SaveOfAnotherKindWritesKstxBesideAndAsksBeforeReplacing)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("x.kstx"), false));
    const juce::File mid = File ("x.mid");
    // A marker text rather than real MIDI data: if Save wrote to this file, the text would be
    // gone.
    ASSERT_TRUE (mid.replaceWithText ("MThd"));
    // The score stays open in memory. Its file has to go, or the first Save would already find an
    // x.kstx to ask about.
    ASSERT_TRUE (File ("x.kstx").deleteFile());
    gActiveScore->SetFile (mid);
    gActiveScore->m_bModified = true;

    // The score's file is x.mid, so Save writes x.kstx next to it and still keeps x.mid as the
    // score's file. That is why the next Save arrives at the same name and finds it taken.
    ASSERT_TRUE (gDocManager.SaveScoreAs (false));
    EXPECT_TRUE (File ("x.kstx").existsAsFile());
    EXPECT_EQ (gActiveScore->GetFile(), mid);
    EXPECT_EQ (mid.loadFileAsString(), "MThd");
    EXPECT_TRUE (Choosers().empty());

    // x.kstx is there now: the next Save asks first; Cancel writes nothing
    const auto before = File ("x.kstx").getLastModificationTime();
    gActiveScore->m_bModified = true;
    AnswerWith ({}, 2); // "Cancel"
    m_requests.clear();
    EXPECT_FALSE (gDocManager.SaveScoreAs (false));
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].title, "Save Score");
    EXPECT_EQ (File ("x.kstx").getLastModificationTime(), before);
    // The flag has to survive the cancelled Save, as the changes are still not on disk.
    EXPECT_TRUE (gActiveScore->IsModified());
}

// An imported score has no document yet: Save asks for a name, writes it, and the file opens
// with the same music; "Yes" to the question at closing does the same.
TEST_F (FileDialogsTest, ImportedScoreIsSavedAndOpensAgain)
{
    const juce::File xml = File ("two-parts.musicxml");
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/two-parts.musicxml").copyFileTo (xml));
    // Both passes import the same file and end with no score open, so the second starts like the
    // first.
    for (const bool atClose : { false, true })
    {
        SCOPED_TRACE (atClose ? "Yes at closing" : "Save");
        ASSERT_TRUE (gDocManager.OpenScore (xml, false));
        ASSERT_TRUE (gActiveScore->IsConverted());
        ASSERT_TRUE (gActiveScore->IsModified());
        const juce::String music = MusicOf (gActiveScore);
        // Guards the comparison at the end, which would also hold for two scores without notes.
        ASSERT_TRUE (music.contains ("<Note"));
        // The name has no extension; saving has to add ".kstx".
        const juce::File target = File (atClose ? "closed" : "saved");
        answer = [target] (const TModalRequest& r)
        {
            if (r.kind == TModalRequest::kFileChooser)
                return TModalAnswer { 1, target };
            // The question at closing is a component of the program's own, answered with
            // CYesNoCancel::kYes, and not a message box whose buttons are looked up by position.
            return TModalAnswer { r.component != nullptr ? (int) CYesNoCancel::kYes : r.Button (1), {} };
        };
        m_requests.clear();
        if (atClose)
            ASSERT_TRUE (gDocManager.CloseScore (true));
        else
        {
            ASSERT_TRUE (gCommandManager->invokeDirectly (8195, false));
            EXPECT_FALSE (gActiveScore->IsModified());
            EXPECT_EQ (gActiveScore->GetFile(), target.withFileExtension (".kstx"));
            // The score was just saved, so it can be dropped without a question; the count below
            // would show one.
            CloseAllUnsaved();
        }
        // no alert: the chooser, and the question at closing
        ASSERT_EQ (m_requests.size(), atClose ? 2u : 1u);
        // The chooser is the last request in both passes: the only one for Save, and the one after
        // the question at closing.
        EXPECT_EQ (m_requests.back().title, "Save Score As");
        EXPECT_EQ (gDocManager.GetNumScores(), 0);
        ASSERT_TRUE (gDocManager.OpenScore (target.withFileExtension (".kstx"), false));
        EXPECT_EQ (MusicOf (gActiveScore), music);
        CloseAllUnsaved();
    }
}

// Save As onto another score's file asks first; Cancel leaves it, Replace writes it.
TEST_F (FileDialogsTest, SaveAsOverAnotherFileAsksToReplaceIt)
{
    const juce::File other = File ("other.kstx");
    ASSERT_TRUE (other.replaceWithText ("another score"));
    const juce::File xml = File ("two-parts.musicxml");
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/two-parts.musicxml").copyFileTo (xml));
    ASSERT_TRUE (gDocManager.OpenScore (xml, false));
    // Cancel comes first, because after Replace the old contents would no longer be there to
    // check.
    for (const int button : { 2, 1 })
    {
        SCOPED_TRACE (button);
        answer = [other, button] (const TModalRequest& r)
        {
            // the name without extension: the extension added makes the other file's name
            return r.kind == TModalRequest::kFileChooser ? TModalAnswer { 1, other.withFileExtension ("") }
                                                         : TModalAnswer { r.Button (button), {} };
        };
        m_requests.clear();
        // The result tells whether the file was written: false for Cancel, true for Replace.
        EXPECT_EQ (gDocManager.SaveScoreAs (true), button == 1);
        ASSERT_EQ (m_requests.size(), 2u);
        // The chooser only sees "other", which does not exist, so its own warning could not help.
        // The question is asked afterwards, about the completed name.
        EXPECT_FALSE (m_requests[0].warnAboutOverwriting);
        EXPECT_EQ (m_requests[1].title, "Save Score");
        EXPECT_EQ (m_requests[1].message, "\"other.kstx\" already exists. Do you want to replace it?");
        // Both sides must agree: after Cancel the old text is still there, and after Replace it is
        // not.
        EXPECT_EQ (other.loadFileAsString() == "another score", button == 2);
    }
    EXPECT_EQ (gActiveScore->GetFile(), other);
    // its own file from now on: Save writes without asking
    m_requests.clear();
    gActiveScore->m_bModified = true;
    EXPECT_TRUE (gDocManager.SaveScoreAs (false));
    EXPECT_TRUE (m_requests.empty());
}

TEST_F (FileDialogsTest, SaveAsOfAnUntitledScoreStartsInTheDocumentsFolder)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("u.kstx"), false));
    // Without a file the score counts as untitled, and its name is all that is left to suggest to
    // the chooser.
    gActiveScore->SetFile ({});
    gActiveScore->SetName ("Song");
    const juce::File target = File ("Chosen Name");
    AnswerWith (target);
    ASSERT_TRUE (gCommandManager->invokeDirectly (8195, false)); // Save of an untitled score asks
    const auto choosers = Choosers();
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "Save Score As");
    EXPECT_TRUE (choosers[0].saving);
    EXPECT_EQ (choosers[0].patterns, "*.kstx");
    // The start is a file and not just a folder, so that the chooser opens with the score's name
    // filled in.
    EXPECT_EQ (choosers[0].start, GetScoresFolder().getChildFile ("Song"));
    EXPECT_TRUE (choosers[0].start.isAChildOf (File ("home")));
    EXPECT_EQ (gActiveScore->GetFile(), File ("Chosen Name.kstx"));
    EXPECT_TRUE (File ("Chosen Name.kstx").existsAsFile());
    EXPECT_EQ (gMainWindow->getName(), gAppName + " - [Chosen Name]");
}

TEST_F (FileDialogsTest, SaveThatCannotBeWrittenFailsWithAMessage)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("r.kstx"), false));
    // a folder nobody may write to, even the superuser the tests may run as: a plain file
    const juce::File locked = File ("locked");
    ASSERT_TRUE (locked.replaceWithText ("a file, not a folder"));
    gActiveScore->m_bModified = true;
    AnswerWith (locked.getChildFile ("out.kstx"));
    EXPECT_FALSE (gDocManager.SaveScoreAs (true));
    EXPECT_TRUE (gActiveScore->IsModified());
    // A failed Save As must not move the score to the new name, or the next Save would go to a
    // place that cannot be written.
    EXPECT_EQ (gActiveScore->GetFile(), File ("r.kstx"));
    bool reported = false;
    // The chooser is among the requests too, so the error box is searched for and not expected at
    // a fixed position.
    for (const auto& r : m_requests)
        reported |= r.kind == TModalRequest::kMessageBox && r.title == "File Save Error";
    EXPECT_TRUE (reported);
}

TEST_F (FileDialogsTest, ExportStartsInTheFolderOfTheLastExport)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("e.kstx"), false));
    const juce::File first = File ("exports").getChildFile ("one");
    ASSERT_TRUE (first.getParentDirectory().createDirectory().wasOk());
    AnswerWith (first);
    // The argument picks the format: true exports MIDI and false MusicXML.
    gDocManager.ExportFile (true);
    AnswerWith (File ("two"));
    gDocManager.ExportFile (false);
    const auto choosers = Choosers();
    ASSERT_EQ (choosers.size(), 2u);
    EXPECT_EQ (choosers[0].title, "Export as MIDI file");
    EXPECT_EQ (choosers[0].patterns, "*.mid");
    EXPECT_EQ (choosers[1].title, "Export as MusicXML file");
    EXPECT_EQ (choosers[1].patterns, "*.xml");
    // The folder comes from the first export, but the name is the score's own "e" and not the
    // "one" typed before. The two formats share the remembered folder.
    EXPECT_EQ (choosers[1].start, File ("exports").getChildFile ("e"));
}

TEST_F (FileDialogsTest, MusicXmlExportWritesTheScoreOrSaysWhyNot)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("x.kstx"), false));
    AnswerWith (File ("exported"));
    gDocManager.ExportFile (false);
    const juce::File written = File ("exported.xml");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_TRUE (written.loadFileAsString().contains ("<score-partwise version=\"3.0\">"));
    // The export must not leave the score in scroll mode.
    EXPECT_FALSE (gActiveScore->IsScrollMode());

    // a folder that cannot be written: a plain file stands where the folder should be
    const juce::File locked = File ("locked");
    ASSERT_TRUE (locked.replaceWithText ("a file, not a folder"));
    m_requests.clear();
    AnswerWith (locked.getChildFile ("out"));
    gDocManager.ExportFile (false);
    bool reported = false;
    for (const auto& r : m_requests)
        if (r.kind == TModalRequest::kMessageBox)
        {
            EXPECT_EQ (r.title, "File Save Error");
            // The message gives the name after completion: "out" was chosen and "out.xml" is
            // reported.
            EXPECT_EQ (r.message, "The score could not be exported as \"" + locked.getChildFile ("out.xml").getFullPathName() + "\".");
            reported = true;
        }
    EXPECT_TRUE (reported);

    // a read-only folder keeps the file that was there
    const juce::File dir = File ("readonly");
    ASSERT_TRUE (dir.createDirectory().wasOk());
    const juce::File old = dir.getChildFile ("old.xml");
    ASSERT_TRUE (old.replaceWithText ("old contents"));
    dir.setReadOnly (true);
    // Button 1 also answers a question about replacing old.xml with yes, so the export goes on to
    // the write itself.
    AnswerWith (old);
    gDocManager.ExportFile (false);
    // The superuser can write into a read-only folder, so a trial file shows whether the
    // protection works here.
    const bool writable = dir.getChildFile ("probe").create().wasOk();
    // Lifted before the skip, which returns from the test at once; otherwise the folder would stay
    // read-only and could not be emptied.
    dir.setReadOnly (false);
    if (writable)
        GTEST_SKIP() << "the folder could not be made read-only (running as root)";
    EXPECT_EQ (old.loadFileAsString(), "old contents");
}

// File > Export > As MusicXML file keeps a typed ".musicxml" name, and a name the extension
// completes replaces an existing file only after the question is answered with Replace.
TEST_F (FileDialogsTest, MusicXmlExportKeepsTheTypedNameAndAsksBeforeReplacing)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("p.kstx"), false));
    // Counts over the whole test, since m_requests is not cleared here: 0 after the first export,
    // 1 after Cancel and 2 after Replace.
    const auto questions = [this] {
        int n = 0;
        for (const auto& r : m_requests)
            n += r.kind == TModalRequest::kMessageBox && r.message.contains ("already exists") ? 1 : 0;
        return n;
    };
    AnswerWith (File ("piano.musicxml"));
    ASSERT_TRUE (gCommandManager->invokeDirectly (8210, false));
    EXPECT_TRUE (File ("piano.musicxml").loadFileAsString().contains ("<score-partwise"));
    EXPECT_FALSE (File ("piano.xml").exists());
    EXPECT_EQ (questions(), 0);
    const auto choosers = Choosers();
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_FALSE (choosers[0].warnAboutOverwriting) << "the question comes once the name is complete";

    const juce::File existing = File ("piano.xml");
    ASSERT_TRUE (existing.replaceWithText ("kept"));
    // "piano" is completed to "piano.xml", which exists, so the question comes up.
    AnswerWith (File ("piano"), 2); // Cancel
    ASSERT_TRUE (gCommandManager->invokeDirectly (8210, false));
    EXPECT_EQ (questions(), 1);
    EXPECT_EQ (existing.loadFileAsString(), "kept");
    AnswerWith (File ("piano"), 1); // Replace
    ASSERT_TRUE (gCommandManager->invokeDirectly (8210, false));
    EXPECT_EQ (questions(), 2);
    EXPECT_TRUE (existing.loadFileAsString().contains ("<score-partwise"));
}

TEST_F (FileDialogsTest, LoadImageOffersJpgNames)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("i.kstx"), false));
    const juce::File picture = File ("photo.jpg");
    ASSERT_TRUE (picture.replaceWithText ("not an image")); // undecodable: ignored silently
    AnswerWith (picture);
    gDocManager.LoadImage (true);
    const auto choosers = Choosers();
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "Load Image");
    EXPECT_TRUE (juce::StringArray::fromTokens (choosers[0].patterns, ";", {}).contains ("*.jpg"));
    // The full path of the picture is remembered, not just its folder, and even though the picture
    // could not be read.
    EXPECT_EQ (gPrefs.m_imageInputFolder, picture.getFullPathName());
    // The chooser is the only request, so no error box was shown.
    EXPECT_EQ (m_requests.size(), 1u);
}

// GIF through the program's own decoder: a picture and the first frame of an animation
// insert; the damaged GIFs of the fifth round, which crashed the framework's decoder, are
// ignored and leave the score as it was.
TEST_F (FileDialogsTest, LoadImageReadsGifAndIgnoresDamagedOnes)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("g.kstx"), false));
    CScore* s = gActiveScore;
    // A picture of 6 x 4 pixels: all 24 entries are 1, which picks the red of the two palette
    // colours.
    TGifFrame red { 6, 4, std::vector<uint8_t> (24, 1), { 0x000000, 0xFF0000 }, -1, false };
    // The second frame differs in colour only, so the colour of one pixel tells which frame was
    // inserted.
    TGifFrame blue = red;
    blue.palette[1] = 0x0000FF;
    const juce::File animation = File ("animation.gif");
    const auto bytes = WriteGif ({ red, blue });
    ASSERT_TRUE (animation.replaceWithData (bytes.data(), bytes.size()));
    AnswerWith (animation);
    gDocManager.LoadImage (true);
    ASSERT_EQ (s->GetNumPageItems(), 1);
    const auto* item = static_cast<CGraphicImage*> (s->GetPageItem (0));
    EXPECT_EQ (item->m_width, 6);
    EXPECT_EQ (item->m_height, 4);
    // The item holds only the id; the pixels are kept in the score's list of pictures.
    const TScoreImage* stored = s->GetImage (item->m_uniqueID);
    ASSERT_NE (stored, nullptr);
    // (5, 3) is the last pixel of the 6 x 4 picture, so the frame was decoded to its end.
    EXPECT_EQ (stored->image.getPixelAt (5, 3), juce::Colours::red);

    const char* findings[] = { "gif-overread-1.gif", "gif-overflow-2.gif", "gif-overread-3.gif", "gif-overflow-4.gif",
                               "gif-segv-5.gif",     "gif-overflow-6.gif", "gif-oom-7.gif" };
    for (const char* name : findings)
    {
        SCOPED_TRACE (name);
        const auto finding = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (name);
        ASSERT_TRUE (finding.existsAsFile());
        AnswerWith (finding);
        gDocManager.LoadImage (true);
        // Both counts stay at the 1 left by the animation: a damaged file adds neither an item nor
        // an undo step.
        EXPECT_EQ (s->GetNumPageItems(), 1);
        EXPECT_EQ (s->GetUndoCount(), 1);
    }
}

// A picture that would take the score's pictures past their bound together is not loaded.
TEST_F (FileDialogsTest, LoadImageKeepsTheScoresPicturesWithinTheirBound)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("b.kstx"), false));
    CScore* s = gActiveScore;
    TScoreImage held;
    // the whole bound taken (its pixels are never touched)
    static_assert (kMaxScorePicturePixels % 10000 == 0);
    // The width of 10000 times this height gives exactly the bound, as the division leaves no
    // remainder. The last argument keeps JUCE from clearing the pixels.
    held.image = juce::Image (juce::Image::ARGB, 10000, (int) (kMaxScorePicturePixels / 10000), false);
    s->AddImage (held);
    const juce::File small = File ("small.gif");
    // Two pixels are enough, since the held picture leaves no room at all.
    const auto bytes = WriteGif ({ TGifFrame { 2, 1, { 0, 1 }, { 0x000000, 0xFFFFFF }, -1, false } });
    ASSERT_TRUE (small.replaceWithData (bytes.data(), bytes.size()));
    AnswerWith (small);
    gDocManager.LoadImage (true);
    EXPECT_EQ (s->GetNumPageItems(), 0);
    EXPECT_EQ (s->GetUndoCount(), 0);
    // With the held picture gone the same file loads, which shows that the bound alone kept it
    // out.
    s->m_images.clear();
    AnswerWith (small);
    gDocManager.LoadImage (true);
    EXPECT_EQ (s->GetNumPageItems(), 1);
}

TEST_F (FileDialogsTest, LoadImageInsertsAPictureAsOneUndoStepAndSkipsDamagedOnes)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("p.kstx"), false));
    CScore* s = gActiveScore;
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    // The coordinates differ, so a picture with its axes swapped would fail the pixel check below.
    image.setPixelAt (3, 4, juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
    const juce::File good = File ("good.png"), damaged = File ("damaged.png");
    ASSERT_TRUE (good.replaceWithData (png.getData(), png.getDataSize()));
    // cut in half: a damaged file is ignored, never handed to the framework's own loader
    ASSERT_TRUE (damaged.replaceWithData (png.getData(), png.getDataSize() / 2));

    // The damaged file goes first, while the score is still empty, so both counts must be 0.
    AnswerWith (damaged);
    gDocManager.LoadImage (true);
    EXPECT_EQ (s->GetNumPageItems(), 0);
    EXPECT_EQ (s->GetUndoCount(), 0);

    AnswerWith (good);
    gDocManager.LoadImage (true);
    ASSERT_EQ (s->GetNumPageItems(), 1);
    auto* item = static_cast<CGraphicImage*> (s->GetPageItem (0));
    // Confirms the kind of the item before its fields are trusted, as the cast above does not
    // check it.
    ASSERT_EQ (item->GetStatus(), GRAPHICIMAGE_OBJ);
    EXPECT_EQ (item->m_width, 30);
    EXPECT_EQ (item->m_height, 20);
    const TScoreImage* stored = s->GetImage (item->m_uniqueID);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->image.getPixelAt (3, 4), juce::Colours::red);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Graphic");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetNumPageItems(), 0);

    // not on the page: the cursor's track bar holds it
    ASSERT_TRUE (gDocManager.InsertGraphic (image, false));
    // An m_pageNumber of -1 marks a graphic that belongs to a bar and not to a page. The walk
    // starts from a null item and ends when GetNextItem finds no further one.
    int inBar = 0;
    for (CScoreItem* p = nullptr; s->GetTrkBar (0, 0)->GetNextItem (p, GRAPHICIMAGE_OBJ);)
        inBar += static_cast<CGraphicImage*> (p)->m_pageNumber == -1 ? 1 : 0;
    EXPECT_EQ (inBar, 1);
    CTaskRunner::Undo (*s);
    // Counted again without the page number, so that no graphic of either sort may be left in the
    // bar after the undo.
    inBar = 0;
    for (CScoreItem* p = nullptr; s->GetTrkBar (0, 0)->GetNextItem (p, GRAPHICIMAGE_OBJ);)
        ++inBar;
    EXPECT_EQ (inBar, 0);
}
