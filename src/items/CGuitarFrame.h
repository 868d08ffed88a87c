#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"
#include "score/CBarItem.h"

class CArtist;
class CStaff;
struct TDragInfo;

#pragma pack(push, 2)

// A chord symbol (status 40): a chord name, optionally with a fret diagram above the staff.
// The same record is an entry of the chord library, the working copy of the chord panel and
// the item in a track bar's buffer or, page-attached, on a page. Message thread.
// barre and fretPos are stored from the highest string down (the string drawn j-th from the
// left is entry numStrings - 1 - j); fingerPos is stored from the left.
class CGuitarFrame : public CBarItem
{
public:
    static constexpr int kLength = 120;
    static constexpr int kMaxStrings = 16;

    // A record with the defaults of SetDefaults, header of status 40 and length 120.
    CGuitarFrame();
    explicit CGuitarFrame (TNoInit t) : CBarItem (t) {}
    CGuitarFrame (const CGuitarFrame& other);
    CGuitarFrame& operator= (const CGuitarFrame& other);

    // Clears the record after its header, then 6 strings, 4 frets shown, minNumFrets 4,
    // bar-attached, velocity 80, duration 480 clocks.
    void SetDefaults();
    // Copies at most 15 bytes of UTF-8 (never cutting a character) and a terminator.
    void SetText (const juce::String& s);
    juce::String GetText() const;
    bool UsesInternalText() const { return (flags & kUseInternalText) != 0; }
    void SetUseInternalText (bool on) { flags = (uint8_t) (on ? flags | kUseInternalText : flags & ~kUseInternalText); }
    int GetShowCapo() const { return flags & 3; }
    bool IsBassOnly() const { return (flags & kBassOnly) != 0; }

    // Equal root, kind, bass, tuning, string and fret counts, start fret, bassBelow,
    // barres and fret positions.
    bool IsSameFrame (const CGuitarFrame& o) const;
    // Equal barres and fret positions of all sixteen strings.
    bool IsSameShape (const CGuitarFrame& o) const;
    // Takes the chord (root, kind, bass, tuning, diagram, texts, fingering, kind id) of another
    // frame; offsets, capo, flags, timing and spelling stay.
    void CopyChord (const CGuitarFrame& o);
    // The library's sounding pitches of the frame raised by the capo; returns the count.
    int GetPitches (int* out) const;

    // ---- names (CGuitarFrameNames.cpp)
    // The name as shown: internal text, "/" and bass, or the library's name; respelled by the
    // spelling columns; the sounding chord under a capo; German B and H. Never changes the
    // record (a capo's spelling is worked out on a copy). By `score`'s chord options (null:
    // the shown score's).
    juce::String GetChordName (const CScore* score) const;
    // The next spelling column of the root (bRoot) or the bass: black keys 0 -> 1 -> 0,
    // white keys 0 -> 1 -> 2 -> 0.
    void CycleSpelling (bool bRoot);
    // Takes the library's shape of the chord with this root and bass nearest this frame's
    // position; without one, rebuilds the internal text and clears the diagram.
    void RefetchShape (int newRoot, int newBass);
    // Room the name needs when measures are spaced, page units.
    int GetNameWidthEstimate (const CScore* score) const;
    // Room of the symbol when measures are spaced, page units: the larger of the diagram's
    // width (when diagrams are shown) and the name's estimate.
    int GetSpacingWidth (const CScore* score) const;

    // ---- drawing and editing (CGuitarFrameDraw.cpp); the current page, measure and staff
    // Draws the diagram and the name at pPos (view pixels) and moves pPos to the diagram's left
    // edge; returns the x centre. scale: pixels of 100 page units (0 means 100). Into dc's
    // artist; dc's staff (or null) gives the key the name is spelt in.
    int DrawFrame (const TDrawContext& dc, int* pPos, int staffSpace, bool bShowName, int ignored, float scale);
    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    void BeginDrag (TDragInfo& drag);
    void DragBy (TDragInfo& drag);
    // A page frame snaps to the middle of its 600-unit column and to 720-unit rows unless the
    // option key is held.
    void EndDrag (TDragInfo& drag);

    // ---- CScoreItem / CBarItem
    int GetSubType() const override { return type; }
    void SetSubType (int kind) override { type = (uint8_t) kind; }
    int GetHOffset() const override { return hOffset; }
    int GetVOffset() const override { return vOffset; }
    void SetHOffset (int v) override { hOffset = (int16_t) v; }
    void SetVOffset (int v) override { vOffset = (int16_t) v; }
    bool IsEditable() const override { return true; }
    bool IsBarAttached() const override { return pageNumber == -1; }
    bool IsOnPage() const override { return pageNumber != -1; }
    bool IsOnPage (int page) const override { return pageNumber == page; }
    bool IsPageAttached() const override { return pageNumber != -1; }
    int GetPageNumber() const override { return pageNumber; }
    void SetPageNumber (int p) override { pageNumber = (int16_t) p; }
    int GetVelocity() const override { return velocity; }
    void RespellInKey (const TRecordChain&) override;
    // type 0 by interval-table entry, 1 by letter steps, 2 by semitones, spelled in the key of
    // staff (the frame's own; null: C); then RefetchShape.
    void TransposeBy (const CStaff* staff, int amount, int type);
    void TransposeSteps (int fromKey, int toKey, int ignored, bool bApply);
    void CopyLinkedData (const CBarItem* linked) override;
    void ConvertOld() override;
    void ConvertOld2 (int version, CScore* score) override;
    void WriteXML (juce::XmlElement& e) const override;
    // Every attribute reads 0 when absent, except "row", which stays; numStrings above 16
    // reads 16 and root, bass and the spelling columns are kept in range.
    void ReadXML (const juce::XmlElement& e) override;

    static constexpr uint8_t kShowParen = 0x04, kUseInternalText = 0x08, kBassOnly = 0x10, kDigitsInDots = 0x20;

    uint8_t root;          // pitch class 0-11
    uint8_t type;          // index of the chord kind in the library's kind table
    uint8_t bass;          // pitch class 0-11; equal to root when there is no separate bass
    uint8_t tuning;        // index into the library's tunings
    uint8_t numStrings;    // at most 16
    uint8_t numFrets;      // frets drawn
    uint8_t startFret;     // first fret shown - 1
    uint8_t bassBelow;
    uint8_t barre[16];     // per string: fret of a barre covering it, 0 none
    int8_t fretPos[16];    // per string: -1 muted, 0 open, n fingered at fret n
    uint8_t alwaysShow;
    uint8_t frameOnly;
    char text[16];         // internal chord text, UTF-8, zero-terminated
    int16_t uniqueID;      // interval mask of the chord kind
    int16_t hOffset;       // page units
    int16_t vOffset;       // 1/100 space below the chord row; page units when page-attached
    uint8_t fingerPos[16]; // per string: 0 none, 1-5 finger digit + 1, 6 thumb
    uint8_t capo;
    uint8_t flags;         // bits 0-1 showCapo, 2 showParen, 3 useInternalText, 4 bassOnly, 5 digits in dots
    int16_t duration;      // clocks
    int8_t rollStartClock;
    int8_t rollEndClock;
    uint8_t velocity;
    uint8_t bDefault;      // library entry of the factory set
    int16_t pageNumber;    // -1 attached to its bar
    uint8_t minNumFrets;
    uint8_t row;           // chord row of the staff
    uint8_t enharmonic;    // spelling column of the root in gNoteNames
    uint8_t bassEnharmonic;
    uint8_t reserved[2];
    int16_t childOffset[2]; // displacement in a linked part, page units
};

#pragma pack(pop)

static_assert (sizeof (CGuitarFrame) == CGuitarFrame::kLength);
KS_PIN_OFFSET (CGuitarFrame, root, 20)
KS_PIN_OFFSET (CGuitarFrame, barre, 28)
KS_PIN_OFFSET (CGuitarFrame, fretPos, 44)
KS_PIN_OFFSET (CGuitarFrame, text, 62)
KS_PIN_OFFSET (CGuitarFrame, uniqueID, 78)
KS_PIN_OFFSET (CGuitarFrame, fingerPos, 84)
KS_PIN_OFFSET (CGuitarFrame, duration, 102)
KS_PIN_OFFSET (CGuitarFrame, pageNumber, 108)
KS_PIN_OFFSET (CGuitarFrame, enharmonic, 112)
KS_PIN_OFFSET (CGuitarFrame, childOffset, 116)

// ---- chord names (CGuitarFrameNames.cpp)
// The three spellings of each pitch class: [pitch class][column].
extern const char* const gNoteNames[12][3];
// Respells the root (any row) and a black-key bass of a name by the columns given.
void RespellChordName (juce::String& name, int enharmonic, int bassEnharmonic);
// Letter (0-6) and alteration (-2..2) of gNoteNames[pitchClass][column]; out-of-range input
// gives C natural.
void ParseSpelledNote (int pitchClass, int column, int* pStep, int* pAlter);
// Pitch class and column of a letter with an alteration; 0 and 0 when not found.
void FindSpelledNote (int step, int alter, int* pPitchClass, int* pColumn);
// Moves a spelled note (letter, accidental code) by semitones, spelled as the key spells it;
// returns the new pitch class.
int SpellTransposedRoot (int* pStep, int* pCode, int semitones, int key);
// Root and bass (pitch class and column) by interval (type 0), letter steps (1) or semitones (2).
void TransposeFrameNotes (int* pRoot, int* pBass, int* pEnh, int* pBassEnh, int amount, int key, int type);

// ---- chord text layout (CGuitarFrameText.cpp)
#pragma pack(push, 2)
// One laid-out element of a chord text; an array ends with code 0, whose x holds the width.
struct TChordGlyph
{
    int16_t fontIndex;
    int16_t fontSize;
    uint8_t fontStyle;
    uint8_t reserved[3];
    int32_t x, y;          // view pixels from the text's origin (baseline)
    int32_t endX, endY;    // the slash of "6/9" only
    int32_t code;          // character, or music-font code point (U+E260 ... U+E873)
    int32_t fitWidth;      // not 0: the character is fitted to this width (tall parentheses)
};
#pragma pack(pop)
static_assert (sizeof (TChordGlyph) == 32);

constexpr int kMaxChordGlyphs = 64;

// Drawn width of a chord text in the current font: letters and brackets full, "o" half, "b"
// two thirds, everything else two thirds.
int GetChordTextWidth (CArtist& artist, const juce::String& text);
// Lays out one chord text (root first, then suffix groups) at `size` pixels into at most
// kMaxChordGlyphs elements (the last one code 0), measured with `artist`, music signs in
// `musicFont`'s typeface, in the style of score (jazz or not); returns the width.
int LayoutChordText (CArtist& artist, const CScore* score, const TFontInfo& musicFont, int rootPitchClass, int size, const juce::String& text,
                     TChordGlyph* out, const juce::String& root, const juce::String& bass);
void DrawChordGlyphs (const TDrawContext& dc, int x, int y, const TChordGlyph* elements);
// Draws a short chord text from x on baseline y: raised digits, glyph accidentals.
void DrawChordText (const TDrawContext& dc, int y, int size, const juce::String& text, float x);
// Root, kind, "/" and bass on one line centred on x; returns the total width.
int DrawChordLine (const TDrawContext& dc, int x, int y, int size, const juce::String& root, const juce::String& kind,
                   const juce::String& bass);
