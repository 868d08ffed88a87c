#pragma once
#include <juce_core/juce_core.h>

class CGuitarFrame;
class CPagePane;

// Chord symbols typed on the page at the active score's cursor, one box per chord. Each stored
// chord symbol is one undo step ("Insert Chord Symbol" / "Delete Chord Symbol"). Message
// thread only.

// Opens a chord box in `pane` at the cursor, on the chord symbol there when one is near
// (shown in the box for editing); with snap a place without one is rounded down to a half beat.
void BeginChordEntry (CPagePane* pane, bool snap);
// Closes the box and stores `text` (an empty text with 7 deletes the chord symbol edited),
// then for 3 (Space) moves one beat or the Chords page's interval on (appending a measure at
// the score's end), for 6 (Tab) to the next measure, for 7 back to the previous chord symbol,
// and opens the next box there. Nothing when no box is open.
void EndChordEntry (CPagePane* pane, const juce::String& text, int code);
// Builds a chord symbol from typed text at the cursor (the library's entry when the text names
// one, else the text itself) and inserts it as one undo step; `replaced`, the chord symbol it
// takes the place of, is marked deleted inside that step. The stored record, null when none.
CGuitarFrame* InsertChordText (const juce::String& text, CGuitarFrame* replaced = nullptr);
