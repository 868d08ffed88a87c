#pragma once
#include "controls/CPane.h"

// A two-channel level meter over 60 dB: coloured zones, a clip lamp per channel at full scale,
// a bar per channel. It only draws the two levels its strip gives it.
class CVUMeter : public CPane
{
public:
    CVUMeter();
    void paint (juce::Graphics& g) override;
    // Stores both levels; repaints and answers true only when one of them changed.
    bool SetLevels (float left, float right);

    // A level in decibels (-60 at or below 0.001) and the bar's fraction of its span.
    static float ToDecibels (float level);
    static float BarFraction (float level);
    // The top zone a full-scale level lights: 10 pixels on short meters, else 0.078125 of the height.
    static float ClipZone (int height) { return height < 128 ? 10.0f : 0.078125f * (float) height; }

    float m_levelL = 0.0f;
    float m_levelR = 0.0f;
};
