/*
 * Places, draws, hit-tests and drags the bar that stands for a run of measures, and stores its
 * look as XML. FindEndPoints is the common base: it turns the run, the width percentage and the
 * staff into two screen points, from which Draw, GetRect, GetCountRect and PtInItem start. Draw
 * takes the fonts and the range position from LookOf and passes them on to DrawBetween. The hit
 * kind set by PtInItem selects what DragBy changes: 0 and 100 the width, 1 the number's offset.
 * The distance of the number from the staff is worked out from m_vOffset in several methods, which
 * have to agree.
 */
#include "items/CMultiRest.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include "formats/CChunkFile.h"
#include "score/CStaff.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "app/AppGlobals.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"
#include "items/CBarNumber.h"
#include "items/TextItemDraw.h"
#include "score/CLine.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TDragInfo.h"
#include "score/TScoreFontSet.h"

CMultiRest::CMultiRest()
{
    m_status = MULTIREST_OBJ;
    m_length = 26;
    m_flags2 = 0;
    m_pctWidth = 0;
    m_hOffset = 0;
    m_vOffset = 0;
}

void CMultiRest::DragBy (int hitKind, int dx, int dy)
{
    if (hitKind == 1)
    {
        m_vOffset = (int16_t) (m_vOffset + (Has (kShowBelow) ? dy : -dy));
        return;
    }
    // An outward drag widens the bar: dx 48 adds 3 percent on the right end and takes 3 off on the
    // left.
    const int change = dx / 16;
    const int pct = m_pctWidth + (hitKind == 100 ? change : -change);
    m_pctWidth = (uint8_t) juce::jlimit (10, 100, pct);
}

void CMultiRest::ConvertOld()
{
    CBarItem::ConvertOld();
    if (! gMacFile)
        return;
    // Flags from a Mac file have their bits in reverse order, so bit b moves to bit 7 - b: 0x40
    // becomes 0x02, kShowRange. The two end cap bits change places with each other and so stay in
    // bits 3 and 4.
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
        if (m_flags2 & (1 << b))
            r |= (uint8_t) (1 << (7 - b));
    m_flags2 = r;
    Swap16ArrayUnits (&m_hOffset, 1);
    Swap16ArrayUnits (&m_vOffset, 1);
}

void CMultiRest::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    if (Has (kJazz))
        e.setAttribute ("isJazz", 1);
    if (Has (kShowRange))
        e.setAttribute ("showRange", 1);
    if (Has (kShowBelow))
        e.setAttribute ("showBelow", 1);
    if (Has (kHideMain))
        e.setAttribute ("hideMain", 1);
    e.setAttribute ("endCap", GetEndCap());
    e.setAttribute ("pctWidth", m_pctWidth);
    if (m_hOffset != 0)
        e.setAttribute ("hOffset", m_hOffset);
    if (m_vOffset != 0)
        e.setAttribute ("vOffset", m_vOffset);
}

void CMultiRest::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // Cleared first because the end cap bits are or-ed in below: endCap 2 becomes 0x10, and old
    // bits would mix with it.
    m_flags2 = 0;
    Set (kJazz, e.getBoolAttribute ("isJazz", false));
    Set (kShowRange, e.getBoolAttribute ("showRange", false));
    Set (kShowBelow, e.getBoolAttribute ("showBelow", false));
    Set (kHideMain, e.getBoolAttribute ("hideMain", false));
    m_flags2 = (uint8_t) (m_flags2 | ((e.getIntAttribute ("endCap", 0) & 3) << 3));
    // Without the attribute the current width stays. The limit comes before the cast, which would
    // turn 300 into 44.
    m_pctWidth = (uint8_t) juce::jlimit (0, 255, e.getIntAttribute ("pctWidth", m_pctWidth));
    m_hOffset = (int16_t) juce::jlimit (-32768, 32767, e.getIntAttribute ("hOffset", 0));
    m_vOffset = (int16_t) juce::jlimit (-32768, 32767, e.getIntAttribute ("vOffset", 0));
    SetLength (26);
}

// ---- drawing
CMultiRest::TLook CMultiRest::LookOf (const TDrawContext& dc, bool whole) const
{
    using namespace TextItemDraw;
    TLook look;
    CScore* score = dc.score != nullptr ? dc.score : (dc.bar != nullptr ? dc.bar->m_pScore : nullptr);
    look.jazz = Jazz (score);
    const bool jazzText = look.jazz && gGrooveTextFont.index >= 0;
    look.rangeFont = jazzText ? gGrooveTextFont : ScoreFont (score, TScoreFontSet::kBarNum);
    if (whole)
    {
        look.rangeFont.style = (uint8_t) (look.rangeFont.style | 1);
        look.rangeFont.size = (int16_t) (look.rangeFont.size + 2);
    }
    look.numberFont = ScoreFont (score, TScoreFontSet::kMultiRest);
    if (jazzText)
    {
        look.numberFont = gGrooveTextFont;
        look.numberFont.style = (uint8_t) (look.numberFont.style | 1);
        look.numberFont.size = (int16_t) (look.numberFont.size + 4);
    }
    // The fonts are settled by now. Without the full context the position fields keep their
    // defaults, so the range is drawn here with no lift.
    if (score == nullptr || dc.bar == nullptr || dc.staff == nullptr || dc.trkBar == nullptr)
        return look;
    const int track = dc.trkBar->m_track;
    if (whole)
    {
        // a whole-score rest shows its range on every staff, a little higher
        float lift = 0.0f;
        if (score->GetNumTracks() > 1)
            lift += 2.0f;
        if (dc.track != nullptr && dc.track->m_trackType != CTrack::kOneStaff)
            lift += 3.0f;
        look.rangeLift = lift != 0.0f ? dc.staff->UnitsToScreen16 (score, 0, lift) : 0.0f;
        return look;
    }
    // the range goes where the measure's own number would stand, else over the system once
    dc.bar->LinkItems();
    const auto* own = dc.bar->m_pBarNumber != nullptr && dc.bar->m_pBarNumber->IsBarNumber()
                          ? static_cast<const CBarNumber*> (dc.bar->m_pBarNumber)
                          : nullptr;
    // A number of type 3 counts as none; then the range goes to the line's first visible staff.
    if (own != nullptr && own->m_type != 3)
    {
        look.rangeHere = track == std::min<int> (own->m_track, score->GetNumTracks() - 1);
        const int v = own->m_vOffset + dc.bar->m_measureNumber.vOffset;
        // the number's offset counts down from the middle line: positive is below the staff
        const bool below = ! Has (kShowBelow);
        // The range stands opposite the count, so it joins the measure number only when that is on
        // the same side. With kShowBelow set, v = -120 lies above the staff and matches; without
        // the flag it does not, and DrawBetween uses its own height.
        if (v != 0 && (v > 0) == below)
        {
            look.rangeAtNumber = true;
            look.rangeY = (float) dc.staff->OffsetToY (dc.page, v, 0);
        }
    }
    else if (dc.line != nullptr)
        look.rangeHere = track == dc.line->GetFirstVisibleStaff();
    return look;
}

void CMultiRest::DrawBetween (const TDrawContext& dc, float x1, float x2, int count, int first, bool whole, const TLook& look)
{
    if (dc.staff == nullptr)
        return;
    // Without the range the count is always shown (the stored flag is left alone).
    const bool hideMain = Has (kHideMain) && Has (kShowRange);
    dc.artist->PushFont();
    const float sp = dc.staff->GetSpaceSize (dc.score, 0);
    // Half the bar's thickness, at least one pixel so that it still shows at small scales: a space
    // of 9 pixels gives 4, a bar 8 high.
    const int half = std::max (1, (int) (sp - 1) / 2);
    const int yMid = dc.staff->GetStaffY (dc.page, 0);
    int y1 = yMid, y2 = yMid;
    // The flag tilts the bar by one space at each end, left down and right up. FindEndPoints
    // applies the same shift, so hit testing follows the drawn bar.
    if (Has (kJazz))
        y1 += (int) sp, y2 -= (int) sp;
    const float xm = (x1 + x2) / 2.0f;

    // The score's look.jazz selects the stroke style; the item's own kJazz only tilts the bar and
    // makes w smaller.
    if (look.jazz)
    {
        // two hand-drawn strokes
        const int h = (int) (1.5f * (float) half);
        const float w = (x2 - x1) / (Has (kJazz) ? 4.0f : 3.0f);
        const int top1 = y1 - half, top2 = y2 - half;
        int main[8] = { (int) x1 + h / 2, top1 + (int) (1.25f * (float) h), (int) (x1 + w), top1 + h,
                        (int) (x1 + 2.0f * w), top1, (int) x2, top2 + h / 2 };
        dc.artist->DrawBezier (main, 0, 1.1f * (float) h);
        int lead[8] = { (int) x1 + h / 4, top1 + (int) (1.25f * (float) h), (int) (x1 + w / 3.0f), top1 + h,
                        (int) (x1 + w / 2.0f), top1 + h, (int) (x1 + 2.0f * w / 3.0f), top1 + h };
        dc.artist->DrawBezier (lead, 0, 1.2f * (float) h);
    }
    else
    {
        juce::Path bar;
        bar.startNewSubPath (x1, (float) (y1 - half));
        bar.lineTo (x2, (float) (y2 - half));
        bar.lineTo (x2, (float) (y2 + half));
        bar.lineTo (x1, (float) (y1 + half));
        bar.closeSubPath();
        dc.artist->FillPath (bar);
    }

    const float numDist = (float) dc.staff->PageToPixelsF (dc.score, m_vOffset, 0) + 3.0f * sp;
    // the font's points at the view's (or the printer's) scale, as every other text of the page
    auto useFont = [this, &dc] (const TFontInfo& f) { dc.artist->SetFont (f.index, f.style, PageToPixels (dc.score, (float) f.size)); };
    TFontMetrics fm {};
    if ((Has (kShowRange) && look.rangeHere) || whole)
    {
        useFont (look.rangeFont);
        dc.artist->GetFontMetrics (fm);
        // The range goes to the side opposite the count. Below the staff the baseline is pushed
        // down by the digits' height: with yMid 200, numDist 30, ascent 12 and descent 3 it lies
        // at 239, while above it would be 170.
        float y = Has (kShowBelow) ? (float) yMid - numDist : (float) yMid + numDist + fm.ascent - fm.descent;
        if (look.rangeAtNumber)
            y = look.rangeY;
        y -= look.rangeLift;
        // With first 4 and count 8 the range reads 5 to 12.
        const int lo = first + 1, hi = first + count;
        float x = xm;
        // When the run passes 10 or 100 the right number has more digits, so the pair moves half a
        // space left to look centred.
        if ((lo < 10 && 10 < hi) || (lo < 100 && 100 < hi))
            x -= sp / 2.0f;
        dc.artist->NumberRight (lo, x - sp, y);
        dc.artist->NumberLeft (hi, x + sp, y);
        // Half the digits' height above the baseline, so the dash runs through their middle.
        const float dashY = y - (fm.ascent - fm.descent) / 2.0f;
        dc.artist->DrawLine (x - sp / 2.0f, dashY, x + sp / 2.0f, dashY, 1.0f);
    }
    // GetCountRect repeats this condition; the two must change together.
    if (! hideMain && ! whole)
    {
        useFont (look.numberFont);
        dc.artist->GetFontMetrics (fm);
        dc.artist->NumberCenter (count, xm, CountBaseline (dc.score, dc.page, *dc.staff, fm));
    }
    if (GetEndCap() != 2)
    {
        const float cw = dc.staff->PageToPixelsF (dc.score, GetCapUnits(), 0);
        // The left cap starts at x1, but the right one straddles x2, with half its width on either
        // side.
        const float capX[2] = { x1, x2 - cw / 2.0f };
        const int capY[2] = { y1, y2 };
        for (int i = 0; i < 2; ++i)
            if (look.jazz)
                dc.artist->DrawLine (capX[i] + cw, (float) capY[i] - 1.25f * sp, capX[i], (float) capY[i] + 1.25f * sp, 2.0f * cw);
            else
                dc.artist->FillRectF (capX[i], (float) capY[i] - sp, cw, 2.0f * sp);
    }
    if (whole)
    {
        dc.artist->SetFontSize (PageToPixels (dc.score, 24.0f));
        dc.artist->TextCenter ("Tacet", xm, (float) dc.staff->GetTopLineY (dc.page, 0) - dc.staff->UnitsToScreen16 (dc.score, 0, 2.0f));
    }
    dc.artist->PopFont();
}

// ---- dragging
void CMultiRest::BeginDrag (TDragInfo& drag) { drag.aux1 = 0; }

void CMultiRest::DragBy (TDragInfo& drag)
{
    const int kind = drag.hit.kind;
    if (kind == 1)
    {
        DragBy (1, 0, drag.dy);
        return;
    }
    if (kind != 0 && kind != 100)
        return;
    // aux1 gathers the distance and keeps what is left after whole steps: two moves of 10 give 10,
    // then 20, which is one step with 4 left. Division rounds toward zero, so -20 gives one step
    // back and leaves -4. The other DragBy gets a multiple of 16, which its own division turns
    // back into exact steps.
    drag.aux1 += drag.dx;
    const int steps = drag.aux1 / 16;
    drag.aux1 -= steps * 16;
    DragBy (kind, steps * 16, 0);
}

void CMultiRest::EndDrag (TDragInfo& drag)
{
    m_flags &= (uint8_t) ~kDeleted;
    CScore* score = drag.score;
    CBar* bar = drag.place.bar;
    if (drag.moved && drag.command && score != nullptr && bar != nullptr && bar->m_number < score->GetNumBars())
    {
        const bool body = drag.hit.kind == 1;
        for (int t = 0; t < score->GetNumTracks(); ++t)
        {
            CTrkBar* tb = score->GetTrkBar (t, bar->m_number);
            for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, MULTIREST_OBJ);)
            {
                if (it == this || ! it->IsLive())
                    continue;
                auto* other = static_cast<CMultiRest*> (it);
                if (body)
                {
                    // The offset counts away from the staff, so it means the same place only
                    // together with the side flag.
                    other->Set (kShowBelow, Has (kShowBelow));
                    other->m_vOffset = m_vOffset;
                }
                else
                {
                    other->m_pctWidth = m_pctWidth;
                    other->m_hOffset = m_hOffset;
                }
            }
        }
    }
    if (TextItemDraw::InLinkedPart (score))
        UpdateLinkedItem (drag.place);
}

// ---- on the page
namespace
{
// A measure whose stored amount is 0 or less counts as a run of one.
int RunLength (const CBar* bar) { return std::max (1, (int) bar->m_multiBarAmount); }
} // namespace

bool CMultiRest::FindEndPoints (const CPage* page, const CBar* bar, const CStaff* staff, TPoint& left, TPoint& right)
{
    CScore* const score = bar != nullptr ? bar->m_pScore : nullptr;
    if (score == nullptr || staff == nullptr)
        return false;
    const float sp = staff->GetSpaceSize (score, 0);
    int x1 = bar->GetContentLeft();
    // Measure index 4 with a run of 8 ends at index 11, or at the score's last measure if that
    // comes first.
    const int lastIndex = std::min (bar->m_number + RunLength (bar) - 1, score->GetNumBars() - 1);
    CBar* last = score->GetBar (lastIndex);
    // The right margin mirrors the left one: with the first measure's left at 100, its content at
    // 130, the last right edge at 500 and no left gap, x2 is 470.
    int x2 = (last != nullptr ? last->GetRight() : bar->GetRight()) - (x1 - bar->GetLeft())
             + (int) score->PageToScreen ((float) bar->m_leftGap);
    // the score closes its last measure with a final barline of its own
    if (last != nullptr && lastIndex == score->GetNumBars() - 1 && last->GetRightType() == 0 && score->m_bDoubleBarAtEnd)
        x2 -= (int) (2.0f * sp);
    // Leaves room for the half of the right cap that DrawBetween draws past x2.
    x2 -= staff->UnitsToScreen (score, GetCapUnits(), 0) / 2;
    const int pct = m_pctWidth != 0 ? m_pctWidth : score->m_multiRestPct;
    // The inset is the layout's to store; drawing only uses it.
    const int inset = Inset (pct, x2 - x1);
    x1 += inset;
    x2 -= inset;
    const int y = staff->GetStaffY (page, 0);
    left = { x1, Has (kJazz) ? y + (int) sp : y };
    right = { x2, Has (kJazz) ? y - (int) sp : y };
    return true;
}

void CMultiRest::GetEndPoints (const TItemPlace& at, TPoint& left, TPoint& right)
{
    if (! FindEndPoints (at.page, at.bar, at.staff, left, right))
        left = right = {};
}

void CMultiRest::Draw (const TDrawContext& dc)
{
    TPoint a, b;
    if (! FindEndPoints (dc.page, dc.bar, dc.staff, a, b))
        return;
    const int count = RunLength (dc.bar);
    // A run covering the score shows its range even without kShowRange, and "Tacet" in place of
    // the count.
    const bool whole = count >= dc.bar->m_pScore->GetNumBars();
    // the range in the numbers the page prints (a pickup counts none)
    DrawBetween (dc, (float) a.x, (float) b.x, count, CBarNumber::GetPrintedNumber (dc.bar) - 1, whole, LookOf (dc, whole));
}

float CMultiRest::CountBaseline (const CScore* score, const CPage* page, const CStaff& staff, const TFontMetrics& fm) const
{
    const float sp = staff.GetSpaceSize (score, 0);
    const float numDist = (float) staff.PageToPixelsF (score, m_vOffset, 0) + 3.0f * sp;
    const int yMid = staff.GetStaffY (page, 0);
    // The range's formula in DrawBetween with the sides exchanged: above the staff, yMid 200 and
    // numDist 30 give 170.
    return Has (kShowBelow) ? (float) yMid + numDist + fm.ascent - fm.descent : (float) yMid - numDist;
}

TRect CMultiRest::GetCountRect (const TItemPlace& at)
{
    TPoint a, b;
    if (at.artist == nullptr || at.bar == nullptr || at.staff == nullptr || at.bar->m_pScore == nullptr || ! FindEndPoints (at.page, at.bar, at.staff, a, b))
        return { 0, 0, 0, 0 };
    const int count = RunLength (at.bar);
    if ((Has (kHideMain) && Has (kShowRange)) || count >= at.bar->m_pScore->GetNumBars())
        return { 0, 0, 0, 0 };
    // LookOf reads dc.track only for a whole-score rest, which has returned by now, so that field
    // is not filled in.
    TDrawContext dc;
    dc.artist = at.artist;
    dc.score = at.score != nullptr ? at.score : at.bar->m_pScore;
    dc.page = at.page;
    dc.line = at.line;
    dc.bar = at.bar;
    dc.staff = at.staff;
    dc.trkBar = at.trkBar;
    const TFontInfo font = LookOf (dc, false).numberFont;
    at.artist->PushFont();
    at.artist->SetFont (font.index, font.style, PageToPixels (dc.score, (float) font.size));
    TFontMetrics fm {};
    at.artist->GetFontMetrics (fm);
    const int w = at.artist->GetStrWidth (juce::String (count));
    at.artist->PopFont();
    const float y = CountBaseline (dc.score, at.page, *at.staff, fm);
    const int xm = (a.x + b.x) / 2;
    // The height is the ascent alone, as digits do not go below the baseline. A baseline of 170.5
    // and an ascent of 12.2 give top 158 and height 13.
    return { xm - w / 2, (int) std::floor (y - fm.ascent), w, (int) std::ceil (fm.ascent) };
}

TRect CMultiRest::GetRect (const TItemPlace& at)
{
    TPoint a, b;
    if (! FindEndPoints (at.page, at.bar, at.staff, a, b))
        return { 0, 0, 0, 0 };
    const int half = (int) at.staff->GetSpaceSize (at.score, 0) / 2;
    const int top = std::min (a.y, b.y) - half;
    const int bottom = std::max (a.y, b.y) + half;
    return { a.x, top, b.x - a.x, bottom - top };
}

bool CMultiRest::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    if (IsHidden() && ! IsSelected())
        return false;
    TPoint a, b;
    if (! FindEndPoints (at.page, at.bar, at.staff, a, b))
        return false;
    const int tol = std::max (1, (int) PageToPixels (at.score, 2.0f));
    // The ends are tested before the body, since they lie on the bar's line too and would
    // otherwise count as kind 1.
    if (PointsNear (pt, a, tol))
    {
        hit.kind = hit.part = 0;
        return true;
    }
    if (PointsNear (pt, b, tol))
    {
        hit.kind = hit.part = 100;
        return true;
    }
    const float sp = at.staff->GetSpaceSize (at.score, 0);
    const int t = std::max (2, (int) sp - 1);
    // The last condition keeps the division from a zero width. The line may be tilted, so its
    // height is taken at pt.x: from (100, 210) to (300, 190), x = 150 gives 205.
    if (pt.x >= a.x && pt.x <= b.x && b.x > a.x)
    {
        const int yLine = a.y + (b.y - a.y) * (pt.x - a.x) / (b.x - a.x);
        if (std::abs (pt.y - yLine) <= t)
        {
            hit.kind = hit.part = 1;
            return true;
        }
    }
    const float numDist = at.staff->PageToPixelsF (at.score, m_vOffset, 0) + 3.0f * sp;
    const int yMid = at.staff->GetStaffY (at.page, 0);
    // The count's rough middle, found without measuring a font: half a space above its baseline,
    // or one space beyond numDist when it stands below.
    const int ny = Has (kShowBelow) ? yMid + (int) (numDist + sp) : yMid - (int) (numDist + sp / 2.0f);
    if (std::abs (pt.x - at.bar->GetCenterX()) <= (int) sp && std::abs (pt.y - ny) <= (int) sp)
    {
        hit.kind = hit.part = 1;
        return true;
    }
    return false;
}

