#pragma once
#include <cstdint>
#include "score/CArrayItem.h"

class CTrack;
class CPage;
class CScore;
struct THollywoodLine;
struct TMeter;
class CArtist;
struct TEngraverSettings;

#pragma pack(push, 2)

// One bracket or brace starting at a staff.
struct TBracket
{
    uint8_t type;      // 0 none, 1 brace, other bracket styles; 7 is not a group of its own
    uint8_t staffSpan; // reaches the staff numbered this staff's number + staffSpan
    int16_t topVOffset;
    int16_t botVOffset;
    int16_t width;
    int16_t hOffset;
};
static_assert (sizeof (TBracket) == 10);

// The staff of one track in one system (staff n of a system belongs to track n): vertical
// layout of its sub-staves and ossia rows, the clefs and key at the system start, brackets,
// and the conversions between staff positions, page units and view pixels on the page the
// staff is shown on.
class CStaff : public CArrayItem
{
public:
    enum : uint16_t
    {
        kNoName = 1 << 0,
        kVisible = 1 << 1,
        kConnected = 1 << 2,
        kDrawBarline = 1 << 3,
        kLocked = 1 << 4,
        kAtonal = 1 << 5,
        kHideClef = 1 << 10,
        kHideMeter = 1 << 11,
        kShowLegers = 1 << 12,
        kShowClef = 1 << 13,
        kShowMeter = 1 << 14,
        kShowKeySig = 1 << 15
    };
    static constexpr int kLength = 320;

    CStaff();
    explicit CStaff (TNoInit t) : CArrayItem (t) {}
    CStaff (const CStaff& other);
    CStaff& operator= (const CStaff& other);

    // Clears the record and sets the defaults of a new staff, spaced from the next one by the
    // staff space of engraver (its score's settings).
    void Init (int y, int staffType, const TEngraverSettings& engraver);
    // Replaces zero values read from old files.
    void RepairDefaults();

    void SetPointSize (int size);
    int GetPointSize() const { return m_pointSize; }
    int GetFontSize() const { return m_fontSize; }
    int GetKey() const { return m_key; }
    void SetKey (int key) { m_key = (int16_t) key; }
    int GetClef (int staff) const;
    void SetClef (int clef, int staff);
    int GetDistance (int i) const;
    void SetDistance (int i, int d);
    void SetRepel (int i, int v);
    void SetXAndWidth (int x, int width)
    {
        m_xPos = x;
        m_width = width;
    }
    void SetStaffType (int type) { m_staffType = type; }
    int GetNumStaves() const;
    bool GetBracketEnd (int* pLast) const;
    void SetIndicatorLine (int kind, bool on);
    bool IsVisibleFlag() const { return (m_flags & kVisible) != 0; }
    bool IsLocked() const { return (m_flags & kLocked) != 0; }

    int GetVOffset() const override { return m_vOffset; }
    void SetVOffset (int v) override { m_vOffset = v; }
    void SetScalePct (int v) override;
    TRect GetRect (const TItemPlace& place) override;
    // The "Staff" element under parent, its reading, the old "STAF" chunk and the repair of
    // values old files lack (CStaffXml.cpp).
    void WriteXML (juce::XmlElement& parent) const override;
    void ReadXML (const juce::XmlElement& e) override;
    void ReadOld (CScore* score, CChunkFile& file) override;

    // ---- page-unit measures (no view involved)
    float ScaleUnits (float units) const; // the staff scaling (scale percentage, point size)
    float GetScaledSpaceUnitsF() const { return ScaleUnits (100.0f); }
    float GetSpaceUnits() const { return ScaleUnits (100.0f); }
    float GetSpaceUnitsF() const { return m_tablatureSize != 0 ? (float) (m_tablatureSize * 4) : (float) m_spaceSize; }
    float GetSpacing() const { return GetSpaceUnitsF(); }
    float GetTopUnits() const { return (float) m_yPos - 2.0f * GetSpaceUnits(); }
    // Where a line map's top and bottom lines lie in vertical offsets (hundredths of a space
    // from the middle line, down positive).
    static int TopLineOffset (uint16_t map);
    static int BottomLineOffset (uint16_t map);
    int GetBottomUnits() const;

    // ---- view geometry: view pixels of page (its score's zoom and the page's own origin); the
    // sizes need only the score. A null page or score measures at 1/16 pixel per unit.
    int GetStaffY (const CPage* page, int staff) const;
    // Whole spaces (truncated) between the middle lines of two main rows, at any zoom.
    int GetSpacesBetween (int a, int b) const;
    int SPosToY (const CPage* page, int sPos, int staff, int vOffset) const;
    int YToSPos (const CPage* page, int y, int staff) const;
    int YToSPosOffset (const CPage* page, int y, int staff, int16_t* pOffset) const;
    int OffsetToY (const CPage* page, int offset, int staff) const;
    int YToOffset (const CPage* page, int y, int staff) const;
    int StepOffset (const CPage* page, int offset, int step) const;
    // Page units scaled by the staff (and by 3/4 on the ossia rows) to view pixels at the zoom
    // of score.
    int UnitsToScreen (const CScore* score, int units, int staff) const;
    float UnitsToScreen16 (const CScore* score, int staff, float units) const;
    float PageToPixelsF (const CScore* score, int units, int staff) const;
    float GetSpaceSize (const CScore* score, int staff) const;
    float GetLineSpacing (const CScore* score, int staff) const;
    float GetMusicFontSize (const CScore* score, int staff) const;
    int GetTopLineY (const CPage* page, int staff) const;
    int GetBottomLineY (const CPage* page, int staff) const;
    int GetHeight (const CPage* page, int staff) const;
    int PixelsToQuarterSpaces (const CScore* score, int px, int staff) const;
    int GetLeft (const CPage* page) const;
    int GetRight (const CPage* page) const;
    int GetScreenWidth (const CPage* page) const { return GetRight (page) - GetLeft (page); }
    // The staff's own box on page: its left to its width, top line to bottom line.
    TRect GetRect (const CPage* page) const;
    // Whether pt lies on the staff's label (kind 1) or on one of its staves (kind 0, that staff
    // in pStaff). Never while dragging.
    bool HitTest (const CPage* page, const int* pt, int* pStaff, int* pKind = nullptr) const;
    TRect GetIndicatorRect (const CPage* page, int kind) const;
    bool PtInIndicator (const CPage* page, const int* pt, int kind) const;


    // ---- drawing (CStaffDraw.cpp); view pixels, in the system being drawn
    // Lines of every shown sub-staff with the track's line map, start clefs and keys.
    void Draw (const TDrawContext& dc) override;
    void DrawClef (const TDrawContext& dc, int x, int staff);
    // Keys: 0 none, 1-7 flats, 8-14 sharps. mode 0 naturals only, 1 the new key only, other
    // both; colour -1 keeps the current colour.
    void DrawKeySig (const TDrawContext& dc, int x, int x2, int key, int oldKey, int clef, int cancel, int mode,
                     bool bLeftOfX, int staff, int colour);
    void DrawLedgerLines (const TDrawContext& dc, int x, int sPos, int staff);
    // A five-line ossia (row 1 gives rows 3 above and 5 below) between two x.
    void DrawOssia (const TDrawContext& dc, int x1, int x2, int row, bool bAbove);
    // The staff's own lines between two x, or over its width.
    void DrawStaffLines (const TDrawContext& dc, int x1, int x2);
    // A time signature at x; stores its centre in hollywood (when given); returns its width.
    int DrawMeter (const TDrawContext& dc, int x, int staff, const TMeter* meter, THollywoodLine* hollywood);
    // The drag marker of a row (kinds 0-3 chord rows, 4-7 dynamics, 8 slash, 9 time code,
    // 10-17 lyric lines) at the staff's left end, with its guide line when that is on.
    void DrawIndicator (const TDrawContext& dc, int kind);
    // The open strings of a tablature track above the staff's start: string numbers, the
    // tuning's name and each string's pitch; keeps the label's box for hit tests.
    void DrawTuning (const TDrawContext& dc, const CTrack& track);
    bool GetIndicatorLine (int kind) const;

    // ---- fields (byte offsets pinned below)
    uint16_t m_flags;
    int16_t m_slashSPos;
    int16_t m_lyricOffsets[8];
    int16_t m_barNumOffset;
    int16_t m_dynamicOffsets[4];
    int16_t m_chordVOffsets[4];
    int16_t m_timeCodeVOffset;
    int16_t m_keySigColor;
    int16_t m_meterExtent;
    int16_t m_startClef;
    int16_t m_key;
    TBracket m_brackets[4];
    int32_t m_yPos;
    int32_t m_vOffset;
    int32_t m_pointSize;
    int32_t m_fontSize;
    int32_t m_noteheadWidth;
    int32_t m_stemWidth;
    int32_t m_spaceSize;
    int32_t m_xPos;
    int32_t m_width;
    int32_t m_staffType;
    uint16_t m_lineMap;
    uint16_t m_pad1; // keeps the 32-bit fields on 4-byte boundaries
    int32_t m_numChordRows;
    int32_t m_distance[8];
    int32_t m_repel[8];
    int32_t m_clefs[4];
    uint8_t m_staffHidden[8];
    int32_t m_tuningHOffset;
    int32_t m_tuningVOffset;
    uint8_t m_slashLine;
    uint8_t m_lyricLines[8];
    uint8_t m_dynamicLines[4];
    uint8_t m_timeCodeLine;
    uint8_t m_chordLines[4];
    uint16_t m_pad2;
    int32_t m_labelRect[4];
    int32_t m_tablatureSize;
    int16_t m_bracketExtent; // written by the name-column width pass
    uint8_t m_reserved[30];

private:
    // What the view measures depend on: the zoom of score and the origin of page.
    struct View
    {
        const CScore* score;
        const CPage* page;
    };
    static View ViewOf (const CPage* page);
    static View ViewOf (const CScore* score) { return View { score, nullptr }; }
    static int PageY (const View& v, int y);
    static int PageX (const View& v, int x);
    int GetStaffY (const View& v, int staff) const;
    int SPosToY (const View& v, int sPos, int staff, int vOffset) const;
    int YToSPos (const View& v, int y, int staff) const;
    int YToSPosOffset (const View& v, int y, int staff, int16_t* pOffset) const;
    int OffsetToY (const View& v, int offset, int staff) const;
    int YToOffset (const View& v, int y, int staff) const;
    int StepOffset (const View& v, int offset, int step) const;
    float GetSpaceSize (const View& v, int staff) const { return PlainSpace (v, staff); }
    float GetLineSpacing (const View& v, int staff) const;
    float GetMusicFontSize (const View& v, int staff) const;
    int GetTopLineY (const View& v, int staff) const;
    int GetBottomLineY (const View& v, int staff) const;
    int PixelsToQuarterSpaces (const View& v, int px, int staff) const;
    int GetLeft (const View& v) const;
    int GetRight (const View& v) const;
    TRect GetRect (const View& v) const;
    bool HitTest (const View& v, const int* pt, int* pStaff, int* pKind) const;
    TRect GetIndicatorRect (const View& v, int kind) const;
    float RawSpace (const View& v, int staff, bool ossia) const;
    float RoundedSpace (const View& v, int staff, bool ossia) const;
    float PlainSpace (const View& v, int staff) const;
    int RowSum (int staff) const;
    float PlainSpaceUnclamped (const CScore* score) const;
    int LastSubStaff() const { return m_staffType < 3 ? m_staffType : 0; }
    bool Hidden (int i) const { return i >= 0 && i < 8 && m_staffHidden[i] != 0; }
};

#pragma pack(pop)

static_assert (sizeof (CStaff) == CStaff::kLength);
KS_PIN_OFFSET (CStaff, m_flags, 16)
KS_PIN_OFFSET (CStaff, m_brackets, 64)
KS_PIN_OFFSET (CStaff, m_yPos, 104)
KS_PIN_OFFSET (CStaff, m_lineMap, 144)
KS_PIN_OFFSET (CStaff, m_distance, 152)
KS_PIN_OFFSET (CStaff, m_labelRect, 268)
KS_PIN_OFFSET (CStaff, m_tablatureSize, 284)
