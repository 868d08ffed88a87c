#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"
#include "app/ToolIds.h"

class CNoteTools;

// What the tool panel's palettes have chosen, in one record: the page view's pencil, the step
// entry and the preview read it, the palettes write it, and a command-click on a palette cell
// saves and restores it whole. Message thread.
struct TToolState
{
    int32_t gCursorMode;    // 0 select, 1 pencil, 2 eraser, 3 scale, 4 hand, 5 zoom
    int32_t gToolPanelPage; // 0 Symbols, 1 Text, 2 Chords, 3 Lyrics
    int32_t gToolSet;       // palette id 0-12, or 15 text, 16 chords, 17 lyrics
    int32_t gTool;          // value of the selected tool in its palette
    int32_t gToolExtra;     // extra value of that tool (cell, rest 13, accidental 14, bend kind ...)
    int32_t m_noteValue;    // 0-8 double whole ... 128th note, 9-17 the rests of those values
    int32_t m_dots;         // 0-3
    int32_t m_tupletTop;    // 0 = no tuplet
    int32_t m_tupletBottom;
    uint8_t m_bCautionAcci; // the accidental is a cautionary one
    uint8_t m_bGrace;
    int32_t m_accidental;   // 0 none, 1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat
    int32_t m_noteHead;     // 0 normal, 3 slash, 2 rhythmic
    int32_t gInsertController; // -1 symbols, else the controller number the pencil draws
    int32_t m_pedalKind;    // 0 "Pedal", 1 "Sostenuto", 2 "Una Corda"
    juce::String m_extractionWord; // the Text page's part-extraction word the pencil inserts
    int32_t m_extractionKind;      // its kind: 0 none, 1 unison/tutti, 2 solo, 3-6 a1-a4
    // the step-input settings, copied as one unit by the graphic view
    uint8_t m_bStepTranspose;
    uint8_t m_bStepVelocityAsPlayed;
    uint8_t m_bArticulationMode;
    uint8_t m_bSplitStaves;
    int32_t m_articulation; // symbol code articulation mode adds (16 accent)
    int32_t m_stepStemDir;  // 0 "Normal", 1 "Force Up", 2 "Force Down"
    int32_t m_stepDurationPct;
    int32_t m_stepVelocity;
    int32_t m_chordTool;    // chord entry of the Chords page, -1 none
    int32_t m_stepPitch;    // the step-input cursor's MIDI pitch
    int32_t m_graphicValues[3]; // the graphic view's (-1, -1, 0)
    int32_t m_stepDuration; // clocks of the graphic view's entry length
    TFontInfo m_symbolFont; // font and character of the symbol-text tool
    uint16_t m_symbolChar; // code point in m_symbolFont
};

extern TToolState gToolState;
// The members the whole program reads by their own names.
extern int32_t& gCursorMode;
extern int32_t& gToolPanelPage;
extern int32_t& gToolSet;
extern int32_t& gTool;
extern int32_t& gToolExtra;
extern int32_t& gInsertController;
extern juce::String& gExtractionWord;
extern int32_t& gExtractionKind;
constexpr int kSelectTool = 0, kPencil = 1, kEraser = 2, kScaleTool = 3, kHandTool = 4, kZoomTool = 5;

// Step-input spelling: 0 "Normal", 1 "Force to Sharps", 2 "Force to Flats" (not stored).
extern int32_t gStepSpelling;
// The Notes palette of the tool panel, null without one.
extern CNoteTools* gNoteTools;

// The start values (the panel's constructor sets the quarter note).
void ResetToolState();
// A note took the waiting accidental: it is cleared, with the palette's accidental cells.
void ClearEntryAccidental();
