// Tiles copied one at a time give the pixels of the framework's tiled image fill.
#include <gtest/gtest.h>
#include <functional>
#include "controls/ControlDrawing.h"

namespace
{
// Random pixels make a tile placed one pixel off show up as differences. The seed comes from the
// size alone, 64 by 64 giving 2048, so each run builds the same tile.
juce::Image MakeTile (juce::Image::PixelFormat format, int w, int h)
{
    juce::Image tile (format, w, h, true);
    juce::Random random (w * 31 + h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tile.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                 (juce::uint8) random.nextInt (256),
                                                 format == juce::Image::ARGB ? (juce::uint8) random.nextInt (256) : (juce::uint8) 255));
    return tile;
}

// A target with a pattern below, drawn through an origin and a clip of two rectangles.
juce::Image Draw (juce::Image::PixelFormat format, const std::function<void (juce::Graphics&)>& fill)
{
    juce::Image target (format, 300, 200, true);
    juce::Graphics g (target);
    g.fillCheckerBoard (target.getBounds().toFloat(), 13.0f, 9.0f, juce::Colours::orange, juce::Colours::teal);
    // Moves the tile grid off the target's corner. The first clip rectangle lands at (3, 11) and
    // the second at (163, 71), with a gap between them that no fill may touch.
    g.setOrigin (-37, 21);
    juce::RectangleList<int> clip (juce::Rectangle<int> (40, -10, 150, 120));
    clip.add (juce::Rectangle<int> (200, 50, 120, 90));
    g.reduceClipRegion (clip);
    // Drawing an image in JUCE uses the opacity of the current colour, so a tile copy that did not
    // set its own would come out at half strength.
    g.setColour (juce::Colours::red.withAlpha (0.5f)); // what the caller left set
    fill (g);
    return target;
}

// Walks the first image's area, so both must have the same size, as the results of Draw do.
int CountDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST (TiledFill, CopiedTilesGiveThePixelsOfATiledFill)
{
    struct Case { const char* name; juce::Image::PixelFormat tile, target; int w, h; };
    const Case cases[] = { { "opaque", juce::Image::RGB, juce::Image::RGB, 64, 64 },
                           { "translucent, odd size", juce::Image::ARGB, juce::Image::RGB, 7, 5 },
                           { "into a translucent target", juce::Image::ARGB, juce::Image::ARGB, 33, 70 } };
    // Starts off the grid: tiles are anchored at (0, 0), so with 64-pixel tiles the left edge
    // shows column 59 of the tile at -64.
    const juce::Rectangle<int> area (-5, 3, 320, 150);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto tile = MakeTile (c.tile, c.w, c.h);
        const auto expected = Draw (c.target, [&] (juce::Graphics& g)
        {
            g.setTiledImageFill (tile, 0, 0, 1.0f);
            g.fillRect (area);
        });
        const auto copied = Draw (c.target, [&] (juce::Graphics& g) { FillWithTiles (g, tile, area); });
        const auto widened = Draw (c.target, [&] (juce::Graphics& g) { FillWithTiles (g, WidenTile (tile, 100), area); });
        // Guards the two checks below, which would also pass if every fill drew nothing.
        ASSERT_GT (CountDifferentPixels (expected, Draw (c.target, [] (juce::Graphics&) {})), 1000) << "the fill shows";
        EXPECT_EQ (CountDifferentPixels (expected, copied), 0);
        EXPECT_EQ (CountDifferentPixels (expected, widened), 0);
    }
}

TEST (TiledFill, AWidenedTileRepeatsWholeTiles)
{
    const auto tile = MakeTile (juce::Image::RGB, 64, 30);
    // Each side grows by whole tiles until it reaches 100: 2 × 64 = 128 and 4 × 30 = 120. A
    // partial tile would break the pattern where the wide tile repeats.
    const auto wide = WidenTile (tile, 100);
    EXPECT_EQ (wide.getWidth(), 128);
    EXPECT_EQ (wide.getHeight(), 120);
    EXPECT_EQ (wide.getPixelAt (64 + 5, 90 + 7), tile.getPixelAt (5, 7));
    // Comparing juce::Image objects compares their shared pixel data object, so an equal copy
    // would fail.
    EXPECT_TRUE (WidenTile (wide, 100) == wide) << "large enough: the same image";
}
