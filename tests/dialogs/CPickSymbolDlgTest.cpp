// The symbol chooser on Bravura: the grid of the font's characters, choosing by double click,
// none by forward-delete, the size field's range and the row of the start character.
#include "DialogSnapshot.h"
#include "app/Helpers.h"
#include "app/TFontInfo.h"
#include "dialogs/CPickSymbolDlg.h"
#include "platform/CModalSeam.h"
#include "support/DrawingFixture.h"

namespace
{
// Drives the symbol chooser with no user present. A modal script catches the dialog that
// RunPickSymbolDlg opens, hands it to the test's callback to press controls, and then answers with
// the dialog's own end result. The font and character go in by pointer and come back changed only
// when the run ends with a choice. What the callback sees is copied into locals of the test, so it
// can still be compared once the run is over.
class PickSymbolTest : public DrawingFixture
{
protected:
    TFontInfo Bravura() const { return { (int16_t) FindFontIndex (gFontNames, "Bravura", false), 24, 0, 0 }; }

    // Runs the chooser with `work` pressing its controls; returns RunPickSymbolDlg's answer.
    bool Run (TFontInfo& font, int& ch, bool withStyle, const std::function<void (CPickSymbolDlg&)>& work)
    {
        CScopedModalScript script ([&] (const TModalRequest& r) {
            auto* d = dynamic_cast<CPickSymbolDlg*> (r.component);
            // A request from some other component gets a default answer, and `work` is not called.
            if (d == nullptr)
                return TModalAnswer {};
            EXPECT_EQ (r.title, "Choose Symbol");
            work (*d);
            // A dialog that `work` left open, with a negative m_endResult, answers 0.
            return TModalAnswer { juce::jmax (0, d->m_endResult), {} };
        });
        return RunPickSymbolDlg (&font, &ch, withStyle);
    }
    static juce::MouseEvent Press (CCSymbolPane& pane, juce::Point<int> at, int clicks)
    {
        // The same point serves as current and mouse-down position, so the event is a press
        // without a drag.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {}, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &pane, &pane, juce::Time(), at.toFloat(), juce::Time(), clicks, false);
    }
};
} // namespace

TEST_F (PickSymbolTest, BravuraGridDoubleClickAndScroll)
{
    TFontInfo font = Bravura();
    ASSERT_GE (font.index, 0) << "Bravura is installed with the program's fonts";
    int ch = 0xE050;
    size_t codes = 0;
    // Unequal start values make the comparison of top and expectedTop fail if the callback never
    // runs.
    int top = -1, expectedTop = -2, cell = -1;
    ASSERT_TRUE (Run (font, ch, true, [&] (CPickSymbolDlg& d) {
        codes = d.m_pane.m_chars.size();
        cell = d.m_pane.CellOf (0xE050);
        top = d.m_viewport.getViewPositionY();
        // Integer division gives the row: with 20 columns, say, cell 45 is in row 2, whose top is
        // two cell heights down.
        expectedTop = cell / d.m_columns * d.m_cellHeight;
        EXPECT_EQ (d.getWidth(), 760);
        WriteDialogSnapshot (d, "choose-symbol");
        // a double click on the clef after it
        const int next = cell + 1;
        const juce::Point<int> at ((next % d.m_columns) * d.m_cellWidth + 5, (next / d.m_columns) * d.m_cellHeight + 5);
        d.m_pane.mouseDown (Press (d.m_pane, at, 1));
        d.m_pane.mouseDown (Press (d.m_pane, at, 2));
    }));
    EXPECT_GT (codes, 2000u);
    EXPECT_GE (cell, 0);
    EXPECT_EQ (top, expectedTop);
    // Without this, a grid that never scrolled would pass whenever the start character sat in the
    // first row.
    EXPECT_GT (top, 0);
    EXPECT_GT (ch, 0xE050);
}

TEST_F (PickSymbolTest, DeleteChoosesNoneAndSizeIsClamped)
{
    TFontInfo font = Bravura();
    int ch = 0xE050;
    std::vector<int> sizes;
    bool removeShown = true;
    ASSERT_TRUE (Run (font, ch, false, [&] (CPickSymbolDlg& d) {
        removeShown = d.m_pane.m_bShowRemove;
        EXPECT_EQ (d.getWidth(), 700);
        for (const char* typed : { "100", "4" })
        {
            d.m_sizeNum.setText (typed, juce::dontSendNotification);
            // The text was set silently, so the listener is called by hand, once per value; 100
            // becomes 72 and 4 becomes 8.
            d.labelTextChanged (&d.m_sizeNum);
            sizes.push_back (d.m_fontInfo.size);
        }
        d.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
        d.buttonClicked (&d.m_doneBtn);
    }));
    EXPECT_TRUE (removeShown);
    EXPECT_EQ (sizes, (std::vector<int> { 72, 8 }));
    EXPECT_EQ (ch, 0);
    EXPECT_EQ (font.size, 8);

    // Cancel changes nothing
    int kept = 0xE050;
    TFontInfo keptFont = Bravura();
    EXPECT_FALSE (Run (keptFont, kept, true, [] (CPickSymbolDlg& d) {
        // Choosing none first gives Cancel a pending change to discard.
        d.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
        d.buttonClicked (&d.m_cancelBtn);
    }));
    EXPECT_EQ (kept, 0xE050);
}
