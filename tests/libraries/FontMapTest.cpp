/*
 * Checks the font map's XML reading and writing, and the conversion of stored font ids to
 * positions in the global font name list. Each test first creates a FontNamesGuard, because the
 * expected indices only hold for its four names. The map tests go through an XML element, through
 * the save and load dialogs of a scripted host, and through damaged files. The conversion test
 * looks up ids in a small stored table and checks the resulting index.
 */
#include <gtest/gtest.h>
#include "TempHome.h"
#include "TestPaths.h"
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"
#include "libraries/CGuitarLib.h"
#include "libraries/TFontMap.h"
#include "libraries/TFontStorage.h"
#include "support/TestDocumentHost.h"

namespace
{
// A small known font table for the test's duration.
struct FontNamesGuard
{
    // The member initialisers copy the globals before the constructor body overwrites them, so the
    // destructor has the earlier values to put back.
    juce::StringArray saved = gFontNames;
    TFontInfo text = gDefaultTextFont, music = gDefaultMusicFont;
    FontNamesGuard()
    {
        gFontNames = { "Arial", "FerunelU", "Times New Roman", "Zapf" };
        // Both are positions in the list just set: 2 is Times New Roman, 1 is FerunelU. A fallback
        // in the tests shows up as one of these numbers.
        gDefaultTextFont.index = 2;
        gDefaultMusicFont.index = 1;
    }
    ~FontNamesGuard()
    {
        gFontNames = saved;
        gDefaultTextFont = text;
        gDefaultMusicFont = music;
    }
};

TFontStorage Stored (int id, const char* name)
{
    TFontStorage s {};
    s.id = (int16_t) id;
    // A name that fills the whole field gets no terminator; shorter ones are padded with zeros.
    std::strncpy (s.name, name, sizeof (s.name));
    return s;
}
} // namespace

TEST (FontMap, ReadDefaultsAndFallbacks)
{
    FontNamesGuard fonts;
    auto xml = juce::parseXML (R"(<FontMap><character/><x/><character fontName="Nope"/>
        <character fontName="Zapf" symbol="57600" fontSize="30" fontChar="65" xOffset="-12" yOffset="7"/></FontMap>)");
    ASSERT_NE (xml, nullptr);
    TFontMap map;
    // This entry must vanish: the XML has four child elements and the expected size is 4, not 5,
    // so reading replaces the contents.
    map.add (TFontMapEntry { 1, 1, 1, 1, 1, 1 });
    ReadFontMap (map, *xml);
    ASSERT_EQ (map.size(), 4);
    for (int i = 0; i < 3; ++i)
    {
        // A missing symbol becomes 32 plus the element's position, so the second child gets 33.
        // That child is <x/>, which shows that the tag name is not checked. The unknown font
        // "Nope" ends on the default music font, as a missing name does.
        EXPECT_EQ (map[i].symbol, 32 + i);
        EXPECT_EQ (map[i].fontSize, 24);
        EXPECT_EQ (map[i].fontIndex, 1);
        EXPECT_EQ (map[i].fontChar, 0);
        EXPECT_EQ (map[i].xOffset, 0);
    }
    EXPECT_EQ (map[3].fontIndex, 3);
    EXPECT_EQ (map[3].symbol, 57600);
    EXPECT_EQ (map[3].xOffset, -12);
}

TEST (FontMap, FileRoundTripAndBadIndex)
{
    FontNamesGuard fonts;
    TempHome home;
    TFontMap map;
    map.add (TFontMapEntry { 0xE0A4, 3, 28, 0x2022, -40, 15 });
    map.add (TFontMapEntry { 0xE050, 0, 20, 0x41, 0, 0 });
    const auto file = home.Folder().getChildFile ("map");
    {
        CTestDocumentHost host;
        host.chooseFile = [&] (const CTestDocumentHost::TFileRequest& r) {
            EXPECT_EQ (r.title, "Save Font Map As");
            return file;
        };
        SaveFontMap (map);
    }
    TFontMap back;
    {
        CTestDocumentHost host;
        host.chooseFile = [&] (const CTestDocumentHost::TFileRequest& r) {
            EXPECT_EQ (r.title, "Load Font Map");
            // The save chooser returned "map" without an extension, so this load only works if
            // saving added .xml.
            return file.withFileExtension (".xml");
        };
        LoadFontMap (back);
    }
    ASSERT_EQ (back.size(), 2);
    // The file carries font names, so indices 3 and 0 must survive the trip through "Zapf" and
    // "Arial".
    EXPECT_EQ (std::memcmp (back.data(), map.data(), sizeof (TFontMapEntry) * 2), 0);

    map.add (TFontMapEntry { 1, 99, 1, 1, 1, 1 });
    juce::XmlElement e ("FontMap");
    WriteFontMap (map, e);
    // Index 99 lies beyond the four names. The attribute is still written, but empty; if it were
    // absent, "missing" would come back.
    EXPECT_EQ (e.getChildElement (2)->getStringAttribute ("fontName", "missing"), "");

    // Damaged or foreign files leave the map as it was.
    const auto bad = home.Folder().getChildFile ("bad.xml");
    for (const char* text : { "<Engraver/>", "<FontMap><character>", "" })
    {
        bad.replaceWithText (text);
        EXPECT_FALSE (LoadFontMapFile (back, bad)) << text;
        EXPECT_EQ (back.size(), 2);
    }
    // found by fuzzing: the parser once read past its text, or never ended
    for (const char* name : { "fontmap-ampersand-in-tag.xml", "fontmap-hang-2.xml" })
    {
        SCOPED_TRACE (name);
        const auto finding = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (name);
        ASSERT_TRUE (finding.existsAsFile());
        EXPECT_FALSE (LoadFontMapFile (back, finding));
        EXPECT_EQ (back.size(), 2);
    }
}

TEST (StoredFonts, Conversion)
{
    FontNamesGuard fonts;
    CStdArray<TFontStorage> table (kFontTableRoom);
    table.Add (Stored (5, "Times"));
    table.Add (Stored (6, "Ferunel New"));
    table.Add (Stored (7, "Missing Font"));
    auto full = Stored (8, "");
    std::memset (full.name, 'A', sizeof (full.name)); // no terminator
    table.Add (full);

    TFontInfo f { 5, 0, 1, 0 };
    // Id 5 is found by the id field, not by its position in the table. The size of 0 is replaced
    // by 10.
    EXPECT_FALSE (ConvertStoredFont (table, f));
    EXPECT_EQ (f.index, 2);
    EXPECT_EQ (f.size, 10);
    f = { 6, 12, 0, 0 };
    EXPECT_TRUE (ConvertStoredFont (table, f));
    EXPECT_EQ (f.index, 1);
    // No entry has id 42, so the index becomes the default text font, 2.
    f = { 42, 12, 0, 0 };
    EXPECT_FALSE (ConvertStoredFont (table, f));
    EXPECT_EQ (f.index, 2);
    f = { 8, 12, 0, 0 };
    EXPECT_FALSE (ConvertStoredFont (table, f));
    EXPECT_EQ (f.index, 2);

    f = { 7, 12, 0, 0 };
    // With the last argument true, a font that cannot be found gives -1 instead of a default
    // index.
    EXPECT_FALSE (ConvertStoredFont (table, f, true));
    EXPECT_EQ (f.index, -1);
}
