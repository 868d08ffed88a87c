// The engraver panel on the layout panel's "Engraver" tab: fields to the score as undo steps
// (to the part definition on a part), the spacing slider's one step per drag, the cue sizes,
// and settings files read inside the fields' ranges.
#include "../libraries/TempHome.h"
#include "commands/ProgramLayoutContext.h"
#include "../tasks/MeasureMusic.h"
#include "../views/MainViewFixture.h"
#include "TestPaths.h"
#include "app/Helpers.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "panels/CEngraverPanel.h"
#include "panels/CLayoutPanel.h"
#include "score/CLine.h"
#include "score/TPartInfo.h"
#include "tasks/CEngraverTask.h"
#include "tasks/CScoreTask.h"
#include "score/TLayoutContext.h"

namespace
{
// Types into the engraver panel's fields, drags its slider and clicks its buttons, then checks the
// score's tables, the undo count and what the panel shows. OpenFixture opens a copy of a stored
// score and refreshes the panel, so it must run before a field is touched. The panel acts on
// gActiveScore, while the tests read results back from the score itself through Spacing and
// Engraver, which return copies that later edits leave alone. Commands 8448 and 8449 of
// gDocManager undo and redo.
class EngraverPanelTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        ASSERT_NE (gEngraverPanel, nullptr);
        // The lambda reads m_answer when a request comes, not now, so a test can still choose its
        // answer after SetUp.
        answer = [this] (const TModalRequest&) { return TModalAnswer { m_answer, {} }; };
    }
    static CEngraverPanel& Panel() { return *gEngraverPanel; }
    // Works on a copy, so edits never reach the fixture file. Failures are only EXPECTs because
    // the method returns a value; the test then goes on with whatever score is active.
    CScore* OpenFixture (const char* name = "engraved-pages.kstx")
    {
        const juce::File f = File (name);
        EXPECT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score").getChildFile (name).copyFileTo (f));
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        Panel().Refresh();
        return gActiveScore;
    }
    // The synchronous notification makes the panel's handler finish before setText returns, so the
    // score can be checked on the next line.
    static void Type (juce::Label& field, const juce::String& text) { field.setText (text, juce::sendNotificationSync); }
    static CNumeric& Field (int16_t TEngraverSettings::* member)
    {
        return Panel().EngraverField (CEngraverPanel::FindEngraverField (member));
    }
    // The entry just below the undo position is the last step still applied, so after an undo this
    // names an earlier step than the last one recorded.
    static juce::String LastStep (CScore* s)
    {
        CScoreTask* last = s->GetUndoEntry ((int) s->GetUndoPos() - 1);
        return last != nullptr ? last->GetName() : juce::String();
    }
    static TNoteSpacing Spacing (CScore* s)
    {
        TNoteSpacing t;
        s->GetNoteSpacingTable (&t);
        return t;
    }
    static TEngraverSettings Engraver (CScore* s)
    {
        TEngraverSettings e;
        s->GetEngraver (&e);
        return e;
    }
    // A byte comparison without tolerance: an expected table has to start as a copy of a score's
    // table and go through ApplyNoteSpacingMode, not be filled in by hand.
    static bool Same (const TNoteSpacing& a, const TNoteSpacing& b) { return std::memcmp (&a, &b, sizeof a) == 0; }

    int m_answer = 0;
};

TEST_F (EngraverPanelTest, FieldsStoreClampedValuesAsOneStepEach)
{
    CScore* s = OpenFixture();
    const int before = s->GetUndoCount();
    Type (Field (&TEngraverSettings::staffSpace), "35");
    EXPECT_EQ (Engraver (s).staffSpace, 3200);
    EXPECT_EQ (s->GetUndoCount(), before + 1);
    EXPECT_EQ (LastStep (s), "Edit Engraver Settings");
    Type (Field (&TEngraverSettings::barLineUnits), "0.05");
    EXPECT_EQ (Engraver (s).barLineUnits, 10);
    Type (Field (&TEngraverSettings::barsPerLine), "40");
    EXPECT_EQ (Engraver (s).barsPerLine, 32);
    EXPECT_EQ (s->GetUndoCount(), before + 3);

    // The first undo takes back the measures per line, the second the bar line width; the staff
    // space step stays applied.
    gDocManager.DoCommand (8448, 0);
    gDocManager.DoCommand (8448, 0);
    EXPECT_EQ (Engraver (s).barLineUnits, 12) << "undo gives the old value back";
    EXPECT_EQ (Field (&TEngraverSettings::barLineUnits).GetValue(), 12) << "and the panel shows it";
}

// The panel isn't refreshed after the outside change, so the edit must start from the score's
// present settings. Writing back a set the panel had read earlier would lose the 33.
TEST_F (EngraverPanelTest, AnEditWritesOnlyItsFieldOverChangesMadeElsewhere)
{
    CScore* s = OpenFixture();
    TEngraverSettings e = Engraver (s);
    e.tieThickness = 33; // changed behind the panel's back
    s->SetEngraver (e, nullptr);
    Type (Field (&TEngraverSettings::slurThickness), "0.2");
    EXPECT_EQ (Engraver (s).slurThickness, 20);
    EXPECT_EQ (Engraver (s).tieThickness, 33);
}

TEST_F (EngraverPanelTest, OnAPartTheDefinitionChangesWithoutAnUndoStep)
{
    CScore* s = OpenFixture ("three-parts.kstx");
    ASSERT_GT (s->GetNumParts(), 0);
    s->ShowPart (LayoutContextOf (s, gArtist, {}), 0, false);
    // Kept only for the comparison below. The edit replaces the part's score, so this pointer must
    // not be used after it.
    CScore* part = gActiveScore;
    ASSERT_NE (part, s);
    Panel().Refresh();
    const int before = s->GetUndoCount();
    const int16_t mainSpace = Engraver (s).staffSpace;
    // Typed 9 is stored as 900 in the definition of part 0, which the main score owns; neither its
    // own staff space nor its undo list may change.
    Type (Field (&TEngraverSettings::staffSpace), "9");
    EXPECT_EQ (s->GetPart (0)->m_engraver.staffSpace, 900);
    EXPECT_EQ (Engraver (s).staffSpace, mainSpace) << "the main score keeps its own";
    EXPECT_EQ (s->GetUndoCount(), before);
    // the part is shown again as a new score: the old one is gone
    ASSERT_NE (gActiveScore, nullptr);
    EXPECT_EQ (gActiveScore->GetUndoCount(), 0);
}

// Each slider value respaces the score at once, but the whole move from 6 through 4 and 2 to 0 is
// recorded as a single step between drag start and drag end.
TEST_F (EngraverPanelTest, ASliderDragIsOneStepAndUndoMovesTheSliderBack)
{
    CScore* s = OpenFixture();
    const TNoteSpacing before = Spacing (s);
    const int steps = s->GetUndoCount();
    juce::Slider& slider = Panel().m_slider;
    ASSERT_EQ ((int) slider.getValue(), 6);
    Panel().sliderDragStarted (&slider);
    for (int v : { 4, 2, 0 })
        slider.setValue (v, juce::sendNotificationSync);
    Panel().sliderDragEnded (&slider);
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (LastStep (s), "Edit Note Spacing Settings");
    // The expected table is made from the one before the drag, with factor 0.70 for position 0, so
    // the stops at 4 and 2 must leave no trace in the result.
    TNoteSpacing expected = before;
    ApplyNoteSpacingMode (expected, 0, 0.70f);
    EXPECT_TRUE (Same (Spacing (s), expected));

    gDocManager.DoCommand (8448, 0);
    EXPECT_EQ ((int) slider.getValue(), 6);
    EXPECT_TRUE (Same (Spacing (s), before));
    gDocManager.DoCommand (8449, 0);
    EXPECT_EQ ((int) slider.getValue(), 0);
    EXPECT_TRUE (Same (Spacing (s), expected));

    // a press and release without a move leaves no step
    Panel().sliderDragStarted (&slider);
    Panel().sliderDragEnded (&slider);
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (LastStep (s), "Edit Note Spacing Settings");
}

// Where a layout put what a spacing change moves: the measures of each system, the place and
// width of each measure, the slot of each item.
struct TLayout
{
    std::vector<std::pair<int, int>> systems; // first measure, measures
    std::vector<std::pair<int, int>> measures; // x, width
    std::vector<int> slots;                     // track by track, measure by measure
};

// Reads the layout into plain vectors that compare with ==. Slots are listed without their track
// or measure, so two results match only for scores with the same items in the same order, such as
// copies of one file.
TLayout LayoutOf (CScore& s)
{
    TLayout l;
    for (int i = 0; i < s.GetLineCount(); ++i)
        l.systems.push_back ({ s.GetLine (i)->m_firstBar, s.GetLine (i)->m_numBars });
    for (int b = 0; b < s.GetNumBars(); ++b)
        l.measures.push_back ({ s.GetBar (b)->m_xPos, s.GetBar (b)->m_width });
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; s.GetTrkBar (t, b)->GetNextItem (it, 0);)
                l.slots.push_back (static_cast<CBarItem*> (it)->m_slot);
    return l;
}

// Two tracks of measures whose rhythms differ (eighths beamed, quarters, halves with
// eighths), so that each spacing moves system breaks.
std::unique_ptr<CScore> MixedRhythmScore (int bars)
{
    using namespace measure_music;
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), 2, bars, true);
    for (int t = 0; t < 2; ++t)
    {
        int k = 0;
        for (int b = 0; b < bars; ++b)
        {
            // As 7 leaves 1 when divided by 3, the kind moves on by one each measure, and track 1
            // is one ahead of track 0: measure 0 has kinds 0 and 1, measure 1 has 1 and 2. Kind 2
            // is a half note up to clock 960, then eighths to 1920.
            const int kind = (b * 7 + t) % 3;
            const int value = kind == 0 ? 4 : kind == 1 ? 3 : 2;
            int c = 0;
            while (c < 1920)
            {
                const int v = kind == 2 && c >= 960 ? 4 : value;
                PutNote (*s, t, b, c, v, k++);
                c += ValueClocks (v);
            }
        }
    }
    // Runs after both tracks are filled, because it finishes a measure for the score and not for
    // one track.
    for (int b = 0; b < bars; ++b)
        FinishBar (*s, b);
    return s;
}

TEST_F (EngraverPanelTest, EachSliderStepLaysOutAsAFullLayoutOfItsTable)
{
    auto built = MixedRhythmScore (96);
    int copies = 0;
    // Each call saves under a new name (mixed0, mixed1 and so on), so no file of a score that is
    // still open is overwritten, and each copy starts with the spacing from before the drag.
    auto open = [&] {
        const juce::File f = File ("mixed" + juce::String (copies++) + ".kstx");
        EXPECT_EQ (built->Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        return gActiveScore;
    };
    CScore* s = open();
    ASSERT_NE (s, nullptr);
    Panel().Refresh();
    const TNoteSpacing before = Spacing (s);
    juce::Slider& slider = Panel().m_slider;
    ASSERT_EQ ((int) slider.getValue(), 6);

    // the layout after each step, after Undo and after Redo, with the table it was made for
    std::vector<std::pair<TNoteSpacing, TLayout>> seen;
    Panel().sliderDragStarted (&slider);
    for (int v : { 3, 0 })
    {
        slider.setValue (v, juce::sendNotificationSync);
        seen.push_back ({ Spacing (s), LayoutOf (*s) });
    }
    Panel().sliderDragEnded (&slider);
    gDocManager.DoCommand (8448, 0);
    ASSERT_TRUE (Same (Spacing (s), before));
    seen.push_back ({ before, LayoutOf (*s) });
    gDocManager.DoCommand (8449, 0);
    seen.push_back ({ Spacing (s), LayoutOf (*s) });
    // Without different system breaks at positions 3 and 0 the comparison below would say little
    // about how measures move between systems.
    EXPECT_NE (seen[0].second.systems, seen[1].second.systems) << "the steps move system breaks";
    EXPECT_GT (s->GetPageCount(), 2);

    // Page breaks are left out: the page pass keeps each page's first distance from the layout
    // before, so they may differ from a fresh copy's whatever the spacing pass does.
    ASSERT_EQ (seen.size(), 4u);
    for (size_t i = 0; i < seen.size(); ++i)
    {
        CScore* fresh = open(); // as the panel's score was before the drag
        ASSERT_NE (fresh, nullptr);
        // The same table is applied in one go to an untouched copy; the stepwise result must agree
        // with it in systems, measures and slots.
        fresh->SetNoteSpacingTable (LayoutContextOf (fresh, gArtist, {}), seen[i].first, true);
        const TLayout full = LayoutOf (*fresh);
        EXPECT_EQ (full.systems, seen[i].second.systems) << i;
        EXPECT_EQ (full.measures, seen[i].second.measures) << i;
        EXPECT_TRUE (full.slots == seen[i].second.slots) << i;
        // Cleared so that closing finds no unsaved changes.
        fresh->m_bModified = false;
        EXPECT_TRUE (gDocManager.CloseScore (false)); // four scores at most are open
    }
}

TEST_F (EngraverPanelTest, ModeAndTableFieldsRespace)
{
    CScore* s = OpenFixture();
    const int steps = s->GetUndoCount();
    // The button is switched without a notification and its handler called by hand, so the handler
    // runs just once.
    Panel().m_modeBtns[1].setToggleState (true, juce::dontSendNotification);
    Panel().buttonClicked (&Panel().m_modeBtns[1]);
    EXPECT_FALSE (Panel().m_modeBtns[0].getToggleState());
    // The expected table is the score's new one with mode 1 applied again, so the check holds if a
    // second pass changes nothing.
    TNoteSpacing expected = Spacing (s);
    ApplyNoteSpacingMode (expected, 1, 1.0f);
    EXPECT_TRUE (Same (Spacing (s), expected));
    EXPECT_EQ (s->GetUndoCount(), steps + 1);

    // Fields run row by row in threes (normal, dotted, triplet), so 9 is row 3, normal, and 10 is
    // row 3, dotted. In hundredths, 12 is cut to 1000 and 0.5 raised to 100.
    Type (Panel().SpacingField (9), "12"); // quarter, normal
    EXPECT_EQ (Spacing (s).rows[3].normal, 1000);
    Type (Panel().SpacingField (10), "0.5");
    EXPECT_EQ (Spacing (s).rows[3].dotted, 100);
    EXPECT_EQ (s->GetUndoCount(), steps + 3);
}

TEST_F (EngraverPanelTest, CueSizesRescaleEveryCueItemAsOneStep)
{
    CScore* s = OpenFixture();
    std::vector<CBarItem*> notes;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it) && notes.size() < 2;)
        notes.push_back (static_cast<CBarItem*> (it));
    ASSERT_EQ (notes.size(), 2u);
    // The text sits in another track and measure than the notes, so the rescale has to go through
    // the whole score.
    CTrkBar* other = s->GetTrkBar (1, 1);
    auto* text = static_cast<CBarItem*> (other->CreateItem (TEXT_OBJ, 0));
    ASSERT_NE (text, nullptr);
    for (CBarItem* item : { notes[0], notes[1], text })
        item->SetCue (s->m_engraver, true);
    const int steps = s->GetUndoCount();

    // Field 1 sizes cue text and field 0 cue notes. Each edit is its own step and must leave the
    // other kind's items alone: the notes end at 60, the text at 50.
    Type (Panel().m_cueFields[1], "50");
    Type (Panel().m_cueFields[0], "60");
    EXPECT_EQ (s->GetUndoCount(), steps + 2);
    EXPECT_EQ (notes[0]->GetScalePct(), 60);
    EXPECT_EQ (notes[1]->GetScalePct(), 60);
    EXPECT_EQ (text->GetScalePct(), 50);
    EXPECT_EQ (Engraver (s).cueNotePct, 60);

    gDocManager.DoCommand (8448, 0);
    EXPECT_EQ (Engraver (s).cueNotePct, 75);
    int restored = 0;
    // Fetched again, and the notes collected earlier are not used, since undo may have put other
    // objects in their place.
    tb = s->GetTrkBar (0, 0);
    for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it) && restored < 2; ++restored)
        EXPECT_EQ (it->GetScalePct(), 75);
    EXPECT_EQ (restored, 2);
    EXPECT_EQ (Panel().m_cueFields[0].GetValue(), 75) << "the panel shows the old percentage";

    Type (Panel().m_cueFields[0], "10");
    EXPECT_EQ (Engraver (s).cueNotePct, 25) << "typed values stay in 25..95";
}

TEST_F (EngraverPanelTest, SettingsFilesLoadInsideTheRangesAsAnUndoStep)
{
    // Must exist before the library folders are asked for, so that the broken files land in the
    // temporary home.
    TempHome home;
    WriteTestFile (GetLibraryFolder ("Engraving").getChildFile ("Broken.xml"),
                   "<Engraver barsPerLine=\"0\" staffSpace=\"-5\" linesPerPage=\"3\"/>");
    WriteTestFile (GetLibraryFolder ("Note Spacing").getChildFile ("Broken.xml"),
                   "<NoteSpacing QuarterNormal=\"-1\" QuarterDotted=\"-1\"/>");
    CScore* s = OpenFixture();
    const int steps = s->GetUndoCount();
    m_answer = 1;
    // One load button serves both tabs: tab 0 loads engraver settings, tab 1 note spacing. The
    // request it raises is answered with 1.
    Panel().m_tabs->setCurrentTabIndex (0);
    Panel().buttonClicked (&Panel().m_loadBtn);
    // Values out of range are pulled to the nearest limit (0 to 1, -5 to 100), while the valid 3
    // is taken as it is.
    EXPECT_EQ (Engraver (s).barsPerLine, 1);
    EXPECT_EQ (Engraver (s).staffSpace, 100);
    EXPECT_EQ (Engraver (s).linesPerPage, 3);
    EXPECT_EQ (s->GetUndoCount(), steps + 1) << "a load is undoable";
    EXPECT_GT (s->GetPageCount(), 0);

    Panel().m_tabs->setCurrentTabIndex (1);
    Panel().buttonClicked (&Panel().m_loadBtn);
    // Covers 8 rows of 3 columns: i / 3 is the row and i % 3 the column, so 10 is row 3, dotted.
    for (int i = 0; i < 24; ++i)
    {
        TNoteSpacing t = Spacing (s);
        const auto& row = t.rows[i / 3];
        EXPECT_GE (i % 3 == 0 ? row.normal : i % 3 == 1 ? row.dotted : row.triplet, 100) << i;
    }
    EXPECT_EQ (s->GetUndoCount(), steps + 2);
    gDocManager.DoCommand (8448, 0);
    gDocManager.DoCommand (8448, 0);
    EXPECT_EQ (Engraver (s).barsPerLine, 4);
}
} // namespace
