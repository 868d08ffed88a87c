// The engraver panel on the layout panel's "Engraver" tab: fields to the score as undo steps
// (to the part definition on a part), the spacing slider's one step per drag, the cue sizes,
// and settings files read inside the fields' ranges.
#include "../libraries/TempHome.h"
#include "../views/MainViewFixture.h"
#include "TestPaths.h"
#include "app/Helpers.h"
#include "panels/CEngraverPanel.h"
#include "panels/CLayoutPanel.h"
#include "score/TPartInfo.h"
#include "tasks/CEngraverTask.h"
#include "tasks/CScoreTask.h"

namespace
{
class EngraverPanelTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        ASSERT_NE (gEngraverPanel, nullptr);
        answer = [this] (const TModalRequest&) { return TModalAnswer { m_answer, {} }; };
    }
    static CEngraverPanel& Panel() { return *gEngraverPanel; }
    CScore* OpenFixture (const char* name = "engraved-pages.kstx")
    {
        const juce::File f = File (name);
        EXPECT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score").getChildFile (name).copyFileTo (f));
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        Panel().Refresh();
        return gActiveScore;
    }
    static void Type (juce::Label& field, const juce::String& text) { field.setText (text, juce::sendNotificationSync); }
    static CNumeric& Field (int16_t TEngraverSettings::* member)
    {
        return Panel().EngraverField (CEngraverPanel::FindEngraverField (member));
    }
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

    gDocManager.DoCommand (8448, 0);
    gDocManager.DoCommand (8448, 0);
    EXPECT_EQ (Engraver (s).barLineUnits, 12) << "undo gives the old value back";
    EXPECT_EQ (Field (&TEngraverSettings::barLineUnits).GetValue(), 12) << "and the panel shows it";
}

TEST_F (EngraverPanelTest, AnEditWritesOnlyItsFieldOverChangesMadeElsewhere)
{
    CScore* s = OpenFixture();
    TEngraverSettings e = Engraver (s);
    e.tieThickness = 33; // changed behind the panel's back
    s->SetEngraver (e, false);
    Type (Field (&TEngraverSettings::slurThickness), "0.2");
    EXPECT_EQ (Engraver (s).slurThickness, 20);
    EXPECT_EQ (Engraver (s).tieThickness, 33);
}

TEST_F (EngraverPanelTest, OnAPartTheDefinitionChangesWithoutAnUndoStep)
{
    CScore* s = OpenFixture ("three-parts.kstx");
    ASSERT_GT (s->GetNumParts(), 0);
    s->ShowPart (0, false);
    CScore* part = gActiveScore;
    ASSERT_NE (part, s);
    Panel().Refresh();
    const int before = s->GetUndoCount();
    const int16_t mainSpace = Engraver (s).staffSpace;
    Type (Field (&TEngraverSettings::staffSpace), "9");
    EXPECT_EQ (s->GetPart (0)->m_engraver.staffSpace, 900);
    EXPECT_EQ (Engraver (s).staffSpace, mainSpace) << "the main score keeps its own";
    EXPECT_EQ (s->GetUndoCount(), before);
    // the part is shown again as a new score: the old one is gone
    ASSERT_NE (gActiveScore, nullptr);
    EXPECT_EQ (gActiveScore->GetUndoCount(), 0);
}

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

TEST_F (EngraverPanelTest, ModeAndTableFieldsRespace)
{
    CScore* s = OpenFixture();
    const int steps = s->GetUndoCount();
    Panel().m_modeBtns[1].setToggleState (true, juce::dontSendNotification);
    Panel().buttonClicked (&Panel().m_modeBtns[1]);
    EXPECT_FALSE (Panel().m_modeBtns[0].getToggleState());
    TNoteSpacing expected = Spacing (s);
    ApplyNoteSpacingMode (expected, 1, 1.0f);
    EXPECT_TRUE (Same (Spacing (s), expected));
    EXPECT_EQ (s->GetUndoCount(), steps + 1);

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
    CTrkBar* other = s->GetTrkBar (1, 1);
    auto* text = static_cast<CBarItem*> (other->CreateItem (TEXT_OBJ, 0));
    ASSERT_NE (text, nullptr);
    for (CBarItem* item : { notes[0], notes[1], text })
        item->SetCue (true);
    const int steps = s->GetUndoCount();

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
    TempHome home;
    WriteTestFile (GetLibraryFolder ("Engraving").getChildFile ("Broken.xml"),
                   "<Engraver barsPerLine=\"0\" staffSpace=\"-5\" linesPerPage=\"3\"/>");
    WriteTestFile (GetLibraryFolder ("Note Spacing").getChildFile ("Broken.xml"),
                   "<NoteSpacing QuarterNormal=\"-1\" QuarterDotted=\"-1\"/>");
    CScore* s = OpenFixture();
    const int steps = s->GetUndoCount();
    m_answer = 1;
    Panel().m_tabs->setCurrentTabIndex (0);
    Panel().buttonClicked (&Panel().m_loadBtn);
    EXPECT_EQ (Engraver (s).barsPerLine, 1);
    EXPECT_EQ (Engraver (s).staffSpace, 100);
    EXPECT_EQ (Engraver (s).linesPerPage, 3);
    EXPECT_EQ (s->GetUndoCount(), steps + 1) << "a load is undoable";
    EXPECT_GT (s->GetPageCount(), 0);

    Panel().m_tabs->setCurrentTabIndex (1);
    Panel().buttonClicked (&Panel().m_loadBtn);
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
