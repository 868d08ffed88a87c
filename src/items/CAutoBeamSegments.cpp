/*
 * Turns a run of beamable items into the line segments of a CBeam and sets stem directions, stem
 * extras, flip sides and tuplet numbers to match. BuildSegments drives the work: it settles stems
 * against the line given by the beam's end points, then goes level by level from 1 to 7 and cuts
 * the items into segments. SetGroup supplies the meter limits for those cuts, and CalcSubdivision
 * supplies the tuplet limits. A finished segment goes through SetSegmentSide if it is not the
 * primary, and through SetFractional if it covers a single item. Progress lives in members such as
 * m_end16, m_end32 and m_subLength, so these must be set before the loops that read them.
 */
#include "items/CAutoBeam.h"
#include "app/Flags.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "app/AppGlobals.h"
#include "items/CBeam.h"
#include "items/CDurationUtil.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "score/ScoreGlobals.h"

namespace
{
// The cast is unchecked, so an item in the run has to be a CRawHead, rests included.
CRawHead* H (CBarItem* i) { return static_cast<CRawHead*> (i); }
// Length from note index and dots alone. The running position in BuildSegments adds up these
// values, not GetDuration().
double Plain (const CRawHead* h) { return gDurationUtil.GetDuration (h->GetNoteIndex(), h->GetNumDots(), 0, 0); }
// Stores v, limited to 0..7, in the three bits at position 3 of m_shapeByte and leaves the other
// bits alone. Items that are not notes are skipped, so callers can loop over a range that contains
// rests.
void SetStemExtra (CBarItem* item, int v)
{
    if (! item->IsNote())
        return;
    auto* n = static_cast<CRawNote*> (item);
    n->m_shapeByte = (uint8_t) ((n->m_shapeByte & ~CRawNote::kStemExtraMask) | ((std::clamp (v, 0, 7) & 7) << 3));
}
} // namespace

// An item without a track bar counts as bar 0.
int CAutoBeam::BarOf (int i) const { return m_trkBars[i] != nullptr ? m_trkBars[i]->m_number : 0; }
// Gives an x that keeps growing across bar lines by adding 1024 per bar after the first item's
// bar: slot 100 one bar later becomes 1124. BuildSegments computes the end of the beam line on the
// same scale.
int CAutoBeam::XOf (int i) const { return m_items[i]->m_slot + 1024 * (BarOf (i) - BarOf (0)); }

// Returns -1 when the run holds only rests or is empty; callers must test for that before using it
// as an index.
int CAutoBeam::FirstNoteIndex() const
{
    for (int i = 0; i < m_count; ++i)
        if (m_items[i]->IsNote())
            return i;
    return -1;
}

// A rest has no stem of its own, so it takes the direction of the first note in the run. Without a
// note the result is false.
bool CAutoBeam::StemUp (int i) const
{
    if (m_items[i]->IsNote())
        return static_cast<const CRawHead*> (m_items[i])->StemIsUp();
    const int f = FirstNoteIndex();
    return f >= 0 && static_cast<const CRawHead*> (m_items[f])->StemIsUp();
}

// Adds in double and truncates once at the end. Seven notes of 68.57 clocks give about 480, while
// cutting them one by one would give 476.
int CAutoBeam::TotalDuration() const
{
    double total = 0;
    for (int i = 0; i < m_count; ++i)
        total += static_cast<const CRawHead*> (m_items[i])->GetDuration();
    return (int) total;
}

// ---- meter groups
void CAutoBeam::SetGroup (int clock)
{
    // Finds the beam group that contains clock by walking the meter's pattern from the start of
    // the bar, then places the 16th and 32nd limits inside that group. Without a bar it falls back
    // on a default meter.
    TMeter meter {};
    if (m_bar != nullptr)
        meter = m_bar->m_meter;
    else
        meter.Init (0, false);
    m_pulse = meter.numPulses > 0 ? meter.barClocks / meter.numPulses : meter.barClocks;
    switch (meter.botNum)
    {
        case 16: m_unitClocks = 120; m_unitLevel = 2; break;
        case 32: m_unitClocks = 60; m_unitLevel = 3; break;
        case 64: m_unitClocks = 30; m_unitLevel = 4; break;
        case 128: m_unitClocks = 15; m_unitLevel = 5; break;
        default: m_unitClocks = 240; m_unitLevel = 1; break;
    }
    // A pattern without a first entry (never stored by this program) groups by the beat.
    const bool byBeat = meter.beamPat[0] == 0;
    // At least one unit, so the walk below moves forward even when the beat is shorter than the
    // unit.
    const int beatUnits = std::max (1, meter.beatClocks / m_unitClocks);
    auto entry = [&] (int i) { return byBeat ? beatUnits : (int) meter.beamPat[i]; };
    m_patternIndex = 0;
    m_patternEntry = entry (0);
    m_groupStart = 0;
    m_firstGroupLength = m_groupEnd = m_patternEntry * m_unitClocks;
    // The pattern has up to four entries and starts over at a zero entry. With entries 3, 2, 0, 0
    // and a unit of 240, the groups are 0-720, 720-1200 and again 1200-1920, so clock 1200 falls
    // in the third. A clock equal to a group's end belongs to the next group.
    while (m_groupEnd <= clock)
    {
        m_patternIndex = (m_patternIndex + 1) % 4;
        if (entry (m_patternIndex) == 0)
            m_patternIndex = 0;
        m_patternEntry = entry (m_patternIndex);
        m_groupStart = m_groupEnd;
        m_groupEnd = m_groupStart + m_patternEntry * m_unitClocks;
    }
    // Without a usable secondary pattern, the limit is simply the end of the group.
    m_length16 = m_firstGroupLength;
    m_end16 = m_groupEnd;
    // The product is tested after the integer division, because a length of zero would keep the
    // loop below from ending.
    if ((meter.flags & TMeter::kBreakSecondary) != 0 && meter.secondaryPat * m_unitClocks / 2 > 0)
    {
        m_length16 = meter.secondaryPat * m_unitClocks / 2;
        m_end16 = m_groupStart + m_length16;
        // Counts from the start of the group, not of the bar. Group start 960, length 480 and
        // clock 1500 give the ends 1440 and then 1920.
        while (m_end16 <= clock)
            m_end16 += m_length16;
    }
    // Same scheme as for the 16ths, but the pattern value is divided by 4.
    m_length32 = m_firstGroupLength;
    m_end32 = m_groupEnd;
    if ((meter.flags & TMeter::kBreakSecondary32) != 0 && meter.secondaryPat32 * m_unitClocks / 4 > 0)
    {
        m_length32 = meter.secondaryPat32 * m_unitClocks / 4;
        m_end32 = m_groupStart + m_length32;
        while (m_end32 <= clock)
            m_end32 += m_length32;
    }
}

// ---- subdivision
int CAutoBeam::CalcSpan() const
{
    // Returns a length that is doubled until it covers the whole run; 0 means an empty run or no
    // usable length. CalcSubdivision compares it with the shortest note.
    if (m_count == 0)
        return 0;
    double shortest = 1e9;
    int tuplet = 0;
    for (int i = 0; i < m_count; ++i)
    {
        const auto* h = static_cast<const CRawHead*> (m_items[i]);
        shortest = std::min (shortest, h->GetDuration());
        if (tuplet == 0)
            tuplet = h->m_tupletTop;
    }
    bool allSame = true;
    for (int i = 0; i < m_count; ++i)
        allSame = allSame && static_cast<const CRawHead*> (m_items[i])->GetDuration() == shortest;
    // Mixed values start from twice the shortest. Durations 240, 120, 120 start at 240 and double
    // once to reach the total of 480.
    if (! allSame)
        shortest *= 2;
    int span = (int) (tuplet != 0 ? shortest * tuplet : shortest);
    const int total = TotalDuration();
    // Doubling zero would never reach the total, so this return also protects the loop below.
    if (span <= 0)
        return 0;
    while (span < total)
        span *= 2;
    return span;
}

// Chooses how many parts the secondary lines fall into and derives m_subLength from it. A nonzero
// m_firstSecondary is kept, so a value already on the beam survives, including one stored by an
// earlier call. The run must not be empty.
void CAutoBeam::CalcSubdivision (CBeam* beam)
{
    m_span = CalcSpan();
    if (beam->m_firstSecondary == 0)
    {
        beam->m_firstSecondary = 1;
        const auto* first = static_cast<const CRawHead*> (m_items[0]);
        int tuplet = 0;
        double shortest = 1e9;
        for (int i = 0; i < m_count; ++i)
        {
            const auto* h = static_cast<const CRawHead*> (m_items[i]);
            shortest = std::min (shortest, h->GetDuration());
            if (tuplet == 0)
                tuplet = h->m_tupletTop;
        }
        (void) first;
        // Splits in two when the tuplet run spans six of its shortest notes and two equal values
        // begin at the middle. Six notes of 80 clocks under a 3 give a span of 480; the first
        // later item on a multiple of 240 is item 3, and item 4 has the same value, so
        // m_firstSecondary becomes 2.
        if (tuplet != 0 && m_count > tuplet && m_span == (int) (6 * shortest) && m_span / 2 > 0)
            for (int i = 1; i < m_count; ++i)
                if (m_items[i]->m_clock % (m_span / 2) == 0)
                {
                    if (i < m_count - 1 && H (m_items[i + 1])->GetNoteIndex() == H (m_items[i])->GetNoteIndex())
                        beam->m_firstSecondary = 2;
                    break;
                }
    }
    // The added 1 absorbs a total that was truncated just below its true value: 479 and 480 both
    // give 240 when divided by 2.
    m_subLength = (TotalDuration() + 1) / std::max (1, (int) beam->m_firstSecondary);
}

// ---- segments
void CAutoBeam::SetFractional (TBeamSegment* seg, int index)
{
    // Picks the direction of a one-item line. It must stay inside the beam, so the first item
    // points right and the last one left.
    const CRawHead* h = H (m_items[index]);
    bool left;
    if (index == 0)
        left = false;
    else if (index == m_count - 1)
        left = true;
    else if (h->m_tupletTop == 0)
    {
        // Outside tuplets, an item on a multiple of twice its undotted value points right,
        // otherwise left. With a value of 120 clocks, clock 240 points right and clock 360 points
        // left.
        const int twice = 2 * gDurationUtil.GetClocks (h->GetNoteIndex());
        left = twice > 0 && h->m_clock % twice != 0;
    }
    else
        left = ! (m_subLength != 0 && h->m_clock % m_subLength == 0);
    seg->Set (TBeamSegment::kFractional, true);
    seg->Set (TBeamSegment::kFractionalLeft, left);
}

// Decides which side of the primary line a secondary segment lies on and how far out. The start
// and end of the segment must already be stored, earlier segments must be final because their
// levels and sides are read, and the run must hold at least one note.
void CAutoBeam::SetSegmentSide (CBeam* beam, int si, int first, int last)
{
    TBeamSegment* seg = beam->GetSegment (si);
    const TBeamSegment* prim = beam->GetSegment (0);
    const int firstNote = FirstNoteIndex();
    const bool firstUp = StemUp (firstNote);
    int level = seg->GetLevel();
    auto isNote = [&] (int k) { return m_items[k]->IsNote(); };
    // The first note defines the normal side; a note whose stem goes the other way is flipped.
    // Rests are never flipped.
    auto flipped = [&] (int k) { return isNote (k) && StemUp (k) != firstUp; };

    int flips = 0;
    for (int k = first; k <= last; ++k)
    {
        if (flipped (k))
            SetStemExtra (m_items[k], level - 1);
        if (k != 0 && flipped (k))
            ++flips;
    }
    // Earlier segments that contain this one.
    int hiNormal = 0;
    auto containing = [&] (const TBeamSegment* c) {
        const bool startsBefore = c->startBar < seg->startBar || (c->startBar == seg->startBar && c->startSlot <= seg->startSlot);
        const bool endsAfter = c->endBar > seg->endBar || (c->endBar == seg->endBar && c->endSlot >= seg->startSlot);
        return startsBefore && endsAfter;
    };
    // Moves the level one past the outermost earlier segment found on the chosen side, so that two
    // lines do not share a place.
    auto raiseAbove = [&] (bool flippedOnes) {
        for (int c = 0; c < si; ++c)
        {
            const TBeamSegment* o = beam->GetSegment (c);
            if (containing (o) && o->Has (TBeamSegment::kFlipSide) == flippedOnes)
                level = std::max (level, o->GetLevel() + 1);
        }
    };
    for (int c = 0; c < si; ++c)
    {
        const TBeamSegment* o = beam->GetSegment (c);
        if (containing (o) && ! o->Has (TBeamSegment::kFlipSide))
            hiNormal = std::max (hiNormal, o->GetLevel());
    }
    const bool startsAtPrimary = seg->startBar == prim->startBar && seg->startSlot == prim->startSlot;
    if (startsAtPrimary || flips < 2)
    {
        // Trailing rests are passed over so that a real note decides the side at the right end.
        int lastNonRest = last;
        while (lastNonRest > first && m_items[lastNonRest]->IsRest())
            --lastNonRest;
        const bool keep = ! flipped (first) && ! flipped (lastNonRest);
        // The segment stays on the normal side if neither end is flipped, or if it touches neither
        // end of the beam.
        if (keep || (first != 0 && last != m_count - 1))
            raiseAbove (false);
        else
        {
            // The other side numbers its lines afresh from 2, so the level reached on the normal
            // side is dropped before raiseAbove looks at flipped segments only.
            seg->Set (TBeamSegment::kFlipSide, true);
            level = 2;
            raiseAbove (true);
            // Runs after raiseAbove because unflipped notes take the final level. With hiNormal 1
            // and no earlier flipped line, flipped notes get 0 and the others 2.
            for (int k = first; k <= last; ++k)
                SetStemExtra (m_items[k], flipped (k) ? std::max (1, hiNormal) - 1 : level);
        }
    }
    else
    {
        const bool second = m_count > 1 && flipped (1);
        if (second || flipped (last))
        {
            seg->Set (TBeamSegment::kFlipSide, true);
            level = 2;
            raiseAbove (true);
            for (int k = first; k <= last; ++k)
                SetStemExtra (m_items[k], hiNormal > 0 ? hiNormal - 1 : 0);
        }
    }
    seg->SetLevel (std::min (level, 7));
}

// Rebuilds the segments of the beam and returns their number. Returns -1 if the run has no note or
// there is no room for a segment, and 0 if no item carries a line; in both cases the beam is
// marked deleted. The primary segment's ends and offsets and the beam's end positions must be
// filled in beforehand, since stems are derived from them.
int CAutoBeam::BuildSegments (CBeam* beam, int maxSegments)
{
    maxSegments = std::min (maxSegments, (int) CBeam::kMaxSegments);
    const int firstNote = FirstNoteIndex();
    if (firstNote < 0 || maxSegments < 1)
    {
        beam->m_flags |= CBarItem::kDeleted;
        return -1;
    }
    // SetBar is called for other bars on the way, so the current track bar is remembered and put
    // back at the end.
    CTrkBar* const own = m_trkBar;

    // 1. Stems from the beam line. On one staff positions are compared directly; across
    // staves through the screen.
    {
        const TBeamSegment* s0 = beam->GetSegment (0);
        // A single head on another staff is enough to make direct comparison of positions invalid.
        bool oneStaff = beam->GetStartStaff() == beam->GetEndStaff();
        for (int i = 0; i < m_count && oneStaff; ++i)
            if (m_items[i]->IsNote())
            {
                auto* n = static_cast<CRawNote*> (m_items[i]);
                for (int k = 0; k < n->GetNumParts(); ++k)
                    oneStaff = oneStaff && n->GetHead (k)->GetStaff() == beam->GetStartStaff();
            }
        // the beam's staves are its track bar's
        const TRecordChain chain = m_trkBar != nullptr ? ChainOf (*m_trkBar) : TRecordChain {};
        const CStaff* const on = chain.staff;
        const bool screen = ! oneStaff && on != nullptr;
        auto Y = [&] (int sPos, int staff, int vOffset) -> double {
            if (screen)
                return on->SPosToY (chain.page, sPos, staff, vOffset);
            // Y grows downwards: a higher position gives a smaller value, and each staff lies 4000
            // below the one before. A beam across staves also ends up here when no staff is found.
            return -50.0 * sPos + vOffset + 4000.0 * staff;
        };
        const double x1 = s0->startSlot;
        const double x2 = s0->endSlot + 1024.0 * s0->endBar;
        const double y1 = Y (beam->m_startSPos, beam->GetStartStaff(), s0->startVOffset);
        const double y2 = Y (beam->m_endSPos, beam->GetEndStaff(), s0->endVOffset);
        for (int i = 0; i < m_count; ++i)
        {
            CRawHead* h = H (m_items[i]);
            h->SetBeamed (true);
            h->SetTremoloBeam (m_tremolo > 0);
            if (! h->IsNote())
                continue;
            auto* n = static_cast<CRawNote*> (h);
            if (n->GetNumParts() == 0)
                continue;
            const double x = XOf (i);
            // Linear interpolation between the ends; equal x values would divide by zero, so y1 is
            // used. From y -200 at x 100 to y 0 at x 300, a note at x 200 gets -100.
            const double lineY = x2 == x1 ? y1 : y1 + (y2 - y1) * (x - x1) / (x2 - x1);
            int top = 0;
            for (int k = 1; k < n->GetNumParts(); ++k)
                if (n->GetHead (k)->sPos > n->GetHead (top)->sPos || n->GetHead (k)->GetStaff() < n->GetHead (top)->GetStaff())
                    top = k;
            const CHead* th = n->GetHead (top);
            // The stem points up when the line passes above the chosen head, that is, has the
            // smaller y.
            const bool up = lineY < Y (th->sPos, th->GetStaff(), 0);
            bool changed = up != n->StemIsUp();
            n->SetStemUp (up);
            // Clears what an earlier build left; SetSegmentSide fills in new values later.
            SetStemExtra (n, 0);
            if (! n->IsRhythmic())
                for (int k = 0; k < n->GetNumParts(); ++k)
                {
                    CHead* hd = n->GetHead (k);
                    const double hy = Y (hd->sPos, hd->GetStaff(), 0);
                    const bool beyond = up ? hy < lineY : hy > lineY;
                    changed = changed || beyond != hd->Has (CHead::kOppositeSide);
                    hd->Set (CHead::kOppositeSide, beyond);
                }
            // Heads are laid out again only if the stem direction or a head's side really changed.
            if (changed)
                n->RedoHeads();
        }
    }
    // Grace and tremolo beams skip this, so they work with the m_firstSecondary already on the
    // beam.
    if (! beam->IsGrace() && m_tremolo == 0)
        CalcSubdivision (beam);
    const int fs = beam->m_firstSecondary;
    const bool breaks16 = m_bar != nullptr && (m_bar->m_meter.flags & TMeter::kBreakSecondary) != 0;
    const bool breaks32 = m_bar != nullptr && (m_bar->m_meter.flags & TMeter::kBreakSecondary32) != 0;
    const TItemSV sv = beam->GetItemSV();

    int nSeg = 0;
    int pending = 0;
    bool full = false;
    for (int level = 1; level <= 7 && ! full; ++level)
    {
        double accum = 0;
        int i = 0;
        while (i < m_count && Beams (H (m_items[i])) < level)
            accum += Plain (H (m_items[i++]));
        // If no item reaches this level, none reaches a higher one either, so the search is over.
        if (i >= m_count)
            break;
        int curBar = BarOf (i);
        if (m_trkBars[i] != m_trkBar)
            SetBar (m_trkBars[i]);
        // Each level starts again from its first item, so the limits moved along by the previous
        // level have to be computed anew.
        SetGroup (m_items[i]->m_clock);
        if (m_length16 > 0)
            accum = std::fmod (accum, (double) m_length16);
        // Pushes the limits past clock. An item exactly on a limit moves it on, so the check
        // against m_end16 must come before this call.
        auto advance = [&] (int clock) {
            if (breaks16 && m_length16 > 0)
                while (m_end16 <= clock)
                    m_end16 += m_length16;
            if (breaks32 && m_length32 > 0)
                while (m_end32 <= clock)
                    m_end32 += m_length32;
        };
        // Groups depend on the bar's meter and on clocks within the bar, so both are reloaded when
        // the run enters another bar.
        auto enterBar = [&] (int k) {
            if (BarOf (k) != curBar)
            {
                curBar = BarOf (k);
                SetBar (m_trkBars[k]);
                SetGroup (m_items[k]->m_clock);
            }
        };
        while (i < m_count)
        {
            enterBar (i);
            CRawHead* S = H (m_items[i]);
            if (Beams (S) < level)
            {
                accum += Plain (S);
                advance (S->m_clock);
                ++i;
                continue;
            }
            if (nSeg >= maxSegments)
            {
                full = true; // no room for more lines: the beam keeps the levels it has
                break;
            }
            TBeamSegment* seg = beam->GetSegment (nSeg);
            // The primary is not cleared, because it holds the end offsets entered before the
            // build. For a tremolo, segments the beam already had also keep their remaining
            // fields.
            if (nSeg > 0 && m_tremolo == 0)
                std::memset (seg, 0, sizeof (TBeamSegment));
            if (nSeg >= beam->m_numSegments && m_tremolo > 0)
                std::memset (seg, 0, sizeof (TBeamSegment));
            seg->flags = 0;
            seg->tuplet = 0;
            seg->SetLevel (level);
            seg->Set (TBeamSegment::kLeftUp, StemUp (i));
            seg->startSlot = S->m_slot;
            seg->startBar = (uint8_t) (BarOf (i) - BarOf (0));
            // the pending tuplet number
            if (! S->HasTuplet())
                pending = S->m_tupletTop;
            else if (m_trkBars[i]->FindTuplet (S, false) == nullptr)
            {
                S->SetValueFlag (CRawHead::kTuplet, false);
                pending = S->m_tupletTop;
            }
            accum += Plain (S);
            advance (S->m_clock);

            int runStart = i;
            bool boundary = false;
            // Advances j to the first item that no longer belongs to the segment. A break leaves
            // that item for the next segment, which starts at j.
            int j = i + 1;
            for (; j < m_count; ++j)
            {
                enterBar (j);
                CRawHead* J = H (m_items[j]);
                const CRawHead* P = H (m_items[j - 1]);
                const double dur = J->GetDuration();
                if (J->IsNote() && Beams (J) < level)
                    break;
                // With a secondary break pattern in force, only the primary line may cross a bar
                // line.
                if (level >= 2 && BarOf (j) != BarOf (i) && (breaks16 || breaks32))
                    break;
                // A rest is kept inside the line only if the next note after it also carries this
                // level; otherwise the line would end over a rest.
                if (J->IsRest() && (nSeg > 0 || m_bBeatBound))
                {
                    int k = j + 1;
                    while (k < m_count && ! m_items[k]->IsNote())
                        ++k;
                    if (k >= m_count || Beams (H (m_items[k])) < level)
                        break;
                }
                if (level >= 2 && J->IsRest() && J->GetNumFlags() < level)
                    break;
                if (level >= 2 && J->IsNote() && Beams (J) <= level && dur > 0 && J->m_tupletTop == 0 && j < m_count - 1
                    && J->m_clock % (int) (2 * dur) == 0)
                {
                    // A short note on an even position followed by its dotted partner starts its
                    // own segment rather than joining the notes before it. Note index 6 before a
                    // once-dotted index 5 matches, since 5 + 1 = 6.
                    const CRawHead* N = H (m_items[j + 1]);
                    if (N->GetNumDots() > 0 && N->GetNoteIndex() + N->GetNumDots() == J->GetNoteIndex())
                        break;
                }
                bool added = false;
                if (nSeg > 0)
                {
                    const bool grace = J->IsGrace();
                    if (J->m_tupletTop != 0 && ! grace && fs <= 1)
                    {
                        bool share = true;
                        for (int k = j + 1; k < m_count && share; ++k)
                        {
                            const CRawHead* K = H (m_items[k]);
                            share = K->m_tupletTop == J->m_tupletTop && K->m_tupletBot == J->m_tupletBot
                                    && K->GetNoteIndex() == J->GetNoteIndex();
                        }
                        if (share)
                        {
                            // When the remaining notes are alike, the cut follows from the clock
                            // alone. Nine notes of 80 clocks under a 3 give a period of 240, so
                            // the first line covers items 0 to 2 and stops at clock 240. A run of
                            // exactly two tuplets doubles the period.
                            int period = (int) (dur * J->m_tupletTop);
                            if (m_count == 2 * J->m_tupletTop)
                                period *= 2;
                            int k = j + 1;
                            while (k < m_count && ! (period > 0 && m_items[k]->m_clock % period == 0))
                                ++k;
                            j = k;
                            break;
                        }
                    }
                    if (! grace && J->m_tupletTop != P->m_tupletTop)
                    {
                        const bool both = Beams (J) <= level && Beams (P) <= level;
                        // A new ratio restarts the count of notes in the tuplet, even when the
                        // line itself goes on because one neighbour has more lines.
                        runStart = j;
                        if (both)
                        {
                            boundary = true;
                            break;
                        }
                    }
                    if (J->m_tupletTop != 0 && ! grace)
                    {
                        if (J->GetNoteIndex() != P->GetNoteIndex() && Beams (J) <= level && Beams (P) <= level)
                        {
                            boundary = true;
                            break;
                        }
                        // A full tuplet of equal values has passed and J opens the next: with a 3
                        // and runStart 0, that is j = 3. The last item is exempt, as it would be
                        // left alone.
                        if (j - runStart == J->m_tupletTop && j < m_count - 1 && J->m_tupletTop % 3 == 0)
                        {
                            bool same = true;
                            for (int k = runStart; k <= j && same; ++k)
                                same = H (m_items[k])->GetNoteIndex() == J->GetNoteIndex();
                            if (same)
                            {
                                boundary = true;
                                break;
                            }
                        }
                        if (breaks16 && m_length16 > 0 && accum >= m_length16)
                        {
                            accum = std::fmod (accum, (double) m_length16);
                            break;
                        }
                        if (breaks32 && nSeg >= 2 && m_length32 > 0 && accum >= m_length32)
                            break;
                        // Added here because the checks below may leave the loop; the flag keeps
                        // the end of the loop from adding J again.
                        accum += Plain (J);
                        added = true;
                        if (m_subLength != 0 && fs != 0 && (J->m_tupletTop % 2 == 0 || J->m_tupletTop % 3 == 0)
                            && J->m_clock % m_subLength == 0)
                        {
                            boundary = true;
                            break;
                        }
                        // For 3 in the time of 2 with a written value of 120 clocks, this is 2 *
                        // 120 * 2 = 480.
                        const int period = J->m_tupletBot * gDurationUtil.GetClocks (J->GetNoteIndex()) * 2;
                        if (j > runStart && period > 0 && J->m_clock % period == 0)
                            break;
                    }
                    else
                    {
                        // Counts items from the start of the beam, not of the segment: with 4,
                        // cuts fall before items 4 and 8.
                        if (fs > 1 && j % fs == 0)
                            break;
                        if (breaks16 && J->m_clock >= m_end16)
                            break;
                        // The finer limit applies from the third line on, so the second line runs
                        // through it.
                        if (level >= 3 && breaks32 && J->m_clock >= m_end32)
                            break;
                    }
                }
                if (! added)
                    accum += Plain (J);
                advance (J->m_clock);
            }
            const int last = j - 1;

            // End of the segment.
            seg->endSlot = m_items[last]->m_slot;
            seg->endBar = (uint8_t) (BarOf (last) - BarOf (0));
            for (int k = i; k <= last; ++k)
                if (BarOf (k) > BarOf (0))
                    H (m_items[k])->SetValueFlag (CRawHead::kCrossBeam, true);
            // Needs the end stored just above, and may change the segment's level.
            if (nSeg > 0)
                SetSegmentSide (beam, nSeg, i, last);
            if (last == i)
            {
                SetFractional (seg, i);
                seg->Set (TBeamSegment::kLeftUp, StemUp (i));
                seg->Set (TBeamSegment::kRightUp, StemUp (i));
            }
            else
            {
                seg->Set (TBeamSegment::kRightUp, m_items[last]->IsRest() ? true : StemUp (last));
                // A trailing rest is cut off by moving the end back to the last item that is not a
                // rest. If only the first item remains, the line becomes fractional.
                if (m_items[last]->IsRest() && (m_bBeatBound || (last - i + 1 > 2 && last + 1 != m_count - 1)))
                {
                    int k = last;
                    while (k > i && m_items[k]->IsRest())
                        --k;
                    seg->endSlot = m_items[k]->m_slot;
                    seg->endBar = (uint8_t) (BarOf (k) - BarOf (0));
                    if (k == i)
                        SetFractional (seg, i);
                }
            }

            // Tuplet numbers.
            TBeamSegment* prim = beam->GetSegment (0);
            // Read again because SetSegmentSide may have moved the segment to another level.
            const int segLevel = seg->GetLevel();
            // The start already belongs to a tuplet object, so the beam shows a number only if
            // none is found at that slot.
            if (segLevel == 2 && S->HasTuplet() && S->m_tupletTop != 0)
            {
                if (m_trkBars[i]->FindTupletAtSlot (S->m_slot, sv) == nullptr)
                    seg->tuplet = S->m_tupletTop;
            }
            else if (pending > 0 && ! S->HasTuplet() && S->m_tupletTop >= pending)
            {
                if (Beams (S) == segLevel && (nSeg == 0 || prim->tuplet == 0) && ! m_bUserSubdivision)
                    seg->tuplet = (uint8_t) pending;
                else if (segLevel == 2 && boundary)
                {
                    // Two tuplets under one primary each get their own number. For six notes of 80
                    // clocks under 3:2, the primary first receives the 3; the second level then
                    // breaks at item 3 with fs 2, so the 3 moves to that line and the primary is
                    // cleared, which lets the following line take its own 3.
                    if (fs % 3 != 0 && fs == S->m_tupletBot)
                    {
                        seg->tuplet = (uint8_t) pending;
                        prim->tuplet = 0;
                    }
                    else
                        prim->tuplet = (uint8_t) pending;
                }
                else if ((Beams (S) == segLevel && prim->tuplet == 0) || nSeg == 0)
                    seg->tuplet = (uint8_t) pending;
            }
            ++nSeg;
            i = j;
        }
    }

    // Reached only when no item has even one line. No bar was switched in that case, so there is
    // nothing to restore.
    if (nSeg == 0)
    {
        beam->m_numSegments = 1;
        beam->m_flags |= CBarItem::kDeleted;
        return 0;
    }
    beam->SetBeamFlag (CBeam::kBeatBound, m_bBeatBound);
    beam->SetBeamFlag (CBeam::kIsTremolo, m_tremolo > 0);
    beam->m_numSegments = (uint8_t) nSeg;
    // Comes after the segment count is stored, so the length is computed from the finished beam.
    beam->SetLength (beam->CalcLength());
    int lastNote = m_count - 1;
    while (lastNote > 0 && ! m_items[lastNote]->IsNote())
        --lastNote;
    // The primary may end on a rest, for which the loop set a fixed direction; the last real note
    // replaces it.
    beam->GetSegment (0)->Set (TBeamSegment::kRightUp, StemUp (lastNote));
    beam->m_slot = beam->GetSegment (0)->startSlot;

    // Calls RedoHeads once per stretch of items in the same track bar, through the first item of
    // that stretch.
    CTrkBar* done = nullptr;
    for (int i = 0; i < m_count; ++i)
        if (m_trkBars[i] != done)
        {
            done = m_trkBars[i];
            m_items[i]->RedoHeads();
        }
    if (own != nullptr)
        SetBar (own);
    return nSeg;
}
