// The installed music fonts: every code point the drawing code uses has a real
// glyph, and a staff's point size draws a notehead one staff space tall.
#include <gtest/gtest.h>
#include <vector>
#include <algorithm>
#include <juce_graphics/juce_graphics.h>
#include "TestPaths.h"
#include "app/TFontInfo.h"
#include "platform/CFontList.h"
#include "platform/FontAliases.h"

namespace
{
const juce::String kMusicFont ("FerunelU");
const juce::String kGrooveFont ("Ferunel GrooveU");
const juce::String kGrooveTextFont ("Ferunel Groove Text");

constexpr juce::juce_wchar kBlackNotehead = 0xE0A4;
constexpr juce::juce_wchar kSingleBarline = 0xE030;  // four staff spaces tall
constexpr juce::juce_wchar kUnmapped = 0x10FFFD;     // no font maps it: shows .notdef

std::vector<juce::juce_wchar> ReadMusicCodePoints()
{
    const juce::File file = juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("resources/fonts/music-codepoints.txt");
    juce::StringArray lines;
    file.readLines (lines);

    std::vector<juce::juce_wchar> codes;
    for (auto line : lines)
    {
        line = line.upToFirstOccurrenceOf ("#", false, false);
        for (const auto& token : juce::StringArray::fromTokens (line, " \t", ""))
        {
            if (token.isEmpty())
                continue;
            const auto first = token.upToFirstOccurrenceOf ("-", false, false).getHexValue32();
            const auto last = token.contains ("-") ? token.fromFirstOccurrenceOf ("-", false, false).getHexValue32()
                                                   : first;
            for (auto c = first; c <= last; ++c)
                codes.push_back ((juce::juce_wchar) c);
        }
    }
    return codes;
}

// A font record's font, as the drawing code makes it from the font-name table.
juce::Font MakeRecordFont (const juce::String& family, float points)
{
    juce::StringArray names;
    LoadFontNames (names);
    EXPECT_GE (names.indexOf (family), 0) << family;
    return MakeFontFromIndex (names, names.indexOf (family), 0, points);
}

// JUCE draws a glyph a typeface lacks from the fallback typeface; pointing
// the fallback at the typeface under test turns that off.
struct ScopedFallbackFont
{
    explicit ScopedFallbackFont (const juce::String& family) : saved (juce::Font::getFallbackFontName())
    {
        juce::Font::setFallbackFontName (family);
    }
    ~ScopedFallbackFont() { juce::Font::setFallbackFontName (saved); }
    juce::String saved;
};

juce::Path OutlineOf (juce::Typeface& typeface, juce::juce_wchar code)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (code), glyphs, offsets);
    juce::Path path;
    if (glyphs.size() == 1 && glyphs[0] == (int) code)
        typeface.getOutlineForGlyph (glyphs[0], path);
    return path;
}

// Code points of the list whose glyph is missing, empty or the .notdef glyph.
juce::StringArray MissingGlyphs (const juce::String& family, const std::vector<juce::juce_wchar>& codes)
{
    ScopedFallbackFont noFallback (family);
    // resolved as the drawing code resolves a family, which makes it known to the framework
    auto typeface = juce::Font (ResolveFontAlias (family), 20.0f, juce::Font::plain).getTypefacePtr();
    const auto notdef = OutlineOf (*typeface, kUnmapped).toString();

    juce::StringArray missing;
    for (auto code : codes)
    {
        const auto outline = OutlineOf (*typeface, code);
        if (outline.isEmpty() || outline.toString() == notdef)
            missing.add ("U+" + juce::String::toHexString ((int) code).toUpperCase());
    }
    return missing;
}

// Height in pixels of the rows the glyph covers at least half.
int DrawnGlyphHeight (const juce::Font& font, juce::juce_wchar code)
{
    const int size = (int) std::ceil (font.getHeight() * 2.0f) + 8;
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawSingleLineText (juce::String::charToString (code), 4, size / 2);
    }

    int top = -1, bottom = -1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (image.getPixelAt (x, y).getAlpha() >= 128)
            {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }

    return top < 0 ? 0 : bottom - top + 1;
}
} // namespace

TEST (MusicFonts, AreInstalled)
{
    const auto installed = GetInstalledFontList().GetFamilies();
    for (const auto& family : { kMusicFont, kGrooveFont, kGrooveTextFont, juce::String ("Bravura") })
        EXPECT_TRUE (installed.contains (family)) << family << " is not installed: run scripts/setup";
}

TEST (MusicFonts, CodePointListIsReadable)
{
    const auto codes = ReadMusicCodePoints();
    EXPECT_GT (codes.size(), 300u);
    EXPECT_NE (std::find (codes.begin(), codes.end(), kBlackNotehead), codes.end());
    EXPECT_NE (std::find (codes.begin(), codes.end(), (juce::juce_wchar) 0xF58A), codes.end());
}

TEST (MusicFonts, MissingGlyphIsDetected)
{
    // The check below must see a glyph that only the fallback font has.
    EXPECT_EQ (MissingGlyphs (kMusicFont, { 0x0416, kUnmapped }).size(), 2);
}

TEST (MusicFonts, EveryDrawnCodePointHasAGlyph)
{
    const auto codes = ReadMusicCodePoints();
    for (const auto& family : { kMusicFont, kGrooveFont })
    {
        SCOPED_TRACE (family.toStdString());
        EXPECT_EQ (MissingGlyphs (family, codes).joinIntoString (" "), juce::String());
    }
}

TEST (MusicFonts, ProgramCodePointsShowTheirGlyphs)
{
    // Private-use code points the drawing code adds, and the glyph each shows.
    struct Case { juce::juce_wchar code; juce::juce_wchar shows; };
    const Case cases[] = {
        { 0xF588, 0xF5E2 },  // accidental code 6: sharp in parentheses
        { 0xF586, 0xF5E0 },  // code 7: flat in parentheses
        { 0xF587, 0xF5E1 },  // code 8: natural in parentheses
        { 0xF589, 0xF5E3 },  // code 9: double sharp in parentheses
        { 0xF58A, 0xF5E4 },  // code 10: double flat in parentheses
        { 0xF55E, 0xF5E2 },  // old numbering of the same five
        { 0xF55C, 0xF5E0 },
        { 0xF080, 0xE050 },  // old symbol font 0x80: treble clef
        { 0xF0A1, 0xE566 },  // 0xA1: trill
        { 0xF0AE, 0xF401 },  // 0xAE: large brace
        { 0xF0FF, 0xE095 },  // 0xFF: right time-signature parenthesis
    };

    ScopedFallbackFont noFallback (kMusicFont);
    auto typeface = juce::Font (ResolveFontAlias (kMusicFont), 20.0f, juce::Font::plain).getTypefacePtr();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.code).toStdString());
        const auto outline = OutlineOf (*typeface, c.code);
        EXPECT_FALSE (outline.isEmpty());
        EXPECT_EQ (outline.toString(), OutlineOf (*typeface, c.shows).toString());
    }

    // The groove font composes the parenthesised forms from its own glyphs.
    ScopedFallbackFont noGrooveFallback (kGrooveFont);
    auto groove = juce::Font (ResolveFontAlias (kGrooveFont), 20.0f, juce::Font::plain).getTypefacePtr();
    const auto sharpInParens = OutlineOf (*groove, 0xF588).getBounds();
    const auto parenthesis = OutlineOf (*groove, 0xE26A).getBounds();
    const auto sharp = OutlineOf (*groove, 0xE262).getBounds();
    EXPECT_GT (sharpInParens.getWidth(), sharp.getWidth() + parenthesis.getWidth());
    EXPECT_EQ (OutlineOf (*groove, 0xF55E).toString(), OutlineOf (*groove, 0xF588).toString());
}

TEST (MusicFonts, GrooveTextFontIsInstalledWithLetters)
{
    ScopedFallbackFont noFallback (kGrooveTextFont);
    auto typeface = juce::Font (ResolveFontAlias (kGrooveTextFont), 20.0f, juce::Font::plain).getTypefacePtr();
    EXPECT_EQ (typeface->getName(), kGrooveTextFont);
    EXPECT_FALSE (OutlineOf (*typeface, 'C').isEmpty());
}

TEST (MusicFonts, NoteheadSpansOneStaffSpace)
{
    // A staff's music font size is three staff spaces (in pixels).
    for (int space : { 6, 10, 25, 40 })
    {
        SCOPED_TRACE (space);
        const auto font = MakeRecordFont (kMusicFont, 3.0f * (float) space);
        EXPECT_NEAR (DrawnGlyphHeight (font, kBlackNotehead), space, 1);
        EXPECT_NEAR (DrawnGlyphHeight (font, kSingleBarline), 4 * space, 1);
    }
}

TEST (MusicFonts, GlyphsSitOnTheStaff)
{
    // Both music fonts on a staff of 24-pixel spaces: noteheads centred on
    // their lines and spaces, clef, parenthesised accidentals, old symbols.
    const int space = 24, top = 3 * space, width = 1400;
    juce::Image image (juce::Image::RGB, width, 2 * 9 * space, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);

    int row = 0;
    for (const auto& family : { kMusicFont, kGrooveFont })
    {
        SCOPED_TRACE (family.toStdString());
        const int middle = row * 9 * space + top + 2 * space;
        g.setColour (juce::Colours::black);
        for (int line = -2; line <= 2; ++line)
            g.fillRect (0, middle + line * space, width, 1);

        g.setFont (MakeRecordFont (family, 3.0f * (float) space));
        g.drawSingleLineText (juce::String::charToString (0xE050), 10, middle + space);  // on the G line
        int x = 100;
        for (int pos = -6; pos <= 6; ++pos, x += 40)  // half spaces from the middle line
        {
            const int y = middle - pos * space / 2;
            g.drawSingleLineText (juce::String::charToString (kBlackNotehead), x, y);

            int inkTop = -1, inkBottom = -1;
            for (int py = y - space; py <= y + space; ++py)
                if (image.getPixelAt (x + space / 2, py).getBrightness() < 0.5f
                    && image.getPixelAt (x - 4, py).getBrightness() > 0.5f)  // not a staff line
                {
                    inkTop = inkTop < 0 ? py : inkTop;
                    inkBottom = py;
                }
            EXPECT_NEAR ((inkTop + inkBottom) / 2.0, y, 1.0) << "staff position " << pos;
        }
        juce::String symbols;
        for (juce::juce_wchar c : { 0xF588, 0xF586, 0xF587, 0xF589, 0xF58A, 0xF0A1, 0xF0C0, 0xF090, 0xF0F5 })
            symbols << juce::String::charToString (c) << " ";
        g.drawSingleLineText (symbols, x + 20, middle);
        ++row;
    }

    const auto dir = juce::File (KESTRUNE_TEST_OUTPUT_DIR);
    dir.createDirectory();
    auto file = dir.getChildFile ("music-fonts-staff.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

TEST (MusicFonts, OutlineScaleIsExact)
{
    // Outline bounds are free of pixel rounding: the em is four staff spaces
    // in both music fonts, so the groove font's barline is as tall as the
    // standard one (to its hand-drawn overshoot).
    const float space = 100.0f;
    for (const auto& family : { kMusicFont, kGrooveFont })
    {
        SCOPED_TRACE (family.toStdString());
        ScopedFallbackFont noFallback (family);
        const auto font = MakeRecordFont (family, 3.0f * space);
        auto typeface = font.getTypefacePtr();
        const auto barline = OutlineOf (*typeface, kSingleBarline).getBounds().getHeight() * font.getHeight();
        EXPECT_NEAR (barline / space, 4.0f, family == kMusicFont ? 0.01f : 0.15f);
        if (family == kMusicFont)
        {
            const auto head = OutlineOf (*typeface, kBlackNotehead).getBounds().getHeight() * font.getHeight();
            EXPECT_NEAR (head / space, 1.0f, 0.005f);
        }
    }
}
