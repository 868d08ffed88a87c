// The engraved pages printed into a PDF file through the print dialog match the screen.
#include <gtest/gtest.h>
#include "../score/EngravedPagesFixture.h"
#include "drawing/CArtist.h"
#include "support/PrintToPdf.h"
#include "commands/CurrentRecords.h"

namespace
{
juce::String RunTool (const juce::StringArray& args) { return RunPdfTool (args); }
} // namespace

// The printed page, rasterised at 75 dpi, is the screen's page at zoom 100 brought to the same
// size; its text is real text.
TEST_F (EngravedPages, PrintedPdfMatchesTheScreen)
{
    CScore s;
    gActiveScore = &s;
    ASSERT_EQ (s.Open (FixtureFile (kFixture), gArtist, {}), 0);
    const auto screen = DrawPages (s, "print-screen-");
    ASSERT_EQ ((int) screen.size(), 1);

    const juce::File pdf = OutputFile ("engraved-pages.pdf");
    ASSERT_TRUE (PrintScoreToPdf (s, pdf));

    EXPECT_TRUE (RunTool ({ "pdftotext", pdf.getFullPathName(), "-" }).contains ("Engraved Pages"));

    const juce::File prefix = OutputFile ("print-pdf");
    RunTool ({ "pdftoppm", "-r", "75", "-png", "-singlefile", pdf.getFullPathName(), prefix.getFullPathName() });
    const auto printed = juce::ImageFileFormat::loadFrom (OutputFile ("print-pdf.png"));
    ASSERT_TRUE (printed.isValid());
    const auto scaled = screen[0].rescaled (printed.getWidth(), printed.getHeight(), juce::Graphics::highResamplingQuality);
    {
        juce::FileOutputStream out (OutputFile ("print-screen-scaled.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (scaled, out);
    }
    // Differing pixels in red over the printed page, for review.
    juce::Image diff = printed.convertedToFormat (juce::Image::ARGB);
    for (int y = 0; y < diff.getHeight(); ++y)
        for (int x = 0; x < diff.getWidth(); ++x)
        {
            const auto p = printed.getPixelAt (x, y), q = scaled.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > 96 || std::abs (p.getGreen() - q.getGreen()) > 96
                || std::abs (p.getBlue() - q.getBlue()) > 96)
                diff.setPixelAt (x, y, juce::Colours::red);
        }
    {
        const juce::File f = OutputFile ("print-diff.png");
        f.deleteFile();
        juce::FileOutputStream out (f);
        juce::PNGImageFormat().writeImageToStream (diff, out);
    }
    // Lines are thinner on screen than on paper, so the two are compared by the ink in blocks
    // of 4 x 4 pixels (a twentieth of an inch): a block differs when its mean darkness differs
    // by more than a quarter.
    int inked = 0, differing = 0;
    for (int by = 0; by + 4 <= printed.getHeight(); by += 4)
        for (int bx = 0; bx + 4 <= printed.getWidth(); bx += 4)
        {
            float p = 0.0f, q = 0.0f;
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x)
                {
                    p += 1.0f - printed.getPixelAt (x, y).getBrightness();
                    q += 1.0f - scaled.getPixelAt (x, y).getBrightness();
                }
            inked += q / 16.0f > 0.25f ? 1 : 0;
            differing += std::abs (p - q) / 16.0f > 0.25f ? 1 : 0;
        }
    ASSERT_GT (inked, 500);
    EXPECT_LE (differing, inked / 10) << "compare " << prefix.getFullPathName() << ".png with print-screen-scaled.png";
}
