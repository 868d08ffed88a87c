/*
 * Draws, measures, drags and stores an ottava line that may run over several systems. Measure
 * turns the stored slots and offsets into one system's pixel segment, and drawing, rectangles, ink
 * box and hit testing all start from it, so they agree. HitTest's kind tells DragBy which part to
 * move. Sideways movement of the sign stays in file-level variables between BeginDrag and EndDrag,
 * where Measure adds it for the dragged ottava alone; the other changes go straight into the
 * fields.
 */
#include "items/COttava.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cstring>
#include <juce_graphics/juce_graphics.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/XmlHelpers.h"
#include "drawing/SymbolTables.h"
#include "formats/CChunkFile.h"
#include "items/ItemGeometry.h"
#include "items/ItemXml.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

using namespace TextItemDraw;

namespace
{
// The ottava being dragged and the running movements of its start and end (page units).
const COttava* sDraggedOttava = nullptr;
int sOttavaStartDX = 0, sOttavaEndDX = 0;

// Handles are for editing, so they stay off paper and out of playback; otherwise selection or the
// cursor's setting shows them.
bool HandlesShown (const COttava& o, const TDrawContext& dc)
{
    return ! dc.OnPaper() && ! dc.playing
           && (o.IsSelected() || (dc.score != nullptr && dc.score->GetCursor().m_bShowHandles != 0));
}

struct TSegment
{
    // Screen pixels. space and lw are at least 1, so that dash lengths and margins built on them
    // do not vanish at small scales.
    int x0, y, endX, space, lw;
};

// Where the segment in `line` (on `page`, system `span` of the ottava) starts, its sign's height
// and where the line ends.
TSegment Measure (const COttava& o, const CPage* page, const CLine* line, int span, CBar& bar, const CStaff& staff)
{
    TSegment s {};
    const int sub = o.GetStaff();
    s.space = std::max (1, (int) staff.GetSpaceSize (bar.m_pScore, sub));
    s.lw = std::max (1, staff.UnitsToScreen (bar.m_pScore, 16, sub));
    // The limit keeps the index inside the sixteen-entry offset arrays; systems past the fifteenth
    // continuation share its offsets.
    const int k = std::clamp (span, 0, 15);
    if (k == 0)
        s.x0 = bar.SlotToXOffset (&staff, o.m_slot, sDraggedOttava == &o ? sOttavaStartDX : 0);
    else
    {
        // A continuation starts at slot 0 of its system's first bar, or of the given bar when
        // there is no line.
        CBar* first = line != nullptr ? line->GetFirstBar() : nullptr;
        s.x0 = (first != nullptr ? first : &bar)->SlotToXOffset (&staff, 0, o.m_lineXOffsets[k]);
    }
    // the system placement moves the segment of the system it starts in
    const int placed = k == 0 && bar.m_pScore != nullptr ? bar.m_pScore->m_placed.Of (o).dy : 0;
    s.y = staff.OffsetToY (page, o.GetLineVOffset (k) + placed, sub);
    s.endX = bar.GetSpanX (&staff, std::max<int> (0, o.m_endBar), o.m_endSlot, sDraggedOttava == &o ? sOttavaEndDX : 0, true);
    return s;
}

void UseMusic (CArtist& artist, const CScore* score, const CStaff& staff, const COttava& o)
{
    artist.UseMusicFont (-1, staff.GetMusicFontSize (score, o.GetStaff()));
}

// The width holds only for the staff's music font, so that font is set for the measurement and the
// caller's is restored afterwards.
int SignWidth (CArtist& artist, const CScore* score, const CStaff& staff, const COttava& o, int code)
{
    artist.PushFont();
    UseMusic (artist, score, staff, o);
    const int w = artist.GetGlyphWidth (code);
    artist.PopFont();
    return w;
}
} // namespace

COttava::COttava()
{
    // Clearing starts after the common header, so what the base constructor set there is kept, and
    // relies on the packed size being exactly kLength.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (OTTAVA_OBJ, kLength);
}

int COttava::PitchOffsetOfType (int type)
{
    static const int offsets[4] = { 12, -12, 24, -24 };
    // The mask keeps the index in the table: type 5 reads entry 1, giving -12.
    return offsets[type & 3];
}

// Without kShowVA the sign shows the distance but not the direction, so types 0 and 1 share one
// glyph and types 2 and 3 another.
int COttava::GetSignGlyph (const CScore* score) const
{
    const bool va = Has (kShowVA);
    switch (GetSubType())
    {
        case 0: return va ? 0xE511 : 0xE510;
        case 1: return va ? (score != nullptr && score->m_fontType == 2 ? 0xE51C : 0xE512) : 0xE510;
        case 2: return va ? 0xE515 : 0xE514;
        default: return va ? 0xE51D : 0xE514; // two octaves down: "15mb", or the plain 15
    }
}

void COttava::ResetLineOffsets (int v)
{
    // Entry 0 is written too, but GetLineVOffset takes system 0 from m_vOffset, so the first sign
    // stays where it is.
    for (int16_t& o : m_lineVOffsets)
        o = (int16_t) v;
}

int COttava::GetLineVOffset (int k) const
{
    return k <= 0 ? m_vOffset : m_lineVOffsets[std::min (k, 15)];
}

void COttava::SetLineVOffset (int k, int v)
{
    if (k <= 0)
        m_vOffset = (int16_t) v;
    else
        m_lineVOffsets[std::min (k, 15)] = (int16_t) v;
}

// ---- drawing
void COttava::Draw (const TDrawContext& dc)
{
    // Page and line are not required here: Measure falls back on the bar when the line is null.
    if (dc.artist == nullptr || dc.bar == nullptr || dc.staff == nullptr)
        return;
    DrawItem (dc, dc.span > 0);
}

void COttava::DrawItem (const TDrawContext& dc, bool continuation)
{
    SetItemColor (dc, *this);
    const TSegment s = Measure (*this, dc.page, dc.line, dc.span, *dc.bar, *dc.staff);
    const int half = s.space / 2;
    const int staff = GetStaff();
    const int code = GetSignGlyph (dc.score);
    dc.artist->PushFont();
    UseMusic (*dc.artist, dc.score, *dc.staff, *this);
    // f becomes the right edge of the sign, with its parentheses if any, and the line starts half
    // a space after it.
    int f;
    if (! continuation)
    {
        dc.artist->DrawGlyph (code, (float) s.x0, (float) s.y);
        f = s.x0 + dc.artist->GetGlyphWidth (code);
    }
    else
    {
        const int h = (int) (0.6f * dc.staff->GetMusicFontSize (dc.score, staff));
        const int bottom = Jazz (dc.score) ? s.y + s.lw : s.y;
        int x = DrawParenthesis (*dc.artist, s.x0, s.y - h, bottom, true);
        // The music font is set again so that the sign does not depend on the font the parenthesis
        // helper leaves behind.
        UseMusic (*dc.artist, dc.score, *dc.staff, *this);
        x += s.lw;
        dc.artist->DrawGlyph (code, (float) x, (float) s.y);
        x += dc.artist->GetGlyphWidth (code) + s.lw;
        f = DrawParenthesis (*dc.artist, x, s.y - h, bottom, false);
    }
    dc.artist->PopFont();
    if (Has (kShowBrackets))
    {
        // The line runs above the sign's base. With y 100, space 10 and lw 2 it lies at 93, and
        // the hook ends at 103, or at 83 when it turns upward.
        const int yl = s.y - s.lw - half;
        float t = dc.staff->PageToPixelsF (dc.score, 9, staff);
        if (Jazz (dc.score))
            t *= 1.5f;
        t = std::max (t, 1.0f);
        // an 8vb below the staff hooks upward, towards the notes
        const int hookY = GetSubType() == 1 && m_vOffset > 0 ? yl - s.space : yl + s.space;
        juce::Path line;
        line.startNewSubPath ((float) (f + half), (float) yl);
        line.lineTo ((float) s.endX, (float) yl);
        juce::Path hook;
        hook.startNewSubPath ((float) s.endX, (float) yl);
        hook.lineTo ((float) s.endX, (float) hookY);
        if (Has (kDashed))
        {
            dc.artist->StrokePath (line, 1, s.space, std::max (1, half), t);
            // A dash pattern may end in a gap, so the last half space and the hook are drawn solid
            // to close the corner.
            dc.artist->DrawLine ((float) (s.endX - half), (float) yl, (float) s.endX, (float) yl, t);
            dc.artist->DrawLine ((float) s.endX, (float) yl, (float) s.endX, (float) hookY, t);
        }
        else
        {
            dc.artist->StrokePath (line, 2, s.space, std::max (1, half), t);
            dc.artist->StrokePath (hook, 2, s.space, std::max (1, half), t);
        }
        // The handle belongs to the line's end, so an ottava without brackets shows none.
        if (HandlesShown (*this, dc))
            dc.artist->DrawHandle (s.endX, yl, std::max (1, (int) PageToPixels (dc.score, 3.0f)), false, dc.dragging);
    }
    ResetColor (*dc.artist);
}

TRect COttava::GetExtraRect (const TItemPlace& at, int kind)
{
    if (at.artist == nullptr || at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    const TSegment s = Measure (*this, at.page, at.line, at.span, *at.bar, *at.staff);
    if (kind == 2)
        return { s.endX - s.space, s.y, s.space, s.space };
    if (kind == 1)
        return { s.x0, s.y, SignWidth (*at.artist, at.score, *at.staff, *this, GetSubType() == 2 ? 0xE514 : 0xE511), s.space };
    // The end may lie left of the start; taking the smaller x keeps the width from going negative.
    const int left = std::min (s.x0, s.endX);
    return { left, s.y, s.endX - left, s.space };
}

bool COttava::IntersectsRect (const TItemPlace& at, const TRect& r)
{
    if (r.w <= 0 || r.h <= 0)
        return false;
    // Strict comparisons mean that rectangles which merely touch do not meet. The sign is tested
    // separately because it can be wider than a short segment.
    auto meets = [&r] (TRect o) { return o.x < r.x + r.w && r.x < o.x + o.w && o.y < r.y + r.h && r.y < o.y + o.h; };
    return meets (GetExtraRect (at, 0)) || meets (GetExtraRect (at, 1));
}

TRect COttava::GetInkBox (const TItemPlace& at)
{
    if (at.artist == nullptr || at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    const TSegment s = Measure (*this, at.page, at.line, at.span, *at.bar, *at.staff);
    at.artist->PushFont();
    UseMusic (*at.artist, at.score, *at.staff, *this);
    const int code = GetSignGlyph (at.score);
    auto box = at.artist->GetCharInk (code, (float) s.x0, (float) s.y);
    // The shifted copy makes room on the right: a sign 20 wide with lw 2 moves by 24, so the box
    // grows to 44.
    if (at.span > 0)
        box = box.getUnion (box.translated (2 * s.lw + box.getWidth(), 0)); // the parentheses
    at.artist->PopFont();
    if (Has (kShowBrackets))
    {
        // These heights repeat DrawItem's and must change together with them, or the box no longer
        // fits the ink.
        const int yl = s.y - s.lw - s.space / 2;
        const int hookY = GetSubType() == 1 && m_vOffset > 0 ? yl - s.space : yl + s.space;
        const int t = std::max (1, s.lw);
        box = box.getUnion (juce::Rectangle<int>::leftTopRightBottom (s.x0, std::min (yl, hookY) - t, std::max (s.x0, s.endX) + t, std::max (yl, hookY) + t));
    }
    return { box.getX(), box.getY(), box.getWidth(), box.getHeight() };
}

bool COttava::HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return false;
    const int space = std::max (1, (int) at.staff->GetSpaceSize (at.score, GetStaff()));
    auto inside = [&pt, space] (TRect r) {
        // The rectangles hang below the sign's base line while the sign stands on it, so they are
        // moved up: 100 to 110 becomes 90 to 100.
        r.y -= space;
        return pt.x >= r.x && pt.x <= r.x + r.w && pt.y >= r.y && pt.y <= r.y + r.h;
    };
    int kind;
    // The sign and the end are tried before the segment, whose area overlaps theirs and would
    // otherwise hide them.
    if (inside (GetExtraRect (at, 1)))
        kind = 1;
    else if (inside (GetExtraRect (at, 2)))
        kind = 2;
    else if (inside (GetExtraRect (at, 0)))
        kind = at.span > 0 ? 200 + at.span : -32767;
    else
        return false;
    hit.kind = kind;
    return true;
}

// ---- dragging
void COttava::BeginDrag()
{
    // Measure compares this pointer with the ottava it is given, so other ottavas ignore the
    // running movements.
    sDraggedOttava = this;
    sOttavaStartDX = sOttavaEndDX = 0;
}

void COttava::DragBy (TDragInfo& drag)
{
    const int kind = drag.hit.kind;
    // Sums stop at the 16-bit limits instead of wrapping: 32760 + 20 gives 32767.
    auto add = [] (int16_t& f, int d) { f = (int16_t) std::clamp (f + d, -32768, 32767); };
    // HitTest codes a continuation as 200 plus its number, so 202 moves entry 2 and leaves the
    // other systems alone.
    if (kind > 200 && kind < 300)
    {
        const int k = std::min (kind - 200, 15);
        add (m_lineXOffsets[k], drag.dx);
        add (m_lineVOffsets[k], drag.dy);
    }
    else if (kind == 1)
    {
        // The sideways part waits in the variable until the drop, while the height is stored at
        // once.
        sOttavaStartDX += drag.dx;
        add (m_vOffset, drag.dy);
    }
    else if (kind == 2)
    {
        // Moving the end straight up or down shifts the height; once there is sideways movement,
        // the vertical part is ignored.
        if (drag.dx == 0)
        {
            add (m_vOffset, drag.dy);
            return;
        }
        CBar* own = drag.place.bar;
        if (own == nullptr || own->m_pScore == nullptr || own->GetLine() == nullptr)
            return;
        // the measure under the pointer on this system; one before the ottava's is ignored
        CBar* under = BarUnderX (*own, drag.point.x);
        if (under == nullptr || under->m_number < own->m_number)
            return;
        // The end is kept as a distance in measures from the ottava's own, so 0 means that it ends
        // where it starts.
        m_endBar = (int16_t) (under->m_number - own->m_number);
        int slot = std::clamp (under->XToSlot (drag.point.x, false, drag.place.staff), 0, 1023);
        // Within its own measure the end stays at least 150 slots after the start: a start at 400
        // gives 550 or more, and one at 900 is capped at 1024.
        if (m_endBar == 0)
            slot = std::max (slot, m_slot + 150);
        m_endSlot = (int16_t) std::min (slot, 1024);
        m_endClock = (int16_t) under->SlotToClock (std::min (slot, 1023));
        sOttavaEndDX = 0;
    }
    else
        add (m_vOffset, drag.dy);
}

void COttava::EndDrag()
{
    sDraggedOttava = nullptr;
    sOttavaStartDX = sOttavaEndDX = 0;
}

void COttava::EndDrag (TDragInfo& drag)
{
    // Cleared first, so that an old pointer is not taken for the result if the drop stores
    // nothing.
    drag.dropped = nullptr;
    CBarItem::EndDrag (drag);
    // The movements are reset only after the default drop, so measuring during it still gives the
    // sign's moved start.
    EndDrag();
    // the end's clock follows the end the drop stored (the drop's place: the measure that holds it now)
    auto* placed = static_cast<COttava*> (drag.dropped);
    CBar* bar = drag.place.bar;
    // The end measure is counted from the bar that now holds the ottava. A stored slot of 1024 is
    // read as 1023 for the clock, as in DragBy.
    if (placed != nullptr && bar != nullptr && bar->m_pScore != nullptr)
        if (CBar* end = bar->m_pScore->GetBar (bar->m_number + std::max<int> (0, placed->m_endBar)))
            placed->m_endClock = (int16_t) end->SlotToClock (std::clamp<int> (placed->m_endSlot, 0, 1023));
}

// ---- files
void COttava::ConvertOld()
{
    CBarItem::ConvertOld();
    if (gMacFile)
    {
        // Reverses the bit order, so bit 0 becomes bit 7: 0x05 turns into 0xA0. It must come
        // before the type is read from bits 6 and 7 below, where 0xA0 gives type 2 and a pitch
        // offset of 24.
        uint8_t b = 0;
        for (int i = 0; i < 8; ++i)
            if ((m_flags1 & (1 << i)) != 0)
                b = (uint8_t) (b | (0x80 >> i));
        m_flags1 = b;
    }
    for (int16_t* v : { &m_pitchOffset, &m_endSlot, &m_endClock, &m_endBar })
        Swap16 (*v);
    Swap16Units (m_vOffset);
    Swap16Units (m_lineVOffset);
    Swap16ArrayUnits (m_lineXOffsets, 16);
    Swap16ArrayUnits (m_lineVOffsets, 16);
    m_pitchOffset = (int16_t) PitchOffsetOfType (GetSubType());
}

// Flags and type are written as separate attributes, whose names must match those in ReadXML. A
// zero endBar is left out and comes back as the default 0.
void COttava::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    SetFlagAttribute (e, "dashed", Has (kDashed));
    SetFlagAttribute (e, "showVA", Has (kShowVA));
    SetFlagAttribute (e, "showBrackets", Has (kShowBrackets));
    SetFlagAttribute (e, "courtesy", Has (kCourtesy));
    e.setAttribute ("type", GetSubType());
    e.setAttribute ("vOffset", m_vOffset);
    e.setAttribute ("lineVOffset", m_lineVOffset);
    e.setAttribute ("pitchOffset", m_pitchOffset);
    e.setAttribute ("endSlot", m_endSlot);
    e.setAttribute ("endClock", m_endClock);
    SetNonZeroAttribute (e, "endBar", m_endBar);
    SetXmlShortArray (e, "lineXOffsets", m_lineXOffsets, 16);
    SetXmlShortArray (e, "lineVOffsets", m_lineVOffsets, 16);
}

void COttava::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // Clearing the byte removes old flags and the type together, so both must be set after this
    // line.
    m_flags1 = 0;
    Set (kDashed, e.getBoolAttribute ("dashed", false));
    Set (kShowVA, e.getBoolAttribute ("showVA", false));
    Set (kShowBrackets, e.getBoolAttribute ("showBrackets", false));
    Set (kCourtesy, e.getBoolAttribute ("courtesy", false));
    // Clamping comes before SetSubType, which would only mask: a type of 5 becomes 3 here rather
    // than 1.
    SetSubType (std::clamp (e.getIntAttribute ("type", 0), 0, 3));
    m_vOffset = GetShortAttribute (e, "vOffset", 0);
    m_lineVOffset = GetShortAttribute (e, "lineVOffset", 0);
    // The pitch offset is taken from its own attribute, within four octaves either way, and is not
    // derived from the type as in ConvertOld.
    m_pitchOffset = (int16_t) std::clamp (e.getIntAttribute ("pitchOffset", 0), -48, 48);
    m_endSlot = (int16_t) std::clamp (e.getIntAttribute ("endSlot", 0), 0, 1024);
    m_endClock = GetShortAttribute (e, "endClock", 0);
    m_endBar = (int16_t) std::clamp (e.getIntAttribute ("endBar", 0), 0, 32767);
    GetXmlShortArray (e, "lineXOffsets", m_lineXOffsets, 16);
    GetXmlShortArray (e, "lineVOffsets", m_lineVOffsets, 16);
}
