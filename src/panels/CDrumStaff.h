#pragma once
#include "controls/CColorListener.h"
#include "controls/CPane.h"

// The 48 drum-map entries of the current percussion track side by side on a staff, 24 pixels
// apart: a click makes an entry current, a vertical drag moves its staff position (one
// "Edit Track" step per drag gesture).
class CDrumStaff : public CPane, public CColorListener
{
public:
    static constexpr int kWidth = 1176;
    static constexpr int kHeight = 100;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void ThemeChanged() override { repaint(); }

    // The entry under x, -1 for none.
    static int EntryAt (int x);
    // The staff position a drag to y gives on a staff of this height.
    static int StaffPosAt (int y, int height);

    bool m_bFirstDrag = false;
};
