#pragma once
#include "items/CRawHead.h"

struct TInsertRecord;
class CScore;
class CStaff;

#pragma pack(push, 2)

// A rest of one voice in a track bar (status 128): the rhythmic record, its staff position and
// four slur and bend link bits, then its marks. 26 bytes plus the marks. Message thread.
class CRest : public CRawHead
{
public:
    explicit CRest (TNoInit t) : CRawHead (t) {}

    enum : uint8_t { kSlurIn = 1, kSlurOut = 2, kBendIn = 4, kBendOut = 8 };

    int CalcLength() const override { return 26 + GetMarksLength(); }
    // "sPos" always, the four link flags when set, then the marks.
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;
    void ConvertOld() override;
    int GetSPos (const TItemPlace&) const override { return m_sPos; }
    int GetScalePos (const CStaff*, int) const override { return m_sPos; }
    void SetSPos (int v) override { m_sPos = (int8_t) v; }
    bool HasStartBend() const override { return (m_linkFlags & kBendIn) != 0; }
    bool HasEndBend() const override { return (m_linkFlags & kBendOut) != 0; }
    bool IsEditable() const override { return GetNumMarks() > 0; }
    // Keeps the slot and staff position the drag starts from.
    void BeginDrag (TDragInfo& drag) override;
    // Sideways: to its slot plus the step's slot change; up or down: one staff position
    // toward the pointer (DragStep).
    void DragBy (TDragInfo& drag) override;
    // A rest carries only the tuplets of its stream in trkBar that cover its slot.
    void GetAttachedItems (CTrkBar* trkBar, TAttachedItems* list, int part) override;

    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    // False for an invisible unselected rest; else its box, then its marks.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;

    // Initialises a rest just created in a buffer from an insertion record: an unchosen
    // position stays on the middle line unless two spaces or more away (then +-8).
    void IBarItemAt (const TInsertRecord& rec);
    // One vertical drag step toward targetSPos (up when dyPixels <= 0) that never passes it;
    // returns the step taken (+1 or -1) or 0 when the target is reached.
    int DragStep (int dyPixels, int targetSPos);
    // Position the glyph is drawn at: odd positions move away from the middle line; a whole
    // rest hangs from the line above.
    int GetDrawSPos() const;
    // Draws the rest, its dots and marks at the screen x of its slot (current staff and artist).
    void DrawAt (const TDrawContext& dc, float x);
    // The rest's box on screen at x, on `staff` shown on `page` in a score printed with `score`'s
    // font (the jazz font's rest is wider); score may be null.
    TRect GetRectAt (const CPage* page, const CStaff& staff, const CScore* score, float x) const;
    // Music-font glyph by value index.
    static int GetRestGlyph (int index);

    int8_t m_sPos;       // half spaces from the middle line
    uint8_t m_linkFlags; // k* bits
};

#pragma pack(pop)

KS_PIN_OFFSET (CRest, m_sPos, 24)
static_assert (sizeof (CRest) == 26);
