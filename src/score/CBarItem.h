#pragma once
#include <algorithm>
#include "score/CScoreItem.h"
#include "score/TItemPlace.h"

class CBar;
class CLine;
class CStaff;
struct TRecordChain;
class CTrack;
class CTrkBar;
struct TScoreCursor;

#pragma pack(push, 2)

// Base of every notation item kept in an item buffer. A bare CBarItem (status 255, 20 bytes)
// is the end-of-buffer record that closes every buffer and the template new items are built on.
class CBarItem : public CScoreItem
{
public:
    CBarItem();
    explicit CBarItem (TNoInit t) : CScoreItem (t) {}

    // ---- record operations
    void Select() override { SetSelected (true); }
    void SelectPart (int) override { SetSelected (true); }
    void DeSelect() override { DeSelectPart (-32767); }
    void DeSelectPart (int part) override;
    void SetSelected (bool b) override { SetFlag (kSelected, b); }
    // A negative clock becomes 0 unless allowNegative.
    void SetClock (int clock, bool allowNegative) override;
    bool IsSelected() const override { return (m_flags & kSelected) != 0; }
    bool IsDeleted() const final { return (m_flags & kDeleted) != 0; }
    bool IntersectsRect (const TItemPlace& at, const TRect& r) override;
    bool IsInRect (const TItemPlace& at, const TRect& r) override;
    int GetClock() const override { return m_clock; }
    int GetPlayClock() const override { return m_clock + m_offsetClock; }
    int GetSlot() const override { return m_slot; }
    // Palette index: stored colour - 1 (-1 for a stored 0: the voice's colour).
    int GetColor() const override { return m_color - 1; }
    int ColourWith (const uint8_t (&voiceColours)[8]) const override { return m_color != 0 ? m_color - 1 : voiceColours[GetVoice() & 7]; }
    int GetEndSlot() const override { return m_slot; }
    void SetColor (int c) override { m_color = (uint8_t) c; }
    TItemSV GetItemSV() const override { return TItemSV { GetStaff(), GetVoice() }; }
    int GetSVIndex() const override { return GetStaff() * 8 + GetVoice(); }
    bool IsAutoPlaced() override;
    bool IsMute() const override { return (m_flags & kMute) != 0; }
    void ReadOldHeader (CChunkFile& file) override;
    void ReadOldBody (CChunkFile& file) override;
    // Reads one old item record; TError 10 for a bad length or status.
    void ReadOld (CScore* score, CChunkFile& file) override;
    void ConvertOld() override;
    void ConvertOld2 (int version, CScore* score) override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;
    bool IsBarAttached() const override { return true; }
    bool CanDragFree() const override { return true; }
    bool CanMove() const override { return true; }
    bool IsSelectable() const override { return true; }
    bool IsLive() const final { return ! IsDeleted(); }

    // ---- bar-item operations
    // Initialises an item just built in a buffer: flags, scale, staff byte, colour and offset 0;
    // the voice, clock (negative = 0), slot (at most 1023) and the status's length.
    virtual void IBarItem (int voice, int clock, int slot);
    // Marks the item deleted; the items that link notes let go of them in trkBar, the track bar
    // that holds the item (none: the mark only).
    virtual void Delete (CTrkBar* trkBar) { (void) trkBar; m_flags |= kDeleted; }
    // The same inside an edit laid out in lc: an item whose removal redoes the music after it
    // (a clef, a key signature, a beam giving its notes their stems back) does it in lc.
    virtual void Delete (const struct TLayoutContext& lc, CTrkBar* trkBar) { (void) lc; Delete (trkBar); }
    virtual void SetSelectBit (bool b) { SetFlag (kSelected, b); }
    virtual int GetPartClock (int part) const { return m_clock; }
    virtual int GetPartEndClock (int part) const { return m_clock; }
    // Staff position of the item measured in `at` (a note's reads at's staff and the type of
    // at's track bar's track; most items keep their own).
    virtual int GetSPos (const TItemPlace& at) const { (void) at; return 0; }
    virtual int GetStaff() const { return (m_staffByte >> 1) & 7; }
    virtual int GetStartStaff() const { return GetStaff(); }
    virtual int GetEndStaff() const { return GetStaff(); }
    virtual int GetPartStaff (int part) const { return GetStaff(); }
    virtual int GetVoice() const { return (m_flags >> 5) & 7; }
    // Exact staff and voice (no wildcard).
    virtual bool IsInSV (const TItemSV& sv) const { return sv.staff == GetStaff() && sv.voice == GetVoice(); }
    virtual void SetAllVoices() {}
    virtual bool IsAllVoices() const { return false; }
    virtual int GetValue() const { return 0; }
    virtual bool HasEndPoint() const { return false; }
    virtual int GetCtrlNum() const { return -1; }
    virtual int GetCtrlValue() const { return -1; }
    virtual void SetCtrlNum (int) {}
    virtual void SetCtrlValue (int) {}
    virtual int GetVelocity() const { return -1; }
    // Fills ev with the item's playback and place (items with playback only); 0 when the item
    // has none, else the kind of record the sequencer reads. artist measures the layout (may be
    // null).
    virtual int GetPlayEvent (class CTrkBar* trkBar, class CArtist* artist, struct TPlayEvent& ev) { return 0; }
    virtual int GetOffsetClock() const { return m_offsetClock; }
    virtual int GetEndOffsetClock() const { return 0; }
    virtual int GetEndSPos() const { return 0; }
    // Clamped to 1023 (negative slots of grace notes pass).
    virtual void SetSlot (int v) { m_slot = (int16_t) std::min (v, 1023); }
    virtual void SetSPos (int) {}
    virtual void SetPartSPos (int, int) {}
    virtual void SetVoice (int v) { m_flags = (uint8_t) ((m_flags & 0x1f) | ((v & 7) << 5)); }
    virtual void SetValue (int) {}
    virtual void SetStaff (int v) { m_staffByte = (uint8_t) ((m_staffByte & ~0x0e) | ((v & 7) << 1)); }
    virtual void SetStartStaff (int) {}
    virtual void SetEndStaff (int) {}
    virtual void SetEndHOffset (int) {}
    virtual void SetEndVOffset (int) {}
    virtual void SetEnd (int endBar, int endSlot, int startBar) {}
    virtual void SetEndSPos (int) {}
    virtual void ClearRepel() {}
    virtual void Repel (int dx, int dy) { MoveBy (dx, dy); }
    virtual void MoveBy (int dx, int dy);
    virtual void SetMute (bool b) { SetFlag (kMute, b); }
    // A cue item is drawn at the cue size of the engraver settings given (its score's) and does
    // not play.
    virtual void SetCue (const TEngraverSettings& engraver, bool cue);
    virtual bool IsCue (const TEngraverSettings& engraver) const;
    virtual void RedoHeads() {}
    // Turns the item to its other side; at names the track bar that holds it and the records
    // it is measured in (no track bar: only the item's own fields change).
    virtual void Flip (const TItemPlace& at) { (void) at; }
    virtual void RespellInKey (const TRecordChain&) {}
    virtual bool IsCrossStaff() const { return GetStaff() != 0; }
    virtual bool HasGraphicFlag() const { return false; }
    virtual bool IsPageAnchored() const { return false; }
    virtual bool IsOnTrackStaff() const { return true; }
    virtual bool IsPartSelected (int part) const { return IsSelected(); }
    virtual bool IsGrace() const { return false; }
    // Takes the playback of its marks again from track, the one that holds it.
    virtual void UpdateChannel (const CTrack&) {}
    // Documents before version 0x550 stored voice numbers (1-based, 0 none) as playback
    // channels: each becomes the track's channel for that voice. Items without one keep it.
    virtual void RemapChannels (const CTrack&) {}
    // Unclamped. trkBar is the track bar that holds the item (null: the record alone); a note
    // takes its linked items there along.
    virtual void ChangeSlot (CTrkBar* trkBar, int v) { (void) trkBar; m_slot = (int16_t) v; }
    // One arrow-key step of a selected item in at's measure and staff: sideways to the
    // neighbouring distinct slot (dx), up (dy +1) or down by one unit of its vertical offset.
    virtual void NudgeBy (const TItemPlace& at, int dx, int dy);
    virtual void SetOffsetClock (int v) { m_offsetClock = (int8_t) v; }
    virtual void SetEndOffsetClock (int) {}
    // In a part score (at's score, measure and track bar): hands this item's part-only data
    // to the main-score item it was copied from (same status, staff, voice and alteration id in
    // the main track behind at's track). Nothing in a main score or without a match.
    virtual void UpdateLinkedItem (const TItemPlace& at);
    virtual void CopyLinkedData (const CBarItem*) {}
    // In a part score (at's score): records `count` values of this item as a part alteration of
    // `kind` in the main score, keyed by the main track behind at's track, at's measure, the voice
    // and the alteration id. Nothing in a main score.
    void RecordPartAlteration (const TItemPlace& at, int kind, int index, int count, const int16_t* values);
    // Takes the side a part score recorded for the item (at as for Flip).
    virtual void SyncDirection (const TItemPlace& at) { (void) at; }
    // Opens `count` zero bytes at `at` inside this record (older records gained fields).
    virtual void InsertBytes (uint8_t* at, int count);

    // ---- items across systems (CBarItemSystems.cpp). at.bar is the item's start measure.
    // Runs callback once for each system the item covers, with the item's place on that system
    // (its span counts the system, 0 the first); for later systems the measures from the
    // start up to that system are moved, for the call, to lie left of it. Restores the
    // measures; true when a callback answered true (which ends the walk).
    bool ForEachSystem (const TItemPlace& at, bool (*callback) (CBarItem* item, const TItemPlace& at, void* context),
                        void* context);
    // Draw, once per system for an item whose end lies in a later system.
    void DrawAll (const TDrawContext& dc) override;
    // Whether the item's last measure lies in a later system than its start measure's.
    bool SpansSystems (const TItemPlace& at) const;
    // Shown on the system of at.bar: a hidden item only while at's score shows invisibles; else
    // when its staff (of at's track bar) is visible and its track not hidden.
    bool IsVisible (const TItemPlace& at) const;
    // The item's own hit test on the system of `at`: by default the point inside GetRect
    // (hit's part 0).
    virtual bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit);
    // Hidden, unselected items are never hit. An end past the score's last measure is cut
    // back to that measure's slot 1023 first; a spanning item is tested on every system it
    // crosses (not in scroll mode).
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // The item's rectangle on every system it covers.
    void AddUpdateRect (const TItemPlace& at) override;
    // The start and end of the item (view pixels) measured in `at`; by default GetRect's corners.
    virtual void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end);
    // The staff the item is drawn on in `line` when it stands in track `track`'s track bar: that
    // track's staff, or the system's first visible one for an item drawn over the system.
    CStaff* GetItemStaff (const CLine& line, int track) const;

    // ---- the drop of a dragged item (CBarItemDrop.cpp)
    // The drop marker at the drag's place `at` (its measure, staff and clock), two staff
    // spaces from y toward the staff.
    virtual void DrawDragFeedback (const TDrawContext& dc, const TScoreCursor& at, int dx, int y);
    // The slot follows the drag's slot steps.
    void DragBy (TDragInfo& drag) override;
    // The default drop: the item lands at the measure, clock, slot, staff and offsets under
    // its dragged start and end points; drag.item becomes the record that holds it.
    void EndDrag (TDragInfo& drag) override;
    // Places the item at the drop cursors (a: its start, b: its end) of the drag (its part hit
    // and the place under the pointer); returns the record at its new place (a new one when it
    // moved to another track bar or measure) or null.
    virtual CBarItem* DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag);
    // Re-creates the record at a's track bar (or measure) and marks this one deleted; null,
    // and this record live again, when there was no room.
    virtual CBarItem* MoveTo (TScoreCursor& a);

    // ---- non-virtual
    CBarItem* NextItem() { return (CBarItem*) ((uint8_t*) this + GetLength()); }
    const CBarItem* NextItem() const { return (const CBarItem*) ((const uint8_t*) this + GetLength()); }
    int GetAlterId() const { return m_staffByte >> 4; }
    // Same voice and same part-alteration id: the two items are linked across part and main score.
    bool IsSameVoiceAndAlter (const CBarItem* other) const
    {
        return other != nullptr && GetVoice() == other->GetVoice() && GetAlterId() == other->GetAlterId();
    }
    // Asks the track bar's repair pass to lay the item out again.
    bool HasRepairMark() const { return (m_staffByte & 1) != 0; }
    void SetRepairMark (bool b) { m_staffByte = (uint8_t) (b ? (m_staffByte | 1) : (m_staffByte & ~1)); }
    void SetAlterId (int id) { m_staffByte = (uint8_t) ((m_staffByte & 0x0f) | ((id & 15) << 4)); }
    bool IsHidden() const { return (m_flags & kHidden) != 0; }
    void SetHidden (bool b) { SetFlag (kHidden, b); }
    bool IsEOB() const { return m_status == EOB_OBJ; }

    enum : uint8_t { kSelected = 1, kDeleted = 2, kPartMark = 4, kMute = 8, kHidden = 16 };

    uint8_t m_staffByte;  // bit 0 derived class; bits 1-3 staff; bits 4-7 part-alteration id
    uint8_t m_flags;      // kSelected .. kHidden; bits 5-7 voice
    int16_t m_clock;      // clocks from the measure start (480 per quarter)
    int16_t m_slot;       // 1/1024 of the measure's content width
    uint8_t m_color;      // 0 voice colour, else palette index + 1
    int8_t m_offsetClock; // play-time offset in clocks

protected:
    void SetFlag (uint8_t bit, bool b) { m_flags = (uint8_t) (b ? (m_flags | bit) : (m_flags & ~bit)); }
};

#pragma pack(pop)

KS_PIN_OFFSET (CBarItem, m_staffByte, 12)
KS_PIN_OFFSET (CBarItem, m_flags, 13)
KS_PIN_OFFSET (CBarItem, m_clock, 14)
KS_PIN_OFFSET (CBarItem, m_slot, 16)
KS_PIN_OFFSET (CBarItem, m_color, 18)
KS_PIN_OFFSET (CBarItem, m_offsetClock, 19)
static_assert (sizeof (CBarItem) == kBarItemHeaderSize);
