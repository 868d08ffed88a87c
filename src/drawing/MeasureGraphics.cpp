#include "drawing/MeasureGraphics.h"
#include "drawing/CArtist.h"

juce::Graphics* GetMeasureGraphics()
{
    static juce::Image image (juce::Image::ARGB, 1, 1, true);
    static juce::Graphics g (image);
    return &g;
}

TMeasuring::TMeasuring() : saved (gArtist != nullptr ? gArtist->GetGraphics() : nullptr)
{
    if (gArtist != nullptr && saved == nullptr)
        gArtist->SetGraphics (GetMeasureGraphics());
}

TMeasuring::~TMeasuring()
{
    if (gArtist != nullptr && saved == nullptr)
        gArtist->SetGraphics (nullptr);
}
