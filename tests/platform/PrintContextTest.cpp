// The print context's text sizes: a font is sized by its ascent, which must be the ascent the text
// engine lays the font out with.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include "platform/CPrintContext.h"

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
