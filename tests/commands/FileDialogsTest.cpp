#include "../views/CommandFixture.h"
#include <cstdlib>
#include "TestPaths.h"
#include "app/Helpers.h"
#include "items/CGraphicImage.h"
#include "score/CTrkBar.h"
#include "score/TScoreLists.h"
#include "views/CMainWindow.h"

namespace
{
// File dialogs with a window (for its title) and a private home for the documents folder.
class FileDialogsTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ::setenv ("KESTRUNE_HOME", File ("home").getFullPathName().toRawUTF8(), 1);
        gMainWindow = new CMainWindow();
    }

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
        std::vector<TModalRequest> out;
        for (const auto& r : m_requests)
            if (r.kind == TModalRequest::kFileChooser)
                out.push_back (r);
        return out;
    }

    // Answers every chooser with `file` and every question with button `button`.
    void AnswerWith (const juce::File& file, int button = 1)
    {
        answer = [file, button] (const TModalRequest& r)
        {
            return r.kind == TModalRequest::kFileChooser ? TModalAnswer { 1, file } : TModalAnswer { button, {} };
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
    patterns.trim();
    EXPECT_EQ (patterns, juce::StringArray ({ "*.kstx", "*.kst", "*.kxml", "*.qxv", "*.qxvx", "*.xml", "*.musicxml", "*.mxl",
                                              "*.mid", "*.midi" }));
    EXPECT_FALSE (choosers[0].saving);
    ASSERT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_EQ (gMainWindow->getName(), gAppName + " - [engraved]");
}

TEST_F (FileDialogsTest, OpenReadsAMidiFileNamedDotMidi)
{
    const juce::File midi = File ("song.midi");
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
    ASSERT_TRUE (mid.replaceWithText ("MThd"));
    ASSERT_TRUE (File ("x.kstx").deleteFile());
    gActiveScore->SetFile (mid);
    gActiveScore->m_bModified = true;

    ASSERT_TRUE (gDocManager.SaveScoreAs (false));
    EXPECT_TRUE (File ("x.kstx").existsAsFile());
    EXPECT_EQ (gActiveScore->GetFile(), mid);
    EXPECT_EQ (mid.loadFileAsString(), "MThd");
    EXPECT_TRUE (Choosers().empty());

    // x.kstx is there now: the next Save asks first; Cancel writes nothing
    const auto before = File ("x.kstx").getLastModificationTime();
    gActiveScore->m_bModified = true;
    AnswerWith ({}, 2);
    m_requests.clear();
    EXPECT_FALSE (gDocManager.SaveScoreAs (false));
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].title, "Save Score");
    EXPECT_EQ (File ("x.kstx").getLastModificationTime(), before);
    EXPECT_TRUE (gActiveScore->IsModified());
}

TEST_F (FileDialogsTest, SaveAsOfAnUntitledScoreStartsInTheDocumentsFolder)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("u.kstx"), false));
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
    EXPECT_EQ (choosers[0].start, GetDocumentsFolder().getChildFile ("Song"));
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
    EXPECT_EQ (gActiveScore->GetFile(), File ("r.kstx"));
    bool reported = false;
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
    gDocManager.ExportFile (true);
    AnswerWith (File ("two"));
    gDocManager.ExportFile (false);
    const auto choosers = Choosers();
    ASSERT_EQ (choosers.size(), 2u);
    EXPECT_EQ (choosers[0].title, "Export as MIDI file");
    EXPECT_EQ (choosers[0].patterns, "*.mid");
    EXPECT_EQ (choosers[1].title, "Export as Music Xml file");
    EXPECT_EQ (choosers[1].patterns, "*.xml");
    EXPECT_EQ (choosers[1].start, File ("exports").getChildFile ("e"));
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
    EXPECT_EQ (gPrefs.m_imageInputFolder, picture.getFullPathName());
    EXPECT_EQ (m_requests.size(), 1u);
}

TEST_F (FileDialogsTest, LoadImageInsertsAPictureAsOneUndoStepAndSkipsDamagedOnes)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("p.kstx"), false));
    CScore* s = gActiveScore;
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    image.setPixelAt (3, 4, juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
    const juce::File good = File ("good.png"), damaged = File ("damaged.png");
    ASSERT_TRUE (good.replaceWithData (png.getData(), png.getDataSize()));
    // cut in half: a damaged file is ignored, never handed to the framework's own loader
    ASSERT_TRUE (damaged.replaceWithData (png.getData(), png.getDataSize() / 2));

    AnswerWith (damaged);
    gDocManager.LoadImage (true);
    EXPECT_EQ (s->GetNumPageItems(), 0);
    EXPECT_EQ (s->GetUndoCount(), 0);

    AnswerWith (good);
    gDocManager.LoadImage (true);
    ASSERT_EQ (s->GetNumPageItems(), 1);
    auto* item = static_cast<CGraphicImage*> (s->GetPageItem (0));
    ASSERT_EQ (item->GetStatus(), GRAPHICIMAGE_OBJ);
    EXPECT_EQ (item->m_width, 30);
    EXPECT_EQ (item->m_height, 20);
    const TScoreImage* stored = s->GetImage (item->m_uniqueID);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->image.getPixelAt (3, 4), juce::Colours::red);
    EXPECT_EQ (s->GetUndoText(), "Undo Insert Graphic");
    s->Undo();
    EXPECT_EQ (s->GetNumPageItems(), 0);

    // not on the page: the cursor's track bar holds it
    ASSERT_TRUE (gDocManager.InsertGraphic (image, false));
    int inBar = 0;
    for (CScoreItem* p = nullptr; s->GetTrkBar (0, 0)->GetNextItem (p, GRAPHICIMAGE_OBJ);)
        inBar += static_cast<CGraphicImage*> (p)->m_pageNumber == -1 ? 1 : 0;
    EXPECT_EQ (inBar, 1);
    s->Undo();
    inBar = 0;
    for (CScoreItem* p = nullptr; s->GetTrkBar (0, 0)->GetNextItem (p, GRAPHICIMAGE_OBJ);)
        ++inBar;
    EXPECT_EQ (inBar, 0);
}
