#pragma once
#include "controls/CPane.h"

// The tool panel on the main view's left edge: palettes of symbols and the step-input and
// add-articulation switches. A shell for now: an empty container that the main view opens,
// closes and slides; the palettes come with the panel's own work.
class CToolPanel : public CPane
{
public:
    CToolPanel();
    void paint (juce::Graphics& g) override;

    void ToggleStepInput() {}
    void ToggleAddArticulation() {}
    // A key the main view passes on; true when the panel used it. The shell uses none.
    bool HandleKey (const juce::KeyPress&) { return false; }
};

extern CToolPanel* gToolPanel; // the main view's tool panel, null without a main view

// Shows tool set `set` of the panel (0-12 palettes, 15 text, 16 chords, 17 lyrics): the
// transport switches to the pencil with that set and opens the panel.
void SelectTool (int set);
// Selects the palette tool of a palette id (a key stroke or menu of the palettes).
// The palettes are not built: the id is only noted.
void DoPaletteCommand (int id);
extern int gLastPaletteCommand; // the last palette id asked for (-1 none)
