#pragma once
#include <memory>
#include "drawing/CArtist.h"

// An artist drawing into its own ARGB image; needs no display. For tests, benchmarks
// and page images.
class CImageArtist : public CArtist
{
public:
    // The image starts filled with `background`; width and height at least 1.
    CImageArtist (int width, int height, juce::Colour background = juce::Colours::white);
    ~CImageArtist() override;

    juce::Image& GetImage() { return m_image; }
    // Writes the image as PNG; false when the file cannot be written.
    bool SavePng (const juce::File& file) const { return SavePng (m_image, file); }
    // Writes any image as PNG, replacing the file; false when it cannot be written.
    static bool SavePng (const juce::Image& image, const juce::File& file);

private:
    juce::Image m_image;
    std::unique_ptr<juce::Graphics> m_context;
};
