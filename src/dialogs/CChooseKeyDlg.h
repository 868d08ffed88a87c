#pragma once
#include "controls/CDialog.h"
#include "controls/CKSPane.h"

// "Choose Key": the sixteen key choice codes as pictures in two rows of eight, each named
// below; a click, Done or Return chooses, the arrow keys move the choice. Message thread only.
class CChooseKeyDlg : public CDialog
{
public:
    static constexpr int kNumCells = 16;

    CChooseKeyDlg();
    void Init (int code);
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key) override;

    int m_choice = 0;
    CKSPane m_cells[kNumCells];
};

// Runs the picker pointing at a screen point with `code` chosen; the chosen code, or -1 when
// it ended without a choice.
int RunChooseKeyDlg (juce::Point<int> screenPoint, int code);
