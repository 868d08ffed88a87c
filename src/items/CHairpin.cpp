/*
 * Places, draws, hit-tests, drags and stores a crescendo or diminuendo wedge, its double form, or
 * a word followed by dashes, and supplies its playback values. GetOffsets sums the stored, part,
 * drag and layout movements; GetPoints turns them into two ends, an axis and an opening, from
 * which drawing, bounding box and mouse code start. A drag runs BeginDrag, DragBy, EndDrag: in the
 * main score sideways movement waits in variables shared by all hairpins until EndDrag settles it.
 * Old files go through ReadOldBody and then ConvertOld2, XML through ReadXML and WriteXML.
 */
#include "items/CHairpin.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "score/CExtractor.h"
#include "app/Helpers.h"
#include "app/HairpinWords.h"
#include "app/TEngraverSettings.h"
#include "app/XmlHelpers.h"
#include "formats/CChunkFile.h"
#include "formats/OldScoreSupport.h"
#include "items/CDynamic.h"
#include "items/ItemGeometry.h"
#include "items/ItemXml.h"
#include "items/TextItemDraw.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrackExpressions.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"
#include "score/CTrkBar.h"

using namespace TextItemDraw;

namespace
{
// The hairpin being dragged and the running movements of its start and end (page units).
const CHairpin* sDraggedHairpin = nullptr;
int sHairpinStartDX = 0, sHairpinEndDX = 0;

// When true, movements live in m_childOffsets, on top of the main score's values: 0 is the start's
// x, 1 the axis, 2 the end's x, 3 and 4 the upper and lower opening. While the extractor builds
// linked parts the main values count alone.
bool PartOffsetsApply (CScore* score) { return InLinkedPart (score) && ! gExtractor.m_bBuildingLinked; }

bool HandlesShown (const CHairpin& h, const TDrawContext& dc)
{
    return h.IsSelected() && ! dc.OnPaper() && ! dc.playing;
}

int Half (const CScore* score, const CHairpin& h, const CStaff& staff) { return (int) (staff.GetSpaceSize (score, h.GetStaff()) / 2.0f); }
int Space (const CScore* score, const CHairpin& h, const CStaff& staff) { return (int) staff.GetSpaceSize (score, h.GetStaff()); }

void UseMusic (CArtist& artist, const CScore* score, const CStaff& staff, const CHairpin& h)
{
    artist.UseMusicFont (-1, staff.GetMusicFontSize (score, h.GetStaff()));
}

int GlyphWidth (CArtist& artist, const CScore* score, const CStaff& staff, const CHairpin& h, int kind)
{
    // Kind -1 means no dynamic; without this test it would index in front of the glyph table.
    if (kind < 0)
        return 0;
    artist.PushFont();
    UseMusic (artist, score, staff, h);
    const int w = artist.GetGlyphWidth (gDynamicGlyphs[kind].code);
    artist.PopFont();
    return w;
}

// The kind goes straight into the glyph table, so callers first make sure that GetGlyphKind gave 0
// or more.
void DrawGlyph (const TDrawContext& dc, const CHairpin& h, int kind, int x, int y)
{
    dc.artist->PushFont();
    UseMusic (*dc.artist, dc.score, *dc.staff, h);
    dc.artist->DrawGlyph (gDynamicGlyphs[kind].code, (float) x, (float) y);
    dc.artist->PopFont();
}


// A point on the segment a-b strictly... within the stroke: distance along the normal.
bool Near (TPoint p, TPoint q, int d) { return std::abs (p.x - q.x) <= d && std::abs (p.y - q.y) <= d; }
} // namespace

CHairpin::CHairpin()
{
    // Clears all fields behind the item header in one go, so it has to come before any field is
    // set.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (HAIRPIN_OBJ, kLength);
    m_controller = 7;
}

juce::String CHairpin::GetText() const
{
    // The length is bounded by the field, so text that fills it without an end mark is still read
    // within its limits.
    return juce::String::fromUTF8 (m_text, (int) strnlen (m_text, kTextSize - 1));
}

// The text decides whether this is a word or a wedge: an empty string turns m_useText off. A
// caller that wants the flag to differ from the text must set it afterwards, as ReadOldBody does.
void CHairpin::SetText (const juce::String& s)
{
    std::memset (m_text, 0, sizeof m_text);
    StringCopyStr (m_text, s, kTextSize);
    m_text[kTextSize - 1] = 0;
    m_useText = m_text[0] != 0 ? 1 : 0;
}

// Stored types count from 1, with 0 for none; the result counts from 0 and fits gDynamicGlyphs, or
// is -1. Index 0 is the dynamic at the start, 1 the one in the middle, 2 the one at the end.
int CHairpin::GetGlyphKind (int which) const
{
    if (which < 0 || which > 2)
        return -1;
    const int t = m_dynamicType[which];
    return t >= 1 && t <= kNumDynamicKinds ? t - 1 : -1;
}

// A crescendo gets 50, 60 and so on up to 110, a diminuendo the reverse. A double hairpin copies
// its first three values in mirror order to the end: 50, 60, 70, 80, 70, 60, 50. The dash flag is
// switched on as well.
void CHairpin::SetDefaultVelocities()
{
    m_hasDash = 1;
    for (int i = 0; i < 7; ++i)
        m_values[i] = (int16_t) (IsCrescendo() ? 50 + 10 * i : 110 - 10 * i);
    if (IsBoth())
    {
        m_values[6] = m_values[0];
        m_values[5] = m_values[1];
        m_values[4] = m_values[2];
    }
}

// Keeps the end values, and for a double hairpin the middle one too, and fills in the rest on
// straight lines. Multiplying before dividing limits the rounding: from 50 to 60 the points are
// 50, 51, 53, 55, 56, 58, 60.
void CHairpin::InterpolateValues()
{
    auto s8 = [] (int v) { return (int16_t) (int8_t) v; };
    if (! IsBoth())
    {
        for (int i = 1; i <= 5; ++i)
            m_values[i] = s8 (m_values[0] + (i * (m_values[6] - m_values[0])) / 6);
        return;
    }
    const int a = m_values[0], m = m_values[3], b = m_values[6];
    m_values[1] = s8 (a + (m - a) / 3);
    m_values[2] = s8 (a + 2 * (m - a) / 3);
    m_values[4] = s8 (m + (b - m) / 3);
    m_values[5] = s8 (m + 2 * (b - m) / 3);
}

// Results are offsets, not page positions. The vertical one starts from the staff's own line for
// dynamics, so moving that line moves the hairpins with it. Repel and placement movements shift
// both ends alike and leave the length unchanged.
void CHairpin::GetOffsets (const THairpinPlace& at, int* startX, int* y, int* endX) const
{
    int sx = m_startHOffset, ex = m_endHOffset;
    int line = 0;
    line = at.staff->m_dynamicOffsets[std::clamp (GetStaff(), 0, 3)];
    int yy = line + m_vOffset;
    if (PartOffsetsApply (at.score))
    {
        sx += m_childOffsets[0];
        yy += m_childOffsets[1];
        ex += m_childOffsets[2];
    }
    else if (sDraggedHairpin == this)
    {
        sx += sHairpinStartDX;
        ex += sHairpinEndDX;
    }
    // where the system placement moved it, on top of its own offsets
    const CPlacedOffsets::TOffset placed = at.bar != nullptr && at.bar->m_pScore != nullptr ? at.bar->m_pScore->m_placed.Of (*this) : CPlacedOffsets::TOffset {};
    *startX = sx + m_repelHOffset + placed.dx;
    *endX = ex + m_repelHOffset + placed.dx;
    *y = yy + m_repelVOffset + placed.dy;
}

// Finds the case where the hairpin stops at or before the first note or rest of a measure that
// opens a system, and returns that measure. Null means an ordinary end, including one in the
// hairpin's own measure or beyond the last one.
CBar* CHairpin::EndAtSystemStart (const THairpinPlace& at) const
{
    CScore* const score = at.bar != nullptr ? at.bar->m_pScore : nullptr;
    if (score == nullptr || m_endBar <= 0 || at.bar->m_number + m_endBar >= score->GetNumBars())
        return nullptr;
    CBar* const end = score->GetBar (at.bar->m_number + m_endBar);
    if (end == nullptr || end->GetLine() == nullptr || end->GetLine()->m_firstBar != end->m_number)
        return nullptr;
    // 1024 stands for nothing found yet; the smallest slot of a note or rest in the end measure
    // replaces it.
    int first = 1024;
    const int track = at.trkBar != nullptr ? at.trkBar->m_track : 0;
    if (CTrkBar* row = score->GetTrkBar (track, end->m_number))
        for (CScoreItem* it = nullptr; row->GetNextItem (it, 0);)
            if (it->GetStatus() == NOTE_OBJ || it->GetStatus() == REST_OBJ)
                first = std::min (first, (int) static_cast<CBarItem*> (it)->m_slot);
    if (first == 1024)
        first = 0; // an empty measure: its barline
    return m_endSlot <= first ? end : nullptr;
}

// True when the end measure opens the very line that the given bar reports as its own. DrawItem,
// GetRect and HitTest then treat the hairpin as absent.
bool CHairpin::IsStubOfSystemStart (const THairpinPlace& at) const
{
    const CBar* end = EndAtSystemStart (at);
    return end != nullptr && at.bar->GetLine() != nullptr && end->GetLine() == at.bar->GetLine();
}

// A hairpin that ends on the first beat of a later system stops half a space before the right edge
// of its own line, so no piece of it is left over for the next system. The bar and staff must not
// be null.
int CHairpin::SpanEndX (const THairpinPlace& at, int endX) const
{
    if (const CBar* end = EndAtSystemStart (at); end != nullptr && at.bar->GetLine() != nullptr && end->GetLine() != at.bar->GetLine())
        return at.bar->GetLine()->GetRight() - std::max (1, Space (at.bar->m_pScore, *this, *at.staff) / 2);
    int endBar = m_endBar, endSlot = m_endSlot;
    const int numBars = at.bar->m_pScore != nullptr ? at.bar->m_pScore->GetNumBars() : at.bar->m_number + 1;
    if (at.bar->m_number + endBar >= numBars)
    {
        // An end past the last measure is pulled back to its last slot and loses its own offset.
        // From measure 10 with m_endBar 5 in a score of 12 measures, endBar becomes 12 - 1 - 10 =
        // 1.
        endBar = numBars - 1 - at.bar->m_number;
        endSlot = 1023;
        endX = 0;
    }
    return at.bar->GetSpanX (at.staff, std::max (0, endBar), endSlot, endX, true);
}

// Gives the left and right ends, the axis y, and the upper and lower edge of the opening. For
// text, y is the baseline and the edges come from the font. Bar and staff must be set, and the
// artist too for text; callers test for this.
void CHairpin::GetPoints (const THairpinPlace& at, int* x1, int* y, int* x2, int* top, int* bottom)
{
    *x1 = *y = *x2 = *top = *bottom = 0;
    int sx, yOff, ex;
    GetOffsets (at, &sx, &yOff, &ex);
    const int staff = GetStaff();
    *x1 = at.bar->SlotToXOffset (at.staff, m_slot, sx);
    *y = at.staff->OffsetToY (at.page, yOff, staff);
    const int spanEnd = SpanEndX (at, ex);
    if (UsesText())
    {
        at.artist->PushFont();
        SelectFont (*at.artist, at.score, m_font);
        *x2 = *x1 + at.artist->GetStrWidth (GetText());
        // the letters' box, as a text's: the layout keeps other marks clear of all of it
        TFontMetrics fm {};
        at.artist->GetFontMetrics (fm);
        at.artist->PopFont();
        // Dashes carry the word on to the hairpin's end, but a short span never cuts into the word
        // itself.
        if ((m_hasDash & 1) != 0)
            *x2 = std::max (*x2, spanEnd);
        *top = *y - (int) fm.ascent;
        *bottom = *y + (int) fm.descent;
        return;
    }
    int top16 = m_topVOffset, bot16 = m_botVOffset;
    if (PartOffsetsApply (at.score))
    {
        // The upper opening is measured upwards and the lower one downwards from the axis, so a
        // larger value widens the wedge on either side.
        top16 += m_childOffsets[3];
        bot16 += m_childOffsets[4];
    }
    *x2 = spanEnd;
    *top = at.staff->OffsetToY (at.page, yOff - top16, staff);
    *bottom = at.staff->OffsetToY (at.page, yOff + bot16, staff);
    ClearDynamics (at, x1, x2, *top, *bottom);
}

// Shortens the wedge so that it keeps half a space from dynamics on the same staff. The track row
// must be the score's own for this bar, because the loop fetches the following rows from the
// score.
void CHairpin::ClearDynamics (const THairpinPlace& at, int* x1, int* x2, int top, int bottom) const
{
    CTrkBar* const tb = at.trkBar;
    CScore* const score = at.bar->m_pScore;
    if (tb == nullptr || score == nullptr || score->GetTrkBar (tb->m_track, at.bar->m_number) != tb || *x2 <= *x1)
        return;
    CBar* const start = at.bar;
    const int gap = std::max (1, Space (score, *this, *at.staff) / 2);
    // The start is compared in its original position, so a dynamic already passed does not change
    // how the next one is judged.
    const int left = *x1;
    int from = left, to = *x2;
    for (int b = start->m_number; b <= start->m_number + std::max<int> (0, m_endBar); ++b)
    {
        CBar* bar = score->GetBar (b);
        CTrkBar* row = score->GetTrkBar (tb->m_track, b);
        // Measures on another line have coordinates unrelated to these, so the search ends with
        // the system.
        if (bar == nullptr || row == nullptr || bar->GetLine() != start->GetLine())
            break;
        // each dynamic is measured in its own measure
        TItemPlace on = at;
        on.bar = bar;
        on.trkBar = row;
        for (CScoreItem* it = nullptr; row->GetNextItem (it, DYNAMIC_OBJ);)
        {
            auto* d = static_cast<CBarItem*> (it);
            if (! d->IsLive() || d->IsHidden() || d->GetStaff() != GetStaff())
                continue;
            const TRect r = d->GetRect (on);
            // Dynamics clearly above or below the opening do not shorten the wedge.
            if (r.w <= 0 || r.y > bottom + gap || r.y + r.h < top - gap)
                continue;
            // a wedge starting within the gap after a dynamic starts the gap after it
            if (r.x <= left && left < r.x + r.w + gap)
                from = std::max (from, r.x + r.w + gap);
            else if (r.x > left && r.x < to + gap)
                to = std::min (to, r.x - gap);
        }
    }
    // a dynamic that leaves no room keeps the wedge as it was
    if (to - from >= 2 * Space (score, *this, *at.staff))
    {
        *x1 = from;
        *x2 = to;
    }
}

void CHairpin::Draw (const TDrawContext& dc)
{
    if (dc.artist == nullptr || dc.bar == nullptr || dc.staff == nullptr)
        return;
    DrawItem (dc);
}

// Handles come first, then the outer dynamics, which use up part of the span, and finally the word
// or the lines in what is left. So x1, y, x2 and top change their meaning on the way down.
void CHairpin::DrawItem (const TDrawContext& dc)
{
    const THairpinPlace at { .artist = dc.artist, .bar = dc.bar, .staff = dc.staff, .trkBar = dc.trkBar, .page = dc.page };
    if (IsStubOfSystemStart (at))
        return;
    SetItemColor (dc, *this);
    int x1, y, x2, top, bottom;
    GetPoints (at, &x1, &y, &x2, &top, &bottom);
    const int staff = GetStaff();
    const int h = Half (dc.score, *this, *dc.staff);
    const int space = Space (dc.score, *this, *dc.staff);
    const int mid = bottom - (bottom + 1 - top) / 2;
    const int yc = y + (space + 1) / 2;
    // Measures how far the middle of the opening lies off the axis. With y 100, edges 92 and 108,
    // and a space of 8, mid is 100, yc is 104 and d is 0; for a slanted wedge d grows and a
    // dynamic at the open end follows mid.
    const int d = std::abs (mid + h - yc);
    // Kept before y is shifted, so the word stays on its baseline.
    const int textBase = y;
    y -= h / 2;
    top -= h / 2;

    // Must stay ahead of the dynamics below, which shorten x1 and x2; the handles mark the full
    // span, as does HitTest.
    if (HandlesShown (*this, dc))
    {
        const int s = std::max (1, (int) PageToPixels (dc.score, 3.0f));
        auto handle = [s, &dc] (int hx, int hy) { dc.artist->DrawHandle (hx, hy, s, false, dc.dragging); };
        if (UsesText())
            handle (x2 - h, y);
        else if (IsBoth())
        {
            handle (x1, y);
            handle (x2, y);
        }
        else if (! IsCrescendo())
        {
            handle (x2, y);
            handle (x1, top);
            handle (x1, bottom);
        }
        else
        {
            handle (x1, y);
            handle (x2, top);
            handle (x2, bottom);
        }
    }

    if (const int k = GetGlyphKind (0); k >= 0)
    {
        const int base = d > 1 && ! IsCrescendo() ? mid + h : yc;
        DrawGlyph (dc, *this, k, x1, base - h);
        // The wedge starts after the dynamic's width plus half a space. The dynamic at the end
        // takes its room from x2 in the same way.
        x1 += GlyphWidth (*dc.artist, dc.score, *dc.staff, *this, k) + h;
    }
    if (const int k = GetGlyphKind (2); k >= 0)
    {
        const int base = ! IsBoth() && d > 1 && IsCrescendo() ? mid + h : yc;
        const int w = GlyphWidth (*dc.artist, dc.score, *dc.staff, *this, k);
        int x = x2 - w;
        if (Jazz (dc.score))
        {
            if (IsFShapedDynamic (k))
                x += h / 2;
            else if (k <= 5)
                x -= h / 3;
        }
        else
            x += h / 3;
        DrawGlyph (dc, *this, k, x, base - h);
        x2 -= (h + 1) / 2 + w;
    }

    float t = dc.staff->PageToPixelsF (dc.score, dc.engraver->hairpinThickness, staff);
    if (Jazz (dc.score))
        t *= 1.75f;
    // The lower limit comes after the jazz factor, so thin lines stay visible: 0.4 becomes 0.7 and
    // then 1.
    t = std::max (t, 1.0f);

    if (UsesText())
    {
        dc.artist->PushFont();
        SelectFont (*dc.artist, dc.score, m_font);
        const juce::String text = GetText();
        dc.artist->TextLeft (text, (float) x1, (float) textBase);
        const bool grey = (m_hasDash & 1) == 0 && dc.score != nullptr && dc.score->m_bShowInvisibles && ! dc.OnPaper();
        if ((m_hasDash & 1) != 0 || grey)
        {
            if (grey)
                dc.artist->SetColour (juce::Colour (176, 176, 176));
            const int textEnd = x1 + dc.artist->GetStrWidth (text);
            const int w = std::max (1, dc.artist->GetStrWidth (juce::String ("-")));
            const float dy = (float) (textBase - h / 2);
            if (textEnd < x2)
                for (int dx = textEnd + w / 2; dx < x2 - w / 2; dx += 2 * w)
                    dc.artist->DrawStyledLine (0, (float) dx, dy, (float) (dx + w), dy, t);
        }
        dc.artist->PopFont();
    }
    else if (IsBoth())
    {
        int a;
        if (const int k = GetGlyphKind (1); k >= 0)
        {
            const int w = GlyphWidth (*dc.artist, dc.score, *dc.staff, *this, k);
            // Here a is the length of one half. For a span of 100, a dynamic 20 wide and h 4, a is
            // 40, the dynamic fills 40 to 60 and the halves shrink to 36.
            a = (x2 - x1) / 2 - w / 2;
            DrawGlyph (dc, *this, k, x1 + a, mid);
            a -= h;
        }
        else
            a = ((x2 - x1) - space) / 2;
        auto line = [t, &dc] (int ax, int ay, int bx, int by) { dc.artist->DrawLine ((float) ax, (float) ay, (float) bx, (float) by, t); };
        if (! IsCrescendo() || x2 < x1)
        {
            line (x1, top, x1 + a, y);
            line (x1, bottom, x1 + a, y);
            line (x2 - a, y, x2, top);
            line (x2 - a, y, x2, bottom);
        }
        else
        {
            line (x1, y, x1 + a, top);
            line (x1, y, x1 + a, bottom);
            line (x2 - a, top, x2, y);
            line (x2 - a, bottom, x2, y);
        }
    }
    else
    {
        // After the swap x1 is the closed end for both kinds, so the same two lines serve both.
        if (! IsCrescendo())
            std::swap (x1, x2);
        dc.artist->DrawLine ((float) x1, (float) y, (float) x2, (float) top, t);
        dc.artist->DrawLine ((float) x1, (float) y, (float) x2, (float) bottom, t);
    }
    ResetColor (*dc.artist);
}

// An empty rectangle means there is nothing to show here. Minimum and absolute values keep width
// and height from going negative when offsets have crossed the ends.
TRect CHairpin::GetRect (const TItemPlace& at)
{
    if (at.artist == nullptr || at.bar == nullptr || at.staff == nullptr || IsStubOfSystemStart (at))
        return { 0, 0, 0, 0 };
    int x1, y, x2, top, bottom;
    GetPoints (at, &x1, &y, &x2, &top, &bottom);
    return { std::min (x1, x2), std::min (top, bottom), std::abs (x2 - x1), std::max (0, std::abs (bottom - top)) };
}

// The order of the points matters to IsInRect. A double hairpin gives start, upper middle, end,
// lower middle; a crescendo the closed end and then the open corners; a diminuendo has its closed
// end in the middle. With text or dynamics the shape is no plain wedge, and the base class
// supplies the corners.
int CHairpin::GetCorners (const TItemPlace& at, TPoint out[4])
{
    if (UsesText() || GetGlyphKind (0) >= 0 || GetGlyphKind (1) >= 0 || GetGlyphKind (2) >= 0)
        return CBarItem::GetCorners (at, out);
    int x1 = 0, y = 0, x2 = 0, top = 0, bottom = 0;
    if (at.bar != nullptr && at.staff != nullptr)
        GetPoints (at, &x1, &y, &x2, &top, &bottom);
    if (IsBoth())
    {
        const int m = x1 + ((x2 - x1) - (at.staff != nullptr ? Space (at.score, *this, *at.staff) : 0)) / 2;
        out[0] = { x1, y };
        out[1] = { m, top };
        out[2] = { x2, y };
        out[3] = { m, bottom };
        return 4;
    }
    if (IsCrescendo())
    {
        out[0] = { x1, y };
        out[1] = { x2, top };
        out[2] = { x2, bottom };
    }
    else
    {
        out[0] = { x1, top };
        out[1] = { x2, y };
        out[2] = { x1, bottom };
    }
    return 3;
}

// A plain wedge is tested by its strokes, so a rectangle lying wholly inside the opening does not
// touch it. With text or dynamics IntersectsRect decides.
bool CHairpin::IsInRect (const TItemPlace& at, const TRect& r)
{
    if (UsesText() || GetGlyphKind (0) >= 0 || GetGlyphKind (1) >= 0 || GetGlyphKind (2) >= 0)
        return IntersectsRect (at, r);
    TPoint c[4];
    const int n = GetCorners (at, c);
    // the wedge's lines (the diamond's four half-lines) against the rectangle
    auto meets = [&r] (TPoint a, TPoint b) {
        return SegmentMeetsRect ((float) r.x, (float) r.y, (float) r.w, (float) r.h, (float) a.x, (float) a.y, (float) b.x, (float) b.y);
    };
    if (n == 4)
        return meets (c[0], c[1]) || meets (c[1], c[2]) || meets (c[2], c[3]) || meets (c[3], c[0]);
    if (IsCrescendo())
        return meets (c[0], c[1]) || meets (c[0], c[2]);
    return meets (c[0], c[1]) || meets (c[2], c[1]);
}

// Reports what was hit in the numbers DragBy understands: 0 for the start, 100 for the end, -32767
// for the whole hairpin. Points at the ends are tried before the inside, since otherwise an end
// could not be grabbed where the two overlap.
bool CHairpin::HitTest (const TItemPlace& at, TPoint pt, THitInfo& info)
{
    if (at.bar == nullptr || at.staff == nullptr || IsStubOfSystemStart (at))
        return false;
    int x1, y, x2, top, bottom;
    GetPoints (at, &x1, &y, &x2, &top, &bottom);
    const int h = Half (at.score, *this, *at.staff);
    auto hit = [&info] (int kind) {
        info.kind = kind;
        return true;
    };
    if (UsesText())
    {
        const TRect r = GetRect (at);
        if (pt.x < r.x || pt.x > r.x + r.w || pt.y < r.y || pt.y > r.y + r.h)
            return false;
        // The last two half spaces of a word act as its end; the rest moves the whole.
        return hit (pt.x >= r.x + r.w - 2 * h ? 100 : -32767);
    }
    const int near = std::max (1, (int) PageToPixels (at.score, 2.0f));
    const int space = Space (at.score, *this, *at.staff);
    if (const int k = GetGlyphKind (0); k >= 0 && at.artist != nullptr)
    {
        const int w = GlyphWidth (*at.artist, at.score, *at.staff, *this, k);
        if (pt.x >= x1 && pt.x <= x1 + w && pt.y >= y - space && pt.y <= y + space)
            return hit (0);
    }
    if (Near (pt, { x1, y }, near))
        return hit (0);
    if (Near (pt, { x2, y }, near))
        return hit (100);
    if (Near (pt, { x1, top }, near) || Near (pt, { x1, bottom }, near))
        return hit (0);
    if (Near (pt, { x2, top }, near) || Near (pt, { x2, bottom }, near))
        return hit (100);
    const int lo = std::min (x1, x2), hi = std::max (x1, x2);
    if (pt.x > lo && pt.x < hi && hi > lo)
    {
        // the wedge's lines at pt.x: the opening grows from the closed end
        const int closed = IsCrescendo() ? x1 : x2;
        const float f = std::abs ((float) (pt.x - closed)) / (float) (hi - lo);
        // For a single wedge the opening grows with the distance from the closed end: a quarter of
        // the way along, edges at 92 and 108 around 100 have narrowed to 98 and 102. A double one
        // is widest in the middle, so a quarter of the way gives half the opening.
        const float open = IsBoth() ? 1.0f - std::abs (2.0f * f - 1.0f) : f;
        const float yt = (float) y + (float) (top - y) * open;
        const float yb = (float) y + (float) (bottom - y) * open;
        if ((float) pt.y > std::min (yt, yb) && (float) pt.y < std::max (yt, yb))
            return hit (GetGlyphKind (2) >= 0 && std::abs (x2 - pt.x) <= 2 * space ? 100 : -32767);
    }
    return false;
}


// These movements are kept apart from the hairpin's own offsets; GetOffsets adds them to both ends
// and to the axis.
void CHairpin::Repel (int dx, int dy)
{
    AddClamped (m_repelHOffset, dx);
    AddClamped (m_repelVOffset, dy);
}

// Changes the kind in place: 50 to 110 becomes 110 to 50. Unlike Reverse, it leaves the dynamics
// at the ends where they are.
void CHairpin::Flip (const TItemPlace&)
{
    m_type = (int16_t) (m_type == 0 ? 1 : 0);
    if (! IsBoth())
        std::reverse (m_values, m_values + 7);
}

// Takes over only the part offsets. Null or an item that is no hairpin clears them, so the hairpin
// falls back to its place in the main score.
void CHairpin::CopyLinkedData (const CBarItem* other)
{
    if (other != nullptr && other->IsHairpin())
        std::memcpy (m_childOffsets, static_cast<const CHairpin*> (other)->m_childOffsets, sizeof m_childOffsets);
    else
        std::memset (m_childOffsets, 0, sizeof m_childOffsets);
}

// The controller depends on the track and voice, so this is needed after a change of track, as in
// DragTo. A negative answer stores controller 7 with play type 0.
void CHairpin::UpdateChannel (const CTrack& track)
{
    const int ctrl = GetTrackVolumeController (track, GetVoice());
    m_controller = (int16_t) (ctrl < 0 ? 7 : ctrl);
    m_playType = (int16_t) (ctrl < 0 ? 0 : 1);
}

// Spreads the seven values evenly in time, counted in clocks from the beginning of the given bar.
// The end adds up the whole measures in between and the position in the last one; an end beyond
// the score is held to its last measure.
void CHairpin::GetValuePoints (const CBar& bar, int* startClock, int clocks[7], int values[7]) const
{
    const int start = GetPlayClock();
    int end = 0;
    CScore* score = bar.m_pScore;
    const int last = score != nullptr ? score->GetNumBars() - 1 : bar.m_number;
    const int endIndex = std::clamp<int> (bar.m_number + std::max<int> (0, m_endBar), bar.m_number, std::max<int> (bar.m_number, last));
    for (int b = bar.m_number; b < endIndex; ++b)
        end += score->GetBar (b)->GetTotalClocks();
    const CBar* endBar = score != nullptr ? score->GetBar (endIndex) : &bar;
    end += endBar->SlotToClock (std::clamp<int> (m_endSlot, 0, 1023));
    *startClock = start;
    for (int i = 0; i < 7; ++i)
    {
        // With start 0 and end 960 the points lie 160 apart, and the last falls exactly on 960
        // because the division comes last.
        clocks[i] = start + (end - start) * i / 6;
        values[i] = m_values[i];
    }
}

// A positive dy moves up, the opposite of DragBy. Sideways, both ends go to a neighbouring slot,
// so the hairpin stays tied to positions in the music and its offsets remain untouched.
void CHairpin::NudgeBy (const TItemPlace& at, int dx, int dy)
{
    if (dx != 0 && at.bar != nullptr)
    {
        m_slot = (int16_t) at.bar->NextDistinctSlot (m_slot, dx, at.staff);
        m_endSlot = (int16_t) at.bar->NextDistinctSlot (m_endSlot, dx, at.staff);
    }
    if (dy == 0)
        return;
    if (at.staff == nullptr)
    {
        AddClamped (m_vOffset, -dy);
        return;
    }
    CStaff& onStaff = *at.staff;
    const int staff = GetStaff();
    const int line = onStaff.m_dynamicOffsets[std::clamp (staff, 0, 3)];
    m_vOffset = (int16_t) onStaff.StepOffset (at.page, m_vOffset, -dy);
    // the opening follows in whole screen steps so both lines move visibly
    const int topY = onStaff.OffsetToY (at.page, line + m_vOffset - m_topVOffset, staff);
    // Several offset units can map to the same page y, so the step repeats until y really changes.
    // The limit of 1000 ends the loop if the offset cannot move any further.
    for (int guard = 0; guard < 1000 && onStaff.OffsetToY (at.page, line + m_vOffset - m_topVOffset, staff) == topY; ++guard)
        AddClamped (m_topVOffset, dy);
    const int botY = onStaff.OffsetToY (at.page, line + m_vOffset + m_botVOffset, staff);
    for (int guard = 0; guard < 1000 && onStaff.OffsetToY (at.page, line + m_vOffset + m_botVOffset, staff) == botY; ++guard)
        AddClamped (m_botVOffset, -dy);
}

void CHairpin::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    ConvertStoredFont (table, m_font);
    if (gFileVersion <= 1279)
        ShrinkFont (m_font);
}

// ---- dragging
void CHairpin::BeginDrag()
{
    // From here on GetOffsets adds the running movements to this hairpin alone. They start from
    // zero, or a leftover would make it jump.
    sDraggedHairpin = this;
    sHairpinStartDX = sHairpinEndDX = 0;
}

// Kind says what was grabbed: -32767 the whole, 0 the start, 1 and 100 the end. In a linked part
// everything goes to m_childOffsets and the function returns early, so the main score's values
// stay as they are.
void CHairpin::DragBy (CScore* score, int kind, int dx, int dy, bool option, bool shift, bool dragging)
{
    if (PartOffsetsApply (score))
    {
        int16_t* c = m_childOffsets;
        if (kind == -32767)
        {
            AddClamped (c[0], dx);
            AddClamped (c[1], dy);
        }
        else if (kind == 1 || kind == 100)
        {
            // the end follows the pointer one to one, as in the main score
            AddClamped (c[2], dx);
            if (dy != 0)
            {
                if (option)
                    kind == 1 ? AddClamped (c[3], -dy) : AddClamped (c[4], dy);
                else if (dragging)
                {
                    AddClamped (c[3], -dy);
                    AddClamped (c[4], -dy);
                }
                else
                    AddClamped (c[1], dy);
            }
        }
        else if (kind == 0)
        {
            AddClamped (IsCrescendo() ? c[0] : c[2], dx);
            AddClamped (c[1], dy);
            AddClamped (c[3], dy);
            AddClamped (c[4], -dy);
        }
        return;
    }
    if (kind == -32767)
    {
        sHairpinStartDX += dx;
        sHairpinEndDX += dx;
        AddClamped (m_vOffset, dy);
    }
    else if (kind == 100 || kind == 1)
    {
        sHairpinEndDX += dx;
        // Shift blocks the vertical part, which keeps a drag of the end level. Option moves just
        // one of the two lines.
        if (dy != 0 && ! shift)
        {
            if (option)
                kind == 100 ? AddClamped (m_botVOffset, dy) : AddClamped (m_topVOffset, -dy);
            else if (dragging)
            {
                if (kind == 1)
                {
                    AddClamped (m_topVOffset, -dy);
                    AddClamped (m_botVOffset, -dy);
                }
                else if (! IsCrescendo())
                {
                    AddClamped (m_vOffset, dy);
                    AddClamped (m_topVOffset, dy);
                    AddClamped (m_botVOffset, -dy);
                }
                else
                {
                    AddClamped (m_topVOffset, -dy);
                    AddClamped (m_botVOffset, -dy);
                }
            }
            else
                AddClamped (m_vOffset, dy);
        }
    }
    else if (kind == 0)
    {
        sHairpinStartDX += dx;
        if (IsCrescendo())
        {
            // Moves the closed end alone. With axis 100 and openings of 8, dy 3 gives axis 103,
            // upper 11 and lower 5, so the edges stay at 92 and 108 and the wedge tilts.
            AddClamped (m_vOffset, dy);
            AddClamped (m_topVOffset, dy);
            AddClamped (m_botVOffset, -dy);
        }
        else
        {
            AddClamped (m_topVOffset, -dy);
            AddClamped (m_botVOffset, -dy);
        }
    }
    // the opening never turns inside out
    if (m_topVOffset < -m_botVOffset)
    {
        // Exchanges the two edges once they have crossed. Upper 3 and lower -5 put the edges at 3
        // and 5 above the axis, the wrong way round; they become 5 and -3, the same two heights in
        // the right order.
        const int16_t t = m_topVOffset;
        m_topVOffset = (int16_t) -m_botVOffset;
        m_botVOffset = (int16_t) -t;
    }
}

void CHairpin::EndDrag (CScore* score)
{
    // Settles the waiting sideways movement in the stored offsets. The clearing below has to
    // follow at once, or GetOffsets would count the movement twice.
    if (sDraggedHairpin == this && ! PartOffsetsApply (score))
    {
        AddClamped (m_startHOffset, sHairpinStartDX);
        AddClamped (m_endHOffset, sHairpinEndDX);
    }
    sDraggedHairpin = nullptr;
    sHairpinStartDX = sHairpinEndDX = 0;
}

void CHairpin::DragBy (TDragInfo& drag)
{
    DragBy (drag.score, drag.hit.kind, drag.dx, drag.dy, drag.option, drag.shift, drag.running);
}

void CHairpin::EndDrag (TDragInfo& drag)
{
    if (PartOffsetsApply (drag.score))
    {
        // In a part the hairpin keeps its anchor and no new place is looked for. DragBy has
        // already stored the offsets, so the call to EndDrag merely clears the drag state.
        m_flags &= (uint8_t) ~kDeleted;
        UpdateLinkedItem (drag.place);
        EndDrag (drag.score);
        return;
    }
    // placed again, the hairpin's movements are in its new place; else they go to the offsets
    if (DropDragged (*this, drag))
        sHairpinStartDX = sHairpinEndDX = 0;
    EndDrag (drag.score);
}

void CHairpin::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    start = end = { 0, 0 };
    if (at.bar == nullptr || at.staff == nullptr)
        return;
    int x1, y, x2, top, bottom;
    GetPoints (at, &x1, &y, &x2, &top, &bottom);
    int sx, yOff, ex;
    GetOffsets (at, &sx, &yOff, &ex);
    start = { x1, y };
    // Computed again instead of using x2, which may have been shortened in front of a dynamic or,
    // for text, stretched to the width of the word.
    end = { SpanEndX (at, ex), y };
}

// Mirrors the hairpin with its values and outer dynamics. Applied twice it restores the original,
// and DragTo uses that to undo it.
void CHairpin::Reverse()
{
    m_type = (int16_t) (m_type == 0 ? 1 : 0);
    std::reverse (m_values, m_values + 7);
    std::swap (m_dynamicType[0], m_dynamicType[2]);
    std::swap (m_dynamicHOffset[0], m_dynamicHOffset[2]);
    std::swap (m_dynamicVOffset[0], m_dynamicVOffset[2]);
}

CBarItem* CHairpin::DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag)
{
    const int fromTrack = a.m_track;
    const bool reversed = b.m_point.x < a.m_point.x;
    if (reversed)
    {
        // the end now lies left of the start: the other kind of hairpin, the same shape
        std::swap (a.m_point.x, b.m_point.x);
        Reverse();
    }
    // Remembered before the base class works with the cursor, since the height is worked out again
    // from it below.
    const int centreY = a.m_point.y;
    auto* moved = static_cast<CHairpin*> (CBarItem::DragTo (a, b, drag));
    if (moved == nullptr)
    {
        // The move failed, so the hairpin must get back the kind and values it had before.
        if (reversed)
            Reverse();
        return nullptr;
    }
    if (a.m_pStaff != nullptr)
    {
        const int line = a.m_pStaff->m_dynamicOffsets[std::clamp (moved->GetStaff(), 0, 3)];
        // The new staff may have its dynamics line at another height. Taking that line off the
        // pointer's offset leaves the hairpin at the height where it was dropped.
        moved->m_vOffset = (int16_t) std::clamp (a.m_pStaff->YToOffset (a.m_pPage, centreY, moved->GetStaff()) - line, -32768, 32767);
    }
    if (a.m_pTrkBar != nullptr && a.m_pTrkBar->m_pScore != nullptr)
        a.m_pTrkBar->m_pScore->SetCursor (a);
    if (a.m_track != fromTrack && a.m_pTrack != nullptr)
        moved->UpdateChannel (*a.m_pTrack);
    return moved;
}

// ---- files
void CHairpin::ReadOldBody (CChunkFile& file)
{
    // Bodies up to version 1023 have 20 bytes, later ones 78. The buffer starts zeroed.
    const bool old = gFileVersion <= 1023;
    uint8_t b[78] = {};
    ReadCompactOldBody (*this, file, b, old ? 20 : 78);
    const uint8_t f = FlipBits211121 (b[0]);
    int p = (f >> 5) & 3, ctrl = b[1];
    if (old)
    {
        int playType = 1;
        MapOldPlayType (p, playType, ctrl);
        p = playType;
    }
    // After the flip, bits 0 and 1 hold the type, 2 text, 3 dashes, 4 the double form, 5 and 6 the
    // play type, 7 all voices. So 0x14 is a double hairpin of type 0 with text.
    m_type = (int16_t) (f & 3);
    m_useText = (uint8_t) ((f >> 2) & 1);
    m_hasDash = (uint8_t) ((f >> 3) & 1);
    m_isBoth = (uint8_t) ((f >> 4) & 1);
    m_allVoices = (uint8_t) ((f >> 7) & 1);
    m_reserved = 0;
    m_channelNum = 0;
    m_playType = (int16_t) p;
    m_controller = (int16_t) ctrl;
    // From version 769 on the stored number is 400 too high: 430 means 30.
    m_vOffset = (int16_t) (OldBodyCoord (b + 2) - (gFileVersion >= 769 ? 400 : 0));
    m_topVOffset = OldBodyCoord (b + 4);
    m_botVOffset = OldBodyCoord (b + 6);
    m_endBar = OldBodyShort (b + 8);
    m_endSlot = OldBodyShort (b + 10);
    m_startHOffset = OldBodyCoord (b + 12);
    m_endHOffset = OldBodyCoord (b + 14);
    // before 1024 four velocities (bytes 16-19) end the body; ConvertOld2 spreads them to seven
    for (int i = 0; i < 7; ++i)
        m_values[i] = (int16_t) (i < 4 || ! old ? b[16 + i] : 0);
    m_font = {};
    std::memset (m_text, 0, sizeof m_text);
    for (int i = 0; i < 3; ++i)
        m_dynamicType[i] = m_dynamicHOffset[i] = m_dynamicVOffset[i] = 0;
    if (! old)
    {
        m_font = TFontInfo { OldBodyShort (b + 24), OldBodyShort (b + 26), b[28], 0 };
        // the stored text need not end inside its field
        const char* text = reinterpret_cast<const char*> (b + 30);
        SetText (OldBytesToString (text, (int) strnlen (text, kTextSize)));
        // SetText has just derived the flag from the text, so the file's own flag is put back.
        // ConvertOld2 needs it to find hairpins marked as text that carry no word.
        m_useText = (uint8_t) ((f >> 2) & 1);
        for (int i = 0; i < 3; ++i)
        {
            // A type beyond the known kinds becomes 0, no dynamic, so it can't index past the
            // glyph table.
            m_dynamicType[i] = b[62 + i] <= kNumDynamicKinds ? b[62 + i] : 0;
            m_dynamicHOffset[i] = OldBodyCoord (b + 66 + i * 2);
            m_dynamicVOffset[i] = OldBodyCoord (b + 72 + i * 2);
        }
    }
    m_repelHOffset = m_repelVOffset = 0;
    std::memset (m_childOffsets, 0, sizeof m_childOffsets);
    m_reserved2 = 0;
    SetLength (kLength);
}

void CHairpin::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    if (version <= 767)
    {
        SetMute (true);
        static const int16_t up[4] = { 50, 70, 90, 110 }, down[4] = { 110, 90, 70, 50 };
        // Fills just the first four values. Versions this old also run through the next block,
        // which spreads them to seven, so the two blocks must keep this order.
        std::memcpy (m_values, m_type != 0 ? down : up, sizeof up);
        int playType = 1, ctrl = m_controller;
        MapOldPlayType (m_playType, playType, ctrl);
        m_playType = (int16_t) playType;
        m_controller = (int16_t) ctrl;
    }
    if (version <= 1023)
    {
        std::memset (m_text, 0, sizeof m_text);
        std::memset (m_dynamicType, 0, sizeof m_dynamicType);
        std::memset (m_dynamicHOffset, 0, sizeof m_dynamicHOffset);
        std::memset (m_dynamicVOffset, 0, sizeof m_dynamicVOffset);
        // four values spread over seven points; the old values were velocity bytes, a value
        // out of 0-127 plays as its nearest velocity
        int v[4];
        // The values are copied out first, because writing to every second place would overwrite
        // some not yet read. 50, 70, 90, 110 become 50, 60, 70, 80, 90, 100, 110.
        for (int i = 0; i < 4; ++i)
            v[i] = std::clamp ((int) m_values[i], 0, 127);
        for (int i = 0; i < 4; ++i)
            m_values[i * 2] = (int16_t) v[i];
        for (int i = 0; i < 3; ++i)
            m_values[i * 2 + 1] = (int16_t) ((v[i] + v[i + 1] + 1) / 2);
    }
    m_hasDash = 0;
    // Text hairpins without a stored word get the standard word for their type and the hairpin
    // font.
    if ((m_useText & 1) != 0 && m_text[0] == 0 && (m_type == 0 || m_type == 1))
    {
        m_font = gHairpinFont;
        SetText (m_type == 0 ? gCrescendoWord : gDecrescendoWord);
    }
    m_repelHOffset = m_repelVOffset = 0;
    SetLength (kLength);
}

// Dynamics that are not set are left out, and the index tells which place the others belong to.
// The text is written only when it is in use.
void CHairpin::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("type", m_type);
    SetFlagAttribute (e, "useText", UsesText());
    SetFlagAttribute (e, "hasDash", (m_hasDash & 1) != 0);
    SetFlagAttribute (e, "isBoth", IsBoth());
    SetFlagAttribute (e, "allVoices", IsAllVoices());
    SetFontAttribute (e, "font", m_font);
    for (int i = 0; i < 3; ++i)
    {
        if (m_dynamicType[i] == 0)
            continue;
        auto* d = e.createNewChildElement ("Dynamic");
        d->setAttribute ("index", i);
        d->setAttribute ("type", m_dynamicType[i]);
        SetNonZeroAttribute (*d, "hOffset", m_dynamicHOffset[i]);
        SetNonZeroAttribute (*d, "vOffset", m_dynamicVOffset[i]);
    }
    e.setAttribute ("playType", m_playType);
    e.setAttribute ("controller", m_controller);
    e.setAttribute ("channelNum", m_channelNum);
    e.setAttribute ("vOffset", m_vOffset);
    e.setAttribute ("topVOffset", m_topVOffset);
    e.setAttribute ("botVOffset", m_botVOffset);
    SetNonZeroAttribute (e, "repelHOffset", m_repelHOffset);
    SetNonZeroAttribute (e, "repelVOffset", m_repelVOffset);
    SetNonZeroAttribute (e, "endBar", m_endBar);
    e.setAttribute ("endSlot", m_endSlot);
    SetNonZeroAttribute (e, "startHOffset", m_startHOffset);
    SetNonZeroAttribute (e, "endHOffset", m_endHOffset);
    SetXmlShortArray (e, "values", m_values, 7);
    SetXmlShortArray (e, "childOffsets", m_childOffsets, 5);
    if (UsesText())
        e.setAttribute ("text", GetText());
}

// Missing attributes mostly keep the value the object already has, so reading into a fresh hairpin
// gives the constructor's defaults. Numbers are brought into their valid range as they are read.
void CHairpin::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    SetSubType (e.getIntAttribute ("type", m_type));
    const bool useText = e.getBoolAttribute ("useText", (m_useText & 1) != 0);
    m_hasDash = e.getBoolAttribute ("hasDash", (m_hasDash & 1) != 0) ? 1 : 0;
    m_isBoth = e.getBoolAttribute ("isBoth", IsBoth()) ? 1 : 0;
    m_playType = (int16_t) std::clamp (e.getIntAttribute ("playType", m_playType), 0, 1);
    m_allVoices = e.getBoolAttribute ("allVoices", IsAllVoices()) ? 1 : 0;
    GetFontAttribute (e, "font", m_font);
    // a font of size 0 takes the default text font (a fixed face index may not exist)
    if (m_font.size <= 0)
        m_font = gDefaultTextFont;
    for (const auto* d : e.getChildWithTagNameIterator ("Dynamic"))
    {
        const int i = d->getIntAttribute ("index", -1);
        if (i < 0 || i > 2)
            continue;
        const int type = d->getIntAttribute ("type", 0);
        // An unknown kind is read as none, and an index outside 0 to 2 was skipped above, so the
        // three-element arrays are never overrun.
        m_dynamicType[i] = (int16_t) (type >= 0 && type <= kNumDynamicKinds ? type : 0);
        m_dynamicHOffset[i] = GetShortAttribute (*d, "hOffset", 0);
        m_dynamicVOffset[i] = GetShortAttribute (*d, "vOffset", 0);
    }
    SetCtrlNum (e.getIntAttribute ("controller", m_controller));
    m_channelNum = (uint8_t) std::clamp (e.getIntAttribute ("channelNum", m_channelNum), 0, 255);
    m_vOffset = GetShortAttribute (e, "vOffset", m_vOffset);
    m_topVOffset = GetShortAttribute (e, "topVOffset", m_topVOffset);
    m_botVOffset = GetShortAttribute (e, "botVOffset", m_botVOffset);
    m_endBar = (int16_t) std::clamp<int> (e.getIntAttribute ("endBar", m_endBar), 0, 32767);
    m_endSlot = (int16_t) std::clamp<int> (e.getIntAttribute ("endSlot", m_endSlot), 0, 1024);
    m_startHOffset = GetShortAttribute (e, "startHOffset", m_startHOffset);
    m_endHOffset = GetShortAttribute (e, "endHOffset", m_endHOffset);
    m_repelHOffset = GetShortAttribute (e, "repelHOffset", 0);
    m_repelVOffset = GetShortAttribute (e, "repelVOffset", 0);
    GetXmlShortArray (e, "values", m_values, 7);
    GetXmlShortArray (e, "childOffsets", m_childOffsets, 5);
    // SetText sets m_useText from the string, so a text attribute makes this a word even if
    // useText says no. With useText false and no text, the empty string makes it a wedge.
    SetText (e.getStringAttribute ("text", useText ? GetText() : juce::String()));
    // Staves count from 0 to 3, the range for which CStaff holds a dynamics line.
    if (GetStaff() > 3)
        SetStaff (3);
}
