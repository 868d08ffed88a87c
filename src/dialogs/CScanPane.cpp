/*
 * Draws a scan's title and status above a progress bar and a Cancel button. The bar keeps a
 * reference to the caller's number, which must outlive the pane and is changed there without a
 * call to this class.
 */
#include "dialogs/CScanPane.h"
#include "controls/CTheme.h"

CScanPane::CScanPane (double& progress) : m_bar (std::make_unique<juce::ProgressBar> (progress))
{
    AddChildInRect (m_bar.get(), { 50, 100, 400, 20 });
    m_cancelBtn.setButtonText (TRANS ("Cancel"));
    AddChildInRect (&m_cancelBtn, { 200, 170, 100, 24 });
}

void CScanPane::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (0).darker (0.25f));
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (14.0f));
    g.drawSingleLineText (m_title, getWidth() / 2, 30, juce::Justification::horizontallyCentred);
    g.drawSingleLineText (m_status, getWidth() / 2, 50, juce::Justification::horizontallyCentred);
}

void CScanPane::SetTexts (const juce::String& title, const juce::String& status)
{
    m_title = title;
    m_status = status;
    // Only requests a redraw; the new texts appear when the message loop next paints.
    repaint();
}
