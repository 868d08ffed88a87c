#pragma once
#include "score/CBarItem.h"
#include "items/TMark.h"
#include "score/TEditRequest.h"

class CTrkBar;
class CBar;
struct TAttachedItems;
class CArtist;
class CScore;
class CPage;
class CLine;

// What placing a mark measures with: the artist, the staff (null: none) and the widths in view
// pixels of the black notehead and of a stem of the item.
struct TMarkMetrics
{
    CArtist* artist;
    const CStaff* staff;
    float headWidth;
    float stemWidth;
    const CScore* score; // the score whose zoom the marks are measured at
    const CPage* page;   // the page the staff is shown on
    int trackType;       // CTrack::m_trackType of the item's track
    CTrkBar* trkBar = nullptr; // the item's track bar, where its beam is looked for (null: none)
    const CLine* line = nullptr; // the system `staff` is on, when not the item's own
};

#pragma pack(push, 2)

// Common base of the rhythmic items: raw notes (112), notes (144) and rests (128). Adds the
// value record (note value, dots, tuplet ratio, beam and grace flags) and the marks list, which
// lies at the very end of the record after the class's fixed part. Never built on its own.
// Message thread; operations that resize the record take the track bar that holds it and
// return the record's new address.
class CRawHead : public CBarItem
{
public:
    explicit CRawHead (TNoInit t) : CBarItem (t) {}

    enum : uint8_t // m_valueFlags
    {
        kRhythmic = 1,
        kGrace = 2,
        kCrossBeam = 4,
        kBeamed = 8,
        kTuplet = 16,
        kShiftDotsRight = 32
    };
    static constexpr int kMaxMarks = 7;
    static constexpr int kMarkHit = 3; // hit kind of a mark; its part is the mark's index

    // ---- CBarItem
    void ChangeSlot (CTrkBar* trkBar, int slot) override;
    bool IsGrace() const override { return (m_valueFlags & kGrace) != 0; }
    bool IsEditable() const override { return GetNumMarks() > 0; }
    // CBarItem attributes, then "index", "tupletTop"/"tupletBot", "numDots"/"shiftDotsRight"
    // and the value flags. Marks are written by WriteMarks.
    void WriteXML (juce::XmlElement& e) const override;
    // A value index outside 0-8 drops the item (marked deleted).
    void ReadXML (const juce::XmlElement& e) override;
    void ConvertOld2 (int version, CScore* score) override;
    // Refills the playback of every mark that has an articulation index (trills excepted)
    // from the track's articulation table.
    void UpdateChannel (const CTrack& track) override;

    // Notes and rests are placed by their drag tasks, never by the bar items' drop.
    void EndDrag (TDragInfo&) override {}
    // A note's hit mark, or a rest's hit fermata, in its dialog as the undoable task "Edit
    // Mark" (the score's current voice is the item's while it runs). Any other hit: nothing.
    void Edit (const THitInfo& hit) override;

    // ---- rhythmic item operations
    virtual void CycleDots();
    // Adds a copy of the mark at the end of the list, or removes a mark of the same type
    // (toggle). A full list, or a mark a rest does not take, leaves the item as it is. Returns
    // the item's (possibly moved) address, null when the buffer could not grow. trkBar holds
    // the item.
    virtual CRawHead* AddMark (CTrkBar& trkBar, const TMark* mark);
    // Removes mark i from the item that trkBar holds; returns the item's new address.
    virtual CRawHead* DeleteMark (CTrkBar& trkBar, int i);
    // Mark i (0 .. GetNumMarks() - 1), or null when i is out of range or the list does not
    // fit the record.
    virtual TMark* GetMark (int i);
    const TMark* GetMark (int i) const { return const_cast<CRawHead*> (this)->GetMark (i); }
    // Hundredths of a staff space from the middle line beyond the item on one side, on staff
    // (null: none) of a track of trackType (CTrack::m_trackType).
    virtual int GetOuterPos (const CStaff* staff, int trackType, CTrkBar* trkBar, bool bAbove, bool bAtHead = false);
    virtual int GetTopSPos() { return GetScalePos (nullptr, 0); }
    virtual int GetBottomSPos() { return GetScalePos (nullptr, 0); }
    // Fills a scratch mark (room for TMark::kMaxLength bytes) for a type; returns its length.
    // track (the item's; may be null) gives a note's mark its playback and side.
    virtual int InitMark (const CTrack* track, TMark* mark, int type, int index, bool bByStem = false,
                          const TEditRequest& req = {});
    virtual bool WasRecorded() const { return false; }
    virtual double GetEndClock() const { return GetClock() + GetDuration(); }
    // Sounding length in clocks: value, dots (integer halving), tuplet ratio, tremolo halving.
    virtual double GetDuration() const;
    virtual int GetNumFlags() const { return GetNoteIndex() <= 3 ? 0 : GetNoteIndex() - 3; }
    virtual int GetHeadClock (int part) const { return GetClock(); }
    // Appends the items hanging on the item (or on head `part`; ALL_PARTS for all) to list,
    // each with the track bar that holds it; trkBar holds the item. Nothing for a raw note.
    virtual void GetAttachedItems (CTrkBar* trkBar, TAttachedItems* list, int part) {}
    virtual void SetBeamed (bool b) { SetValueFlag (kBeamed, b); }
    virtual void SetStartSlur (bool) {}
    virtual void SetEndSlur (bool) {}
    virtual void SetStartBend (bool) {}
    virtual void SetEndBend (bool) {}
    virtual bool HasStartSlur() const { return false; }
    virtual bool HasEndSlur() const { return false; }
    virtual bool HasStartBend() const = 0;
    virtual bool HasEndBend() const = 0;
    virtual bool StemIsUp() const { return true; }
    virtual void SetStemUp (bool) {}
    virtual bool IsTablature() const { return false; }
    // Quarter staff spaces in a track of trackType (CTrack::m_trackType); bStored answers the
    // stored adjustment.
    virtual int GetStemHeight (const CStaff* staff, int trackType, bool bStored) { return 0; }
    virtual void SetStemHeight (int) {}
    // Staff position of part on staff (the item's own for a rest).
    virtual int GetScalePos (const CStaff* staff, int part) const = 0;
    // ---- marks on the page (x is the item's screen x)
    // Draws every mark that is not deleted at dc's staff's music-font size (scaled by the
    // item), beside a head headWidth wide with a stem stemWidth wide (view pixels).
    void DrawMarks (const TDrawContext& dc, float x, float headWidth, float stemWidth);
    virtual void DrawMark (const TDrawContext& dc, const TMarkMetrics& m, float x, TMark* mark, float fontSize,
                           bool bParentheses);
    void DrawArticulation (const TDrawContext& dc, const TMarkMetrics& m, float x, TMark* mark, float fontSize);
    void DrawSymbolMark (const TDrawContext& dc, const TMarkMetrics& m, float x, TMark* mark);
    // Screen point of a mark; placement records the side used in the mark's drawAbove flag.
    TPoint GetMarkPos (const TMarkMetrics& m, float x, int staff, TMark* mark);
    TPoint GetMarkPlacement (const TMarkMetrics& m, float x, int staff, TMark* mark);
    TPoint GetJazzMarkPos (const TMarkMetrics& m, float x, int staff, TMark* mark);
    // What this head's marks are placed by on `on` (shown on page, of a track of trackType):
    // its notehead's width at its own size and its score's stem line, as drawing it measures them.
    TMarkMetrics MarkMetrics (CArtist& artist, const CScore* score, const CPage* page, const CStaff& on, int trackType, CTrkBar* trkBar) const;
    // Screen rectangle of a mark, normalised, measured with artist on staff (MarkMetrics).
    virtual TRect GetMarkRect (CArtist& artist, const CScore* score, const CPage* page, const CStaff& staff, int trackType, CTrkBar* trkBar, float x, TMark* mark);
    // Sets hit to the first mark whose rectangle (widened by 32 page units) on at's staff holds pt.
    bool HitTestMarks (const TItemPlace& at, float x, TPoint pt, THitInfo& hit);
    // The staff of the track on which a mark's side lies (the item's own for a rest).
    virtual int GetMarkStaff (const TMark*) const { return GetStaff(); }
    // Glyph of a mark on one side, its variants applied.
    static int GetMarkGlyph (const TMark* mark, bool above);

    // Byte offset of the first mark: the end of the class's fixed part.
    virtual int GetMarksOffset() const { return 26; }
    // Older files kept trill settings on the note: answers and clears them (notes only).
    virtual bool TakeOldShiftRight() { return false; }
    virtual int TakeOldTrillBits() { return 0; }

    // ---- fields
    int GetNoteIndex() const { return m_valueByte >> 4; }
    void SetNoteIndex (int i) { m_valueByte = (uint8_t) ((m_valueByte & 0x0f) | ((i & 15) << 4)); }
    int GetNumMarks() const { return (m_valueByte >> 1) & 7; }
    void SetNumMarks (int n) { m_valueByte = (uint8_t) ((m_valueByte & ~0x0e) | ((n & 7) << 1)); }
    bool HasTremoloBeam() const { return (m_valueByte & 1) != 0; }
    void SetTremoloBeam (bool b) { m_valueByte = (uint8_t) ((m_valueByte & ~1) | (b ? 1 : 0)); }
    int GetNumDots() const { return m_valueFlags >> 6; }
    void SetNumDots (int n) { m_valueFlags = (uint8_t) ((m_valueFlags & 0x3f) | ((n & 3) << 6)); }
    bool IsRhythmic() const { return (m_valueFlags & kRhythmic) != 0; }
    bool HasBeam() const { return (m_valueFlags & kBeamed) != 0; }
    bool HasTuplet() const { return (m_valueFlags & kTuplet) != 0; }
    bool HasValueFlag (uint8_t bit) const { return (m_valueFlags & bit) != 0; }
    void SetValueFlag (uint8_t bit, bool b)
    {
        m_valueFlags = (uint8_t) (b ? (m_valueFlags | bit) : (m_valueFlags & ~bit));
    }
    // Bytes the marks take when each has its type's standard length.
    int GetMarksLength() const;
    // Writes the "Marks" child when there are marks.
    void WriteMarks (juce::XmlElement& e) const;
    // Reads the "Marks" child into the marks list (at most 7; more give TError 10); marks of
    // the obsolete type 240 are dropped. Sets the count; the caller sets the length after.
    void ReadMarks (const juce::XmlElement& e);
    // Header conversion of an old note or rest: the bar-item conversion, then (Mac files) the
    // old bit order of the value flags.
    void ConvertOldHead();
    // The marks of an older record: byte order, numbering, flags, units and the placements
    // older builds measured from elsewhere; a mark that does not fit ends the list.
    void ConvertOldMarks();
    // Glyphs and offsets of guitar marks (types 100-115) of an older document; trackType is
    // that of the note's track (the stem a fingering stood at depends on it).
    void ConvertOldGuitarMarks (int trackType);
    // Checks the stored marks against the record (older files): lengths are reset to their
    // types' and a list that does not fit is cut where it stops fitting.
    void NormalizeMarks();

    uint8_t m_tupletTop;  // notes of the tuplet group; 0 = none
    uint8_t m_tupletBot;  // normal notes they replace
    uint8_t m_valueFlags; // k* bits; bits 6-7 dots
    uint8_t m_valueByte;  // bit 0 tremolo beam; bits 1-3 marks; bits 4-7 note-value index
};

// An item of a head kind seen as its head record; the caller has checked the kind.
inline CRawHead* AsHead (CBarItem* i) { return static_cast<CRawHead*> (i); }
inline const CRawHead* AsHead (const CBarItem* i) { return static_cast<const CRawHead*> (i); }

#pragma pack(pop)

KS_PIN_OFFSET (CRawHead, m_tupletTop, 20)
KS_PIN_OFFSET (CRawHead, m_valueByte, 23)
static_assert (sizeof (CRawHead) == 24);

// Screen width of the black notehead of the last note or rest drawn; the print artist's dashed
// curves and the mark hit tests still read it.

// The part argument meaning every head (or any head) of a note.
constexpr int ALL_PARTS = -32767;
constexpr int EIGHTH_NOTE_INDEX = 4;
