// Text fonts of macOS and Windows that Linux lacks, resolved to the
// metric-compatible Liberation families the way fontconfig's aliases do.
// JUCE lists typefaces by their own family names and knows no aliases.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The metric-compatible stand-in for a core font family ("Arial" gives
    "Liberation Sans"), or an empty string when the name has none. Names are
    compared exactly, as the font-name table compares them. Any thread. */
juce::String GetFontAliasTarget (const juce::String& name);

/** The installed family to use for name: name itself when it is installed,
    else its stand-in when that one is installed, else name unchanged (the
    caller's own fall-back then applies). The family returned is made known to
    the framework, so it draws. Message thread. */
juce::String ResolveFontAlias (const juce::String& name);

/** True when name, or its stand-in, is an installed typeface. Message thread. */
bool IsFontInstalled (const juce::String& name);

/** Every name the alias table knows ("Arial", "Times New Roman", ...), so a
    font list can offer them and files keep the names they were written with.
    Any thread. */
juce::StringArray GetFontAliasNames();
