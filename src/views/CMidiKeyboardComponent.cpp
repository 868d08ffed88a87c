/*
 * Extends the framework's keyboard in two places: a right press opens a menu that sets the key
 * width, and the drawing of one white key gets a tint. Other presses and all the basic drawing
 * stay with the base class.
 */
#include "views/CMidiKeyboardComponent.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "views/CMIDIkeyboard.h"

CMidiKeyboardComponent::CMidiKeyboardComponent (juce::MidiKeyboardState& state)
    : juce::MidiKeyboardComponent (state, juce::MidiKeyboardComponent::horizontalKeyboard)
{
}

bool CMidiKeyboardComponent::mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return juce::MidiKeyboardComponent::mouseDownOnKey (midiNoteNumber, e);
    // The widths double as menu item ids, so the menu's result is used directly as the new width.
    // They must stay above 0, because a result of 0 changes nothing.
    static const std::pair<int, const char*> kWidths[] = { { 15, "Small key width" },
                                                           { 25, "Medium key width" },
                                                           { 40, "Large key width" } };
    const int current = juce::roundToInt (getKeyWidth());
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    for (const auto& [width, text] : kWidths)
        menu.addItem (width, TRANS (text), true, width == current);
    const int result = CModalSeam::PopupMenu (menu);
    if (result > 0)
    {
        if (auto* window = findParentComponentOfClass<CMIDIkeyboard>())
            window->SetKeyHeightLimits (result);
        setKeyWidth ((float) result);
    }
    // False tells the framework not to sound a note for this press.
    return false;
}

void CMidiKeyboardComponent::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                            bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // The key is drawn first and the translucent tint goes over it, so its pressed and hover looks
    // still show through.
    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour, textColour);
    if (midiNoteNumber != kMiddleC)
        return;
    g.setColour (juce::Colour (0xFFE0E0E0u).withAlpha (0.4f));
    g.fillRect (area.getX() + 1.0f, area.getY() + 1.0f, area.getWidth() - 1.0f, area.getHeight() - 2.0f);
}
