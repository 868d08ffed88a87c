// "Set Time Signature" through the document layer: the proposed range, the redundant
// signature after the range, the refused fields, the presets' keys and undo to the saved bytes.
#include "StructureFixture.h"
#include "app/BeepCount.h"
#include "dialogs/CFontDlg.h"
#include "dialogs/CMeterDlg.h"
#include "dialogs/CTrackStateDlg.h"
#include "score/CTrack.h"
#include "dialogs/DialogSnapshot.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Each test opens a score with Open, then acts on the dialog inside the lambda given to Run and
// checks the score once Run is back. Bars are indexed from 0 here while the dialog's range fields
// count from 1, so cursor bar 1 shows as measure 2.
class MeterTest : public StructureTest
{
protected:
    // Four 4/4 measures, one 3/4 and three 4/4, two tracks; measure 2 keeps Hollywood values
    // the score's line settings do not have.
    CScore* Open (int cursorBar)
    {
        return OpenBuilt (2, 8, cursorBar, [] (CScore& s) {
            // Bar 4 is the lone 3/4 measure and bar 5 brings 4/4 back. Both also carry
            // kAlwaysShowMeter, so the redundancy test can see that flag being taken away from bar
            // 4.
            s.GetBar (4)->m_meter.Init (3, false);
            s.GetBar (4)->m_flags |= CBar::kAlwaysShowMeter;
            s.GetBar (5)->m_meter.Init (4, false);
            s.GetBar (5)->m_flags |= CBar::kAlwaysShowMeter;
            s.GetBar (1)->m_hollywood.width = 30;
            // Init has just replaced the meters of these two bars, so their clocks are counted
            // again; the other bars keep theirs.
            for (int b : { 4, 5 })
                s.GetBar (b)->CalcActualClocks();
        });
    }

    // Pass done as false where a test only looks at the dialog, or where it expects Done to be
    // refused.
    void Run (const std::function<void (CMeterDlg&)>& fill, bool done = true) { RunWith<CMeterDlg> (9249, 0, fill, done); }
    static void Type (CNumeric& field, int value, CMeterDlg& d)
    {
        // SetValue is followed by a direct call of the dialog's handler, so the dialog reacts as
        // it would to typing.
        field.SetValue (value);
        d.labelTextChanged (&field);
    }
};
} // namespace

TEST_F (MeterTest, ThreeFourBeforeAThreeFourMeasureMakesItsSignatureRedundant)
{
    CScore* s = Open (1);
    const juce::MemoryBlock before = SavedBytes (s);
    // The proposed range runs from the cursor to the measure before the next change of meter: bars
    // 1 to 3 show as 2 to 4, because bar 4 is the 3/4 one. Selection 4 is what a 4/4 measure
    // offers; preset 3 then gives 3/4.
    Run ([] (CMeterDlg& d) {
        EXPECT_EQ (d.m_region.m_from.GetValue(), 2);
        EXPECT_EQ (d.m_region.m_to.GetValue(), 4);
        EXPECT_EQ (d.m_presets.m_selection, 4);
        d.ChoosePreset (3);
    });
    EXPECT_EQ (m_requests.back().title, "Set Meter");
    for (int b = 1; b <= 3; ++b)
    {
        EXPECT_EQ (s->GetBar (b)->m_meter.topNum, 3) << b;
        // Three quarters of 480 clocks make 1440.
        EXPECT_EQ (s->GetBar (b)->m_meter.barClocks, 1440) << b;
    }
    EXPECT_EQ (s->GetBar (0)->m_meter.topNum, 4);
    // Bar 4 was already 3/4 and now follows 3/4, so it loses both the signature's own show flag
    // and the bar's flag that would force it to be drawn.
    EXPECT_EQ (s->GetBar (4)->m_meter.flags & TMeter::kShowMain, 0);
    EXPECT_EQ (s->GetBar (4)->m_flags & CBar::kAlwaysShowMeter, 0);
    // Bar 1 carried a Hollywood width of 30 against the score's 12. Done takes the measure's value
    // over into the score, although only the preset was touched.
    EXPECT_EQ (s->m_hollywoodLineWidth, 30);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Set Time Signature");
    CheckUndoRedo (s, before);
    // This further Undo relies on the task being applied again after CheckUndoRedo. It shows that
    // the score's width goes back from 30 to 12 along with the meter.
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->m_hollywoodLineWidth, 12);
}

TEST_F (MeterTest, RefusedFieldsBeepAndKeepTheDialogOpen)
{
    // A compBottom of 0 stands for no composite part. Six beats split evenly into 2 pulses but not
    // into 4, hence the accepted and the refused case with the same 6/8 meter.
    const struct
    {
        const char* what;
        int top, bottom, compBottom, pulses;
        bool refused;
    } cases[] = {
        { "bottom 3", 4, 3, 0, 4, true },     { "composite bottom 1", 4, 4, 1, 4, true },
        { "pulses 2 of 6", 6, 8, 0, 2, false }, { "pulses 4 of 6", 6, 8, 0, 4, true },
        { "composite bottom 8", 4, 4, 8, 2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CScore* s = Open (1);
        const juce::MemoryBlock before = SavedBytes (s);
        const int beeps = GetBeepCount();
        int ended = 0;
        Run ([&] (CMeterDlg& d) {
            Type (d.m_top, c.top, d);
            Type (d.m_bottom, c.bottom, d);
            // The composite part gets a top of 1 only if the case has a bottom for it, so the last
            // case is 4/4 plus 1/8. The pulses are typed after this, so whatever the dialog does
            // to them as top and bottom change, the case's own count is the one Done sees.
            d.m_compTop[0].SetValue (c.compBottom != 0 ? 1 : 0);
            d.m_compBot[0].SetValue (c.compBottom);
            Type (d.m_pulses, c.pulses, d);
            // Done is pressed inside the script so that m_endResult can be read while the dialog
            // still exists.
            d.buttonClicked (&d.m_doneBtn);
            ended = d.m_endResult;
        }, ! c.refused);
        // The beep counter runs on across the cases, so the test compares against its value from
        // before this dialog.
        EXPECT_EQ (GetBeepCount(), beeps + (c.refused ? 1 : 0));
        if (c.refused)
        {
            // An end result of -1 after Done means the dialog did not close.
            EXPECT_EQ (ended, -1);
            EXPECT_EQ (SavedBytes (s), before);
        }
        else
            EXPECT_EQ (s->GetBar (1)->m_meter.topNum, c.top);
        CloseAllUnsaved();
    }
}

TEST_F (MeterTest, TheArrowKeysStepThroughThePresetsRoundTheEnds)
{
    Open (0);
    Run ([] (CMeterDlg& d) {
        // Preset 10 is the last one, 12/8, and preset 0 is common time. Right from 10 must wrap to
        // 0, and left from 0 must wrap back to 10.
        d.ChoosePreset (10);
        EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
        EXPECT_EQ (d.m_preset, 0);
        EXPECT_TRUE ((CMeterDlg::s_meter.flags & TMeter::kCommonTime) != 0);
        EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
        EXPECT_EQ (d.m_preset, 10);
        EXPECT_EQ (d.m_top.GetValue(), 12);
        EXPECT_EQ (d.m_bottom.GetValue(), 8);
    }, false);
}

TEST_F (MeterTest, APresetEqualToThePreviousMeasureIsNotShown)
{
    Open (5); // after the 3/4 measure
    Run ([] (CMeterDlg& d) {
        // The comparison is with the previous measure, not with the measure's own meter: bar 5 is
        // in 4/4 and bar 4 in 3/4, so choosing 3/4 switches the signature off and another preset
        // switches it on again.
        d.ChoosePreset (3);
        EXPECT_FALSE (d.m_showMain.getToggleState());
        d.ChoosePreset (2);
        EXPECT_TRUE (d.m_showMain.getToggleState());
    }, false);
}

TEST_F (MeterTest, APickupWithTheSameMeterRebuildsTheRange)
{
    CScore* s = Open (0);
    const juce::MemoryBlock before = SavedBytes (s);
    Run ([] (CMeterDlg& d) {
        // The range shrinks to the first measure and no preset is chosen. The pickup is then the
        // only change, and it must still go through as an undoable task.
        d.m_region.m_to.SetValue (1);
        d.buttonClicked (&d.m_pickup);
    });
    EXPECT_NE (s->GetBar (0)->m_flags & CBar::kPickup, 0);
    CheckUndoRedo (s, before);
}

TEST_F (MeterTest, TheFontButtonAndTheSwatchChooseTheAlternateFontAndTheColour)
{
    CScore* s = Open (1);
    // The font list is global and may already be filled by an earlier test. The test picks row 2
    // further down, so it needs at least three names.
    if (gFontNames.isEmpty())
        LoadFontNames (gFontNames);
    ASSERT_GT (gFontNames.size(), 2);
    int fontDialogs = 0;
    Run ([&fontDialogs] (CMeterDlg& d) {
        EXPECT_TRUE (d.m_fontBtn.isEnabled());
        // This script answers the font dialog that opens from within the meter dialog. It has to
        // be in place before the font button is clicked, and it lasts until the enclosing lambda
        // ends.
        CScopedModalScript font ([&fontDialogs] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CFontDlg*> (r.component);
            // EXPECT with an explicit return is needed here because a googletest ASSERT returns
            // nothing and would not compile in a lambda that returns a TModalAnswer.
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer {};
            ++fontDialogs;
            EXPECT_EQ (r.title, "Choose Font");
            dlg->m_fontList.selectRow (2);
            // The synchronous notification lets the size list take in the text before Done is
            // clicked on the next line.
            dlg->m_sizeList.m_editLabel.setText ("20", juce::sendNotificationSync);
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { dlg->m_endResult, {} };
        });
        d.buttonClicked (&d.m_fontBtn);
        d.m_colourSwatch.m_colour = 5; // as the colour picker leaves it
    });
    // Without this count the checks inside the script would pass unnoticed if the font dialog
    // never opened.
    EXPECT_EQ (fontDialogs, 1);
    // The font type is held to 0 to 2 before it serves as an index into the score's font sets.
    const TFontInfo alt = s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kAltMeter];
    EXPECT_EQ (alt.index, 2);
    EXPECT_EQ (alt.size, 20);
    EXPECT_NE (s->GetBar (1)->m_meter.flags & TMeter::kAlternateFont, 0);
    EXPECT_EQ (s->GetBar (1)->m_meter.GetColor(), 5);
}

// "Settings..." edits the track block in the per-track Hollywood dialog; Done of the meter
// dialog stores it with the Hollywood time signature, one undo step.
TEST_F (MeterTest, SettingsChoosesTheTracksAndLinesOfAHollywoodSignature)
{
    CScore* s = Open (1);
    const juce::MemoryBlock before = SavedBytes (s);
    int trackDialogs = 0;
    Run ([&trackDialogs] (CMeterDlg& d) {
        ASSERT_TRUE (d.m_settingsBtn.isEnabled());
        // The state is set without a notification and the handler is then called once by hand.
        d.m_hollywood.setToggleState (true, juce::dontSendNotification);
        d.buttonClicked (&d.m_hollywood);
        CScopedModalScript table ([&trackDialogs] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CTrackStateDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer {};
            ++trackDialogs;
            EXPECT_EQ (r.title, "Hollywood Lines");
            EXPECT_TRUE (dlg->m_bHollywood);
            EXPECT_EQ (dlg->m_work.values[0], 30) << "the cursor measure's own values";
            // Rows are toggled only if they are not yet as wanted, so the result is row 1 shown
            // and row 0 hidden whatever the dialog starts with.
            if (dlg->m_work.show[1] == 0)
                dlg->ToggleRow (1);
            if (dlg->m_work.show[0] != 0)
                dlg->ToggleRow (0);
            dlg->m_values[0].setText ("12", juce::dontSendNotification);
            dlg->labelTextChanged (&dlg->m_values[0]);
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { dlg->m_endResult, {} };
        });
        d.buttonClicked (&d.m_settingsBtn);
    });
    EXPECT_EQ (trackDialogs, 1);
    EXPECT_NE (s->GetBar (1)->m_meter.flags & TMeter::kHollywood, 0);
    EXPECT_EQ (s->m_hollywoodLineWidth, 12);
    // The score's width was 12 from the start, so the edit shows in the measure's own width, which
    // goes from 30 to 12.
    EXPECT_EQ (s->GetBar (1)->m_hollywood.width, 12);
    // The tracks' kDrawMeters flags follow the rows toggled above: track 0 off, track 1 on.
    EXPECT_EQ (s->GetTrack (0)->m_staffFlags & CTrack::kDrawMeters, 0);
    EXPECT_NE (s->GetTrack (1)->m_staffFlags & CTrack::kDrawMeters, 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Set Time Signature");
    CheckUndoRedo (s, before);
}

// Every preset button lies inside the "Set Meter" frame and its signature inside the button:
// the digits are drawn white on the selected button, so each button in turn is selected and
// its white ink measured. The two numbers of a signature stay apart, with a clear row between.
TEST_F (MeterTest, EveryPresetButtonAndItsSignatureLieInsideTheirFrames)
{
    Open (0);
    Run ([] (CMeterDlg& d) {
        WriteDialogSnapshot (d, "set-meter"); // in the program's fonts; paints the row, which places its cells
        // FrameRect is in the box's own coordinates, so it is moved by the box's position. The
        // row's bounds are relative to its parent, and the two can be compared only because both
        // share that parent, which the ASSERT below makes sure of.
        const auto frame = CGroupBox::FrameRect (d.m_meterBox.getWidth(), d.m_meterBox.getHeight())
                               .translated (d.m_meterBox.getX(), d.m_meterBox.getY());
        const auto row = d.m_presets.getBoundsInParent();
        ASSERT_EQ (d.m_presets.getParentComponent(), d.m_meterBox.getParentComponent());
        EXPECT_EQ (d.m_presets.m_cells[0].getUnion (d.m_presets.m_cells[CMeterBtns::kNumCells - 1]), row.withZeroOrigin())
            << "the row, its clicks and its focus frame reach past its buttons";
        for (int i = 0; i < CMeterBtns::kNumCells; ++i)
        {
            SCOPED_TRACE (i);
            d.m_presets.m_selection = i;
            // The image starts out transparent, so pixels that are not painted have no brightness
            // and do not count as ink.
            juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
            {
                juce::Graphics g (image);
                d.m_presets.paintEntireComponent (g, true);
            }
            const auto cell = d.m_presets.m_cells[i];
            EXPECT_FALSE (cell.isEmpty());
            EXPECT_TRUE (row.withZeroOrigin().contains (cell)) << cell.toString() << " row " << row.toString();
            // The cells are relative to the row and the frame to the parent, so the cell is
            // shifted by the row's position first. The reduction by one keeps buttons off the
            // frame's outermost pixels.
            EXPECT_TRUE (frame.reduced (1).contains (cell.translated (row.getX(), row.getY())))
                << cell.toString() << " frame " << frame.toString();
            juce::Rectangle<int> ink;
            std::vector<bool> inkRows ((size_t) image.getHeight(), false);
            // The search takes the cell's columns over the full height of the image, so ink above
            // or below the cell would be found too.
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = cell.getX(); x < cell.getRight(); ++x)
                    if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                    {
                        ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
                        inkRows[(size_t) y] = true;
                    }
            ASSERT_FALSE (ink.isEmpty()) << "no signature drawn";
            EXPECT_TRUE (cell.reduced (2).contains (ink)) << "ink " << ink.toString() << " cell " << cell.toString();
            // The first two presets are left out; preset 0, for one, is the common time sign and
            // has no pair of numbers.
            if (i >= 2)
            {
                bool gap = false;
                // The first and last ink rows hold ink by definition, so only the rows between
                // them can be the gap: for ink in rows 4 to 19, rows 5 to 18 are looked at.
                for (int y = ink.getY() + 1; y < ink.getBottom() - 1; ++y)
                    gap = gap || ! inkRows[(size_t) y];
                EXPECT_TRUE (gap) << "the two numbers run together";
            }
        }
    }, false);
}
