// Writing linked parts to files: names by pattern, one document per part, bad names and patterns.
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include <memory>
#include "TestPaths.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/Flags.h"
#include "app/TEngraverSettings.h"
#include "dialogs/CExtractDlg.h"
#include "DialogSnapshot.h"
#include "drawing/CArtist.h"
#include "drawing/CImageArtist.h"
#include "items/CNote.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/TTitleItem.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "../score/LayoutItems.h"
#include "commands/CurrentRecords.h"

namespace
{
// Checks how the parts of a score become separate documents on disk. The fixture builds a
// three-track score with one part per track and an empty folder of its own. The tests then expand
// name patterns, write parts straight through CExtractDlg::WriteParts, or run the whole dialog
// with scripted answers, and look at the files, messages and saved settings that result. Opening
// and drawing work on the global active score, so the tests point gActiveScore at whichever
// document they are about to use.
juce::File FixtureFile (const juce::String& name) { return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile (name); }

// Owns the main score and the output folder. A test may give up m_main and work on a document of
// its own, so teardown accepts a null score.
class ExtractPartsTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // A random name keeps the folder apart from those of other tests and runs, so file counts
        // see only what this test wrote.
        m_folder = OutputFile ("extract-" + juce::Uuid().toString());
        ASSERT_TRUE (m_folder.createDirectory().wasOk());
        m_main = std::make_unique<CScore>();
        CScore* s = m_main.get();
        ASSERT_TRUE (s->SetupNewScore (ProgramLayoutContext (s), 3, 6, false));
        const char* names[3] = { "Flute", "Violin", "Cello" };
        for (int t = 0; t < 3; ++t)
        {
            s->GetTrack (t)->SetName (names[t]);
            for (int b = 0; b < 6; ++b)
                if (b % 3 != 2 || t == 0)
                    for (int q = 0; q < 4; ++q)
                    {
                        // G4 to D5 in treble clef
                        static constexpr int kPitch[5] = { 67, 69, 71, 72, 74 };
                        // Shifts the five-note pattern by bar, beat and track, so the tracks
                        // differ: bar 1, beat 2, track 1 gives step 4, pitch 74 and staff position
                        // 2.
                        const int step = (b + q + t) % 5;
                        AddLayoutNote (s->GetTrkBar (t, b), 0, 480 * q, 256 * q, step - 2, kPitch[step]);
                    }
        }
        // This title is what %t expands to in the file names.
        TTitleItem::SetLines (s->m_titleItems[0], 0, "Sonata");
        s->Renumber (false);
        for (int b = 0; b < 6; ++b)
        {
            for (int t = 0; t < 3; ++t)
            {
                s->GetTrkBar (t, b)->FillGaps (ProgramLayoutContext (s->GetTrkBar (t, b)->m_pScore), TItemSV { 0, 0 }, -1, false, true, 0x7fff);
                s->GetTrkBar (t, b)->RedoSlots (0, 0x7fff);
            }
            // Built once per bar, after the inner loop has filled the gaps and redone the slots of
            // all three tracks.
            s->GetBar (b)->BuildBeatChart (ProgramLayoutContext (s->GetBar (b)->m_pScore), true);
        }
        s->Recalc (ProgramLayoutContext (s));
        s->FormatSystems (ProgramLayoutContext (s), false, false, 0, nullptr);
        s->MakeDefaultParts();
        // Both globals must name this score before a test runs, since the code under test works
        // through them.
        gActiveScore = gMainScore = s;
    }
    void TearDown() override
    {
        // The part scores go before the score they were made from; m_main is null if the test
        // released it.
        if (m_main != nullptr)
            m_main->DestroyPartScores();
        m_main.reset();
        m_folder.deleteRecursively();
        PageFixture::TearDown();
    }
    // Lists this folder only, without going into subfolders.
    juce::Array<juce::File> Written() const { return m_folder.findChildFiles (juce::File::findFiles, false, "*"); }

    std::unique_ptr<CScore> m_main;
    juce::File m_folder;
};

TEST_F (ExtractPartsTest, PatternExpansion)
{
    struct Case
    {
        const char* pattern;
        int part;
        bool example;
        const char* expected;
    };
    const Case cases[] = {
        { "%t-P%i-%p", 1, false, "Sonata-P2-Violin" },
        { "%%i", 0, false, "1" },        // the first "%" drops, the second expands
        { "%x-%p", 2, false, "x-Cello" }, // "%" before another letter leaves the letter
        { "%p%", 0, false, "Flute%" },   // a last "%" stays
        { "%t only", 0, false, "" },     // neither %p nor %i: no name
        { "%t only", 0, true, "Eg. Sonata only" },
        { "%p", 7, false, "" },          // no such part: empty part name, still valid
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pattern);
        // The part index counts from 0 but %i prints from 1, so part 1 of "%t-P%i-%p" becomes
        // "Sonata-P2-Violin".
        EXPECT_EQ (CExtractDlg::ExpandPartName (*m_main, c.pattern, c.part, c.example), c.expected);
    }
    TTitleItem::SetLines (m_main->m_titleItems[0], 0, "");
    // With an empty title, %t falls back to the word "Title" rather than leaving a name that
    // starts with a dash.
    EXPECT_EQ (CExtractDlg::ExpandPartName (*m_main, "%t-%i", 0, false), "Title-1");
}

TEST_F (ExtractPartsTest, ThreePartsWriteThreeDocumentsThatOpen)
{
    // An empty tick list stands for all parts, so three files are expected.
    EXPECT_EQ (CExtractDlg::WriteParts (*m_main, m_folder, CExtractDlg::kDefaultPattern, {}), 3);
    EXPECT_EQ (Written().size(), 3);
    EXPECT_EQ (m_main->m_extractNames, CExtractDlg::kDefaultPattern);
    // The part scores made for writing are gone again and the main score is the active one, as
    // before the call.
    EXPECT_EQ (m_main->m_pPartScore, nullptr);
    EXPECT_EQ (gActiveScore, m_main.get());
    const char* names[3] = { "Flute", "Violin", "Cello" };
    for (int i = 0; i < 3; ++i)
    {
        const juce::File f = m_folder.getChildFile ("Sonata-P" + juce::String (i + 1) + "-" + names[i] + ".kstx");
        ASSERT_TRUE (f.existsAsFile()) << f.getFullPathName();
        CScore part;
        // Each file is opened as a document in its own right, with itself as the active score.
        gActiveScore = &part;
        ASSERT_EQ (part.Open (f, gArtist, {}), 0);
        ASSERT_EQ (part.GetNumTracks(), 1);
        EXPECT_EQ (part.GetTrack (0)->GetName (true), names[i]);
        EXPECT_EQ (part.GetNumBars(), m_main->GetNumBars());
        if (i == 1)
        {
            // A fixed zoom keeps the picture's size independent of the zoom stored in the file.
            part.m_zoomPct = 100;
            const juce::Image image = DrawScorePage (part, 0);
            const juce::File out = OutputFile ("extracted-part-violin.png");
            EXPECT_TRUE (CImageArtist::SavePng (image, out));
            ExpectMatchesReference (image, out, FixtureFile ("score/extracted-part-violin.png"), 48, 200);
        }
        part.Release();
    }
}

TEST_F (ExtractPartsTest, BadNamesPatternsAndMissingTracks)
{
    // a separator in the part name cannot lead out of the folder
    StringCopyStr (m_main->GetPart (0)->m_name, "../a/b", 64);
    int messages = 0;
    CScopedModalScript script ([&] (const TModalRequest&) {
        ++messages;
        return TModalAnswer {};
    });
    // Only the first part, the one with the separators in its name, is ticked.
    EXPECT_EQ (CExtractDlg::WriteParts (*m_main, m_folder, "%p", { true, false, false }), 1);
    // Stops here if the count is wrong, because the next lines index the first file.
    ASSERT_EQ (Written().size(), 1);
    EXPECT_EQ (Written()[0].getParentDirectory(), m_folder);
    EXPECT_FALSE (Written()[0].getFileName().contains ("/"));
    EXPECT_EQ (messages, 0);

    // one name for every part: refused with a message, nothing written
    m_folder.deleteRecursively();
    m_folder.createDirectory();
    // "%t" holds neither %p nor %i, so it expands to no name at all and the call stops before any
    // file is made.
    EXPECT_EQ (CExtractDlg::WriteParts (*m_main, m_folder, "%t", {}), 0);
    EXPECT_EQ (Written().size(), 0);
    EXPECT_EQ (messages, 1);

    // a part whose track is gone is not written
    m_main->GetPart (2)->m_tracks[0].trackId = 99;
    // No track has the id 99, so the third part is passed over while the first two are still
    // written and counted.
    EXPECT_EQ (CExtractDlg::WriteParts (*m_main, m_folder, "%i", {}), 2);
    EXPECT_FALSE (m_folder.getChildFile ("3.kstx").exists());
}

// The fixture of the dialog tests, written from this test's score when fixtures are remade.
TEST_F (ExtractPartsTest, ThreePartsFixtureIsThisScore)
{
    const juce::File fixture = FixtureFile ("score/three-parts.kstx");
    // With the variable set, the fixture is first rewritten from this test's score; the checks
    // below then run on the new file.
    if (std::getenv ("KESTRUNE_REGEN_FIXTURES") != nullptr)
    {
        ASSERT_EQ (m_main->Save (fixture.getFullPathName()), 0);
    }
    CScore s;
    gActiveScore = &s;
    ASSERT_EQ (s.Open (fixture, gArtist, {}), 0);
    ASSERT_EQ (s.GetNumParts(), 3);
    EXPECT_EQ (CExtractDlg::ExpandPartName (s, CExtractDlg::kDefaultPattern, 2, false), "Sonata-P3-Cello");
    s.Release();
    // The local document is about to go out of scope, so the global is pointed back at the
    // fixture's score.
    gActiveScore = m_main.get();
}

TEST_F (ExtractPartsTest, SameNamesAndOpenDocumentsAreNeverOverwritten)
{
    // two parts named "Violin", and an empty part name: "%f%p" gives the first two one file and
    // the third the main score's own name
    StringCopyStr (m_main->GetPart (0)->m_name, "Violin", 64);
    StringCopyStr (m_main->GetPart (1)->m_name, "Violin", 64);
    std::memset (m_main->GetPart (2)->m_name, 0, 64);
    const juce::File mainFile = m_folder.getChildFile ("Main.kstx");
    // Saving gives the score a file name, and %f takes its "Main" from there.
    ASSERT_EQ (m_main->Save (mainFile.getFullPathName()), 0);
    const juce::String mainBytes = mainFile.loadFileAsString();
    std::vector<juce::String> messages;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        messages.push_back (r.message);
        return TModalAnswer { r.Button (1), {} };
    });
    EXPECT_EQ (m_main->GetDisplayName (-1), "Main");
    // The pattern gives "MainViolin" twice and then "Main", which is the open document; only the
    // first is free to be written, so the count is 1.
    EXPECT_EQ (CExtractDlg::WriteParts (*m_main, m_folder, "%f%p", {}), 1);
    EXPECT_TRUE (m_folder.getChildFile ("MainViolin.kstx").existsAsFile());
    EXPECT_EQ (mainFile.loadFileAsString(), mainBytes) << "the open main document is not replaced";
    // Both skipped parts are reported together in a single message, each with its number.
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].contains ("2 Violin")) << messages[0];
    EXPECT_TRUE (messages[0].contains ("3 ")) << messages[0];

    // an existing file is replaced only when the user agrees
    messages.clear();
    const juce::File one = m_folder.getChildFile ("1.kstx");
    ASSERT_TRUE (one.replaceWithText ("mine"));
    // The earlier script is still in scope and fills the same list; this one has to take the
    // request, since its second button is the answer that keeps the file.
    CScopedModalScript skip ([&] (const TModalRequest& r) {
        messages.push_back (r.message);
        return TModalAnswer { r.Button (2), {} };
    });
    EXPECT_EQ (CExtractDlg::WriteParts (*m_main, m_folder, "%i", { true, false, false }), 0);
    EXPECT_EQ (one.loadFileAsString(), "mine");
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].contains ("already exists"));
}

TEST_F (ExtractPartsTest, DialogChecksFoldersAndWrites)
{
    const juce::File fixture = FixtureFile ("score/three-parts.kstx");
    const juce::File copy = m_folder.getChildFile ("Score.kstx");
    // The test saves into this file later, so it works on a copy and leaves the shared fixture
    // alone.
    ASSERT_TRUE (fixture.copyFileTo (copy));
    m_main.reset();
    CScore doc;
    gActiveScore = gMainScore = &doc;
    ASSERT_EQ (doc.Open (copy, gArtist, {}), 0);
    const juce::File out = m_folder.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory().wasOk());

    struct Case
    {
        const char* what;
        bool checkNone;
        int expectedFiles;
    };
    for (const Case c : { Case { "all", false, 3 }, Case { "none", true, 0 } })
    {
        SCOPED_TRACE (c.what);
        // Each case starts with an empty folder and no remembered path, so the files and the path
        // checked below come from this run.
        out.deleteRecursively();
        out.createDirectory();
        doc.m_extractPath = {};
        int rows = 0, ticked = 0;
        juce::String example;
        bool headerShown = true;
        int firstRowTop = -1;
        CScopedModalScript script ([&] (const TModalRequest& r) {
            // The folder button opens a chooser while the dialog is still being driven, so this
            // lambda is entered a second time from within itself; this branch answers that inner
            // request.
            if (r.kind == TModalRequest::kFileChooser)
                return TModalAnswer { 1, out };
            auto* dlg = dynamic_cast<CExtractDlg*> (r.component);
            if (dlg == nullptr)
                return TModalAnswer {};
            EXPECT_EQ (r.title, "Extract parts");
            EXPECT_EQ (dlg->getWidth(), 500);
            // Rows, ticks and example are read before any control is pressed, so they show the
            // dialog as it opens.
            rows = dlg->m_table.m_numRows;
            for (bool b : dlg->Checked())
                ticked += b ? 1 : 0;
            example = dlg->m_exampleLabel.getText();
            // no row of blank headings over the parts: the first part's row is the table's top row
            headerShown = dlg->m_table.m_list.getHeader().isVisible() && dlg->m_table.m_list.getHeaderHeight() > 0;
            firstRowTop = dlg->m_table.m_list.getRowPosition (0, false).getY();
            WriteDialogSnapshot (*dlg, "extract-parts");
            dlg->buttonClicked (&dlg->m_folderBtn);
            if (c.checkNone)
                dlg->buttonClicked (&dlg->m_checkNoneBtn);
            // Set without notification, so Done has to take the pattern from the box itself.
            dlg->m_patternBox.setText ("%t-P%i-%p", juce::dontSendNotification);
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { dlg->m_endResult, {} };
        });
        RunExtractDlg();
        EXPECT_EQ (rows, 3);
        EXPECT_EQ (ticked, 3);
        EXPECT_EQ (example, "Eg. Sonata-P1-Flute");
        EXPECT_FALSE (headerShown);
        EXPECT_EQ (firstRowTop, 0);
        EXPECT_EQ (out.findChildFiles (juce::File::findFiles, false, "*.kstx").size(), c.expectedFiles);
        const char* names[3] = { "Flute", "Violin", "Cello" };
        // In the "none" case expectedFiles is 0 and the loop does not run; the path and pattern
        // are still expected to be stored.
        for (int i = 0; i < c.expectedFiles; ++i)
            EXPECT_TRUE (out.getChildFile ("Sonata-P" + juce::String (i + 1) + "-" + names[i] + ".kstx").existsAsFile()) << i;
        EXPECT_EQ (doc.m_extractPath, out.getFullPathName());
        EXPECT_EQ (doc.m_extractNames, "%t-P%i-%p");
    }
    // the pattern is kept in the saved main document
    ASSERT_EQ (doc.Save (copy.getFullPathName()), 0);
    {
        // Reading the file into a second score proves that the pattern was saved, not just held in
        // memory.
        CScore reread;
        gActiveScore = &reread;
        ASSERT_EQ (reread.Open (copy, gArtist, {}), 0);
        EXPECT_EQ (reread.m_extractNames, "%t-P%i-%p");
        reread.Release();
    }
    // The reread score is gone, and the next run of the dialog needs the document as the active
    // score again.
    gActiveScore = gMainScore = &doc;

    // a folder chosen and then Cancel: the folder stays
    const juce::File other = m_folder.getChildFile ("other");
    ASSERT_TRUE (other.createDirectory().wasOk());
    CScopedModalScript cancel ([&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kFileChooser)
            return TModalAnswer { 1, other };
        auto* dlg = dynamic_cast<CExtractDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        dlg->buttonClicked (&dlg->m_folderBtn);
        dlg->buttonClicked (&dlg->m_cancelBtn);
        return TModalAnswer { dlg->m_endResult, {} };
    });
    RunExtractDlg();
    // The folder is stored as soon as it is chosen, so Cancel prevents the writing but does not
    // undo the path.
    EXPECT_EQ (doc.m_extractPath, other.getFullPathName());
    EXPECT_EQ (other.findChildFiles (juce::File::findFiles, false, "*").size(), 0);
    doc.DestroyPartScores();
    doc.Release();
    // The document is local to this test, so the globals must not point at it when teardown runs.
    gActiveScore = gMainScore = nullptr;
}
} // namespace
