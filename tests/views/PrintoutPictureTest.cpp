// Scores made as a composer makes them (step entry, the page tools, the menus' commands), their
// pages drawn as printed and compared with reviewed pictures.
#include "PageMouseFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "TestPaths.h"
#include "commands/TNoteEvents.h"
#include "dialogs/CNewScoreDlg.h"
#include "dialogs/CPickInstrument.h"
#include "items/CSlur.h"
#include "score/CTrack.h"
#include "support/PrintToPdf.h"
#include "support/TempHomeFolder.h"
#include "platform/PointerSeam.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "tasks/CDragEndingTask.h"
#include "tasks/CTaskRunner.h"
#include "views/CTextInputBox.h"

namespace
{
class PrintoutPictureTest : public PageMouseTest
{
protected:
    void SetUp() override
    {
        PageMouseTest::SetUp();
        m_saved = { gToolPanelPage, gToolSet, gTool };
        m_prefs = gPrefs;
        m_fonts.emplace();
        // and the entry settings of a first start: rests filled in, beams and spacing done as
        // notes come
        TPreferences defaults;
        TPreferences::SetDefaults (defaults);
        gPrefs.m_bAutoCorrect = defaults.m_bAutoCorrect;
        gPrefs.m_bAutoRests = defaults.m_bAutoRests;
        gPrefs.m_bAutoBeam = defaults.m_bAutoBeam;
        gPrefs.m_bAutoSpace = defaults.m_bAutoSpace;
        gPrefs.m_bLeaveHilighted = 0;
        gToolState.m_dots = gToolState.m_tupletTop = gToolState.m_tupletBottom = 0;
        // the ending tools move the pointer to the end they drag
        PointerSeam::SetMover ([] (juce::Point<int>) {});
    }
    void TearDown() override
    {
        CloseTextInputBox();
        PointerSeam::SetMover ({});
        gToolPanelPage = m_saved[0];
        gToolSet = m_saved[1];
        gTool = m_saved[2];
        m_fonts.reset();
        gPrefs = m_prefs;
        PageMouseTest::TearDown();
    }

    // Two tracks of 29 measures, the first playing only in its first measure; its part shown
    // from the transport's parts menu.
    CScore* ShowRestingPart()
    {
        CScore* s = OpenEmpty (29, 2);
        StepNotes (s, 0, 0, { 67 }, 1);
        EXPECT_GE (s->GetNumParts(), 2);
        Bar().ShowPartRow (1);
        EXPECT_NE (gActiveScore, s);
        EXPECT_EQ (gActiveScore->GetMainScore(), s);
        Printed (gActiveScore);
        return gActiveScore;
    }

    // One empty treble track of `bars` 4/4 measures, saved and opened as the shown score.
    CScore* OpenEmpty (int bars, int tracks = 1)
    {
        CScore s;
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, bars, true));
        const juce::File f = File ("Printout.kstx");
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        Printed (gActiveScore); // presses count only after the first paint
        return gActiveScore;
    }

    // A score made by the New Score wizard from the shipped template of that row (0 Piano,
    // 1 String Quartet).
    CScore* NewFromTemplate (int row)
    {
        m_home = std::make_unique<TempHome>();
        CNewScoreDlg::InstallTemplates();
        answer = [row] (const TModalRequest& r) {
            if (auto* dlg = dynamic_cast<CNewScoreDlg*> (r.component))
            {
                dlg->m_templateList.selectRow (row, false, true);
                dlg->m_templateList.listBoxItemClicked (row, At ({ 1, 1 }));
                dlg->buttonClicked (&dlg->m_doneBtn);
                return TModalAnswer { 1, {} };
            }
            return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1, {} };
        };
        EXPECT_TRUE (gDocManager.RunNewScoreDialog());
        answer = nullptr;
        Printed (gActiveScore);
        return gActiveScore;
    }

    // Step entry from the cursor at the start of `bar` of `track`: one note of the value `tool`
    // of the Notes palette (3 quarter, 4 eighth) per key.
    static void StepNotes (CScore* s, int track, int bar, std::initializer_list<int> keys, int tool = 3, int row = 0,
                           int voice = 0)
    {
        s->SetCurrent (track, row, bar, -1);
        TScoreCursor* c = s->ValidateCurrent();
        c->m_voice = voice;
        c->m_slot = 0;
        c->m_clock = 0;
        gTool = tool;
        for (int key : keys)
        {
            TNoteEvents ev;
            ev.events[ev.count++] = TChordNote { 0x90, (uint8_t) key, 100, 64, (uint8_t) row };
            ASSERT_TRUE (gDocManager.InsertNoteOrRest (ev, true, false)) << key;
        }
    }

    // The pencil on the Symbols page with one palette's tool.
    static void UseTool (int palette, int tool)
    {
        gCursorMode = kPencil;
        gToolPanelPage = kSymbolsPage;
        gToolSet = palette;
        gTool = tool;
    }

    // The shown page as the window paints it, then drawn as printed (no cursor, no selection).
    static juce::Image Printed (CScore* s, int page = 0)
    {
        {
            juce::Image image (juce::Image::ARGB, Pane()->getWidth(), Pane()->getHeight(), true);
            juce::Graphics g (image);
            Pane()->paintEntireComponent (g, false);
        }
        const int pageImage = gFlags[kFlagPageImage];
        gFlags[kFlagPageImage] = 1;
        const juce::Image image = DrawScorePage (*s, page);
        gFlags[kFlagPageImage] = pageImage;
        return image;
    }

    // Written to the test output for review and compared with tests/fixtures/printout/name.png.
    static void ExpectPicture (const juce::Image& image, const juce::String& name, int maxDifferent = 60)
    {
        const juce::File out = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile (name + ".png");
        out.deleteFile();
        {
            juce::FileOutputStream stream (out);
            ASSERT_TRUE (stream.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        }
        ExpectMatchesReference (image, out, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("printout/" + name + ".png"), 48, maxDifferent);
    }

    // A point `spaces` staff spaces above the top line of track's staff at a clock of a measure.
    static juce::Point<int> Above (CScore* s, int bar, int clock, int spaces, int track = 0)
    {
        CBar* b = s->GetBar (bar);
        const CStaff* st = b->GetLine()->GetStaff (track);
        const CPage* page = b->GetPage();
        return { b->SlotToX (b->ClockToSlot (clock, true), st), st->GetTopLineY (page, 0) - spaces * (int) st->GetSpaceSize (s, 0) };
    }

    // A chord symbol typed into the Chords page's box over the note at that clock.
    static void TypeChord (CScore* s, int bar, int clock, const juce::String& name)
    {
        gCursorMode = kPencil;
        gToolPanelPage = kChordsPage;
        Click (Above (s, bar, clock, 3));
        ASSERT_NE (gTextInputBox, nullptr);
        gTextInputBox->insertTextAtCaret (name);
        gTextInputBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_EQ (gTextInputBox, nullptr);
    }

    // Presses at `from` after the pointer came there, drags to `to` and releases.
    static void DragFromTo (juce::Point<int> from, juce::Point<int> to)
    {
        Pane()->mouseMove (At (from, {}));
        DragBy (from, to - from);
    }

    static void ClickAt (juce::Point<int> p)
    {
        Pane()->mouseMove (At (p, {}));
        Click (p);
    }

    static CStaff* StaffOf (CScore* s, int bar, int track = 0) { return s->GetBar (bar)->GetLine()->GetStaff (track); }
    static int Space (const CScore* s, const CStaff* st) { return (int) st->GetSpaceSize (s, 0); }

    template <typename Item>
    static std::vector<Item*> ItemsOf (CScore* s, int bar, int status)
    {
        std::vector<Item*> out;
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, bar)->GetNextItem (it, status);)
            if (! it->IsDeleted())
                out.push_back (static_cast<Item*> (it));
        return out;
    }

    // Systems `first` to `last` of the first page: `above` pixels over the top staff line of the
    // first, `below` under the bottom line of the last one's last staff, 10 pixels beside the
    // widest of them.
    static juce::Image Systems (CScore* s, int first, int last, int above = 60, int below = 60)
    {
        const juce::Image page = Printed (s);
        CLine* a = s->GetLine (first);
        CLine* b = s->GetLine (last);
        CStaff* bottomStaff = b->GetStaff (s->GetNumTracks() - 1);
        int left = page.getWidth(), right = 0;
        for (int l = first; l <= last; ++l)
        {
            left = std::min (left, s->GetLine (l)->GetLeft() - 10);
            right = std::max (right, s->GetLine (l)->GetRight() + 10);
        }
        const int top = std::max (0, a->GetStaff (0)->GetTopLineY (a->GetPage(), 0) - above);
        const int bottom = std::min (page.getHeight(), bottomStaff->GetBottomLineY (b->GetPage(), bottomStaff->GetNumStaves() - 1) + below);
        left = std::max (0, left);
        right = std::min (page.getWidth(), right);
        return page.getClippedImage ({ left, top, right - left, bottom - top }).createCopy();
    }
    static juce::Image AllSystems (CScore* s) { return Systems (s, 0, s->GetPage (0)->m_numLines - 1); }

    std::array<int32_t, 3> m_saved {};
    TPreferences m_prefs;
    std::optional<FirstStartFonts> m_fonts;
    std::unique_ptr<TempHome> m_home;
};

// the Bar Lines palette's tool after the first ending's
constexpr int kPrintoutFinalEndingTool = CDragEndingTask::kFirstEndingTool + 1;
} // namespace

// A lead-sheet line: chords over measures 3 and 4, the first ending's tool over measure 3 and
// the final ending's over measure 4. Both numbers print with their period, and the brackets
// and numbers stand above the chord symbols.
TEST_F (PrintoutPictureTest, TheSecondEndingPrintsItsPeriodAboveTheChordSymbol)
{
    CScore* s = OpenEmpty (5);
    for (int bar = 0; bar < 4; ++bar)
        StepNotes (s, 0, bar, { 72, 71, 69, 67 });
    gDocManager.SetShowGuitarFrames (false); // the Chords page's "Show guitar frames" off: names only
    TypeChord (s, 2, 0, "Dm7");
    TypeChord (s, 3, 0, "G7");
    for (auto [bar, tool] : { std::pair { 2, CDragEndingTask::kFirstEndingTool }, std::pair { 3, kPrintoutFinalEndingTool } })
    {
        UseTool (kBarLinePalette, tool);
        CBar* b = s->GetBar (bar);
        const juce::Point<int> from = Above (s, bar, 240, 8); // over the chord symbols' line
        DragFromTo (from, { b->GetRight() - 10, from.y });
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag Ending");
    }
    ASSERT_EQ (s->GetNumBars(), 5);
    // at 200 %, where the period is more than a few pixels
    gDocManager.SetZoom (200, false);
    ExpectPicture (Systems (s, 0, s->GetLineCount() - 1, 220, 80), "second-ending", 8);
}

// Step entry of G A B D G A B D eighths: the beams' stems go up, the side most heads stand on.
TEST_F (PrintoutPictureTest, GABDEighthsAreBeamedStemsUp)
{
    CScore* s = OpenEmpty (2);
    StepNotes (s, 0, 0, { 67, 69, 71, 74, 67, 69, 71, 74 }, 4);
    ExpectPicture (Systems (s, 0, 0), "gabd-beams");
}

// The wizard's piano: a stems-down melody in the right hand, the left hand's second voice on
// the bass staff, the melody slurred by Notes > Slur and a p placed under it. The slur stands
// above the treble staff, clear of the p.
TEST_F (PrintoutPictureTest, AVoiceOneSlurStandsAboveClearOfTheDynamicUnderIt)
{
    CScore* s = NewFromTemplate (0);
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 1);
    ASSERT_GE (s->GetNumBars(), 3);
    StepNotes (s, 0, 0, { 74, 76, 77, 79 });
    StepNotes (s, 0, 1, { 79, 77, 76, 74 });
    for (int bar : { 0, 1 })
        StepNotes (s, 0, bar, { 48, 43 }, 2, 1, 1);
    gDocManager.DeselectAll();
    // a rubber band over the treble staff's two measures
    CStaff* treble = StaffOf (s, 0);
    gCursorMode = kSelectTool;
    DragFromTo ({ s->GetBar (0)->GetLeft() + 2, treble->GetTopLineY (s->GetPage (0), 0) - 4 * Space (s, treble) },
                { s->GetBar (1)->GetRight() - 2, treble->GetBottomLineY (s->GetPage (0), 0) + Space (s, treble) });
    gDocManager.DoCommand (9587, -1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Add Slur");
    ASSERT_EQ (ItemsOf<CSlur> (s, 0, SLUR_OBJ).size(), 1u);
    gDocManager.DeselectAll();
    UseTool (kDynamicsPalette, 3); // p
    ClickAt ({ s->GetBar (0)->SlotToX (0, s->GetBar (0)->GetStaff (0)),
               treble->GetBottomLineY (s->GetPage (0), 0) + 3 * Space (s, treble) });
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Dynamic");
    ExpectPicture (Systems (s, 0, 0), "voice-one-slur");
}

// The Groups palette's slur drawn over three measures of quarters ends on the third measure's
// last note.
TEST_F (PrintoutPictureTest, AThreeMeasureSlurEndsOnItsLastNote)
{
    CScore* s = OpenEmpty (4);
    for (int bar = 0; bar < 3; ++bar)
        StepNotes (s, 0, bar, { 67, 69, 71, 72 });
    gDocManager.DeselectAll();
    CStaff* st = StaffOf (s, 0);
    ASSERT_EQ (s->GetBar (2)->GetLine(), s->GetBar (0)->GetLine());
    UseTool (1, 3);
    DragFromTo ({ s->GetBar (0)->GetLeft() + Space (s, st), st->GetTopLineY (s->GetPage (0), 0) - 4 * Space (s, st) },
                { s->GetBar (2)->GetRight() - Space (s, st), st->GetBottomLineY (s->GetPage (0), 0) + 4 * Space (s, st) });
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Add Slur");
    ExpectPicture (Systems (s, 0, 0), "three-measure-slur");
}

// A bass clef put with the Clefs palette at the start of the second system's first measure:
// the first system ends with the courtesy bass clef and the second starts in the bass clef.
TEST_F (PrintoutPictureTest, AClefAtASystemsStartHasItsCourtesyClefBefore)
{
    CScore* s = OpenEmpty (9);
    for (int bar = 0; bar < 8; ++bar)
        StepNotes (s, 0, bar, { bar < 4 ? 72 : 55, bar < 4 ? 67 : 50 }, 2);
    gDocManager.DeselectAll();
    ASSERT_GE (s->GetLineCount(), 2);
    const int at = s->GetLine (1)->m_firstBar;
    ASSERT_GT (at, 0);
    UseTool (kClefsPalette, 1); // bass clef
    CStaff* st = s->GetLine (1)->GetStaff (0);
    ClickAt ({ s->GetBar (at)->SlotToX (0, s->GetBar (at)->GetStaff (0)), st->GetStaffY (s->GetLine (1)->GetPage(), 0) });
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Clef");
    ExpectPicture (Systems (s, 0, 1), "courtesy-clef");
}

// A part resting through the 28 measures after its first: one multi-measure rest of 28.
TEST_F (PrintoutPictureTest, TwentyEightEmptyMeasuresAreOneMultiMeasureRest)
{
    CScore* part = ShowRestingPart();
    int rests = 0;
    for (int b = 0; b < part->GetNumBars(); ++b)
        rests += part->GetBar (b)->m_multiBarAmount > 0 ? 1 : 0;
    EXPECT_EQ (rests, 1);
    ExpectPicture (AllSystems (part), "multi-rest-part");
}

// The same part printed: the rest's count prints in the score's multi-measure rest font, and
// the rest stops short of the final barline the score adds.
TEST_F (PrintoutPictureTest, TheMultiMeasureRestsCountPrintsInItsOwnFont)
{
    CScore* part = ShowRestingPart();
    const juce::File pdf = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("multi-rest-print.pdf");
    ASSERT_TRUE (PrintScoreToPdf (*part, pdf));
    const juce::File prefix = pdf.getSiblingFile ("multi-rest-print");
    RunPdfTool ({ "pdftoppm", "-r", "100", "-png", "-singlefile", "-f", "1", "-l", "1", pdf.getFullPathName(), prefix.getFullPathName() });
    const juce::Image page = juce::ImageFileFormat::loadFrom (prefix.withFileExtension ("png"));
    ASSERT_TRUE (page.isValid());
    // the page's upper third: the title and the part's systems
    ExpectPicture (page.getClippedImage ({ 0, 0, page.getWidth(), page.getHeight() / 3 }).createCopy(), "multi-rest-printed");
}

// The wizard's quartet with an instrument inserted above Violin I (Tracks > Insert Instrument):
// every system numbers its measures once, over its top staff.
TEST_F (PrintoutPictureTest, MeasureNumbersPrintOncePerSystemAfterAnInsertedTrack)
{
    CScore* s = NewFromTemplate (1);
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 4);
    gDocManager.SetCurrentPosition (true, 0, 0, 0);
    const bool below = gInsertBelow;
    gInsertBelow = false; // the chooser starts with "above"
    answer = [] (const TModalRequest&) { return TModalAnswer { 1, {} }; }; // the chooser with OK
    gDocManager.DoCommand (8960, -1);
    answer = nullptr;
    gInsertBelow = below;
    ASSERT_EQ (s->GetNumTracks(), 5);
    EXPECT_EQ (s->GetTrack (1)->GetName (true), "Violin I");
    // at 200 %, where a number is more than a few pixels
    gDocManager.SetZoom (200, false);
    ExpectPicture (Systems (s, 0, s->GetPage (0)->m_numLines - 1, 120, 60), "inserted-track-numbers", 8);
}
