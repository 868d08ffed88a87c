/*
 * Checks the note spacing table: its defaults, the modes that recompute it, lookup by row, and
 * storage as XML attributes and as files. Rows run from 0, the breve, to 7, the sixty-fourth, each
 * with a normal, dotted and triplet width. Tests start from SetDefaultNoteSpacing, so a field that
 * should stay as it was has a known value to compare with.
 */
#include <gtest/gtest.h>
#include <vector>
#include <cstring>
#include "TempHome.h"
#include "libraries/TNoteSpacing.h"
#include "support/TestDocumentHost.h"

namespace
{
// Leaves out reserved, so comparisons by row cover only the three widths.
std::vector<int> Row (const TNoteSpacing& s, int i) { return { s.rows[i].normal, s.rows[i].dotted, s.rows[i].triplet }; }
using V = std::vector<int>;
} // namespace

TEST (NoteSpacing, DefaultTableIsTruncatedSinglePrecision)
{
    TNoteSpacing s;
    SetDefaultNoteSpacing (s);
    // In every row the dotted width is 40 above the normal one and the triplet width 10 below it.
    const V expected[8] = { { 1056, 1096, 1046 }, { 818, 858, 808 }, { 594, 634, 584 }, { 350, 390, 340 },
                            { 253, 293, 243 },    { 194, 234, 184 }, { 141, 181, 131 }, { 130, 170, 120 } };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (Row (s, i), expected[i]) << i;
        EXPECT_EQ (s.rows[i].reserved, 0);
    }
    EXPECT_EQ (s.graceSpaceAround, 50);
    EXPECT_EQ (s.graceSpaceAfter, 0);
}

TEST (NoteSpacing, ModesAndFactors)
{
    TNoteSpacing s;
    SetDefaultNoteSpacing (s);
    // Values other than the defaults of 50 and 0, so a mode that reset the grace spacing would be
    // noticed.
    s.graceSpaceAround = 77;
    s.graceSpaceAfter = 5;
    ApplyNoteSpacingMode (s, kSpacingNormal, 0.7f);
    // The factor scales the normal width only: 130 * 0.7 = 91, then 91 + 40 = 131 for dotted. The
    // normal 91 and the triplet 81 are both raised to the minimum of 120.
    EXPECT_EQ (Row (s, 7), (V { 120, 131, 120 }));
    ApplyNoteSpacingMode (s, kSpacingFibonacci, 1.0f);
    // Here the steps are 39 and 11, not 40 and 10, so the dotted and triplet figures cannot be
    // derived from the rounded normal width.
    EXPECT_EQ (Row (s, 0), (V { 1482, 1521, 1471 }));
    EXPECT_EQ (Row (s, 6), (V { 120, 150, 120 }));
    ApplyNoteSpacingMode (s, 5, 1.0f); // any other mode is proportional
    EXPECT_EQ (Row (s, 0), (V { 3200, 3240, 3190 }));
    EXPECT_EQ (Row (s, 5), (V { 120, 150, 120 }));
    EXPECT_EQ (s.graceSpaceAround, 77);
    EXPECT_EQ (s.graceSpaceAfter, 5);
}

TEST (NoteSpacing, LookupClampsAndPrefersDotted)
{
    TNoteSpacing s;
    SetDefaultNoteSpacing (s);
    // Rows outside the table use the nearest end: -5 reads row 0 and 12 reads row 7.
    EXPECT_EQ (GetNoteSpacing (s, -5, false, false), 1056);
    EXPECT_EQ (GetNoteSpacing (s, 12, false, false), 130);
    // When both flags are set, dotted wins: 390, not 340.
    EXPECT_EQ (GetNoteSpacing (s, 3, true, true), 390);
    EXPECT_EQ (GetNoteSpacing (s, 3, false, true), 340);
    s.rows[2].normal = -300;
    // Negative widths are returned unchanged; the minimum of 120 is not applied on lookup.
    EXPECT_EQ (GetNoteSpacing (s, 2, false, false), -300);
}

TEST (NoteSpacing, XmlHasTheTwentySixAttributesAndReadsBack)
{
    TNoteSpacing s;
    SetDefaultNoteSpacing (s);
    ApplyNoteSpacingMode (s, kSpacingFibonacci, 1.15f);
    s.graceSpaceAfter = -7;
    juce::XmlElement e ("NoteSpacing");
    WriteNoteSpacing (s, e);
    // Eight rows of three widths plus the two grace values make 26, so reserved is not written.
    ASSERT_EQ (e.getNumAttributes(), 26);
    EXPECT_EQ (e.getAttributeName (0), "BreveNormal");
    EXPECT_EQ (e.getAttributeName (2), "BreveTriplet");
    // Row 7 starts at attribute 7 * 3 = 21, which puts its triplet at 23.
    EXPECT_EQ (e.getAttributeName (23), "SixtyFourthTriplet");
    EXPECT_EQ (e.getAttributeName (24), "graceSpaceAround");
    EXPECT_EQ (e.getAttributeName (25), "graceSpaceAfter");

    TNoteSpacing back {};
    ReadNoteSpacing (back, e);
    // Compares the whole struct, including reserved. That field is not in the XML, so it matches
    // only because both sides hold zero.
    EXPECT_EQ (std::memcmp (&back, &s, sizeof (s)), 0);
}

TEST (NoteSpacing, MissingAttributesKeepValuesAndBigOnesAreCut)
{
    TNoteSpacing s;
    SetDefaultNoteSpacing (s);
    TNoteSpacing before = s;
    juce::XmlElement e ("NoteSpacing");
    e.setAttribute ("QuarterNormal", 500);
    e.setAttribute ("EighthDotted", 70000);
    ReadNoteSpacing (s, e);
    EXPECT_EQ (s.rows[3].normal, 500);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ (s.rows[4].dotted, (int16_t) 70000);
    // Puts the two changed fields back, so the comparison that follows proves that nothing else
    // was touched.
    s.rows[3].normal = before.rows[3].normal;
    s.rows[4].dotted = before.rows[4].dotted;
    EXPECT_EQ (std::memcmp (&before, &s, sizeof (s)), 0);
}

TEST (NoteSpacing, StandAloneFiles)
{
    TempHome home;
    TNoteSpacing s;
    SetDefaultNoteSpacing (s);
    s.rows[1].normal = 999;
    const auto target = home.Folder().getChildFile ("Tight.txt");
    {
        CTestDocumentHost host;
        host.chooseFile = [&] (const CTestDocumentHost::TFileRequest& r) {
            EXPECT_EQ (r.title, "Save Settings As");
            EXPECT_TRUE (r.saving);
            return target;
        };
        SaveNoteSpacingAs (s);
    }
    // The chooser returned Tight.txt, so saving replaces the extension with .xml.
    const auto written = home.Folder().getChildFile ("Tight.xml");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_TRUE (written.loadFileAsString().startsWith ("<?xml"));

    TNoteSpacing back;
    // The default for this field is 818, so the 999 below can only come from the file.
    SetDefaultNoteSpacing (back);
    ASSERT_TRUE (LoadNoteSpacingFile (back, written));
    EXPECT_EQ (back.rows[1].normal, 999);

    // Lower-case root is accepted; other roots and damaged files change nothing.
    const auto lower = home.Folder().getChildFile ("lower.xml");
    lower.replaceWithText ("<notespacing WholeNormal=\"5\"/>");
    EXPECT_TRUE (LoadNoteSpacingFile (back, lower));
    EXPECT_EQ (back.rows[1].normal, 5);
    // Two of these texts carry WholeNormal="1". A reader that applied values before checking the
    // root element or the closing tags would change the 5.
    for (const char* text : { "<Engraver WholeNormal=\"1\"/>", "<NoteSpacing WholeNormal=\"1\"><a>", "" })
    {
        lower.replaceWithText (text);
        EXPECT_FALSE (LoadNoteSpacingFile (back, lower)) << text;
        EXPECT_EQ (back.rows[1].normal, 5);
    }

    // Cancel writes nothing.
    CTestDocumentHost cancel; // its file chooser is cancelled
    const int before = home.Folder().getNumberOfChildFiles (juce::File::findFiles);
    SaveNoteSpacingAs (s);
    EXPECT_EQ (home.Folder().getNumberOfChildFiles (juce::File::findFiles), before);
}
