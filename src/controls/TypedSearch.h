#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Letters typed within a window of each other build one text (a chord name, the start of a
// name in a list); a pause starts a new one. Message thread only.
struct TTypedSearch
{
    juce::String text;
    juce::int64 deadline = 0; // ms; a key after it starts a new text

    // The character a key adds, with the text restarted after a pause; 0 for keys that are not
    // typing: with Ctrl or Alt held, and space, Escape, Delete and Backspace, which also empty it.
    juce::juce_wchar Take (const juce::KeyPress& key, juce::int64 nowMs, int windowMs);
};
