/*
 * Shows a picture as a bar item: places, draws, hit-tests, drags and stores it as XML. The record
 * holds a number, size, offsets and border; the image itself is looked up in the score by that
 * number. Place turns the stored numbers into view pixels for both Draw and GetRect, and HitTest
 * builds on GetRect, so what is seen and what can be grabbed come from the same sums. HitTest's
 * kind then selects what DragBy changes.
 */
#include "items/CGraphicImage.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cstring>
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "items/ItemXml.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TDragInfo.h"

using namespace TextItemDraw;

namespace
{
const TScoreImage* FindImage (const CGraphicImage& p, const CScore* score)
{
    return score != nullptr ? score->GetImage (p.m_uniqueID) : nullptr;
}

// Where the picture stands and how large it is drawn (view pixels).
// A measure's picture stands in `bar` on `staff`, a page's picture on `page` of `score`.
TRect Place (CGraphicImage& p, const CScore* score, const CPage* page, CBar* bar, const CStaff* staffRec)
{
    // Page number -1 ties the picture to a measure, so its offsets and size scale with the staff;
    // with any other value they follow the page and its zoom.
    if (p.m_pageNumber == -1)
    {
        if (bar == nullptr || staffRec == nullptr)
            return { 0, 0, 0, 0 };
        const int staff = p.GetStaff();
        return { bar->SlotToXOffset (staffRec, p.m_slot, p.m_hOffset), staffRec->OffsetToY (page, p.m_vOffset, staff),
                 (int) staffRec->UnitsToScreen16 (score, staff, (float) p.m_width), (int) staffRec->UnitsToScreen16 (score, staff, (float) p.m_height) };
    }
    if (page == nullptr || score == nullptr)
        return { 0, 0, 0, 0 };
    // Zoom is a percentage: a width of 300 at zoom 150 is drawn 450 pixels wide.
    const int zoom = score->GetZoom();
    return { page->PageXToScreen (p.m_hOffset), page->PageYToScreen (p.m_vOffset), MulDiv (p.m_width, zoom, 100),
             MulDiv (p.m_height, zoom, 100) };
}

} // namespace

CGraphicImage::CGraphicImage()
{
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (GRAPHICIMAGE_OBJ, kLength);
    // Must follow the clearing above, since a 0 here would make Place treat the item as a page's
    // picture.
    m_pageNumber = -1;
}

void CGraphicImage::IBarItemAt (const TInsertRecord& rec)
{
    Clear();
    IBarItem (rec.voice, rec.clock, rec.slot);
    SetStaff (rec.staff);
    SetLength (kLength);
    m_pageNumber = -1;
}

TRect CGraphicImage::GetRect (const TItemPlace& at)
{
    // A number without an image in the score gives an empty rectangle, which HitTest rejects.
    if (FindImage (*this, at.score) == nullptr)
        return { 0, 0, 0, 0 };
    return Place (*this, at.score, at.page, at.bar, at.staff);
}

void CGraphicImage::Draw (const TDrawContext& dc)
{
    const TScoreImage* image = FindImage (*this, dc.score);
    if (dc.artist == nullptr || image == nullptr || ! image->image.isValid())
        return;
    const TRect r = Place (*this, dc.score, dc.page, dc.bar, dc.staff);
    SetItemColor (dc, *this);
    int r4[4] = { r.x, r.y, r.w, r.h };
    // Erasing has to come before the image is drawn, or it would wipe the picture out.
    if (IsOpaque())
        dc.artist->ErasePageRect (r4);
    dc.artist->DrawImage (image->image, r.x, r.y, r.w, r.h, image->image.getWidth(), image->image.getHeight(), false);
    if (m_borderWidth != 0)
    {
        const float b = dc.staff != nullptr ? dc.staff->PageToPixelsF (dc.score, m_borderWidth, GetStaff()) : PageToPixelsF (dc.score, m_borderWidth);
        // The frame grows outwards by the border's whole pixels, so it surrounds the image: with b
        // = 2.5, g is 2 and a picture 100 wide gets a frame 104 wide.
        const int g = (int) b;
        const int frame[4] = { r.x - g, r.y - g, std::max (0, r.w + 2 * g), std::max (0, r.h + 2 * g) };
        dc.artist->SetColorIndex (0);
        dc.artist->FrameRect (frame, b);
    }
    else if ((dc.dragging || IsSelected()) && ! dc.OnPaper())
    {
        dc.artist->SetColorIndex (dc.prefs.selectColour);
        dc.artist->FrameRect (r4, 1.0f);
        // The handle is centred on the bottom-right corner, the one HitTest reports as kind 3, and
        // stays at least one pixel large at small zooms.
        const int a = std::max (1, (int) PageToPixels (dc.score, 3.0f));
        dc.artist->DrawHandle (r.x + r.w - a / 2, r.y + r.h - a / 2, a, false, dc.dragging);
    }
    ResetColor (*dc.artist);
}

bool CGraphicImage::HitTest (const TItemPlace& at, TPoint pt, THitInfo& info)
{
    // a page's picture answers on its own page only; without a measure the page walk keeps to the page's items
    if (m_pageNumber != -1 && at.bar != nullptr && (at.bar->GetPage() == nullptr || at.bar->GetPage()->m_number != m_pageNumber))
        return false;
    const TRect r = GetRect (at);
    if (r.w <= 0 && r.h <= 0)
        return false;
    const int a = std::max (1, (int) PageToPixels (at.score, 3.0f));
    // The grab area is narrower and, from a = 3 up, taller than the picture. With a = 4, a picture
    // at 100, 100 of 80 by 60 gives 102, 98 and 76 by 64.
    const TRect t { r.x + a / 2, r.y - (a - 2), std::max (0, r.w - 2 * (a / 2)), std::max (0, r.h + 2 * a - 4) };
    auto hit = [&info] (int kind) {
        info.kind = kind;
        return true;
    };
    // Corners are tested before the inside check because a point near one may lie just outside the
    // area, and before the edges because their bands overlap the corners.
    if (PointsNear (pt, { t.x, t.y }, a))
        return hit (1);
    if (PointsNear (pt, { t.x + t.w, t.y + t.h }, a))
        return hit (3);
    const bool inside = pt.x >= t.x && pt.x <= t.x + t.w && pt.y >= t.y && pt.y <= t.y + t.h;
    if (! inside)
        return false;
    // Edge bands are a pixels deep and the first match wins, in the order left, top, right,
    // bottom.
    if (pt.x - t.x <= a)
        return hit (6);
    if (pt.y - t.y <= a)
        return hit (8);
    if (t.x + t.w - pt.x <= a)
        return hit (7);
    if (t.y + t.h - pt.y <= a)
        return hit (9);
    return hit (-0x7fff);
}

void CGraphicImage::BeginDrag (TDragInfo& drag)
{
    // Only moving the whole picture leaves the lock setting as it was; resizing by a corner or
    // edge turns it off.
    if (drag.hit.kind != -0x7fff)
        drag.lockEnabled = false;
}

// Offsets follow the step in units, the size the pointer's pixels.
void CGraphicImage::DragBy (TDragInfo& drag) { DragBy (drag.hit.kind, drag.dx, drag.dy, drag.pixelDX, drag.pixelDY, drag.shift); }

void CGraphicImage::DragBy (int kind, int dx, int dy, int dW, int dH, bool keepShape)
{
    // Runs after the size has changed, so a corner drag cannot leave either side below 10.
    auto atLeast10 = [this] {
        m_width = (int16_t) std::max<int> (10, m_width);
        m_height = (int16_t) std::max<int> (10, m_height);
    };
    switch (kind)
    {
        case 1:
            // Offset and size change in opposite directions, which moves the top-left corner while
            // the opposite one stays put.
            AddClamped (m_hOffset, dx);
            AddClamped (m_vOffset, dy);
            AddClamped (m_width, -dW);
            AddClamped (m_height, keepShape ? -dW : -dH);
            atLeast10();
            break;
        case 3:
            AddClamped (m_width, dW);
            // With keepShape both sides change by the same step, not in proportion: 100 by 50 with
            // dW = 20 becomes 120 by 70.
            AddClamped (m_height, keepShape ? dW : dH);
            atLeast10();
            break;
        case 6:
            AddClamped (m_hOffset, dx);
            AddClamped (m_width, -dW);
            break;
        case 7: AddClamped (m_width, dW); break;
        case 8:
            AddClamped (m_vOffset, dy);
            AddClamped (m_height, -dH);
            break;
        case 9: AddClamped (m_height, dH); break;
        default:
            AddClamped (m_hOffset, dx);
            AddClamped (m_vOffset, dy);
            break;
    }
}

void CGraphicImage::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    SetFlagAttribute (e, "opaque", IsOpaque());
    e.setAttribute ("width", m_width);
    e.setAttribute ("height", m_height);
    e.setAttribute ("hOffset", m_hOffset);
    e.setAttribute ("vOffset", m_vOffset);
    e.setAttribute ("borderWidth", m_borderWidth);
    // Only the number is written here, not the pixels, so after reading, the score must hold an
    // image under it for the picture to appear.
    e.setAttribute ("uniqueID", m_uniqueID);
    e.setAttribute ("pageNumber", m_pageNumber);
}

void CGraphicImage::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // Replaces the whole flag byte, so no earlier bit survives.
    m_flags2 = e.getBoolAttribute ("opaque", false) ? 1 : 0;
    m_width = GetShortAttribute (e, "width", 0);
    m_height = GetShortAttribute (e, "height", 0);
    m_hOffset = GetShortAttribute (e, "hOffset", 0);
    m_vOffset = GetShortAttribute (e, "vOffset", 0);
    m_borderWidth = GetShortAttribute (e, "borderWidth", 0);
    m_uniqueID = GetShortAttribute (e, "uniqueID", 0);
    // A missing attribute reads as 0, a page's picture, not a measure's. Values are held to the
    // field's range: -5 becomes -1 and 40000 becomes 32767.
    m_pageNumber = (int16_t) std::clamp (e.getIntAttribute ("pageNumber", 0), -1, 32767);
}
