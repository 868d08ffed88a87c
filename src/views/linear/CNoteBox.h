#pragma once
#include "controls/CFontCharBtn.h"
#include "panels/tools/CToolBox.h"
#include "panels/tools/TToolState.h"

// The info bar's "Notes" strip: eight note values, three dot counts, tuplet, grace note and four
// accidentals of the note palette in 17 cells of 27 pixels. A click switches to the pencil and
// performs the note palette's command of the cell; the strip never selects a cell itself but
// mirrors the note-input state, and keeps the tool state the lanes insert notes with. Beside the
// last cell, the note palette's step-input and input-settings buttons.
class CNoteBox : public CToolBox
{
public:
    static constexpr int kCells = 17;

    CNoteBox();
    int GetBoxHeight() override { return m_rows * m_cellSize; }
    void SelectCell (int) override {}
    int GetCellSize() override { return 27; }
    void UpdateCells() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    juce::Rectangle<int> ResizeBox() override;
    void buttonClicked (juce::Button* b) override;

    // The palette command of a cell (kNotesCommands + its value), 0 outside the cells.
    static int CommandOfCell (int cell);
    // Takes the note-input globals and marks the cells from them.
    void SyncToolState();

    CFontCharBtn& GetStepButton() { return m_stepBtn; }
    CFontCharBtn& GetSettingsButton() { return m_settingsBtn; }

    TToolState m_toolState;

private:
    CFontCharBtn m_stepBtn, m_settingsBtn;
};

extern CNoteBox* gNoteBox;
