#pragma once
#include <cstdint>

#pragma pack(push, 2)

// Room one rhythmic position of a measure needs, in hundredths of a staff space. The measure
// owns the table while it rebuilds its beat chart; track bars only raise widths and leads.
struct TSpacingEntry
{
    int16_t index;
    int16_t clock;        // clock of the position within the measure
    int16_t width;        // room from this position to the next one
    int16_t lead;         // room needed in front of the position
    int16_t duration;     // working copies only: clocks of the measured note or rest
    int16_t endClefSpace; // entry 0 only: room for a clef change at the measure's end
    uint8_t hasNote;      // a note other than a grace note stands here
};

#pragma pack(pop)

static_assert (sizeof (TSpacingEntry) == 14);

// Room two neighbouring syllables of a verse need between the positions of their notes, `from`
// before `to` (entries of a measure's spacing table), in its units.
struct TSyllableGap
{
    int from;
    int to;
    int need;
};
