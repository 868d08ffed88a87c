#pragma once
#include "controls/CPane.h"

class CBusComponent;

// The four insert slots at the top of a mixer strip, one 13-pixel row each: a lamp (bypass)
// and the effect's name (a click opens the insert menu, a double click the effect's window).
// In MIDI mode it shows the track's device and port instead. Its parent is the strip.
class CEffectsPane : public CPane
{
public:
    static constexpr int kRowHeight = 13;
    static constexpr int kLampRight = 12;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    // The slot whose row holds y, else -1.
    static int SlotAt (int y);

private:
    CBusComponent* Strip() const;
};

// The slot of a single click on an insert name waiting for its menu.
extern int gInsertSlot;
