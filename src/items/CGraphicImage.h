#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"

struct TInsertRecord;

#pragma pack(push, 2)

// A picture placed in the score (status 80, 36 bytes): the placement and the id of an image of
// the score's image list. With pageNumber -1 it belongs to its bar (slot and staff offset),
// otherwise to that page (page coordinates). Message thread.
class CGraphicImage : public CBarItem
{
public:
    static constexpr int kLength = 36;

    // Status 80, length 36, a bar picture, everything else cleared.
    CGraphicImage();
    explicit CGraphicImage (TNoInit t) : CBarItem (t) {}

    // Cleared, at the insertion point's voice, clock, slot and staff, attached to its bar.
    void IBarItemAt (const TInsertRecord& rec);
    bool IsOpaque() const { return (m_flags2 & 1) != 0; }
    void SetOpaque (bool b) { m_flags2 = (uint8_t) ((m_flags2 & ~1) | (b ? 1 : 0)); }

    void Draw (const TDrawContext& dc) override;
    // Empty when the image is not in the score's list.
    TRect GetRect (const TItemPlace& at) override;
    // Hit kinds: 1 top-left, 3 bottom-right, 6 left, 8 top, 7 right, 9 bottom edge,
    // -32767 the picture. A page picture is hit only on its own page (the place's).
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit);
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override { return HitTest (at, pt, hit); }
    // Page units for offsets (dx, dy), pixels for sizes (dW, dH); corners keep at least 10.
    // keepShape (Shift held): a corner keeps the proportions.
    void DragBy (int kind, int dx, int dy, int dW, int dH, bool keepShape);
    // A handle is dragged with Shift keeping the proportions, so Shift locks no direction then.
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    void Flip (const TItemPlace&) override {}
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    bool IsBarAttached() const override { return m_pageNumber == -1; }
    bool IsPageAttached() const override { return m_pageNumber != -1; }
    bool IsOnPage (int page) const override { return m_pageNumber == page; }
    int GetPageNumber() const override { return m_pageNumber; }
    void SetPageNumber (int v) override { m_pageNumber = (int16_t) v; }
    void WriteXML (juce::XmlElement& e) const override;
    // Absent attributes read 0: a picture without "pageNumber" is on page 0.
    void ReadXML (const juce::XmlElement& e) override;

    uint8_t m_flags2;      // bit 0 opaque
    uint8_t m_pad;
    int16_t m_pageNumber;  // -1 bar picture, else the page's index
    int16_t m_width;       // pixels at 100 % for a 24-point staff
    int16_t m_height;
    int16_t m_hOffset;     // bar: page units from the slot; page: x on the page
    int16_t m_vOffset;     // bar: 1/100 space below the middle line; page: y on the page
    int16_t m_borderWidth; // units, staff-scaled; 0 no frame
    int16_t m_uniqueID;    // of the image in the score's list
};

#pragma pack(pop)

KS_PIN_OFFSET (CGraphicImage, m_pageNumber, 22)
KS_PIN_OFFSET (CGraphicImage, m_borderWidth, 32)
KS_PIN_OFFSET (CGraphicImage, m_uniqueID, 34)
static_assert (sizeof (CGraphicImage) == CGraphicImage::kLength);
