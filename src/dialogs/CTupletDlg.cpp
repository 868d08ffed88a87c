/*
 * Sets a tuplet's ratio and look, either for one existing tuplet or for the shared settings in
 * gTupletInfo. Run stores the tuplet pointer, builds the controls and picks how the dialog
 * appears; that pointer, null or not, decides the mode everywhere else. Nothing outside the dialog
 * is written until Done, which changes the tuplet's flags directly or fills gTupletInfo. The style
 * is held as an index from 0 to 4 and translated to and from flag bits by two static functions.
 */
#include "dialogs/CTupletDlg.h"
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"
#include "items/CTuplet.h"
#include "score/CScore.h"

namespace
{
// A ratio of top notes in the time of bottom notes, so a triplet is 3 in the time of 2.
struct TTupletPreset
{
    const char* name;
    int top, bottom;
};
// The order is tied to m_ratioBtns by index and to the layout: the first three fill the left
// column, the last three the right.
constexpr TTupletPreset kTupletPresets[CTupletDlg::kNumPresets] = {
    { "Duplet", 2, 3 }, { "Triplet", 3, 2 }, { "Quadruplet", 4, 3 },
    { "Quintuplet", 5, 4 }, { "Sextuplet", 6, 4 }, { "Septuplet", 7, 4 },
};
constexpr int kTupletStyleIcon = 24;
} // namespace

CTupletDlg::CTupletDlg() : CDialog ({}) {}

// The slur is tested first, so flags with both slur and bracket count as a slur. The break bit
// alone, with neither of them, gives style 0.
int CTupletDlg::StyleOfFlags (uint8_t flags)
{
    const bool brk = (flags & CTuplet::kBreakIt) != 0;
    if ((flags & CTuplet::kHasSlur) != 0)
        return brk ? 2 : 1;
    if ((flags & CTuplet::kHasBracket) != 0)
        return brk ? 4 : 3;
    return 0;
}

uint8_t CTupletDlg::FlagsWithStyle (uint8_t flags, int style)
{
    // All three style bits are cleared first, or the old style would mix with the new one; the
    // other bits are kept. Style 4 then sets bracket and break, which StyleOfFlags reads back as
    // 4.
    flags = (uint8_t) (flags & ~(CTuplet::kHasSlur | CTuplet::kHasBracket | CTuplet::kBreakIt));
    if (style == 1 || style == 2)
        flags |= CTuplet::kHasSlur;
    if (style == 3 || style == 4)
        flags |= CTuplet::kHasBracket;
    if (style == 2 || style == 4)
        flags |= CTuplet::kBreakIt;
    return flags;
}

bool CTupletDlg::Run (CTuplet* pTuplet, const juce::Point<int>* pAt)
{
    // Must come before CreateControls, which chooses its layout and starting values by this
    // pointer.
    m_pTuplet = pTuplet;
    CreateControls();
    const juce::String title = TRANS ("Set Tuplet");
    int result = 0;
    if (pTuplet != nullptr)
    {
        // the tuplet is the cursor's item; off screen there is nothing to point at
        const juce::Rectangle<int> target = gActiveScore != nullptr
            ? gDocManager.GetItemScreenRect (pTuplet, gActiveScore->GetCursor().m_bar) : juce::Rectangle<int>();
        result = target.isEmpty() ? RunModal (title) : RunPointingAt (title, target);
    }
    else
        result = pAt != nullptr ? RunAtPoint (title, *pAt) : RunModal (title);
    return result > 0;
}

void CTupletDlg::CreateControls()
{
    const bool editing = m_pTuplet != nullptr;
    SetDialogSize (340, editing ? 270 : 240);
    CDialog::CreateControls();
    const int W = 340, G = W - 110;
    int style, top, bottom;
    bool second, playback = false;
    if (editing)
    {
        style = StyleOfFlags (m_pTuplet->m_tupletFlags);
        second = m_pTuplet->Has (CTuplet::kShowSecond);
        top = m_pTuplet->m_tupletTop;
        bottom = m_pTuplet->m_tupletBot;
    }
    else
    {
        style = juce::jlimit (0, 4, (int) gTupletInfo.style);
        top = gTupletInfo.tupletTop;
        bottom = gTupletInfo.tupletBot;
        second = gTupletInfo.showSecond != 0;
        playback = gTupletInfo.changePlayback != 0;
    }
    AddGroupBox (&m_valueBox, { 8, 10, G, editing ? 120 : 140 }, true, TRANS ("Value"));
    for (int i = 0; i < kNumPresets; ++i)
    {
        const auto& p = kTupletPresets[i];
        // Preset 4, for example, goes to the right column at x = 126 and the second row at y = 30
        // + 20 * 1 = 50.
        AddButton (&m_ratioBtns[i], this, { i < 3 ? 16 : 126, 30 + 20 * (i % 3), 100, 16 }, false, TRANS (p.name));
        // Both numbers must match: 6 and 4 light "Sextuplet", while 6 and 5 light nothing.
        m_ratioBtns[i].setToggleState (p.top == top && p.bottom == bottom, juce::dontSendNotification);
    }
    const juce::Font font = CTheme::UIFont (15.0f);
    const juce::String timeOf = TRANS ("in the time of");
    const int T = font.getStringWidth (timeOf);
    // Centres the text in the group, whose left edge is at 8. With T = 80 and G = 230, x is 83 and
    // the number fields start at 49 and 167, each 4 pixels from the text.
    const int x = G / 2 - T / 2 + 8;
    AddLabel (&m_timeOfLabel, { x, 100, T, 19 }, true, timeOf, 1);
    AddNumeric (&m_topNum, this, { x - 34, 100, 30, 19 }, true, false);
    AddNumeric (&m_botNum, this, { x + T + 4, 100, 30, 19 }, true, false);
    // editing writes only the style: a ratio shown there could not be kept
    m_topNum.setEnabled (! editing);
    m_botNum.setEnabled (! editing);
    for (auto& b : m_ratioBtns)
        b.setEnabled (! editing);
    if (! editing)
    {
        AddButton (&m_changePlaybackBox, this, { 16, 124, 200, 16 }, false, TRANS ("Change playback durations"));
        m_changePlaybackBox.setToggleState (playback, juce::dontSendNotification);
    }
    // The style group hangs from the bottom of the value group, which is 20 pixels shorter when
    // editing because it has no playback box.
    const int B = m_valueBox.getBottom();
    AddGroupBox (&m_styleBox, { 8, B + 6, G, editing ? 104 : 84 }, true, TRANS ("Style"));
    m_styleBtns.m_style = style;
    AddChildAt (&m_styleBtns, (W - 270) / 2 + 8, B + 26, 160, 32);
    // AddChildAt is given no listener, unlike AddButton, so the row needs this to reach
    // buttonClicked.
    m_styleBtns.addListener (this);
    AddButton (&m_showSecondBox, this, { 16, B + 66, 200, 16 }, false, TRANS ("Show 2nd number"));
    m_showSecondBox.setToggleState (second, juce::dontSendNotification);
    if (editing)
        AddButton (&m_changeAllBox, this, { 16, m_styleBox.getBottom() + 6, 240, 16 }, false,
                   TRANS ("Change all tuplets to this style"));
    m_topNum.SetRangeAndValue (juce::jlimit (1, 99, top), 1, 99);
    m_botNum.SetRangeAndValue (juce::jlimit (1, 99, bottom), 1, 99);
}

void CTupletDlg::buttonClicked (juce::Button* b)
{
    if (b == &m_doneBtn)
    {
        // Open edits are closed and kept first, so the values read below include text still being
        // typed.
        m_topNum.hideEditor (false);
        m_botNum.hideEditor (false);
        if (m_pTuplet != nullptr)
        {
            // Only style and second number are written here; the ratio fields are disabled in this
            // mode.
            m_pTuplet->m_tupletFlags = FlagsWithStyle (m_pTuplet->m_tupletFlags, m_styleBtns.m_style);
            m_pTuplet->Set (CTuplet::kShowSecond, m_showSecondBox.getToggleState());
        }
        else
        {
            gTupletInfo.style = m_styleBtns.m_style;
            gTupletInfo.tupletTop = m_topNum.Clamp (m_topNum.GetValue());
            gTupletInfo.tupletBot = m_botNum.Clamp (m_botNum.GetValue());
            gTupletInfo.showSecond = m_showSecondBox.getToggleState() ? 1 : 0;
            gTupletInfo.changePlayback = m_changePlaybackBox.getToggleState() ? 1 : 0;
        }
        EndDialog (1);
        return;
    }
    if (b == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (b == &m_styleBtns)
    {
        // The whole row is a single button, so the chosen style has to be worked out from where
        // the mouse went down. A press outside the cells changes nothing.
        const int cell = m_styleBtns.CellAt ({ m_styleBtns.m_mouseDownPos[0], m_styleBtns.m_mouseDownPos[1] });
        if (cell >= 0)
        {
            m_styleBtns.m_style = cell;
            m_styleBtns.repaint();
        }
        return;
    }
    for (int i = 0; i < kNumPresets; ++i)
        if (b == &m_ratioBtns[i])
        {
            m_topNum.SetValue (kTupletPresets[i].top);
            m_botNum.SetValue (kTupletPresets[i].bottom);
            for (int j = 0; j < kNumPresets; ++j)
                if (j != i)
                    m_ratioBtns[j].setToggleState (false, juce::dontSendNotification);
        }
}

void CTupletDlg::labelTextChanged (juce::Label* l)
{
    if (l != &m_topNum && l != &m_botNum)
        return;
    const int top = m_topNum.GetValue();
    for (int i = 0; i < kNumPresets; ++i)
        m_ratioBtns[i].setToggleState (kTupletPresets[i].top == top, juce::dontSendNotification);
}

// Uses the rectangles recorded by the last paint; before the first one they are empty and the
// result is -1. Neighbouring cells share one pixel column, where the left cell wins.
int CTupletDlg::CStyleBtns::CellAt (juce::Point<int> p) const
{
    for (int i = 0; i < 5; ++i)
        if (m_cells[i].contains (p))
            return i;
    return -1;
}

void CTupletDlg::CStyleBtns::paint (juce::Graphics& g)
{
    const int H = getHeight(), side = H - 1;
    // Cells are H wide but only H - 1 apart, so their borders overlap. At 160 by 32, side is 31,
    // x0 is 2 and the cells start at 2, 33, 64, 95 and 126.
    const int x0 = (getWidth() - 5 * side) / 2;
    const juce::Image strip = GetResourceImage ("Tuplet_Styles_png");
    for (int i = 0; i < 5; ++i)
    {
        const juce::Rectangle<int> r (x0 + i * side, 0, H, H);
        m_cells[i] = r;
        const bool on = i == m_style;
        DrawButtonBackground (g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), true, on, false, false, true, i > 0,
                              i < 4, false);
        // Leaves out an icon the strip is too narrow to hold, while its cell is still drawn and
        // can be clicked.
        if (strip.isValid() && strip.getWidth() >= (i + 1) * kTupletStyleIcon)
        {
            // The last argument of drawImage makes the icon's alpha a mask filled with this
            // colour, so one strip serves for both the white and the black state.
            g.setColour (on ? juce::Colours::white : juce::Colours::black);
            g.drawImage (strip.getClippedImage ({ i * kTupletStyleIcon, 0, kTupletStyleIcon, kTupletStyleIcon }),
                         r.getX() + 4, 4, kTupletStyleIcon, kTupletStyleIcon, 0, 0, kTupletStyleIcon,
                         kTupletStyleIcon, true);
        }
    }
}

bool RunAddTupletDlg (CTuplet* pTuplet, const juce::Point<int>* pAt, bool* pChangeAll)
{
    CTupletDlg dlg;
    const bool ok = dlg.Run (pTuplet, pAt);
    // After a cancel the caller's flag keeps its old value.
    if (ok && pChangeAll != nullptr)
        *pChangeAll = dlg.m_changeAllBox.getToggleState();
    return ok;
}
