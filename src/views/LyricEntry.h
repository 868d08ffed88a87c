#pragma once
#include <juce_core/juce_core.h>

class CLyric;
class CPagePane;

// Lyrics typed on the page, syllable by syllable, at the active score's cursor. Each stored
// syllable is one undo step ("Insert Lyric" / "Delete Lyric"). Message thread only.

// The verse lyric entry works in (0-7): taken from a lyric the cursor's item was when entry
// opened, kept from one box to the next.
extern int gLyricVerse;

// Opens a lyric box in `pane` at the note (or existing syllable of the verse) nearest the
// cursor's slot; nothing opens without one in the measure.
void BeginLyricEntry (CPagePane* pane);
// Closes the box and stores `text` for end code `code` (1 Escape stores nothing), then moves
// the cursor one note per syllable and "_" (back for 7) and, for 3, 4, 6 and 7, opens the
// next box. Nothing when no box is open.
void EndLyricEntry (CPagePane* pane, const juce::String& text, int code);
// Builds the syllable of `text` (white space, trailing hyphens and "_" extenders taken off) at
// the cursor, replacing the verse's syllable there; the stored lyric (null when it could not be
// stored). The caller has begun the undo step.
CLyric* InsertLyricText (const juce::String& text);
