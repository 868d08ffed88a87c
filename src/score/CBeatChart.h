#pragma once
#include <algorithm>
#include "score/CBarItem.h"

class CScore;

#pragma pack(push, 2)

// One pulse of a beat chart.
struct TPulse
{
    int16_t slot;     // first slot of the pulse, 0-1023
    int16_t numSlots; // slots up to the next pulse
    int16_t space;    // width in page units
    int16_t clock;    // clock of the pulse in the measure
};

// A measure's spacing chart: maps its slots (0-1023) to clocks through a list of pulses in
// increasing slot and clock order; the last pulse ends at slot 1024. Variable length:
// 22 + 8 x numPulses bytes.
class CBeatChart : public CBarItem
{
public:
    // Most pulses a chart built in a reader's 16384-byte scratch record can hold.
    static constexpr int kMaxPulses = (kMaxXmlRecordSize - 22) / 8;

    CBeatChart();
    explicit CBeatChart (TNoInit t) : CBarItem (t) {}

    int CalcLength() const override { return 22 + 8 * std::max (0, (int) m_numPulses); }
    // An editing aid, drawn while the measure shows its chart: a band above the measure's
    // staff with one handle a pulse (higher on a beat), and while a pulse is dragged its line
    // down the system. Never printed.
    void Draw (const TDrawContext& dc) override;
    // The drag of the pulse the press hit (the drag's hit part, kept in `saved`): by the drag's
    // slotDX between its neighbours (slot within 0..1024), or for pulse 0 the measure's space
    // before its first slot (never below 0, never pushing the last pulse to the content's
    // right edge). The measure is the drag's (drag.place.bar).
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;
    // Reads n and the pulses; TError 10 when n is negative or cannot fit the record.
    void ReadOldBody (CChunkFile& file) override;
    void WriteXML (juce::XmlElement& e) const override;
    // The record must have room for kMaxXmlRecordSize bytes (the readers' scratch record);
    // a "numPulses" below 0 or above kMaxPulses is corrupt (TError 10). The caller sets the
    // length with CalcLength.
    void ReadXML (const juce::XmlElement& e) override;

    // numPulses (at least 1, the record must have room) equal pulses of clockStep clocks;
    // each pulse's space is the note width of durationIndex (200 without a score).
    void InitEven (int durationIndex, int clockStep, CScore* score);
    // Clock at a slot; endClock is the measure's length. bSnap snaps to pulses within 64
    // slots and to the beat grid.
    int SlotToClock (int slot, int endClock, bool bSnap) const;
    // Pulses from a measure's spacing table (one entry per pulse, GetNumPulses of them) and
    // the table's total width; a one-pulse chart is centred when the active score asks.
    // centreSingle: a measure of one pulse stands its note in the middle (the score's option).
    void BuildFromSpacing (const struct TSpacingEntry* entries, int totalWidth, bool centreSingle);

    TPulse* Pulses() { return (TPulse*) (Bytes() + 22); }
    const TPulse* Pulses() const { return (const TPulse*) (Bytes() + 22); }
    int GetNumPulses() const { return m_numPulses; }
    // Sets the count and the length to match; the record must have the room.
    void SetNumPulses (int n);

    int16_t m_numPulses;
    TPulse m_firstPulse; // further pulses follow in the record's bytes
};

#pragma pack(pop)

// The chart whose pulse is being dragged (its line is drawn); null otherwise.
extern CBeatChart* gDragBeatChart;

class CBar;
// y of the measure's beat-chart row, between its chart staff and the staff shown above; 0 (and
// the measure's chart display flag cleared) when the chart staff is hidden.
int GetChartY (CBar& bar);

KS_PIN_OFFSET (CBeatChart, m_numPulses, 20)
KS_PIN_OFFSET (CBeatChart, m_firstPulse, 22)
static_assert (sizeof (CBeatChart) == 30 && sizeof (TPulse) == 8);
