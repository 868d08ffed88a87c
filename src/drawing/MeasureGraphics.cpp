#include "drawing/MeasureGraphics.h"

juce::Graphics* GetMeasureGraphics()
{
    static juce::Image image (juce::Image::ARGB, 1, 1, true);
    static juce::Graphics g (image);
    return &g;
}
