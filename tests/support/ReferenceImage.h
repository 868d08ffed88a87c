// Comparison of a drawn picture with a reviewed reference PNG under tests/fixtures.
#pragma once
#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

// Pixels whose colour differs by more than `tolerance` in some channel.
inline int CountDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                ++count;
        }
    return count;
}

// `image` has been written to `output` for review; the reference must exist, be the same size
// and differ in at most maxDifferent pixels by more than `tolerance`. With KESTRUNE_REGEN_FIXTURES
// set the picture replaces the reference instead (review it before committing).
inline void ExpectMatchesReference (const juce::Image& image, const juce::File& output, const juce::File& referenceFile,
                                    int tolerance, int maxDifferent)
{
    if (std::getenv ("KESTRUNE_REGEN_FIXTURES") != nullptr)
    {
        referenceFile.deleteFile();
        juce::FileOutputStream stream (referenceFile);
        ASSERT_TRUE (stream.openedOk()) << referenceFile.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        return;
    }
    ASSERT_TRUE (referenceFile.existsAsFile()) << "review " << output.getFullPathName() << " and commit it as "
                                               << referenceFile.getFullPathName();
    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);
    ASSERT_TRUE (reference.isValid());
    ASSERT_EQ (reference.getBounds(), image.getBounds());
    EXPECT_LE (CountDifferentPixels (image, reference, tolerance), maxDifferent)
        << "compare " << output.getFullPathName() << " with the reference";
}
