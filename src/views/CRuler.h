#pragma once
#include "controls/CPane.h"

// A ruler beside the page view, horizontal (along the top) or vertical (along the left): the
// page measured in inches (16 steps) or centimetres (8 steps) from each visible page's corner,
// and a mark that follows the pointer. Message thread only.
class CRuler : public CPane
{
public:
    explicit CRuler (bool horizontal);
    void paint (juce::Graphics& g) override;
    // Moves the mark to `pos` pixels along the ruler (the mark line lies at pos + thickness + 3);
    // -1 hides it. Repaints only when it changed.
    void SetMark (int pos);
    int GetMark() const { return m_mark; }

    // Length in pixels of the minor mark j (1 .. steps - 1) of a unit of 16 (inches) or 8
    // (centimetres) steps.
    static int MarkLength (int j, bool centimetres);

private:
    // One page's scale from `origin` (pixels along the ruler), `length` pixels long.
    void DrawScale (juce::Graphics& g, int origin, int length, float step, bool centimetres, int thickness) const;

    bool m_bHorizontal;
    int m_mark = -1;
};
