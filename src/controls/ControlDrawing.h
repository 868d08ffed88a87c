#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Drawing shared by the program's controls, look-and-feels and panels. All colours come
// from the interface theme. Message thread (any Graphics context).

// The standard button face: gradient fill, black outline whose straight parts are omitted on
// connected sides, optional drop-down arrow. Leaves the graphics colour black.
void DrawButtonBackground (juce::Graphics& g, int x, int y, int width, int height, bool enabled,
                           bool selected, bool down, bool arrow, bool rounded, bool connectedLeft,
                           bool connectedRight, bool light);

// A box with text and an optional arrow: panel style (button face, text always left) or
// dialog style (theme gradient, optional bright frame, text with the given justification).
void DrawMenuButton (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     bool dialogStyle, bool enabled, bool framed, bool highlighted, bool arrow,
                     juce::Justification justification);

// One line of a control's text in `font`, its baseline placed by the ink of the font's tall
// and deep letters so that descenders stay inside `area` (the font's stated ascent and descent
// leave them below a box that just holds its height); a font taller in ink than the area is
// made smaller. Squeezed sideways down to `minimumHorizontalScale` like drawFittedText.
void DrawControlText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Font font,
                      juce::Justification justification, float minimumHorizontalScale = 0.7f);

// A plain rounded gradient box (the clef chooser's face).
void DrawGradientBox (juce::Graphics& g, juce::Rectangle<int> area, bool enabled, bool highlighted, bool arrow);

// The dialog-style button face. justification: 1 left, 2 right, else centred.
void DrawFlatButton (juce::Graphics& g, int x, int y, int width, int height, const juce::String& text,
                     int justification, bool enabled, bool mouseOver, bool pressed, bool arrow, bool framed);

// A rounded outline inside r, inset by half the line width.
void DrawRoundedFrame (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, float lineWidth);

// A sunken two-pixel bevel around a w x h field: grey top and left, light bottom and right.
void DrawFlatBevel (juce::Graphics& g, int w, int h);

// The menu bar: a white-to-silver gradient, and one item: black text, or bold white on a theme
// gradient while the mouse is over it, fitted on one line and squeezed to at most 0.7.
void DrawMenuBarGradient (juce::Graphics& g, int width, int height);
void DrawMenuBarItemFace (juce::Graphics& g, int width, int height, const juce::String& text, bool mouseOver);
// A pop-up menu item's shortcut in 12-point type, right-aligned kPopupShortcutInset pixels from
// the item's right edge, baseline 5 pixels above its bottom. The item spans the menu window's
// border and frame, so the inset keeps the text a margin clear of the frame.
constexpr int kPopupShortcutInset = 12;
void DrawPopupShortcut (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& shortcut);

// A file browser's go-up button: a vertical gradient in a rounded rectangle (corner 3; the fill
// inset by fillInset) outlined in black, and an upward arrow (shaft 6, head 14 by 12).
void DrawGoUpButton (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom,
                     float fillInset, juce::Colour arrow);

// The music font of a chooser's paint: set 0 Ferunel, 1 Ferunel Groove, 2 Bravura (each the
// current music font when not installed), -1 the current one; through gArtist at that size.
void UseChooserMusicFont (int set, float size);

// Fills area with copies of tile laid from (0, 0), as a tiled image fill does, pixel for pixel,
// but a whole tile at a time where the framework's tiled fill works pixel by pixel: one call per
// tile, so a small tile is better widened first (WidenTile).
void FillWithTiles (juce::Graphics& g, const juce::Image& tile, juce::Rectangle<int> area);
// The tile repeated to at least minSize in each direction (itself when it is that large).
juce::Image WidenTile (const juce::Image& tile, int minSize);
