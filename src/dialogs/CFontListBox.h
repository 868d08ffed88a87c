#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CLookAndFeel.h"

// The drop-down list of gFontNames under a font button: row i is font index i. Run runs it as
// a short modal loop (through the modal seam) and answers the chosen index, -1 when dismissed.
// Message thread.
class CFontListBox : public juce::ListBox, public juce::ListBoxModel
{
public:
    CFontListBox();
    ~CFontListBox() override;

    // Shows the list under `button` in `host` (the button's parent when null; height pixels, less
    // when the host ends sooner), the current font selected and scrolled to, and runs it; the chosen font index or -1. The button's toggle
    // state is cleared after.
    static int Run (juce::Button& button, int current, int height, juce::Component* host = nullptr);
    // The height of a list that fills the button's parent below the button in whole rows of
    // 16 pixels (at least one row).
    static int HeightBelow (const juce::Component& button);

    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;
    int getNumRows() override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    CScroLLBarLF m_scrollBarLF;
    bool m_bClickedOutside = false;
};
