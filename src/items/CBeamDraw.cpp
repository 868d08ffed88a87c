/*
 * Measures, draws, hit-tests and drags a beam. CalcEnds turns the stored staff positions, slots
 * and offsets of segment 0 into a pixel line, and drawing, rectangle, hit test and the end of a
 * drag all start from it. Draw then refines that line with the notes found under the beam, working
 * on local copies so the score stays unchanged, and goes on to stems, primary line, further lines,
 * numbers and handles. A drag works the other way: DragBy changes the stored values and EndDrag
 * writes the resulting line back as positions and offsets. Pixel y grows downwards, so "above"
 * means a smaller y.
 */
#include "items/CBeam.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cmath>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

namespace
{
constexpr int kBlackHead = 0xE0A4;
constexpr int kFirstRestGlyph = 0xE4E2; // breve rest; 128th rest at + 8
constexpr int kTupletDigit0 = 0xE880;


// Width of a black head, used to reach the right side of a head. Grace beams measure in the font
// the artist has at the moment; others switch to the staff's music font and restore the previous
// one. Without an artist the answer is 0, so the ends then lie at the heads' left edges.
float HeadWidth (CArtist* artist, const CScore* score, CStaff* staff, bool grace)
{
    if (artist == nullptr || staff == nullptr)
        return 0.0f;
    if (grace)
        return artist->GetGlyphWidthF (kBlackHead);
    artist->PushFont();
    artist->UseMusicFont (-1, staff->GetMusicFontSize (score, 0));
    const float w = artist->GetGlyphWidthF (kBlackHead);
    artist->PopFont();
    return w;
}

// Also extends the line beyond its ends. From (100, 50) to (200, 70), x 150 gives 60. A line
// without width would divide by zero, so it answers y1.
float LineYAt (const TBeamLine& l, float x)
{
    if (l.x2 == l.x1)
        return (float) l.y1;
    return (float) l.y1 + (float) (l.y2 - l.y1) * (x - (float) l.x1) / (float) (l.x2 - l.x1);
}

// Maps each decimal digit to its glyph, so 12 becomes 0xE881 and 0xE882. The number must not be
// negative, because a minus sign has no glyph here.
juce::String TupletText (int n)
{
    juce::String s;
    for (const char c : juce::String (n))
        s += juce::String::charToString ((juce::juce_wchar) (kTupletDigit0 + (c - '0')));
    return s;
}

// Pixel sizes for one drawing pass: W head width, S stem width, T beam thickness, G gap setting,
// space one staff space, stub the length of a fractional line, step the distance between
// neighbouring lines.
struct TMeasures
{
    float W, S, T, G, space, stub, step;
};

// One note or rest under the beam as drawn.
struct TDrawnNote
{
    CBarItem* item;
    CTrkBar* trkBar;
    int barDelta;
    // Where the stem stands, not the head: an up stem is already moved to the head's right side.
    float x;
    // farY equals stemStart unless a head is marked as being on the opposite side; then a second
    // stem is drawn from it.
    int stemStart, stemEnd, farY;
    bool up;
    int kind; // 0 first, 1 last, 2 inner
    // Number of line steps by which the stem is carried past the beam.
    int stemExtra;
};
} // namespace

// The x positions are offsets within the measure and the y positions come from each end's own
// staff, which lets a beam cross staves. A missing bar or staff gives an empty line.
TBeamLine CBeam::CalcEnds (const TItemPlace& at)
{
    TBeamLine l { 0, 0, 0, 0 };
    CBar* const bar = at.bar;
    CStaff* const staff = at.staff;
    if (bar == nullptr || staff == nullptr)
        return l;
    CScore* const score = bar->m_pScore;
    const CTrack* const track = at.trkBar != nullptr && score != nullptr ? score->GetTrack (at.trkBar->m_track) : nullptr;
    const float W = HeadWidth (at.artist, at.score, staff, IsGrace());
    const TBeamSegment* s0 = GetSegment (0);
    int endBar = s0->endBar, endSlot = s0->endSlot;
    // Bar numbers count from 0: in a score of 8 bars, a beam in bar 7 with end bar 1 gives 8 and
    // is cut at its own bar. The segment keeps its stored end.
    if (score != nullptr && bar->m_number + endBar >= score->GetNumBars())
    {
        endBar = 0;
        endSlot = 1023;
    }
    // An up stem stands at the right of its head, hence the added head width; a down stem stays at
    // the left edge.
    l.x1 = bar->SlotToXOffset (staff, s0->startSlot, s0->startHOffset) + (s0->Has (TBeamSegment::kLeftUp) ? (int) W : 0);
    l.x2 = bar->GetSpanX (staff, endBar, endSlot, s0->endHOffset, true) + (s0->Has (TBeamSegment::kRightUp) ? (int) W : 0);
    l.y1 = staff->SPosToY (at.page, m_startSPos, GetStartStaff(), s0->startVOffset);
    l.y2 = staff->SPosToY (at.page, m_endSPos, GetEndStaff(), s0->endVOffset);
    // Both ends are raised to at least one space above the top line of the start staff. Using one
    // limit for both may flatten a sloping line.
    if (track != nullptr && (track->m_staffFlags & CTrack::kStemsOutsideStaff) != 0 && s0->Has (TBeamSegment::kLeftUp))
    {
        const int limit = staff->GetTopLineY (at.page, GetStartStaff()) - (int) staff->GetSpaceSize (at.score, 0);
        l.y1 = std::min (l.y1, limit);
        l.y2 = std::min (l.y2, limit);
    }
    return l;
}

void CBeam::Draw (const TDrawContext& dc)
{
    if (dc.bar == nullptr || dc.staff == nullptr || dc.artist == nullptr)
        return;
    const bool tab = dc.track != nullptr && dc.track->m_trackType == CTrack::kTablature;
    // Tablature tracks show beams only when their rhythms are switched on.
    if (tab && (dc.track->m_staffFlags & CTrack::kTabRhythms) == 0)
        return;
    CTrkBar* const own = dc.trkBar;
    TBeamLine line = CalcEnds (PlaceOf (dc));
    TMeasures m {};
    m.W = HeadWidth (dc.artist, dc.score, dc.staff, IsGrace());
    m.S = dc.staff->PageToPixelsF (dc.score, dc.engraver->stemLineUnits, 0);
    // At small zoom the thickness could fall below a pixel and the beam would vanish.
    m.T = std::max (1.0f, dc.staff->PageToPixelsF (dc.score, dc.engraver->beamLineUnits, 0));
    m.G = dc.staff->PageToPixelsF (dc.score, dc.engraver->beamGapUnits, 0);
    m.space = dc.staff->GetSpaceSize (dc.score, 0);
    const int scale = GetScalePct();
    // A scale of 0 stands for no scaling. Thickness, gap and space shrink or grow with it, while
    // head and stem width stay as measured. The font pushed here is popped at the end under the
    // same condition, so no return may be added between the two.
    if (scale != 0)
    {
        m.T *= (float) scale / 100.0f;
        m.G *= (float) scale / 100.0f;
        m.space *= (float) scale / 100.0f;
        dc.artist->PushFont();
        dc.artist->SetFontSizePercent (scale, dc.staff->GetMusicFontSize (dc.score, 0));
    }
    m.stub = std::min (m.W, m.space);
    // Thin beams get one more pixel of distance: with T 4, space 10 and G 8 the step is 9, with T
    // 6 it stays 8.
    m.step = 2.0f * m.T <= m.space ? m.G + 1.0f : m.G;
    const TBeamSegment* s0 = GetSegment (0);
    bool leftUp = s0->Has (TBeamSegment::kLeftUp);
    bool rightUp = s0->Has (TBeamSegment::kRightUp);
    const bool broken = Has (kBroken);

    // The notes, on copies of their stem state: drawing stores nothing.
    std::vector<TDrawnNote> notes;
    // With kNoStems the list stays empty, and the code below then falls back on the slots stored
    // in the segments.
    if (! Has (kNoStems) && own != nullptr)
    {
        CTrkBar* tb = own;
        const TItemSV sv = GetItemSV();
        // Covers the beam's own bar and the following ones up to the end bar, with at most 256
        // notes collected.
        for (int k = 0; k <= GetEndBar() && tb != nullptr && notes.size() < 256; ++k)
        {
            CBar* bar = tb->m_pScore != nullptr ? tb->m_pScore->GetBar (tb->m_number) : dc.bar;
            for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv) && notes.size() < 256;)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (! Contains (item, own, tb))
                    continue;
                TDrawnNote d { item, tb, k, 0, 0, 0, 0, false, 2, 0 };
                // Later bars are measured as a span from the first bar, so all x values share one
                // origin.
                d.x = (float) (k == 0 ? dc.bar->SlotToX (item->m_slot, dc.staff) : dc.bar->GetSpanX (dc.staff, k, item->m_slot, 0, true));
                if (item->IsRest())
                {
                    // A rest at the beam's start keeps its left edge, while one further on is
                    // extended by its glyph's width so that the beam reaches across it. The index
                    // is capped at 8, the last rest glyph.
                    if (! (k == 0 && item->m_slot == GetSlot()))
                        d.x += dc.artist->GetGlyphWidthF (kFirstRestGlyph + std::min (8, static_cast<CRest*> (item)->GetNoteIndex()));
                }
                else
                {
                    auto* n = static_cast<CNote*> (item);
                    if (n->IsShiftRight())
                        d.x += m.W;
                    d.stemStart = d.farY = n->GetStemAttachY (dc.page, dc.score, *dc.staff, dc.track);
                    if (! tab)
                    {
                        float y = LineYAt (line, d.x);
                        // The line lies above the note, so the stem goes up from the head's right
                        // side. Moving x changes the height on a sloping line, so y is taken again
                        // before the direction is fixed.
                        if (y < (float) d.stemStart)
                        {
                            d.x += m.W;
                            y = LineYAt (line, d.x);
                        }
                        d.up = y < (float) d.stemStart;
                        d.stemEnd = (int) y;
                        // If several heads carry the mark, the last one in the chord decides.
                        for (int h = 0; h < n->GetNumParts(); ++h)
                            if (const CHead* hd = n->GetHead (h); hd->Has (CHead::kOppositeSide))
                                d.farY = dc.staff->SPosToY (dc.page, hd->sPos, hd->GetStaff(), 0);
                    }
                    else
                    {
                        // Tablature takes the direction stored in the note and centres the stem on
                        // the number instead of deriving both from the line.
                        d.up = n->StemIsUp();
                        d.x = d.x + m.W / 2.0f - m.S;
                    }
                    d.stemExtra = (n->m_shapeByte & CRawNote::kStemExtraMask) >> 3;
                }
                if (k == 0 && item->m_slot == GetSlot())
                    d.kind = 0;
                else if (k == GetEndBar() && item->m_slot == GetEndSlot())
                    d.kind = 1;
                notes.push_back (d);
            }
            (void) bar;
            if (tb->IsLast())
                break;
            tb = tb->GetNextTrkBar();
        }
    }
    if (! Has (kIsTremolo) && ! notes.empty())
    {
        // The line now starts and ends at the real stems, including heads shifted right. Tremolo
        // beams keep the ends from CalcEnds, as their strokes need not touch the stems.
        line.x1 = (int) notes.front().x;
        line.x2 = (int) notes.back().x;
    }
    // Stem ends.
    for (size_t i = 0; i < notes.size(); ++i)
    {
        TDrawnNote& d = notes[i];
        if (! d.item->IsNote())
            continue;
        float y;
        // The outer notes use the line's exact ends and also decide leftUp and rightUp, overriding
        // the stored flags. A lone note counts as the first, so rightUp then keeps its stored
        // value, as it does when the last item is a rest.
        if (i == 0)
        {
            y = (float) line.y1;
            leftUp = line.y1 < d.stemStart;
        }
        else if (i == notes.size() - 1)
        {
            y = (float) line.y2;
            rightUp = line.y2 < d.stemStart;
        }
        else
            y = LineYAt (line, d.x);
        const bool inner = i != 0 && i != notes.size() - 1;
        if (d.stemExtra > 0)
        {
            // With 2 extra steps, step 9 and T 4 the stem runs 2 * 9 - 1 + 2 = 19 pixels further.
            const float ext = (float) d.stemExtra * m.step - 1.0f + m.T / 2.0f;
            y += d.up ? -ext : ext;
        }
        // The line's y is the upper edge of the band. A down stem therefore goes through to the
        // lower edge, while an inner up stem stops halfway inside the band so that it does not
        // poke out above.
        if (! d.up)
            y += inner ? m.T - 1.0f : m.T;
        else if (inner)
            y += m.T / 2.0f;
        d.stemEnd = (int) y;
    }
    // Line and stem starts are pushed out together, otherwise the stems would still be drawn
    // inside the staff. This has to follow the loop above, which settles leftUp. For down stems
    // with the bottom line at 200 and a space of 10, nothing starts above 205.
    if (dc.track != nullptr && (dc.track->m_staffFlags & CTrack::kStemsOutsideStaff) != 0)
    {
        const int half = (int) (m.space / 2.0f);
        if (! leftUp)
        {
            const int limit = dc.staff->GetBottomLineY (dc.page, GetStartStaff()) + half;
            line.y1 = std::max (line.y1, limit);
            line.y2 = std::max (line.y2, limit);
            for (auto& d : notes)
            {
                d.stemStart = std::max (d.stemStart, limit);
                d.farY = std::max (d.farY, limit);
            }
        }
        else
        {
            const int limit = dc.staff->GetTopLineY (dc.page, GetStartStaff()) - half;
            line.y1 = std::min (line.y1, limit);
            line.y2 = std::min (line.y2, limit);
            for (auto& d : notes)
            {
                d.stemStart = std::min (d.stemStart, limit);
                d.farY = std::min (d.farY, limit);
            }
        }
    }
    float rangeL = (float) line.x1, rangeR = (float) line.x2;
    // A fractional primary line with at most one note has no second stem to reach, so it becomes a
    // stub one head wide on the side its flag names.
    if (s0->Has (TBeamSegment::kFractional) && notes.size() <= 1)
    {
        if (s0->Has (TBeamSegment::kFractionalLeft))
            rangeL = rangeR - m.W;
        else
            rangeR = rangeL + m.W;
    }

    const bool selected = IsSelected() && ! dc.IsPrinting();
    // voice colours only where the score shows them
    const bool voiceColours = dc.score != nullptr && dc.score->m_bShowVoiceColors;
    // Selection wins over voice colours, and voice colours over the default 0.
    const int colour = selected ? dc.prefs.selectColour : voiceColours ? ColourWith (dc.prefs.voiceColours) : 0;
    dc.artist->SetColorIndex (colour);

    // Stems.
    if (! Has (kNoStems) || Has (kIsTremolo))
        for (size_t i = 0; i < notes.size(); ++i)
        {
            const TDrawnNote& d = notes[i];
            // A broken beam has a gap in the middle, so only its outer notes get stems.
            if (! d.item->IsNote() || (broken && i != 0 && i != notes.size() - 1))
                continue;
            if (! selected)
                dc.artist->SetColorIndex (voiceColours ? d.item->ColourWith (dc.prefs.voiceColours) : 0);
            // Stems without length, or more than a head width outside the drawn line, are left
            // out.
            if (d.stemStart != d.stemEnd && d.x >= rangeL - m.W && d.x <= rangeR + m.W)
                dc.artist->DrawStem (d.stemStart, d.stemEnd, d.stemEnd < d.stemStart, d.x, m.S);
            if (d.farY != d.stemStart)
            {
                // The second stem ends 2 units past stemEnd on the side of the first stem, so no
                // gap shows where the two meet.
                const int overlap = dc.staff->UnitsToScreen (dc.score, 2, 0);
                dc.artist->DrawStem (d.farY, d.stemEnd + (d.up ? overlap : -overlap), d.up, d.x, m.S);
            }
        }
    // The notes may have set their own voice colours, and the lines use the beam's.
    dc.artist->SetColorIndex (colour);

    // A band of one line, whole or broken.
    auto band = [&] (TPoint p1, TPoint p2, float from, float to, bool segLeftUp, int level, bool lf, bool rf) {
        // Draws the stretch from a to b of the line through p1 and p2. The slope always comes from
        // the whole line, so partial lines stay parallel to it.
        auto one = [&] (float a, float b) {
            TPoint q1 = p1, q2 = p2;
            TPoint r1 { (int) a, 0 }, r2 { (int) b, 0 };
            r1.y = YOnLinePts (q1, q2, r1.x);
            r2.y = YOnLinePts (q1, q2, r2.x);
            dc.artist->DrawBeamPath (q1, q2, r1, r2, m.T, segLeftUp, level, m.step, lf, rf);
        };
        if (! broken)
            one (from, to);
        else
        {
            // Each remaining piece is one and a half spaces long: with a space of 10, a range of
            // 100 to 200 is drawn as 100-115 and 185-200. On a short range the pieces are cut at
            // its ends and may overlap.
            const float part = m.space * 3.0f / 2.0f;
            one (from, std::min (to, from + part));
            one (std::max (from, to - part), to);
        }
    };

    // The primary line.
    TPoint p1 { line.x1, line.y1 }, p2 { line.x2, line.y2 };
    if (leftUp)
    {
        // an up stem stands left of its x: the line starts over it
        p1.x -= (int) m.S;
        rangeL -= m.S;
    }
    // A down stem stands to the right of its x, so the line must run one stem width further to
    // cover it.
    if (! rightUp && ! broken)
    {
        p2.x += (int) m.S;
        rangeR += m.S;
    }
    band (p1, p2, rangeL, rangeR, leftUp, 0, false, false);
    if (s0->tuplet != 0 && ! Has (kHideTuplet) && ! broken)
    {
        const float mx = (float) (line.x1 + line.x2) / 2.0f;
        const float y = LineYAt (line, mx);
        // Above the line a small distance is enough; below it the number has to clear the band as
        // well. With a space of 10 it sits 2.5 pixels above or 23 below.
        const float ty = leftUp ? y - (m.space > 7.0f ? m.space / 4.0f : 1.0f) : y + std::max (1.0f, 2.3f * m.space);
        dc.artist->TextCenter (TupletText (s0->tuplet), mx, ty);
    }

    // Further lines.
    for (int i = 1; i < m_numSegments; ++i)
    {
        const TBeamSegment* g = GetSegment (i);
        int startBar = g->startBar, endBar = g->endBar, endSlot = g->endSlot;
        // Same cut as in CalcEnds, needed again because each segment has its own end bar.
        if (dc.score != nullptr && dc.bar->m_number + endBar >= dc.score->GetNumBars())
        {
            endBar = 0;
            endSlot = 1023;
        }
        float xa, xb;
        // Tremolo strokes, and lines without collected notes, are placed by slot and offset. Other
        // lines are tied to the stems of the notes at their ends.
        if (Has (kIsTremolo) || notes.empty())
        {
            xa = (float) dc.bar->GetSpanX (dc.staff, startBar, g->startSlot, g->startHOffset, true) + (g->Has (TBeamSegment::kLeftUp) ? m.W : 0.0f);
            xb = (float) dc.bar->GetSpanX (dc.staff, endBar, endSlot, g->endHOffset, true) + (g->Has (TBeamSegment::kRightUp) ? m.W : 0.0f);
        }
        else
        {
            const TDrawnNote* a = nullptr;
            const TDrawnNote* b = nullptr;
            for (const auto& d : notes)
            {
                // The start takes the first matching note and the end the last one. If either is
                // missing, the line is skipped rather than drawn to a guessed place.
                if (a == nullptr && d.barDelta == startBar && d.item->m_slot == g->startSlot)
                    a = &d;
                if (d.barDelta == endBar && d.item->m_slot == endSlot)
                    b = &d;
            }
            if (a == nullptr || b == nullptr)
                continue;
            xa = a->x;
            xb = b->x;
            // Widens the line to cover the outer edges of its stems. A stub starts and ends on the
            // same note, so xb equals xa and the right side is left alone.
            if (! b->up && xb > xa)
                xb += m.S;
            if (a->up)
                xa -= m.S;
        }
        // A stub hangs on the note at xa: with xa 100 and stub 10 it covers 90-100 to the left or
        // 100-110 to the right.
        if (g->Has (TBeamSegment::kFractional))
        {
            if (g->Has (TBeamSegment::kFractionalLeft))
            {
                xb = xa;
                xa = xb - m.stub;
            }
            else
                xb = xa + m.stub;
        }
        // The primary's ends serve as the base with this line's own offsets added, so equal
        // offsets keep the lines parallel. The distance between lines comes from the level.
        TPoint q1 { p1.x, line.y1 + dc.staff->UnitsToScreen (dc.score, g->startVOffset, 0) };
        TPoint q2 { p2.x, line.y2 + dc.staff->UnitsToScreen (dc.score, g->endVOffset, 0) };
        // The sign tells the side: level 2 gives 1 under up stems and -1 under down stems, and a
        // flipped line is negated to land across the primary line.
        int level = leftUp ? g->GetLevel() - 1 : 1 - g->GetLevel();
        if (g->Has (TBeamSegment::kFlipSide))
            level = -level;
        if (Has (kIsTremolo))
        {
            // free strokes are not clamped to the primary's ends
            q1.x = std::min (q1.x, (int) xa);
            q2.x = std::max (q2.x, (int) xb);
        }
        band (q1, q2, xa, xb, g->Has (TBeamSegment::kLeftUp), level, Has (kLeftFeathered), Has (kRightFeathered));
        if (g->tuplet != 0 && ! Has (kHideTuplet))
        {
            float lastX = xb;
            int counted = 0;
            bool started = false;
            // Finds the last note of the tuplet, from the segment's start until the count is
            // reached or a note of another tuplet follows. The number can thus be centred over the
            // whole group even when the line covers only part of it.
            for (const auto& d : notes)
            {
                if (! started && d.barDelta == startBar && d.item->m_slot == g->startSlot)
                    started = true;
                if (! started)
                    continue;
                const auto* h = static_cast<const CRawHead*> (d.item);
                if (h->m_tupletTop != g->tuplet)
                    break;
                lastX = d.x;
                if (++counted == g->tuplet)
                    break;
            }
            float mx = (xa + lastX + m.space) / 2.0f;
            float y = LineYAt (line, mx);
            if (g->Has (TBeamSegment::kFlipSide))
            {
                int hi = 1;
                for (int c = 1; c < m_numSegments; ++c)
                    if (! GetSegment (c)->Has (TBeamSegment::kFlipSide) && GetSegment (c)->startSlot <= g->startSlot
                        && GetSegment (c)->endSlot >= g->endSlot)
                        hi = std::max (hi, GetSegment (c)->GetLevel());
                // The flipped number must clear the other lines on its way: with the highest
                // unflipped level 3 and step 9 it moves 18 pixels.
                y += (leftUp ? 1.0f : -1.0f) * (float) (hi - 1) * m.step;
            }
            const bool segUp = g->Has (TBeamSegment::kLeftUp);
            const float ty = segUp ? y - (m.space > 7.0f ? m.space / 4.0f : 1.0f) : y + std::max (1.0f, 2.3f * m.space);
            dc.artist->TextCenter (TupletText (g->tuplet), mx, ty);
        }
    }

    // Handles belong to the editing view only, so playback, print, export and page images go
    // without them.
    if (IsSelected() && ! dc.playing && ! dc.IsPrinting() && ! dc.exporting
        && dc.mode != TDrawMode::kPageImage)
    {
        dc.artist->DrawHandle (line.x1, line.y1, 3, true, dc.dragging);
        dc.artist->DrawHandle (line.x2, line.y2, 3, true, dc.dragging);
    }
    dc.artist->SetColorIndex (0);
    if (scale != 0)
        dc.artist->PopFont();
}

// Estimates the area from the primary line without visiting the notes, so stems are not included.
// Half a space is reserved below for each level, up to the highest one used.
TRect CBeam::GetRect (const TItemPlace& at)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return TRect { 0, 0, 0, 0 };
    const TBeamLine l = CalcEnds (at);
    const float space = at.staff->GetSpaceSize (at.score, 0);
    int highest = 1;
    for (int i = 0; i < m_numSegments; ++i)
        highest = std::max (highest, GetSegment (i)->GetLevel());
    int left = std::min (l.x1, l.x2), right = l.x2 + (int) (space / 4.0f);
    int top = std::min (l.y1, l.y2);
    int bottom = std::max (l.y1, l.y2) + highest * (int) (space / 2.0f);
    if (GetSegment (0)->tuplet != 0 && ! Has (kHideTuplet))
    {
        const int my = (l.y1 + l.y2) / 2;
        // The number lies on the stem-up side above the line or well below it, so only one edge of
        // the rectangle grows.
        const int ty = IsLeftUp() ? my - (int) (space / 2.0f) : my + (int) (2.5f * space);
        top = std::min (top, ty - (int) space);
        bottom = std::max (bottom, ty);
    }
    return TRect { left, top, right - left, bottom - top };
}

bool CBeam::IsInRect (const TItemPlace& at, const TRect& r)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return false;
    TBeamLine l = CalcEnds (at);
    const float space = at.staff->GetSpaceSize (at.score, 0);
    // Down-stem ends are lowered by a quarter space, moving the tested line further into the band.
    if (! GetSegment (0)->Has (TBeamSegment::kLeftUp))
        l.y1 += (int) (space / 4.0f);
    if (! GetSegment (0)->Has (TBeamSegment::kRightUp))
        l.y2 += (int) (space / 4.0f);
    auto inside = [&r] (int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; };
    if (inside (l.x1, l.y1) || inside (l.x2, l.y2))
        return true;
    // Testing the ends alone would miss a rectangle lying across the middle, so every pixel column
    // is tried.
    for (int x = std::min (l.x1, l.x2); x <= std::max (l.x1, l.x2); ++x)
        if (inside (x, YOnLine (l.x1, l.y1, l.x2, l.y2, x)))
            return true;
    if (GetSegment (0)->tuplet != 0 && ! Has (kHideTuplet))
    {
        const int mx = (l.x1 + l.x2) / 2;
        int my = (l.y1 + l.y2) / 2;
        if (! IsLeftUp())
            my += (int) (2.25f * space);
        // The number counts as a square two spaces wide, and touching any part of it selects the
        // beam.
        const TRect box { mx - (int) space, my - (int) space, (int) (2 * space), (int) (2 * space) };
        return box.x < r.x + r.w && r.x < box.x + box.w && box.y < r.y + r.h && r.y < box.y + box.h;
    }
    return false;
}

bool CBeam::HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return false;
    TBeamLine l = CalcEnds (at);
    // The catch radius is given in page units, so it grows and shrinks with the zoom.
    const int r = (int) PageToPixels (at.score, 2.0f);
    if ((m_flags2 & kIsTablature) != 0)
    {
        l.x1 -= 2 * r;
        l.x2 -= 2 * r;
    }
    int kind = -1;
    // The handles come before the body, so a click close to an end takes that end. The start wins
    // when both are in reach.
    if (PointsNear (pt, TPoint { l.x1, l.y1 }, r))
        kind = 0;
    else if (PointsNear (pt, TPoint { l.x2, l.y2 }, r))
        kind = 100;
    else if (pt.x > l.x1 && pt.x < l.x2)
    {
        const int y = YOnLine (l.x1, l.y1, l.x2, l.y2, pt.x);
        // Only the thickness of the primary line counts as body, and it needs the engraver
        // settings; without them just the handles react.
        if (at.engraver != nullptr && pt.y >= y && pt.y <= y + at.staff->UnitsToScreen (at.score, at.engraver->beamLineUnits, 0))
            kind = 1;
    }
    if (kind < 0)
        return false;
    // Filled in only on success, so a miss leaves the caller's earlier hit as it was.
    hit.kind = kind;
    hit.part = 0;
    hit.item = this;
    return true;
}


void CBeam::DragBy (TDragInfo& drag)
{
    // From here on dy only tells whether and which way to step; 3 becomes 2. Exact movement uses
    // pixelDY, which is not halved.
    drag.dy = (drag.dy + 1) / 2;
    const int kind = drag.hit.kind;
    const bool option = drag.option;
    const bool shift = drag.shift;
    const bool command = drag.command;
    TBeamSegment* s0 = GetSegment (0);
    const bool isEnd = kind == 0 || kind == 100;

    if (option && isEnd && ! Has (kIsTremolo) && m_numSegments >= 2)
    {
        // feathering: once a drag, and nothing else moves
        if (drag.saved == 0)
        {
            drag.saved = 1;
            const bool start = kind == 0;
            SetBeamFlag (start ? kLeftFeathered : kRightFeathered, ! Has (start ? kLeftFeathered : kRightFeathered));
            // The offsets of all lines at this end are cleared, so the feathered lines start from
            // the plain primary line.
            for (int i = 0; i < m_numSegments; ++i)
                (start ? GetSegment (i)->startVOffset : GetSegment (i)->endVOffset) = 0;
            drag.moved = true;
        }
        return;
    }
    if (Has (kIsTremolo) && drag.dx != 0 && isEnd)
    {
        // In a beam connected to tremolos only the free strokes move, from m_firstSecondary on,
        // unless the command key asks for all of them.
        const int from = (! Has (kConnectedToTremolos) || command) ? 0 : m_firstSecondary;
        for (int i = from; i < m_numSegments; ++i)
        {
            TBeamSegment* g = GetSegment (i);
            int a = g->startHOffset, b = g->endHOffset;
            if (kind == 0)
            {
                a += drag.dx;
                // With the option key the other end mirrors the movement: dx 4 at the start also
                // takes 4 from the end offset.
                if (option)
                    b -= drag.dx;
            }
            else
            {
                b += drag.dx;
                if (option)
                    a -= drag.dx;
            }
            // The start offset never goes below 0 and the end offset never above 0, so a stroke
            // cannot grow beyond its slots.
            g->startHOffset = (int16_t) std::max (a, 0);
            g->endHOffset = (int16_t) std::min (b, 0);
        }
        drag.moved = true;
    }
    if (drag.pixelDY == 0 && drag.dy == 0)
        return;
    drag.moved = true;
    auto moveEnd = [&] (bool start) {
        int16_t& off = start ? s0->startVOffset : s0->endVOffset;
        int8_t& pos = start ? m_startSPos : m_endSPos;
        const int staff = start ? GetStartStaff() : GetEndStaff();
        // With a modifier the end moves in fixed steps of 12 offset units and its staff position
        // stays.
        if (shift || option)
            off = (int16_t) (off + (drag.dy > 0 ? 12 : -12));
        else if (drag.place.staff != nullptr)
        {
            // Goes through pixels: the present position plus the movement is turned back into the
            // nearest staff position and a remaining offset, so both stored values change
            // together.
            const int y = drag.place.staff->SPosToY (drag.place.page, pos, staff, off) + drag.pixelDY;
            int16_t newOff = 0;
            pos = (int8_t) drag.place.staff->YToSPosOffset (drag.place.page, y, staff, &newOff);
            off = newOff;
        }
    };
    // Dragging the body moves both ends, an end handle only its own.
    if (kind == 0 || kind == 1)
        moveEnd (true);
    if (kind == 100 || kind == 1)
        moveEnd (false);
}

void CBeam::EndDrag (TDragInfo& drag)
{
    CStaff* staff = drag.place.staff;
    if (! drag.moved || staff == nullptr)
        return;
    // Measured after the last movement and including the limit for stems outside the staff, so
    // what gets stored is the line as limited there.
    const TBeamLine l = CalcEnds (drag.place);
    TBeamSegment* s0 = GetSegment (0);
    if (l.y1 == l.y2)
    {
        m_startSPos = m_endSPos;
        s0->startVOffset = s0->endVOffset;
    }
    int16_t off = 0;
    // Each end is converted on its own staff, which matters for a beam across staves.
    m_startSPos = (int8_t) staff->YToSPosOffset (drag.place.page, l.y1, GetStartStaff(), &off);
    s0->startVOffset = off;
    m_endSPos = (int8_t) staff->YToSPosOffset (drag.place.page, l.y2, GetEndStaff(), &off);
    s0->endVOffset = off;
    // Comes last, so the area to redraw is taken from the stored result.
    AddUpdateRect (drag.place);
}
