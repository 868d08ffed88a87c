#pragma once

// The tool panel: palettes of symbols and the step-input and add-articulation switches.
// Stand-in for now: the panel is not built, so gToolPanel stays null; the entry points the
// command routing calls keep their places, and the two free ones note what they were asked.
class CToolPanel
{
public:
    void ToggleStepInput() {}
    void ToggleAddArticulation() {}
};

extern CToolPanel* gToolPanel; // null until the panel exists

// Shows tool set `set` of the panel (0-12 palettes, 15 text, 16 chords, 17 lyrics).
void SelectTool (int set);
// Selects the palette tool of a palette id (a key stroke or menu of the palettes).
void DoPaletteCommand (int id);
// The last tool set and palette id asked for (-1 none); read by tests until the panel exists.
extern int gLastToolSetAsked;
extern int gLastPaletteCommand;
