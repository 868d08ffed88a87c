/*
 * Paints the face from the toggle state, while a drag clicks matching buttons in other rows; a
 * click does not flip the state by itself, so the click's handler has to set it.
 */
#include "views/CMuteBtn.h"

CMuteBtn::CMuteBtn (bool isMute) : m_isMute (isMute)
{
    setClickingTogglesState (false);
    setButtonText (isMute ? "M" : "S");
}

void CMuteBtn::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const auto top = on ? (m_isMute ? juce::Colours::lightyellow : juce::Colours::lightgreen) : juce::Colours::lightgrey;
    const auto bottom = on ? (m_isMute ? juce::Colours::yellow : juce::Colours::limegreen) : juce::Colours::grey;
    const auto r = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, r.getHeight(), false));
    g.fillRoundedRectangle (r, 3.0f);
    const auto outline = juce::Colours::darkgrey.darker (0.95f);
    g.setColour (outline);
    g.drawRoundedRectangle (0.5f, 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 3.0f, 1.0f);
    g.drawText (m_isMute ? "M" : "S", getLocalBounds(), juce::Justification::centred, false);
}

void CMuteBtn::mouseDrag (const juce::MouseEvent& e)
{
    CButton::mouseDrag (e);
    // The group is walked two levels deep: its children are the rows, and the buttons must be
    // direct children of a row to be found.
    if (m_dragGroup == nullptr)
        return;
    const auto p = e.getScreenPosition();
    for (auto* row : m_dragGroup->getChildren())
        for (auto* child : row->getChildren())
        {
            // Screen coordinates are compared because the buttons have different parents. Once a
            // button has taken on this one's state, further drag events over it do nothing.
            auto* other = dynamic_cast<CMuteBtn*> (child);
            if (other != nullptr && other != this && other->getParentComponent() != getParentComponent()
                && other->m_isMute == m_isMute && other->getScreenBounds().contains (p)
                && other->getToggleState() != getToggleState())
                other->triggerClick();
        }
}
