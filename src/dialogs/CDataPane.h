#pragma once
#include "controls/CPane.h"

class CNumeric;

// The hairpin dialog's value curve: seven levels (the contents of the dialog's seven fields)
// as bars with handles that can be dragged, or a stroke drawn over the pane that the handles
// under it follow on release (with Shift at the press: the straight line from the stroke's
// leftmost to its rightmost point). Message thread.
class CDataPane : public CPane
{
public:
    static constexpr int kColumns = 1024;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The mouse steps in pane pixels; x is kept to the pane's columns.
    void Press (juce::Point<int> p, bool shift);
    void DragTo (juce::Point<int> p);
    void Release();

    // Row of level 0.
    int Y0() const { return getHeight() - 10; }
    // Handle i (0-6) at its field's level.
    juce::Rectangle<int> HandleRect (int i) const;
    int Level (int i) const;

    CNumeric* m_fields[7] = {};
    juce::Rectangle<int> m_handles[7];
    int m_grabbed = -1;
    bool m_bDrawing = false;
    bool m_bShift = false;
    juce::Point<int> m_press, m_left, m_right, m_last, m_current;
    int m_columns[kColumns] = {}; // stroke y per column; 0 nothing drawn

private:
    juce::Point<int> Clamped (juce::Point<int> p) const;
    static int LineY (juce::Point<int> a, juce::Point<int> b, int x);
};
