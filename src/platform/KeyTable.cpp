/*
 * Translates the command table's keys into the framework's key presses, and key presses into the
 * text shown to the user. The two directions are separate: the text is built from the framework's
 * own description, not from the table's notation. Nothing here keeps state between calls.
 */
#include "platform/KeyTable.h"

namespace KeyTable
{
juce::ModifierKeys ToModifiers (uint8_t mods)
{
    // Each bit is tested by itself, so 5 gives shift and command together; unknown bits are
    // ignored.
    int flags = 0;
    if ((mods & kShift) != 0)
        flags |= juce::ModifierKeys::shiftModifier;
    if ((mods & kOption) != 0)
        flags |= juce::ModifierKeys::altModifier;
    if ((mods & kCommand) != 0)
        flags |= juce::ModifierKeys::commandModifier;
    return juce::ModifierKeys (flags);
}

juce::String KeyText (const juce::KeyPress& key)
{
    if (! key.isValid())
        return {};
    juce::StringArray parts;
    const juce::String description = key.getTextDescription();
    // "ctrl + +": the last part is the key itself, whatever its character
    for (juce::String rest = description; rest.isNotEmpty();)
    {
        // Searching for the plus with its spaces keeps a plus key whole: in "ctrl + +" the match
        // is at 4, "ctrl" is added, and the rest from 7 is "+", which has no separator and becomes
        // the last part.
        const int plus = rest.indexOf (" + ");
        if (plus < 0)
        {
            parts.add (rest);
            break;
        }
        parts.add (rest.substring (0, plus));
        rest = rest.substring (plus + 3);
    }
    for (auto& part : parts)
    {
        if (part == "spacebar")
            part = "Space";
        else if (part.startsWith ("cursor "))
            part = part.substring (7);
        juce::StringArray words;
        words.addTokens (part, " ", {});
        // Only the first letter of a word is changed, so "page up" becomes "Page Up" and "F10"
        // stays as it is.
        for (auto& w : words)
            w = w.substring (0, 1).toUpperCase() + w.substring (1);
        part = words.joinIntoString (" ");
    }
    return parts.joinIntoString ("+");
}

juce::KeyPress ToKeyPress (const TKey& key)
{
    // Key 0 means no key, whatever modifiers come with it.
    if (key.key == 0)
        return {};
    // A character without a case below, such as ';' or a digit, keeps its own value as the key
    // code.
    int code = key.key;
    switch (key.key)
    {
        case kSpace: code = juce::KeyPress::spaceKey; break;
        case kReturn: code = juce::KeyPress::returnKey; break;
        case kLeft: code = juce::KeyPress::leftKey; break;
        case kRight: code = juce::KeyPress::rightKey; break;
        case kUp: code = juce::KeyPress::upKey; break;
        case kDown: code = juce::KeyPress::downKey; break;
        case kHome: code = juce::KeyPress::homeKey; break;
        case kEnd: code = juce::KeyPress::endKey; break;
        case kPageUp: code = juce::KeyPress::pageUpKey; break;
        case kPageDown: code = juce::KeyPress::pageDownKey; break;
        case kF10: code = juce::KeyPress::F10Key; break;
        // X11 reports the keypad's Enter as Return
        case kEnter: code = juce::KeyPress::returnKey; break;
        case kKeypadPoint: code = juce::KeyPress::numberPadDecimalPoint; break;
        default:
            // The ten keypad digits are consecutive, so kKeypad0 + 7 picks pad[7]. The range check
            // keeps the index within the table.
            if (key.key >= kKeypad0 && key.key <= kKeypad0 + 9)
            {
                static const int pad[10] = { juce::KeyPress::numberPad0, juce::KeyPress::numberPad1,
                                             juce::KeyPress::numberPad2, juce::KeyPress::numberPad3,
                                             juce::KeyPress::numberPad4, juce::KeyPress::numberPad5,
                                             juce::KeyPress::numberPad6, juce::KeyPress::numberPad7,
                                             juce::KeyPress::numberPad8, juce::KeyPress::numberPad9 };
                code = pad[key.key - kKeypad0];
            }
            else if (code >= 'A' && code <= 'Z')
                code += 'a' - 'A'; // the framework wants letters without shift in lower case
            break;
    }
    // With 0 as its text character, the key press compares by key code and modifiers, and so
    // equals a typed one that carries a character.
    return juce::KeyPress (code, ToModifiers (key.mods), 0);
}
} // namespace KeyTable
