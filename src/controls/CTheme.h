#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The one place the controls read interface preferences from (gPrefs and gUIFontName): the
// theme colours, the theme index, the popup opacity and the interface font. Message thread only.
class CTheme
{
public:
    // Greys of the control faces that stay the same in every theme.
    static inline const juce::Colour kGrey { 0xFF808080u };
    static inline const juce::Colour kDarkGrey { 0xFF555555u };
    static inline const juce::Colour kSilver { 0xFFC0C0C0u };

    static constexpr int kNumColours = 93;

    // Theme colour n (0-93); transparent black for an index outside the theme.
    static juce::Colour Colour (int n);
    static int Index();          // chosen theme, 0-5
    static float DialogOpacity(); // popup background opacity factor, default 0.6
    static juce::String UIFontName(); // "Arial" unless the interface language needs another face
    static juce::Font UIFont (float height, int style = juce::Font::plain);
    // `font`, or the installed face nearest to it that has the glyphs of `text` when its own face
    // lacks one (the framework draws a box for a missing glyph on Linux): a track named with a
    // flat sign shows the sign.
    static juce::Font FontFor (const juce::Font& font, const juce::String& text);
    static int MainDisplayWidth(); // width of the main display's total area, pixels
    // False without a screen (an import run by a tool): windows are then not made.
    static bool HasDisplay();
    // Text, background, outline and highlight colours of an editable field (label + editor),
    // from the dialog or the panel rows of the theme.
    static void ApplyFieldColours (juce::Component& field, bool dialog);

    // Test entry points: change gPrefs directly.
    static void SetColour (int n, juce::Colour c);
    static void SetDialogOpacity (float opacity); // recomputes the theme
    static void ResetDefaults(); // theme 0 ("Dark Grey") at opacity 0.6, recomputed
};
