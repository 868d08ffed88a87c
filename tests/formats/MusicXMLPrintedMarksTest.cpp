// What tells a player where they are on a printed page of an imported score: the brackets and
// braces of part groups and keyboards, measure numbers, courtesy time signatures, and black ink
// where the file gives no colour.
#include "support/PrintToPdf.h"
#include "formats/MusicXMLLooksSupport.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "commands/PrintJob.h"
#include "dialogs/CPrintDlg.h"
#include "drawing/CRecordingArtist.h"
#include "formats/WriteMusicXMLFile.h"
#include "items/CBarNumber.h"
#include "platform/CModalSeam.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/PageDrawState.h"
#include "support/ReferenceImage.h"

namespace
{
juce::String RunMarksTool (const juce::StringArray& args)
{
    juce::ChildProcess p;
    if (! p.start (args))
        return {};
    const juce::String out = p.readAllProcessOutput();
    p.waitForProcessToFinish (30000);
    return out;
}
} // namespace

class MusicXMLPrintedMarksTest : public MusicXMLLooksTest
{
protected:
    static juce::File Fixture (const char* name)
    {
        return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/marks").getChildFile (name);
    }

    // The texts drawn as one glyph `code`, in drawing order.
    std::vector<CRecordingArtist::TCall> Glyphs (juce::juce_wchar code) const
    {
        std::vector<CRecordingArtist::TCall> out;
        for (const auto& c : m_calls)
            if (c.text.length() == 1 && c.text[0] == code && c.args.size() >= 2)
                out.push_back (c);
        return out;
    }

    // The whole width of the first page's systems, written for review and compared.
    void ExpectPicture (CScore& s, const juce::Image& page, const char* name)
    {
        CPage* p = s.GetPage (0);
        ASSERT_NE (p, nullptr);
        CLine* first = s.GetLine (p->m_topLine);
        CLine* last = s.GetLine (p->m_topLine + std::max (1, (int) p->m_numLines) - 1);
        ASSERT_TRUE (first != nullptr && last != nullptr);
        const int top = std::max (0, first->GetStaff (0)->GetTopLineY (0) - 110);
        const int bottom = std::min (page.getHeight(), last->GetStaff (last->m_numStaves - 1)->GetBottomLineY (-1) + 150);
        const juce::Image crop = page.getClippedImage ({ 0, top, page.getWidth(), bottom - top }).createCopy();
        const juce::File out = OutputFile (juce::String ("musicxml-marks-") + name + ".png");
        out.deleteFile();
        {
            juce::FileOutputStream stream (out);
            ASSERT_TRUE (stream.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (crop, stream));
        }
        ExpectMatchesReference (crop, out, Fixture ((juce::String (name) + ".png").toRawUTF8()), 48, 200);
    }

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
        const int left = (int) (line->GetStaff (0)->GetLeft() * k);
        auto inkLeftOfStaves = [&] (int screenY) {
            const int y = (int) (screenY * k);
            for (int x = std::max (0, left - 30); x < left - 1; ++x)
                if (printed.getPixelAt (x, y).getBrightness() < 0.5f)
                    return true;
            return false;
        };
        const int violinMiddle = line->GetStaff (0)->GetStaffY (0);
        const int celloMiddle = line->GetStaff (1)->GetStaffY (0);
        const int pianoGap = (line->GetStaff (2)->GetBottomLineY (0) + line->GetStaff (2)->GetTopLineY (1)) / 2;
        const int belowPiano = line->GetStaff (2)->GetBottomLineY (1) + 2 * (int) line->GetStaff (2)->GetSpaceSize (1);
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

// Violin and cello in a bracketed part group, then a two-staff piano.
TEST_F (MusicXMLPrintedMarksTest, APartGroupIsBracketedAndAPianoBraced)
{
    auto s = OpenFile (Fixture ("groups.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 3);
    const juce::Image page = DrawFirstPage (*s);
    CLine* line = s->GetLine (0);
    CStaff* violin = line->GetStaff (0);
    CStaff* cello = line->GetStaff (1);
    CStaff* piano = line->GetStaff (2);

    // the bracket's ends at the violin's top and the cello's bottom, left of the staves
    const auto tops = Glyphs (0xE003), bottoms = Glyphs (0xE004);
    ASSERT_EQ (tops.size(), (size_t) s->GetLineCount());
    ASSERT_EQ (bottoms.size(), (size_t) s->GetLineCount());
    EXPECT_NEAR (tops[0].args[1], violin->GetTopLineY (-1), 2.0);
    EXPECT_GT (bottoms[0].args[1], cello->GetBottomLineY (-1) - 2.0);
    EXPECT_LT (tops[0].args[0], violin->GetLeft());
    EXPECT_LT (bottoms[0].args[1], piano->GetTopLineY (-1));

    // one brace per system, spanning the piano's two staves and no other
    const auto braces = Glyphs (0xE000);
    ASSERT_EQ (braces.size(), (size_t) s->GetLineCount());
    EXPECT_LT (braces[0].args[0], piano->GetLeft());
    EXPECT_NEAR (braces[0].args[1], piano->GetBottomLineY (1), piano->GetSpaceSize (0));
    EXPECT_GT (braces[0].args[1], piano->GetTopLineY (0));
    ExpectPicture (*s, page, "groups");
}

// Printed, then exported and imported again: the part group's bracket and the piano's brace
// are printed both times.
TEST_F (MusicXMLPrintedMarksTest, APrintedPianoWithAPartGroupShowsTheBraceAndTheBracket)
{
    auto s = OpenFile (Fixture ("groups.musicxml"));
    ASSERT_NE (s, nullptr);
    ExpectPrintedBraceAndBracket (*s, "musicxml-marks-groups");

    const juce::File exported = m_dir.getChildFile ("groups-again.musicxml");
    ASSERT_TRUE (WriteMusicXMLFile (s.get(), exported));
    const juce::String text = exported.loadFileAsString();
    EXPECT_TRUE (text.contains ("<group-symbol>bracket</group-symbol>"));
    // the piano's brace is its own two staves', not a group of parts
    EXPECT_FALSE (text.contains ("<group-symbol>brace</group-symbol>"));
    s.reset();
    ClearScoreGlobals();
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
    ASSERT_TRUE (WriteMusicXMLFile (s.get(), exported));
    EXPECT_TRUE (exported.loadFileAsString().contains ("<measure-numbering>system</measure-numbering>"));
    s.reset();
    auto again = OpenFile (exported);
    ASSERT_NE (again, nullptr);
    const juce::File pdf2 = PrintToPdf (*again, "musicxml-marks-numbers-again.pdf");
    EXPECT_EQ (numbersIn (RunMarksTool ({ "pdftotext", pdf2.getFullPathName(), "-" })), "1 5 9");
}

TEST_F (MusicXMLPrintedMarksTest, NumberingValuesOfTheFile)
{
    struct Case
    {
        const char* value;
        int type; // -1: no item
    };
    const Case cases[] = { { "system", 1 }, { "measure", 2 }, { "none", 3 }, { "sometimes", -1 }, { "", -1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.value);
        const juce::String print = juce::String ("<print><measure-numbering>") + c.value + "</measure-numbering></print>";
        auto s = OpenFile (Write ("n.musicxml", OnePart (FourQuarters (1, print) + FourQuarters (2, {}))));
        ASSERT_NE (s, nullptr);
        const CBarNumber* item = CBarNumber::GetRulingItem (s->GetBar (0), true);
        if (c.type < 0)
        {
            EXPECT_EQ (item, nullptr);
            continue;
        }
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->GetSubType(), c.type);
        EXPECT_EQ (CBarNumber::GetRulingItem (s->GetBar (1), true), nullptr);
    }
}

// 4/4 on the first two systems, 3/4 from the third: the time signature stands at the start, as a
// courtesy at the end of the second system and at the change, and nowhere else.
TEST_F (MusicXMLPrintedMarksTest, TimeSignaturesAtTheStartTheChangeAndItsCourtesyOnly)
{
    auto s = OpenFile (Fixture ("numbers.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 3);
    const juce::Image page = DrawFirstPage (*s);
    // time signature digits: 4 (U+E084) and 3 (U+E083), one of each per drawn signature
    const auto fours = Glyphs (0xE084), threes = Glyphs (0xE083);
    ASSERT_EQ (threes.size(), 2u) << "3/4 as a courtesy and at the change";
    ASSERT_EQ (fours.size(), 4u) << "4/4 once, at the start, and the lower figures of 3/4";
    CLine* second = s->GetLine (1);
    CLine* third = s->GetLine (2);
    const CBar* endOfSecond = s->GetBar (7);
    EXPECT_GE (threes[0].args[0], endOfSecond->GetRight());
    EXPECT_NEAR (threes[0].args[1], second->GetStaff (0)->GetStaffY (0), second->GetStaff (0)->GetSpaceSize (0) * 2);
    EXPECT_NEAR (threes[1].args[1], third->GetStaff (0)->GetStaffY (0), third->GetStaff (0)->GetSpaceSize (0) * 2);
    ExpectPicture (*s, page, "numbers");
}

// Two voices without colour attributes: notes, beams and lyrics print black.
TEST_F (MusicXMLPrintedMarksTest, VoicesWithoutColoursPrintBlack)
{
    auto s = OpenFile (Fixture ("voices.musicxml"));
    ASSERT_NE (s, nullptr);
    EXPECT_FALSE (s->m_bShowVoiceColors);
    const juce::Image page = DrawFirstPage (*s);
    int inked = 0, coloured = 0;
    for (int y = 0; y < page.getHeight(); ++y)
        for (int x = 0; x < page.getWidth(); ++x)
        {
            const auto c = page.getPixelAt (x, y);
            if (c.getBrightness() < 0.8f)
                ++inked;
            if (std::abs ((int) c.getBlue() - (int) c.getRed()) > 40 || std::abs ((int) c.getGreen() - (int) c.getRed()) > 40)
                ++coloured;
        }
    EXPECT_GT (inked, 1000);
    EXPECT_EQ (coloured, 0);
    ExpectPicture (*s, page, "voices");
}
