#pragma once
#include "app/TFontInfo.h"
#include "controls/CPane.h"

struct TScoreCursor;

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

    // ---- the Lyrics page's state (its controls come with the panel's pages)
    // The show-verse toggle, which the next new lyric copies (state flag 26).
    static void SetShowVerse (bool on);
    // Shows where lyric entry is (track, measure, voice, verse, each from 1) and its font; the
    // font becomes the lyric font of the active score's current font set.
    static void ShowLyricPosition (const TScoreCursor& cursor, const TFontInfo& font);
    // What the Lyrics page shows of the position: "Track 1, Measure 2, Voice 1, Verse 1".
    static juce::String GetLyricPositionText() { return s_lyricPosition; }

private:
    static juce::String s_lyricPosition;
};

extern CToolPanel* gToolPanel; // the main view's tool panel, null without a main view

// Shows tool set `set` of the panel (0-12 palettes, 15 text, 16 chords, 17 lyrics): the
// transport switches to the pencil with that set and opens the panel.
void SelectTool (int set);
// Selects the palette tool of a palette id (a key stroke or menu of the palettes).
// The palettes are not built: the id is only noted.
void DoPaletteCommand (int id);
extern int gLastPaletteCommand; // the last palette id asked for (-1 none)
