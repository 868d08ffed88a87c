/*
 * Edits one fermata mark through a working copy. Setup copies the mark's variant and playback and
 * builds the controls from them; a press on a shape button goes through CSymbolPane to ChooseShape
 * and changes the copy only. Done writes the copy back and Cancel drops it, so the mark must
 * outlive the modal run.
 */
#include "dialogs/CFermataDlg.h"
#include "controls/CTheme.h"
#include "items/TMark.h"

namespace
{
constexpr int kShapeGlyphs[3] = { 0xE4C0, 0xE4C4, 0xE4C6 }; // fermata, short, long
constexpr uint8_t kPauseFlag = 0x20;
} // namespace

CFermataDlg::CFermataDlg() : CDialog ({}) {}

void CFermataDlg::CSymbolPane::mouseDown (const juce::MouseEvent& e)
{
    CFontCharBtn::mouseDown (e);
    if (m_owner != nullptr)
        m_owner->ChooseShape (m_id);
}

void CFermataDlg::ChooseShape (int shape)
{
    // The limit keeps the shape within the three buttons: a mark with variant 5 lights the last
    // one, and Done then stores 2.
    m_shape = juce::jlimit (0, 2, shape);
    for (int i = 0; i < 3; ++i)
        m_shapes[i].setToggleState (i == m_shape, juce::dontSendNotification);
}

void CFermataDlg::Setup (TMark* mark)
{
    // Unlike buttonClicked, this reads the mark without a null test, so mark must be valid.
    SetDialogSize (320, 100);
    CDialog::CreateControls();
    m_pMark = mark;
    m_shape = mark->GetVariant();
    m_playback = mark->playback;

    const juce::Font font = CTheme::UIFont (15.0f);
    AddButton (&m_play, this, { 16, 16, 100, 16 }, false, TRANS ("Play"));
    m_play.setToggleState ((m_playback.flags & kPauseFlag) != 0, juce::dontSendNotification);
    const juce::String pauseText = TRANS ("Pause for");
    const int pauseWidth = font.getStringWidth (pauseText);
    AddLabel (&m_pauseLabel, { 16, 40, pauseWidth, 19 }, true, pauseText, 1);
    AddNumeric (&m_pause, this, { pauseWidth + 20, 40, 30, 19 }, true, false);
    // the pause is one byte in the mark: the entry cannot go past it
    m_pause.SetRangeAndValue (m_playback.pauseValue, 0, 255);
    AddLabel (&m_unitsLabel, { pauseWidth + 54, 40, 150, 19 }, true, TRANS ("1/10ths of a second"), 1);
    const juce::String typeText = TRANS ("Type");
    AddLabel (&m_typeLabel, { 16, 72, 150, 19 }, true, typeText + ":", 1);
    const int x0 = font.getStringWidth (typeText) + 26;
    for (int i = 0; i < 3; ++i)
    {
        CSymbolPane& b = m_shapes[i];
        b.m_owner = this;
        b.m_id = i;
        b.Create (this, this, kShapeGlyphs[i], false);
        // Buttons 30 wide stand 29 apart, so neighbours share a one-pixel edge.
        b.setBounds (x0 + 29 * i, 70, 30, 26);
        b.setConnectedEdges ((i > 0 ? juce::Button::ConnectedOnLeft : 0) | (i < 2 ? juce::Button::ConnectedOnRight : 0));
    }
    ChooseShape (m_shape);
}

void CFermataDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        // Takes in a number still being typed before it is read. The range of 0 to 255 lets it fit
        // the byte.
        m_pause.hideEditor (false);
        m_playback.pauseValue = (uint8_t) m_pause.GetValue();
        // the pause is the only effect a fermata's playback keeps
        m_playback.flags = m_play.getToggleState() ? kPauseFlag : 0;
        if (m_pMark != nullptr)
        {
            m_pMark->SetVariant (m_shape);
            m_pMark->playback = m_playback;
        }
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
}
