// "Choose Font": what a run shows for a record, what typing and the keys choose, and that
// Escape, Cancel and a size that is no number leave the record alone.
#include <gtest/gtest.h>
#include "dialogs/CFontDlg.h"
#include "platform/CModalSeam.h"
#include "controls/ControlTestUtil.h"
#include "support/DrawingFixture.h"
#include "TestPaths.h"

namespace
{
// Runs ChooseFont on `font`; `act` works the dialog, then the run ends as the dialog ended
// itself (or 0 when it did not).
bool ChooseWithScript (TFontInfo& font, std::function<void (CFontDlg&)> act)
{
    CScopedModalScript answer ([act] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CFontDlg*> (r.component);
        EXPECT_NE (dlg, nullptr);
        EXPECT_EQ (r.title, "Choose Font");
        if (dlg == nullptr)
            return TModalAnswer {};
        DrawingFixture::PaintComponent (*dlg);
        act (*dlg);
        return TModalAnswer { dlg->m_endResult >= 0 ? dlg->m_endResult : 0, {} };
    });
    return ChooseFont (font);
}

class FontDlgTest : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        ASSERT_GT (gFontNames.size(), 3);
        m_font = { 1, 13, 1, 0 };
    }
    TThemeScope m_theme;
    TFontInfo m_font {};
};
} // namespace

TEST_F (FontDlgTest, AnUnlistedSizeIsShownAndKept)
{
    bool seen = false;
    EXPECT_TRUE (ChooseWithScript (m_font, [&seen] (CFontDlg& d) {
        seen = true;
        EXPECT_EQ (d.getWidth(), 500);
        DrawingFixture::WritePicture (DrawingFixture::PaintComponent (d.m_frame), "choose-font.png");
        EXPECT_EQ (d.m_fontList.getNumRows(), gFontNames.size());
        EXPECT_EQ (d.m_fontList.getSelectedRow(), 1);
        EXPECT_EQ (d.m_styleList.getSelectedRow(), 1);
        EXPECT_EQ (d.m_sizeList.m_editLabel.getText(), "13");
        EXPECT_EQ (d.m_sizeList.getSelectedRow(), -1);
        d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }));
    EXPECT_TRUE (seen);
    EXPECT_EQ (m_font, (TFontInfo { 1, 13, 1, 0 }));
}

TEST_F (FontDlgTest, TypedSizeSelectsItsRowAndClicksChooseFaceAndStyle)
{
    EXPECT_TRUE (ChooseWithScript (m_font, [] (CFontDlg& d) {
        d.m_sizeList.m_editLabel.setText ("24", juce::sendNotificationSync);
        EXPECT_EQ (d.m_sizeList.getSelectedRow(), 12);
        EXPECT_EQ (d.m_sizeList.m_texts[12], "24");
        d.m_fontList.selectRow (2);
        d.m_styleList.selectRow (3);
        DrawingFixture::PaintComponent (d); // the preview reads the lists
        EXPECT_EQ (d.m_result, (TFontInfo { 2, 24, 3, 0 }));
        d.buttonClicked (&d.m_doneBtn);
    }));
    EXPECT_EQ (m_font, (TFontInfo { 2, 24, 3, 0 }));
}

TEST_F (FontDlgTest, EscapeCancelAndBadSizesChangeNothing)
{
    const TFontInfo before = m_font;
    EXPECT_FALSE (ChooseWithScript (m_font, [] (CFontDlg& d) {
        d.m_fontList.selectRow (3);
        EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (d.m_endResult, -1);
    }));
    EXPECT_EQ (m_font, before);
    EXPECT_FALSE (ChooseWithScript (m_font, [] (CFontDlg& d) { d.buttonClicked (&d.m_cancelBtn); }));
    EXPECT_EQ (m_font, before);
    // a size that is no number or one the dialogs do not offer (a file holds none larger), and
    // no typeface row, keep what the record had
    const char* const bad[5] = { "abc", "0", "-5", "5", "73" };
    for (const char* text : bad)
    {
        EXPECT_TRUE (ChooseWithScript (m_font, [text] (CFontDlg& d) {
            d.m_sizeList.m_editLabel.setText (text, juce::sendNotificationSync);
            d.m_fontList.deselectAllRows();
            d.buttonClicked (&d.m_doneBtn);
        })) << text;
        EXPECT_EQ (m_font, before) << text;
    }
}

TEST_F (FontDlgTest, ALetterSelectsTheFirstFaceStartingWithIt)
{
    int expected = -1;
    for (int i = 0; i < gFontNames.size() && expected < 0; ++i)
        if (gFontNames[i].startsWithChar ('D'))
            expected = i;
    ASSERT_GE (expected, 0) << "a typeface whose name starts with D (DejaVu) is installed";
    EXPECT_FALSE (ChooseWithScript (m_font, [expected] (CFontDlg& d) {
        EXPECT_TRUE (d.keyPressed (juce::KeyPress ('d', 0, 'd')));
        EXPECT_EQ (d.m_fontList.getSelectedRow(), expected);
        d.buttonClicked (&d.m_cancelBtn);
    }));
}
