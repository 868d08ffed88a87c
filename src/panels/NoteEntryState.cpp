/*
 * Defines the note-entry values; the accidental and its flag are cleared together, while dots and
 * tuplet stay.
 */
#include "panels/NoteEntryState.h"

int32_t gEntryDots = 0;
int32_t gEntryTupletTop = 0;
int32_t gEntryTupletBot = 0;
int32_t gEntryAccidental = 0;
bool gEntryAccidentalFlag = false;

void ClearEntryAccidental()
{
    gEntryAccidental = 0;
    gEntryAccidentalFlag = false;
}
