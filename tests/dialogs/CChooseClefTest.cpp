// The clef grid (what a double click, Done and Cancel answer; only the percussion clefs on a
// percussion track) and the note-value menu (its items, tick and answers).
#include <gtest/gtest.h>
#include "dialogs/CChooseClef.h"
#include "platform/CModalSeam.h"
#include "controls/ControlTestUtil.h"
#include "support/DrawingFixture.h"
#include "TestPaths.h"

namespace
{
// Checks the clef dialog and the note-value menu without waiting for a user. RunClefScript answers
// the modal run that RunChooseClef starts: it paints the dialog, lets the test's callback press
// cells or buttons, and passes back the result the dialog reached. Painting comes first because
// the cells react to presses only after a paint. ClefPress supplies the hand-made mouse events,
// and the menu test answers with an item id instead.
juce::MouseEvent ClefPress (juce::Component& c, juce::Point<int> p, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The press position and time equal the current ones, so this reads as a press without a drag.
    // The click count alone tells a single click from a double one.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             p.toFloat(), now, clicks, false);
}
// clef goes in as the current choice and comes back changed only when the run is accepted. Passing
// false for all gives the percussion track's restricted choice.
bool RunClefScript (int& clef, bool all, std::function<void (CChooseClef&)> act)
{
    CScopedModalScript answer ([act] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CChooseClef*> (r.component);
        EXPECT_NE (dlg, nullptr);
        EXPECT_EQ (r.title, "Choose Clef");
        // The expectation above does not leave the lambda, and a fatal assertion cannot be used in
        // one that returns a value, so null is handled here.
        if (dlg == nullptr)
            return TModalAnswer {};
        DrawingFixture::PaintComponent (*dlg);
        act (*dlg);
        // m_endResult stays at -1 until something ends the dialog; that is answered as 0, the same
        // as Cancel.
        return TModalAnswer { dlg->m_endResult >= 0 ? dlg->m_endResult : 0, {} };
    });
    const juce::Point<int> at (300, 300);
    return RunChooseClef (&at, &clef, all);
}
class ChooseClef : public DrawingFixture
{
protected:
    TThemeScope m_theme;
};
} // namespace

TEST_F (ChooseClef, DoubleClickDoneAndCancel)
{
    int clef = 0;
    EXPECT_TRUE (RunClefScript (clef, true, [] (CChooseClef& d) {
        EXPECT_EQ (d.getWidth(), 450);
        DrawingFixture::WritePicture (DrawingFixture::PaintComponent (d.m_frame), "choose-clef.png");
        // A double click both chooses and accepts, so no Done is needed for clef to become 1.
        d.mouseDown (ClefPress (d, d.m_clefCells[1].getCentre(), 2)); // the bass clef
    }));
    EXPECT_EQ (clef, 1);
    EXPECT_TRUE (RunClefScript (clef, true, [] (CChooseClef& d) {
        d.mouseDown (ClefPress (d, d.m_clefCells[9].getCentre(), 1));
        EXPECT_EQ (d.m_endResult, -1); // one click only chooses
        EXPECT_EQ (d.m_clef, 9);
        d.buttonClicked (&d.m_doneBtn);
    }));
    EXPECT_EQ (clef, 9);
    EXPECT_FALSE (RunClefScript (clef, true, [] (CChooseClef& d) {
        // Cell 4 is chosen and then cancelled, so clef keeps the 9 left by the run before.
        d.mouseDown (ClefPress (d, d.m_clefCells[4].getCentre(), 1));
        d.buttonClicked (&d.m_cancelBtn);
    }));
    EXPECT_EQ (clef, 9);
    EXPECT_FALSE (RunClefScript (clef, true, [] (CChooseClef& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }));
    EXPECT_EQ (clef, 9);
}

TEST_F (ChooseClef, APercussionTrackOffersOnlyThePercussionClefs)
{
    int clef = 0;
    int reacting = 0;
    EXPECT_TRUE (RunClefScript (clef, false, [&reacting] (CChooseClef& d) {
        for (int i = 0; i < CChooseClef::kNumClefs; ++i)
        {
            // Starting from 0 each time, a refused press leaves 0 and an accepted one leaves i.
            // Cell 0 cannot be told apart this way, so the count skips it.
            d.m_clef = 0;
            d.mouseDown (ClefPress (d, d.m_clefCells[i].getCentre(), 1));
            if (d.m_clef == i && i != 0)
            {
                ++reacting;
                EXPECT_TRUE (i == 11 || i == 12) << i;
            }
        }
        d.m_clef = 0;
        // Even a double click must not end the dialog when it hits no cell.
        d.mouseDown (ClefPress (d, { 5, 5 }, 2)); // outside every cell
        EXPECT_EQ (d.m_endResult, -1);
        d.buttonClicked (&d.m_doneBtn); // a non-percussion clef the track had stays
    }));
    EXPECT_EQ (reacting, 2);
    EXPECT_EQ (clef, 0);
}

TEST_F (ChooseClef, PressesBeforeThePaintChooseNothing)
{
    CChooseClef d;
    // The dialog has a size but is never painted. CellBounds gives the place of cell 1 without a
    // paint, so the press lands where the cell would be and still does nothing.
    d.SetDialogSize (450, 180);
    d.mouseDown (ClefPress (d, CChooseClef::CellBounds (1).getCentre(), 2));
    EXPECT_EQ (d.m_clef, 0);
    EXPECT_EQ (d.m_endResult, -1);
}

TEST (PickNoteValue, TicksTheValueAndStoresTheChoice)
{
    struct TCase
    {
        int value, answer;
        int ticked; // item id ticked, 0 none
        bool chosen;
        int after;
    };
    // In the first row the value 4 ticks item 4, and the answer 8 is stored. Values 0 and 1 tick
    // nothing, and an answer of 0 means dismissed, so the last two rows keep their values.
    const TCase cases[] = { { 4, 8, 4, true, 8 }, { 0, 3, 0, true, 3 }, { 1, 0, 0, false, 1 }, { 6, 0, 6, false, 6 } };
    for (const auto& c : cases)
    {
        int ticked = 0, items = 0;
        CScopedModalScript answer ([&] (const TModalRequest& r) {
            EXPECT_EQ (r.kind, TModalRequest::kPopupMenu);
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
            {
                ++items;
                if (it.getItem().isTicked)
                    ticked = it.getItem().itemID;
            }
            return TModalAnswer { c.answer, {} };
        });
        // PickNoteValue writes through this pointer, so each case works on its own copy of the
        // starting value.
        int value = c.value;
        const juce::Point<int> at (100, 100);
        EXPECT_EQ (PickNoteValue (&at, &value), c.chosen) << c.value;
        EXPECT_EQ (value, c.after) << c.value;
        EXPECT_EQ (items, 7);
        EXPECT_EQ (ticked, c.ticked) << c.value;
    }
}
