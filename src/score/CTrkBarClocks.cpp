#include "score/CTrkBar.h"
#include "score/ReusedScratch.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "app/AppGlobals.h"
#include "app/CBuffer.h"
#include "score/CBar.h"
#include "score/CBeatChart.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"
#include "items/CNote.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "score/CStaff.h"
#include "items/CTuplet.h"
#include "score/PlacedBySlot.h"
#include "score/ScoreGlobals.h"

namespace
{
constexpr int kStreams = 64;
constexpr int kMaxTuplets = 8;

struct TStream
{
    double clock = 0.0;
    CBarItem* last = nullptr;
    const CBarItem* tuplets[kMaxTuplets] {};
    int numTuplets = 0;
    int notes = 0;
    int rests = 0;
    int graces = 0;
    int firstGrace = -1;
};

// One staff space of sub-staff 0 in slots of the measure's content width.
int ShiftSlots (const CTrkBar* tb, CBar* bar)
{
    if (bar == nullptr)
        return 0;
    const CStaff* staff = bar->GetStaff (tb->m_track);
    if (bar->GetContentWidth (staff) <= 0)
        return 0;
    const float space = staff != nullptr ? staff->GetSpaceSize (bar->m_pScore, 0) : 0.0f;
    return MulDiv ((int) space, 1024, bar->GetContentWidth (staff));
}

int StreamIndexOf (const CBarItem* i) { return (i->GetVoice() + 8 * i->GetStaff()) & (kStreams - 1); }

int SortKey (const CBarItem* i)
{
    // a key signature at slot 0 stands before everything
    if (i->GetStatus() == KEYSIG_OBJ && i->m_slot == 0)
        return -32767;
    return i->m_slot;
}

bool CompareBySlot (const CBarItem* a, const CBarItem* b)
{
    const int ka = SortKey (a), kb = SortKey (b);
    if (ka != kb)
        return ka < kb;
    const bool ra = a->IsDurationItem(), rb = b->IsDurationItem();
    if (ra != rb)
        return rb; // notes, rests and raw notes after every other kind
    if (ra)
        return a->GetPartClock (0) < b->GetPartClock (0);
    return false;
}

CBar* BarOf (const CTrkBar* tb)
{
    return tb->m_pScore != nullptr ? tb->m_pScore->GetBar (tb->m_number) : nullptr;
}
} // namespace

void CTrkBar::MarkSelected()
{
    if (m_pScore != nullptr)
        m_pScore->FlaggedBars().Add (m_number);
}

TRect CTrkBar::GetOssiaRect (int row)
{
    if (m_pScore == nullptr || (row == 3 ? m_ossiaAbove : m_ossiaBelow) <= 0)
        return { 0, 0, 0, 0 };
    CBar* bar = m_pScore->GetBar (m_number);
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    CStaff* staff = line != nullptr ? line->GetStaff (m_track) : nullptr;
    if (staff == nullptr)
        return { 0, 0, 0, 0 };
    const int r = row == 3 ? 3 : 5;
    const float u = staff->GetLineSpacing (m_pScore, r);
    const int y = staff->GetStaffY (line->GetPage(), r);
    const int top = (int) ((float) y - 2.0f * u);
    return { bar->GetLeft(), top, bar->GetRight() - bar->GetLeft(), (int) (4.0f * u) + 1 };
}

int CTrkBar::GetBarClocks() const
{
    const CBar* bar = BarOf (this);
    return bar != nullptr ? bar->m_meter.barClocks : 1920;
}

int CTrkBar::GetPickupOffset() const
{
    const CBar* bar = BarOf (this);
    return bar != nullptr ? bar->GetPickupOffset() : 0;
}

namespace
{
// What RedoClocks lists a track bar's items in, kept between calls (see TReusedScratch).
struct TClockOrder
{
    std::vector<CBarItem*> items;
};

// The track bar's items but MIDI data by slot into items; their count, -1 without memory.
int ListBySlot (CTrkBar& tb, std::vector<CBarItem*>& items)
{
    items.clear();
    try
    {
        items.reserve (64);
        CScoreItem* it = nullptr;
        while (tb.GetNextItem (it, 0))
            if (! it->IsData())
                items.push_back (static_cast<CBarItem*> (it));
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
    // the items mostly lie in this order already; the sort's buffer is made only when not
    if (! std::is_sorted (items.begin(), items.end(), CompareBySlot))
        std::stable_sort (items.begin(), items.end(), CompareBySlot);
    return (int) items.size();
}
} // namespace

int CTrkBar::CollectBySlot (CBuffer& list)
{
    list.Clear();
    TReusedScratch<std::vector<CBarItem*>> room;
    std::vector<CBarItem*>& items = *room;
    if (ListBySlot (*this, items) < 0)
        return -1;
    // one growth for the whole list: clocks are redone for every track bar in many passes
    if (! items.empty())
    {
        try
        {
            std::memcpy (list.SetSize (items.size() * sizeof (CBarItem*), false), items.data(), items.size() * sizeof (CBarItem*));
        }
        catch (const std::bad_alloc&)
        {
            return -1;
        }
    }
    return (int) items.size();
}

bool IsPlacedBySlot (int st)
{
    // a measure text is one of them, so that a text between two notes keeps its place when the
    // measure is spaced again instead of moving onto the next note
    return st == GUITARFRAME_OBJ || st == EXPRESSION_OBJ || st == DYNAMIC_OBJ || st == SYMBOL_OBJ || st == HAIRPIN_OBJ
           || st == PEDAL_OBJ || st == TEXT_OBJ;
}

int CTrkBar::RedoClocks (const TLayoutContext& lc, int* pTrack, int* pStream)
{
    if (HoldsNoItems())
        return 0; // the passes below would find nothing to place or report
    TReusedScratch<TClockOrder> order;
    const int n = ListBySlot (*this, order->items);
    if (n < 0)
        return 0;
    CBarItem** const items = order->items.data();
    // a stream is set up when an item first needs it: most measures use one or two of them,
    // and clocks are redone for every measure of every track in many passes
    alignas (TStream) unsigned char room[sizeof (TStream) * kStreams];
    auto* streams = reinterpret_cast<TStream*> (room);
    uint64_t opened = 0;
    auto streamAt = [&] (int i) -> TStream& {
        if ((opened >> i & 1) == 0)
        {
            new (&streams[i]) TStream();
            opened |= uint64_t { 1 } << i;
        }
        return streams[i];
    };
    const int barClocks = GetBarClocks();
    int maxEnd = barClocks;
    bool firstEnd = true;
    bool hasClefs = false;
    const bool hold = lc.holdNoteValues;
    // a stream without notes or rests gives an octave line no clock: one over the heads another
    // staff's voice carries onto this staff keeps the clock it was given
    uint64_t sounding = 0;
    // a rest as long as the bar or longer is the measure rest only where nothing else of its
    // stream takes time: followed by more (a free measure, a meter the file gets wrong) it lasts
    // its value, or what follows it would overlap it
    uint64_t timed = 0, several = 0;
    for (int k = 0; k < n; ++k)
        if (items[k]->IsNoteOrRest())
        {
            const uint64_t bit = uint64_t { 1 } << StreamIndexOf (items[k]);
            sounding |= bit;
            if (items[k]->IsGrace())
                continue;
            several |= timed & bit;
            timed |= bit;
        }

    for (int k = 0; k < n; ++k)
    {
        CBarItem* item = items[k];
        const int status = item->GetStatus();
        if (status == RAWNOTE_OBJ || item->IsData() || (status == TEMPO_OBJ && item->IsHidden()))
            continue;
        TStream& s = streamAt (StreamIndexOf (item));
        if (status == NOTE_OBJ || status == REST_OBJ)
        {
            s.last = item;
            const int newClock = (int) s.clock;
            if (hold && status == NOTE_OBJ && newClock != item->m_clock)
            {
                // keep each head's absolute play start
                auto* note = static_cast<CRawNote*> (item);
                for (int h = 0; h < note->GetNumParts(); ++h)
                    note->GetHead (h)->offsetTime = (int16_t) (note->GetHead (h)->offsetTime + item->m_clock - newClock);
            }
            item->m_clock = (int16_t) newClock;
            if (item->IsGrace())
            {
                if (s.graces++ == 0)
                    s.firstGrace = k;
                continue;
            }
            if (status == NOTE_OBJ)
            {
                ++s.notes;
                if (s.graces >= 2 && ! hold)
                {
                    std::vector<CNote*> run;
                    for (int j = s.firstGrace; j < k; ++j)
                        if (items[j]->IsNote() && items[j]->IsGrace() && StreamIndexOf (items[j]) == StreamIndexOf (item))
                            run.push_back (static_cast<CNote*> (items[j]));
                    const CHead* h0 = static_cast<CRawNote*> (item)->GetHead (0);
                    SpaceGraceNotes (run.data(), (int) run.size(), h0 != nullptr ? h0->offsetTime : 0);
                }
                s.graces = 0;
            }
            else
                ++s.rests;
            double d = AsHead (item)->GetDuration();
            if (AsHead (item)->m_tupletTop != 0)
            {
                if (s.numTuplets >= 2)
                {
                    const CBarItem* outer = s.tuplets[s.numTuplets - 2];
                    if (CTuplet::RatioTop (outer) != 0)
                        d = d * CTuplet::RatioBot (outer) / CTuplet::RatioTop (outer);
                }
                d += 0.0001;
            }
            if (s.numTuplets > 0 && item->m_slot >= CTieType::EndSlotOf (s.tuplets[s.numTuplets - 1]))
                --s.numTuplets;
            if (status == REST_OBJ && d >= barClocks && (several >> StreamIndexOf (item) & 1) == 0)
                d = barClocks;
            s.clock += d;
            const int end = (int) s.clock;
            if (end > 0 && (firstEnd || end > maxEnd))
            {
                maxEnd = firstEnd ? end : std::max (maxEnd, end);
                firstEnd = false;
            }
            continue;
        }
        if (status == TUPLET_OBJ)
        {
            // one that began before this one and ends before it does has ended, or crosses it:
            // it holds none of this one's notes
            while (s.numTuplets > 0 && CTuplet::EndsBefore (s.tuplets[s.numTuplets - 1], item))
                --s.numTuplets;
            if (s.numTuplets < kMaxTuplets)
            {
                // of tuplets starting together the one ending later holds the others, in
                // whatever order the bar keeps them
                int at = s.numTuplets++;
                for (; at > 0 && s.tuplets[at - 1]->m_slot == item->m_slot && CTieType::EndSlotOf (s.tuplets[at - 1]) < CTieType::EndSlotOf (item); --at)
                    s.tuplets[at] = s.tuplets[at - 1];
                s.tuplets[at] = item;
            }
        }
        else
            while (s.numTuplets > 0 && CTieType::EndSlotOf (s.tuplets[s.numTuplets - 1]) <= item->m_slot)
                --s.numTuplets;
        if (status != GUITARFRAME_OBJ && (status != OTTAVA_OBJ || (sounding >> StreamIndexOf (item) & 1) != 0))
            item->m_clock = (int16_t) (int) s.clock;
        if (status == CLEF_OBJ)
            hasClefs = true;
    }

    // graces left at the end of a stream play before the bar line
    if (! hold)
        for (int st = 0; st < kStreams; ++st)
        {
            if ((opened >> st & 1) == 0)
                continue;
            TStream& s = streams[st];
            if (s.graces < 2 || s.firstGrace < 0)
                continue;
            std::vector<CNote*> run;
            for (int j = s.firstGrace; j < n; ++j)
                if (items[j]->IsNote() && items[j]->IsGrace() && StreamIndexOf (items[j]) == st)
                    run.push_back (static_cast<CNote*> (items[j]));
            SpaceGraceNotes (run.data(), (int) run.size(), 0);
        }

    if (hasClefs)
    {
        for (int k = 0; k < n; ++k)
        {
            CBarItem* clef = items[k];
            if (clef->GetStatus() != CLEF_OBJ)
                continue;
            bool found = false;
            for (int j = k + 1; j < n && ! found; ++j)
            {
                const CBarItem* q = items[j];
                if (q->IsNoteOrRest() && q->m_slot >= clef->m_slot && q->m_clock >= clef->m_clock
                    && q->GetPartStaff (0) == clef->GetStaff())
                {
                    clef->m_clock = q->m_clock;
                    found = true;
                }
            }
            CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
            const int staves = track != nullptr ? track->GetNumStaves() : 1;
            for (int st = 0; st < staves && ! found; ++st)
                for (int j = 0; j < n && ! found; ++j)
                {
                    const CBarItem* q = items[j];
                    if (q->IsAnyNote() && q->GetStaff() == st && q->m_slot >= clef->m_slot && q->m_clock > clef->m_clock
                        && q->GetPartStaff (0) == st)
                    {
                        clef->m_clock = q->m_clock;
                        found = true;
                    }
                }
        }
    }

    SortItems();

    // floating items take clocks between the notes around them
    std::vector<CBarItem*> floating;
    bool anyFloating = false;
    int prevClock = 0, prevSlot = 0;
    CScoreItem* it = nullptr;
    while (GetNextItem (it, 0))
    {
        auto* bi = static_cast<CBarItem*> (it);
        const int st = it->GetStatus();
        if (IsPlacedBySlot (st))
        {
            floating.push_back (bi);
            anyFloating = true;
        }
        else if (it->IsNoteOrRest())
        {
            for (CBarItem* f : floating)
            {
                if (bi->m_slot > prevSlot)
                {
                    if (f->m_slot == bi->m_slot)
                        f->m_clock = bi->m_clock;
                    else
                    {
                        // an item whose slot lies far past the note's (slots not yet spaced)
                        // would be reckoned beyond the measure: it stays inside it
                        const float r = (float) (f->m_slot - prevSlot) / (float) (bi->m_slot - prevSlot);
                        const float c = (float) prevClock + r * (float) (bi->m_clock - prevClock);
                        f->m_clock = (int16_t) std::clamp ((int) std::clamp (c, -32768.0f, 32767.0f), 0, std::max (0, barClocks - 1));
                    }
                }
                else
                    f->m_clock = bi->m_clock;
            }
            floating.clear();
            prevClock = bi->m_clock;
            prevSlot = bi->m_slot;
        }
    }
    // the sort above leaves no neighbours to swap: only clocks given here can call for another
    if (anyFloating)
        SortItems();
    if (! floating.empty())
    {
        CBar* bar = BarOf (this);
        CBeatChart* chart = bar != nullptr ? bar->GetBeatChart() : nullptr;
        // the sort moved the records: the leftovers are the floating items after the last note
        std::vector<CBarItem*> pending;
        it = nullptr;
        while (GetNextItem (it, 0))
        {
            auto* bi = static_cast<CBarItem*> (it);
            const int st = it->GetStatus();
            if (it->IsNoteOrRest())
                pending.clear();
            else if (IsPlacedBySlot (st))
                pending.push_back (bi);
        }
        for (CBarItem* f : pending)
            f->m_clock = (int16_t) (chart != nullptr ? chart->SlotToClock (f->m_slot, barClocks, false)
                                                     : MulDiv (f->m_slot, barClocks, 1024));
        SortItems();
    }

    CBar* bar = BarOf (this);
    if (bar != nullptr && bar->m_actualClocks != maxEnd)
    {
        bar->CalcActualClocks();
        if (m_pScore != nullptr)
            m_pScore->RecalcStartClocks();
    }
    if (bar != nullptr && (bar->m_flags & CBar::kPickup) != 0 && maxEnd < barClocks)
    {
        const int shift = barClocks - maxEnd;
        it = nullptr;
        while (GetNextItem (it, 0))
            if (! it->IsData() && ! it->IsRawNote())
            {
                auto* bi = static_cast<CBarItem*> (it);
                bi->m_clock = (int16_t) (bi->m_clock + shift);
            }
    }

    if (pTrack == nullptr)
        return 0;
    const bool pickup = bar != nullptr && (bar->m_flags & CBar::kPickup) != 0;
    for (int i = 0; i < kStreams; ++i)
    {
        const TStream s = (opened >> i & 1) != 0 ? streams[i] : TStream();
        const int end = (int) s.clock;
        const bool report = pickup ? end > barClocks
                                   : (end != 0 && end != barClocks && (s.notes > 0 || s.rests > 1));
        if (report)
        {
            *pTrack = m_track;
            if (pStream != nullptr)
                *pStream = i;
            return end - barClocks;
        }
    }
    return 0;
}

int CTrkBar::SlotToClock (TItemSV sv, int slot, bool bRound)
{
    int result = GetPickupOffset();
    int prevClock = 0, prevSlot = 0;
    CBar* bar = BarOf (this);
    CScoreItem* it = nullptr;
    while (GetNextNoteRest (it, sv))
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->IsGrace())
            continue;
        int itemSlot = bi->m_slot;
        // heads right of the stem stand one staff space later
        if (bi->IsNote() && static_cast<const CRawNote*> (bi)->IsShiftRight())
            itemSlot += ShiftSlots (this, bar);
        if (itemSlot >= slot)
        {
            if (bRound)
                return result;
            if (itemSlot > prevSlot)
                return prevClock + (int) ((int64_t) (slot - prevSlot) * (bi->m_clock - prevClock) / (itemSlot - prevSlot));
            return result;
        }
        result = (int) (bi->m_clock + AsHead (bi)->GetDuration() + 0.9);
        prevClock = bi->m_clock;
        prevSlot = itemSlot;
    }
    if (result != 0)
        return result;
    const int barClocks = GetBarClocks();
    CBeatChart* chart = bar != nullptr ? bar->GetBeatChart() : nullptr;
    int c = chart != nullptr ? chart->SlotToClock (slot, barClocks, bRound) : MulDiv (slot, barClocks, 1024);
    if (bRound && bar != nullptr && bar->m_meter.beatClocks > 0)
        c -= c % bar->m_meter.beatClocks;
    return c;
}

void CTrkBar::SpaceGraceNotes (CNote** notes, int n, int endOffset)
{
    if (notes == nullptr || n < 2)
        return;
    auto startOf = [] (const CNote* g) {
        const CHead* h = g->GetHead (0);
        return g->m_clock + (h != nullptr ? h->offsetTime : 0);
    };
    bool ordered = true;
    for (int i = 1; i < n && ordered; ++i)
        ordered = startOf (notes[i]) > startOf (notes[i - 1]);
    if (ordered)
        return;
    int total = 0;
    for (int i = 0; i < n; ++i)
        if (const CHead* h = notes[i]->GetHead (0))
            total += h->clocks;
    const int avg = total / n;
    for (int i = 0; i < n; ++i)
        for (int h = 0; h < notes[i]->GetNumParts(); ++h)
            notes[i]->GetHead (h)->offsetTime = (int16_t) (endOffset - (total - i * avg));
}
