#pragma once
#include <cstdint>
#include "app/CommandIds.h"
#include <vector>
#include "app/Helpers.h"
#include "score/TScoreCursor.h"
#include "score/TUpdateRec.h"

class CBar;
class CBarItem;
class CNote;
class CScore;
class CScoreItem;
class CTrkBar;
class CArtist;
struct TItemPlace;

// One corner of the selection range. Unset: the start corner's fields from track on hold
// 0x7fff, every field of the end corner -1.
struct TSelPos
{
    int32_t page = 0;
    int32_t track = 0;
    int32_t staffRow = 0;
    int32_t line = 0;
    int32_t bar = 0;
    int32_t clock = 0;
    int32_t slot = 0;
};

// The selection of a score. The selected state lives on the items (and four staff flags on
// each track bar); this record keeps the range the selection covers, counts by kind, the
// rectangles to repaint and the anchor of shift-clicks. Message thread only.
class CSelect
{
public:
    static constexpr int kUnsetStart = 0x7fff;
    static constexpr int kAllParts = -32767;

    CSelect();
    void Init (CScore* score);
    CScore* GetScore() const { return m_pScore; }

    // Forgets the repaint rectangles.
    void ClearRects() { m_rects.clear(); }
    // Counts 0, rectangles and drag rectangle emptied, range unset, mode 0; the items keep
    // their flags.
    void ClearSelection();
    // Clears every selected flag (items and staff flags) and resets the record; it walks the
    // measures that may hold flags (CScore::FlaggedBars), not the whole score. The page items'
    // areas are measured for repaint with repaintWith (none when null). True only when the
    // score has no systems or measures.
    bool DeselectAll (CArtist* repaintWith);
    // Deselects everything after counting the flags anew; whether anything was selected.
    bool DeselectAny (CArtist* repaintWith);
    // A rectangle to repaint (page-view pixels); at most one per page, united.
    void AddRect (const TRect& r, int page);
    // Hands the rectangles to the document layer; the list is kept.
    void RedrawRects();
    void SetMode (int mode) { m_mode = mode; }

    // Selects an item (or one head, part) and widens the range to it.
    void SelectItem (CScoreItem* item, int part, CTrkBar* trkBar);
    // SelectItem, a repaint rectangle measured by repaintWith (none when null), then a
    // recount. Without a track bar (a page item) the range is not widened.
    void AddItem (CScoreItem* item, int part, CTrkBar* trkBar, CArtist* repaintWith);
    // A bar-level item of a measure: the range takes track 0 and the measure.
    void AddBarItem (CScoreItem* item, int part, CBar* bar);
    // Clears the item's (head's) selected flag; no recount.
    void RemoveItem (CScoreItem* item, int part, CTrkBar* trkBar, CArtist* repaintWith);
    // Staff-selects one track bar (staff -32767: all four) and selects its items on the staff.
    void SelectTrkBar (int track, int staff, int bar);
    // Whole tracks (Select All passes 0, 0, last, 8, false).
    void SelectTracks (int firstTrack, int firstStaff, int lastTrack, int lastStaff, bool bExtend);
    // Unselected items of the tracks between two (measure, clock) positions, end exclusive.
    void SelectSpan (int firstTrack, int bar1, int clock1, int lastTrack, int bar2, int clock2);

    // The end of a rubber band or a click on the page (page-pane pixels; clicks the press's
    // click count, Shift and Command from gFlags): a band selects what meets it on the
    // cursor's page (SelectInRect); a Shift-click extends the selection from the anchor to the
    // cursor, a double click selects the cursor's measure on its staff (a double click in the
    // name area the staff through the score). Then recounts and repaints. Items are measured in
    // their records as like measures (artist, settings, mode).
    void SelectArea (const TItemPlace& like, TPoint pt, const TRect& band, int clicks = 1);
    // Selects everything between two positions kept from one call to the next: with Shift the
    // anchor and the cursor (bForce: even without an anchor), on a double click whole measures
    // (track and bar, unless -1, the far end). Without Shift a double click takes the cursor's
    // measure, a triple click its system, a single click the current measure item.
    void ExtendSelection (int track, int bar, bool bForce, int clicks);
    // Heads of notes, rests and other selectable items of the cursor's page that meet
    // m_dragRect; bar-level system texts and rehearsal marks too.
    void SelectInRect (const TItemPlace& like);

    // Recounts the selected items of the range; returns the last selected track-bar item.
    CScoreItem* CountSelection();
    // Recounts over the whole score and rebuilds the range from the items' flags (for
    // selections set item by item without this record).
    void Recount();
    // Counts for a command's condition: the range's own count when it finds something of the
    // kind asked for (notes only with bNotes), the whole score's recount only when it does not,
    // so that a command on a few items of a long score does not walk every measure. True when
    // something of that kind is selected.
    bool CountForCommand (bool bNotes);
    int CountSelectedTrkBars() const;
    int CountSelectedTracks() const;
    bool HasSelectionInTrack (int track, bool bAnyBar) const;
    // Lowest and highest measure holding a selected item; false (and -1) when none does.
    bool GetSelectedBarRange (int* first, int* last) const;
    // Bounding tracks and measures of the staff-selected track bars.
    bool GetSelectedArea (int& t1, int& b1, int& t2, int& b2) const;
    // The range's measures; true when the start is set and something is selected.
    bool GetBarRange (int& first, int& last) const;
    bool GetTrackRange (int& first, int& last) const;
    // First note (raw note with bRaw) with a selected head, measure by measure, track by track.
    CScoreItem* GetFirstSelectedNote (bool bRaw, CTrkBar** pTrkBar);
    CScoreItem* GetFirstSelectedItem (CTrkBar** pTrkBar);
    bool IsEmpty() const { return m_numSelected == 0; }

    static constexpr int kNoteFilterCommand = kCmdNoteFilter;
    static constexpr int kDataFilterCommand = kCmdDataFilter;
    static constexpr int kFirstKindFilter = kCmdFilterNotes; // "Notes" ... "Pedal Off": one kind, no dialog
    static constexpr int kLastKindFilter = kCmdFilterPedalOff;
    static constexpr int kFindItemCommand = kCmdFindItem;
    static constexpr int kFindNextCommand = kCmdFindNext;

    std::vector<TRepaintRec> m_rects;
    int64_t m_numSelected = 0; // every kind
    int64_t m_numNotes = 0;    // notes on standard staves and rests
    int64_t m_numRawNotes = 0;
    int64_t m_numTabNotes = 0;
    int64_t m_numBeams = 0;
    int64_t m_numFrames = 0; // guitar frames
    int64_t m_numLyrics = 0;
    int64_t m_numStaffBars = 0;
    int m_mode = 0;
    TScoreCursor m_anchor {};
    // The two ends of the last ExtendSelection.
    struct TExtendEnd
    {
        int track = 0, staffRow = 0, bar = 0, clock = 0;
    };
    TExtendEnd m_extendA, m_extendB;
    TSelPos m_start, m_end;
    TRect m_dragRect {};

private:
    void ResetRange();
    void ZeroCounts();
    void Widen (CScoreItem* item, CTrkBar* trkBar);
    void CountItem (CScoreItem* item, CTrkBar* trkBar);
    // The score's measures that may hold selected flags; from > to when none.
    void FlaggedSpan (int& from, int& to) const;

    CScore* m_pScore = nullptr;
};
