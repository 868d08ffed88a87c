// Drawing and hit testing of expressions: text, continuation line with end caps, enclosure.
#include <algorithm>
#include "items/CExpression.h"
#include "drawing/TDrawContext.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"

using namespace TextItemDraw;

namespace
{
// Works on a copy of the record's font. FindEndPoints, GetRect and Draw all take their font from
// here, so measured and drawn widths agree as long as they get the same score. With the groove
// font in a jazz score, a record without a size comes out at 13 points: 12 from the default plus
// one.
TFontInfo ItemFont (const CScore* score, const CExpression& x)
{
    TFontInfo f = x.m_font;
    if (f.size == 0)
        f.size = 12; // a record without a size draws at 12 points (the record is not changed)
    if (Jazz (score) && gGrooveTextFont.index >= 0)
    {
        f.index = gGrooveTextFont.index;
        f.size = (int16_t) (f.size + 1);
    }
    return f;
}
} // namespace

bool CExpression::FindEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    return at.artist != nullptr && at.bar != nullptr && at.staff != nullptr
           && FindEndPoints (start, end, *at.artist, at.page, *at.bar, *at.staff);
}

// Turns slots and offsets into pixels for the text's start and the line's end. Returns false,
// leaving both points untouched, when the measure has no score.
bool CExpression::FindEndPoints (TPoint& start, TPoint& end, CArtist& artist, const CPage* page, CBar& bar, const CStaff& staff)
{
    CScore* const score = bar.m_pScore;
    if (score == nullptr)
        return false;
    const CPlacedOffsets::TOffset placed = score->m_placed.Of (*this);
    const int v = m_vOffset + m_repelVOffset + placed.dy;
    // Drag distances count only for the expression being dragged; they are added here and not
    // written to its offsets.
    const bool dragged = gDraggedExpression == this;
    const int startDX = (dragged ? gExprDragStart : 0) + placed.dx, endDX = (dragged ? gExprDragEnd : 0) + placed.dx;
    start = { bar.SlotToXOffset (&staff, m_slot, m_hOffset + m_repelHOffset + startDX), staff.OffsetToY (page, v, GetStaff()) };
    // an end beyond the last measure is drawn at the last one; the record keeps its value
    const int numBars = score->GetNumBars();
    // With 10 measures, a start in measure number 7 and a stored span of 5, the span becomes 2.
    // The inner max keeps the upper bound at zero or more, because std::clamp needs its bounds in
    // order.
    const int endBar = std::clamp<int> (m_endBar, 0, std::max (0, numBars - bar.m_number - 1));
    // The end's height is counted from the text's height, so moving the text up or down takes the
    // line with it.
    end = { bar.GetSpanX (&staff, endBar, m_endSlot, m_endHOffset + endDX, true), staff.OffsetToY (page, v + m_endVOffset, GetStaff()) };
    artist.PushFont();
    SelectFont (artist, score, ItemFont (score, *this));
    const int textEnd = start.x + artist.GetStrWidth (GetText());
    artist.PopFont();
    // The end is never left of the text's right edge: text starting at 100 and 40 wide moves a
    // stored end at 120 to 140.
    end.x = std::max (end.x, textEnd);
    return true;
}

// Covers the text alone, not its line or enclosure. The start point is on the baseline, so the top
// is the ascent above it.
TRect CExpression::GetRect (const TItemPlace& at)
{
    TPoint a, b;
    // Success here also proves that artist, measure, staff and score are present; the lines below
    // use them without testing again.
    if (! FindEndPoints (at, a, b))
        return { 0, 0, 0, 0 };
    // in the score of the measure its end points were found in
    const CScore* const score = at.bar->m_pScore;
    at.artist->PushFont();
    SelectFont (*at.artist, score, ItemFont (score, *this));
    TFontMetrics fm {};
    at.artist->GetFontMetrics (fm);
    const int w = at.artist->GetStrWidth (GetText());
    at.artist->PopFont();
    return { a.x, a.y - (int) fm.ascent, w, (int) (fm.ascent + fm.descent) };
}

void CExpression::Draw (const TDrawContext& dc)
{
    // Text not meant for print is left out on paper but still appears on screen, in light grey
    // unless it is selected or moved.
    if (dc.OnPaper() && ! Has (kPrintText))
        return;
    TPoint a, b;
    if (dc.artist == nullptr || dc.bar == nullptr || dc.staff == nullptr
        || ! FindEndPoints (a, b, *dc.artist, dc.page, *dc.bar, *dc.staff))
        return;
    dc.artist->PushFont();
    const TFontInfo font = ItemFont (dc.score, *this);
    SelectFont (*dc.artist, dc.score, font);
    TFontMetrics fm {};
    dc.artist->GetFontMetrics (fm);
    const juce::String text = GetText();
    const int width = dc.artist->GetStrWidth (text);
    int textEnd = a.x + width;
    const int descent = (int) fm.descent;
    if (IsOpaque())
    {
        // The erased margin is a full descent, wider than the enclosure's own margin. With a
        // descent of 6, it erases 6 pixels out while the frame lies 4 out, or 2 in jazz style.
        const int grow = Has (kShowEnclosure) ? descent : 0;
        const int left = std::min (a.x, textEnd);
        int r[4] = { left - grow, a.y - (int) fm.ascent - grow, textEnd - left + 2 * grow, (int) (fm.ascent + fm.descent) + 2 * grow };
        dc.artist->ErasePageRect (r);
    }
    SetItemColor (dc, *this);
    // A main offset of zero counts as not set, so it never marks the item as moved by itself.
    const bool moved = InLinkedPart (dc.score) && ! dc.OnPaper()
                       && ((m_mainHOffset != 0 && m_mainHOffset != m_hOffset) || (m_mainVOffset != 0 && m_mainVOffset != m_vOffset)
                           || (m_mainEndHOffset != 0 && m_mainEndHOffset != m_endHOffset));
    if (moved)
        SetSteelBlue (*dc.artist);
    else if (! Has (kPrintText) && ! IsSelected())
        dc.artist->SetColour (juce::Colours::lightgrey);
    dc.artist->TextLeft (text, (float) a.x, (float) a.y);
    const float space = dc.staff->GetSpaceSize (dc.score, GetStaff());
    // The line starts half a staff space after the text, which leaves a gap between them.
    textEnd = a.x + width + (int) (space / 2.0f);
    if (IsSelected() && ! dc.OnPaper() && ! dc.playing)
        dc.artist->DrawHandle (b.x, b.y, std::max (1, (int) PageToPixels (dc.score, 3.0f)), false, dc.dragging);
    const int lineType = GetLineType();
    if (lineType >= 1 && lineType <= 3)
    {
        // When the end lies before the gap, the line shrinks to no length instead of running back
        // into the text.
        const int endX = std::max (b.x, textEnd);
        const float t = std::max (1.0f, dc.staff->PageToPixelsF (dc.score, dc.engraver->staffLineUnits, GetStaff()));
        dc.artist->DrawStyledLine (lineType - 1, (float) textEnd, (float) b.y, (float) endX, (float) b.y, t);
        const float h = space * 0.75f;
        // Screen y grows downwards: cap 1 points up, 2 down and 3 both ways, each arm three
        // quarters of a staff space long.
        switch (GetEndCap())
        {
            case 1: dc.artist->DrawLine ((float) endX, (float) b.y + t, (float) endX, (float) b.y - h, t); break;
            case 2: dc.artist->DrawLine ((float) endX, (float) b.y, (float) endX, (float) b.y + h, t); break;
            case 3: dc.artist->DrawLine ((float) endX, (float) b.y - h, (float) endX, (float) b.y + h, t); break;
            default: break;
        }
    }
    if (Has (kShowEnclosure))
    {
        const int p = descent / 3;
        // A copy, since jazz style turns enclosure type 0 into 4 for drawing and the record must
        // keep its own type.
        TEnclosure encl = m_enclosure;
        const bool jazz = Jazz (dc.score) || (gGrooveTextFont.index >= 0 && font.index == gGrooveTextFont.index);
        int grow = 2 * p;
        if (jazz)
        {
            if (encl.enclType == 0)
                encl.enclType = 4;
            grow = p;
        }
        TPoint tl { a.x - grow, a.y - (int) fm.ascent - grow };
        TPoint br { a.x + width + grow, a.y + descent + grow };
        DrawEnclosure (dc, tl, br, a.y, jazz, encl);
    }
    ResetColor (*dc.artist);
    dc.artist->PopFont();
    if (moved)
    {
        // The guide from the main position to the present one comes after the colour reset, so it
        // saves the state and sets its own colour.
        dc.artist->SaveState();
        SetSteelBlue (*dc.artist);
        dc.artist->DrawStyledLine (2, (float) dc.bar->SlotToXOffset (dc.staff, m_slot, m_mainHOffset), (float) dc.staff->OffsetToY (dc.page, m_mainVOffset, GetStaff()),
                                 (float) a.x, (float) a.y, (float) std::max (1, dc.staff->UnitsToScreen (dc.score, 16, GetStaff())));
        dc.artist->RestoreState();
    }
}

bool CExpression::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    if (IsHidden() && ! IsSelected())
        return false;
    TRect r = GetRect (at);
    // The text box gives up a strip at its right, because with a short line the end point lies at
    // the text's edge. The box is tested first and would otherwise take clicks meant for the end.
    r.w = std::max (0, r.w - (int) PageToPixels (at.score, 6.0f) / 2);
    if (pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h)
    {
        // This kind stands for the text itself; 100 below stands for the end of the line.
        hit.kind = -32767;
        return true;
    }
    TPoint a, b;
    if (FindEndPoints (at, a, b) && PointsNear (pt, b, std::max (1, (int) PageToPixels (at.score, 3.0f))))
    {
        hit.kind = 100;
        return true;
    }
    return false;
}
