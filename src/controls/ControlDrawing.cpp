/*
 * Paints the faces, frames, arrows and texts that the controls share, and fills areas with tiles.
 * The functions keep no state between calls: what they draw follows from their arguments, the
 * current theme and, in places, the font or colour already set in the graphics context. Several
 * leave a changed colour, gradient or font behind, so a caller sets its own before drawing on. Two
 * work differently: UseChooserMusicFont sets up gArtist instead of drawing, and WidenTile prepares
 * an image that FillWithTiles can then lay in fewer calls.
 */
#include "controls/ControlDrawing.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"


void DrawButtonBackground (juce::Graphics& g, int x, int y, int width, int height, bool enabled,
                           bool selected, bool down, bool arrow, bool rounded, bool connectedLeft,
                           bool connectedRight, bool light)
{
    juce::Colour top, bottom;
    // The order of the tests sets the priority: a disabled button never looks pressed or selected,
    // and light counts only when none of the other states applies. Pressed and selected share the
    // same colours.
    if (enabled && down)
        top = CTheme::Colour (41), bottom = CTheme::Colour (42);
    else if (! enabled)
        top = CTheme::Colour (38).interpolatedWith (CTheme::kGrey, 0.5f), bottom = CTheme::Colour (39).interpolatedWith (CTheme::kGrey, 0.5f);
    else if (selected)
        top = CTheme::Colour (41), bottom = CTheme::Colour (42);
    else if (light)
        top = CTheme::Colour (38).brighter (0.5f), bottom = CTheme::Colour (39).brighter (0.5f);
    else
        top = CTheme::Colour (38), bottom = CTheme::Colour (39);

    // The gradient ends 2 pixels above the lower edge, so the last rows have the full bottom
    // colour: with y 0 and height 22 it ends at 20.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, (float) y, bottom, 0.0f, (float) (y + height - 2), false));
    const juce::Rectangle<float> r ((float) x, (float) y, (float) width, (float) height);
    if (rounded)
        g.fillRoundedRectangle (r, 5.0f);
    else
        g.fillRect (r);

    g.setColour (juce::Colours::black);
    if (connectedLeft && connectedRight)
        g.drawRect (x, y, width, height, 1);
    else
    {
        // The clip region is narrowed below to keep part of the outline out; it must be restored
        // before the arrow is drawn, which would otherwise be cut away when the clip covers just
        // the left 5 pixels.
        juce::Graphics::ScopedSaveState state (g);
        const float bottomY = (float) (y + height - 1);
        // The half pixel puts a 1-pixel line on the middle of a pixel row or column, so it fills
        // that one sharply instead of spreading over two.
        auto hline = [&] (float yy, float x1, float x2) { g.drawLine (x1, yy + 0.5f, x2, yy + 0.5f, 1.0f); };
        auto vline = [&] (float xx, float y1, float y2) { g.drawLine (xx + 0.5f, y1, xx + 0.5f, y2, 1.0f); };
        if (connectedRight)
        {
            // The straight lines run right up to the connected side, giving it square corners.
            // They must come before the clip is narrowed, after which the full outline adds only
            // the 5 pixels with the rounded left corners.
            hline ((float) y, (float) (x + 4), (float) (x + width));
            hline (bottomY, (float) (x + 4), (float) (x + width));
            vline ((float) (x + width - 1), (float) y, bottomY);
            vline ((float) x, (float) (y + 4), (float) (y + height - 4));
            g.reduceClipRegion (x, y, 5, height);
        }
        else if (connectedLeft)
        {
            // The mirror image: square at the left, and the clip leaves the outline everything but
            // the first 5 pixels.
            hline ((float) y, (float) x, (float) (x + width - 4));
            hline (bottomY, (float) x, (float) (x + width - 4));
            vline ((float) x, (float) y, bottomY);
            vline ((float) (x + width - 1), (float) (y + 4), (float) (y + height - 4));
            g.reduceClipRegion (x + 5, y, width - 5, height);
        }
        else
        {
            hline ((float) y, (float) (x + 4), (float) (x + width - 4));
            hline (bottomY, (float) (x + 4), (float) (x + width - 4));
            vline ((float) x, (float) (y + 4), (float) (y + height - 4));
            vline ((float) (x + width - 1), (float) (y + 4), (float) (y + height - 4));
            g.reduceClipRegion (x, y, width, height);
        }
        if (rounded)
            g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, 1.0f);
        else
            g.drawRect (x, y, width, height, 1);
    }

    if (arrow)
    {
        g.setColour (CTheme::Colour (40).darker (0.25f));
        DrawTriangle (g, x + width - 10, y + height / 3, 10, 6, false);
    }
    g.setColour (juce::Colours::black);
}

// In panel style framed and justification have no effect, and highlighted is passed on as the
// pressed state of the button face.
void DrawMenuButton (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     bool dialogStyle, bool enabled, bool framed, bool highlighted, bool arrow,
                     juce::Justification justification)
{
    if (! dialogStyle)
    {
        DrawButtonBackground (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), enabled, false,
                              highlighted, arrow, true, false, false, false);
        // Has to follow DrawButtonBackground, which leaves the colour black.
        g.setColour (enabled ? CTheme::Colour (40) : CTheme::Colour (40).interpolatedWith (CTheme::kGrey, 0.5f));
        g.drawFittedText (text, area.getX() + 3, area.getY(), area.getWidth() - 6, area.getHeight(),
                          juce::Justification::left, 2, 0.7f);
        return;
    }

    juce::Colour top, bottom, arrowColour;
    if (enabled)
    {
        top = CTheme::Colour (5);
        bottom = CTheme::Colour (6);
        // The highlighted face is the darker one: it keeps the plain theme colours, while the
        // normal face is brightened.
        if (! highlighted)
            top = top.brighter (0.3f), bottom = bottom.brighter (0.3f);
        arrowColour = juce::Colour (0xFFE0E0E0u);
    }
    else
    {
        top = CTheme::Colour (5).withAlpha (0.5f);
        bottom = CTheme::Colour (6).withAlpha (0.75f);
        arrowColour = CTheme::kGrey;
    }
    auto r = area.toFloat();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f);

    // Moves the outline in by half its 0.75 line width so that the stroke stays inside the box: a
    // width of 100 becomes 99.25 starting at 0.375, and the stroke covers 0 to 100. A tiny box
    // ends at size 0 instead of a negative one.
    auto inset = [] (juce::Rectangle<float> a)
    {
        return juce::Rectangle<float> (a.getX() + 0.375f, a.getY() + 0.375f,
                                       juce::jmax (0.0f, a.getWidth() - 0.75f), juce::jmax (0.0f, a.getHeight() - 0.75f));
    };
    auto textArea = area;
    // Themes 0 and 1 get an extra dark outline. The area then shrinks by a pixel on each side, so
    // that the bright frame, the arrow and the text lie inside it.
    if (CTheme::Index() <= 1 && CTheme::Index() >= 0)
    {
        g.setColour (juce::Colours::black.brighter (0.2f));
        g.drawRoundedRectangle (inset (r), 4.0f, 0.75f);
        textArea = area.reduced (1);
        r = textArea.toFloat();
    }
    if (framed)
    {
        g.setColour (highlighted ? juce::Colours::white : CTheme::Colour (30));
        g.drawRoundedRectangle (inset (r), 4.0f, 0.75f);
    }
    if (arrow)
    {
        g.setColour (arrowColour);
        DrawTriangle (g, textArea.getX() + textArea.getWidth() - 10, textArea.getY() + textArea.getHeight() / 3 + 1, 10, 6, false);
        // Narrowed only after the arrow has been placed from the full width; the text then ends
        // before the arrow.
        textArea.setWidth (textArea.getWidth() - 10);
    }
    g.setColour (enabled ? juce::Colour (0xFFEEEEEEu) : CTheme::kGrey);
    // The box is 2 pixels shorter than the area, which lifts vertically centred text by 1 pixel.
    g.drawText (text, juce::Rectangle<int> (textArea.getX() + 4, textArea.getY(), juce::jmax (0, textArea.getWidth() - 4),
                                            textArea.getHeight() - 2), justification, true);
}

void DrawGradientBox (juce::Graphics& g, juce::Rectangle<int> area, bool enabled, bool highlighted, bool arrow)
{
    juce::Colour top, bottom;
    if (enabled && highlighted)
        top = CTheme::Colour (41), bottom = CTheme::Colour (42);
    else if (enabled)
        top = CTheme::Colour (38), bottom = CTheme::Colour (39);
    else
        top = juce::Colour (0xFFE0E0E0u).withAlpha (0.75f), bottom = juce::Colour (0xFFB0B0B0u).withAlpha (0.75f);
    auto r = area.toFloat();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 5.0f);
    if (arrow)
    {
        g.setColour (CTheme::Colour (54));
        DrawTriangle (g, area.getX() + area.getWidth() - 10, area.getY() + area.getHeight() / 3, 10, 6, false);
    }
}

// The face, outline and text are laid from the context's origin; x and y enter only into the
// position of the arrow.
void DrawFlatButton (juce::Graphics& g, int x, int y, int width, int height, const juce::String& text,
                     int justification, bool enabled, bool mouseOver, bool pressed, bool arrow, bool framed)
{
    juce::Colour top, bottom, arrowColour;
    if (! enabled)
    {
        top = CTheme::Colour (5).brighter (0.1f);
        bottom = CTheme::Colour (6).brighter (0.1f);
        arrowColour = juce::Colour (0xFFE0E0E0u);
    }
    else
    {
        arrowColour = CTheme::Colour (54);
        if (pressed)
            top = CTheme::Colour (5), bottom = CTheme::Colour (6);
        else if (mouseOver)
            top = CTheme::Colour (5).brighter (0.1f), bottom = CTheme::Colour (6).brighter (0.1f);
        else
            top = CTheme::Colour (5).withAlpha (0.5f), bottom = CTheme::Colour (6).withAlpha (0.75f);
    }
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) height, false));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    // An outline with an inner side under 3 pixels gets square corners: width 4 leaves 2, so the
    // corner is 0.
    const float corner = (width - 2 < 3 || height - 2 < 3) ? 0.0f : 3.0f;
    if (pressed || framed)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) (width - 2), (float) (height - 2), corner, 1.0f);
    }
    else
    {
        g.setColour (CTheme::Colour (6).withAlpha (0.85f));
        g.drawRoundedRectangle (1.0f, 1.0f, (float) (width - 2), (float) (height - 2), corner, 0.75f);
    }
    if (arrow)
    {
        g.setColour (arrowColour);
        DrawTriangle (g, x + width - 10, y + height / 3 + 1, 10, 6, false);
    }
    g.setColour (enabled ? juce::Colours::white : CTheme::kGrey);
    if (justification == 1)
        g.drawText (text, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
    else if (justification == 2)
        g.drawText (text, 4, 0, width - 8, height, juce::Justification::centredRight, true);
    else
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
}

void DrawRoundedFrame (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, float lineWidth)
{
    // Half the stroke falls on either side of the path, so for a line width of 2 a frame 100 wide
    // is drawn 98 wide, starting 1 pixel in.
    const float h = lineWidth * 0.5f;
    juce::Rectangle<float> inner (r.getX() + h, r.getY() + h, juce::jmax (0.0f, r.getWidth() - lineWidth),
                                  juce::jmax (0.0f, r.getHeight() - lineWidth));
    g.drawRoundedRectangle (inner, cornerSize, lineWidth);
}

void DrawFlatBevel (juce::Graphics& g, int w, int h)
{
    g.setColour (juce::Colour (0xFF808080u));
    g.fillRect (0, 0, w, 2);
    g.fillRect (0, 0, 2, h);
    // Drawn after the grey, so the light colour wins where the edges meet at the top right and
    // bottom left corners.
    g.setColour (juce::Colour (0xFFE0E0E0u));
    g.fillRect (0, h - 2, w, 2);
    g.fillRect (w - 2, 0, 2, h);
}

void DrawMenuBarGradient (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colour (0xFFC0C0C0u), 0.0f,
                                             (float) height, false));
    g.fillRect (0, 0, width, height);
}

void DrawMenuBarItemFace (juce::Graphics& g, int width, int height, const juce::String& text, bool mouseOver)
{
    if (mouseOver)
    {
        g.setGradientFill (juce::ColourGradient (CTheme::Colour (5), 0.0f, 0.0f, CTheme::Colour (6), 0.0f,
                                                 (float) height, false));
        g.fillRect (1, 1, width - 2, height - 2);
        // Makes the caller's current font bold and leaves it so in the context; the plain item
        // uses that font as it is.
        g.setFont (g.getCurrentFont().boldened());
        g.setColour (juce::Colours::white);
    }
    else
        g.setColour (juce::Colours::black);
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

void DrawPopupShortcut (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& shortcut)
{
    if (shortcut.isEmpty())
        return;
    g.setFont (CTheme::UIFont (12.0f));
    // With right justification the x given is where the text ends: for an item whose right edge is
    // 200 that is 188. The colour is the one the caller has set.
    g.drawSingleLineText (shortcut, area.getRight() - kPopupShortcutInset, area.getBottom() - 5, juce::Justification::right);
}

// The gradient and the arrow are worked out from the size of r alone, while the box uses its
// position too, so r has to start at (0, 0) for them to line up.
void DrawGoUpButton (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom,
                     float fillInset, juce::Colour arrow)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, r.getHeight(), false));
    g.fillRoundedRectangle (r.reduced (fillInset), 3.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
    const float w = r.getWidth();
    juce::Path path;
    // The line runs from bottom to top because the head sits at its end: for a 24 by 24 box from
    // (12, 21) to a tip at (12, 2).
    path.addArrow ({ w / 2.0f, r.getHeight() - 3.0f, w / 2.0f, 2.0f }, 6.0f, 14.0f, 12.0f);
    g.setColour (arrow);
    g.fillPath (path);
}

void UseChooserMusicFont (int set, float size)
{
    if (gArtist == nullptr)
        return;
    const TFontInfo* font = set == 0 ? &gDefaultMusicFont : set == 1 ? &gGrooveMusicFont : set == 2 ? &gBravuraFont : nullptr;
    // An unknown set, -1 included, and a font with a negative index both end at the current music
    // font. Without gArtist nothing is done.
    if (font == nullptr || font->index < 0)
        gArtist->UseMusicFont (-1, size);
    else
        gArtist->SetFont (font->index, 0, size);
}

namespace
{
// The ink of a font's tall and deep letters from its baseline, in pixels (above: negative).
juce::Range<float> InkOf (const juce::Font& font)
{
    // Measures fixed letters rather than the text to be drawn, so texts in the same font and area
    // share one baseline whether or not they have descenders.
    juce::GlyphArrangement letters;
    letters.addLineOfText (font, "Ebdfhklgjpqy", 0.0f, 0.0f);
    juce::Path outline;
    letters.createPath (outline);
    const auto bounds = outline.getBounds();
    return { bounds.getY(), bounds.getBottom() };
}
} // namespace

void DrawControlText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Font font,
                      juce::Justification justification, float minimumHorizontalScale)
{
    auto ink = InkOf (font);
    const float room = (float) area.getHeight() - 1.0f;
    // Ink of 24 in an area 20 high has room for 19, so the font height is scaled by 19/24. The ink
    // is then measured again, since the baseline below depends on it. An area of 1 pixel or less
    // leaves the font alone, which avoids a height of zero or below.
    if (ink.getLength() > room && room > 0.0f)
    {
        font = font.withHeight (font.getHeight() * room / ink.getLength());
        ink = InkOf (font);
    }
    // Centres the ink, then steps down from its top to the baseline; the start is negative, so
    // subtracting it adds. Ink from -11 to 4 in an area 20 high gives 2.5 + 11 = 13.5 below the
    // top.
    const float baseline = (float) area.getY() + ((float) area.getHeight() - ink.getLength()) * 0.5f - ink.getStart();
    g.setFont (font);
    // drawFittedText puts the baseline of top-justified text one ascent below the box's top
    const juce::Rectangle<int> line (area.getX(), juce::roundToInt (baseline - font.getAscent()), area.getWidth(),
                                     juce::roundToInt (std::ceil (font.getHeight())));
    // Only the horizontal flags of the caller are kept, as a vertical one would move the baseline
    // just worked out.
    g.drawFittedText (text, line, justification.getOnlyHorizontalFlags() | juce::Justification::top, 1,
                      minimumHorizontalScale);
}

namespace
{
// Rounds down to a multiple of size, also below zero, where plain integer division would round up
// and leave a strip without tiles: with size 8, 13 gives 8 and -5 gives -8.
int TileStart (int from, int size) { return (from >= 0 ? from / size : -((-from + size - 1) / size)) * size; }
} // namespace

void FillWithTiles (juce::Graphics& g, const juce::Image& tile, juce::Rectangle<int> area)
{
    const int w = tile.getWidth(), h = tile.getHeight();
    // Only tiles that touch the part being repainted are drawn, yet they start at multiples of the
    // tile size, so partial repaints and neighbouring areas join without a seam.
    const auto visible = g.getClipBounds().getIntersection (area);
    if (w <= 0 || h <= 0 || visible.isEmpty())
        return;
    const juce::Graphics::ScopedSaveState state (g);
    // The first and last tiles may reach beyond the area; the clip cuts them off.
    g.reduceClipRegion (area);
    // Images are drawn with the opacity of the current fill, so one left by earlier drawing would
    // make the tiles translucent.
    g.setOpacity (1.0f);
    for (int y = TileStart (visible.getY(), h); y < visible.getBottom(); y += h)
        for (int x = TileStart (visible.getX(), w); x < visible.getRight(); x += w)
            g.drawImageAt (tile, x, y);
}

juce::Image WidenTile (const juce::Image& tile, int minSize)
{
    const int w = tile.getWidth(), h = tile.getHeight();
    if (w <= 0 || h <= 0 || (w >= minSize && h >= minSize))
        return tile;
    // Rounds up to whole copies so that the pattern still joins when the result is tiled: a 30 by
    // 50 tile with minSize 64 becomes 3 by 2 copies, 90 by 100. A side that is already long enough
    // keeps one copy.
    juce::Image wide (tile.getFormat(), w * ((minSize + w - 1) / w), h * ((minSize + h - 1) / h), true);
    juce::Graphics g (wide);
    for (int y = 0; y < wide.getHeight(); y += h)
        for (int x = 0; x < wide.getWidth(); x += w)
            g.drawImageAt (tile, x, y);
    return wide;
}
