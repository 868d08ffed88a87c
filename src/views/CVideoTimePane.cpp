/*
 * Formats the stored movie position as time code with the main score's frame setting and draws it
 * centred in a display frame.
 */
#include "views/CVideoTimePane.h"
#include "commands/CurrentRecords.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"
#include "score/CBar.h"
#include "score/CScore.h"

CVideoTimePane::CVideoTimePane()
{
    setWantsKeyboardFocus (false);
}

juce::String CVideoTimePane::GetText() const
{
    if (gMainScore == nullptr)
        return {};
    // Seconds become whole milliseconds with the rest cut off: 1.2345 gives 1234.
    return SmpteTimeString (gMainScore->m_timeCodeFrames, 0, (int64_t) (m_value * 1000.0));
}

void CVideoTimePane::paint (juce::Graphics& g)
{
    // The frame comes before the text test, so the pane keeps its look without a score.
    DrawDisplayFrame (g, 0, 0, getWidth(), getHeight(), true);
    const juce::String text = GetText();
    if (text.isEmpty())
        return;
    g.setColour (CTheme::Colour (82));
    g.setFont (juce::Font (72.0f));
    g.drawFittedText (text, { 10, 6, getWidth() - 20, getHeight() - 20 }, juce::Justification::centred, 1, 0.7f);
}
