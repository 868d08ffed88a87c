// The key, meter and key-picker choosers: names, digits, the picker's keys and clicks.
#include <gtest/gtest.h>
#include "app/TPreferences.h"
#include "controls/CKSPane.h"
#include "controls/CMeterBtns.h"
#include "dialogs/CChooseKeyDlg.h"
#include "drawing/SymbolTables.h"
#include "platform/CModalSeam.h"

TEST (ChoosersTest, KeyNamesFollowTheCode)
{
    // The naming style is a global preference that affects the names, so it is saved here and put
    // back at the end; a failed EXPECT does not skip that.
    const int style = gPrefs.m_noteNameType;
    gPrefs.m_noteNameType = 0;
    EXPECT_EQ (GetKeyName (0), "C Major/A Minor");
    // Codes 1 to 7 count flats and 9 to 15 count sharps from 8, so 9 is one sharp and 15 is seven.
    // Code 8 stands for no key, while 0 is C major.
    EXPECT_EQ (GetKeyName (9), "G Major/E Minor");
    EXPECT_EQ (GetKeyName (1), "F Major/D Minor");
    EXPECT_EQ (GetKeyName (15), "C# Major/A# Minor");
    EXPECT_EQ (GetKeyName (8), "No Key");
    gPrefs.m_noteNameType = style;
}

TEST (ChoosersTest, MeterDigitsAreGlyphsUnlessPlain)
{
    const juce::String glyphs = MeterDigits (12, false);
    ASSERT_EQ (glyphs.length(), 2);
    // Each digit becomes the character 0xE080 plus its value, so 12 gives 0xE081 and 0xE082, and 0
    // still gives one glyph.
    EXPECT_EQ ((int) glyphs[0], 0xE081);
    EXPECT_EQ ((int) glyphs[1], 0xE082);
    EXPECT_EQ (MeterDigits (12, true), "12");
    EXPECT_EQ ((int) MeterDigits (0, false)[0], 0xE080);
}

TEST (ChoosersTest, TheArrowKeysNeverLeaveTheSixteenKeys)
{
    // The sixteen cells form two rows of eight, so up and down move by 8, as from 3 to 11. Left
    // and right move by 1 and pass from the end of the first row, 7, to the start of the second,
    // 8. A move that would leave 0 to 15 keeps the choice.
    const struct
    {
        int start, key, expected;
    } cases[] = {
        { 0, juce::KeyPress::leftKey, 0 },   { 15, juce::KeyPress::rightKey, 15 }, { 9, juce::KeyPress::downKey, 9 },
        { 3, juce::KeyPress::upKey, 3 },     { 3, juce::KeyPress::downKey, 11 },   { 11, juce::KeyPress::upKey, 3 },
        { 4, juce::KeyPress::leftKey, 3 },   { 7, juce::KeyPress::rightKey, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " key " + juce::String (c.key));
        CChooseKeyDlg dlg;
        dlg.Init (c.start);
        // The key counts as handled even when the choice cannot move.
        EXPECT_TRUE (dlg.keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (dlg.m_choice, c.expected);
        int selected = 0;
        // Counting all the cells shows that the old cell was deselected as well as the new one
        // selected.
        for (const auto& cell : dlg.m_cells)
            selected += cell.m_bSelected ? 1 : 0;
        EXPECT_EQ (selected, 1);
        EXPECT_TRUE (dlg.m_cells[c.expected].m_bSelected);
    }
}

TEST (ChoosersTest, AClickedCellIsTheChoiceAndTheNoKeyCellLooksLikeC)
{
    for (int cell : { 8, 0, 13 })
    {
        SCOPED_TRACE (cell);
        CScopedModalScript script ([cell] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CChooseKeyDlg*> (r.component);
            if (dlg == nullptr)
                return TModalAnswer {};
            EXPECT_EQ (r.title, "Choose Key");
            EXPECT_FALSE (dlg->m_cancelBtn.isVisible());
            // Cell 8 is drawn with key code 0 and so looks like C, but clicking it must still
            // return 8, not 0.
            EXPECT_EQ (dlg->m_cells[8].m_keyCode, 0);
            EXPECT_TRUE (dlg->m_cells[5].m_bSelected);
            const auto centre = dlg->m_cells[cell].getBounds().getCentre();
            auto& pane = dlg->m_cells[cell];
            // The mouse position is relative to the cell, so the cell's own position is subtracted
            // from the centre given in dialog coordinates.
            const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(),
                                      (centre - pane.getPosition()).toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &pane,
                                      &pane, juce::Time(), {}, juce::Time(), 1, false);
            pane.mouseUp (e);
            // The click has already set the dialog's end result; handing it back lets the caller
            // see what a real run would have returned.
            return TModalAnswer { dlg->m_endResult, {} };
        });
        EXPECT_EQ (RunChooseKeyDlg ({ 100, 100 }, 5), cell);
    }
    // ended without a choice
    CScopedModalScript cancel ([] (const TModalRequest&) { return TModalAnswer {}; });
    // -1 keeps an abandoned dialog apart from cell 0, which is a real choice.
    EXPECT_EQ (RunChooseKeyDlg ({ 100, 100 }, 5), -1);
}

TEST (ChoosersTest, AMeterCellTakesTheClickAndOutsideChangesNothing)
{
    CMeterBtns btns;
    btns.setSize (286, 26);
    juce::Image image (juce::Image::ARGB, 286, 26, true);
    juce::Graphics g (image);
    btns.paint (g);
    // Eleven cells share the width: 286 / 11 = 26. Neighbours start 25 apart, so adjoining cells
    // overlap by one pixel.
    const int c = 286 / 11;
    ASSERT_EQ (btns.m_cells[0].getWidth(), c);
    EXPECT_EQ (btns.m_cells[1].getX() - btns.m_cells[0].getX(), c - 1);
    // ApplyClick works from the stored mouse-down position, so the test sets that directly instead
    // of sending an event.
    btns.m_mouseDownPos[0] = btns.m_cells[7].getCentreX();
    btns.m_mouseDownPos[1] = 10;
    btns.ApplyClick();
    EXPECT_EQ (btns.m_selection, 7);
    // The control is only 26 high, so y = 40 hits no cell and the earlier selection of 7 has to
    // remain.
    btns.m_mouseDownPos[1] = 40; // below the cells
    btns.ApplyClick();
    EXPECT_EQ (btns.m_selection, 7);
    EXPECT_EQ (CMeterBtns::kTops[10], 12);
    EXPECT_EQ (CMeterBtns::kBottoms[7], 8);
}
