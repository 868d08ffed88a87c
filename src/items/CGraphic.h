#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"
#include "score/TPlayEvent.h"
#include "score/TPlayback.h"

class CBar;
class CStaff;
class CTrkBar;

#pragma pack(push, 2)

// A freely drawn shape of a track bar (status 64 with any shape type, or 65-70 for one kind):
// rectangle, rounded rectangle, oval, line with arrowheads, Bezier curve or wedge, from its
// slot and staff offset to an end bar, slot and staff, with a playback record. 76 bytes; a
// rounded rectangle adds its radius (78), a curve its two control points (84). The shape's own
// fields follow its type, so a status-64 record behaves as the class of its type.
// Message thread.
class CGraphic : public CBarItem
{
public:
    static constexpr int kLength = 76;
    enum : int { kRect = 0, kRoundRect, kOval, kLine, kCurve, kWedge };
    enum : uint8_t { kOpaque = 1, kArrowStart = 2, kArrowEnd = 4, kStretchable = 8, kFlipH = 16, kUseEndStaff = 32 };

    // Status 64, type rectangle, length 76, everything cleared.
    CGraphic();
    explicit CGraphic (TNoInit t) : CBarItem (t) {}
    // Record length of a shape type.
    static int LengthOfType (int type);

    bool Has (uint8_t bit) const { return (m_flags2 & bit) != 0; }
    void Set (uint8_t bit, bool b) { m_flags2 = (uint8_t) (b ? (m_flags2 | bit) : (m_flags2 & ~bit)); }
    // Radius of a rounded rectangle, 0 for other shapes.
    int GetRadius() const;
    void SetRadius (int r);
    // Control point i (0, 1) of a curve: x in 1/1024 of the span, y from startVOffset.
    int GetMidSlot (int i) const;
    int GetMidVOffset (int i) const;
    void SetMidPoint (int i, int slot, int vOffset);

    // Paints the page under the shape (rectangle, rounded rectangle, oval; nothing here).
    virtual void EraseShape (const TDrawContext& dc, const TRect& r);
    // Four view points in `at`: the box's corners, or a curve's start, control points and end
    // (all at 0 without a measure or staff).
    virtual int CalcShape (const TItemPlace& at, TPoint* pts);
    // Start and end in `at`; an end past the score is taken at the last measure's slot 1023
    // (the record keeps its end).
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override;
    // Start bar, play clock, slot and voice; end bar, end clock counted from the start bar's
    // start and end slot; the playback record. Returns 2.
    int GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev) override;

    void Draw (const TDrawContext& dc) override;
    void DrawItem (const TDrawContext& dc);
    // Nothing without at's measure and staff.
    TRect GetRect (const TItemPlace& at) override;
    bool IntersectsRect (const TItemPlace& at, const TRect& r) override;
    // Hit kinds: corners 0-3, edges 5-8, the shape -32767; a line's ends 1 and 3; a
    // selected curve's points 0-3, the curve 4.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit);
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override { return HitTest (at, pt, hit); }
    void BeginDrag();
    // Page units, by the hit's kind; Shift on the bottom-right corner keeps a box square, Option
    // moves a curve whole. A curve's control points step by its span measured in at.
    void DragBy (const TItemPlace& at, int kind, int dx, int dy, bool option, bool shift);
    // The drag's movements become the offsets.
    void EndDrag();
    // The page view's drag: the steps above by the hit's kind; at the drop the shape lands
    // where it was dragged.
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;
    // A box dropped inside out is normalised (a wedge flips), a line or curve drawn from the
    // right swaps its ends; a shape that does not stretch keeps its width as an offset from
    // its own slot.
    CBarItem* DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag) override;
    // Steps of screen-distinct positions on at's staff.
    void NudgeBy (const TItemPlace& at, int dx, int dy) override;

    int GetSubType() const override { return m_type; }
    void SetSubType (int v) override { m_type = (uint8_t) std::clamp (v, 0, 5); }
    int GetHOffset() const override { return m_startHOffset; }
    int GetVOffset() const override { return m_startVOffset; }
    void SetHOffset (int v) override { m_startHOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_startVOffset = (int16_t) v; }
    int GetEndBar() const override { return m_endBar; }
    int GetEndSlot() const override { return m_endSlot; }
    int GetEndHOffset() const override { return m_endHOffset; }
    int GetEndStaff() const override { return m_endStaff; }
    void SetEndBar (int v) override { m_endBar = (int16_t) v; }
    void SetEndSlot (int v) override { m_endSlot = (int16_t) v; }
    void SetEndHOffset (int v) override { m_endHOffset = (int16_t) v; }
    void SetEndVOffset (int v) override { m_endVOffset = (int16_t) v; }
    void SetEndStaff (int v) override { m_endStaff = (int16_t) std::clamp (v, 0, 3); }
    void SetEnd (int endBar, int endSlot, int) override
    {
        m_endBar = (int16_t) endBar;
        m_endSlot = (int16_t) endSlot;
    }
    void SetLineWidth (int w) override { m_penWidth = (int16_t) w; }
    bool HasEndPoint() const override { return true; }
    bool IsEditable() const override { return true; }
    bool HasGraphicFlag() const override { return Has (kUseEndStaff); }
    // Stored byte i minus 1, -1 for none.
    int GetCtrlNum (int i) const;
    int GetVelocity() const override;
    void GetPlayback (TPlayback& out) const { out = m_playback; }
    void CopyPlayback (const TPlayback& in) { m_playback = in; }
    int CalcLength() const override { return LengthOfType (m_type); }
    // Older records: flag bits, byte order, pen width x 8, offsets from the old unit; versions
    // below 1024 are muted and get a cleared playback record.
    void ConvertOld() override;
    void WriteXML (juce::XmlElement& e) const override;
    // The pen's "flipHorizontal" (also read as "flipH"); a pen style outside 0-2 reads 0.
    void ReadXML (const juce::XmlElement& e) override;

    uint8_t m_type;          // shape 0-5
    uint8_t m_flags2;        // k* bits
    int16_t m_penStyle;      // 0 solid, 1 dashed, 2 dotted
    int16_t m_penWidth;      // page units (16 a point); 0 no outline
    int16_t m_startHOffset;  // page units
    int16_t m_startVOffset;  // 1/100 space below the item staff's middle line
    int16_t m_endBar;
    int16_t m_endSlot;
    int16_t m_endHOffset;
    int16_t m_endVOffset;    // 1/100 space, on endStaff
    int16_t m_endStaff;
    uint8_t m_reserved[4];
    TPlayback m_playback;
};

#pragma pack(pop)

KS_PIN_OFFSET (CGraphic, m_type, 20)
KS_PIN_OFFSET (CGraphic, m_penWidth, 24)
KS_PIN_OFFSET (CGraphic, m_endBar, 30)
KS_PIN_OFFSET (CGraphic, m_endStaff, 38)
KS_PIN_OFFSET (CGraphic, m_playback, 44)
static_assert (sizeof (CGraphic) == CGraphic::kLength);

