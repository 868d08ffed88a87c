/*
 * Finds stretches of a bar that one staff and voice leave without notes or rests, fills them with
 * new rests, and sets the height and visibility of rests. FillGaps drives the filling: it sorts
 * the items, has FindGaps list the holes, and passes each hole longer than one clock to FillGap.
 * FillGap first plans the rests as clocks and values, then creates them and has PlaceRest move
 * each clear of the other voice. A TGapInfo travels with each gap, so that tuplets and note values
 * near the hole shape the rests in it. HideRedundantRests works apart from this, on rests that
 * already exist.
 */
#include <algorithm>
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "score/TVoiceRange.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CDurationUtil.h"
#include "app/TPreferences.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/TInsertRecord.h"
#include <cmath>
#include <vector>

namespace
{
// The low-bit test holds for negative odd numbers too: -5 becomes -4 here and -6 in RoundDownEven.
int RoundUpEven (int v) { return (v & 1) != 0 ? v + 1 : v; }
int RoundDownEven (int v) { return (v & 1) != 0 ? v - 1 : v; }
} // namespace

// Looks at notes of every voice, but counts a head by its own staff, so a chord reaching across
// staves is judged head by head. Both bounds are inclusive.
bool CTrkBar::HeadNear (int staff, int slot, int lo, int hi)
{
    for (CScoreItem* it = nullptr; GetNextNoteAll (it);)
    {
        auto* n = static_cast<CRawNote*> (it);
        if (n->m_slot != slot)
            continue;
        for (int p = 0; p < n->m_numParts; ++p)
            if (const CHead* h = n->GetHead (p); h->GetStaff() == staff && h->sPos >= lo && h->sPos <= hi)
                return true;
    }
    return false;
}

// Reads the rest's staff, voice, slot and note index, so these must be set before the call. With
// at most one voice on the staff the rest goes to the centre, position 0.
void CTrkBar::PlaceRest (CRest* rest)
{
    const int staff = rest->GetStaff();
    TVoiceRange r;
    if (GetVoiceRanges (staff, &r, true) <= 1)
    {
        rest->SetSPos (0);
        return;
    }
    // The voice with the higher average counts as the upper one, and equal averages leave voice 0
    // on top. A rest in any voice other than the upper one takes the lower branch.
    const int upper = r.voices[1].average > r.voices[0].average ? 1 : 0;
    const TVoiceRange::TVoice& up = r.voices[upper];
    const TVoiceRange::TVoice& low = r.voices[1 - upper];
    const int index = rest->GetNoteIndex();
    const int margin = (index == 3 || index >= 6) ? 3 : 2;
    int pos = 0;
    if (rest->GetVoice() == upper)
    {
        // The height depends on the lower voice's top and the upper voice's bottom. With L = 3 and
        // U = 6, L + 4 gives 7, which is rounded up to 8.
        const int L = low.highest, U = up.lowest;
        if (L < -4)
            pos = up.average > 3 ? 4 : U < -2 ? 0 : 2;
        else
            pos = U < 2 ? 2 : U < 4 ? 0 : RoundUpEven (std::max (L + 4, 4));
        // The cap comes before the search for a free place, so a rest that has to dodge heads can
        // still end above 8, and on an odd position.
        pos = std::min (pos, 8);
        while (HeadNear (staff, rest->m_slot, pos - margin, pos + margin))
            ++pos;
    }
    else
    {
        // Mirror of the upper case: U = -1 with low.highest at 2 or less gives min (-5, -4) = -5,
        // rounded down to -6. The limit of -8 likewise applies before heads push the rest further
        // down.
        const int U = up.lowest;
        if (U < 5)
            pos = low.highest <= 2 ? RoundDownEven (std::min (U - 4, -4)) : -2;
        else
            pos = low.average < -3 ? -4 : low.lowest < -1 ? -2 : 0;
        pos = std::max (pos, -8);
        while (HeadNear (staff, rest->m_slot, pos - margin, pos + margin))
            --pos;
    }
    rest->SetSPos (pos);
}

// Answers whether anything was hidden or moved, so a second run over unchanged items returns
// false.
bool CTrkBar::HideRedundantRests (int staff)
{
    bool changed = false;
    const auto hide = [&changed] (CBarItem* rest) {
        changed = changed || ! rest->IsHidden();
        rest->SetHidden (true);
    };
    auto sharesVoice0 = [&] (int clock) {
        for (CScoreItem* it = nullptr; GetNextNoteRest (it, TItemSV { staff, 0 });)
            if (static_cast<CBarItem*> (it)->GetClock() == clock)
                return true;
        return false;
    };
    for (int v = 1; v < 8; ++v)
    {
        const TItemSV sv { staff, v };
        int from = 0;
        for (CScoreItem* it = nullptr; GetNextNote (it, sv);)
        {
            auto* n = static_cast<CRawHead*> (it);
            // Rests between the previous note's end and this note are hidden if voice 0 has a note
            // or rest starting at this note's clock. Otherwise they stay, since nothing in voice 0
            // marks where the note enters.
            if (sharesVoice0 (n->GetClock()))
                for (CScoreItem* r = nullptr; GetNextRestSV (r, sv);)
                    if (auto* rest = static_cast<CBarItem*> (r); rest->GetClock() >= from && rest->GetClock() < n->GetClock())
                        hide (rest);
            from = (int) n->GetEndClock();
        }
        // Rests after the last note go without asking voice 0. In a voice with no notes from is
        // still 0, so all its rests from clock 0 on are hidden.
        for (CScoreItem* r = nullptr; GetNextRestSV (r, sv);)
            if (auto* rest = static_cast<CBarItem*> (r); rest->GetClock() >= from)
                hide (rest);
    }
    // Runs after the hiding because only visible items of other voices count here. A voice 0 rest
    // that no longer shares its clock with one returns to the centre.
    for (CScoreItem* it = nullptr; GetNextRestSV (it, TItemSV { staff, 0 });)
    {
        auto* rest = static_cast<CRest*> (it);
        bool shared = false;
        for (CScoreItem* o = nullptr; ! shared && GetNextNoteRest (o, TItemSV { staff, -1 });)
        {
            auto* other = static_cast<CBarItem*> (o);
            shared = other->GetVoice() != 0 && ! other->IsHidden() && other->GetClock() == rest->GetClock();
        }
        if (! shared && rest->m_sPos != 0)
        {
            rest->SetSPos (0);
            changed = true;
        }
    }
    return changed;
}

// ---- gaps

namespace
{
double DurationOf (const CRawHead* r) { return r->GetDuration(); }

// Start of the tuplet group holding an item: the first step of groupLen / tupletBot from the
// measure start whose grid of the item's duration meets its clock; else the clock rounded down
// to a whole group.
int GroupStart (const CRawHead* r, int barClocks)
{
    const double dur = DurationOf (r);
    const int groupLen = (int) (r->m_tupletTop * dur);
    if (groupLen <= 0 || dur <= 0)
        return r->GetClock();
    // With m_tupletTop 3, m_tupletBot 2 and duration 160, groupLen is 480 and step 240. Clock 640
    // misses the grids from 0 and 240 but meets the one from 480, so the group starts at 480.
    const int step = std::max (1, groupLen / std::max<int> (1, r->m_tupletBot));
    for (int s = 0; s < barClocks; s += step)
        for (double g = s; g < s + groupLen; g += dur)
            if ((int) (g + 0.0001) == r->GetClock())
                return s;
    return r->GetClock() - r->GetClock() % groupLen;
}

// Leaves groupEnd alone; FindGaps sets it for tuplets. A stale value does no harm after a plain
// item, because FillGap also requires a nonzero tupletTop.
void Describe (TGapInfo& info, const CRawHead* r)
{
    info.index = r->GetNoteIndex();
    info.dots = 0;
    info.tupletTop = r->m_tupletTop;
    info.tupletBot = r->m_tupletBot;
    info.duration = (int) DurationOf (r);
}

// A rest the gap planner settled on.
struct TRestPlan
{
    int clock;
    int index;
    int dots;
    int tupletTop;
    int tupletBot;
};
} // namespace

// Needs sorted items, since each clock is compared with the end of the item before it. Besides
// listing gaps it deletes rests: those after removeAfter, unless that is 32767 or more, and a rest
// that the next item overlaps. An item past limit ends the search before any gap at the bar's end
// is considered.
int CTrkBar::FindGaps (TItemSV sv, std::vector<TGap>& gaps, int removeAfter, int limit)
{
    gaps.clear();
    if (removeAfter < 32767)
        for (CScoreItem* it = nullptr; GetNextRestSV (it, sv);)
        {
            auto* rest = static_cast<CRawHead*> (it);
            if (rest->GetClock() <= removeAfter)
                continue;
            // A tuplet rest survives when the next item in its stream has the same ratio, as
            // deleting it would break up the group.
            if (! rest->IsGrace() && rest->m_tupletTop != 0)
            {
                CScoreItem* next = it;
                if (GetNextNote (next, sv) && static_cast<CRawHead*> (next)->m_tupletTop == rest->m_tupletTop
                    && static_cast<CRawHead*> (next)->m_tupletBot == rest->m_tupletBot)
                    continue;
            }
            rest->Delete (this);
        }

    const int barClocks = GetBarClocks();
    double expected = GetPickupOffset();
    TGapInfo current {};
    CRawHead* prevRest = nullptr;
    CRawHead* last = nullptr;
    bool overlapMet = false;
    int lastGroupEnd = 0;
    for (CScoreItem* it = nullptr; GetNextNoteRest (it, sv);)
    {
        auto* r = static_cast<CRawHead*> (it);
        if (r->IsGrace())
            continue;
        const int clock = r->GetClock();
        if (clock > limit)
            return (int) gaps.size();
        // expected is fractional, so the small addition before truncation keeps a sum such as
        // 479.99999 from reading as 479.
        if (clock < (int) (expected + 0.0001) && prevRest != nullptr)
        {
            prevRest->Delete (this);
            expected = prevRest->GetClock();
            overlapMet = true;
        }
        else if (clock > (int) (expected + 0.0001))
        {
            // Before the first gap there may be no earlier item to copy from, so a tuplet that
            // starts mid-group describes the gap itself. At clock 160 with a group length of 480,
            // start is 0 and groupEnd 480.
            if (gaps.empty() && r->m_tupletTop != 0)
            {
                const int groupLen = (int) (r->m_tupletTop * DurationOf (r));
                const int start = groupLen > 0 ? clock - clock % groupLen : clock;
                if (clock != start)
                {
                    Describe (current, r);
                    current.groupEnd = start + groupLen;
                }
            }
            gaps.push_back ({ (int) (expected + 0.0001), clock, current });
            current = TGapInfo {};
        }
        Describe (current, r);
        if (r->m_tupletTop != 0)
            current.groupEnd = lastGroupEnd = GroupStart (r, barClocks) + (int) (r->m_tupletTop * DurationOf (r));
        expected = clock + DurationOf (r);
        // Only a rest may give way to an overlapping item, never a note. Once that has happened,
        // overlapMet keeps prevRest null for the rest of the call.
        prevRest = r->GetStatus() == REST_OBJ && ! overlapMet ? r : nullptr;
        last = r;
    }

    // A tuplet that stops short of its group is completed first, as a gap of its own, so the
    // remainder of the bar can be filled with plain values.
    if (last != nullptr && last->m_tupletTop != 0 && (int) (expected + 0.0001) < lastGroupEnd)
    {
        gaps.push_back ({ (int) (expected + 0.0001), lastGroupEnd, current });
        expected = lastGroupEnd;
    }
    if (limit < barClocks || (int) (expected + 0.5) >= barClocks)
        return (int) gaps.size();
    if (last == nullptr && gaps.empty())
        return 0; // an empty stream gets no rests
    int start = (int) (expected + 0.0001);
    // a gap left by rounded triplet lengths starts on the next even clock
    if (const int m = start % 480; m == 119 || m == 239 || m == 479)
        ++start;
    gaps.push_back ({ start, barClocks, current });
    return (int) gaps.size();
}

// Changes info as it goes, so the caller must pass a description that belongs to this gap alone.
// Returns false when a rest cannot be created; rests made before that stay in the track bar.
bool CTrkBar::FillGap (const TLayoutContext& lc, TItemSV sv, int start, int end, bool bHide, TGapInfo* info)
{
    CBar* bar = m_pScore != nullptr ? m_pScore->GetBar (m_number) : nullptr;
    const int barClocks = GetBarClocks();
    int beat = bar != nullptr ? bar->GetBeatClocks() : 480;
    if (bar != nullptr && ((bar->m_meter.topNum % 3 == 0 && bar->m_meter.botNum >= 8) || bar->m_meter.botNum == 8))
        beat *= 3;
    beat = std::max (beat, 1);

    std::vector<TRestPlan> plan;
    // An empty bar gets a single rest, placed at the middle clock rather than at the start.
    if (start == 0 && end == barClocks)
        plan.push_back ({ barClocks / 2, 1, 0, 0, 0 });
    else
    {
        double f = start;
        // every rest advances f by at least one clock, so the plan ends
        while ((int) (f + 0.0001) < end && plan.size() < (size_t) (end - start))
        {
            const int fi = (int) (f + 0.0001);
            const int D = fi - fi % beat;
            // Beats are taken in pairs from the bar start. With beat 480, a gap from 480 to 1920
            // is offered as 480 to 960, then 960 to 1920, so no rest crosses the middle of four
            // beats.
            const int pairEnd = D - D % (2 * beat) + 2 * beat;
            const bool inTuplet = D < info->groupEnd && info->tupletTop != 0;
            // The ratio is cleared in info itself, so once the plan leaves the group the later
            // rests of this gap are plain.
            if (! inTuplet)
                info->tupletTop = info->tupletBot = 0;
            int w;
            if (inTuplet)
                w = std::min (info->index > 3 ? D + beat : D + 2 * beat, end);
            else if (fi % beat != 0)
                w = std::min (D + beat, end);
            else
                w = end < pairEnd ? std::min (end, D + beat) : pairEnd;
            const int room = std::max (1, w - fi);
            const int index = gDurationUtil.GetIndex (room);
            const int len = gDurationUtil.GetClocks (index);
            if (fi + len == w)
            {
                plan.push_back ({ fi, index, 0, 0, 0 });
                f += len;
                continue;
            }
            // With 360 clocks of room and len 240, 240 + 120 reaches w exactly, so one dotted rest
            // does.
            if (fi + len + len / 2 == w)
            {
                plan.push_back ({ fi, index, 1, 0, 0 });
                f += len + len / 2;
                continue;
            }
            // the unit of the item before the gap, halved until it fits
            int uIndex = info->index;
            double unit = info->duration > 0 ? gDurationUtil.GetDuration (info->index, info->dots, info->tupletTop, info->tupletBot)
                                             : gDurationUtil.GetClocks (0);
            if (info->duration <= 0)
                uIndex = 0;
            while (unit > room && uIndex < 8)
            {
                unit /= 2;
                ++uIndex;
            }
            // Kept for the next round, which then starts from the shortened value instead of the
            // original one.
            info->index = uIndex;
            bool placed = false;
            // Accepts the unit only if fi lies on a grid of units counted from some beat. With
            // unit 160, clock 160 is met at k = 1 from beat 0. The unit >= 1 test keeps the inner
            // loop moving.
            for (int bs = 0; bs <= D && ! placed && unit >= 1; bs += beat)
            {
                int k = 0;
                for (double g = bs; g < end && ! placed; g += unit, ++k)
                    if ((int) (g + 0.0001) == fi)
                    {
                        TRestPlan p { fi, uIndex, 0, info->tupletTop, info->tupletBot };
                        double advance = unit;
                        // Two units merge into one rest of twice the length on even steps, but not
                        // on the third step of a triplet. The merged rest must end before both w
                        // and end, and uIndex must leave room for a longer value.
                        if ((info->tupletTop % 3 != 0 || (k + 1) % 3 != 0) && k % 2 == 0 && f + 2 * unit < w && f + 2 * unit < end
                            && uIndex > 0)
                        {
                            p.index = uIndex - 1;
                            advance = 2 * unit;
                        }
                        plan.push_back (p);
                        f += advance;
                        placed = true;
                    }
            }
            if (placed)
                continue;
            const double unitClocks = info->duration > 0 ? unit : len;
            int odd = 0;
            // Tries i in the time of 4 on a value of two units: 2 * unit * 4 / i. For unit 120 and
            // room 192, i = 5 fits, as 960 / 5 = 192. Setting f to w absorbs the one-clock
            // tolerance.
            for (int i = 5; i <= 13 && odd == 0; i += 2)
                if (std::abs ((w - fi) - 8.0 * unitClocks / i) <= 1.0)
                    odd = i;
            if (odd != 0 && uIndex > 0)
            {
                plan.push_back ({ fi, uIndex - 1, 0, odd, 4 });
                f = w;
            }
            else
            {
                plan.push_back ({ fi, index, 0, 0, 0 });
                f += len;
            }
        }
    }

    const bool lockedBar = bar != nullptr && (bar->m_flags & CBar::kLocked) != 0;
    const CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
    const bool hideTab = track != nullptr && track->m_trackType == CTrack::kTablature && (track->m_staffFlags & 32) == 0;
    const int insertClock = m_pScore != nullptr ? m_pScore->m_insertClock : 0;
    for (const TRestPlan& p : plan)
    {
        int slot = 0;
        // With automatic spacing the slot just puts the rest behind earlier items of its stream;
        // RedoSlots can assign the real one later. Otherwise it comes from the clock, and without
        // a bar it is proportional: 480 of 1920 gives 256.
        if (! lc.autoSpace || lockedBar)
            slot = bar != nullptr ? bar->ClockToSlot (p.clock, false) : p.clock * 1024 / std::max (1, barClocks);
        else
            for (CScoreItem* it = nullptr; GetNextNoteRest (it, sv);)
                if (auto* r = static_cast<CBarItem*> (it); ! r->IsGrace() && r->GetClock() < p.clock)
                    slot = r->m_slot + 1;
        auto* rest = static_cast<CRest*> (CreateItem (REST_OBJ, p.clock));
        if (rest == nullptr)
            return false;
        TInsertRecord rec;
        rec.voice = sv.voice;
        rec.clock = p.clock;
        rec.slot = slot;
        rec.staff = sv.staff;
        rec.value = p.index - 7;
        rec.dots = p.dots;
        rec.tupletTop = p.tupletTop;
        rec.tupletBot = p.tupletBot;
        rec.bSPosChosen = true;
        rest->IBarItemAt (rec);
        // Must follow IBarItemAt, which hands the rest the staff, voice, slot and value that
        // PlaceRest reads.
        PlaceRest (rest);
        rest->SetHidden ((bHide && p.clock < insertClock) || hideTab);
    }
    return true;
}

bool CTrkBar::FillGaps (const TLayoutContext& lc, TItemSV sv, int removeAfter, bool bHide, bool bRedo, int limit)
{
    SortItems();
    std::vector<TGap> gaps;
    FindGaps (sv, gaps, removeAfter, limit);
    // A hole of a single clock is taken as rounding and left alone. The reference is not const
    // because FillGap rewrites g.info.
    for (TGap& g : gaps)
        if (g.end - g.start > 1 && ! FillGap (lc, sv, g.start, g.end, bHide, &g.info))
            return false;
    SortItems();
    if (! gaps.empty() && bRedo)
    {
        // The order matters: clocks are settled first, the beat chart is built from them, and
        // RedoSlots then asks the bar to turn clocks into slots.
        RedoClocks (lc, nullptr, nullptr);
        if (lc.autoSpace)
        {
            if (CBar* bar = m_pScore != nullptr ? m_pScore->GetBar (m_number) : nullptr)
                bar->BuildBeatChart (lc, true);
            RedoSlots (0, 32767);
        }
    }
    return true;
}
