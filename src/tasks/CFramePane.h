#pragma once
#include "controls/CPane.h"

class CGuitarFrame;
class CScoreTask;

// The large picture of a chord frame in "Edit Chord": clicks on it place dots, open and
// muted strings, barre marks and fingering. Strings and frets are 20 pixels apart; the grid
// is centred. The frame is edited in place. Message thread.
class CFramePane : public CPane
{
public:
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    // One click at pane point (x, y); shift marks a barre.
    void Click (int x, int y, bool shift);
    // Grid position and fingering boxes for the current size and frame.
    void Layout();
    // Columns drawn: the frame's string count, never more than its arrays hold.
    int NumColumns() const;

    CGuitarFrame* m_pFrame = nullptr;
    CScoreTask* m_pTask = nullptr;
    int m_gridX = 0;   // x of the leftmost string
    int m_gridY = 0;   // y of the bottom fret line
    juce::Rectangle<int> m_fingerRects[16];

private:
    void Changed();
};
