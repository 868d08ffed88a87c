#pragma once
#include "controls/CPane.h"

class CScoreView;

// The fixed left edge of the page view in scroll mode: the start of the first system (names,
// brackets, clefs, key and meter) stays in view while the music scrolls under it, with the
// staff lines running on to its right. A double click selects the track of the staff under it.
class CLinearEdge : public CPane
{
public:
    explicit CLinearEdge (CScoreView& view) : m_view (view) {}

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // The track (staff of the first system) and sub-staff at y of the edge; false when none.
    bool StaffAt (int y, int& track, int& subStaff) const;

private:
    CScoreView& m_view;
};

// The bar-number strip above the page view in scroll mode, following the view's scrolling.
class CLinearHeader : public CPane
{
public:
    explicit CLinearHeader (CScoreView& view) : m_view (view) {}

    void paint (juce::Graphics& g) override;

private:
    CScoreView& m_view;
};
