#pragma once
#include "items/CBend.h"

#pragma pack(push, 2)

// A group mark around notes (status 36, 90 bytes): kind (the bend's type) 0 parentheses
// (U+E094/U+E095), 1 a brace (U+E000), 2 a vertical bracket beside the notes, 3 a horizontal
// bracket over or under them. The bend's amount is the glyphs' point size, 6-99. Message thread.
class CGroup : public CBend
{
public:
    static constexpr int kMinSize = 6, kMaxSize = 99;
    // The kinds (the bend's type).
    enum Kind : uint8_t { kParenthesesKind = 0, kBraceKind = 1, kVerticalBracketKind = 2, kHorizontalBracketKind = 3 };

    CGroup();
    explicit CGroup (TNoInit t) : CBend (t) {}

    // The bar-item initialisation only; the adding task sets the rest.
    void IBarItemAt (const TInsertRecord& rec);
    // The glyph size in score's view pixels (amount, scaled by the record's scale percentage;
    // null score: unzoomed).
    float GetSizePixels (const CScore* score) const;

    // ---- CBend / CTieType
    // Braces and vertical brackets end under their start (the record is made so).
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override;
    int CalcShape (const TItemPlace& at, TPoint* pts) override;
    void DrawShape (const TDrawContext& dc, TPoint* pts, int n) override;
    TRect GetRect (const TItemPlace& at) override;
    // Brackets: 0 start, 1 end, -0x7fff the middle. Parentheses and brace: 1 top third,
    // 2 bottom third, 0 between; the right parenthesis adds 3.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;
    // Mode 1 keeps the side; a horizontal bracket takes its notes' attach positions.
    void Flip (const TItemPlace& at) override { Flip (at.trkBar, 0); }
    // own: the track bar that holds the group (null: the side only).
    void Flip (CTrkBar* own, int mode);
};

#pragma pack(pop)

static_assert (sizeof (CGroup) == CBend::kLength);
