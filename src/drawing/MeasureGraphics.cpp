/*
 * Lends an artist that has no context a shared one, on a 1x1 image, for the life of a TMeasuring,
 * then sets its context back to null.
 */
#include "drawing/MeasureGraphics.h"
#include "drawing/CArtist.h"

juce::Graphics* GetMeasureGraphics()
{
    static juce::Image image (juce::Image::ARGB, 1, 1, true);
    static juce::Graphics g (image);
    return &g;
}

TMeasuring::TMeasuring (CArtist* measuring) : artist (measuring), saved (measuring != nullptr ? measuring->GetGraphics() : nullptr)
{
    if (artist != nullptr && saved == nullptr)
        artist->SetGraphics (GetMeasureGraphics());
}

TMeasuring::~TMeasuring()
{
    if (artist != nullptr && saved == nullptr)
        artist->SetGraphics (nullptr);
}
