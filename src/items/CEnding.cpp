/*
 * Places, draws, hit-tests, drags and stores a numbered bracket that stands over a run of
 * measures. GetOwnEndPoints finds the two ends of its line on one system and GetEndPoints then
 * levels them with adjoining endings; drawing, bounds, ink boxes, hit tests and update rectangles
 * start from that result, so they agree. A place with span 0 is the ending's own system, a higher
 * span a continuation on a later one, with its own height. A drag runs BeginDrag, DragBy, EndDrag:
 * sideways movement of the start waits in two file-wide variables, which the layout reads, until
 * EndDrag stores it.
 */
#include "items/CEnding.h"
#include "score/BarItemSections.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TEngraverSettings.h"
#include "app/TScoreDefaults.h"
#include "app/XmlHelpers.h"
#include "formats/CChunkFile.h"
#include "items/CExpression.h"
#include "items/CTextJumper.h"
#include "items/ItemGeometry.h"
#include "items/ItemXml.h"
#include "items/TextItemDraw.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "drawing/MeasureGraphics.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TScoreFontSet.h"
#include "score/TDragInfo.h"
#include "score/TLayoutContext.h"

using namespace TextItemDraw;

namespace
{
// The ending being dragged and the running movement of its start (page units).
const CEnding* sDraggedEnding = nullptr;
// Added to m_startHOffset where the start is placed, for the dragged ending alone; the stored
// offset stays as it was until EndDrag.
int sEndingDragDX = 0;

// Endings stand over the first visible staff of their measure's system; `fallback` when the
// measure has none.
CStaff* EndingStaff (CBar* bar, CStaff* fallback)
{
    // A negative staff index is raised to 0, so the lookup then asks for staff 0.
    if (bar != nullptr && bar->GetLine() != nullptr)
        if (CStaff* s = bar->GetLine()->GetStaff (std::max (0, bar->GetLine()->GetFirstVisibleStaff())))
            return s;
    return fallback;
}


// Vertical offsets and hook lengths go through here and so scale with the staff; horizontal
// offsets go through PageToPixels16 instead.
int Units (const CScore* score, const CStaff& staff, int v) { return staff.UnitsToScreen (score, v, 0); }

// What stands under an ending, as a screen box; chord symbols apart: they make a row of their own.
struct TUnderEnding
{
    TRect box;
    // Makes the bracket leave room for the number over this box even where the number is not above
    // it.
    bool chord = false;
};

// What stands under an ending in measures `from` to `to` on `start`'s system over `staff`, the
// staff the endings take, measured by artist: the chord symbols and the notes, rests, beams and
// tuplets (a note over the staff as wide as its ledger lines), the printed words, and the
// measures' signs; of the measure before `from`, its words and a Fine or To Coda at its end.
std::vector<TUnderEnding> BoxesUnderEnding (CArtist* artist, CBar* start, CStaff* staff, int from, int to,
                                            const TEngraverSettings& engraver)
{
    std::vector<TUnderEnding> out;
    CScore* const score = start->m_pScore;
    CLine* const line = start->GetLine();
    if (score == nullptr || line == nullptr)
        return out;
    // The same staff index as in EndingStaff, so the items measured are those of the staff the
    // bracket stands over.
    const int track = std::max (0, line->GetFirstVisibleStaff());
    const int top = staff->GetTopLineY (line->GetPage(), 0);
    const int ledger = std::max (1, staff->UnitsToScreen (score, 35, 0));
    // the measure before only for its words and its Fine or To Coda at the barline, which
    // reach the bracket's hook
    for (int b = std::max (0, from - 1); b <= to && b < score->GetNumBars(); ++b)
    {
        // In the measure before the first one, notes, rests, beams, tuplets and chord symbols are
        // passed over.
        const bool before = b < from;
        CBar* bar = score->GetBar (b);
        CTrkBar* row = score->GetTrkBar (track, b);
        if (bar == nullptr || row == nullptr || bar->GetLine() != line)
            continue;
        const TItemPlace at { artist, bar, staff, row, &engraver, line, line->GetPage(), false, score };
        for (CScoreItem* it = nullptr; row->GetNextItem (it, 0);)
        {
            auto* f = static_cast<CBarItem*> (it);
            // An expression counts only when it prints text; one without would push the bracket up
            // for nothing visible.
            const bool words = f->IsExpression() && static_cast<const CExpression*> (f)->Has (CExpression::kPrintText);
            if (! f->IsLive() || f->IsHidden() || ! (words || (! before && (f->IsGuitarFrame() || f->IsNoteOrRest() || f->IsBeam() || f->IsTuplet()))))
                continue;
            TRect r = f->GetRect (at);
            if (r.w <= 0 || r.h <= 0)
                continue;
            // Room for ledger lines on both sides: with ledger 4, a box at x 100 and 10 wide
            // becomes x 96 and 18 wide.
            if (f->IsNote() && r.y < top)
            {
                r.x -= ledger;
                r.w += 2 * ledger;
            }
            out.push_back ({ r, f->IsGuitarFrame() });
        }
        // and the measure's own signs, a segno or coda at its start
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, TEXTJUMPER_OBJ);)
            if (it->IsLive() && ! static_cast<CBarItem*> (it)->IsHidden() && (! before || static_cast<CTextJumper*> (it)->IsRightAligned()))
                if (const TRect r = it->GetRect (at); r.w > 0 && r.h > 0)
                    out.push_back ({ r, false });
    }
    return out;
}

TFontInfo EndingFont (const CScore* score) { return ScoreFont (score, TScoreFontSet::kEndings); }

// The score an ending is measured in: the place's, else its measure's.
const CScore* EndingScore (const TItemPlace& at)
{
    return at.score != nullptr ? at.score : at.bar != nullptr ? at.bar->m_pScore : nullptr;
}

// The place's engraver settings, else its score's, else the defaults.
const TEngraverSettings& EndingEngraver (const TItemPlace& at)
{
    if (at.engraver != nullptr)
        return *at.engraver;
    const CScore* score = EndingScore (at);
    return score != nullptr ? score->m_engraver : DefaultEngraver();
}

// The bracket moves up over the notes and chord symbols of its measures, all of it at one
// height: its line over all of them, its number and hooks over the notes they meet, and over
// every chord symbol: the chord row stands under the whole bracket, a number beside a symbol
// at one height would read as part of it ("1F").
// `first`: the part on the ending's own system, with its number and left hook.
void RaiseEndingOverWhatItSpans (CEnding& e, TPoint& start, TPoint& end, CArtist* artist, CBar& bar, CStaff& staff,
                                 const TEngraverSettings& engraver, bool first)
{
    // An ending in measure 4 with span 2 asks for measures 4 to 5, and BoxesUnderEnding adds the
    // words of measure 3. Measures on other systems are dropped there, so the whole span can be
    // passed.
    const std::vector<TUnderEnding> under = BoxesUnderEnding (artist, &bar, &staff, bar.m_number, bar.m_number + e.GetSpan() - 1, engraver);
    if (under.empty())
        return;
    const int gap = std::max (1, (int) staff.GetSpaceSize (bar.m_pScore, 0) / 2);
    const int t = std::max (1, (int) e.PageToPixelsF (bar.m_pScore, engraver.staffLineUnits));
    // Without a number to show, both text edges stay at start.x and textDrop is 0, so the overlap
    // test below adds nothing.
    int textLeft = start.x, textRight = start.x, descent = 0;
    if (e.m_text[0] != 0 && first)
    {
        const TMeasuring measuring (artist);
        artist->PushFont();
        SelectFont (*artist, bar.m_pScore, EndingFont (bar.m_pScore));
        textLeft = start.x + e.PageToPixels16 (bar.m_pScore, e.m_textHOffset);
        textRight = textLeft + artist->GetStrWidth (e.GetText());
        // The descent is rounded up, so the lowest pixels of the number still count as part of it.
        TFontMetrics fm {};
        artist->GetFontMetrics (fm);
        descent = (int) std::ceil (fm.descent);
        artist->PopFont();
    }
    // the number's line of text, its descent included, stands over the symbols it meets
    const int textDrop = e.m_text[0] != 0 && first ? std::max (0, -Units (bar.m_pScore, staff, e.m_textVOffset)) + descent : 0;
    // Screen y grows downwards, so the smallest value wins and the bracket can only rise. With
    // start.y 100, gap 4 and a box whose top is at 90, the line goes to 86; if that box also meets
    // a hook 12 long, it goes to 90 - 4 - 12 = 74.
    int y = start.y;
    for (const TUnderEnding& u : under)
    {
        const TRect& r = u.box;
        // Boxes wholly left or right of the line do not matter. This is also what keeps words of
        // the measure before from counting unless they reach the start.
        if (r.x + r.w < start.x || r.x > end.x)
            continue;
        // The number and both hooks may meet one box; the deepest of them sets the clearance, they
        // are not added up.
        int drop = 0;
        if (u.chord || (r.x < textRight && textLeft < r.x + r.w))
            drop = std::max (drop, textDrop);
        // Boxes that end left of start.x are already gone, so t widens the test only inwards: with
        // start.x 100 and t 2, a box starting at 102 meets the hook and one starting at 103 does
        // not.
        if (e.m_startHeight > 0 && first && r.x <= start.x + t && start.x - t <= r.x + r.w)
            drop = std::max (drop, Units (bar.m_pScore, staff, e.m_startHeight));
        if (e.m_endHeight > 0 && r.x <= end.x + t && end.x - t <= r.x + r.w)
            drop = std::max (drop, Units (bar.m_pScore, staff, e.m_endHeight));
        y = std::min (y, r.y - gap - drop);
    }
    // Both ends get the same y, which keeps the line level.
    start.y = end.y = y;
}

// Handles are left out on paper, during playback and during a drag; otherwise they show for a
// selected ending, or for every ending while the cursor asks for them.
bool HandlesShown (const CEnding& e, const TDrawContext& dc)
{
    return ! dc.OnPaper() && ! dc.playing && ! dc.dragging
           && (e.IsSelected() || (dc.score != nullptr && dc.score->GetCursor().m_bShowHandles != 0));
}

// Gives null for a null measure, for one without an ending and for an item of another type, so
// callers can pass the result of GetBar unchecked.
CEnding* EndingOf (CBar* bar)
{
    CScoreItem* e = bar != nullptr ? bar->GetEnding() : nullptr;
    return e != nullptr && e->IsEnding() ? static_cast<CEnding*> (e) : nullptr;
}
} // namespace

CEnding::CEnding()
{
    // Clears all fields behind the header as raw bytes. This works only while they are plain data:
    // a member with its own constructor, such as a string, would be overwritten after it was
    // built.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (ENDING_OBJ, kLength);
}

void CEnding::InitJumper (int kind, const TLayoutContext& lc)
{
    // The base goes first, so the values set below win over its own. `kind` is used only there;
    // m_kind becomes kFirstEnding whatever was passed.
    CJumper::InitJumper (kind, lc);
    SetLength (kLength);
    std::memset (m_lineVOffsets, 0, sizeof m_lineVOffsets);
    m_font = lc.score != nullptr ? EndingFont (lc.score) : TScoreFontSet::MakeStandard (TScoreDefaults::Standard()).fonts[TScoreFontSet::kEndings];
    m_kind = kFirstEnding;
    m_startHOffset = 0;
    m_startHeight = 250;
    // Negative, so the line stops a little short of the end of the last measure, which leaves a
    // space before an ending that follows.
    m_endHOffset = -36;
    m_endHeight = 250;
    m_vOffset = 400;
    m_textHOffset = 50;
    // Measured upwards from the bracket's line, so a negative value puts the baseline below it:
    // here 250 units down, level with the tips of the hooks.
    m_textVOffset = -250;
    SetText ("1.");
}

juce::String CEnding::GetText() const
{
    // The length is capped at kTextSize - 1, so a buffer without a closing zero is not read past
    // its end.
    return juce::String::fromUTF8 (m_text, (int) strnlen (m_text, kTextSize - 1));
}

void CEnding::SetText (const juce::String& s)
{
    // Clearing the whole buffer first leaves no remains of a longer earlier text behind the new
    // one.
    std::memset (m_text, 0, sizeof m_text);
    StringCopyStr (m_text, s, kTextSize);
    m_text[kTextSize - 1] = 0;
}

void CEnding::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    // Neighbours are measured with GetOwnEndPoints too, never with this method, or two adjoining
    // endings would call each other without end.
    GetOwnEndPoints (at, start, end);
    // endings that follow each other on one system rise together: one raised over its chord
    // symbols or notes takes the others to its height (a first ending raised, the next at its
    // own height, would read as unrelated); their own heights stay apart where none rises
    CBar* const bar = at.bar;
    CScore* const score = bar != nullptr ? bar->m_pScore : nullptr;
    // Without engraver settings nothing is raised, so there is no height to share. Continued parts
    // keep their own height, and in scroll mode GetOwnEndPoints has already matched the
    // neighbours.
    if (at.engraver == nullptr || at.span != 0 || score == nullptr || score->IsScrollMode() || bar->GetLine() == nullptr)
        return;
    const CLine* line = bar->GetLine();
    // Measures the other ending with and without raising. Only one that really rose passes its
    // height on: if this line is at 100 and the other went from 100 to 80, this one goes to 80; if
    // the other stands at 70 by its own offset, this one stays at 100.
    const auto share = [&] (CEnding& other, CBar& at2) {
        TItemPlace on = at;
        on.bar = &at2;
        TPoint a, b, plain, unused;
        other.GetOwnEndPoints (on, a, b);
        on.engraver = nullptr;
        other.GetOwnEndPoints (on, plain, unused);
        if (a.y < plain.y)
            start.y = end.y = std::min (start.y, a.y);
    };
    // those before, each ending where the next starts
    for (int b = bar->m_number, k = 0; b > line->m_firstBar && k < 16; ++k)
    {
        // Becomes the measure of the nearest earlier ending on this system whose span stops right
        // before b; a negative value means there is none. For b = 7, an ending in measure 5 with
        // span 2 fits, as 5 + 2 = 7.
        int found = -1;
        for (int p = b - 1; p >= line->m_firstBar && found < 0; --p)
            if (CEnding* e = EndingOf (score->GetBar (p)))
                found = p + e->GetSpan() == b ? p : -2;
        if (found < 0)
            break;
        share (*EndingOf (score->GetBar (found)), *score->GetBar (found));
        b = found;
    }
    // and those after
    for (int b = bar->m_number + GetSpan(), k = 0; k < 16; ++k)
    {
        // Steps from one ending to the measure right after it. A gap, another system or the end of
        // the score stops the walk, and k limits it to 16 steps whatever the spans are.
        CBar* next = score->GetBar (b);
        CEnding* e = next != nullptr && next->GetLine() == line ? EndingOf (next) : nullptr;
        if (e == nullptr)
            break;
        share (*e, *next);
        b += e->GetSpan();
    }
}

void CEnding::GetOwnEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    // Both points stay at 0, 0 when the place lacks a measure, a staff or a system, so callers get
    // defined values but no sign of failure.
    start = end = { 0, 0 };
    if (at.bar == nullptr || at.staff == nullptr || at.bar->GetLine() == nullptr)
        return;
    CBar& bar = *at.bar;
    CStaff& staff = *at.staff;
    int height = m_vOffset;
    if (bar.m_pScore != nullptr && bar.m_pScore->IsScrollMode())
    {
        // neighbouring endings share one height in the single system
        CScore* s = bar.m_pScore;
        // A first ending looks at the one that starts right after its span, any other kind at the
        // nearest one before it. With offsets 400 and 600 both come out at 600; the stored offsets
        // do not change.
        if (m_kind == kFirstEnding)
        {
            if (CEnding* next = EndingOf (s->GetBar (bar.m_number + GetSpan())))
                height = std::max<int> (height, next->m_vOffset);
        }
        else
            for (int b = bar.m_number - 1; b >= 0; --b)
                if (CEnding* prev = EndingOf (s->GetBar (b)))
                {
                    height = std::max<int> (height, prev->m_vOffset);
                    break;
                }
    }
    CLine& line = *bar.GetLine();
    // a later system's part starts where its first measure's notes do, and a part the ending
    // runs on from ends at its system's last barline: neither runs into the margins
    CBar* const from = at.span > 0 && line.GetFirstBar() != nullptr ? line.GetFirstBar() : &bar;
    // The stored offset and the running drag movement are added in page units and converted once,
    // so the bracket does not jump by a rounding step when EndDrag stores the sum. A later
    // system's part ignores both.
    int x = from->GetLeft() + (at.span > 0 ? 0 : PageToPixels16 (EndingScore (at), m_startHOffset + (sDraggedEnding == this ? sEndingDragDX : 0)));
    // In a measure with a gap at its left, the start moves right by the distance from the
    // measure's edge to its meter position.
    if (from->m_leftGap > 0)
        x += from->GetMeterX() - from->GetLeft();
    // Stored as a difference from 400 units, so a cleared entry gives the height a new ending has:
    // -100 for the second continuation gives 300. The index stops at 15, so systems beyond that
    // share the last entry.
    if (at.span > 0)
        height = m_lineVOffsets[std::min (at.span, 15)] + 400;
    start = { x, line.GetTopY() - Units (EndingScore (at), staff, height) };
    // A part that runs on ends at the system's right edge and ignores m_endHOffset, which belongs
    // to the real end.
    if (RunsOn (at))
        end = { line.GetRight(), start.y };
    else
        end = { bar.GetSpanX (&staff, GetSpan() - 1, 1024, 0, true) + PageToPixels16 (EndingScore (at), m_endHOffset), start.y };
    // Comes last because it compares boxes with both finished x positions. A place that carries
    // engraver settings needs an artist too, since the number is measured with it.
    if (at.engraver != nullptr)
        RaiseEndingOverWhatItSpans (*this, start, end, at.artist, bar, staff, *at.engraver, at.span == 0);
}


// Compares the ending's last measure with the first one after the system. If the system starts at
// measure 8 and has 4 measures, an ending in 10 with span 2 stops in 11 and fits; with span 3 it
// reaches 12 and runs on.
bool CEnding::RunsOn (const TItemPlace& at) const
{
    const CLine* line = at.bar != nullptr ? at.bar->GetLine() : nullptr;
    return line != nullptr && at.bar->m_number + GetSpan() - 1 >= line->m_firstBar + line->GetNumBars (true);
}

void CEnding::Draw (const TDrawContext& dc)
{
    if (dc.artist == nullptr || dc.bar == nullptr)
        return;
    if (SpansSystems (PlaceOf (dc)))
    {
        // The callback takes no captures, so the drawing context and the page being drawn travel
        // to it through this struct. It lives on the stack and is valid only during the walk.
        TSectionDraw section { &dc, dc.page };
        ForEachSystem (PlaceOf (dc), [] (CBarItem* item, const TItemPlace& at, void* context) {
            // a later page draws its part itself (CBar::DrawCarriedItems)
            const auto& s = *static_cast<const TSectionDraw*> (context);
            const TDrawContext wc = InWalkedSystem (*s.dc, at);
            if (wc.page == s.page)
                static_cast<CEnding*> (item)->DrawItem (wc);
            return false;
        }, &section);
    }
    else
        DrawItem (dc);
}

void CEnding::DrawItem (const TDrawContext& outer)
{
    // A copy, so the staff can be replaced by the one the endings stand over while the caller's
    // context stays untouched.
    TDrawContext dc = outer;
    dc.staff = EndingStaff (outer.bar, outer.staff);
    if (dc.staff == nullptr)
        return;
    // At least one pixel thick, so the bracket does not vanish at small zoom. dc.engraver is used
    // unchecked and must be set.
    float t = std::max (1.0f, PageToPixelsF (dc.score, dc.engraver->staffLineUnits));
    if (Jazz (dc.score))
        t *= 1.25f;
    SetItemColor (dc, *this);
    const bool handles = HandlesShown (*this, dc);
    const int hs = std::max (1, (int) PageToPixels (dc.score, 3.0f));
    TPoint a, b;
    GetEndPoints (PlaceOf (dc), a, b);
    // A continued part gets no left hook and no number, and one that runs on gets no right hook;
    // the open sides show that the bracket goes on.
    const bool continued = dc.span > 0, runsOn = RunsOn (PlaceOf (dc));
    if (m_startHeight > 0 && ! continued)
    {
        dc.artist->DrawVLine (0, (float) a.x, (float) a.y, (float) (a.y + Units (dc.score, *dc.staff, m_startHeight)), t);
        if (handles)
            dc.artist->DrawHandle (a.x, a.y + Units (dc.score, *dc.staff, m_startHeight), hs, false, dc.dragging);
    }
    if (! continued)
    {
        dc.artist->PushFont();
        SelectFont (*dc.artist, dc.score, EndingFont (dc.score));
        // The vertical offset is subtracted, so the usual negative value moves the baseline down,
        // under the line.
        dc.artist->TextLeft (GetText(), (float) (a.x + PageToPixels16 (dc.score, m_textHOffset)), (float) (a.y - Units (dc.score, *dc.staff, m_textVOffset)));
        dc.artist->PopFont();
    }
    dc.artist->DrawHLine (0, (float) a.x, (float) a.y, (float) b.x, t);
    if (m_endHeight > 0 && ! runsOn)
    {
        dc.artist->DrawVLine (0, (float) b.x, (float) b.y, (float) (b.y + Units (dc.score, *dc.staff, m_endHeight)), t);
        if (handles)
            dc.artist->DrawHandle (b.x, b.y + Units (dc.score, *dc.staff, m_endHeight), hs, false, dc.dragging);
    }
    if (handles)
    {
        // The corners have handles of their own besides those at the hook tips, so the bracket can
        // still be gripped when a hook height is 0.
        dc.artist->DrawHandle (a.x, a.y, hs, false, dc.dragging);
        dc.artist->DrawHandle (b.x, b.y, hs, false, dc.dragging);
    }
    ResetColor (*dc.artist);
}

TRect CEnding::GetRect (const TItemPlace& at)
{
    TItemPlace on = at;
    // The staff is replaced inside the condition, as GetEndPoints needs the staff the endings
    // stand over and not the caller's.
    if (at.bar == nullptr || (on.staff = EndingStaff (at.bar, at.staff)) == nullptr)
        return { 0, 0, 0, 0 };
    TPoint a, b;
    GetEndPoints (on, a, b);
    // The longer hook gives the depth; with no hooks one staff space is used, so the box still has
    // some height. The number is not measured here.
    const int hook = m_startHeight > 0 || m_endHeight > 0 ? Units (EndingScore (at), *on.staff, std::max (m_startHeight, m_endHeight)) : (int) on.staff->GetSpaceSize (EndingScore (at), 0);
    return { std::min (a.x, b.x), a.y, std::abs (b.x - a.x), hook };
}

std::vector<TRect> CEnding::GetInkBoxes (const TItemPlace& at)
{
    // Line, hooks and number get separate boxes, so the empty space within the bracket does not
    // count as ink. The hooks and the number follow the same conditions as in DrawItem.
    std::vector<TRect> out;
    TItemPlace on = at;
    if (at.bar == nullptr || (on.staff = EndingStaff (at.bar, at.staff)) == nullptr)
        return out;
    const CStaff& staff = *on.staff;
    TPoint a, b;
    GetEndPoints (on, a, b);
    const int t = std::max (1, (int) PageToPixelsF (EndingScore (at), EndingEngraver (at).staffLineUnits));
    // The box reaches t above and t below the line, so it is twice the line's thickness.
    out.push_back ({ std::min (a.x, b.x), a.y - t, std::abs (b.x - a.x), 2 * t });
    if (m_startHeight > 0 && at.span == 0)
        out.push_back ({ a.x - t, a.y, 2 * t, Units (EndingScore (at), staff, m_startHeight) });
    if (m_endHeight > 0 && ! RunsOn (on))
        out.push_back ({ b.x - t, b.y, 2 * t, Units (EndingScore (at), staff, m_endHeight) });
    if (m_text[0] != 0 && at.span == 0)
    {
        // An ending with text needs an artist in the place; unlike in HitTest, it is not checked
        // here.
        at.artist->PushFont();
        SelectFont (*at.artist, EndingScore (at), EndingFont (EndingScore (at)));
        TFontMetrics fm {};
        at.artist->GetFontMetrics (fm);
        const int w = at.artist->GetStrWidth (GetText());
        at.artist->PopFont();
        const int base = a.y - Units (EndingScore (at), staff, m_textVOffset);
        // The box runs from the ascent down to the baseline; the descent is not part of it.
        const int up = (int) std::ceil (fm.ascent);
        out.push_back ({ a.x + PageToPixels16 (EndingScore (at), m_textHOffset), base - up, w, up });
    }
    return out;
}

// The kind stored on a hit tells DragBy what to move: 0 the tip of the left hook, 1 the start
// corner, 2 the end corner, 3 the tip of the right hook, 4 the number, 5 the line, and 6 to 20 the
// line on a later system. The tests run in order and the first match wins.
bool CEnding::HitTest (const TItemPlace& at, TPoint pt, THitInfo& info)
{
    CBar* const bar = at.bar;
    CStaff* const staff = EndingStaff (bar, at.staff);
    if (bar == nullptr || at.artist == nullptr || staff == nullptr)
        return false;
    // Set before any test, so it changes even when the method returns false.
    info.part = 4;
    TItemPlace over = at;
    over.staff = staff;
    TPoint a, b;
    GetEndPoints (over, a, b);
    const int hs = std::max (1, (int) PageToPixels (EndingScore (at), 3.0f));
    const int space = (int) staff->GetSpaceSize (EndingScore (at), 0);
    auto hit = [&info] (int kind) {
        info.kind = kind;
        return true;
    };
    const bool onLine = std::abs (pt.y - a.y) <= hs;
    // One staff space at each end is left to the corners: with the line from 100 to 200 and a
    // space of 8, only 108 to 192 counts as the line.
    if (at.span == 0 && onLine && pt.x >= a.x + space && pt.x <= b.x - space)
        return hit (5);
    if (m_text[0] != 0)
    {
        at.artist->PushFont();
        SelectFont (*at.artist, EndingScore (at), EndingFont (EndingScore (at)));
        const int w = at.artist->GetStrWidth (GetText());
        at.artist->PopFont();
        const int tx = a.x + PageToPixels16 (EndingScore (at), m_textHOffset), ty = a.y - Units (EndingScore (at), *staff, m_textVOffset);
        const int th = (int) PageToPixels (EndingScore (at), (float) EndingFont (EndingScore (at)).size);
        if (pt.x >= tx && pt.x <= tx + w && pt.y <= ty && pt.y >= ty - th)
            return hit (4);
    }
    // The number has been tested before, so where it overlaps the corner the number is taken.
    if (PointsNear (pt, a, hs))
        return hit (1);
    if (m_startHeight > 0 && PointsNear (pt, { a.x, a.y + Units (EndingScore (at), *staff, m_startHeight) }, hs))
        return hit (0);
    // the end corner is measured on the last measure's own system
    if (CScore* score = bar->m_pScore)
        if (CBar* last = score->GetBar (std::min (bar->m_number + GetSpan() - 1, score->GetNumBars() - 1)))
            if (last->GetLine() != nullptr && last->GetLine() == bar->GetLine())
            {
                // Uses a smaller reach than the other points, 2 page units against 3.
                const TPoint corner { last->GetRight() + PageToPixels16 (EndingScore (at), m_endHOffset), a.y };
                if (PointsNear (pt, corner, std::max (1, (int) PageToPixels (EndingScore (at), 2.0f))))
                    return hit (2);
            }
    if (m_endHeight > 0 && PointsNear (pt, { b.x, b.y + Units (EndingScore (at), *staff, m_endHeight) }, hs))
        return hit (3);
    // The second continuation gives kind 7, from which DragBy gets index 2 of m_lineVOffsets. The
    // limit of 15 matches the one in GetOwnEndPoints, so the entry that is dragged is the one that
    // is drawn.
    if (at.span > 0 && onLine && bar->GetLine() != nullptr && pt.x >= bar->GetLine()->GetStavesLeft() && pt.x <= b.x - space)
        return hit (5 + std::min (at.span, 15));
    return false;
}

void CEnding::AddUpdateRect (const TItemPlace& at)
{
    CBar* first = at.bar;
    TItemPlace on = at;
    if (first == nullptr || first->m_pScore == nullptr || first->GetLine() == nullptr || (on.staff = EndingStaff (first, at.staff)) == nullptr)
        return;
    const CStaff& staff = *on.staff;
    CScore* score = first->m_pScore;
    // A span that reaches past the end of the score is cut to the last measure.
    CBar* last = score->GetBar (std::min (first->m_number + GetSpan() - 1, score->GetNumBars() - 1));
    CPage* firstPage = first->GetPage();
    CPage* lastPage = last != nullptr ? last->GetPage() : nullptr;
    if (last == nullptr || firstPage == nullptr || lastPage == nullptr)
        return;
    const int dragDX = sDraggedEnding == this ? sEndingDragDX : 0;
    TPoint a, b;
    GetEndPoints (on, a, b);
    // The higher of the placed line and the stored offset, so the area covers the bracket whether
    // or not it was raised.
    const int top = std::min (a.y, first->GetLine()->GetTopY() - Units (EndingScore (at), staff, m_vOffset));
    const int startX = first->GetLeft() + PageToPixels16 (EndingScore (at), m_startHOffset + dragDX);
    if (m_text[0] != 0)
    {
        // The number text: its baseline over the bracket's start, a few spaces high.
        const TMeasuring measuring (at.artist);
        at.artist->PushFont();
        SelectFont (*at.artist, EndingScore (at), EndingFont (EndingScore (at)));
        const int width = at.artist->GetStrWidth (GetText());
        at.artist->PopFont();
        const int space = std::max (1, (int) staff.GetSpaceSize (EndingScore (at), 0));
        const int baseline = top - Units (EndingScore (at), staff, m_textVOffset);
        // Four spaces high, from three above the baseline to one below it, with one space to spare
        // on each side.
        TRect box { startX + PageToPixels16 (EndingScore (at), m_textHOffset) - space, baseline - 3 * space, width + 2 * space, 4 * space };
        NormalizeRect (box);
        DocumentHost().AddUpdateRect (box, firstPage->m_number);
    }
    // The sides can be narrowed only when everything is on one system; otherwise the bracket runs
    // to the system's edge and the full page width is taken.
    const bool oneSystem = first->GetLine() == last->GetLine();
    for (int p = firstPage->m_number; p <= lastPage->m_number; ++p)
    {
        CPage* page = score->GetPage (p);
        if (page == nullptr)
            break;
        const TRect whole = page->GetRect();
        // Pages between the first and the last keep the whole page; the first is cut at the top
        // and the last at the bottom.
        TRect r = whole;
        if (p == firstPage->m_number)
        {
            r.x = oneSystem ? startX : whole.x;
            r.y = top;
        }
        int right = whole.x + whole.w, bottom = whole.y + whole.h;
        if (p == lastPage->m_number)
        {
            if (last->GetLine() == first->GetLine())
                right = last->GetRight() + PageToPixels16 (EndingScore (at), m_endHOffset);
            bottom = last->GetLine()->GetTopY() + Units (EndingScore (at), staff, std::max (m_startHeight, m_endHeight));
        }
        // Width and height can come out negative when the offsets put the end left of the start,
        // hence NormalizeRect before the rectangle is passed on.
        r.w = right - r.x;
        r.h = bottom - r.y;
        NormalizeRect (r);
        DocumentHost().AddUpdateRect (r, p);
    }
}

void CEnding::BeginDrag()
{
    // The pointer is only compared with `this` and never followed.
    sDraggedEnding = this;
    sEndingDragDX = 0;
}

void CEnding::DragBy (TDragInfo& drag)
{
    const int kind = drag.hit.kind;
    int dx = drag.dx, dy = drag.dy;
    // The number moves freely. Everything else moves along one axis: sideways with hLock, up and
    // down without it.
    if (kind != 4)
    {
        if (drag.hLock)
            dy = 0;
        else
            dx = 0;
    }
    // Limits the sum to the 16-bit range: 32760 + 20 gives 32767, where a plain cast would wrap to
    // a negative offset.
    auto add = [] (int16_t& f, int d) { f = (int16_t) std::clamp (f + d, -32768, 32767); };
    switch (kind)
    {
        case 0:
            // The left hook keeps at least 200 units, and a right hook that is present takes the
            // same length. One that is absent stays absent.
            m_startHeight = (int16_t) std::max (200, m_startHeight + dy);
            if (m_endHeight > 0)
                m_endHeight = m_startHeight;
            break;
        case 1:
            // Sideways movement is only collected here, while the height changes in the field at
            // once.
            sEndingDragDX += dx;
            add (m_vOffset, -dy);
            break;
        case 2:
            if (drag.hLock)
            {
                CBar* own = drag.place.bar;
                if (own == nullptr)
                    break;
                CBar* under = BarUnderX (*own, drag.point.x);
                if (under != nullptr && under->m_number >= own->m_number)
                {
                    // The span counts the ending's own measure: from measure 4 to a pointer in
                    // measure 6 it is 3. The offset is then taken from that measure's right edge,
                    // so the corner stays at the pointer.
                    m_targetBar = (int16_t) std::max (1, under->m_number - own->m_number + 1);
                    m_endHOffset = (int16_t) PixelsToPage16 (drag.score, drag.point.x - under->GetRight());
                }
            }
            else
                add (m_vOffset, -dy);
            break;
        // Changes the right hook alone. At 0 or below it is no longer drawn.
        case 3: add (m_endHeight, dy); break;
        case 4:
            add (m_textHOffset, dx);
            add (m_textVOffset, -dy);
            break;
        case 5: add (m_vOffset, -dy); break;
        default:
            // Kinds 6 to 20 map to entries 1 to 15; entry 0 is not used, as the ending's own
            // system has m_vOffset.
            if (kind > 5 && kind <= 20)
                add (m_lineVOffsets[kind - 5], -dy);
            break;
    }
}

void CEnding::EndDrag (int kind)
{
    // The collected movement is stored before it is cleared below; in the other order the start
    // would jump back.
    if (sDraggedEnding == this && (kind == 0 || kind == 1))
        m_startHOffset = (int16_t) std::clamp (m_startHOffset + sEndingDragDX, -32768, 32767);
    sDraggedEnding = nullptr;
    sEndingDragDX = 0;
}

void CEnding::EndDrag (TDragInfo& drag)
{
    // an ending is not dropped elsewhere: the base only shows it again
    CBarItem::EndDrag (drag);
    // Comes after the base, so the running movement still counts while the base works with the
    // ending's position.
    EndDrag (drag.hit.kind);
}


void CEnding::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    // Changes only the stored m_font; drawing and measuring take the font from the score.
    // gFileVersion must already be that of the file being read.
    ConvertStoredFont (table, m_font);
    if (gFileVersion < 1280)
        ShrinkFont (m_font);
}

void CEnding::ReadOldRest (CChunkFile& file)
{
    // The reads follow the order of the data in the file: seven coordinates, the font, then the
    // text. Moving one would shift everything after it.
    int16_t c[7] = {};
    file.ReadCoords (c, 7);
    m_startHOffset = c[0];
    m_startHeight = c[1];
    m_endHOffset = c[2];
    m_endHeight = c[3];
    m_vOffset = c[4];
    m_textHOffset = c[5];
    // older files measured the text from the staff, not from the bracket's line
    m_textVOffset = (int16_t) std::clamp (c[6] - c[4], -32768, 32767);
    file.ReadFont (&m_font);
    file.ReadBytes (m_text, kTextSize);
    m_text[kTextSize - 1] = 0;
    // Nothing is read for later systems here; 0 puts their parts at 400 units.
    std::memset (m_lineVOffsets, 0, sizeof m_lineVOffsets);
    m_targetBar = (int16_t) std::max<int> (1, m_targetBar);
}

void CEnding::WriteXML (juce::XmlElement& e) const { WriteXML (e, nullptr); }

void CEnding::WriteXML (juce::XmlElement& e, const CScore* score) const
{
    CJumper::WriteXML (e);
    e.setAttribute ("startHeight", m_startHeight);
    e.setAttribute ("endHeight", m_endHeight);
    // Zero offsets are left out of the file, which works because ReadXML takes a missing one as 0.
    // The hook heights are always written.
    SetNonZeroAttribute (e, "startHOffset", m_startHOffset);
    SetNonZeroAttribute (e, "endHOffset", m_endHOffset);
    SetNonZeroAttribute (e, "vOffset", m_vOffset);
    SetNonZeroAttribute (e, "textHOffset", m_textHOffset);
    SetNonZeroAttribute (e, "textVOffset", m_textVOffset);
    // With a score its endings font is written, the one in use on screen; m_font is written only
    // without a score.
    SetFontAttribute (e, "font", score != nullptr ? EndingFont (score) : m_font);
    e.setAttribute ("text", GetText());
    SetXmlShortArray (e, "lineVOffsets", m_lineVOffsets, 16);
}

void CEnding::ReadXML (const juce::XmlElement& e)
{
    CJumper::ReadXML (e);
    // The span needs at least the ending's own measure.
    if (m_targetBar < 1)
        m_targetBar = 1;
    // The defaults are 0 and not the values of InitJumper, because a missing offset means that it
    // was 0 when written.
    m_startHeight = GetShortAttribute (e, "startHeight", 0);
    m_endHeight = GetShortAttribute (e, "endHeight", 0);
    m_startHOffset = GetShortAttribute (e, "startHOffset", 0);
    m_endHOffset = GetShortAttribute (e, "endHOffset", 0);
    m_vOffset = GetShortAttribute (e, "vOffset", 0);
    m_textHOffset = GetShortAttribute (e, "textHOffset", 0);
    m_textVOffset = GetShortAttribute (e, "textVOffset", 0);
    GetFontAttribute (e, "font", m_font);
    SetText (e.getStringAttribute ("text"));
    // Cleared first, so no earlier offsets remain where the attribute supplies none.
    std::memset (m_lineVOffsets, 0, sizeof m_lineVOffsets);
    GetXmlShortArray (e, "lineVOffsets", m_lineVOffsets, 16);
}
