// Imported lyrics and ending numbers printed into a PDF file through the print job.
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <vector>
#include "../formats/MusicXMLLooksSupport.h"
#include "app/Flags.h"
#include "app/AppGlobals.h"
#include "app/FontSizes.h"
#include "support/PrintToPdf.h"

namespace
{
juce::String RunLooksTool (const juce::StringArray& args) { return RunPdfTool (args); }
} // namespace

// The lyrics and ending numbers printed to PDF through the print job: every syllable is text
// of the PDF, at the size of its font (pdftotext's word box is ascent plus descent high, 0.891 +
// 0.216 of an em in Liberation Serif).
TEST_F (MusicXMLLooksTest, PrintedLyricsAndEndingNumbersHaveTheirFontSizes)
{
    auto s = OpenLooks ("lyrics.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (gDefaultTextFont.index, FindFontIndex (gFontNames, "Liberation Serif", false));
    const juce::File pdf = OutputFile ("musicxml-looks-lyrics.pdf");
    gFlags[kFlagPageImage] = 0;
    ASSERT_TRUE (PrintScoreToPdf (*s, pdf));

    const auto doc = juce::parseXML (RunLooksTool ({ "pdftotext", "-bbox", pdf.getFullPathName(), "-" }));
    ASSERT_NE (doc, nullptr);
    std::map<juce::String, std::vector<double>> sizes; // word: its sizes in points
    std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e) {
        if (e.hasTagName ("word"))
            sizes[e.getAllSubText().trim()].push_back ((e.getDoubleAttribute ("yMax") - e.getDoubleAttribute ("yMin")) / (0.891 + 0.216));
        for (const auto* c : e.getChildIterator())
            walk (*c);
    };
    walk (*doc);
    const double lyric = gPrefs.m_fonts[kFontLyricText].size, ending = gPrefs.m_fonts[kFontEnding].size;
    const char* const syllables[] = { "Sing", "to", "the", "morn", "ing", "light", "glows", "end",
                                      "Hail", "new", "day", "dawn", "bright", "done" };
    for (const char* syllable : syllables)
    {
        ASSERT_EQ (sizes.count (syllable), 1u) << syllable;
        for (double size : sizes[syllable])
            EXPECT_NEAR (size, lyric, 0.2 * lyric) << syllable;
    }
    for (const char* number : { "1", "2" })
    {
        ASSERT_EQ (sizes[number].size(), 1u) << number;
        EXPECT_NEAR (sizes[number][0], ending, 0.2 * ending) << number;
    }
}
