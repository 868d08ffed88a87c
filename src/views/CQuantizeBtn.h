#pragma once
#include "controls/CFontCharBtn.h"

// The quantize button: a "Q" beside the note value of the quantize setting.
class CQuantizeBtn : public CFontCharBtn
{
public:
    void DrawGlyph (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    // The music-font code point of a quantize value index (0 whole note ... 8 and above the
    // smallest value).
    static int NoteGlyph (int quantizeIndex);
};
