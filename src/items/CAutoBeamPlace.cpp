/*
 * Works out where a beam stands: two staff positions for its ends plus fine vertical offsets in
 * segment 0. PlaceBeam decides whether stems may turn, then hands the collected items to
 * PlaceCrossStaff when heads lie on different staves, or to PlaceSlant otherwise. PlaceSlant may
 * turn stems, so the beam's staves and stem flags are stored after it returns. The routines share
 * m_items and m_count, which must already hold the beam's notes, and m_bAutoStems, which PlaceBeam
 * sets for PlaceSlant to read.
 */
#include "items/CAutoBeam.h"
#include <algorithm>
#include <cstdlib>
#include <vector>
#include "app/AppGlobals.h"
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"
#include "score/TVoiceRange.h"

namespace
{
// Staff of the note's last head, or the note's own staff when that head is missing.
int LastHeadStaff (const CRawNote* n)
{
    const CHead* h = n->GetHead (n->GetNumParts() - 1);
    return h != nullptr ? h->GetStaff() : n->GetStaff();
}
// Picks the last head for an up stem and head 0 for a down stem, so the answer changes when the
// stem turns. Falls back to the note's own staff without a head.
int StemSideStaff (const CRawNote* n)
{
    const CHead* h = n->GetHead (n->StemIsUp() ? n->GetNumParts() - 1 : 0);
    return h != nullptr ? h->GetStaff() : n->GetStaff();
}

struct TSlantTable
{
    int d;
    int even[2];
    int odd[2];
};
} // namespace

// Expects the items to be collected already and the beam to have its segment 0, which receives the
// offsets and the stem flags. Positions go through plain ints and are narrowed at the end.
void CAutoBeam::PlaceBeam (CBeam* beam, CRawNote* first, CRawNote* last, bool fresh)
{
    beam->SetStaff (first->GetStaff());
    // Provisional values from the present stem directions; they are replaced by the last heads'
    // staves once placement is done.
    beam->SetStartStaff (StemSideStaff (first));
    beam->SetEndStaff (StemSideStaff (last));

    // Without a track bar the staff counts as having one voice, so that alone does not block
    // automatic stems.
    int voices = 1;
    if (m_trkBar != nullptr)
    {
        TVoiceRange ranges;
        voices = m_trkBar->GetVoiceRanges (first->GetStaff(), &ranges, false);
    }
    // the beam stands in its track bar's records
    const TRecordChain chain = m_trkBar != nullptr ? ChainOf (*m_trkBar) : TRecordChain {};
    const bool autoTrack = chain.track == nullptr || chain.track->IsStemAuto (first->GetVoice());
    // Stems may turn when the edit does not keep them, the staff has a single voice, the beam is
    // fresh and the track, if known, leaves this voice's stems automatic. Must be set before
    // PlaceSlant, which otherwise takes the first note's direction for the whole beam.
    m_bAutoStems = ! m_bKeepStems && voices < 2 && fresh && autoTrack;

    bool cross = false;
    const CHead* h0 = first->GetHead (0);
    const int firstStaff = h0 != nullptr ? h0->GetStaff() : 0;
    // Compares each head with the staff of the first note's head 0, so a single chord spread over
    // two staves is enough to make the beam cross.
    for (int i = 0; i < m_count && ! cross; ++i)
        if (m_items[i]->IsNote())
        {
            auto* n = static_cast<CRawNote*> (m_items[i]);
            for (int k = 0; k < n->GetNumParts(); ++k)
                cross = cross || n->GetHead (k)->GetStaff() != firstStaff;
        }
    // These zeros are what the beam gets when PlaceSlant returns early because it found no
    // positions to work with.
    int startPos = 0, endPos = 0;
    TBeamSegment* s0 = beam->GetSegment (0);
    if (cross && chain.staff != nullptr)
        PlaceCrossStaff (chain.page, *chain.staff, first, last, &startPos, &endPos, &s0->startVOffset, &s0->endVOffset);
    else
        PlaceSlant (chain.track, chain.staff, beam, first, last, &startPos, &endPos);

    beam->SetStartStaff (LastHeadStaff (first));
    beam->SetEndStaff (LastHeadStaff (last));
    // Read after placement, since PlaceSlant may have turned the stems; flags taken earlier could
    // contradict the notes.
    s0->Set (TBeamSegment::kLeftUp, first->StemIsUp());
    s0->Set (TBeamSegment::kRightUp, last->StemIsUp());
    // The beam stores each end in a signed byte, so a position of 140 is held at 127 instead of
    // wrapping to a negative one.
    beam->m_startSPos = (int8_t) std::clamp (startPos, -128, 127);
    beam->m_endSPos = (int8_t) std::clamp (endPos, -128, 127);
}

// Puts the beam at one page height, halfway between the outermost heads, and converts that height
// to a position on each end's staff. Stems are not turned here; the notes are just marked as
// beamed, and rests are passed over.
void CAutoBeam::PlaceCrossStaff (const CPage* page, const CStaff& staff, CRawNote* first, CRawNote* last, int* startPos, int* endPos,
                                 int16_t* startVOffset, int16_t* endVOffset)
{
    int top = 0, bottom = 0;
    bool haveTop = false, haveBottom = false;
    for (int i = 0; i < m_count; ++i)
    {
        if (! m_items[i]->IsNote())
            continue;
        auto* n = static_cast<CRawNote*> (m_items[i]);
        n->SetBeamed (true);
        for (int k = 0; k < n->GetNumParts(); ++k)
        {
            const CHead* h = n->GetHead (k);
            const int y = staff.SPosToY (page, h->sPos, h->GetStaff(), 0);
            // Staff 0 contributes its smallest y and the other staves together their largest, so
            // the two values span the heads from outside. The have flags let the first head set
            // the value, as 0 is a possible y.
            if (h->GetStaff() == 0)
            {
                top = haveTop ? std::min (top, y) : y;
                haveTop = true;
            }
            else
            {
                bottom = haveBottom ? std::max (bottom, y) : y;
                haveBottom = true;
            }
        }
    }
    // With heads on one side alone, both limits become equal and the midpoint is that same y.
    if (! haveTop)
        top = bottom;
    if (! haveBottom)
        bottom = top;
    // For example, a top of 100 and a bottom of 300 give 200. Both ends use this y; their
    // positions can still differ because each is measured on its own staff, with the remainder
    // going to the offset.
    const int mid = (top + bottom) / 2;
    const int s1 = LastHeadStaff (first), s2 = LastHeadStaff (last);
    *startPos = staff.YToSPosOffset (page, mid, s1, startVOffset);
    *endPos = staff.YToSPosOffset (page, mid, s2, endVOffset);
    // Both cases need the last note off staff 0, so its staff decides: 0 to 1 and 1 to 1 shift
    // both ends by 2, while 1 to 0 leaves them alone.
    if ((s1 != 0 && s2 != 0) || (s1 == 0 && s2 != 0))
    {
        *startPos += 2;
        *endPos += 2;
    }
}

// Runs numbered steps that build on each other: scan, direction, trial positions, flat test, slant
// table, clearance and final corrections. Tablature and flat beams skip from the scan to the
// corrections, and slanted grace beams leave before them. Null track means type 0 and no flat-beam
// option.
void CAutoBeam::PlaceSlant (const CTrack* track, const CStaff* staff, CBeam* beam, CRawNote* first, CRawNote* last, int* startPos,
                            int* endPos)
{
    const int trackType = track != nullptr ? track->m_trackType : 0;
    TBeamSegment* s0 = beam->GetSegment (0);
    const bool grace = beam->IsGrace() || first->IsGrace();
    const int firstBar = m_count > 0 ? BarOf (0) : 0;
    // Each measure after the first item's adds 1024, so x keeps growing across a bar line: slot
    // 100 in the next measure becomes 1124. The clearance step interpolates along this scale.
    auto xOf = [&] (int i) { return m_items[i]->m_slot + 1024 * (BarOf (i) - firstBar); };

    // 1. Scan.
    CRawNote* hiNote = nullptr;
    CRawNote* loNote = nullptr;
    CRawNote* innerHiNote = nullptr;
    CRawNote* innerLoNote = nullptr;
    int hi = -32767, lo = 32767, innerHi = -32767, innerLo = 32767, innerHiX = 0, innerLoX = 0;
    int numNotes = 0, above = 0, below = 0;
    bool shortValues = false;
    std::vector<CRawNote*> notes;
    for (int i = 0; i < m_count; ++i)
    {
        // Rests are marked as beamed too, before they are skipped; the positions below come from
        // notes alone.
        static_cast<CRawHead*> (m_items[i])->SetBeamed (true);
        if (! m_items[i]->IsNote())
            continue;
        auto* n = static_cast<CRawNote*> (m_items[i]);
        notes.push_back (n);
        const int t = n->GetTopSPos(), b = n->GetBottomSPos();
        // Strict comparisons keep the earliest note when several share the extreme.
        if (t > hi)
        {
            hi = t;
            hiNote = n;
        }
        if (b < lo)
        {
            lo = b;
            loNote = n;
        }
        // Inner means neither the first nor the last collected item, rests included in the count.
        // These extremes serve the clearance step.
        if (i != 0 && i != m_count - 1)
        {
            if (t > innerHi)
            {
                innerHi = t;
                innerHiNote = n;
                innerHiX = xOf (i);
            }
            if (b < innerLo)
            {
                innerLo = b;
                innerLoNote = n;
                innerLoX = xOf (i);
            }
        }
        ++numNotes;
        // A chord reaching across position 0 counts on both sides, and a note exactly at 0 on
        // neither, so the two sums need not add up to numNotes.
        above += t > 0 ? 1 : 0;
        below += b < 0 ? 1 : 0;
        shortValues = shortValues || n->GetNoteIndex() >= 6;
    }
    s0->startVOffset = 0;
    s0->endVOffset = 0;
    // notes without heads have no positions to place a beam by
    if (numNotes == 0 || hiNote == nullptr || loNote == nullptr)
        return;

    const bool flatTrack = track != nullptr && (track->m_staffFlags & CTrack::kDrawFlatBeams) != 0;
    bool up;
    int start, end;
    // Stays 0 for tablature and flat beams; otherwise the flat test sets it to the first note's
    // position. The scaling step compares against it in either case.
    int r1 = 0;
    bool slanted = false; // the ends differed when the slant table ran

    // Gives all the beam's notes one direction. Heads are redone just for notes that actually
    // turn, after the new direction is set.
    auto setDirection = [&] (bool wantUp) {
        for (CRawNote* n : notes)
            if (n->StemIsUp() != wantUp)
            {
                n->SetStemUp (wantUp);
                n->RedoHeads();
            }
    };

    if (trackType == CTrack::kTablature)
    {
        // tablature: flat, where the stems end outside the strings, on their side
        up = first->StemIsUp();
        setDirection (up);
        start = end = track->GetTabStemEndSPos (up);
    }
    else if (first->IsRhythmic() || flatTrack)
    {
        // 2. Flat placement.
        up = first->StemIsUp();
        // A beam starting with a grace note has its stems up, except during the Flip repair, where
        // the reversed direction has to survive.
        if (first->IsGrace() && ! m_bFlipping)
            up = true;
        setDirection (up);
        if (first->IsRhythmic())
            start = up ? 7 : -6;
        else
            start = up ? hiNote->GetTopSPos() + 7 : loNote->GetBottomSPos() - 6;
        end = start;
    }
    else
    {
        // 3. Direction.
        if (! m_bAutoStems)
            up = first->StemIsUp();
        else if (hi == lo)
            up = hi < 0;
        else if (numNotes < 3)
            up = std::abs (hi) < std::abs (lo);
        else if (below * 2 < above)
            up = false;
        else if (below > above * 2)
            up = true;
        else if (std::abs (hi) == std::abs (lo))
            up = below > above; // extremes as far either side: the side most notes lie on
        else
            up = std::abs (hi) < std::abs (lo);
        if (first->IsGrace() && ! m_bFlipping)
            up = true;
        setDirection (up);

        // 4. Stem lengths.
        auto stemLen = [trackType, staff] (CRawNote* n) {
            int s = n->GetStemHeight (staff, trackType, false);
            if (n->GetScalePct() != 0 && n->GetScalePct() < 100 && ! n->IsGrace())
                s += 2;
            return s;
        };
        const int sl1 = stemLen (first), sl2 = stemLen (last);

        // 5. First positions.
        if (! up)
        {
            start = first->GetTopSPos() + 1 - sl1 / 2;
            end = last->GetTopSPos() + 1 - sl2 / 2;
        }
        else
        {
            start = first->GetBottomSPos() + sl1 / 2;
            end = last->GetBottomSPos() + sl2 / 2;
        }

        // 6. Flat test.
        int r2, q1 = first->GetTopSPos(), q2 = last->GetTopSPos();
        if (! up)
        {
            r1 = first->GetTopSPos();
            r2 = last->GetTopSPos();
        }
        else
        {
            r1 = first->GetBottomSPos();
            r2 = last->GetBottomSPos();
        }
        bool flat = up ? q1 == q2 : r1 == r2;
        // Up to four notes: level when the ends stay short of the extreme on the beam's side.
        // Stems up with tops 1, 4, 2 is flat, because the middle note sticks out towards the beam.
        if (! flat && numNotes < 5)
            flat = up ? (q1 < hi && q2 < hi) : (lo < r1 && lo < r2);
        // The span of the beam being placed (not of whichever beam was subdivided last).
        if (! flat && numNotes >= 4 && r1 != r2 && CalcSpan() != 0)
        {
            auto posOf = [&] (int k) { return notes[(size_t) k]->GetSPos (staff, trackType); };
            const int n = numNotes;
            if (lo < r1 && r1 < hi && lo < r2 && r2 < hi)
                flat = true;
            else if (posOf (n - 2) == r1 && posOf (n - 1) == posOf (1))
                flat = true;
            else
            {
                const int a = up ? q1 : r1, b = up ? q2 : r2;
                const bool beyond = up ? (q1 < hi || q2 < hi) : (lo < r1 || lo < r2);
                const int extreme = up ? hi : lo;
                // An inner note repeats the position of an end while neither end reaches the
                // extreme on the beam's side.
                for (int k = 1; k < n - 1 && ! flat; ++k)
                    if ((posOf (k) == a || posOf (k) == b) && extreme != a && extreme != b && beyond)
                        flat = true;
                if (! flat)
                {
                    // One differing note at either end of a repeated pitch, such as 1, 1, 1, 3,
                    // does not earn a slant.
                    bool allButLast = true, allButFirst = true;
                    for (int k = 0; k + 1 < n - 1; ++k)
                        allButLast = allButLast && posOf (k) == posOf (k + 1);
                    for (int k = 2; k < n; ++k)
                        allButFirst = allButFirst && posOf (k) == posOf (k - 1);
                    flat = allButLast || allButFirst;
                }
                if (! flat)
                {
                    // Inner notes all at or above both ends, or all at or below both, form an arch
                    // or a hollow, which is also kept level.
                    bool atOrAbove = true, atOrBelow = true;
                    for (int k = 1; k < n - 1; ++k)
                    {
                        atOrAbove = atOrAbove && posOf (k) >= r1 && posOf (k) >= r2;
                        atOrBelow = atOrBelow && posOf (k) <= r1 && posOf (k) <= r2;
                    }
                    flat = atOrAbove || atOrBelow;
                }
                if (! flat)
                {
                    bool all1 = true, all2 = true;
                    for (int k = 1; k < n - 1; ++k)
                    {
                        if (r1 < r2)
                        {
                            all1 = all1 && posOf (k) <= r1;
                            all2 = all2 && posOf (k) >= r2;
                        }
                        else
                        {
                            all1 = all1 && posOf (k) >= r1;
                            all2 = all2 && posOf (k) <= r2;
                        }
                    }
                    flat = all1 || all2;
                }
            }
        }

        // 7. Flat or equal ends.
        if (flat || start == end)
        {
            if (! up)
            {
                int v = loNote->GetTopSPos() + 1 - (loNote->GetStemHeight (staff, trackType, false) + 1) / 2;
                if (v < -6)
                    ++v;
                start = end = v;
            }
            else
                start = end = hiNote->GetBottomSPos() + (hiNote->GetStemHeight (staff, trackType, false) + 1) / 2;
            // The trial ends met by chance although the melody moves. The positions stay equal and
            // a slight tilt is made with the offsets alone.
            if (! flat)
            {
                if (! up)
                {
                    if (r1 < r2)
                        s0->startVOffset += 36;
                    if (r2 < r1)
                        s0->endVOffset += 36;
                }
                else
                {
                    if (r1 < r2)
                        s0->endVOffset -= 25;
                    if (r2 < r1)
                        s0->startVOffset -= 25;
                }
            }
        }

        // 8. Slant tables.
        if (first == last)
            end = start;
        else if (start != end)
        {
            slanted = true;
            int sv = 0, ev = 0;
            if (! up)
            {
                const int b1 = first->GetBottomSPos(), b2 = last->GetBottomSPos();
                const int off = grace ? 4 : 7;
                // Stems down: the ends are measured from the bottoms and held at 0 or lower, so
                // high notes still get a beam reaching position 0.
                start = std::min (b1 - off, 0);
                end = std::min (b2 - off, 0);
                const int d = end - start;
                const bool even = (b1 & 1) == 0;
                // Chosen by the original difference of the ends and the parity of the first note's
                // bottom. Bottoms 9 and 8 are both held at 0, so d is 0 and the end offset takes
                // 25 to keep a little slant.
                switch (d)
                {
                    case 0: (b2 < b1 ? ev : sv) += 25; break;
                    case 1: if (even) sv -= 25; else { sv -= 50; ev -= 25; } break;
                    case -1: if (even) { sv -= 25; ev -= 50; } else ev -= 25; break;
                    case 2: if (even) { sv -= 12; ev -= 25; } else sv -= 50; break;
                    case -2: if (even) { sv -= 25; ev -= 25; } else ev -= 50; break;
                    case 3: if (even) { sv -= 12; ev += 12; } else { sv -= 50; ev -= 25; } break;
                    case -3: if (even) { sv -= 25; ev -= 50; } else { sv += 12; ev -= 25; } break;
                    case 4: if (even) { sv -= 12; ev += 50; } else { sv -= 50; ev += 25; } break;
                    case -4: if (even) { sv += 50; ev -= 25; } else { sv += 25; ev -= 50; } break;
                    case 5: --end; if (even) { sv -= 12; ev += 60; } else { sv -= 50; ev += 12; } break;
                    case -5: --start; ++end; if (even) sv += 12; else { sv += 60; ev += 25; } break;
                    default:
                        // Steeper slants shrink to two positions beside the lower end. Bottoms -4
                        // and 3 give -11 and -4, so d is 7 and the ends become -10 and -8; the
                        // shift below then makes them -9 and -7.
                        if (d > 5)
                        {
                            const int s = start;
                            start = s + 1;
                            end = s + 3;
                        }
                        else
                        {
                            const int e = end;
                            end = e + 1;
                            start = e + 3;
                        }
                        break;
                }
                if (start < -5 && end < -5)
                {
                    ++start;
                    ++end;
                }
                else
                {
                    sv -= 6;
                    ev -= 6;
                }
            }
            else
            {
                const int tt1 = first->GetTopSPos(), tt2 = last->GetTopSPos();
                // The ends are recomputed when the first note is a half or shorter. With a whole
                // note or breve first, both trial ends stay, and a last note of that kind keeps
                // its own.
                if (first->GetNoteIndex() >= 2)
                {
                    const int add = grace ? 5 : 7;
                    start = tt1 + add - (tt1 > 0 ? 1 : 0);
                    end = tt2 + add - (tt2 > 0 ? 1 : 0);
                    start = std::max (start, 0);
                    if (last->GetNoteIndex() >= 2)
                        end = std::max (end, 0);
                }
                const int d = end - start;
                const bool even = (tt1 & 1) == 0;
                switch (d)
                {
                    case 0: if (tt2 < tt1) sv = -25; else ev = -25; break;
                    case 1: if (even) { if (! grace) { sv = 25; ev = 60; } } else ev = 25; break;
                    case -1: if (even) { if (! grace) sv = 25; } else { sv = 60; ev = 25; } break;
                    case 2: if (even) { sv = 25; ev = 25; } else ev = 50; break;
                    case -2: if (even) { sv = 25; ev = 25; } else sv = 50; break;
                    case 3: if (even) { sv = 25; ev = 50; } else ev = 25; break;
                    case -3:
                        if (even)
                            sv = 25;
                        else
                        {
                            if (start + 3 < 7)
                                sv = 50;
                            if (end + 3 < 7)
                                ev = 25;
                        }
                        break;
                    case 4: if (even) { sv = -50; ev = 12; } else ev = 62; break;
                    case -4: if (even) { sv = 25; ev = -50; } break;
                    case 5: ++start; if (even) { sv = -12; ev = 50; } else { sv = -50; ev = 12; } break;
                    case -5: --start; ++end; if (even) { sv = -50; ev = -50; } else ev = -25; break;
                    default:
                        // Mirror of the stem-down limit: the higher end leads, so 2 and 9 become 6
                        // and 8.
                        if (d > 5)
                        {
                            const int e = end;
                            end = e - 1;
                            start = e - 3;
                        }
                        else
                        {
                            const int s = start;
                            start = s - 1;
                            end = s - 3;
                        }
                        break;
                }
            }
            // Replaces the zeros set after the scan; the tilt from equal trial ends cannot be lost
            // here, as that case does not enter this branch.
            s0->startVOffset = (int16_t) sv;
            s0->endVOffset = (int16_t) ev;
        }

        // 9. Clearance of the inner notes.
        if (slanted && numNotes >= 3 && innerHiNote != nullptr && innerLoNote != nullptr)
        {
            const int x1 = xOf (0), x2 = xOf (m_count - 1);
            auto lineAt = [&] (int x) {
                // Items at the same x would divide by zero, so the start position stands for the
                // whole line.
                return x2 == x1 ? (double) start : start + (double) (end - start) * (x - x1) / (x2 - x1);
            };
            int h = innerHiNote->GetStemHeight (nullptr, trackType, true) / 2 + 4;
            const int scale = beam->GetScalePct();
            // Reduced beams need less room: a height of 14 gives 7 + 4 = 11, and 75 percent of
            // that is 8.
            if (scale != 0 && scale < 100)
                h = h * scale / 100;
            // The cap ends the search after 64 positions even if the distance is still not met.
            for (int guard = 0; guard < 64; ++guard)
            {
                if (! up && lineAt (innerLoX) > innerLo + 4 - h - innerLoNote->GetNoteIndex())
                {
                    --start;
                    --end;
                }
                else if (up && lineAt (innerHiX) < innerHi - 4 + h + innerHiNote->GetNoteIndex())
                {
                    ++start;
                    ++end;
                }
                else
                    break;
            }
        }

        // 10. Grace beams slant at most one position.
        if (grace)
        {
            // The end farther out stays and the other is drawn to it: stems up, 3 and 8 become 7
            // and 8. The table's offsets belonged to the steeper slant and are cleared.
            if (end > start + 1)
            {
                s0->startVOffset = s0->endVOffset = 0;
                if (! up)
                    end = start + 1;
                else
                    start = end - 1;
            }
            else if (end < start - 1)
            {
                s0->startVOffset = s0->endVOffset = 0;
                if (! up)
                    start = end + 1;
                else
                    end = start - 1;
            }
            else if (end > start)
                s0->startVOffset = -12;
            else if (end < start)
                s0->startVOffset = 12;
            *startPos = start;
            *endPos = end;
            // Leaves before the corrections for short values, scaling and tremolos, which is why
            // the results are written just above.
            return;
        }
    }

    // 11. 32nds and shorter stand further out.
    if (shortValues)
    {
        // Outwards by the same amount at both ends, so the slope is unchanged: stems up, 8 and 9
        // become 10 and 11.
        start += up ? 2 : -2;
        end += up ? 2 : -2;
    }
    // 12. Scaled beams.
    if (const int scale = beam->GetScalePct(); scale != 0)
    {
        const int k = scale < 100 ? 12 : 25;
        // Even positions lose k and odd ones gain it, except that an odd position at or below r1
        // is left alone from 100 percent up. At 75 percent k is 12, so ends at 8 and 9 change by
        // -12 and +12.
        auto adjust = [&] (int p, int16_t& off) {
            const bool even = (p & 1) == 0;
            if (p > r1)
                off = (int16_t) (off + (even ? -k : k));
            else if (even)
                off = (int16_t) (off - k);
            else if (scale < 100)
                off = (int16_t) (off + k);
        };
        adjust (start, s0->startVOffset);
        adjust (end, s0->endVOffset);
    }
    // 13. Tremolo from a whole note or breve.
    if (m_tremolo > 0 && first->GetNoteIndex() <= 1)
    {
        // These notes have no stem to carry the beam, so the ends are taken from the heads,
        // overriding the positions found above.
        start = first->GetHead (0) != nullptr ? first->GetHead (0)->sPos : start;
        end = last->GetHead (0) != nullptr ? last->GetHead (0)->sPos : end;
        s0->startHOffset = 0;
        if (last->GetNoteIndex() <= 1)
            s0->endHOffset = 0;
        else
            s0->endVOffset = (int16_t) (s0->endVOffset - (50 * m_tremolo + 100));
    }
    *startPos = start;
    *endPos = end;
}
