/*
 * Checks the table of typeface names kept in gFontNames and the fonts made from its indices. The
 * fixture loads the global table anew before each of its tests and points the default text font at
 * Times New Roman, which the fallback checks rely on. The FontSizes tests need no table and run
 * without it.
 */
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"

namespace
{
struct FontNameTable : ::testing::Test
{
    void SetUp() override
    {
        LoadFontNames (gFontNames);
        // the checks below hold for an empty table too: the core names must be there
        ASSERT_TRUE (gFontNames.contains ("Arial"));
        ASSERT_TRUE (gFontNames.contains ("Times New Roman"));
        savedText = gDefaultTextFont;
        // An index has meaning only in the table it was looked up in, so this comes after the
        // load.
        gDefaultTextFont.index = (int16_t) FindFontIndex (gFontNames, "Times New Roman", false);
    }
    void TearDown() override { gDefaultTextFont = savedText; }
    TFontInfo savedText {};
};
} // namespace

TEST_F (FontNameTable, CoreNamesStandInTheTableAndDrawWithTheirStandIns)
{
    const int arial = FindFontIndex (gFontNames, "Arial", false);
    ASSERT_GE (arial, 0);
    EXPECT_EQ (gFontNames[arial], "Arial");
    const auto font = MakeFontFromIndex (gFontNames, arial, 0, 10.0f);
    EXPECT_EQ (font.getTypefaceName(), "Liberation Sans");
}

TEST_F (FontNameTable, SortedIgnoringCaseWithoutDotNames)
{
    ASSERT_GT (gFontNames.size(), 2);
    for (int i = 1; i < gFontNames.size(); ++i)
        EXPECT_LE (gFontNames[i - 1].compareIgnoreCase (gFontNames[i]), 0) << gFontNames[i].toStdString();
    for (const auto& name : gFontNames)
        EXPECT_FALSE (name.startsWithChar ('.'));
}

TEST_F (FontNameTable, LookupIsCaseSensitiveAndFallsBackAsAsked)
{
    // The wrong case must not find Arial's entry; it ends where a lookup of STSong ends. With true
    // as the last argument an unknown name gives the default text font instead.
    EXPECT_EQ (FindFontIndex (gFontNames, "arial", false), FindFontIndex (gFontNames, "STSong", false));
    EXPECT_EQ (FindFontIndex (gFontNames, "No Such Font", true), gDefaultTextFont.index);
}

TEST_F (FontNameTable, HeightIsEnlargedAndInfoRoundTrips)
{
    TFontInfo info { gDefaultTextFont.index, 10, 1, 0 };
    const auto font = MakeFont (gFontNames, info);
    // The same face at a plain 10 points is the yardstick: MakeFont draws 1.3 times as high, yet
    // MakeFontInfo gives 10 again, so round trips do not make a font grow.
    const auto plain = juce::Font (font.getTypefaceName(), 1.0f, 1).withPointHeight (10.0f);
    EXPECT_NEAR (font.getHeight(), plain.getHeight() * 1.3f, 0.01f);
    const auto back = MakeFontInfo (gFontNames, font);
    EXPECT_EQ (back.size, 10);
    EXPECT_EQ (back.style, 1);
}

TEST_F (FontNameTable, MissingIndexDrawsInTheTextFont)
{
    // Index -1 names no entry, so the face is that of the default set in SetUp.
    const auto font = MakeFont (gFontNames, TFontInfo { -1, 12, 0, 0 });
    EXPECT_EQ (font.getTypefaceName(), "Liberation Serif");
}

TEST (FontSizes, ShrinkRoundsAsStored)
{
    struct Case { int in, out; };
    for (auto c : { Case { 10, 7 }, Case { 12, 8 }, Case { 5, 4 } })
        EXPECT_EQ (ShrinkSize (c.in), c.out) << c.in;
}

TEST (FontSizes, MusicFontNamesIgnoreCase)
{
    juce::StringArray names { "helsinki", "Times New Roman" };
    EXPECT_TRUE (IsMusicFont (names, 0));
    EXPECT_FALSE (IsMusicFont (names, 1));
    // Index 7 lies past the two names and must give false.
    EXPECT_FALSE (IsMusicFont (names, 7));
}
