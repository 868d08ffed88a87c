#pragma once
#include "score/CBarItem.h"
#include "app/TFontInfo.h"

#pragma pack(push, 2)

// A multi-measure rest (status 39): the look of a thick bar across a run of empty measures
// combined into one, with its count, optional range and end caps. The run's length is the
// measure's own; the item holds only its appearance. 26 bytes. Message thread.
class CBar;

class CMultiRest : public CBarItem
{
public:
    CMultiRest();
    explicit CMultiRest (TNoInit t) : CBarItem (t) {}

    enum : uint8_t { kJazz = 1, kShowRange = 2, kShowBelow = 4, kEndCapMask = 0x18, kHideMain = 0x20 };

    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    bool IsEditable() const override { return true; }
    bool CanDragFree() const override { return false; }
    void ConvertOld() override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    // Draws the rest over its run of measures (the current measure and its multiBarAmount).
    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    // The count's box over (or under) the bar, where Draw prints it; empty when none is printed.
    // The bar's box leaves it out: texts placed over the staff keep clear of this one.
    TRect GetCountRect (const TItemPlace& at);
    // Ends (hit kind 0 and 100), the bar and the number (1) into the hit.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // The bar's two ends on screen in `bar` and `staff`, shown on `page`. false without them.
    bool FindEndPoints (const CPage* page, const CBar* bar, const CStaff* staff, TPoint& left, TPoint& right);
    void GetEndPoints (const TItemPlace& at, TPoint& left, TPoint& right) override;

    // A drag of the body (hitKind 1) moves the number away from the staff by dy page units;
    // a drag of an end (0 left, 100 right) changes the width by dx / 16 percent, kept in 10-100.
    void DragBy (int hitKind, int dx, int dy);
    // The page view's drag of the hit part. The width follows the whole distance dragged, so
    // slow steps shorter than 16 units still add up (drag.aux1 keeps what is left over).
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    // With the command key the other multi-measure rests of the measure, in every track,
    // take over the change. The rest stays in its measure: no drop elsewhere.
    void EndDrag (TDragInfo& drag) override;

    // What drawing takes from the score and the measure: the faces of the range and the
    // count, the jazz look, and where the range goes on this staff.
    struct TLook
    {
        TFontInfo rangeFont {}, numberFont {};
        bool jazz = false;          // the score's jazz font set: drawn strokes for the bar and caps
        bool rangeHere = true;      // this staff carries the range
        bool rangeAtNumber = false; // the range stands at the measure number's height rangeY
        float rangeY = 0.0f;
        float rangeLift = 0.0f;     // view pixels a whole-score rest's range is raised
    };
    // The look of the rest drawn in dc's measure and track bar.
    TLook LookOf (const TDrawContext& dc, bool whole) const;
    // The baseline of the count (font metrics fm) on `staff` shown on `page`.
    float CountBaseline (const CScore* score, const CPage* page, const CStaff& staff, const TFontMetrics& fm) const;
    // Draws the bar from x1 to x2 (the end points of the run, caps included) on dc's staff:
    // count measures from measure index `first` (0-based, bar-number offset applied); `whole`
    // when the rest covers the score.
    void DrawBetween (const TDrawContext& dc, float x1, float x2, int count, int first, bool whole, const TLook& look);
    // 0 narrow caps, 1 or 3 wide, 2 none.
    int GetEndCap() const { return (m_flags2 >> 3) & 3; }
    // Cap width in page units (40 narrow, 64 otherwise).
    int GetCapUnits() const { return GetEndCap() == 0 ? 40 : 64; }
    bool Has (uint8_t bit) const { return (m_flags2 & bit) != 0; }
    void Set (uint8_t bit, bool b) { m_flags2 = (uint8_t) (b ? (m_flags2 | bit) : (m_flags2 & ~bit)); }
    // Inset of each end from the available width (pctWidth 0 takes the score's default).
    static int Inset (int pctWidth, int width) { return (100 - pctWidth) * width / 200; }

    uint8_t m_flags2;   // k* bits; bits 3-4 end cap
    uint8_t m_pctWidth; // 10-100 percent of the available width; 0 = the score's default
    int16_t m_hOffset;  // page units, each end's inset; recomputed at layout
    int16_t m_vOffset;  // page units, extra distance of the number from the staff
};

#pragma pack(pop)

KS_PIN_OFFSET (CMultiRest, m_flags2, 20)
KS_PIN_OFFSET (CMultiRest, m_vOffset, 24)
static_assert (sizeof (CMultiRest) == 26);
