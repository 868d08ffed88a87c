#pragma once
#include <cstdint>
#include <algorithm>
#include "score/CArrayItem.h"
#include "score/TMeter.h"
#include "score/TItemSV.h"

class CArtist;
class CItemBuffer;
struct TEngraverSettings;
class CBeatChart;
class CChunkFile;
class CHitPoint;
class CItemAltered;
class CLine;
class CPage;
class CStaff;
class CTrack;
class CTrkBar;
struct TFontStorage;
template <typename T> class CStdArray;

#pragma pack(push, 2)

struct TMeasureNumber
{
    int16_t bar;
    int16_t hOffset;
    int16_t vOffset;
    int16_t actualNumber;
};

struct THollywoodLine
{
    int16_t width;
    int16_t xOffset;
    int16_t yOffset;
    int16_t topGapOffset;
    int16_t bottomGapOffset;
    int16_t centerHPos;
};

// The score-wide record of one measure: meter, tempo, barlines, width, layout requests and
// a buffer of bar-level items (beat chart, tempo marks, repeats, endings, numbers, texts).
class CBar : public CArrayItem
{
public:
    static constexpr int kLength = 236;
    enum : uint16_t
    {
        kAlwaysShowMeter = 1 << 0,
        kShowMeter = 1 << 1,
        kHidden = 1 << 2,
        kPickup = 1 << 3,
        kShowChart = 1 << 4,
        kHasWarning = 1 << 5,
        kSplitSystem = 1 << 6,
        kLocked = 1 << 7
    };

    CBar();
    explicit CBar (TNoInit t) : CArrayItem (t) {}
    // Copies the bytes; the copy has no item buffer of its own (see CopyTo for a deep copy).
    CBar (const CBar& other);
    ~CBar() override;
    void FreeData() override;
    // Forgets the cached pointers; deletes the item buffer only with bDelete.
    void ResetItems (bool bDelete);

    void Reset (CScore* score);
    void Init (CScore* score, int number, int meterType);
    bool CopyTo (void* dst) const override;
    int GetTotalLength() const override;
    int GetPageNumber() const override;
    void ApplyPartAlter (const CItemAltered* alt) override;

    // ---- links
    CLine* GetLine() const { return m_pLine; }
    CPage* GetPage() const;
    int GetLineNumber() const;
    CTrack* GetTrack (int i) const;
    int GetNumTracks() const;
    CTrkBar* GetTrkBar (int track, int bar = -1) const;
    CStaff* GetStaff (int track) const;
    bool IsFirstInLine() const;
    bool IsLastInLine() const;
    bool IsHidden() const { return (m_flags & kHidden) != 0; }
    bool HasStartRepeat() const { return GetLeftType() == 2 || GetLeftType() == 9; }
    bool HasEndRepeat() const { return GetRightType() == 3 || GetRightType() == 10; }
    int GetLeftType() const { return (m_flags >> 8) & 15; }
    int GetRightType() const { return (m_flags >> 12) & 15; }
    void SetLeftType (int t) { m_flags = (uint16_t) ((m_flags & ~0x0f00) | ((t & 15) << 8)); }
    void SetRightType (int t) { m_flags = (uint16_t) ((m_flags & ~0xf000) | ((t & 15) << 12)); }
    int GetTotalClocks() const { return std::max<int> (m_meter.barClocks, m_actualClocks); }

    // ---- bar-level items
    bool GetNextItem (CScoreItem*& item, int typeCode) const;
    CScoreItem* GetFirstItem() const;
    int CountItems() const;
    void LinkItems();
    CBeatChart* GetBeatChart();
    CScoreItem* AddItem (const CScoreItem* item);
    CScoreItem* InsertItem (const CScoreItem* item) { return AddItem (item); }
    CScoreItem* DuplicateItem (CScoreItem* item);
    CScoreItem* SetBarNumberItem (const CScoreItem* item);
    void RemoveBarNumberItem();
    void SortItems();
    // Rebuilds the list with its live items only; a part layout record whose item is gone with
    // them goes too. The cached items are linked again.
    void PackItems();
    // A chart of numPulses equal pulses replaces the current one.
    void InitBeatChart (int numPulses, bool bInit);
    void NewBeatChart (int numPulses, bool bInit) { InitBeatChart (numPulses, bInit); }
    // ---- timing, repeats and numbers (CBarTiming.cpp)
    // Longest span of notes and rests of any track (a pickup's rests before its first note
    // uncounted); never below the meter's length except in a pickup.
    int16_t CalcActualClocks();
    int GetBarClocks() const { return m_meter.barClocks; }
    int GetBeatClocks() const { return m_meter.beatClocks; }
    // Clock at which a short pickup's content begins; 0 otherwise.
    int GetPickupOffset() const;
    // Quarter notes per minute x 100 of the measure's tempo fields.
    int GetQuarterTempo() const;
    void RepairBeams (const struct TLayoutContext& lc, int flags);
    int CountJumpers() const;
    CScoreItem* GetJumper (int index) const;
    CScoreItem* GetEnding() const;
    CScoreItem* GetRepeatJumper() const;
    bool HasCoda() const;
    // last - first of the measures the cached ending spans (0 without one).
    int GetEndingRange (int* first, int* last) const;
    void GetEndingSpan (int* start, int* end) const { GetEndingRange (start, end); }
    void DeleteJumper (CScoreItem* jumper);
    void DeleteJumperOfType (int kind);
    // Removes the measure's own measure-number item (nothing without one).
    void DeleteBarNumberItem();
    // An end repeat on this measure (the last one of a multi-measure rest); false when the
    // record could not be added.
    bool AddEndRepeat (const struct TLayoutContext& lc);

    // ---- spacing and geometry (CBarSpacing.cpp); spacing values are hundredths of the
    // system's largest staff space, screen values view pixels of the measure's page.
    int16_t CalcMargins (const struct TLayoutContext& lc);
    int GetMeterWidth (const struct TLayoutContext& lc) const;
    int GetCourtesyWidth (const struct TLayoutContext& lc) const;
    int GetMinWidth (const struct TLayoutContext& lc) const;
    // GetMinWidth for system breaking: 0 for a measure inside a multi-measure rest.
    int GetLayoutWidth (const struct TLayoutContext& lc) const;
    // Rebuilds m_bcWidth and, with bStore, the beat chart and every track bar's slots from
    // the spacing needs of all tracks. False only when the new chart could not be added.
    // fit (its units, above 0): the room the measure's notes get where it is narrower than
    // they ask; the chart keeps its syllables apart in it (m_fitted), m_bcWidth stays.
    bool BuildBeatChart (const struct TLayoutContext& lc, bool bStore, int fit = 0);
    int GetLeft() const;
    int GetRight() const;
    int GetCenterX() const { return GetLeft() + (GetRight() - GetLeft()) / 2; }
    int GetScreenWidth() const;
    int GetStartGapWidth() const;
    int GetKeyAreaWidth() const;
    int GetMeterAreaWidth() const;
    int GetMeterX() const { return GetLeft() + GetStartGapWidth() + GetKeyAreaWidth(); }
    int GetContentLeft() const;
    // The right edge less the right gap, plus the room a repeat or final barline leaves: 1.125
    // or 1.25 staff spaces of staff (none without a staff). The slot positions are spread to it.
    int GetContentRight (const CStaff* staff) const;
    int GetContentWidth (const CStaff* staff) const { return GetContentRight (staff) - GetContentLeft(); }
    // The slot positions of staff's track spread over the content of the measure.
    int SlotToX (int slot, const CStaff* staff);
    int XToSlot (int x, bool bNoClamp, const CStaff* staff);
    // The view x of slot on staff (its barline room) moved by hOffset page units in staff's
    // scale (not moved without a staff).
    int SlotToXOffset (const CStaff* staff, int slot, int hOffset);
    // The horizontal offset (1/16 page units of pRef, or of the system's page when null) that
    // places an item of this slot at view x.
    int XToHOffset (int x, int slot, CScoreItem* pRef, const CStaff* staff);
    int NextDistinctSlot (int slot, int step, const CStaff* staff);
    int DistanceToSlots (int dx, const CStaff* staff) const;
    int ClockToSlot (int clock, bool bSnap);
    int ClockToSlotProportional (int clock) const;
    int SlotToClock (int slot) const;
    int GetChartSlot (int slot);
    int ClockToX (int clock) const;
    int ClockToChartX (int clock, bool bSnap, const CStaff* staff) { return SlotToX (ClockToSlot (clock, bSnap), staff); }
    int XToClock (int x) const;
    // Clock reached in the track's stream sv before slot: the end of the last (non-grace) note
    // or rest before it; without one, a beat per chord diagram before it, else the slot's
    // proportional clock.
    int GetClockAtSlot (int track, TItemSV sv, int slot);
    int GetSpanX (const CStaff* staff, int barDelta, int slot, int hOffset, bool bAcrossLines);

    // ---- drawing (CBarDraw.cpp); view pixels, in the page being drawn
    void Draw (const TDrawContext& dc) override;
    // One barline of a kind down the system at view x; side 0 the measure's start, 2 its end.
    void DrawBarline (CArtist& artist, const TEngraverSettings& engraver, int x, int kind, int side);
    void DrawLeftBarline (const TDrawContext& dc);
    void DrawRightBarline (const TDrawContext& dc);
    void DrawMeters (const TDrawContext& dc);
    // Above the system: the score's video hit points in this measure, its time code, the total
    // time at the score's end and the film cues, as the score's time-code settings ask.
    void DrawTimeRuler (const TDrawContext& dc);
    // Video hit point `index` of the score when its time falls into this measure, placed at its
    // clock here; false otherwise.
    bool PlaceHitPoint (int index, CHitPoint& hp);
    void DrawTrkBars (const TDrawContext& dc);
    void DrawItems (const TDrawContext& dc);
    // For a measure the repaint area misses: its track items that reach into `clip` (symbols,
    // texts and expressions, barres, slurs, pictures), so a partial repaint leaves them whole.
    void DrawItemsInRect (const TDrawContext& dc, TRect clip);
    // Scroll mode's counterpart: the measure's ending when its span meets `clip` across.
    void DrawEndingInRect (const TDrawContext& dc, const TRect& clip);
    // For a measure with hasWarning: the next measure's warning key signatures and, at a system
    // break, its time signature, drawn at this measure's end.
    void DrawCourtesy (const TDrawContext& dc);
    // First measure of a later system: the parts of earlier measures' items that reach into
    // this system, and the incoming halves of ties from the measure before.
    void DrawCarriedItems (const TDrawContext& dc);
    // The section on system `line` of an item of an earlier measure that ends in a later system.
    void DrawCarriedItem (const TDrawContext& dc, CScoreItem* item, int line);
    CBar* GetNextBar() const;
    CBar* GetPrevBar() const;
    float GetBarlineThickness (const TEngraverSettings& engraver);

    // ---- hit testing and barline dragging (CBarHitTest.cpp)
    // The measure's own parts under pt (view pixels), its texts measured by at's artist; the
    // part hit goes to hit.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // The notation item of a track or of the measure under pt: fills info and the hit
    // record's track, staff, measure, track bar and system; null when nothing is hit. Items are
    // measured in their own records as like measures (artist, settings, mode). While a
    // controller is drawn with the pencil (controller >= 0, else -1) only its data items on
    // the controller graph count, then the measure's own items.
    CScoreItem* FindItemAt (const int* pt, struct TScoreCursor* hit, THitInfo& info, const TItemPlace& like, int controller);
    // The start clef, the start key signature and the time signature of the measure on a
    // staff, for the score's hit test.
    bool HitTestStartClef (const int* pt, CStaff* staff);
    bool HitTestStartKey (const int* pt, CStaff* staff);
    bool HitTestMeter (const struct TLayoutContext& lc, const int* pt, CStaff* staff, THitInfo& info);
    // Moves the measure's right barline by d page units: this measure widens and the following
    // measures of the system pay for it (with bControl only the next one); then justifies.
    void DragBarlineBy (const TLayoutContext& lc, int d, bool bControl);
    // The barline drag: each step moves the right barline by the step's page units (Control
    // held: only the next measure pays); at the drop a part score records the new widths.
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;

    // ---- files
    void WriteXML (juce::XmlElement& parent) const override;
    void ReadXML (const juce::XmlElement& measure) override;
    void ReadOld (CScore* score, CChunkFile& file) override;
    void ReadOldItems (CChunkFile& file);
    // Old files: every live bar-level item's fonts through the file's font table.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);

    uint16_t m_flags;
    TMeter m_meter;
    uint16_t m_tempo;
    int16_t m_actualClocks;
    int16_t m_bcWidth;
    int16_t m_userWidth;
    int16_t m_keyArea;
    int16_t m_leftGap;
    int16_t m_warningWidth;
    TMeasureNumber m_measureNumber;
    int16_t m_multiBarAmount;
    int16_t m_maxCrossBar;
    int16_t m_underEndingBar;
    uint8_t m_bcStaff;
    uint8_t m_lineBreak;
    uint8_t m_makeSystem;
    uint8_t m_pad1[3];         // keeps the 32-bit fields on 4-byte boundaries
    int32_t m_scoreTime;
    int32_t m_smpteTime;
    int32_t m_tempoNoteHead;
    int32_t m_tempoNoteDot;
    int32_t m_playCount;
    int16_t m_numMBLineBars;
    THollywoodLine m_hollywood;
    int16_t m_pad2;
    int32_t m_xPos;
    int32_t m_width;
    int32_t m_rightGap;
    int32_t m_meterArea;
    int32_t m_keyWidth;
    int32_t m_startGap;
    int32_t m_firstSlotSpace;
    float m_linearX;
    float m_linearWidth;
    int16_t m_oldUnused; // stored by old files, not used
    uint8_t m_fitted; // not stored: the chart is fitted into less room than it asks
    uint8_t m_reserved[5];
    // pointers start on an 8-byte boundary of the record
    CItemBuffer* m_pItems;
    CScoreItem* m_pEnding;
    CBeatChart* m_pBeatChart;
    CScoreItem* m_pBarNumber;
    CLine* m_pLine;
    CScoreItem* m_pPendingItem;
    CScore* m_pScore;
    uint8_t m_reserved2[20];

private:
    CItemBuffer& Items();
    int CountLive() const;
};

#pragma pack(pop)

static_assert (sizeof (CBar) == CBar::kLength);
KS_PIN_OFFSET (CBar, m_flags, 16)
KS_PIN_OFFSET (CBar, m_meter, 18)
KS_PIN_OFFSET (CBar, m_scoreTime, 80)
KS_PIN_OFFSET (CBar, m_xPos, 116)
KS_PIN_OFFSET (CBar, m_pItems, 160)
KS_PIN_OFFSET (CBar, m_pScore, 208)

// While one lives on this thread, the warning key changes of a score's measures are found once,
// for all its measures at the first one asked, track by track; which of them a measure shows is
// asked of its system's staves each time. For layout passes that change no key signatures
// (laying out pages, formatting an import): they justify each system many times, and every
// justification asks each measure's courtesy width of every track. Nested scopes share the
// outermost one's table. What deletes a key signature while one may live (the measure pass)
// forgets its measure; measures added or removed make the score's table found again.
class CCourtesyWidthCache
{
public:
    CCourtesyWidthCache();
    ~CCourtesyWidthCache();
    CCourtesyWidthCache (const CCourtesyWidthCache&) = delete;
    CCourtesyWidthCache& operator= (const CCourtesyWidthCache&) = delete;

    // Empties the living table, if any.
    static void Forget();
    // Drops one measure's entry (a key signature of it went).
    static void Forget (const CBar* bar);

private:
    bool m_owner;
};

// "hh:mm:ss:ff" of offsetMs + timeMs at a frame rate (0 23.976, 1 24, 2 25, 3 29.97, else 30
// frames a second); hours above 99 take more digits.
juce::String SmpteTimeString (int frameRateKind, int64_t offsetMs, int64_t timeMs);
