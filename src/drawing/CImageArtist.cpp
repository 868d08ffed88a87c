/*
 * Gives the drawing code an in-memory ARGB image to paint on, at least one pixel each way, and can
 * write an image out as PNG.
 */
#include "drawing/CImageArtist.h"
#include <algorithm>

CImageArtist::CImageArtist (int width, int height, juce::Colour background)
    : m_image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true)
{
    m_image.clear (m_image.getBounds(), background);
    m_context = std::make_unique<juce::Graphics> (m_image);
    m_context->setColour (juce::Colours::black);
    SetGraphics (m_context.get());
}

CImageArtist::~CImageArtist()
{
    // Detached first, so the base never holds a pointer to a destroyed context.
    SetGraphics (nullptr);
    m_context.reset();
}

bool CImageArtist::SavePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to an existing file, so old contents must go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}
