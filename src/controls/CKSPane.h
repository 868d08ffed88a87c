#pragma once
#include <cstdint>
#include "controls/CPane.h"

// One key signature drawn on a treble staff, by its key choice code: 0 C, 1-7 flats, 8 no key
// (an empty staff), 9-15 sharps. A click goes to the parent, which decides what it means.
// Message thread only.
class CKSPane : public CPane
{
public:
    CKSPane();
    void SetKey (int code);
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool m_bSelected = false;
    int32_t m_keyCode = 0;
    int32_t m_spaceSize = 10;  // staff space in pixels
    int16_t m_musicFont = -1;  // music font to paint with; -1 the current one
};

// "C Major/A Minor" for a key choice code, spelled in the preferences' note-name style;
// "No Key" for code 8.
juce::String GetKeyName (int code);
