#pragma once
#include "controls/CPane.h"

// A ruler beside the page view, horizontal or vertical, with a mark that follows the mouse.
// A shell for now: it paints its strip and the mark; the scale comes with the page view.
class CRuler : public CPane
{
public:
    explicit CRuler (bool horizontal);
    void paint (juce::Graphics& g) override;
    // Moves the mark to `pos` pixels along the ruler.
    void SetMark (int pos);
    int GetMark() const { return m_mark; }
    bool IsHorizontal() const { return m_bHorizontal; }

private:
    bool m_bHorizontal;
    int m_mark = -1;
};
