/*
 * Shows two lines of text on a button whose height follows its content: SetTexts stores the texts
 * and resizes, paint only reads them.
 */
#include "panels/CDeviceBtn.h"
#include "commands/CurrentRecords.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"
#include "score/CScore.h"

void CDeviceBtn::SetTexts (const juce::String& device, const juce::String& library)
{
    m_deviceText = device;
    m_libraryText = library;
    // The height changes here and the position stays, so whatever lies below the button has to be
    // placed after this call.
    setBounds (getX(), getY(), getWidth(), library.isNotEmpty() ? 28 : 20);
    repaint();
}

void CDeviceBtn::paint (juce::Graphics& g)
{
    if (gActiveScore == nullptr)
        return;
    DrawButtonBackground (g, 0, 0, getWidth(), getHeight(), isEnabled(), false, isDown(), false, true, false, false, false);
    const juce::Colour ink = CTheme::Colour (40);
    // A disabled button gets ink mixed halfway with grey.
    g.setColour (isEnabled() ? ink : juce::Colours::grey.interpolatedWith (ink, 0.5f));
    g.setFont (CTheme::UIFont (13.0f));
    // With an empty library name the second line is blank; long names are squeezed down to 70%
    // width before they are cut.
    g.drawFittedText (m_deviceText + "\n" + m_libraryText, getLocalBounds().reduced (3, 1), juce::Justification::centredLeft, 2, 0.7f);
}
