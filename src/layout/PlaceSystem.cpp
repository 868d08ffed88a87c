#include "layout/PlaceSystem.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/CMultiRest.h"
#include "items/CDynamic.h"
#include "items/CPedal.h"
#include "items/CRawNote.h"
#include "items/CSymbol.h"
#include "items/TMark.h"
#include "layout/CSkyline.h"
#include "layout/PlaceMarks.h"
#include "layout/PlaceTexts.h"
#include "layout/PlaceWordsBelow.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
// the staves of one part a placement tells apart (a dynamic's own line is kept for four)
constexpr int kMaxSubStaves = 4;

bool Shown (const CBarItem& o) { return o.IsLive() && ! o.IsHidden(); }

bool Meets (const TRect& a, const TRect& b)
{
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TRect Shifted (TRect r, int dy)
{
    r.y += dy;
    return r;
}

// A dynamic of the system and the words set beside it on its line, which move with it.
struct TDynamic
{
    CDynamic* dynamic;
    CTrkBar* trkBar;
    TRect box; // where it stands unplaced
    int firstWords, numWords; // in TScratch::words
};

// What one placement works in, kept from system to system so that placing allocates only
// while a system holds more than any before it.
struct TScratch
{
    CSkyline above[kMaxSubStaves], below[kMaxSubStaves];
    std::vector<TDynamic> dynamics;
    std::vector<std::pair<CBarItem*, TRect>> words;
    std::vector<std::pair<CPedal*, CTrkBar*>> pedals;
    std::vector<std::pair<CSymbol*, CTrkBar*>> pedalSigns; // pedal marks without a line
    std::vector<uint8_t> reached; // by measure of the system: what is placed reaches it
};

// Marks the measures of the system whose columns the box r (widened by `reach` on either side)
// stands over: only their notes are outlined.
void MarkReached (TScratch& s, CScore& score, const CLine& line, const TRect& r, int reach)
{
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
        if (const CBar* bar = score.GetBar (b); bar != nullptr && bar->GetLeft() < r.x + r.w + reach && r.x - reach < bar->GetRight())
            s.reached[(size_t) (b - line.m_firstBar)] = 1;
}

// The staff lines of sub-staff `sub`, `pad` pixels more on either side, across the page.
TRect LinesBand (const CStaff& staff, const CPage* page, int sub, int pad)
{
    const int a = staff.GetTopLineY (page, sub), b = staff.GetBottomLineY (page, sub);
    const int top = std::min (a, b), bottom = std::max (a, b);
    return { -1000000, top - pad, 2000000, bottom - top + 2 * pad };
}

// The waves of the note's trills with lines over its staff, where they run on its system: what
// is placed over the staff stands clear of them as of the notes they pass over.
void OutlineTrillWaves (TScratch& s, CScore& score, CRawNote& note, const TItemPlace& place, int sub)
{
    if (place.artist == nullptr || place.bar == nullptr || place.staff == nullptr || note.GetNumMarks() == 0)
        return;
    for (int i = 0; i < note.GetNumMarks(); ++i)
    {
        const TMark* m = note.GetMark (i);
        if (m == nullptr || m->IsDeleted() || ! m->IsTrill() || ! m->HasSection())
            continue;
        TMark copy {};
        std::memcpy ((void*) &copy, (const void*) m, (size_t) m->length);
        CArtist& artist = *place.artist;
        artist.PushFont();
        artist.UseMusicFont (-1, place.staff->GetMusicFontSize (&score, 0));
        const float x = (float) place.bar->SlotToX (note.GetSlot(), place.staff);
        const TPoint p = note.GetMarkPos (note.MarkMetrics (artist, &score, place.page, *place.staff, TrackTypeOf (place), place.trkBar), x,
                                          note.GetMarkStaff (&copy), &copy);
        TPoint a {}, b {};
        note.GetTrillWave (artist, score, *place.bar, *place.staff, copy, p, false, a, b);
        artist.PopFont();
        if (! copy.DrawsAbove())
            continue;
        // the wave's ink, from about half a space over its baseline to a little under it
        const int space = std::max (1, (int) place.staff->GetSpaceSize (&score, sub));
        s.above[sub].Add ({ a.x, a.y - 3 * space / 5, b.x - a.x, 3 * space / 4 });
    }
}

// Outlines track t's notes, rests, beams and tuplets in the system, each sub-staff apart; a note
// off the staff stands on ledger lines from its lines, wider than its head. The lyric lines are
// placed after what this places.
void OutlineStaff (TScratch& s, CScore& score, const CLine& line, int t, int numSubs, const TLayoutContext& lc)
{
    const CPage* page = line.GetPage();
    for (int k = 0; k < numSubs; ++k)
    {
        s.above[k].Clear (CSkyline::Side::kAbove);
        s.below[k].Clear (CSkyline::Side::kBelow);
    }
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
    {
        CTrkBar* tb = s.reached[(size_t) (b - line.m_firstBar)] != 0 ? score.GetTrkBar (t, b) : nullptr;
        if (tb == nullptr)
            continue;
        const TRecordChain where = ChainOf (*tb);
        if (where.staff == nullptr || where.bar == nullptr)
            continue;
        const TItemPlace place = PlaceOf (where, lc);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* o = static_cast<CBarItem*> (it);
            if (! Shown (*o) || ! (o->IsNoteOrRest() || o->IsBeam() || o->IsTuplet() || o->IsMultiRest()))
                continue;
            const int sub = std::clamp (o->GetStaff(), 0, numSubs - 1);
            // a multi-measure rest's count stands off the staff: what is placed keeps clear of it
            if (o->IsMultiRest())
                if (const TRect count = static_cast<CMultiRest*> (o)->GetCountRect (place); count.w > 0 && count.h > 0)
                {
                    s.above[sub].Add (count);
                    s.below[sub].Add (count);
                }
            const TRect r = o->GetRect (place);
            s.above[sub].Add (r);
            s.below[sub].Add (r);
            if (o->IsNote())
                OutlineTrillWaves (s, score, *static_cast<CRawNote*> (o), place, sub);
            if (o->IsNote() && r.w > 0 && r.h > 0)
            {
                const TRect lines = LinesBand (*where.staff, page, sub, 0);
                const int over = std::max (1, where.staff->UnitsToScreen (&score, 35, sub));
                if (r.y > lines.y + lines.h)
                    s.below[sub].Add ({ r.x - over, lines.y + lines.h, r.w + 2 * over, r.y + r.h - (lines.y + lines.h) });
                if (r.y + r.h < lines.y)
                    s.above[sub].Add ({ r.x - over, r.y, r.w + 2 * over, lines.y - r.y });
            }
        }
    }
}

// Dynamics stand clear of the staff's lines and, half a space apart, of the notes, rests,
// beams and tuplets of their staff, and of the dynamics placed before them: one that
// meets them moves straight away from the staff on the side it stands, its words with it. While
// the staves are not spaced after the placement it does not go into the part's other staves:
// it tries the other side, and else stays.
void PlaceDynamics (TScratch& s, CScore& score, CLine& line, CStaff& staff, int numSubs, const TLayoutContext& lc)
{
    const CPage* page = line.GetPage();
    for (TDynamic& e : s.dynamics)
    {
        CDynamic& d = *e.dynamic;
        const TItemPlace place = PlaceOf (ChainOf (*e.trkBar), lc);
        const int sub = std::clamp (d.GetStaff(), 0, numSubs - 1);
        const int pad = std::max (1, staff.UnitsToScreen (&score, 25, sub));
        const float space = std::max (1.0f, staff.GetSpaceSize (&score, sub));
        // half a space, rounded up: a small staff's whole pixels would make it less
        const int half = (int) std::ceil (space / 2.0f);
        const TRect at = e.box;
        if (at.w <= 0 || at.h <= 0)
            continue;
        e.firstWords = (int) s.words.size();
        SetWordsBesideDynamic (score, line, staff, numSubs, *e.trkBar, place, d, at, s.words);
        e.numWords = (int) s.words.size() - e.firstWords;
        // the letters reach half a space over the box the glyph reports
        const auto inked = [half] (TRect r) {
            r.y -= half;
            r.h += half;
            return r;
        };
        const TRect band = LinesBand (staff, page, sub, pad);
        // how far the dynamic and its words move up (above) or down to stand clear
        const auto needed = [&] (bool above) {
            const CSkyline& sky = above ? s.above[sub] : s.below[sub];
            int move = 0;
            const auto need = [&] (const TRect& r) {
                const TRect g = inked (r);
                const int off = above ? std::max (0, g.y + g.h - band.y) : std::max (0, band.y + band.h - g.y);
                move = std::max ({ move, off, sky.Clearance (g, half, pad) });
            };
            need (at);
            for (int w = 0; w < e.numWords; ++w)
                need (s.words[(size_t) (e.firstWords + w)].second);
            return above ? -move : move;
        };
        const auto intoOtherStaff = [&] (int dy) {
            if (lc.autoSpace)
                return false;
            for (int o = 0; o < numSubs; ++o)
                if (o != sub && Meets (inked (Shifted (at, dy)), LinesBand (staff, page, o, pad)))
                    return true;
            return false;
        };
        const auto isClear = [&] {
            const TRect g = inked (at);
            if (Meets (g, band))
                return false;
            const bool above = g.y + g.h / 2 < band.y + band.h / 2;
            return needed (above) == 0;
        };
        const auto add = [&] (int dy) {
            for (CSkyline* sky : { &s.above[sub], &s.below[sub] })
            {
                sky->Add (Shifted (at, dy));
                for (int w = 0; w < e.numWords; ++w)
                    sky->Add (Shifted (s.words[(size_t) (e.firstWords + w)].second, dy));
            }
        };
        if (isClear())
        {
            add (0);
            continue;
        }
        const bool above = at.y + at.h / 2 < band.y + band.h / 2;
        int dy = needed (above);
        if (intoOtherStaff (dy))
            dy = needed (! above);
        // no further than two dozen spaces, and not into another staff
        if (dy == 0 || std::abs (dy) > 24 * space || intoOtherStaff (dy))
        {
            add (0);
            continue;
        }
        // the offset is in hundredths of the staff's space; pixels round, so the move is
        // measured and made good
        const int units = (int) std::ceil (std::abs (dy) * 100.0f / space) * (dy < 0 ? -1 : 1);
        int moved = 0;
        for (int extra = 0; extra < 4; ++extra)
        {
            const int u = units + (dy < 0 ? -extra : extra);
            score.m_placed.Set (d, line.m_number, { 0, u });
            moved = d.GetRect (place).y - at.y;
            if (std::abs (moved) >= std::abs (dy))
                break;
        }
        const int u = score.m_placed.Of (d).dy;
        for (int w = 0; w < e.numWords; ++w)
        {
            CBarItem& words = *s.words[(size_t) (e.firstWords + w)].first;
            const CPlacedOffsets::TOffset beside = score.m_placed.Of (words);
            score.m_placed.Set (words, line.m_number, { beside.dx, beside.dy + u });
        }
        add (moved);
    }
}
// A pedal sign's ink as drawn from its baseline at `at`, `width` wide, with half a space to spare
// under its foot.
TRect InkOf (TPoint at, int width, float space)
{
    const int above = (int) std::ceil (2.5f * space);
    return { at.x, at.y - above, width, above + (int) std::ceil (0.5f * space) };
}

// The pedal marks under a staff, lines (their sign over the start and their line along it) and
// signs without a line, stand clear of the staff's lines and, a quarter space apart, of what the
// staff holds under it. They start at one height and stay in line: those of one staff in the
// system move down together, as far as the one that must go furthest.
void PlacePedals (TScratch& s, CScore& score, CLine& line, CStaff& staff, int numSubs, const TLayoutContext& lc)
{
    const CPage* page = line.GetPage();
    struct TMark
    {
        CBarItem* item;
        TItemPlace place;
        int sub;
        TRect boxes[2]; // what prints, where it starts
        int start;      // the y it starts at
        int need = 0;   // how far down it must move, alone
    };
    std::vector<TMark> marks;
    int drop[kMaxSubStaves] = {};
    const auto bottomOf = [&] (int sub) { return LinesBand (staff, page, sub, 0).y + LinesBand (staff, page, sub, 0).h; };
    // a mark set on the lines under their middle is under the staff too, and comes out of them
    const auto middleOf = [&] (int sub) { return LinesBand (staff, page, sub, 0).y + LinesBand (staff, page, sub, 0).h / 2; };
    // the sign's glyph scales with the unrounded space: a small staff's whole pixels would
    // measure it short
    const auto spaceOf = [&] (int sub) { return std::max (1.0f, staff.GetSpaceSize (&score, sub)); };
    const auto quarterOf = [&] (int sub) { return std::max (1, (int) (spaceOf (sub) / 4.0f)); };
    const auto need = [&] (const TMark& m) {
        const int quarter = quarterOf (m.sub);
        int dy = std::max (0, bottomOf (m.sub) + quarter - m.boxes[0].y);
        for (const TRect& r : m.boxes)
            if (r.w > 0)
                dy = std::max (dy, s.below[m.sub].Clearance (r, quarter));
        return dy;
    };
    for (const auto& [p, tb] : s.pedals)
    {
        const TItemPlace place = PlaceOf (ChainOf (*tb), lc);
        const int sub = std::clamp (p->GetStaff(), 0, numSubs - 1);
        const float space = spaceOf (sub);
        const int quarter = quarterOf (sub);
        TPoint pts[CTieType::kMaxShapePoints];
        const int n = p->CalcShape (place, pts);
        // only a pedal under its staff (or on its lines under their middle) is placed
        if (n < 2 || pts[0].y < middleOf (sub))
            continue;
        marks.push_back ({ p, place, sub, { InkOf (pts[0], (int) std::ceil (4.5f * space), space),
                                            { pts[0].x, pts[0].y - quarter, std::max (0, pts[n - 1].x - pts[0].x), 2 * quarter } },
                           pts[0].y });
    }
    for (const auto& [sign, tb] : s.pedalSigns)
    {
        const TItemPlace place = PlaceOf (ChainOf (*tb), lc);
        const int sub = std::clamp (sign->GetStaff(), 0, numSubs - 1);
        TPoint at, end;
        sign->GetEndPoints (place, at, end);
        if (end.x > at.x && at.y >= middleOf (sub))
            marks.push_back ({ sign, place, sub, { InkOf (at, end.x - at.x, spaceOf (sub)), {} }, at.y });
    }
    for (TMark& m : marks)
        if (m.need = need (m); m.need <= 24 * spaceOf (m.sub))
            drop[m.sub] = std::max (drop[m.sub], m.need);
    for (const TMark& m : marks)
    {
        const int dy = drop[m.sub];
        int moved = 0;
        if (dy > 0 && m.need <= 24 * spaceOf (m.sub))
        {
            const int units = (int) std::ceil ((float) dy * 100.0f / spaceOf (m.sub));
            for (int extra = 0; extra < 4; ++extra)
            {
                score.m_placed.Set (*m.item, line.m_number, { 0, units + extra });
                if (m.item->IsPedal())
                {
                    TPoint now[CTieType::kMaxShapePoints];
                    static_cast<CPedal*> (m.item)->CalcShape (m.place, now);
                    moved = now[0].y - m.start;
                }
                else
                {
                    TPoint at, end;
                    m.item->GetEndPoints (m.place, at, end);
                    moved = at.y - m.start;
                }
                if (moved >= dy)
                    break;
            }
        }
        for (const TRect& r : m.boxes)
            if (r.w > 0)
                s.below[m.sub].Add ({ r.x, r.y + moved, r.w, r.h });
    }
}
} // namespace

void PlaceSystem (CLine& line, const TLayoutContext& lc)
{
    CScore* score = line.m_pScore;
    if (score == nullptr || score->IsScrollMode())
        return;
    score->m_placed.ForgetSystem (line);
    if (! lc.placing || lc.artist == nullptr || line.m_numBars <= 0)
        return;
    static TScratch s; // message thread
    TMeasuring measuring (lc.artist);
    // whether the lowest shown staff may hold words, as its walk below finds (unwalked: it may)
    const int lowest = line.GetLastVisibleStaff();
    bool lowestWords = ! lc.autoPlace;
    // the lyric lines are placed whether or not the edits' placement is on
    for (int t = 0; lc.autoPlace && t < score->GetNumTracks() && t < line.m_numStaves; ++t)
    {
        CStaff* staff = line.GetStaff (t);
        if (staff == nullptr || ! line.IsStaffVisible (t))
            continue;
        // most staves of a system hold nothing placed: their notes are not measured
        s.dynamics.clear();
        s.words.clear();
        s.pedals.clear();
        s.pedalSigns.clear();
        s.reached.assign ((size_t) line.m_numBars, 0);
        bool words = false; // perhaps: an expression or a hairpin
        for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
            if (CTrkBar* tb = score->GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                {
                    // the kind first: a byte, where being shown asks the record; the kinds
                    // placed here lie between hairpins and expressions, notes and rests past them
                    auto* o = static_cast<CBarItem*> (it);
                    if (o->m_status < HAIRPIN_OBJ || o->m_status > EXPRESSION_OBJ)
                        continue;
                    const bool dynamic = o->IsDynamic();
                    words = words || o->IsExpression() || o->IsHairpin();
                    const bool sign = o->IsSymbol() && static_cast<const CSymbol*> (o)->IsPedalSign();
                    if ((! dynamic && ! o->IsPedal() && ! sign) || ! Shown (*o))
                        continue;
                    // as far as the words set beside a dynamic, or a pedal's sign, reach
                    const TItemPlace place = PlaceOf (ChainOf (*tb), lc);
                    const int space = (int) std::ceil (staff->GetSpaceSize (score, std::clamp (o->GetStaff(), 0, 3)));
                    if (dynamic)
                    {
                        const TRect box = o->GetRect (place);
                        s.dynamics.push_back ({ static_cast<CDynamic*> (o), tb, box, 0, 0 });
                        MarkReached (s, *score, line, box, 12 * space);
                        continue;
                    }
                    if (sign)
                    {
                        s.pedalSigns.emplace_back (static_cast<CSymbol*> (o), tb);
                        MarkReached (s, *score, line, o->GetRect (place), 5 * space);
                        continue;
                    }
                    s.pedals.emplace_back (static_cast<CPedal*> (o), tb);
                    TPoint pts[CTieType::kMaxShapePoints];
                    const int n = static_cast<CPedal*> (o)->CalcShape (place, pts);
                    if (n >= 2)
                        MarkReached (s, *score, line, { pts[0].x, pts[0].y, std::max (1, pts[n - 1].x - pts[0].x), 1 }, 5 * space);
                }
        lowestWords = lowestWords || (t == lowest && words);
        const bool texts = HoldsPlacedTexts (*score, line, t, words);
        if (s.dynamics.empty() && s.pedals.empty() && s.pedalSigns.empty() && ! texts)
            continue;
        if (texts)
            s.reached.assign ((size_t) line.m_numBars, 1);
        const int numSubs = std::clamp (staff->GetNumStaves(), 1, kMaxSubStaves);
        OutlineStaff (s, *score, line, t, numSubs, lc);
        PlaceDynamics (s, *score, line, *staff, numSubs, lc);
        PlacePedals (s, *score, line, *staff, numSubs, lc);
        if (texts)
        {
            // words set far under the system have a step of their own, after the lyric lines
            if (t == lowest)
                FindWordsBelowSystem (*score, line, lc, s.words);
            PlaceTexts (*score, line, *staff, t, numSubs, s.above, s.below, s.words, lc);
        }
    }
    PlaceLyricsAndChordSymbols (lc, line);
    if (lowestWords)
        PlaceWordsBelowSystem (*score, line, lc);
}

void PlaceSystems (CScore& score, const TLayoutContext& lc)
{
    for (int l = 0; l < score.GetLineCount(); ++l)
        if (CLine* line = score.GetLine (l))
            PlaceSystem (*line, lc);
}
