#pragma once
#include <vector>
#include <cstdint>
#include "score/CArrayItem.h"

class CArtist;
class CBar;
class CPage;
class CStaff;
class CStaffArray;
class CTrack;
class CItemAltered;
struct THitInfo;
struct TEngraverSettings;
struct TLayoutContext;

#pragma pack(push, 2)

// One system: a run of consecutive measures across all tracks. Owns one staff per track.
class CLine : public CArrayItem
{
public:
    static constexpr int kLength = 140;
    static constexpr int kMaxStaves = 128;

    CLine();
    explicit CLine (TNoInit t) : CArrayItem (t) {}
    // Copies are deep: the copy gets staves of its own.
    CLine (const CLine& other);
    ~CLine() override;
    void FreeData() override;

    void Reset (CScore* score, int numStaves);
    void Init (CScore* score, int number, int pageNumber, int numStaves);
    // One record of an older binary document's system list with its staff records
    // (CLineReadOld.cpp).
    void ReadOld (CScore* score, CChunkFile& file) override;
    // Copies every field and deep-copies the staves of other.
    void Assign (const CLine& other);

    // ---- staves
    bool InsertStaff (int index, int staffType, int clef);
    // Takes a removed track's staff out; the staves below move up.
    void RemoveStaff (int staff);
    void MoveStaff (int from, int to);
    void RenumberStaves();
    CStaff* GetStaff (int i) const;
    int GetFirstVisibleStaff() const;
    int GetLastVisibleStaff() const;
    int CountVisibleStaves() const;
    void ShowAllStaves();
    // Hides the staves whose tracks have nothing to show in this system's bars.
    void HideEmptyStaves();
    bool IsStaffVisible (int i) const;
    void GetStaffClefAndKey (int staff, int sub, int* pClef, int* pKey) const;
    void SetStaffPointSize (int staff, int size);
    void SetStaffSize (int staff, int size) { SetStaffPointSize (staff, size); }
    void SetStaffType (int staff, int type);
    void SetStaffLineMap (int staff, int lineMap);
    void SetStaffClef (int staff, int clef);
    void RepairStaves();
    // ---- brackets and the name column (CLineBrackets.cpp)
    // Type 127 joins the barlines of staves first..last; other types make a group in the
    // first free slot of staff first (nothing when all four are used). False when nothing is set.
    bool SetBracket (int type, int first, int last);
    // The same, then the name column measured again in lc when a bracket was set.
    void SetBracket (const TLayoutContext& lc, int type, int first, int last);
    // First slot 0-3 no group covering the staff uses; -1 when all are used.
    int GetFreeBracketSlot (int staff) const;
    bool IsInBracket (int staff) const;
    bool FindBracketSpan (int staff, int* pFirst, int* pLast) const;
    // Before a staff is removed or moved: groups lose it, one-staff groups vanish.
    void RemoveStaffBrackets (int staff);
    // After a staff was moved to index staff.
    void JoinBrackets (int staff, bool movedUp);
    // After a staff was inserted at index staff.
    void JoinAdjacentBracket (int staff, bool bBelow);
    // The view-pixel rectangle of the group stored in a slot of a staff of this system, its
    // glyph measured with artist; all zero when none of its staves shows.
    TRect GetBracketRect (CArtist& artist, const CStaff* staff, int slot) const;
    // The bracket or brace of that slot.
    void DrawBracket (const TDrawContext& dc, const CStaff* staff, int slot) const;
    // The brace joining the staves of a keyboard track (CLineDraw.cpp).
    void DrawTrackBrace (const TDrawContext& dc, const CTrack* track, const CStaff* staff) const;
    // ---- hit tests of the name column (CLineBrackets.cpp); view pixels
    // The staff whose bracket or brace lies under pt, with the bracket's level 0-3 and the
    // first staff below pt's height; -1 when none.
    int HitTestBracket (TPoint pt, int* pLevel, int* pBelow) const;
    // The track of a large time signature drawn between the staves under pt, with the line's
    // part and measure in info; -1 none.
    int HitTestLargeMeter (TPoint pt, THitInfo& info) const;
    // The index of the score's group name drawn under pt, measured with artist; -1 none.
    int HitTestGroupName (CArtist& artist, TPoint pt) const;
    // True when group names show on this system and a named group of the score holds the staff
    // (*pIndex: the first such group).
    bool FindGroupName (int staff, int* pIndex) const;
    // Name column width from brackets, track names and group names (measured with the
    // context's artist in the score's track-name font); then places the system.
    void CalcNameWidth (const TLayoutContext& lc);

    // ---- horizontal geometry (CLineLayout.cpp); page units unless said
    void CalcStartSymbols (const TLayoutContext& lc);
    // x and width of every measure from their minimum widths.
    void Justify (const TLayoutContext& lc);
    // A measure justified narrower than its notes and syllables ask keeps its syllables apart:
    // its chart is fitted to the room (and built again as it asks once it has that room).
    void FitSqueezedCharts (const TLayoutContext& lc);
    // Lays the measures out at the widths given (page units), widened until no two of their
    // syllables, words or chord names print over each other (measured with lc's artist); false
    // when they take limit or more.
    bool PlaceShortLast (const TLayoutContext& lc, std::vector<float>& widths, float limit);
    // Optionally rebuilds the beat charts first; false when one could not be built.
    bool Respace (const TLayoutContext& lc, bool bRedraw, bool bCharts);
    void UpdateGeometry (const TLayoutContext& lc);
    int GetNextCourtesyWidth (const TLayoutContext& lc) const;
    int XToBarNumber (const int* pt) const;
    // Fills the record's measure (the first shown measure whose right edge lies right of
    // pt x, else the last shown one), its track bar and staff of rec's track, slot (0-1023),
    // clock, beat and horizontal offset. Nothing without measures.
    void XToPosition (const int* pt, struct TScoreCursor* rec) const;
    // View pixels.
    int GetLeft() const;
    int GetRight() const;
    int GetStavesLeft() const;
    int GetScreenWidth() const;
    int GetScreenMaxSpacing() const;
    TRect GetRect() const;

    // ---- drawing (CLineDraw.cpp); view pixels
    // Where the start key signatures and the start time signatures begin, in view pixels of
    // page (page units when null).
    int GetKeyX (const CPage* page) const;
    int GetMeterX (const CPage* page) const;
    // Paints the system's left edge and staves (lines, start clefs, keys and time
    // signatures); marks the staves that meet the clip for the measures drawn after it.
    void Draw (const TDrawContext& dc) override;
    void DrawLeftEdge (const TDrawContext& dc);
    void DrawGroupNames (const TDrawContext& dc);
    // The values of the controller being inserted (gInsertController) as a graph on each staff.
    void DrawControllerData (const TDrawContext& dc);
    // Screen labels (not on paper or page images) and the name column's name or abbreviation.
    void DrawTrackName (const TDrawContext& dc, CTrack* track, CStaff* staff, bool bLabel);
    // The solo ("S", "Sv") or mute ("M", "Mv") marker in a box above the staff's left end.
    void DrawTrackState (const TDrawContext& dc, CTrack* track, CStaff* staff);
    // Start time signatures of a staff in page mode; false in scroll mode.
    bool DrawStartSymbols (const TDrawContext& dc, CStaff* staff);

    // ---- vertical extent (CLineLayout.cpp)
    // Page y of the system's bottom: the last visible staff's bottom line.
    int GetBottomExtent() const;
    // Page y of the system's bottom: the lowest of the last visible staff's items (and its half
    // gap below), measured with lc's artist.
    int GetBottomExtent (const TLayoutContext& lc) const;
    // ---- collision avoidance (CLineCollisions.cpp); rectangles in view pixels
    // The rectangles of a staff and its items; *pTop and *pBottom get their vertical extent
    // (half the gap to the neighbours included), measured with lc's artist. Returns *pBottom.
    int CollectStaffRects (const TLayoutContext& lc, int track, std::vector<TRect>* list, int* pTop, int* pBottom);
    // Pushes a staff's sub-staves apart, and the staff (or the system) away from the staff
    // above and the staff below away from it, where their items overlap; lays the page out
    // again after a push. Hidden staves change nothing.
    void CalcStaffExtents (const TLayoutContext& lc, int track, bool bKeep);
    // Moves overlapping text-like items of a track apart (never notes, dynamics or other
    // voice-bound items); one pass.
    void SpreadCollidingItems (const TLayoutContext& lc, int track);
    // The system's rectangle widened to the items of its first and last visible staves.
    void GetExtentRect (const TLayoutContext& lc, TRect* r);

    // ---- vertical layout
    // bLayout false leaves the staves' places to a later call (one that resets several staves
    // of a system lays them out once, with its last).
    void ResetStaffSpacing (int index, bool bLayout = true);
    void LayoutStaves();
    int GetTopY() const;
    int GetBottomY() const;
    int GetStavesHeight() const;

    // ---- links
    CTrack* GetTrack (int i) const;
    CPage* GetPage() const;
    CBar* GetFirstBar() const;
    int GetNumBars (bool bAll) const;
    // Keeps the system's offsets in the active part's alterations, under track's main-score
    // track and the system's first measure.
    void StoreOffsetsInPart (const CTrack& track);
    void SetOffsets (const CItemAltered* alt);
    void ApplyPartAlter (const CItemAltered* alt) override { SetOffsets (alt); }

    void SetXAndWidth (int x, int width)
    {
        m_xPos = x;
        m_width = width;
    }
    void SetWidth (int width) { m_width = width; }
    // The staves' width: the system's, or to the end of its last measure when Justify left the
    // score's short last system ragged.
    int GetStaffWidth() const;
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    int GetEndHOffset() const override { return m_endHOffset; }
    void SetHOffset (int v) override { m_hOffset = v; }
    void SetVOffset (int v) override { m_vOffset = v; }
    int GetPageNumber() const override { return m_pageNumber; }
    void SetPageNumber (int v) override { m_pageNumber = v; }
    // The engraver settings the system is laid out with: its score's own (the defaults outside
    // a score).
    const TEngraverSettings& Engraver() const;
    void WriteXML (juce::XmlElement& parent) const override;
    void ReadXML (const juce::XmlElement& e) override;
    // Keeps the measure range and page index of a read system inside the score.
    void RepairRanges (int numBars, int numPages);

    int32_t m_numStaves;
    int32_t m_maxSpacing;
    int32_t m_maxFontSize;
    int32_t m_indent;
    int32_t m_meterWidth;
    int32_t m_keyWidth;
    int32_t m_maxKeyAccidentals;
    int32_t m_startGap;
    int32_t m_rightEdgeGap;
    int32_t m_firstBar;
    int32_t m_numBars;
    int32_t m_numPhysicalBars;
    int32_t m_xPos;
    int32_t m_width;
    int32_t m_pageNumber;
    int32_t m_vOffset;
    int32_t m_hOffset;
    int32_t m_endHOffset;
    int32_t m_nameOffset;
    int32_t m_clefWidth;
    int32_t m_baseY;
    int32_t m_nameColumn;
    int32_t m_repel;
    int32_t m_bracketWidth;
    uint8_t m_bOverfull;
    uint8_t m_bFirstOnPage;
    uint8_t m_bLastOnPage;
    uint8_t m_bHasClef;
    uint8_t m_bHasMeter;
    uint8_t m_bHasKey;
    uint8_t m_split;
    uint8_t m_bRagged; // not saved: Justify left this last system short of the right edge
    float m_vScale;
    CScore* m_pScore;
    CStaffArray* m_pStaves;
};

#pragma pack(pop)

static_assert (sizeof (CLine) == CLine::kLength);
KS_PIN_OFFSET (CLine, m_numStaves, 16)
KS_PIN_OFFSET (CLine, m_bOverfull, 112)
KS_PIN_OFFSET (CLine, m_bRagged, 119)
KS_PIN_OFFSET (CLine, m_vScale, 120)
KS_PIN_OFFSET (CLine, m_pStaves, 132)
