#pragma once
#include <cstddef>
#include <cstdint>

// Item type codes: the status byte of every score record. The code picks the record's class,
// its default length and its XML element name.
enum : int
{
    PAGE_OBJ = 0,
    LINE_OBJ = 1,
    STAFF_OBJ = 2,
    TRACK_OBJ = 3,
    TRKBAR_OBJ = 4,
    BAR_OBJ = 8,
    BEATCHART_OBJ = 9,
    BARNUMBER_OBJ = 10,
    OLDJUMPER_OBJ = 11,
    PAGETEXT_OBJ = 12,
    LYRICLINE_OBJ = 13,
    SUFFIX_OBJ = 14,
    METER_OBJ = 15,
    BEAM_OBJ = 16,
    CHORD_OBJ = 17,
    CLEF_OBJ = 18,
    HAIRPIN_OBJ = 19,
    DYNAMIC_OBJ = 20,
    GLISSANDO_OBJ = 21,
    SYMBOL_OBJ = 22,
    KEYSIG_OBJ = 23,
    LYRIC_OBJ = 24,
    OTTAVA_OBJ = 25,
    PICTURE_OBJ = 26,
    SLUR_OBJ = 27,
    TEMPO_OBJ = 28,
    TEXT_OBJ = 29,
    TIE_OBJ = 30,
    TUPLET_OBJ = 31,
    OLDGRAPHIC_OBJ = 32,
    BEND_OBJ = 33,
    BARRE_OBJ = 34,
    PEDAL_OBJ = 35,
    GROUP_OBJ = 36,
    EXPRESSION_OBJ = 37,
    HARPPED_OBJ = 38,
    MULTIREST_OBJ = 39,
    GUITARFRAME_OBJ = 40,
    JUMPER_OBJ = 48,
    TEXTJUMPER_OBJ = 49,
    ENDING_OBJ = 50,
    HITPOINT_OBJ = 51,
    GRAPHIC_OBJ = 64,
    GRRECT_OBJ = 65,
    GRRNDRECT_OBJ = 66,
    GROVAL_OBJ = 67,
    GRLINE_OBJ = 68,
    GRCURVE_OBJ = 69,
    GRWEDGE_OBJ = 70,
    GRAPHICIMAGE_OBJ = 80,
    RAWNOTE_OBJ = 112,
    REST_OBJ = 128,
    NOTE_OBJ = 144,
    AFTERTOUCH_OBJ = 170,
    CONTROLLER_OBJ = 171,
    PATCHCHANGE_OBJ = 172,
    CHANPRESSURE_OBJ = 173,
    PITCHBEND_OBJ = 174,
    PARTALTER_OBJ = 224,
    LINEBREAK_OBJ = 228,
    EOB_OBJ = 255
};

// Largest record the XML readers of track bars and measures build (their scratch record).
constexpr int kMaxXmlRecordSize = 16384;
// Length of the item header; every item record is at least this long.
constexpr int kBarItemHeaderSize = 20;

// Tag of the constructors that initialise nothing: ConstructItem runs them over bytes that
// are already in place (built with -fno-lifetime-dse so the optimiser keeps those bytes).
struct TNoInit
{
};
inline constexpr TNoInit kNoInit {};

// Records are byte images with fields at fixed offsets; offsetof on these polymorphic
// classes is what GCC lays out, so the pins hold for our one compiler.
#define KS_PIN_OFFSET(T, field, off)                                            \
    _Pragma ("GCC diagnostic push")                                             \
    _Pragma ("GCC diagnostic ignored \"-Winvalid-offsetof\"")                   \
    static_assert (offsetof (T, field) == (off), #T "::" #field " moved");     \
    _Pragma ("GCC diagnostic pop")

// Largest record an old-format reader reads in place; longer stored lengths are corrupt.
constexpr int kMaxOldRecordSize = 16384;
// Hit kind of a press on the body of an item with handles: a drag moves the whole item.
constexpr int kHitWholeItem = -32767;
