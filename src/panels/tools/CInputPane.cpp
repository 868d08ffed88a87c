/*
 * Builds a popover whose controls start from the step input settings in gToolState and
 * gStepSpelling and write changes straight back, so closing it has nothing left to store. The
 * constructor fills the buttons without notifying, then buttonClicked and labelTextChanged carry
 * the edits into the shared state.
 */
#include "panels/tools/CInputPane.h"
#include "controls/CTheme.h"
#include "panels/CToolPanel.h"
#include "panels/tools/TToolState.h"

CInputPane::CInputPane()
{
    setSize (240, 330);
    const auto& ts = gToolState;
    AddButton (&m_doneBtn, this, { 170, 8, 60, 21 }, true, TRANS ("Done"));
    const juce::Font font = CTheme::UIFont (15.0f);
    // The number fields share a column to the right of the widest translated caption; the two
    // radio captions count 20 pixels wider. A result of 80 puts the fields at 16 + 80 + 14 = 110.
    const int textWidth = std::max ({ font.getStringWidth (TRANS ("Percentage")), font.getStringWidth (TRANS ("As Played")) + 20,
                                      font.getStringWidth (TRANS ("Constant")) + 20 });
    const int fieldX = 16 + textWidth + 14;
    AddLabel (&m_durationLabel, { 8, 28, 200, 19 }, true, TRANS ("Duration") + ":", 1);
    AddLabel (&m_percentLabel, { 16, 48, textWidth, 19 }, true, TRANS ("Percentage"), 1);
    AddNumeric (&m_durationNum, this, { fieldX, 48, 40, 19 }, true, false);
    m_durationNum.SetRangeAndValue (ts.m_stepDurationPct, 0, 32767);
    AddLabel (&m_velocityLabel, { 8, 72, 200, 19 }, true, TRANS ("Velocity") + ":", 1);
    AddButton (&m_asPlayedBtn, this, { 16, 93, textWidth, 16 }, false, TRANS ("As Played"));
    AddButton (&m_constantBtn, this, { 16, 111, textWidth, 16 }, false, TRANS ("Constant"));
    // One flag drives both buttons, so exactly one of them starts lit.
    m_asPlayedBtn.setToggleState (ts.m_bStepVelocityAsPlayed != 0, juce::dontSendNotification);
    m_constantBtn.setToggleState (ts.m_bStepVelocityAsPlayed == 0, juce::dontSendNotification);
    AddNumeric (&m_velocityNum, this, { fieldX, 109, 40, 19 }, true, false);
    // The stored velocity is limited first, because a value such as 0 would lie below the field's
    // range.
    m_velocityNum.SetRangeAndValue (juce::jlimit (1, 127, ts.m_stepVelocity), 1, 127);
    AddLabel (&m_stemsLabel, { 8, 134, 200, 19 }, true, TRANS ("Note Stems") + ":", 1);
    static const char* const kStems[3] = { "Normal", "Force Up", "Force Down" };
    static const char* const kSpellings[3] = { "Normal", "Force to Sharps", "Force to Flats" };
    for (int i = 0; i < 3; ++i)
    {
        AddButton (&m_stemBtns[i], this, { 16, 155 + 17 * i, 200, 16 }, false, TRANS (kStems[i]));
        m_stemBtns[i].setToggleState (ts.m_stepStemDir == i, juce::dontSendNotification);
    }
    AddLabel (&m_accidentalsLabel, { 8, 209, 200, 19 }, true, TRANS ("Accidentals") + ":", 1);
    for (int i = 0; i < 3; ++i)
    {
        AddButton (&m_spellingBtns[i], this, { 16, 230 + 17 * i, 200, 16 }, false, TRANS (kSpellings[i]));
        m_spellingBtns[i].setToggleState (gStepSpelling == i, juce::dontSendNotification);
    }
    AddButton (&m_transposeBox, this, { 16, 286, 200, 16 }, false, TRANS ("Transpose Pitch"));
    AddButton (&m_bothHandsBox, this, { 16, 305, 200, 16 }, false, TRANS ("Record Both Hands"));
    m_transposeBox.setToggleState (ts.m_bStepTranspose != 0, juce::dontSendNotification);
    m_bothHandsBox.setToggleState (ts.m_bSplitStaves != 0, juce::dontSendNotification);
}

void CInputPane::buttonClicked (juce::Button* b)
{
    auto& ts = gToolState;
    if (b == &m_doneBtn)
    {
        EndRun (1);
        return;
    }
    if (b == &m_asPlayedBtn || b == &m_constantBtn)
    {
        // The pressed button wins whatever its own state was, so pressing the lit one again leaves
        // it lit.
        const bool played = b == &m_asPlayedBtn;
        m_asPlayedBtn.setToggleState (played, juce::dontSendNotification);
        m_constantBtn.setToggleState (! played, juce::dontSendNotification);
    }
    for (int i = 0; i < 3; ++i)
    {
        if (b == &m_stemBtns[i])
        {
            // The button's index is the stored value: 0 normal, 1 up, 2 down.
            ts.m_stepStemDir = i;
            for (int j = 0; j < 3; ++j)
                m_stemBtns[j].setToggleState (j == i, juce::dontSendNotification);
        }
        if (b == &m_spellingBtns[i])
        {
            gStepSpelling = i;
            for (int j = 0; j < 3; ++j)
                m_spellingBtns[j].setToggleState (j == i, juce::dontSendNotification);
        }
    }
    // These flags are read back after any button but Done. This must follow the block above, which
    // settles the state of m_asPlayedBtn for the velocity flag.
    ts.m_bStepVelocityAsPlayed = m_asPlayedBtn.getToggleState() ? 1 : 0;
    ts.m_bStepTranspose = m_transposeBox.getToggleState() ? 1 : 0;
    ts.m_bSplitStaves = m_bothHandsBox.getToggleState() ? 1 : 0;
}

void CInputPane::labelTextChanged (juce::Label* l)
{
    // The velocity is stored even while "As Played" is lit, so it is there when "Constant" is
    // chosen.
    if (l == &m_durationNum)
        gToolState.m_stepDurationPct = m_durationNum.GetValue();
    else if (l == &m_velocityNum)
        gToolState.m_stepVelocity = m_velocityNum.GetValue();
}

bool CInputPane::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        // The focus moves to the tool panel before the run ends, while the pane still exists.
        if (gToolPanel != nullptr && gToolPanel->isShowing())
            gToolPanel->grabKeyboardFocus();
        EndRun (1);
    }
    // Reporting every key as handled keeps keys typed here from travelling on to parent
    // components.
    return true;
}

void CInputPane::paint (juce::Graphics& g)
{
    DrawBackground (g);
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (14.0f));
    g.drawSingleLineText ("%", m_durationNum.getRight() + 4, m_durationNum.getY() + 14);
}
