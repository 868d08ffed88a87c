/*
 * Works out the horizontal layout of one system: the room for clefs, keys and meters, the
 * measures' positions and widths, and the way back from a view x to a measure or slot.
 * UpdateGeometry sets the line's origin and width, lays out the staves and calls Justify, which
 * measures the start symbols, spreads the measures and then has the items placed. The results are
 * stored on the line and its CBar objects, and the lookups below read them, so they are valid only
 * after Justify has run. Widths are page units, many scaled by m_maxSpacing as a percentage.
 */
#include "score/CLine.h"
#include <algorithm>
#include "app/TEngraverSettings.h"
#include "drawing/MeasureGraphics.h"
#include "layout/PlaceSystem.h"
#include "items/CPitchUtil.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TScoreCursor.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
// Scales a length. Without a score the value is returned as it is.
int Screen (const CLine& l, int v) { return l.m_pScore != nullptr ? (int) l.m_pScore->PageToScreen ((float) v) : v; }

// Converts a position, which also needs the page's origin. Without a page it is scaled like a
// length.
int ScreenX (const CLine& l, int x)
{
    CPage* p = l.GetPage();
    return p != nullptr ? p->PageXToScreen (x) : Screen (l, x);
}

// The texts that stand in a row with the notes: syllables, words and chord names.
bool IsRowText (const CScoreItem* i)
{
    // Being attached to a measure is tested before the cast to CBarItem, because an item of
    // another kind has no such part to read.
    if (! i->IsLive() || (i->IsBarAttached() && static_cast<const CBarItem*> (i)->IsHidden()))
        return false;
    return i->IsLyric() || i->IsExpression() || i->IsText() || i->IsGuitarFrame();
}

// Searches every track of the measure and stops at the first live syllable. FitSqueezedCharts uses
// it to decide whether a narrow measure deserves a new chart.
bool HoldsSyllables (CScore& score, const CBar& bar)
{
    for (int t = 0; t < score.GetNumTracks(); ++t)
        if (CTrkBar* tb = score.GetTrkBar (t, bar.m_number))
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
                if (it->IsLive())
                    return true;
    return false;
}

// One text as PlaceShortLast compares it: its box in view pixels, with the measure and slot that
// tell which width must grow to move it.
struct TRowText
{
    TRect r;
    int bar = 0;  // index in the system
    int slot = 0; // where it stands in its measure
};

// Measures spaced evenly: an even share narrower than a measure's least width (its notes and
// syllables measured) would print its syllables over each other. Such a measure takes its least
// width and the others share what is left in proportion to their even shares; where even the
// least widths do not fit, each takes its least width, squeezed alike later.
void KeepLeastWidths (const TLayoutContext& lc, CScore& score, int firstBar, std::vector<float>& widths, int spacing)
{
    const size_t n = widths.size();
    std::vector<float> least (n, 0.0f);
    float total = 0.0f, leastSum = 0.0f;
    bool narrow = false;
    for (size_t i = 0; i < n; ++i)
    {
        const CBar* b = score.GetBar (firstBar + (int) i);
        // Hidden measures and those with no share keep a least width of 0, so they can neither
        // trigger the correction nor be fixed by it.
        if (b != nullptr && ! b->IsHidden() && widths[i] > 0.0f)
            least[i] = (float) b->GetMinWidth (lc) * (float) spacing / 100.0f;
        total += widths[i];
        leastSum += least[i];
        narrow = narrow || least[i] > widths[i];
    }
    if (! narrow)
        return;
    if (leastSum >= total)
    {
        for (size_t i = 0; i < n; ++i)
            if (widths[i] > 0.0f)
                widths[i] = least[i];
        return;
    }
    std::vector<uint8_t> fixed (n, 0);
    // Fixing a measure takes room from the others, which may push another below its least width,
    // hence the repetition. A pass that does not finish fixes at least one measure, so n + 1
    // passes are enough.
    for (size_t pass = 0; pass <= n; ++pass)
    {
        float fixedSum = 0.0f, freeSum = 0.0f;
        for (size_t i = 0; i < n; ++i)
            if (fixed[i] != 0)
                fixedSum += least[i];
            else
                freeSum += widths[i];
        // Example: shares 100, 100, 100 with least widths 160, 50, 80. The first pass fixes the
        // first measure; then (300 - 160) / 200 = 0.7 gives 70, too little for the third. With
        // both fixed, 60 / 100 = 0.6 leaves 60 for the second, and the total is still 300.
        const float scale = freeSum > 0.0f ? (total - fixedSum) / freeSum : 0.0f;
        bool more = false;
        for (size_t i = 0; i < n; ++i)
            if (fixed[i] == 0 && widths[i] > 0.0f && widths[i] * scale < least[i])
            {
                fixed[i] = 1;
                more = true;
            }
        if (! more)
        {
            for (size_t i = 0; i < n; ++i)
                widths[i] = fixed[i] != 0 ? least[i] : widths[i] * scale;
            return;
        }
    }
}
} // namespace

// Finds the widest clef and key and whether a meter is shown, then builds the start gap, the
// widths and the indent from them. Everything is summed at 100 percent and scaled near the end, so
// the engraver's gaps must not be scaled earlier.
void CLine::CalcStartSymbols (const TLayoutContext& lc)
{
    const TEngraverSettings& e = Engraver();
    m_clefWidth = 0;
    m_maxKeyAccidentals = 0;
    m_bHasClef = m_bHasMeter = m_bHasKey = 0;
    // one walk over the staves: every justification of a system of a wide score starts here
    const int count = m_pStaves != nullptr ? std::min (m_numStaves, m_pStaves->size()) : 0;
    const CStaff* staves = count > 0 ? m_pStaves->GetData() : nullptr;
    int widestClef = 0;
    int lastKey = 0, lastKeyAccidentals = gPitchUtil.GetNumAccidentals (0); // most staves share a key
    for (int i = 0; i < count; ++i)
    {
        const CStaff& s = staves[i];
        // A staff that shows a key still does not widen the column when bit 9 is set or its clef
        // is 13. For the others the largest number of accidentals counts, as the staves share one
        // column.
        if ((s.m_flags & CStaff::kShowKeySig) != 0 && (s.m_flags & (1 << 9)) == 0 && s.m_clefs[0] != 13)
        {
            if (s.m_key != lastKey)
            {
                lastKey = s.m_key;
                lastKeyAccidentals = gPitchUtil.GetNumAccidentals (lastKey);
            }
            m_maxKeyAccidentals = std::max (m_maxKeyAccidentals, lastKeyAccidentals);
        }
        if ((s.m_flags & CStaff::kShowMeter) != 0)
            m_bHasMeter = 1;
        if ((s.m_flags & CStaff::kShowClef) != 0)
        {
            m_bHasClef = 1;
            const int clef = s.m_clefs[0]; // GetClef (0)
            // Clefs 11 and 12 need 100 units, the others 275. The widest decides for the whole
            // system, so the keys and meters line up from staff to staff.
            widestClef = std::max (widestClef, (clef == 11 || clef == 12) ? 100 : 275);
        }
    }
    if (m_bHasClef)
    {
        // the gap after the clefs is the same for every staff
        const int gap = (m_maxKeyAccidentals > 0 || m_bHasMeter) ? e.clefToOther : e.clefToNote;
        m_clefWidth = std::max (0, widestClef + gap);
    }
    m_startGap = m_bHasClef ? e.barToClef : 0;
    const CBar* first = GetFirstBar();
    if (m_maxKeyAccidentals > 0)
    {
        m_bHasKey = 1;
        // Each accidental takes 97 units, so three take 291 before the gap. The gap depends on
        // what follows: a meter or a special left barline, or the notes.
        m_keyWidth = m_maxKeyAccidentals * 97 + ((m_bHasMeter || (first != nullptr && first->GetLeftType() != 0)) ? e.keyToOther : e.keyToNote);
    }
    else
        m_keyWidth = 0;
    m_meterWidth = (m_bHasMeter && first != nullptr) ? first->GetMeterWidth (lc) + e.meterToOther : 0;
    // The indent is summed before the start gap may change below. The barToOther gap set there
    // therefore moves the key and meter but is not part of the indent.
    m_indent = m_startGap + m_clefWidth + m_keyWidth + m_meterWidth;
    if (! m_bHasClef && m_startGap == 0 && (m_clefWidth != 0 || m_keyWidth != 0 || m_meterWidth != 0))
        m_startGap = e.barToOther;
    const int sp = m_maxSpacing;
    // m_maxSpacing is a percentage: a clef width of 375 at 120 becomes 450.
    m_clefWidth = MulDiv (m_clefWidth, sp, 100);
    m_indent = MulDiv (m_indent, sp, 100);
    m_meterWidth = MulDiv (m_meterWidth, sp, 100);
    m_keyWidth = MulDiv (m_keyWidth, sp, 100);
    m_startGap = MulDiv (m_startGap, sp, 100);
    // Taken off after the scaling, so it is not affected by the spacing. With no start symbols the
    // indent can become negative.
    if (first != nullptr && first->GetLeftType() == 0)
        m_indent -= e.barToOther;
}

// Runs in two passes. The first collects the width each measure asks for, the second spreads them
// over the room left between the indent and the end gap. A short last system skips the stretching,
// and charts and items are settled last.
void CLine::Justify (const TLayoutContext& lc)
{
    CalcStartSymbols (lc);
    if (m_pScore == nullptr || m_numBars <= 0)
        return;
    CScore* score = m_pScore;
    const bool evenly = ! score->IsScrollMode() && score->IsBarsEvenly();
    std::vector<float> widths ((size_t) m_numBars, 0.0f);
    float sum = 0.0f;
    for (int i = 0; i < m_numBars; ++i)
    {
        CBar* b = score->GetBar (m_firstBar + i);
        if (b == nullptr)
            break;
        if (evenly)
        {
            if (b->IsHidden())
                continue;
            // Hidden measures are counted in the divisor but get no share. The later scaling to
            // the available width gives their part to the others.
            float w = (float) (m_width - m_indent) / (float) m_numBars;
            const int lt = b->GetLeftType(), rt = b->GetRightType();
            // These barline types take 100 units more on their side, so the notes of such a
            // measure keep about the same room as elsewhere.
            if (lt == 2 || lt == 7 || lt == 8 || lt == 9)
                w += 100.0f;
            if (rt == 3 || rt == 8 || rt == 10)
                w += 100.0f;
            b->m_width = (int) w;
            widths[(size_t) i] = w;
            sum += w;
        }
        else
        {
            // kept for the second pass: each asks the next measure for its courtesy width,
            // which looks through every track
            widths[(size_t) i] = (float) (b->IsHidden() ? 16 : b->GetMinWidth (lc));
            sum += widths[(size_t) i];
        }
    }
    if (evenly)
    {
        KeepLeastWidths (lc, *score, m_firstBar, widths, m_maxSpacing);
        sum = 0.0f;
        for (const float w : widths)
            sum += w;
    }
    else
        sum = sum * (float) m_maxSpacing / 100.0f;
    // The shares below are divided by sum, so a system without any width stops here and keeps its
    // old measures.
    if (sum == 0.0f)
        return;

    int courtesy = 0;
    CBar* lastBar = score->GetBar (m_firstBar + m_numBars - 1);
    // A courtesy signature at the end announces a change on the next system, so its width is kept
    // free at the right edge. The last system has nothing to announce.
    if (lastBar != nullptr && (lastBar->m_flags & CBar::kHasWarning) != 0 && ! IsLast())
        courtesy = GetNextCourtesyWidth (lc);
    const int endGap = MulDiv (courtesy + m_rightEdgeGap, m_maxSpacing, 100);
    int x = m_xPos + m_indent;
    const int avail = m_width - m_indent - endGap;
    // A short last system (fewer measures than the one above) is not stretched to the page's
    // width: its measures take the room their notes, syllables and words need, and the system
    // ends where its music ends. Only its own measures decide, so a relayout in any order (an
    // undo) gives the same widths.
    const bool wasRagged = m_bRagged != 0;
    const CLine* above = IsLast() && m_number > 0 ? score->GetLine (m_number - 1) : nullptr;
    std::vector<float> own;
    if (! evenly && above != nullptr && m_numBars < above->m_numBars && ! score->IsScrollMode())
    {
        own.resize ((size_t) m_numBars, 0.0f);
        for (int i = 0; i < m_numBars; ++i)
            own[(size_t) i] = (float) MulDiv ((int) widths[(size_t) i], m_maxSpacing, 100);
        // The limit is three quarters of the available width. A system that needs more is
        // justified like the rest, which the cleared vector signals.
        if (! PlaceShortLast (lc, own, 0.75f * (float) avail))
            own.clear();
    }
    const bool ragged = ! own.empty();
    int total = 0;
    CBar* lastShown = nullptr;
    for (int i = 0; i < m_numBars; ++i)
    {
        CBar* b = score->GetBar (m_firstBar + i);
        if (b == nullptr)
            break;
        if (b->IsHidden())
        {
            // A hidden measure sits at the current x without advancing it, so the next shown one
            // starts at the same place.
            b->m_xPos = x;
            b->m_width = 16;
            b->CalcMargins (lc);
            continue;
        }
        const float w = evenly ? widths[(size_t) i] : (float) MulDiv ((int) widths[(size_t) i], m_maxSpacing, 100);
        // Measures are stretched or squeezed in proportion. Widths 300 and 500 with 1600 available
        // and sum 800 become 600 and 1000.
        const float nw = ragged ? own[(size_t) i] : w * (float) avail / sum;
        b->m_xPos = x;
        b->m_width = (int) nw;
        x += (int) nw;
        total += (int) w;
        lastShown = b;
    }
    // a placed system flush with the margin (no name column, m_xPos 0) is overfull as well
    m_bOverfull = (m_width > 0 && total > avail + m_maxSpacing) ? 1 : 0;
    if (lastShown == nullptr)
        lastShown = GetFirstBar();
    // Cutting each width to an integer loses fractions. The last shown measure takes up the
    // difference, so the system ends exactly at its right edge.
    if (lastShown != nullptr && ! ragged)
        lastShown->m_width = m_xPos + m_width - endGap - lastShown->m_xPos;
    m_bRagged = ragged ? 1 : 0;
    if (ragged || wasRagged)
    {
        const int staffWidth = GetStaffWidth();
        for (int i = 0; i < m_numStaves; ++i)
            if (CStaff* st = GetStaff (i))
                st->SetXAndWidth (m_xPos, staffWidth);
    }
    if (lastBar != nullptr && lastBar->IsHidden())
    {
        // a short last system ends where its music ends: the hidden measures of a
        // multi-measure rest stand at that end, not at the page's margin
        int hx = (ragged && lastShown != nullptr ? lastShown->m_xPos + lastShown->m_width : m_xPos + m_width - endGap) - 1;
        // Hidden measures at the end are stacked backwards, one unit wide and one unit apart. The
        // walk stops at the first shown measure and never moves the system's first one.
        for (int i = m_numBars - 1; i > 0; --i)
        {
            CBar* b = score->GetBar (m_firstBar + i);
            if (b == nullptr || ! b->IsHidden())
                break;
            b->m_xPos = hx--;
            b->m_width = 1;
        }
    }
    // Must come before PlaceSystem: a rebuilt chart changes where the notes stand, and items
    // placed earlier would keep to the old positions.
    FitSqueezedCharts (lc);
    // the items placed against what the measures now hold
    PlaceSystem (*this, lc);
}

// Rebuilds the beat charts of measures that got less room than their chart wants, and restores
// normal charts once the room is back. m_fitted tells which charts were built for a tight width.
void CLine::FitSqueezedCharts (const TLayoutContext& lc)
{
    CScore* score = m_pScore;
    const int sp = std::max (1, m_maxSpacing);
    for (int i = 0; i < m_numBars; ++i)
    {
        CBar* b = score->GetBar (m_firstBar + i);
        if (b == nullptr || b->IsHidden() || (b->m_flags & CBar::kLocked) != 0)
            continue;
        // the room its notes get, in the units of its chart
        const int content = (int) ((int64_t) b->m_width * 100 / sp) - b->m_leftGap - b->m_rightGap;
        // A measure 900 wide at spacing 150 has 600 chart units; less gaps of 50 and 50 that
        // leaves 500, so a chart of 640 is squeezed. A result of zero or less does not count.
        const bool squeezed = content > 0 && content < b->m_bcWidth;
        // A squeezed measure without syllables keeps its chart unless that chart was fitted
        // before. One already fitted is built again, since its room may have changed.
        if (squeezed && (b->m_fitted != 0 || HoldsSyllables (*score, *b)))
            b->BuildBeatChart (lc, true, content);
        else if (! squeezed && b->m_fitted != 0)
            b->BuildBeatChart (lc, true);
    }
}

// The width the staff lines are drawn to. It is the line's full width unless the system is ragged;
// then the lines end after the last measure plus the right edge gap.
int CLine::GetStaffWidth() const
{
    if (m_bRagged == 0 || m_pScore == nullptr || m_numBars <= 0)
        return m_width;
    const CBar* last = m_pScore->GetBar (m_firstBar + m_numBars - 1);
    if (last == nullptr)
        return m_width;
    // The measures' positions include m_xPos, so it is taken off to get a width. A result that is
    // not positive, or not below the full width, is replaced by the full width.
    const int right = last->m_xPos + last->m_width - m_xPos + m_rightEdgeGap;
    return right > 0 && right < m_width ? right : m_width;
}

// Widens the measures until their row texts no longer run into each other. widths holds the
// starting widths and returns the result; false means that the system reaches limit and should be
// justified instead. The measures are moved during the trials, and Justify sets them again
// afterwards.
bool CLine::PlaceShortLast (const TLayoutContext& lc, std::vector<float>& widths, float limit)
{
    CScore* score = m_pScore;
    if (score == nullptr || (int) widths.size() < m_numBars)
        return false;
    // texts are measured in their fonts
    TMeasuring measuring (lc.artist);
    // Overlaps are found in pixels but widths are page units. A long stretch is converted to keep
    // the rounding small: 1600 units shown as 200 pixels make 8 units per pixel.
    const float unitsPerPixel = 1600.0f / std::max (1.0f, score->PageToScreen (1600.0f));
    std::vector<TRowText> texts;
    std::vector<float> grow;
    // Each pass places the measures, measures their texts and widens where needed. Widening one
    // measure shifts the later ones, so the texts must be measured again; eight passes bound the
    // work.
    for (int pass = 0; pass < 8; ++pass)
    {
        float total = 0.0f;
        int x = m_xPos + m_indent;
        for (int i = 0; i < m_numBars; ++i)
        {
            CBar* b = score->GetBar (m_firstBar + i);
            if (b == nullptr)
                return false;
            b->m_xPos = x;
            if (b->IsHidden())
            {
                b->m_width = 16;
                b->CalcMargins (lc);
                continue;
            }
            b->m_width = (int) widths[(size_t) i];
            x += b->m_width;
            total += widths[(size_t) i];
        }
        if (total >= limit)
            return false;
        // Without an artist texts cannot be measured, so the widths stand as they were given.
        if (lc.artist == nullptr)
            return true;
        texts.clear();
        for (int i = 0; i < m_numBars; ++i)
            for (int t = 0; t < score->GetNumTracks(); ++t)
            {
                CTrkBar* tb = score->GetTrkBar (t, m_firstBar + i);
                if (tb == nullptr || ! IsStaffVisible (t))
                    continue;
                const TItemPlace at = PlaceOf (ChainOf (*tb), lc.artist);
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                    if (IsRowText (it))
                        if (const TRect r = it->GetRect (at); r.w > 0 && r.h > 0)
                            texts.push_back ({ r, i, static_cast<CBarItem*> (it)->m_slot });
            }
        // Sorted by left edge, the inner loop can stop at the first text that starts beyond the
        // current one's end plus the gap.
        std::sort (texts.begin(), texts.end(), [] (const TRowText& a, const TRowText& b) { return a.r.x < b.r.x; });
        const CStaff* staff = GetStaff (std::max (0, GetFirstVisibleStaff()));
        // a word space: half a space read as words run together ("powersuspended-")
        const int gap = staff != nullptr ? std::max (1, staff->UnitsToScreen (m_pScore, 100, 0)) : 1;
        grow.assign ((size_t) m_numBars, 0.0f);
        bool wider = false;
        // the share of a widening of measure m that moves a text at slot s of it
        const auto moved = [] (int slot) { return std::max (1.0f / 16.0f, 1.0f - (float) slot / 1024.0f); };
        for (size_t a = 0; a < texts.size(); ++a)
        {
            const TRowText& p = texts[a];
            for (size_t b = a + 1; b < texts.size() && texts[b].r.x < p.r.x + p.r.w + gap; ++b)
            {
                const TRowText& q = texts[b];
                // The height two boxes share. Up to a quarter of the lower box still counts as
                // separate rows: with heights 20 and 16 they must share more than 4 pixels to
                // collide.
                const int shared = std::min (p.r.y + p.r.h, q.r.y + q.r.h) - std::max (p.r.y, q.r.y);
                if (shared <= std::min (p.r.h, q.r.h) / 4)
                    continue; // one above the other
                const float over = (float) (p.r.x + p.r.w + gap - q.r.x) * unitsPerPixel;
                float need = 0.0f;
                // A widening moves a text just by its share. If p stands at slot 512, half the
                // growth reaches the next measure's text, so an overlap of 40 needs 80. Within one
                // measure, slots 256 and 512 move apart by a quarter of the growth, so 40 needs
                // 160.
                if (q.bar > p.bar)
                    need = over / moved (p.slot);
                else if (q.bar == p.bar && q.slot - p.slot >= 16)
                    need = over * 1024.0f / (float) (q.slot - p.slot);
                else
                    continue; // at one place: no width parts them
                const int m = std::min (p.bar, q.bar);
                // The largest need is kept and not the sum, because one widening of the measure
                // helps all the collisions in it.
                grow[(size_t) m] = std::max (grow[(size_t) m], need);
                wider = true;
            }
        }
        // the last measure holds what its texts reach to
        if (CBar* last = score->GetBar (m_firstBar + m_numBars - 1); last != nullptr && ! last->IsHidden())
            for (const TRowText& p : texts)
                if (p.bar == m_numBars - 1 && p.r.x + p.r.w > last->GetRight())
                {
                    // A text past the last barline has no neighbour to collide with, so its
                    // overhang is treated like an overlap and widens the last measure.
                    const float over = (float) (p.r.x + p.r.w - last->GetRight()) * unitsPerPixel;
                    grow.back() = std::max (grow.back(), over / moved (p.slot));
                    wider = true;
                }
        if (! wider)
            return true;
        // Rounding up matters because the widths are cut to integers when placed; a fraction alone
        // might move nothing in the next pass.
        for (int i = 0; i < m_numBars; ++i)
            widths[(size_t) i] += std::ceil (grow[(size_t) i]);
    }
    // After eight passes the last widths are accepted even if some texts still touch. These widths
    // have not been checked against limit again.
    return true;
}

// Gives up with false when a chart cannot be built. Measures before that one already have their
// new charts and widths, and the system has not been justified.
bool CLine::Respace (const TLayoutContext& lc, bool bRedraw, bool bCharts)
{
    if (m_pScore == nullptr)
        return true;
    for (int i = 0; i < m_numBars; ++i)
    {
        CBar* b = m_pScore->GetBar (m_firstBar + i);
        if (b == nullptr)
            break;
        if (bCharts && ! b->BuildBeatChart (lc, true))
            return false;
        // The chart's natural width replaces a width set by the user, so respacing discards manual
        // changes even when bCharts is false.
        b->m_userWidth = b->m_bcWidth;
    }
    Justify (lc);
    (void) bRedraw; // repainting is the page view's
    return true;
}

void CLine::UpdateGeometry (const TLayoutContext& lc)
{
    if (m_pScore == nullptr || m_pScore->IsScrollMode())
        return;
    // The left end is the name column plus the user's offset. The width then runs to the printable
    // edge less the end offset, so moving the start to the right shortens the system.
    m_xPos = m_nameColumn + m_hOffset;
    CPage* page = GetPage();
    const int printable = page != nullptr ? page->GetPrintableWidth() : m_pScore->GetPrintableWidth (false);
    m_width = printable - m_xPos - m_endHOffset;
    // the start symbols are measured by Justify, after the staves give the spacing
    LayoutStaves();
    Justify (lc);
}

int CLine::GetNextCourtesyWidth (const TLayoutContext& lc) const
{
    if (m_pScore == nullptr || IsLast())
        return 0;
    CLine* next = m_pScore->GetLine (m_number + 1);
    // A missing next line, or one that turns out to be this line, counts as having no courtesy
    // signature.
    if (next == nullptr || next == this)
        return 0;
    CBar* b = next->GetFirstBar();
    return b != nullptr ? b->GetCourtesyWidth (lc) : 0;
}

// Takes the first shown measure whose right edge lies beyond pt[0]. A point left of the system
// therefore gives its first shown measure, a point past the end its last measure, hidden or not.
int CLine::XToBarNumber (const int* pt) const
{
    for (int i = 0; i < m_numBars; ++i)
    {
        CBar* b = m_pScore != nullptr ? m_pScore->GetBar (m_firstBar + i) : nullptr;
        if (b != nullptr && ! b->IsHidden() && b->GetRight() > pt[0])
            return m_firstBar + i;
    }
    return m_firstBar + m_numBars - 1;
}

// Fills the cursor from a view x. The caller must have set m_track and m_itemSV, which are read
// here; if no measure is shown, rec stays unchanged.
void CLine::XToPosition (const int* pt, TScoreCursor* rec) const
{
    if (m_pScore == nullptr || m_numBars <= 0)
        return;
    CBar* found = nullptr;
    for (int i = 0; i < m_numBars; ++i)
    {
        CBar* b = m_pScore->GetBar (m_firstBar + i);
        if (b == nullptr || b->IsHidden())
            continue;
        // Remembered before the edge is tested, so a point past the last barline lands in the last
        // shown measure.
        found = b;
        if (b->GetRight() > pt[0])
            break;
    }
    if (found == nullptr)
        return;
    rec->m_pBar = found;
    rec->m_bar = found->m_number;
    rec->m_pTrkBar = m_pScore->GetTrkBar (rec->m_track, found->m_number);
    rec->m_pStaff = GetStaff (rec->m_track);
    // The order counts from here on: the slot needs the staff, the clock needs the slot and the
    // beat needs the clock. A measure has slots 0 to 1023, so a point outside it is clamped to its
    // ends.
    rec->m_slot = std::clamp (found->XToSlot (pt[0], false, rec->m_pStaff), 0, 1023);
    rec->m_clock = rec->m_pTrkBar != nullptr ? (double) rec->m_pTrkBar->SlotToClock (rec->m_itemSV, rec->m_slot, true) : 0.0;
    const int beat = found->GetBeatClocks();
    // Beats count from 0: clock 1000 with 480 clocks to the beat gives 2. A beat length of zero or
    // less gives beat 0 and avoids the division.
    rec->m_beat = beat > 0 ? (int) (rec->m_clock / beat) : 0;
    rec->m_hOffset = found->XToHOffset (pt[0], rec->m_slot, nullptr, rec->m_pStaff);
}

int CLine::GetLeft() const { return ScreenX (*this, m_xPos); }
int CLine::GetRight() const { return ScreenX (*this, m_xPos + m_width); }
int CLine::GetStavesLeft() const { return ScreenX (*this, m_xPos + m_indent); }
int CLine::GetScreenWidth() const { return Screen (*this, m_width); }
// A spacing not yet set, or negative, counts as 100 so that callers do not get a zero margin.
int CLine::GetScreenMaxSpacing() const { return Screen (*this, m_maxSpacing > 0 ? m_maxSpacing : 100); }

TRect CLine::GetRect() const
{
    const int top = GetTopY(), bottom = GetBottomY();
    // A system whose top and bottom coincide gets a height of 8, so its rectangle is not empty.
    return TRect { GetLeft(), top, GetScreenWidth(), bottom == top ? 8 : bottom - top };
}

namespace
{
// With no staff visible the last staff stands in. On a line without staves the result is -1, and
// the callers test the staff they get for it.
int LastShownTrack (const CLine& line)
{
    const int last = line.GetLastVisibleStaff();
    return last >= 0 ? last : line.m_numStaves - 1;
}
} // namespace

// Gives the lower edge from the last shown staff alone, without measuring its items. Without a
// staff it is the line's base y.
int CLine::GetBottomExtent() const
{
    const CStaff* s = GetStaff (LastShownTrack (*this));
    return s == nullptr ? m_baseY : s->GetBottomUnits();
}

// The more exact form: it measures the items of the last shown staff in view pixels and turns the
// bottom back into page units. Without a page or staff it falls back to the form above.
int CLine::GetBottomExtent (const TLayoutContext& lc) const
{
    const int track = LastShownTrack (*this);
    const CPage* page = GetPage();
    if (GetStaff (track) == nullptr || page == nullptr)
        return GetBottomExtent();
    std::vector<TRect> rects;
    int top = 0, bottom = 0;
    // collecting only reads the items; it needs the record chain, which it restores
    const_cast<CLine*> (this)->CollectStaffRects (lc, track, &rects, &top, &bottom);
    return page->ScreenYToPage (bottom);
}

