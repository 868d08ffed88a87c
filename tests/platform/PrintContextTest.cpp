// The print context's text sizes: a font is sized by its ascent, which must be the ascent the text
// engine lays the font out with.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <algorithm>
#include <vector>
#include "platform/CPrintContext.h"
#include "platform/CairoLibrary.h"
#include "platform/FontCoverage.h"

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

constexpr int kPageSize = 600;

// The dark pixels a text leaves on a white page, row by row.
std::vector<bool> PrintedDark (const juce::String& text, float ascent)
{
    const TCairoLibrary& C = Cairo();
    cairo_surface_t* surface = C.cairo_image_surface_create (CAIRO_FORMAT_ARGB32, kPageSize, kPageSize);
    cairo_t* cr = C.cairo_create (surface);
    C.cairo_set_source_rgba (cr, 1.0, 1.0, 1.0, 1.0);
    C.cairo_rectangle (cr, 0.0, 0.0, kPageSize, kPageSize);
    C.cairo_fill (cr);
    CPrintContext context;
    context.SetContext (cr);
    context.SetColour (0.0f, 0.0f, 0.0f, 1.0f);
    context.SetFont (0, "Liberation Serif", ascent);
    context.DrawText (text, 20.0f, 400.0f);
    C.cairo_surface_flush (surface);
    std::vector<bool> dark ((size_t) (kPageSize * kPageSize), false);
    const auto* data = C.cairo_image_surface_get_data (surface);
    const int stride = C.cairo_image_surface_get_stride (surface);
    for (int y = 0; y < kPageSize; ++y)
        for (int x = 0; x < kPageSize; ++x)
            dark[(size_t) (y * kPageSize + x)] = data[y * stride + 4 * x] < 128; // blue byte
    context.SetContext (nullptr);
    C.cairo_destroy (cr);
    C.cairo_surface_destroy (surface);
    return dark;
}

TInk InkOf (const std::vector<bool>& dark)
{
    TInk ink;
    for (int y = 0; y < kPageSize; ++y)
        for (int x = 0; x < kPageSize; ++x)
            if (dark[(size_t) (y * kPageSize + x)])
            {
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
                ink.left = ink.left < 0 ? x : std::min (ink.left, x);
                ink.right = std::max (ink.right, x);
            }
    return ink;
}

TInk PrintedInk (const juce::String& text, float ascent) { return InkOf (PrintedDark (text, ascent)); }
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

// A character no installed face has prints as an empty box, as the screen draws it: not as the
// text engine's box holding its code in hex digits, which read as words on the page.
TEST (PrintContextTest, ACharacterNoFaceHasPrintsAsAnEmptyBox)
{
    if (OpenCairoLibrary() == nullptr || ! juce::File ("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf").existsAsFile())
        GTEST_SKIP() << "needs cairo and Liberation Serif (scripts/setup installs them)";
    // U+0378 is no character at all: no face maps it
    constexpr int kUnassigned = 0x0378;
    ASSERT_TRUE (FindFamilyWithCode ("Liberation Serif", 0, kUnassigned).isEmpty());
    if (FindFamilyWithCode ("Liberation Serif", 0, 0x25A1).isEmpty() && ! FontHasCode ("Liberation Serif", 0, 0x25A1))
        GTEST_SKIP() << "no installed face has the box";
    const auto dark = PrintedDark (juce::String::charToString ((juce::juce_wchar) kUnassigned), 200.0f);
    const TInk ink = InkOf (dark);
    ASSERT_GT (ink.Width(), 20);
    ASSERT_GT (ink.Height(), 20);
    // the middle of the box, its inner half each way, holds no ink
    int inside = 0;
    for (int y = ink.top + ink.Height() / 4; y <= ink.bottom - ink.Height() / 4; ++y)
        for (int x = ink.left + ink.Width() / 4; x <= ink.right - ink.Width() / 4; ++x)
            inside += dark[(size_t) (y * kPageSize + x)] ? 1 : 0;
    EXPECT_EQ (inside, 0) << "ink " << ink.left << "," << ink.top << " " << ink.Width() << "x" << ink.Height();
}
