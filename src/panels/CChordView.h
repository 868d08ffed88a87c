#pragma once
#include <vector>
#include "controls/CPane.h"

// The Chords page's grid of the library's voicings of the current chord (4 columns, 5 rows):
// the chosen cell's voicing becomes the current chord symbol gCurChordFrame. Also holds the
// identity of the current chord. Message thread only.
class CChordView : public CPane, public juce::DragAndDropContainer, public juce::DragAndDropTarget
{
public:
    static constexpr int kMaxMatches = 8192;

    // Finds the library's voicings of the current chord and copies the chosen one into
    // gCurChordFrame (the chord's default frame when there is none). With bAddIfMissing a chord
    // without any voicing gets its default frame added to the library, chosen.
    void Refill (bool bAddIfMissing);
    // Cell i (0-19) in local pixels.
    juce::Rectangle<int> CellRect (int i) const;
    // The cell under a local point, -1 outside the grid.
    int CellAt (juce::Point<int> p) const;
    // "Edit Chord" on library voicing `index`, pointing at a cell; a changed voicing becomes
    // the user's and the user chord file is written. A negative index does nothing.
    void EditFrame (int index, const juce::Rectangle<int>& cell);
    // "Edit Chord" on a new frame of the current chord for an empty cell; confirmed, the frame
    // is added to the library (and the user chord file) as the chosen voicing.
    void AddFrameAt (int cell);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    // 11 pixels from the press, the chosen voicing is dragged ("FrameDrop"): onto a page to be
    // inserted there, or onto another cell of this grid to go before that voicing.
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    int32_t m_cellSize = 50; // pixels
    int32_t m_columns = 4;
    int32_t m_selIndex = 0;   // chosen position among the matches; may be an empty cell; -1 none
    int32_t m_numMatches = 0;
    int32_t m_tuning = 0, m_root = 0, m_suffix = 0, m_bass = 0; // the current chord
    std::vector<int> m_matches; // library indices of the voicings, in library order
};
