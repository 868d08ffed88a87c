/*
 * Checks the small helpers for arithmetic, text, dates, XML attributes, engraver settings and
 * frame drawing, mostly with tables of inputs and expected results. The tests are independent of
 * each other, but some work on globals: the font attribute test swaps the font table and the
 * default text font and puts both back, and the frame test sets theme values in gPrefs. Where a
 * function fills a buffer, it is first given marker values, so that a slot left alone can be told
 * from one set to zero.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "app/XmlHelpers.h"

TEST (Helpers, MulDivTable)
{
    struct Case
    {
        int a, b, c, expected;
    };
    // The quotient is cut towards zero, not rounded: 3*1/2 is 1.5 and gives 1, -3*1/2 gives -1. A
    // divisor of zero or below gives 0 instead of a division.
    const Case cases[] = {
        { 1, 1, 2, 0 },   { 3, 1, 2, 1 },   { 5, 1, 2, 2 },     { 2, 1, 3, 0 },
        { -3, 1, 2, -1 }, { 7, 1, 1, 7 },   { -7, 3, 1, -21 },  { 7, 1, 0, 0 },
        { 7, 1, -5, 0 },  { 200, 150, 100, 300 }, { 480, 3, 2, 720 },
        // The product is taken in 64 bits.
        { 100000, 100000, 1000, 10000000 }, { 2000000000, 3, 4, 1500000000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MulDiv (c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST (Helpers, Latin1ToUtf8)
{
    struct Case
    {
        const char* in;
        int capacity;
        const char* out;
        int copied;
    };
    // The returned count includes the closing zero: one accented letter becomes two bytes, so 3.
    // Byte 0x96 becomes a no-break space, just as 0xA0 does. In the last case the whole text would
    // need 2 + 2 + 1 = 5 bytes; with room for 4 the letter is dropped whole, which leaves "ab" and
    // a count of 3.
    const Case cases[] = {
        { "\xE9", 8, "\xC3\xA9", 3 },
        { "\x96", 8, "\xC2\xA0", 3 },
        { "\xA0", 8, "\xC2\xA0", 3 },
        { "abc", 8, "abc", 4 },
        { "caf\xE9", 8, "caf\xC3\xA9", 6 },
        // Too long for the field: never cut inside a character, always terminated.
        { "ab\xE9", 4, "ab", 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        // The text is converted in place, so the buffer must hold the longer result and not just
        // the input; 16 bytes exceed each capacity in the table.
        char buffer[16] = {};
        std::strcpy (buffer, c.in);
        EXPECT_EQ (Latin1ToUtf8 (buffer, c.capacity), c.copied);
        EXPECT_STREQ (buffer, c.out);
    }
}

TEST (Helpers, DateAndTwelveHourTimeTexts)
{
    const juce::Time march7 (2024, 2, 7, 0, 5); // months count from 0
    EXPECT_EQ (FormatDate (march7, 1), "2024-03-07");
    EXPECT_EQ (FormatDate (march7, 2), "3/7/2024");
    // Hour 0 is written as 12 AM and hour 12 as 12 PM; the minutes keep two digits while the hour
    // gets no leading zero.
    EXPECT_EQ (FormatTime (march7, true), "12:05 AM");
    EXPECT_EQ (FormatTime (juce::Time (2024, 2, 7, 12, 30), true), "12:30 PM");
    EXPECT_EQ (FormatTime (juce::Time (2024, 2, 7, 23, 9), true), "11:09 PM");
    EXPECT_EQ (FormatTime (juce::Time (2024, 2, 7, 9, 59), true), "9:59 AM");
}

TEST (XmlHelpers, NumberArrays)
{
    juce::XmlElement e ("E");
    const int16_t values[3] = { -1, 0, 300 };
    SetXmlShortArray (e, "a", values, 3);
    EXPECT_EQ (e.getStringAttribute ("a"), "-1,0,300");

    e.setAttribute ("b", "1,,3");
    // The nines show that the empty item between the commas is stored as 0 and keeps its place, so
    // that 3 still lands in the third slot.
    int32_t read[3] = { 9, 9, 9 };
    GetXmlIntArray (e, "b", read, 3);
    EXPECT_EQ (read[0], 1);
    EXPECT_EQ (read[1], 0);
    EXPECT_EQ (read[2], 3);

    // Fewer numbers than asked for: the rest are zero; none are read past the array.
    e.setAttribute ("c", "7");
    // One element more than the count of 3 passed below: its 9 must survive the call.
    int16_t shorts[4] = { 9, 9, 9, 9 };
    GetXmlShortArray (e, "c", shorts, 3);
    EXPECT_EQ (shorts[0], 7);
    EXPECT_EQ (shorts[2], 0);
    EXPECT_EQ (shorts[3], 9);
}

TEST (XmlHelpers, FontAttributeRoundTrip)
{
    const auto savedNames = gFontNames;
    const auto savedText = gDefaultTextFont;
    // The attribute holds a typeface name while TFontInfo holds an index, so the test needs a
    // table with known positions: index 1 is written as "FerunelU", and index 2 is the default
    // text font that the fallback must reach.
    gFontNames = juce::StringArray { "Arial", "FerunelU", "Times New Roman" };
    gDefaultTextFont = { 2, 10, 0, 0 };

    juce::XmlElement e ("E");
    const TFontInfo font { 1, 18, 3, 0 };
    SetFontAttribute (e, "font", font);
    EXPECT_EQ (e.getStringAttribute ("font"), "FerunelU,18,3");
    TFontInfo back { -1, 0, 0, 0 };
    GetFontAttribute (e, "font", back);
    EXPECT_EQ (back, font);

    // A typeface that is not installed falls back to the text font.
    e.setAttribute ("gone", "No Such Face,12,1");
    // Only the face falls back; the size 12 and style 1 from the text are kept.
    GetFontAttribute (e, "gone", back);
    EXPECT_EQ (back, (TFontInfo { 2, 12, 1, 0 }));

    gFontNames = savedNames;
    gDefaultTextFont = savedText;
}

TEST (EngraverSettings, AttributeOrderAndPartialRead)
{
    TEngraverSettings settings;
    settings.SetDefaults();
    juce::XmlElement e ("Engraver");
    settings.WriteXml (e);
    const char* const order[] = {
        "barsPerLine", "linesPerPage", "staffSpace", "systemSpace", "groupSpace", "emptyBarMinSpace",
        "barLineUnits", "beamGapUnits", "beamLineUnits", "stemLineUnits", "staffLineUnits", "legerLineUnits",
        "staffIndent", "barToClef", "barToOther", "clefToNote", "clefToOther", "keyToNote", "keyToOther",
        "meterToOther", "endOfBarSpace", "bracketToName", "accToNote", "accGap", "gracePct", "smallClefPct",
        "minMultiBar", "maxMultiBar", "cueNotePct", "cueTextPct", "hairpinThickness", "tieThickness",
        "tieXOffset", "tieYOffset", "tieHeight", "slurThickness", "slurXOffset", "slurYOffset",
        "slurStemXOffset", "slurStemYOffset", "tupletThickness", "tupletSide", "tupletAvoidStaff",
        "dynamicAlign", "dynamicHOffset", "hyphenSpaces",
    };
    // Must stop the test on a mismatch, since the loop below indexes the list by the attribute
    // count.
    ASSERT_EQ (e.getNumAttributes(), (int) std::size (order));
    for (int i = 0; i < e.getNumAttributes(); ++i)
        EXPECT_EQ (e.getAttributeName (i), order[i]) << i;

    // Starts from the full settings, so an attribute missing from the partial element must leave
    // its field as it was. Once barsPerLine is put back, the byte comparison covers the other
    // fields without naming them.
    TEngraverSettings read = settings;
    juce::XmlElement partial ("Engraver");
    partial.setAttribute ("barsPerLine", 9);
    read.ReadXml (partial);
    EXPECT_EQ (read.barsPerLine, 9);
    read.barsPerLine = settings.barsPerLine;
    EXPECT_EQ (0, std::memcmp (&read, &settings, sizeof (TEngraverSettings)));
}

TEST (Helpers, DisplayFrameFills)
{
    gPrefs.m_theme[6] = juce::Colour (0xFF141A26u);
    // With true as the last argument of DrawDisplayFrame the fill depends on the theme: black for
    // theme 1, m_theme[6] for theme 0. With false, under theme 0 below, it is m_theme[6] as well.
    for (int theme : { 0, 1 })
    {
        gPrefs.m_themeIndex = theme;
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        {
            juce::Graphics g (image);
            DrawDisplayFrame (g, 0, 0, 40, 20, true);
        }
        EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), theme == 1 ? 0xFF000000u : 0xFF141A26u);
    }
    gPrefs.m_themeIndex = 0;
    // The image starts out transparent, so an alpha below 0xFF in the corner shows that the fill
    // did not reach it fully.
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (image);
        DrawDisplayFrame (g, 0, 0, 40, 20, false);
    }
    EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), 0xFF141A26u);
    // The 1-pixel silver outline runs along the edge (half covered, so blended).
    EXPECT_GT (image.getPixelAt (20, 0).getRed(), 0x60);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0xFF); // rounded corner
}

// Scores' pictures and stored processor states both come as the framework's "count.base64":
// only a count the characters can hold is decoded.
TEST (XmlHelpers, CountedBase64IsDecodedOnlyWhenItsCountFits)
{
    juce::MemoryBlock five ("hello", 5);
    const juce::String good = five.toBase64Encoding();
    ASSERT_TRUE (good.startsWith ("5."));
    const juce::String body = good.fromFirstOccurrenceOf (".", false, false);
    struct Case
    {
        juce::String text;
        bool decoded;
    };
    // The accepted form is digits, a dot and enough characters for that many bytes. 4000000000
    // fits 32 bits only when unsigned, so it also catches a count squeezed into an int. A sign or
    // a leading space is refused even when the number after it would fit.
    const Case cases[] = {
        { good, true },
        { "0.", true },                             // an empty block
        { "4000000000." + body, false },            // far beyond its characters
        { "99999999999999999999." + body, false },  // more digits than any real count
        { "-5." + body, false },
        { " 5." + body, false },
        { body, false },                            // no count at all
        { "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 24).toStdString());
        // Filled beforehand so that a refusal has to empty the block; otherwise a caller could
        // take old bytes for decoded ones.
        juce::MemoryBlock out ("stale", 5);
        EXPECT_EQ (DecodeCountedBase64 (c.text, out), c.decoded);
        if (! c.decoded)
        {
            EXPECT_EQ (out.getSize(), 0u);
        }
    }
    juce::MemoryBlock out;
    ASSERT_TRUE (DecodeCountedBase64 (good, out));
    EXPECT_EQ (out, five);
}
