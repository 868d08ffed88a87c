/*
 * Converts playback records to and from XML, fills a track's default table and translates between
 * mark types, table records and inspector rows. One list of names, offsets and kinds drives both
 * XML directions through Get and Set, so a listed field is written and read under the same name.
 * The table defaults and the two mapping functions share one record numbering and have to change
 * together.
 */
#include "score/TPlayback.h"
#include <cstring>

namespace
{
// Gives a field's width and sign: the byte 0xF6 reads as 246 under kU8 and as -10 under kS8.
enum TFieldKind { kU8, kS8, kS16 };
struct TField
{
    const char* name;
    size_t offset;
    TFieldKind kind;
};

// Write order: keySwitchVel0/1 follow keySwitch1.
const TField kFields[] = {
    { "flags", offsetof (TPlayback, flags), kU8 },
    { "channelNumber", offsetof (TPlayback, channelNumber), kS8 },
    { "keySwitch0", offsetof (TPlayback, keySwitch0), kS8 },
    { "keySwitch1", offsetof (TPlayback, keySwitch1), kS8 },
    { "keySwitchVel0", offsetof (TPlayback, keySwitchVel0), kU8 },
    { "keySwitchVel1", offsetof (TPlayback, keySwitchVel1), kU8 },
    { "ctrlNum0", offsetof (TPlayback, ctrlNum0), kS8 },
    { "ctrlNum1", offsetof (TPlayback, ctrlNum1), kS8 },
    { "ctrlValue0", offsetof (TPlayback, ctrlValue0), kU8 },
    { "ctrlValue1", offsetof (TPlayback, ctrlValue1), kU8 },
    { "pauseValue", offsetof (TPlayback, pauseValue), kU8 },
    { "velocityType", offsetof (TPlayback, velocityType), kU8 },
    { "tremolo", offsetof (TPlayback, tremolo), kS8 },
    { "offsetClock0", offsetof (TPlayback, offsetClock0), kS8 },
    { "offsetClock1", offsetof (TPlayback, offsetClock1), kS8 },
    { "prgSwitch0", offsetof (TPlayback, prgSwitch0), kS8 },
    { "prgSwitch1", offsetof (TPlayback, prgSwitch1), kS8 },
    { "bankIndex0", offsetof (TPlayback, bankIndex0), kU8 },
    { "bankIndex1", offsetof (TPlayback, bankIndex1), kU8 },
    { "attackFromValue", offsetof (TPlayback, attackFromValue), kS16 },
    { "attackToValue", offsetof (TPlayback, attackToValue), kS16 },
    { "durValue", offsetof (TPlayback, durValue), kS16 },
    { "velValue", offsetof (TPlayback, velValue), kS16 },
};

int Get (const TPlayback& p, const TField& f)
{
    const auto* b = (const uint8_t*) &p + f.offset;
    switch (f.kind)
    {
        case kU8: return *b;
        case kS8: return (int8_t) *b;
        default:
        {
            int16_t v;
            std::memcpy (&v, b, 2);
            return v;
        }
    }
}

// Both byte kinds share a branch because the sign matters only when Get reads the byte back; v is
// cut to the field's width.
void Set (TPlayback& p, const TField& f, int v)
{
    auto* b = (uint8_t*) &p + f.offset;
    if (f.kind == kS16)
    {
        const int16_t s = (int16_t) v;
        std::memcpy (b, &s, 2);
    }
    else
        *b = (uint8_t) v;
}
} // namespace

void TPlayback::WriteXML (juce::XmlElement& e) const
{
    // Written even when 0, because ReadXML keeps the current index if the attribute is absent.
    e.setAttribute ("index", index);
    for (const auto& f : kFields)
        if (const int v = Get (*this, f); v != 0)
            e.setAttribute (f.name, v);
}

void TPlayback::ReadXML (const juce::XmlElement& e)
{
    index = (uint8_t) e.getIntAttribute ("index", index);
    // An absent field must become 0, since WriteXML omits zeros; keeping the old value would
    // revive a default such as velValue 30.
    for (const auto& f : kFields)
        Set (*this, f, e.getIntAttribute (f.name, 0));
    if (e.hasAttribute ("voiceNumber"))
        channelNumber = (int8_t) e.getIntAttribute ("voiceNumber", 0);
}

bool TPlayback::IsActive() const
{
    return flags != 0 || channelNumber > 0 || keySwitch0 > 0 || ctrlNum0 > 0 || prgSwitch0 > 0;
}

void InitPlaybackTable (TPlayback* table, bool bExpressions)
{
    std::memset (table, 0, sizeof (TPlayback) * TPlayback::kTableSize);
    // In these defaults flag value 4 goes with velValue, 2 with durValue and 1 with
    // attackFromValue, so 6 combines the first two. Records 2 and 10 carry 2 with durValue left at
    // 0.
    table[0].flags = 4;
    table[0].velValue = 30;
    table[1].flags = 6;
    table[1].velValue = 30;
    table[1].durValue = 50;
    table[2].flags = 6;
    table[2].velValue = 30;
    table[9].flags = 2;
    table[9].durValue = 50;
    table[10].flags = 2;
    table[23].flags = 1;
    table[23].attackFromValue = -90;
    if (bExpressions)
        return;
    for (int i = 0; i <= 23; ++i)
        table[i].offsetClock0 = table[i].offsetClock1 = -10;
    // Gives 4 to 7 to the records that mark types 32-35 play.
    for (int i = 19; i <= 22; ++i)
        table[i].tremolo = (int8_t) (i - 15);
}

// No two types share a record: 30 gives 14, 52 fills 15, 36 gives 16, 32 gives 19 and 31 gives 23.
int MarkTypeToPlaybackIndex (int t)
{
    if (t == 0) return 40;
    if (t == 1) return 41;
    if (t >= 16 && t <= 30) return t - 16;
    if (t == 31) return 23;
    if (t >= 32 && t <= 35) return t - 13;
    if (t >= 36 && t <= 38) return t - 20;
    if (t == 52) return 15;
    // the jazz marks' entries follow the articulations' (the track's file names them so)
    if (t >= 70 && t <= 81) return t - 46;
    return -1;
}

// Rows 0-23 are the exact inverse of MarkTypeToPlaybackIndex. Later rows differ from their record:
// row 26 gives type 70, which plays record 24.
int ArticulationToMarkType (int row)
{
    // the mark played by the entry the row edits: rows 0-23 are the palette's articulations
    static const int kPaletteTypes[24] = { 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                           28, 29, 30, 52, 36, 37, 38, 32, 33, 34, 35, 31 };
    if (row >= 0 && row <= 23) return kPaletteTypes[row];
    if (row == 24) return 0;
    if (row == 25) return 1;
    if (row >= 26 && row <= 37) return row + 44;
    return -1;
}
