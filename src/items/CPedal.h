#pragma once
#include "items/CBend.h"

#pragma pack(push, 2)

// A piano pedal line (status 35, 90 bytes + 10 per change point): kind (the bend's type) 0 a
// bracket, 1 a line with change notches, 2 a mark (subType 0 U+E650, 1 U+E659, 2 "Una Corda"
// ended by "Tre Corde") and a line. The mid points are the change points. The sequencer asks it
// for its points' clocks and queues the pedal controller (64 unless the playback record names
// one) at each. Message thread only.
class CPedal : public CBend
{
public:
    static constexpr int kDefaultController = 64;
    // The staff position the pedal tool puts a pedal at: two spaces under the bottom line.
    static constexpr int kToolSPos = -8;

    CPedal();
    explicit CPedal (TNoInit t) : CBend (t) {}

    // Initialises a pedal just created at the insertion point; the adding task has set the
    // kind. Kind 1 gains one change point (the record is resized inside rec.trkBar when given).
    CPedal* IBarItemAt (const TInsertRecord& rec);

    // Controller number of playback byte i (0 or 1), -1 when none; stores n + 1.
    int GetCtrlNum (int i) const;
    void SetCtrlNum (int i, int n);
    void SetCtrlValue (int i, int v);
    // The controller pressed and its down value: the playback record's when set, else 64 / 127.
    int GetController() const;
    int GetDownValue() const;

    // Clock of point `point` (0 the start, 1..n change points, n + 1 the end) counted from
    // the start of the pedal's bar, and the controller value there. trkBar is the pedal's own;
    // artist measures on the layout (the measuring graphics). False for a point outside the pedal.
    bool GetPointClock (CTrkBar* trkBar, CArtist* artist, int point, int* pClock, int* pValue);
    // Change points ordered by slot; a pedal ending in its own bar ends at least 300 slots on.
    void SortPoints();
    // Removes change point k (1-based), keeping the record's length; any other k deletes the
    // pedal.
    void DeletePoint (int k);

    // ---- CBend / CTieType / CBarItem
    int GetCtrlNum() const override { return GetCtrlNum (0); }
    int GetCtrlValue() const override { return 127; }
    void SetCtrlNum (int n) override { SetCtrlNum (0, n); }
    void SetCtrlValue (int v) override { SetCtrlValue (0, v); }
    int GetNumPoints() const override { return PointsInRecord() + 2; }
    void GetPointPosition (CTrkBar* trkBar, CArtist* artist, int point, int* pBar, int* pClock, int* pValue) override;
    // Start and end as the sequencer reads them; 2.
    int GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev) override;
    void DrawShape (const TDrawContext& dc, TPoint* pts, int n) override;
    // Kinds: 0 start, -32767 the mark, 100 the words' end, 1..n change points, -2 the line.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    TRect GetRect (const TItemPlace& at) override;
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;
    void Flip (const TItemPlace&) override { SetAbove (! IsAbove()); }

private:
    // The track bar and bar slot of change point k (1-based) relative to the pedal's bar;
    // slots past the score's last bar read 1023.
    void ChangePointPlace (CTrkBar* trkBar, int k, int* pBars, int* pSlot);
    // Clocks of `bars` bars from the pedal's bar on, pickups left out, stopping at the last bar.
    int BarsClocks (CTrkBar* trkBar, int bars) const;
};

#pragma pack(pop)

static_assert (sizeof (CPedal) == CBend::kLength);
