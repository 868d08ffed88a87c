#pragma once
#include "controls/CDialog.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

// Asks for a measure number (as the page prints it, a pickup 0) or a page number of the shown
// score. The result counts the field's range from 1 (the lowest number 1), 0 when cancelled.
class CGotoDlg : public CDialog
{
public:
    explicit CGotoDlg (bool bar);

    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    // What Done ends the dialog with: the typed number, clamped to the field's range, counted
    // from its lowest number as 1.
    int DoneResult();

    // Runs the dialog beside the transport bar and moves the cursor and the score view to the
    // chosen measure (bar) or to the first measure of the chosen page. Nothing without a score.
    static void GoTo (bool bar);

    CNumeric m_number;
    int m_lowest = 1; // the number of the first measure or page
    bool m_bBar;
    CLabel m_caption;
};
