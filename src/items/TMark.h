#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"
#include "score/TPlayback.h"

#pragma pack(push, 2)

// One note mark (articulation, ornament, trill, arpeggio, fermata, pedal, jazz mark, fingering,
// symbol) stored in the marks list at the end of a note's or rest's record. A plain byte record:
// its own int16 length is the step to the next mark, and only the fields of its type (within
// that length) exist. Message thread.
struct TMark
{
    enum : uint8_t
    {
        kDeleted = 1,
        kHasSection = 2,
        kFlip = 4,
        kDrawAbove = 8,
        kVariantMask = 0x30, // per type: mordent/turn lower form; arpeggio arrows; fermata form
        kPlayLower = 0x10,
        kDownArrow = 0x10,
        kUpArrow = 0x20,
    };
    // The play type of an arpeggio that rolls on through the chords of the other voices and
    // staves at its clock whose arpeggios are joined too.
    static constexpr int kJoinedArpeggio = 1;
    // The play type of an arpeggio written on some notes of its chord: only the heads its line
    // reaches are rolled, the others strike on the beat.
    static constexpr int kPartialArpeggio = 2;
    // Mark offsets per staff position (a space is 100).
    static constexpr int kUnitsPerStaffPos = 50;
    static constexpr int kMaxLength = 54;
    static constexpr int kBaseLength = 40;

    // Resets the mark for a type or request code (53/54 arpeggio up/down, 230 guitar-hand
    // mark `index` 0-7, 231 string number `index` 0-7, 250 the tool panel's symbol) and returns
    // its length; the guitar marks take musicFont, the music font of the mark's score. The mark
    // must have room for kMaxLength bytes.
    int Init (int type, int index, const TFontInfo& musicFont);
    // Standard length of the mark's type.
    int GetLengthForType() const { return LengthForType (type); }
    static int LengthForType (int type);

    // Attributes of one "Mark"/"Trill"/"Arpeggio"/"Jazz"/"Symbol" element.
    void WriteXML (juce::XmlElement& e) const;
    // Never fails; leaves the length at the standard length of the type read. A mark of the
    // obsolete type 240 whose glyph is no known hand glyph stays 240 (the caller drops it).
    void ReadXML (const juce::XmlElement& e);
    // Element name by kind.
    const char* GetXMLName() const;

    int GetPlacementKind() const;

    bool IsDeleted() const { return (flags & kDeleted) != 0; }
    bool HasSection() const { return (flags & kHasSection) != 0; }
    bool IsFlipped() const { return (flags & kFlip) != 0; }
    bool DrawsAbove() const { return (flags & kDrawAbove) != 0; }
    int GetVariant() const { return (flags >> 4) & 3; }
    void SetVariant (int v) { flags = (uint8_t) ((flags & ~kVariantMask) | ((v & 3) << 4)); }
    int GetPlayType() const { return flags >> 6; }
    void SetPlayType (int v) { flags = (uint8_t) ((flags & 0x3f) | ((v & 3) << 6)); }
    void SetFlag (uint8_t bit, bool b) { flags = (uint8_t) (b ? (flags | bit) : (flags & ~bit)); }

    // A trill's line runs to its end (endBar measures on, endSlot): a later note of its voice
    // `bars` measures after the trill's note, at `slot`, stands under it when it starts before
    // that end. The page draws the line there; the notes under it play as trills.
    bool LineHolds (int bars, int slot) const
    {
        return IsTrill() && HasSection() && bars >= 0 && (bars < trill.endBar || (bars == trill.endBar && slot < trill.endSlot));
    }
    void SetLineEnd (int bars, int slot)
    {
        SetFlag (kHasSection, true);
        trill.endBar = (int16_t) bars;
        trill.endSlot = (int16_t) slot;
    }

    bool IsTrillType() const { return type <= 2; }
    bool IsTrill() const { return type <= 1; }
    bool IsMordent() const { return type >= 3 && type <= 5; }
    bool IsMordentOrTurn() const { return type >= 3 && type <= 6; }
    bool IsTrillAccidental() const { return type >= 13 && type <= 15; }
    bool IsArpeggio() const { return type == 31; }
    bool IsTremolo() const { return type >= 32 && type <= 35; }
    bool IsFermata() const { return type == 39 || type == 40; }
    bool IsPause() const { return type == 43 || type == 44; }
    bool IsJazz() const { return type >= 70 && type <= 89; }
    bool IsJazzChoice() const { return type == 82; }
    bool IsGlyphMark() const { return type >= 100 && type <= 115; }
    bool IsFingering() const { return type >= 100 && type <= 107; }
    bool IsSymbol() const { return type == 250; }
    bool HasGlyphFields() const { return IsGlyphMark() || type == 240 || type == 250; }

    TMark* Next() { return (TMark*) ((uint8_t*) this + length); }
    const TMark* Next() const { return (const TMark*) ((const uint8_t*) this + length); }

    int16_t length;   // bytes of this mark
    uint8_t type;
    uint8_t flags;    // k* bits; bits 6-7 play type
    int16_t hOffset;  // page units
    int16_t vOffset;  // page units, away from the note
    TPlayback playback;

    // By type; only the part within `length` exists.
    union
    {
        struct // 0-2 trills and trill section
        {
            int16_t sectionHOffset;
            int16_t sectionVOffset;
            int16_t endBar; // measures after the note's
            int16_t endSlot;
            uint8_t clocks; // per trill note
            uint8_t style;
            uint8_t numNotes;
            uint8_t auxFirst;
            uint8_t accidental; // of the auxiliary note, 0-5
            uint8_t interval;
        } trill;
        struct // 31 arpeggio
        {
            int16_t endStaff;
            int16_t endVOffset;
        } arpeggio;
        struct // 70-89 jazz
        {
            uint8_t reserved;
            uint8_t waveType; // wavy-line glyph index
            int16_t endHOffset;
            int16_t endVOffset;
        } jazz;
        struct // 100-115, 240, 250
        {
            uint16_t symbol; // code point
            TFontInfo font;
        } glyph;
    };

    // The wave style the mark editor chose last; a new wave mark takes it.
    static int sLastWaveStyle;
};

#pragma pack(pop)

static_assert (sizeof (TMark) == TMark::kMaxLength);
static_assert (offsetof (TMark, playback) == 8);
static_assert (offsetof (TMark, trill) == 40);

// Hand and technique glyphs of the glyph marks 100-107.
extern const int gGuitarMarkGlyphs[16];
