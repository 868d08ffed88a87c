#pragma once
#include "controls/CFontCharBtn.h"

// The quantize button: a "Q" beside the note value of the quantize setting.
class CQuantizeBtn : public CFontCharBtn
{
public:
    void DrawGlyph (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    // The music-font code point of a quantize value, a duration index (0 double whole ... 8
    // the 128th note).
    static int NoteGlyph (int quantizeIndex);
};
