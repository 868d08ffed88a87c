/*
 * Draws a note as horizontal bars, one per head, running from the head's start clock to its end
 * clock at the height of its staff position, and answers hit tests and measure spans for such
 * bars. Positions come from the measure and staff handed in with the context, and EndX follows an
 * end clock into later measures. In MIDI editing mode Draw also paints velocity bars above the
 * staff, placed by GetVelocityRect. IntersectsRect selects the heads it hits through GetExtraRect,
 * so a hit test changes the selection that a later Draw shows.
 */
#include "items/CRawNote.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"
#include "drawing/SymbolTables.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "score/TItemPlace.h"

namespace
{
// Fixed colours: the preferences and the theme hold none for inactive voices and velocity bars.
const juce::Colour kInactiveVoice (0xffa0a0a0);
const juce::Colour kVelocityBack (0xffc8d8f0);
const juce::Colour kVelocityFill (0xff3060c0);

// Rectangles that merely share an edge do not overlap, and one with a zero or negative size
// overlaps nothing.
bool Overlaps (const TRect& a, const TRect& b)
{
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h
           && b.y < a.y + a.h;
}

// Right x of an end clock counted from the start of `bar`, followed through at most
// maxBars further measures; *pLater says whether it ended in a later measure.
int EndX (CBar* bar, int end, int maxBars, bool* pLater)
{
    int extra = 0;
    *pLater = false;
    CScore* const score = bar->m_pScore;
    for (int n = 0; n < maxBars && score != nullptr; ++n)
    {
        const int clocks = bar->GetTotalClocks();
        // An end exactly on the barline goes on to the next measure: with 1024 clocks in this one,
        // 1024 becomes clock 0 there and 1500 becomes 476.
        if (end < clocks || bar->IsLast())
            break;
        CBar* next = score->GetBar (bar->m_number + 1);
        if (next == nullptr)
            break;
        end -= clocks;
        // The next measure's x restarts at the left of a new line. Adding the distance back to
        // this line's right edge keeps x growing, as if the lines stood end to end: right 800 and
        // next left 50 add 750, so x 90 over there becomes 840.
        if (bar->IsLastInLine() && bar->GetLine() != nullptr)
            extra += bar->GetLine()->GetRight() - next->GetLeft();
        bar = next;
        *pLater = true;
    }
    const int x = bar->ClockToX (end) + extra;
    return *pLater ? x - bar->m_leftGap : x;
}
} // namespace

// Bounding box of one head's bar, or of the bars joined for ALL_PARTS. Without a measure or staff,
// or when no head matches, the result is an empty rectangle, which Overlaps rejects.
TRect CRawNote::GetExtraRect (const TItemPlace& at, int part)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    TRect result { 0, 0, 0, 0 };
    bool any = false;
    const int b = (int) at.staff->UnitsToScreen16 (at.score, GetStaff(), 3.0f) / 2;
    for (int i = 0; i < m_numParts; ++i)
    {
        if (part != ALL_PARTS && part != i)
            continue;
        const CHead* h = GetHead (i);
        const int start = GetClock() + h->offsetTime;
        const int end = std::min (32767, start + h->clocks);
        const int x1 = at.bar->ClockToX (start);
        bool later = false;
        // The hit area follows the end into at most one further measure, while Draw allows 4096.
        int x2 = EndX (at.bar, end, 1, &later);
        if (later)
            x2 += at.bar->m_leftGap; // the hit area takes no left-gap reduction
        const int y = at.staff->SPosToY (at.page, h->sPos, h->GetStaff(), 0);
        int w = std::max (0, x2 - x1);
        if (at.rawHeads)
            w = (int) at.staff->GetSpaceSize (at.score, h->GetStaff());
        // A head without width still gets two pixels, so that it can be hit.
        if (w == 0)
            w = 2;
        const TRect r { std::min (x1, x2), y - b, w, 2 * b };
        if (! any)
            result = r, any = true;
        else
        {
            // Edges are joined, not widths: x 10 with width 20 and x 25 with width 30 give x 10,
            // right edge 55 and width 45.
            const int l = std::min (result.x, r.x), t = std::min (result.y, r.y);
            const int rr = std::max (result.x + result.w, r.x + r.w), bb = std::max (result.y + result.h, r.y + r.h);
            result = { l, t, rr - l, bb - t };
        }
    }
    return result;
}

TRect CRawNote::GetVelocityRect (const CPage* page, CBar& bar, const CStaff& staff, int part)
{
    const CHead* h = GetHead (part);
    if (h == nullptr)
        return { 0, 0, 0, 0 };
    const int H = staff.GetHeight (page, 0);
    const int T = staff.GetTopLineY (page, 0);
    const int x = bar.ClockToX (GetClock() + h->offsetTime);
    // One staff height tall, ending half a staff height above the top line: H 40 and T 200 give
    // top 140, bottom 180 and width 6. Below 18 pixels the width stays at 2 instead of shrinking
    // with H.
    return { x, T - H / 2 - H, H < 18 ? 2 : H / 6, H };
}

bool CRawNote::IntersectsRect (const TItemPlace& at, const TRect& r)
{
    bool any = false;
    // No stop at the first hit, since one rectangle may take in several heads of a chord. Heads
    // that are missed keep the selection they had.
    for (int i = 0; i < m_numParts; ++i)
        if (Overlaps (GetExtraRect (at, i), r))
        {
            GetHead (i)->SetSelected (true);
            any = true;
        }
    return any;
}

// Counts how many measures beyond its own the furthest-reaching unhidden head goes, and gives 0
// outside MIDI editing. An end on the barline counts as reaching the next measure, as in EndX:
// with measures of 1024 clocks, an end at 2100 gives 2.
int CRawNote::GetEndBar (const TItemPlace& at) const
{
    if (! at.editMidi || at.score == nullptr)
        return 0;
    const CBar* own = at.score->GetBar (at.bar != nullptr ? at.bar->m_number : 0);
    if (own == nullptr)
        return 0;
    int most = 0;
    for (int i = 0; i < m_numParts; ++i)
    {
        const CHead* h = GetHead (i);
        if (h->IsHidden())
            continue;
        int end = std::min (32767, GetClock() + h->offsetTime + h->clocks);
        int n = 0;
        for (const CBar* bar = own; bar != nullptr && ! bar->IsLast() && end >= bar->GetTotalClocks();)
        {
            end -= bar->GetTotalClocks();
            ++n;
            bar = at.score->GetBar (bar->m_number + 1);
        }
        most = std::max (most, n);
    }
    return most;
}

void CRawNote::Draw (const TDrawContext& dc)
{
    if (dc.bar == nullptr || dc.staff == nullptr)
        return;
    const bool midiMode = dc.editMidi;
    const bool printing = dc.IsPrinting();
    const bool active = dc.score == nullptr || dc.score->IsActiveVoice (GetVoice());
    const float b = dc.staff->UnitsToScreen16 (dc.score, GetStaff(), 3.0f) / 2.0f;
    // Pairs with RestoreState at the end, so the colours set here do not carry over to later
    // drawing. The early return comes before it and leaves the pair balanced.
    dc.artist->SaveState();
    for (int i = 0; i < m_numParts; ++i)
    {
        const CHead* h = GetHead (i);
        if (! midiMode && h->IsHidden() && ! (h->IsSelected() && ! printing))
            continue;
        const int staff = h->GetStaff();
        const int start = GetClock() + h->offsetTime;
        const int end = std::min (65535, start + h->clocks);
        const int x1 = dc.bar->ClockToX (start);
        bool later = false;
        const int x2 = EndX (dc.bar, end, 1 << 12, &later);
        const float y = (float) dc.staff->SPosToY (dc.page, h->sPos, staff, 0);
        const float left = (float) std::min (x1, x2);
        // The extra pixel keeps a bar of no length visible.
        const float w = (float) std::max (0, std::abs (x2 - x1)) + 1.0f;
        const float height = 2.0f * b + 1.0f;
        if (h->ShowsAccidental())
        {
            const int code = h->GetAccidental();
            // The code indexes a table, so 0 and codes beyond its end must stay out.
            if (code > 0 && code < kNumAccidentalGlyphs)
                dc.artist->DrawGlyphAt ((int) y, gAccidentalGlyphs[code], 2, left - dc.staff->PageToPixelsF (dc.score, h->accOffset * 4, staff), 0.0f);
        }
        if ((dc.staff->m_flags & CStaff::kShowLegers) != 0)
            dc.artist->DrawLedgerLines (dc.staff->SPosToY (dc.page, 0, staff, 0), h->sPos, (int) dc.staff->GetSpaceSize (dc.score, staff),
                                        left, dc.staff->GetSpaceSize (dc.score, staff), 1.0f);
        if (active)
        {
            SetDrawColor (dc, h->IsSelected() && IsSelected() && ! printing, -1);
            if (dc.prefs.rawHeads)
                dc.artist->DrawGlyph (0xE0A4, left, y);
            else
                dc.artist->FillRectAlt (left, y - b, w, height, height / 2.0f);
        }
        else
        {
            dc.artist->SetColour (kInactiveVoice);
            dc.artist->FillRectF (left, y - b, w, height);
        }
    }
    if (midiMode)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < m_numParts; ++i)
            {
                // Selected heads' bars go over the others.
                if (IsSelected() && GetHead (i)->IsSelected() != (pass == 1))
                    continue;
                // An unselected note is finished after the first pass. Painting it again would lay
                // the half-transparent background twice and darken it.
                if (! IsSelected() && pass == 1)
                    continue;
                const TRect r = GetVelocityRect (dc.page, *dc.bar, *dc.staff, i);
                dc.artist->SetColour (kVelocityBack.withAlpha (0.5f));
                dc.artist->FillRectF ((float) r.x, (float) r.y, (float) r.w, (float) r.h);
                // The fill rises from the bottom in 128ths of the height: with 40 pixels, velocity
                // 64 fills 20 and 127 fills 39.
                const int filled = GetHead (i)->onVelocity * r.h / 128;
                dc.artist->SetColour (kVelocityFill);
                dc.artist->FillRectF ((float) r.x, (float) (r.y + r.h - filled), (float) r.w, (float) filled);
            }
    }
    dc.artist->RestoreState();
}
