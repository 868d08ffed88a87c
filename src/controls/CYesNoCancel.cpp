/*
 * Builds a question box sized to its text and ends it with a code for the button clicked. The
 * constructor measures the lines and places two or three buttons, and paint splits the same texts
 * again to draw them. Ask wraps construction and the modal run into one call.
 */
#include "controls/CYesNoCancel.h"
#include "controls/CTheme.h"

namespace
{
juce::StringArray Lines (const juce::String& text)
{
    // An empty text counts as no lines, so it adds neither height nor a blank row.
    return text.isEmpty() ? juce::StringArray() : juce::StringArray::fromLines (text);
}
} // namespace

CYesNoCancel::CYesNoCancel (const juce::String& heading, const juce::String& message, const juce::String& middle,
                            const juce::String& left, const juce::String& right)
    : CDialog ({}), m_heading (heading), m_message (message)
{
    const juce::Font font = CTheme::UIFont (15.0f);
    juce::StringArray lines = Lines (heading);
    lines.addArray (Lines (message));
    int widest = 0;
    for (const auto& line : lines)
        widest = juce::jmax (widest, font.getStringWidth (line));
    // Text narrower than 400 still gives a width of 440; a widest line of 500 gives 540.
    const int W = juce::jmax (widest, 400) + 40;
    const int H = 110 + 20 * lines.size();
    SetDialogSize (W, H);
    HideDoneButton();
    HideCancelButton();
    int B = 0;
    // All captions share the width of the longest one plus 40.
    for (const auto& t : { left, middle, right })
        B = juce::jmax (B, font.getStringWidth (t));
    B += 40;
    const bool three = right.isNotEmpty();
    // These are button centres: at W = 440 three buttons sit at 110, 220 and 330, two at 146 and
    // 292. An empty right caption means two.
    const int leftAt = three ? W / 4 : W / 3, middleAt = three ? W / 2 : 2 * (W / 3);
    AddButton (&m_leftBtn, this, { leftAt - B / 2, H - 40, B, 24 }, true, left);
    AddButton (&m_middleBtn, this, { middleAt - B / 2, H - 40, B, 24 }, true, middle);
    if (three)
        AddButton (&m_rightBtn, this, { 3 * (W / 4) - B / 2, H - 40, B, 24 }, true, right);
    m_leftBtn.setExplicitFocusOrder (1);
    m_middleBtn.setExplicitFocusOrder (2);
    setWantsKeyboardFocus (false);
    m_results = { kYes, kNo, kCancel };
}

void CYesNoCancel::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f));
    juce::StringArray lines = Lines (m_heading);
    lines.addArray (Lines (m_message));
    int y = 10;
    for (const auto& line : lines)
    {
        // Each line stays on one row, squeezed to no less than 70% of its width when too long.
        g.drawFittedText (line, 0, y, getWidth(), 30, juce::Justification::centred, 1, 0.7f);
        y += 30;
    }
}

void CYesNoCancel::buttonClicked (juce::Button* b)
{
    if (b == &m_leftBtn)
        EndDialog (kYes);
    else if (b == &m_middleBtn)
        EndDialog (kNo);
    else
        EndDialog (kCancel);
}

int CYesNoCancel::Ask (const juce::String& title, const juce::String& heading, const juce::String& message)
{
    // The middle caption comes before the left one in the constructor, so "Yes" is the left button
    // and ends with kYes.
    CYesNoCancel dlg (heading, message, TRANS ("No"), TRANS ("Yes"), TRANS ("Cancel"));
    return dlg.RunModal (title);
}
