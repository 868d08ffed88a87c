#pragma once
#include <juce_core/juce_core.h>
#include "app/Helpers.h"

class CScore;
struct TImportInfo;

// A standard MIDI file dropped on a staff of the page view. Message thread.
class CMidiDrop
{
public:
    // The file dropped at pt (pixels of `page`, -1 the cursor's) pours its notes into the
    // staff under the point (as ImportDroppedNotes). Failures change nothing.
    static void ImportDroppedMidi (CScore& score, TPoint pt, int page, const juce::File& file);
    // The note list of a MIDI import into the cursor's track from the cursor's measure on:
    // each measure that gets notes loses its contents, notes past the last measure are dropped,
    // the notes are transcribed; one undo step "Import Midi".
    static void ImportDroppedNotes (CScore& score, const TImportInfo& info);
};
