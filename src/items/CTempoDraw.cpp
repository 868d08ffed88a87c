// Drawing and hit testing of tempo marks: text, metronome mark, swing figure, parentheses.
#include <algorithm>
#include <climits>
#include "items/CTempo.h"
#include "drawing/TDrawContext.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TDragInfo.h"

using namespace TextItemDraw;

namespace
{
// Draw and ExtraRect index this table without a check of their own; the clamping to 0-8 in
// SetNoteHead and SetEndNoteHead keeps them inside it.
constexpr int kNoteGlyphs[9] = { 0xE1D0, 0xE1D2, 0xE1D3, 0xE1D5, 0xE1D7, 0xE1D9, 0xE1DB, 0xE1DD, 0xE1DF };
constexpr int kDotGlyph = 0xE4A2;

// Breaks a recursion: the lift needs the mark's box, and ExtraRect asks for the lift to place that
// box. While this is set the lift is 0, so the box is measured at its unlifted place.
bool sMeasuringTempoLift = false;

// Screen pixels a tempo mark rises so that its box clears the chord symbols of its measure over
// its staff by half a space: the chord symbols keep their line and the mark stands above them.
// The track of the track bar a place names.
const CTrack* TrackAt (const TItemPlace& at)
{
    return at.trkBar != nullptr && at.trkBar->m_pScore != nullptr ? at.trkBar->m_pScore->GetTrack (at.trkBar->m_track) : nullptr;
}

// The largest lift needed by a single chord symbol wins. With a box from y 90 to 110, a symbol
// whose top is at 100 and a gap of 4, the lift is 110 + 4 - 100 = 14, which puts the box's bottom
// at 96. Returns 0 when there is nothing to measure or clear.
int TempoLiftOverChordSymbols (CTempo& t, const TItemPlace& at, const CTrack* track, bool onPaper)
{
    const CBar* bar = at.bar;
    const CStaff* staff = at.staff;
    if (sMeasuringTempoLift || bar == nullptr || bar->m_pScore == nullptr || bar->GetLine() == nullptr || staff == nullptr)
        return 0;
    sMeasuringTempoLift = true;
    const TRect box = t.ExtraRect (at, 2, onPaper);
    sMeasuringTempoLift = false;
    if (box.w <= 0 || box.h <= 0)
        return 0;
    // A real mark is compared with the chord symbols of the line's first visible staff, any other
    // mark with those of its own track.
    const int trackIndex = t.IsOnTrackStaff() ? (track != nullptr ? track->m_number : 0) : std::max (0, bar->GetLine()->GetFirstVisibleStaff());
    CTrkBar* row = bar->m_pScore->GetTrkBar (trackIndex, bar->m_number);
    if (row == nullptr)
        return 0;
    const int gap = std::max (1, (int) staff->GetSpaceSize (at.score, t.GetStaff()) / 2);
    int lift = 0;
    for (CScoreItem* it = nullptr; row->GetNextItem (it, GUITARFRAME_OBJ);)
    {
        auto* f = static_cast<CBarItem*> (it);
        if (! f->IsLive() || f->IsHidden())
            continue;
        const TRect r = f->GetRect (at);
        // Symbols beside the mark or wholly above it are skipped. One below it still counts: a
        // bottom at 95 over a top at 100 with a gap of 8 lifts by 3, and at a larger distance the
        // result is negative and the maximum ignores it.
        if (r.w <= 0 || r.h <= 0 || r.x >= box.x + box.w || box.x >= r.x + r.w || box.y >= r.y + r.h)
            continue;
        lift = std::max (lift, box.y + box.h + gap - r.y);
    }
    return lift;
}

// Sizes of the music font at the mark's size.
struct TMusic
{
    float size, unit, eighth, half;
};

// Besides returning the sizes it leaves the music font selected, so glyphs can be drawn or
// measured right after it, but text needs its own font selected again. The unit is a note head's
// width, and the spacing in Draw is built from it.
TMusic UseMusic (CArtist& artist, const CScore* score, const CTempo& t)
{
    TMusic m {};
    m.size = score != nullptr ? score->ScaleToScreenF ((float) std::max<int> (1, t.m_musicFontSize)) : t.m_musicFontSize;
    artist.UseMusicFont (-1, m.size);
    m.unit = artist.GetGlyphWidthF (0xE0A4);
    m.eighth = m.unit * 0.125f;
    m.half = m.unit * 0.5f;
    return m;
}

// Works on a copy, so the replacement font and its extra point of size never reach the stored
// m_font. ExtraRect uses it as well, which keeps the measured text as wide as the drawn one.
TFontInfo TextFont (const CScore* score, const CTempo& t)
{
    TFontInfo f = t.m_font;
    if (Jazz (score) && gGrooveTextFont.index >= 0)
    {
        f.index = gGrooveTextFont.index;
        f.size = (int16_t) (f.size + 1);
    }
    return f;
}
} // namespace

// Works from left to right with x as a running pen: text, opening parenthesis, metronome mark,
// swing figure, closing parenthesis. Each step leaves x at its right end for the next one. Parts
// switch between the music font and text fonts, so each selects what it needs before it measures
// or draws.
void CTempo::Draw (const TDrawContext& dc)
{
    if (dc.bar == nullptr || dc.staff == nullptr)
        return;
    // PushFont and SaveState are undone at the end of the method, so a return added in between
    // would leave the artist's font and state unbalanced.
    dc.artist->PushFont();
    dc.artist->SaveState();
    const bool showText = Has (kShowText) && m_metroText[0] != 0;
    SetItemColor (dc, *this);
    // Offsets changed in a linked part are shown in blue on the screen, and the same flag later
    // draws the line back to the main position. Printing leaves both out.
    const bool moved = InLinkedPart (dc.score) && ! dc.OnPaper()
                       && ((m_mainHOffset != 0 && m_mainHOffset != m_hOffset) || (m_mainVOffset != 0 && m_mainVOffset != m_vOffset));
    if (moved)
        SetSteelBlue (*dc.artist);
    const TPoint anchor = Anchor (PlaceOf (dc));
    const int x0 = anchor.x;
    // ExtraRect and GetEndPoints subtract the same lift from the same anchor; a change here has to
    // be made there too, or boxes and handles leave the drawn mark.
    const int y = anchor.y - TempoLiftOverChordSymbols (*this, PlaceOf (dc), dc.track, dc.OnPaper());
    float x = (float) x0;
    const TFontInfo textFont = TextFont (dc.score, *this);
    TMusic mu = UseMusic (*dc.artist, dc.score, *this);
    const bool parens = Has (kHasParen) && (Has (kShowMetro) || Has2 (kShowSwing));
    // The baseline of what follows the text. It starts on the text's own baseline and is shifted
    // by the metronome offset once text has been drawn.
    float b = (float) y;
    if (showText)
    {
        SelectFont (*dc.artist, dc.score, textFont);
        dc.artist->TextLeft (GetText(), x, (float) y);
        // The text font is still selected here, so the width is that of the letters just drawn.
        x = (float) Trunc (x + (float) dc.artist->GetStrWidth (GetText()) + mu.eighth) + (float) dc.staff->UnitsToScreen (dc.score, m_metroHOffset, GetStaff());
        b = (float) y + (float) dc.staff->UnitsToScreen (dc.score, m_metroVOffset, GetStaff());
    }
    auto parenFont = [&] {
        if (Jazz (dc.score) && gGrooveTextFont.index >= 0)
            SelectFont (*dc.artist, dc.score, TFontInfo { gGrooveTextFont.index, (int16_t) (gGrooveTextFont.size * 1.75f), 0, 0 });
        else
            SelectFont (*dc.artist, dc.score, TFontInfo { m_metroFont.index, (int16_t) (m_metroFont.size * 1.4f), 0, 0 });
    };
    if (parens)
    {
        parenFont();
        const float w = (float) dc.artist->GetCharWidth ('(');
        dc.artist->DrawCharAt ('(', x, b - w / 4.0f);
        // The pen moves on by 9/8 of the width, cut to a whole pixel: a width of 16 gives 18.
        x += Jazz (dc.score) ? w : (float) Trunc (w * 9.0f / 8.0f);
    }
    // A mark showing neither text nor metronome would leave nothing to see or pick. On the screen
    // its metronome mark therefore appears while invisible items are shown, or when it is selected
    // and has no swing figure.
    const bool metro = Has (kShowMetro)
                       || (! showText && ! Has (kShowMetro)
                           && ((dc.score != nullptr && dc.score->m_bShowInvisibles && ! dc.OnPaper()) || (! Has2 (kShowSwing) && IsSelected())));
    float top = b;
    if (metro)
    {
        mu = UseMusic (*dc.artist, dc.score, *this);
        // Note glyphs sit an eighth of a head above the text's baseline; the dots add that eighth
        // back.
        top = (float) Trunc (b - mu.eighth);
        dc.artist->DrawGlyph (kNoteGlyphs[GetNoteHead()], x, top);
        // With a unit of 10 and x at 100, the equals sign starts at 115, or at 120 after a dot.
        float nx = (float) Trunc (x + mu.unit + mu.half);
        if (HasDot())
        {
            dc.artist->DrawGlyph (kDotGlyph, nx, top + mu.eighth);
            nx = (float) Trunc (nx + mu.half);
        }
        if (Jazz (dc.score) && gGrooveTextFont.index >= 0)
            SelectFont (*dc.artist, dc.score, TFontInfo { gGrooveTextFont.index, (int16_t) (textFont.size + 1), 0, 0 });
        else
            SelectFont (*dc.artist, dc.score, m_metroFont);
        dc.artist->TextLeft ("=", nx, b);
        float ex = (float) Trunc ((float) dc.artist->GetStrWidth ("=") + mu.half + nx);
        if (m_showMetroType == 1)
        {
            // The equals sign was drawn in a text font, so the music font must come back before
            // the second note.
            UseMusic (*dc.artist, dc.score, *this);
            dc.artist->DrawGlyph (kNoteGlyphs[GetEndNoteHead()], ex, top);
            ex = (float) Trunc (mu.unit + mu.half + ex);
            if (Has2 (kEndHasDot))
            {
                dc.artist->DrawGlyph (kDotGlyph, ex, top + mu.eighth);
                ex = (float) Trunc (ex + mu.half);
            }
        }
        else
        {
            const juce::String number = GetMetroNumberText();
            if (number.isNotEmpty())
            {
                dc.artist->TextLeft (number, ex, b);
                ex += (float) dc.artist->GetStrWidth (number);
            }
        }
        // The extra half head separates the metronome mark from a swing figure; without one the
        // closing parenthesis follows directly.
        x = ex + (Has2 (kShowSwing) ? mu.half : 0.0f);
    }
    if (Has2 (kShowSwing))
    {
        mu = UseMusic (*dc.artist, dc.score, *this);
        top = (float) Trunc (b - mu.eighth);
        const float bw = dc.artist->GetGlyphWidthF (0xE038);
        const float qw = dc.artist->GetGlyphWidthF (0xE1D5);
        const float beamY = (float) Trunc (top - 3.25f * mu.unit);
        // Half a head thick, but at least one pixel, so the beam does not vanish at small zoom: a
        // half of 0.75 gives 1.
        const float t = mu.half > 1.0f ? (float) Trunc (mu.half) : 1.0f;
        // straight pair: two beamed eighths drawn as quarters with a beam
        dc.artist->DrawGlyph (0xE1D5, x, top);
        const float x2 = x + (float) Trunc (2.0f * mu.unit);
        dc.artist->DrawGlyph (0xE1D5, x2, top);
        const float s1 = (float) Trunc (x + qw - bw * 0.5f), s2 = (float) Trunc (x2 + qw - 0.125f * bw + 1.0f);
        juce::Path beam;
        const float by0 = beamY + t - bw;
        beam.startNewSubPath (s1, by0);
        beam.lineTo (s2, by0);
        beam.lineTo (s2, by0 + t);
        beam.lineTo (s1, by0 + t);
        beam.closeSubPath();
        dc.artist->FillPath (beam);
        // triplet pair: quarter and eighth under a bracket with "3"
        const float x3 = (float) Trunc (x + 6.0f * mu.unit);
        dc.artist->DrawGlyph (0xE1D5, x3, top);
        const float x4 = (float) Trunc (x3 + qw + mu.unit);
        dc.artist->DrawGlyph (0xE1D7, x4, top);
        const float end = (float) Trunc (x4 + qw + mu.half);
        const float mid = x3 + (end - x3) / 2.0f;
        const float by = (float) Trunc (beamY - mu.half * 0.5f);
        // The bracket is drawn in two halves that leave about one head's width free around the
        // middle for the "3".
        dc.artist->DrawLine (x3, by, mid - mu.half, by, bw);
        dc.artist->DrawLine (x3, by, x3, by + mu.half, bw);
        dc.artist->DrawLine (mid + mu.half + bw, by, end, by, bw);
        dc.artist->DrawLine (end, by, end, by + mu.half, bw);
        const TFontInfo threeFont { Jazz (dc.score) && gGrooveTextFont.index >= 0 ? gGrooveTextFont.index : m_metroFont.index,
                                    (int16_t) (m_metroFont.size * 0.58f), 3, 0 };
        SelectFont (*dc.artist, dc.score, threeFont);
        dc.artist->TextCenter ("3", mid + bw * 0.5f, by + bw + PageToPixels (dc.score, (float) threeFont.size) / 3.0f);
        SelectFont (*dc.artist, dc.score, Jazz (dc.score) && gGrooveTextFont.index >= 0 ? TFontInfo { gGrooveTextFont.index, textFont.size, 0, 0 } : m_metroFont);
        // Centred in the space between the two pairs: from 130 to 160 in the same example, so at
        // 145.
        const float eqLeft = x2 + (float) Trunc (qw);
        dc.artist->TextCenter ("=", eqLeft + (x3 - eqLeft) / 2.0f, b - mu.unit * 0.25f);
        x = end;
    }
    if (parens)
    {
        // The metronome mark and the swing figure have selected other fonts since the opening
        // parenthesis, so its font is set up again.
        parenFont();
        const float w = (float) dc.artist->GetCharWidth (')');
        dc.artist->DrawCharAt (')', x + w / 4.0f, b - w / 4.0f);
    }
    if (moved)
    {
        SetSteelBlue (*dc.artist);
        // Joins the place given by the main score's offsets to where the mark now stands, lift
        // included. The width is kept to at least one pixel.
        dc.artist->DrawStyledLine (2, (float) dc.bar->SlotToXOffset (dc.staff, m_slot, m_mainHOffset),
                                   (float) dc.staff->OffsetToY (dc.page, m_mainVOffset, GetStaff()), (float) x0, (float) y,
                                   (float) std::max (1, dc.staff->UnitsToScreen (dc.score, 16, GetStaff())));
    }
    dc.artist->PopFont();
    dc.artist->RestoreState();
    ResetColor (*dc.artist);
}

TRect CTempo::GetExtraRect (const TItemPlace& at, int part) { return ExtraRect (at, part, false); }

// Follows Draw's layout without drawing, so changes to spacing or fonts there belong here too. The
// text box and the metronome box are computed separately, then part picks one or their union. The
// font is pushed and popped around the measuring, so callers keep their selection.
TRect CTempo::ExtraRect (const TItemPlace& at, int part, bool onPaper)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    at.artist->PushFont();
    const TPoint anchor = Anchor (at);
    const int x = anchor.x;
    const int y = anchor.y - TempoLiftOverChordSymbols (*this, at, TrackAt (at), onPaper);
    const TFontInfo textFont = TextFont (at.score, *this);
    SelectFont (*at.artist, at.score, textFont);
    // the letters' box as the font selected draws them, as a text's
    TFontMetrics fm {};
    at.artist->GetFontMetrics (fm);
    // Without visible text the width is 0, which also makes the height 0 and marks the box as
    // empty for the union below.
    const int textWidth = Has (kShowText) && m_metroText[0] != 0 ? at.artist->GetStrWidth (GetText()) : 0;
    const TRect text { x, y - (int) fm.ascent, textWidth, textWidth > 0 ? (int) (fm.ascent + fm.descent) : 0 };
    TRect metro { 0, 0, 0, 0 };
    const float space = at.staff->GetSpaceSize (at.score, GetStaff());
    // If none of these holds, the metronome box stays empty. On paper the invisible-items setting
    // is ignored, so a hidden metronome mark does not reserve room there.
    if (Has (kShowMetro) || Has2 (kShowSwing) || (at.score != nullptr && at.score->m_bShowInvisibles && ! onPaper))
    {
        const TMusic mu = UseMusic (*at.artist, at.score, *this);
        // Glyph widths depend on the selected font, so this must come after UseMusic and before
        // the metronome font is selected.
        const int noteWidth = at.artist->GetGlyphWidth (kNoteGlyphs[GetNoteHead()]);
        const int mx = x + textWidth + at.staff->UnitsToScreen (at.score, m_metroHOffset, GetStaff());
        const int my = y + at.staff->UnitsToScreen (at.score, m_metroVOffset, GetStaff());
        // kInk: the note's stem, which may reach over the font's size (it is drawn an eighth of
        // a head higher; without graphics nothing is measured and the font's size stands)
        int stemTop = INT_MAX;
        if (part == kInk)
            if (const auto note = at.artist->GetCharInk (kNoteGlyphs[GetNoteHead()], (float) mx, (float) my - mu.eighth); ! note.isEmpty())
                stemTop = note.getY();
        SelectFont (*at.artist, at.score, m_metroFont);
        int w = noteWidth + (int) (space / 2.0f) + (HasDot() ? (int) (space * 0.75f) : 0) + (int) (2.0f * space)
                + at.artist->GetStrWidth ("=") + at.artist->GetStrWidth (GetMetroNumberText());
        // The higher of two tops counts. With my at 200 and a font size of 40 the top is 160; a
        // stem reaching 150 moves it there and makes the box 50 high.
        int top = std::min (my - (int) mu.size, stemTop);
        int h = my - top;
        if (Has2 (kShowSwing))
        {
            // The top rises by as much as the height grows, so the box's bottom stays on the
            // baseline.
            w += (int) (9.0f * space);
            top -= (int) (3.0f * space);
            h += (int) (3.0f * space);
        }
        metro = { mx, top, w, w > 0 ? h : 0 };
        if (Has (kHasParen) && (Has (kShowMetro) || Has2 (kShowSwing) || IsSelected()))
        {
            metro.y -= (int) (space / 2.0f);
            metro.h += (int) (space / 2.0f);
            metro.w += (int) space;
        }
    }
    at.artist->PopFont();
    if (part == 0)
        return text;
    if (part == 1)
        return metro;
    // An empty box must not enter the union: an unused metronome box lies at 0, 0 and would
    // stretch the result to the view's origin.
    if (text.w <= 0 || text.h <= 0)
        return metro;
    if (metro.w <= 0 || metro.h <= 0)
        return text;
    const int l = std::min (text.x, metro.x), t = std::min (text.y, metro.y);
    const int r = std::max (text.x + text.w, metro.x + metro.w), bt = std::max (text.y + text.h, metro.y + metro.h);
    return { l, t, r - l, bt - t };
}

// The text is tried before the metronome mark, so a point inside both boxes picks the whole mark.
// hit.kind is reset to 0 even when the test then fails.
bool CTempo::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    const bool showHidden = at.score != nullptr && at.score->m_bShowInvisibles; // hit tests run on the screen only
    if (IsHidden() && ! IsSelected() && ! showHidden)
        return false;
    auto inside = [&pt] (const TRect& r) { return pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h; };
    hit.kind = 0;
    const bool showText = Has (kShowText) && m_metroText[0] != 0;
    if (showText && inside (GetExtraRect (at, 0)))
        return true;
    // Accepts a selected mark or shown invisible items as well, matching the cases where Draw may
    // show a metronome mark that is switched off.
    if ((Has (kShowMetro) || Has2 (kShowSwing) || IsSelected() || showHidden) && inside (GetExtraRect (at, 1)))
    {
        // Without text there is nothing to move the metronome mark against, so kind 0 makes a drag
        // move the whole mark through DragBy and DragTo.
        hit.kind = showText ? 1 : 0;
        return true;
    }
    return false;
}

// ---- dragging
void CTempo::DragBy (TDragInfo& drag) { DragBy (drag.hit.kind, drag.dx, drag.dy); }

void CTempo::EndDrag (TDragInfo& drag)
{
    // In a linked part the drop is recorded as an alteration against the main score and the
    // default drop is skipped. The deleted flag is cleared before the offsets are reported.
    if (InLinkedPart (drag.score))
    {
        m_flags &= (uint8_t) ~kDeleted;
        UpdateLinkedItem (drag.place);
        return;
    }
    CBarItem::EndDrag (drag);
}

void CTempo::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    start = end = { 0, 0 };
    if (at.bar == nullptr || at.staff == nullptr)
        return;
    // The anchor leaves the lift out, so it is subtracted here to put the point on the drawn
    // baseline. A mark has no extent to stretch, hence start and end coincide.
    start = Anchor (at);
    start.y -= TempoLiftOverChordSymbols (*this, at, TrackAt (at), false);
    end = start;
}

// Adds the stored offset, the repel shift and the system's placement. The lift stays out because
// TempoLiftOverChordSymbols measures a box that is itself built on this anchor.
TPoint CTempo::Anchor (const TItemPlace& at) const
{
    if (at.bar == nullptr || at.staff == nullptr)
        return { 0, 0 };
    const CPlacedOffsets::TOffset placed = at.bar->m_pScore != nullptr ? at.bar->m_pScore->m_placed.Of (*this) : CPlacedOffsets::TOffset {};
    return { at.bar->SlotToXOffset (at.staff, m_slot, m_hOffset + m_repelHOffset + placed.dx),
             at.staff->OffsetToY (at.page, m_vOffset + m_repelVOffset + placed.dy, GetStaff()) };
}

CBarItem* CTempo::DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag)
{
    // Comes before any move, while the mark still occupies its old place.
    AddUpdateRect (drag.place);
    // the metronome mark moves inside the mark; the mark itself stays
    if (drag.hit.kind == 1)
        return nullptr;
    // The default drop runs first, and its result is what the returns below fall back on. Slots
    // under 1024 lie inside the measure and need nothing more.
    CBarItem* placed = CBarItem::DragTo (a, b, drag);
    if (placed == nullptr || a.m_slot < 1024 || a.m_pBar == nullptr)
        return placed;
    // Dropped past its measure's end: the start of the next measure of the system.
    CBar* bar = a.m_pBar;
    CScore* score = bar->m_pScore;
    CBar* next = bar->GetNextBar();
    if (score == nullptr || next == nullptr || bar->IsLastInLine() || next->m_multiBarAmount != 0)
        return placed;
    // Works on a copy, so the caller's cursor keeps the first drop if MoveTo fails; on success a
    // takes the new place.
    TScoreCursor n = a;
    n.m_bar = next->m_number;
    n.m_pBar = next;
    n.m_pTrkBar = score->GetTrkBar (a.m_track, n.m_bar);
    n.m_slot = 0;
    n.m_clock = 0;
    // Recomputed from the pointer's x against the next measure's slot 0, since an offset measured
    // from the old bar would put the mark elsewhere.
    n.m_hOffset = next->XToHOffset (a.m_point.x, 0, (CScoreItem*) a.m_pStaff, a.m_pStaff);
    CBarItem* moved = placed->MoveTo (n);
    if (moved == nullptr)
        return placed;
    a = n;
    return moved;
}
