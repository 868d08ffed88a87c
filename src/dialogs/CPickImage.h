#pragma once
#include "app/CStdArray.h"
#include "controls/CButton.h"
#include "dialogs/CPopover.h"

// "Choose Track Image": a grid of the instrument pictures (each distinct picture once, by the
// instrument table row that first uses it) and "None". Done, Return or a double click end
// the run with 1, Cancel and Escape with 0. Message thread only.
class CPickImage : public CPopover
{
public:
    class CImagePane : public CPane
    {
    public:
        static constexpr int kCell = 60;
        // Cell k of the grid; the "None" cell follows the pictures of the eighth row.
        static juce::Rectangle<int> CellBounds (int k) { return { 2 + kCell * (k % 10), 2 + kCell * (k / 10), kCell, kCell }; }
        static juce::Rectangle<int> NoneBounds();

        void paint (juce::Graphics& g) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        int32_t m_selectedRow = -1; // instrument table row, -1 "None"
        CPickImage* m_pOwner = nullptr;
    };

    explicit CPickImage (int currentRow);

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* b) override;

    CImagePane m_pane;
    CButton m_doneBtn, m_cancelBtn;
};

// The rows of the offered pictures, in grid order (rebuilt by each chooser).
extern CStdArray<int> gTrackImageRows;

// Runs the chooser at a screen point: -1 cancelled, 0 "None", n > 0 for table row n - 1.
int RunPickImage (int currentRow, juce::Point<int> screenPoint);

// The picture drawn centred in a w x h cell at (x, y) with a soft shadow.
void DrawImageWithShadow (juce::Graphics& g, const juce::Image& picture, int x, int y, int w, int h);
