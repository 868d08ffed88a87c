// The print context's text sizes: a font is sized by its ascent, which must be the ascent the text
// engine lays the font out with.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <algorithm>
#include "platform/CPrintContext.h"
#include "platform/CairoLibrary.h"

// Whole-pixel ascents of a 1,000-pixel font, as the text engine's own metrics give them (its
// hinted metrics round up to a whole pixel): a font sized from another figure prints its text
// larger or smaller than the screen shows it.
TEST (PrintContextTest, AscentPerEmIsTheTextEnginesRoundedAscent)
{
    struct TCase
    {
        const char* family;
        int style;
        const char* file; // the face the engine takes, which the test needs installed
        double ascent;
    };
    const TCase cases[] = {
        { "Liberation Serif", 0, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 0.892 },
        { "Liberation Serif", 3, "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf", 0.892 },
        { "Liberation Sans", 1, "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", 0.906 },
        { "FerunelU", 0, "/usr/local/share/fonts/kestrune/FerunelU.otf", 0.975 },
        { "FerunelU", 2, "/usr/local/share/fonts/kestrune/FerunelU.otf", 0.975 }, // slanted by the engine
    };
    int checked = 0;
    for (const auto& c : cases)
    {
        if (! juce::File (c.file).existsAsFile())
            continue;
        EXPECT_DOUBLE_EQ (CPrintContext::AscentPerEm (c.family, c.style), c.ascent) << c.family << " style " << c.style;
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "none of the fonts is installed (scripts/setup installs them)";
}

namespace
{
// Rows and columns of the ink a text leaves on a white page.
struct TInk
{
    int top = -1, bottom = -1, left = -1, right = -1;
    int Height() const { return top < 0 ? 0 : bottom - top + 1; }
    int Width() const { return left < 0 ? 0 : right - left + 1; }
};

TInk PrintedInk (const juce::String& text, float ascent)
{
    const TCairoLibrary& C = Cairo();
    constexpr int kSize = 600;
    cairo_surface_t* surface = C.cairo_image_surface_create (CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = C.cairo_create (surface);
    C.cairo_set_source_rgba (cr, 1.0, 1.0, 1.0, 1.0);
    C.cairo_rectangle (cr, 0.0, 0.0, kSize, kSize);
    C.cairo_fill (cr);
    CPrintContext context;
    context.SetContext (cr);
    context.SetColour (0.0f, 0.0f, 0.0f, 1.0f);
    context.SetFont (0, "Liberation Serif", ascent);
    context.DrawText (text, 20.0f, 400.0f);
    C.cairo_surface_flush (surface);
    TInk ink;
    const auto* data = C.cairo_image_surface_get_data (surface);
    const int stride = C.cairo_image_surface_get_stride (surface);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (data[y * stride + 4 * x] < 128) // blue byte: dark
            {
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
                ink.left = ink.left < 0 ? x : std::min (ink.left, x);
                ink.right = std::max (ink.right, x);
            }
    context.SetContext (nullptr);
    C.cairo_destroy (cr);
    C.cairo_surface_destroy (surface);
    return ink;
}
} // namespace

// Every size of a face is laid out once and scaled: each size must still print at its own
// height, in proportion, and a size printed after another as it printed before.
TEST (PrintContextTest, TextOfEachSizePrintsAtThatSize)
{
    if (OpenCairoLibrary() == nullptr || ! juce::File ("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf").existsAsFile())
        GTEST_SKIP() << "needs cairo and Liberation Serif (scripts/setup installs them)";
    const TInk small = PrintedInk ("H", 40.0f);
    const TInk large = PrintedInk ("H", 120.0f);
    const TInk again = PrintedInk ("H", 40.0f);
    // a capital's height is some three quarters of the ascent
    EXPECT_GT (large.Height(), 0.6 * 120.0);
    EXPECT_LT (large.Height(), 120.0);
    EXPECT_NEAR ((double) large.Height() / small.Height(), 3.0, 0.15);
    EXPECT_NEAR ((double) large.Width() / small.Width(), 3.0, 0.15);
    // on its baseline: the capital ends on it, a pixel either side
    EXPECT_NEAR (large.bottom, 400, 1);
    EXPECT_EQ (again.Height(), small.Height());
    EXPECT_EQ (again.Width(), small.Width());
}

// The measured width follows the size as the printed one does.
TEST (PrintContextTest, MeasuredWidthIsInProportionToTheSize)
{
    if (OpenCairoLibrary() == nullptr || ! juce::File ("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf").existsAsFile())
        GTEST_SKIP() << "needs cairo and Liberation Serif (scripts/setup installs them)";
    const TCairoLibrary& C = Cairo();
    cairo_surface_t* surface = C.cairo_image_surface_create (CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = C.cairo_create (surface);
    CPrintContext context;
    context.SetContext (cr);
    context.SetFont (0, "Liberation Serif", 30.0f);
    const float small = context.MeasureText ("Kestrune");
    context.SetFont (0, "Liberation Serif", 90.0f);
    const float large = context.MeasureText ("Kestrune");
    context.SetContext (nullptr);
    C.cairo_destroy (cr);
    C.cairo_surface_destroy (surface);
    // the face's advances of "Kestrune" come to some 3.9 em; the em is the ascent / 0.892
    EXPECT_NEAR (small, 30.0f / 0.892f * 3.9f, 30.0f / 0.892f * 0.3f);
    EXPECT_NEAR (large / small, 3.0f, 0.001f);
}
