#pragma once
#include <juce_core/juce_core.h>
#include "items/CGuitarFrame.h"

// The tool panel's Chords page as chord entry on the page uses it: the chord symbol it shows,
// the library entry typed text names and the spelling switches new chord symbols take. Its
// controls come with the panel's pages. Message thread only.
class CChordPanel
{
public:
    CChordPanel();

    // Reads typed chord text ("Ebm7/G"); the index of the chord-symbol library entry it names,
    // -1 when none (also kept in m_libIndex).
    int ParseChordText (const juce::String& text);
    // Loads a chord symbol into the page: its name and spelling switches.
    void ShowFrame (const CGuitarFrame& frame);
    const CGuitarFrame& GetFrame() const { return m_frame; }
    juce::String GetShownName() const { return m_name; }

    int m_libIndex = -1;
    uint8_t m_enharmonic = 0;     // spelling column of the root for new chord symbols
    uint8_t m_bassEnharmonic = 0; // and of the bass

private:
    CGuitarFrame m_frame;
    juce::String m_name;
};

extern CChordPanel gChordPanel;

// The interval between chords set on the Chords page: -1 none, else a note-value index 0-7
// (3840 >> index clocks) plus 8 when dotted.
extern int gChordInterval;
