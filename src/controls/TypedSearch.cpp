/*
 * Filters a key press down to a typed character and restarts the text once its deadline has
 * passed. The character is returned but not appended, so text grows only if the caller adds it.
 */
#include "controls/TypedSearch.h"

juce::juce_wchar TTypedSearch::Take (const juce::KeyPress& key, juce::int64 nowMs, int windowMs)
{
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() || mods.isAltDown())
        return 0;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::escapeKey || code == juce::KeyPress::deleteKey
        || code == juce::KeyPress::backspaceKey)
    {
        text.clear();
        return 0;
    }
    const juce::juce_wchar ch = key.getTextCharacter();
    if (ch < ' ')
        return 0;
    // A key exactly at the deadline still continues the text.
    if (nowMs > deadline)
        text.clear();
    deadline = nowMs + windowMs;
    return ch;
}
