// "Edit Hairpin": the seven levels from the marks at its ends, the value curve under the mouse,
// and the scope walk over the hairpins of its kind.
#include "ItemDialogFixture.h"
#include "controls/CChooseDynamic.h"
#include "controls/ComboFillers.h"
#include "dialogs/CHairpinDlg.h"
#include "items/CHairpin.h"
#include "score/CTrack.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Tests the hairpin dialog in two ways: through its command on a score with several hairpins, and
// as a dialog standing alone whose curve pane is given mouse strokes. In the first way one script
// answers both the hairpin dialog and the dynamics chooser that its mark buttons open, and the
// tests then read the stored hairpins. In the second way a stroke goes through Press, DragTo and
// Release, and the result is read back from the seven level fields. These two constants count
// kinds from 0, while the chooser's answer and the stored mark are one higher, with 0 for no mark.
constexpr int kP = 3, kFF = 7;

class HairpinDlgTest : public ItemDialogTest
{
protected:
    // Hairpins from slot 0: crescendos in measures 0 and 2 of track 0 and in measure 0 of
    // track 1, a decrescendo in measure 4 of track 0; a text crescendo in measure 6.
    CScore* OpenHairpins()
    {
        CScore* s = OpenBuilt (2, 8, 0, [] (CScore& sc) {
            const auto add = [&sc] (int t, int b, int type) {
                auto* h = static_cast<CHairpin*> (Place (sc, HAIRPIN_OBJ, t, b, 0));
                h->m_type = (int16_t) type;
                // The end measure is counted from the hairpin's own, so 0 with slot 900 ends it
                // inside the measure where it starts.
                h->m_endBar = 0;
                h->m_endSlot = 900;
                h->SetDefaultVelocities();
                h->m_channelNum = (uint8_t) (t + 2);
                return h;
            };
            add (0, 0, 0);
            add (0, 2, 0);
            add (1, 0, 0);
            add (0, 4, 1);
            add (0, 6, 0)->SetText ("cresc.");
            // The level a mark stands for is read from its track, so the two marks get round
            // values that make the spread easy to check.
            sc.GetTrack (0)->m_dynamics[kFF] = 100;
            sc.GetTrack (0)->m_dynamics[kP] = 50;
        });
        Point (Find (HAIRPIN_OBJ, 0, 0), 0, 0);
        return s;
    }
    static CHairpin* Pin (int track, int bar) { return static_cast<CHairpin*> (Find (HAIRPIN_OBJ, track, bar)); }
    int Edit (const std::function<void (CHairpinDlg&)>& fill, bool done = true)
    {
        // The chooser opens from inside fill, while the hairpin dialog is still being answered, so
        // this callback is entered a second time and has to tell the two apart by class.
        return RunScripted (13065, [&] (const TModalRequest& r) {
            if (dynamic_cast<CChooseDynamic*> (r.component) != nullptr)
                return TModalAnswer { chosen, {} };
            return Press<CHairpinDlg> (r, fill, done);
        });
    }
    static std::vector<int> Levels (CHairpinDlg& d)
    {
        std::vector<int> v;
        for (auto& f : d.m_values)
            v.push_back (f.GetValue());
        return v;
    }
    int chosen = -1; // the chooser's answer: kind + 1, 0 "None", -1 dismissed
};

// A dialog on its own, as the task builds it, for the value curve.
class DataPaneTest : public HairpinDlgTest
{
protected:
    void SetUp() override
    {
        HairpinDlgTest::SetUp();
        hairpin.SetDefaultVelocities();
        dlg.m_pHairpin = &hairpin;
        dlg.CreateControls();
        // All seven levels start at 50, so a handle that a stroke did not touch can be recognised
        // afterwards.
        for (auto& f : dlg.m_values)
            f.SetValue (50);
    }
    std::vector<int> Levels() { return HairpinDlgTest::Levels (dlg); }
    // The hairpin is declared before the dialog and so destroyed after it, which keeps the
    // dialog's pointer to it valid to the end.
    CHairpin hairpin;
    CHairpinDlg dlg;
};
} // namespace

TEST_F (HairpinDlgTest, AMarkOnTheEndButtonSpreadsTheLevelsFromTheFirstWithTruncation)
{
    OpenHairpins();
    const struct
    {
        int first, kind;
        // The distance from the first level is what gets truncated, not the level itself. A sixth
        // of 50 is 8.33, so the rising row has 50 + 8 = 58 and 50 + 16 = 66, and the falling row
        // has 100 - 8 = 92 and 100 - 16 = 84.
        std::vector<int> levels;
    } cases[] = { { 50, kFF, { 50, 58, 66, 75, 83, 91, 100 } }, { 100, kP, { 100, 92, 84, 75, 67, 59, 50 } } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.first);
        chosen = k.kind + 1;
        Edit ([&k] (CHairpinDlg& d) {
            EXPECT_TRUE (d.m_marks[0].m_bOfferNone);
            EXPECT_FALSE (d.m_marks[1].isVisible()) << "the middle mark is for a swell";
            // The first level has to be set before the end mark is chosen, since the spread starts
            // from it.
            d.m_values[0].SetValue (k.first);
            d.buttonClicked (&d.m_marks[2]);
            EXPECT_EQ (Levels (d), k.levels);
        });
        std::vector<int> stored (Pin (0, 0)->m_values, Pin (0, 0)->m_values + 7);
        EXPECT_EQ (stored, k.levels);
        EXPECT_EQ (Pin (0, 0)->m_dynamicType[2], k.kind + 1);
    }
}

TEST_F (HairpinDlgTest, NoneClearsTheMarkAndKeepsTheLevels)
{
    OpenHairpins();
    Pin (0, 0)->m_dynamicType[2] = kFF + 1;
    Point (Pin (0, 0), 0, 0);
    std::vector<int> before (Pin (0, 0)->m_values, Pin (0, 0)->m_values + 7);
    // The answer 0 means "None". The button's index then becomes -1 and the stored mark 0, one
    // higher as for the other kinds.
    chosen = 0;
    Edit ([] (CHairpinDlg& d) {
        EXPECT_EQ (d.m_marks[2].m_index, kFF);
        d.buttonClicked (&d.m_marks[2]);
        EXPECT_EQ (d.m_marks[2].m_index, -1);
    });
    EXPECT_EQ (Pin (0, 0)->m_dynamicType[2], 0);
    EXPECT_EQ (std::vector<int> (Pin (0, 0)->m_values, Pin (0, 0)->m_values + 7), before);
}

TEST_F (HairpinDlgTest, InThisTrackTheSameKindTakesLevelsFontAndPlaybackButKeepsItsChannel)
{
    CScore* s = OpenHairpins();
    const juce::MemoryBlock before = SavedBytes (s);
    const std::vector<int> crescDefault (Pin (1, 0)->m_values, Pin (1, 0)->m_values + 7);
    const std::vector<int> decresc (Pin (0, 4)->m_values, Pin (0, 4)->m_values + 7);
    Edit ([] (CHairpinDlg& d) {
        // Seven different levels are used so that a swapped or skipped one would show.
        for (int i = 0; i < 7; ++i)
            d.m_values[i].SetValue (10 + i);
        d.m_pHairpin->m_font.size = 17; // what "Font" chooses
        Click (d.m_controller, d);
        Click (d.m_play, d);
        Click (d.m_inTrack, d);
    });
    ASSERT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Hairpin");
    // The text crescendo in measure 6 is of type 0 too, so it counts as the same kind as the drawn
    // ones.
    for (CHairpin* h : { Pin (0, 0), Pin (0, 2), Pin (0, 6) })
    {
        EXPECT_EQ (std::vector<int> (h->m_values, h->m_values + 7), (std::vector<int> { 10, 11, 12, 13, 14, 15, 16 }));
        EXPECT_EQ (h->m_font.size, 17);
        EXPECT_TRUE (h->IsMute());
        EXPECT_EQ (h->m_playType, 1);
        EXPECT_EQ (h->m_channelNum, 2) << "the channel stays";
    }
    // The decrescendo shares the track but not the type, and the crescendo in track 1 shares the
    // type but not the track, so both have to keep their old levels.
    EXPECT_EQ (std::vector<int> (Pin (0, 4)->m_values, Pin (0, 4)->m_values + 7), decresc) << "another kind";
    EXPECT_EQ (std::vector<int> (Pin (1, 0)->m_values, Pin (1, 0)->m_values + 7), crescDefault) << "another track";
    EXPECT_FALSE (Pin (1, 0)->IsMute());
    CheckUndoRedo (s, before);
}

TEST_F (HairpinDlgTest, ATextHairpinsTextIsCutToWholeCharactersAndCancelChangesNothing)
{
    CScore* s = OpenHairpins();
    Point (Pin (0, 6), 0, 6);
    const juce::MemoryBlock before = SavedBytes (s);
    Edit ([] (CHairpinDlg& d) { d.m_text.setText ("crescendo poco a poco", juce::dontSendNotification); }, false);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), 0);
    // 30 ASCII bytes, then a two-byte character that would end past byte 31
    const juce::String text = juce::String::repeatedString ("a", 30) + juce::String::fromUTF8 ("\xc3\xa9") + "bbbbbbbb";
    Edit ([&text] (CHairpinDlg& d) {
        // A control that was not added to the dialog has no parent, so this tells whether the text
        // field is shown.
        ASSERT_NE (d.m_text.getParentComponent(), nullptr) << "a text hairpin shows its text";
        d.m_text.setText (text, juce::dontSendNotification);
    });
    EXPECT_EQ (Pin (0, 6)->GetText(), juce::String::repeatedString ("a", 30));
}

TEST_F (DataPaneTest, AStrokeOverTheLeftHalfSetsOnlyTheHandlesItCovered)
{
    CDataPane& p = dlg.m_curve;
    ASSERT_EQ (p.getWidth(), 340);
    ASSERT_EQ (p.Y0(), 140);
    // The press lands on no handle, so it begins a free stroke and grabs nothing.
    p.Press ({ 20, 40 }, false);
    ASSERT_EQ (p.m_grabbed, -1);
    for (int x = 40; x <= 170; x += 30)
        p.DragTo ({ x, 40 });
    p.DragTo ({ 170, 40 });
    p.Release();
    // The handles stand at x 68, 106, 144, 182 and so on, 38 apart. The stroke ran from 20 to 170
    // and covered the first three. A level is 140 - y, so y 40 gives 100.
    EXPECT_EQ (Levels(), (std::vector<int> { 100, 100, 100, 50, 50, 50, 50 }));
}

TEST_F (DataPaneTest, WithShiftTheHandlesTakeTheStraightLineBetweenTheStrokesEnds)
{
    CDataPane& p = dlg.m_curve;
    p.Press ({ 60, 130 }, true);
    p.DragTo ({ 180, 130 }); // a bend the straight line leaves out
    p.DragTo ({ 300, 30 });
    p.Release();
    // This is the line from (60, 130) to (300, 30), with y truncated before it becomes a level. At
    // handle 2, x is 144 and y is 130 - 35 = 95, which gives 45.
    const auto line = [] (int x) { return 140 - (int) (130.0 - 100.0 * (x - 60) / 240.0); };
    std::vector<int> expected;
    for (int i = 0; i < 7; ++i)
        expected.push_back (line (66 + 38 * i + 2));
    EXPECT_EQ (Levels(), expected);
    EXPECT_EQ (Levels()[2], 45) << "the drawn stroke stood at 10 there";
}

TEST_F (DataPaneTest, ADragOutOfThePaneWritesOnlyItsOwnColumns)
{
    CDataPane& p = dlg.m_curve;
    p.Press ({ 100, 50 }, false);
    // Points outside the pane are brought to its edge columns, here 0 and then 339. The second
    // drag crosses the whole width and replaces what the first one wrote.
    p.DragTo ({ -50, 60 });
    p.DragTo ({ 2000, 70 });
    p.Release();
    EXPECT_NE (p.m_columns[0], 0);
    EXPECT_NE (p.m_columns[338], 0);
    // The column array is longer than the pane is wide, and the entries past the pane's 340
    // columns have to stay 0.
    for (int x = 340; x < CDataPane::kColumns; ++x)
        ASSERT_EQ (p.m_columns[x], 0) << x;
    // the last stroke ran from (0, 60) to (339, 70): at the last handle y is 68
    EXPECT_EQ (Levels()[6], 140 - 68);
}

TEST_F (DataPaneTest, AGrabbedHandleFollowsTheMouseWithinItsRange)
{
    CDataPane& p = dlg.m_curve;
    const auto h = p.HandleRect (3);
    p.Press (h.getCentre(), false);
    ASSERT_EQ (p.m_grabbed, 3);
    // y 20 gives 140 - 20 = 120. The next two drags would give -260 and 240, which the field holds
    // at 1 and 127.
    p.DragTo ({ h.getCentreX(), 20 });
    EXPECT_EQ (Levels()[3], 120);
    p.DragTo ({ h.getCentreX(), 400 });
    EXPECT_EQ (Levels()[3], 1) << "the field keeps at least 1";
    p.DragTo ({ h.getCentreX(), -100 });
    EXPECT_EQ (Levels()[3], 127);
    p.Release();
    // A grabbed handle moves alone, so its neighbours keep the 50 they started with.
    EXPECT_EQ (Levels()[0], 50);
}
