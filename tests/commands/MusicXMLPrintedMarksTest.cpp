// The marks of imported scores printed into a PDF file through the print dialog: part-group
// brackets, piano braces and measure numbers.
#include <gtest/gtest.h>
#include "../formats/MusicXMLPrintedMarksFixture.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "support/PrintToPdf.h"

namespace
{
juce::String RunMarksTool (const juce::StringArray& args) { return RunPdfTool (args); }
} // namespace

class MusicXMLPrintedMarksTest : public MusicXMLPrintedMarksFixture
{
protected:
    // Printed to PDF and rasterised: ink left of the staves' start, from the violin's top line
    // down to the piano's lower staff (the bracket and the brace). Screen positions at zoom 100
    // are scaled to the printed page.
    void ExpectPrintedBraceAndBracket (CScore& s, const juce::String& name)
    {
        const juce::File pdf = PrintToPdf (s, (name + ".pdf").toRawUTF8());
        ASSERT_TRUE (pdf.existsAsFile());
        const juce::File prefix = OutputFile (name + "-pdf");
        OutputFile (name + "-pdf.png").deleteFile();
        RunMarksTool ({ "pdftoppm", "-r", "72", "-png", "-singlefile", pdf.getFullPathName(), prefix.getFullPathName() });
        const juce::Image printed = juce::ImageFileFormat::loadFrom (OutputFile (name + "-pdf.png"));
        ASSERT_TRUE (printed.isValid());
        DrawFirstPage (s);
        ASSERT_EQ (s.GetNumTracks(), 3);
        const double k = (double) printed.getWidth() / s.GetScreenPageWidth();
        CLine* line = s.GetLine (0);
        const CPage* page = line->GetPage();
        const int left = (int) (line->GetStaff (0)->GetLeft (page) * k);
        auto inkLeftOfStaves = [&] (int screenY) {
            const int y = (int) (screenY * k);
            for (int x = std::max (0, left - 30); x < left - 1; ++x)
                if (printed.getPixelAt (x, y).getBrightness() < 0.5f)
                    return true;
            return false;
        };
        const int violinMiddle = line->GetStaff (0)->GetStaffY (page, 0);
        const int celloMiddle = line->GetStaff (1)->GetStaffY (page, 0);
        const int pianoGap = (line->GetStaff (2)->GetBottomLineY (page, 0) + line->GetStaff (2)->GetTopLineY (page, 1)) / 2;
        const int belowPiano = line->GetStaff (2)->GetBottomLineY (page, 1) + 2 * (int) line->GetStaff (2)->GetSpaceSize (&s, 1);
        EXPECT_TRUE (inkLeftOfStaves (violinMiddle)) << "bracket at the violin";
        EXPECT_TRUE (inkLeftOfStaves (celloMiddle)) << "bracket at the cello";
        EXPECT_TRUE (inkLeftOfStaves (pianoGap)) << "brace between the piano's staves";
        EXPECT_FALSE (inkLeftOfStaves (belowPiano)) << "nothing under the system";
    }

    // Prints every page of the score to a PDF through the print dialog's road.
    juce::File PrintToPdf (CScore& s, const char* name)
    {
        const juce::File pdf = OutputFile (name);
        EXPECT_TRUE (PrintScoreToPdf (s, pdf));
        return pdf;
    }
};

// Printed, then exported and imported again: the part group's bracket and the piano's brace
// are printed both times.
TEST_F (MusicXMLPrintedMarksTest, APrintedPianoWithAPartGroupShowsTheBraceAndTheBracket)
{
    auto s = OpenFile (Fixture ("groups.musicxml"));
    ASSERT_NE (s, nullptr);
    ExpectPrintedBraceAndBracket (*s, "musicxml-marks-groups");

    const juce::File exported = m_dir.getChildFile ("groups-again.musicxml");
    ASSERT_TRUE (WriteMusicXMLFile (s.get(), gArtist, exported));
    const juce::String text = exported.loadFileAsString();
    EXPECT_TRUE (text.contains ("<group-symbol>bracket</group-symbol>"));
    // the piano's brace is its own two staves', not a group of parts
    EXPECT_FALSE (text.contains ("<group-symbol>brace</group-symbol>"));
    s.reset();
    gActiveScore = gMainScore = nullptr;
    auto again = OpenFile (exported);
    ASSERT_NE (again, nullptr);
    ExpectPrintedBraceAndBracket (*again, "musicxml-marks-groups-again");
}

// A numbering of the system starts: 1, 5 and 9 on a page of three systems, also after an export
// and a new import.
TEST_F (MusicXMLPrintedMarksTest, SystemNumberingPrintsTheNumbersOfTheSystemStarts)
{
    auto s = OpenFile (Fixture ("numbers.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 10);
    ASSERT_EQ (s->GetLineCount(), 3);
    const CBarNumber* item = CBarNumber::GetRulingItem (s->GetBar (0), true);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->GetSubType(), 1);
    EXPECT_NE (s->GetTrack (0)->m_staffFlags & CTrack::kDrawBarNumbers, 0);
    auto numbersIn = [] (const juce::String& text) {
        juce::StringArray found;
        for (auto line : juce::StringArray::fromLines (text))
            if (line.trim().containsOnly ("0123456789") && line.trim().isNotEmpty())
                found.add (line.trim());
        return found.joinIntoString (" ");
    };
    const juce::File pdf = PrintToPdf (*s, "musicxml-marks-numbers.pdf");
    EXPECT_EQ (numbersIn (RunMarksTool ({ "pdftotext", pdf.getFullPathName(), "-" })), "1 5 9");

    const juce::File exported = m_dir.getChildFile ("numbers-again.musicxml");
    ASSERT_TRUE (WriteMusicXMLFile (s.get(), gArtist, exported));
    EXPECT_TRUE (exported.loadFileAsString().contains ("<measure-numbering>system</measure-numbering>"));
    s.reset();
    auto again = OpenFile (exported);
    ASSERT_NE (again, nullptr);
    const juce::File pdf2 = PrintToPdf (*again, "musicxml-marks-numbers-again.pdf");
    EXPECT_EQ (numbersIn (RunMarksTool ({ "pdftotext", pdf2.getFullPathName(), "-" })), "1 5 9");
}
