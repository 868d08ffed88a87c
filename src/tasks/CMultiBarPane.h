#pragma once
#include "controls/CPane.h"

struct TMultiBarParams;

// The live preview of the multi-measure rest dialog: a five-line staff between two barlines
// with the rest bar as the dialog's settings draw it (fill, style, end caps), its count and
// its range of measure numbers. Message thread.
class CMultiBarPane : public CPane
{
public:
    static constexpr int kWidth = 220, kHeight = 100;
    void paint (juce::Graphics& g) override;

    // The range text: the first and last measure numbers the rest covers.
    juce::String GetRangeText() const;

    const TMultiBarParams* m_pParams = nullptr;
};
