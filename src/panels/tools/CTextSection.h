#pragma once
#include "controls/CSectionPane.h"

// The "Text Type" list of the Text page: six rows (measure, system, rehearsal, page,
// expression, part-extraction text); a click on a row chooses what the pencil's text tool
// inserts. Message thread only.
class CTextSection : public CSectionPane
{
public:
    static constexpr int kRows = 6, kFirstRowY = 28, kRowStep = 25, kRowHeight = 21;

    CTextSection();
    // The row under a local point; -1 outside the rows (the gaps between them included).
    int RowAt (juce::Point<int> p) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    int32_t m_selRow = 0;
};
