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

// Long tempo words printed to PDF: the metronome's parenthesis stands after their last letter on
// paper (the view's whole-pixel font sizes measure such words short), and a tempo mark of the
// next measure keeps clear of words that reach over it.
TEST_F (MusicXMLLooksTest, PrintedTempoWordsKeepClearOfTheirMetronomeAndTheNextMark)
{
    auto s = OpenLooks ("tempo-words-print.musicxml");
    ASSERT_NE (s, nullptr);
    const juce::File pdf = OutputFile ("musicxml-looks-tempo-words.pdf");
    gFlags[kFlagPageImage] = 0;
    ASSERT_TRUE (PrintScoreToPdf (*s, pdf));
    const auto doc = juce::parseXML (RunLooksTool ({ "pdftotext", "-bbox", pdf.getFullPathName(), "-" }));
    ASSERT_NE (doc, nullptr);
    std::vector<std::pair<juce::String, juce::Rectangle<double>>> words;
    std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e) {
        // texts only: the music font's glyphs (private-use characters) stand on staff lines
        const juce::String t = e.getAllSubText().trim();
        if (e.hasTagName ("word") && t.isNotEmpty() && t.getLastCharacter() < 0xE000 && t[0] < 0xE000)
        {
            const double x = e.getDoubleAttribute ("xMin"), y = e.getDoubleAttribute ("yMin");
            words.push_back ({ t, { x, y, e.getDoubleAttribute ("xMax") - x, e.getDoubleAttribute ("yMax") - y } });
        }
        for (const auto* c : e.getChildIterator())
            walk (*c);
    };
    walk (*doc);
    const auto find = [&words] (const char* text) {
        std::vector<juce::Rectangle<double>> found;
        for (const auto& [t, box] : words)
            if (t == text)
                found.push_back (box);
        return found;
    };
    const auto large = find ("large"), paren = find ("("), plus = find ("Plus");
    ASSERT_EQ (large.size(), 1u);
    ASSERT_EQ (paren.size(), 1u);
    ASSERT_EQ (plus.size(), 1u);
    EXPECT_GE (paren[0].getX(), large[0].getRight()) << "the parenthesis on the last letter";
    EXPECT_LT (paren[0].getX(), large[0].getRight() + 8.0) << "beside the words";
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j)
            EXPECT_FALSE (words[i].second.reduced (0.5).intersects (words[j].second.reduced (0.5)))
                << words[i].first << " on " << words[j].first;
}
