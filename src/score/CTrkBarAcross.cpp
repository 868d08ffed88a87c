/*
 * Splits a note or rest that runs past its measure into tied portions, and deletes the notes and
 * rests of a clock range that may span measures. AddNoteAcrossBars keeps an untouched copy of the
 * item and loops: it cuts the portion at the barline, stores a continuation in the next measure,
 * moves the outgoing ties there and then checks the continuation the same way. DeleteRange walks
 * the measures with the range's end counted from each one's start. Both take measure lengths from
 * BarClocksOf.
 */
#include <algorithm>
#include <cstring>
#include <vector>
#include "score/CDocumentHost.h"
#include "score/CTrkBar.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "app/CBuffer.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "items/CTieType.h"
#include "score/CSelect.h"

namespace
{
// A record copied out of its buffer, with its dispatch pointer set up again.
struct TRecordCopy
{
    std::vector<uint8_t> bytes;
    // Copies the full variable length of the record, so the data outlives any move or removal of
    // the original.
    explicit TRecordCopy (const CScoreItem* item)
        : bytes ((const uint8_t*) item, (const uint8_t*) item + item->GetLength())
    {
        ConstructItem (item->GetStatus(), bytes.data());
    }
    CBarItem* Item() { return reinterpret_cast<CBarItem*> (bytes.data()); }
};

// Slash heads for a rhythmic note of a quarter or longer (the whole-note slash stays whole).
void MakeSlashHeads (CRawHead* item)
{
    // The note index decides here, so a new value has to be set before this is called.
    if (item->GetStatus() != NOTE_OBJ || ! item->IsRhythmic() || item->GetNoteIndex() > 3)
        return;
    auto* n = static_cast<CRawNote*> (item);
    for (int p = 0; p < n->m_numParts; ++p)
        n->GetHead (p)->SetHeadTypeBits (n->GetHead (p)->GetHeadType() == 7 ? 6 : 2);
}

void SetValue (CRawHead* item, int clocks)
{
    int index = 0, dots = 0;
    gDurationUtil.GetIndexAndDots (clocks, &index, &dots);
    item->SetNoteIndex (index);
    item->SetNumDots (dots);
}

int BarClocksOf (CTrkBar* tb)
{
    CBar* bar = tb->m_pScore != nullptr ? tb->m_pScore->GetBar (tb->m_number) : nullptr;
    return bar != nullptr ? bar->GetTotalClocks() : tb->GetBarClocks();
}
} // namespace

// The item must already be stored in this track bar. True means the last portion fits its measure.
// False can also come after some portions were stored, and those are not taken back.
bool CTrkBar::AddNoteAcrossBars (const TLayoutContext& lc, CScoreItem* item)
{
    auto* p = static_cast<CRawHead*> (item);
    TRecordCopy tmpl (p);
    const TItemSV sv = p->GetItemSV();
    CTrkBar* r = this;

    // an item past its measure's end goes on to the measure its clock falls in
    if (p->GetClock() >= BarClocksOf (this))
    {
        int clock = p->GetClock();
        CTrkBar* target = this;
        // With measures of 1920 clocks, an item at 4000 passes two of them and lands at clock 160
        // of the third.
        while (target != nullptr && clock >= BarClocksOf (target))
        {
            clock -= BarClocksOf (target);
            target = target->GetNextTrkBar();
        }
        // past the last measure the item stays where it is, live
        if (target == nullptr)
            return false;
        // Deleted only now that a target is known; from here on the copy supplies the data.
        p->Delete (this);
        TRecordCopy moved (tmpl.Item());
        moved.Item()->SetClock (std::max (clock, 0), false);
        p = static_cast<CRawHead*> (target->InsertItem (moved.Item(), false));
        if (p == nullptr)
            return false;
        r = target;
    }

    // Items of other kinds count as having no length, so they fit at once and are not split.
    const double total = tmpl.Item()->GetStatus() == REST_OBJ || tmpl.Item()->GetStatus() == NOTE_OBJ
                             ? static_cast<CRawHead*> (tmpl.Item())->GetDuration()
                             : 0.0;
    double remaining = total;
    int taken = 0;
    for (;;)
    {
        const int t = p->GetClock();
        const int rClocks = BarClocksOf (r);
        // The small margin keeps rounding in fractional durations, such as those of tuplets, from
        // causing a split.
        if (t + remaining <= rClocks + 0.0001)
        {
            RedoClocks (lc, nullptr, nullptr);
            return true;
        }
        CTrkBar* next = r->GetNextTrkBar();
        if (next == nullptr)
            return false;
        const bool isNote = p->GetStatus() == NOTE_OBJ;

        // ties leaving the portion go on from the continuation
        std::vector<TRecordCopy> setAside;
        if (isNote)
        {
            auto* n = static_cast<CRawNote*> (p);
            for (int h = 0; h < n->m_numParts; ++h)
            {
                if (! n->GetHead (h)->Has (CHead::kTieOut))
                    continue;
                // The tie is copied before its record is marked deleted, and the copy is inserted
                // in the next measure below. A tie-out flag without a tie is simply cleared.
                if (CBarItem* tie = r->FindTieFrom (n, h, false))
                {
                    setAside.emplace_back (tie);
                    tie->m_flags |= CBarItem::kDeleted;
                }
                else
                    n->GetHead (h)->Set (CHead::kTieOut, false);
            }
        }

        // A note of 960 clocks at 1440 in a measure of 1920 keeps 480 here, and 480 go on.
        const int first = rClocks - t;
        SetValue (p, first);
        MakeSlashHeads (p);

        CBuffer ties;
        if (isNote)
        {
            auto* n = static_cast<CNote*> (p);
            for (int h = 0; h < n->m_numParts; ++h)
                if (CHead* head = n->GetHead (h); ! head->IsHidden())
                {
                    head->clocks = (uint16_t) first;
                    head->Set (CHead::kTieOut, true);
                }
            if (! CTie::MakeNoteTies (n, 0, 0, r->CountVoices(), ties, false))
                return false;
            for (int off = 0; off < ties.GetCount();)
            {
                auto* tie = reinterpret_cast<CBarItem*> (static_cast<uint8_t*> (ties.GetData()) + off);
                // These three bits come from the original item, the others from the tie just made.
                const uint8_t keep = CBarItem::kPartMark | CBarItem::kSelected | CBarItem::kDeleted;
                tie->m_flags = (uint8_t) ((tie->m_flags & ~keep) | (tmpl.Item()->m_flags & keep));
                off += tie->GetLength();
            }
        }

        // the continuation in the next measure
        TRecordCopy cont (tmpl.Item());
        // Each continuation starts from the original, not from the shortened portion, so taken has
        // to add up all portions so far.
        auto* c = static_cast<CRawHead*> (cont.Item());
        remaining -= first;
        taken += first;
        SetValue (c, (int) (remaining + 0.5));
        c->SetClock (0, false);
        // RedoClocks orders by slot, so -1 puts the continuation ahead of notes standing at slot 0
        // and gives it clock 0. It is set to 0 further down, once the clocks are done.
        c->m_slot = -1;
        c->SetBeamed (false);
        if (isNote)
        {
            auto* cn = static_cast<CRawNote*> (c);
            const auto* tn = static_cast<CRawNote*> (tmpl.Item());
            for (int h = 0; h < cn->m_numParts; ++h)
            {
                CHead* head = cn->GetHead (h);
                // The played length keeps its difference from the written one: a head of 900
                // clocks in a note of 960 has 420 left after 480.
                head->clocks = (uint16_t) std::max (0, (int) tn->GetHead (h)->clocks - taken);
                head->Set (CHead::kTieIn, true);
                head->Set (CHead::kShowAcc, false);
            }
        }
        MakeSlashHeads (c);
        auto* stored = static_cast<CRawHead*> (next->InsertItem (c, false));
        if (stored == nullptr)
            return false;
        stored->RedoHeads();
        next->RedoClocks (lc, nullptr, nullptr);

        for (int off = 0; off < ties.GetCount();)
        {
            auto* tie = reinterpret_cast<CScoreItem*> (static_cast<uint8_t*> (ties.GetData()) + off);
            tie->SetClock (0, false);
            if (r->InsertItem (tie, false) == nullptr)
                return false;
            off += tie->GetLength();
        }

        for (TRecordCopy& copy : setAside)
        {
            auto* tie = static_cast<CTieType*> (copy.Item());
            tie->m_flags &= (uint8_t) ~(CBarItem::kDeleted | CBarItem::kPartMark);
            tie->SetClock (0, false);
            tie->m_slot = 0;
            tie->m_endBar = 0;
            // The tie now starts at the continuation and ends where that stops. If the
            // continuation is too long as well, the next round finds this tie and moves it on
            // again.
            const int endSlot = next->ClockToSlotOf ((int) (remaining + 0.5));
            tie->m_endSlot = (int16_t) endSlot;
            if (next->InsertItem (tie, false) == nullptr)
                return false;
            // Only a head with the tie's staff position and pitch is marked as its end.
            if (CBarItem* end = next->FindNoteAtSlot (sv, endSlot, 0, true))
            {
                auto* en = static_cast<CRawNote*> (end);
                for (int h = 0; h < en->m_numParts; ++h)
                    if (CHead* head = en->GetHead (h); head->sPos == tie->GetStartSPos() && head->pitch == tie->GetPitch())
                        head->Set (CHead::kTieIn, true);
            }
        }

        // This must come after next->RedoClocks, which needs the -1 for its order.
        for (CScoreItem* it = nullptr; next->GetNextNoteRest (it, sv);)
            if (static_cast<CBarItem*> (it)->m_slot == -1)
                static_cast<CBarItem*> (it)->m_slot = 0;
        CSelect* sel = m_pScore != nullptr ? m_pScore->GetSelection() : nullptr;
        for (CScoreItem* it = nullptr; r->GetNextNote (it, sv);)
        {
            auto* n = static_cast<CNote*> (it);
            n->AlignTies (*r, true);
            if (sel != nullptr && n->IsSelected())
                for (int h = 0; h < n->m_numParts; ++h)
                    if (n->GetHead (h)->IsSelected())
                        sel->AddItem (n, h, next, nullptr);
        }
        for (CScoreItem* it = nullptr; r->GetNextNoteAll (it);)
            if (static_cast<CBarItem*> (it)->IsSelected())
                static_cast<CNote*> (it)->AlignTies (*r, true);

        // the continuation is the portion to check next
        p = nullptr;
        // The continuation is looked up afresh, since pointers from before the inserts may be
        // stale. Grace notes at clock 0 are passed over.
        for (CScoreItem* it = nullptr; next->GetNextNoteRest (it, sv);)
            if (static_cast<CBarItem*> (it)->GetClock() == 0 && ! static_cast<CBarItem*> (it)->IsGrace())
            {
                p = static_cast<CRawHead*> (it);
                break;
            }
        if (p == nullptr)
            return false;
        r = next;
    }
}

int CTrkBar::ClockToSlotOf (int clock)
{
    CBar* bar = m_pScore != nullptr ? m_pScore->GetBar (m_number) : nullptr;
    // Without a bar, slots are 1024ths of the measure: clock 960 of 1920 is slot 512.
    return bar != nullptr ? bar->ClockToSlot (clock, false) : clock * 1024 / std::max (1, GetBarClocks());
}

void CTrkBar::DeleteRange (const TLayoutContext& lc, CScoreTask* task, int track, int fromClock, int length, TItemSV sv,
                           bool keepGraceAtStart)
{
    // Only the start of an item counts: one that begins before fromClock and sounds into the range
    // stays. The starting measure is not saved in the task here; later ones are, before they are
    // changed.
    int end = fromClock + length;
    for (CTrkBar* tb = this; tb != nullptr;)
    {
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv);)
        {
            auto* item = static_cast<CRawHead*> (it);
            if (item->GetClock() < fromClock || item->GetClock() >= end)
                continue;
            if (keepGraceAtStart && tb == this && item->GetClock() == fromClock && item->IsGrace())
                continue;
            // The beam has to be marked while its note still exists; RepairBeams then runs once,
            // after the measure's deletions.
            if (item->HasBeam())
                if (CBarItem* beam = tb->FindBeam (item))
                    beam->m_staffByte |= 1;
            if (item->GetStatus() == NOTE_OBJ)
            {
                auto* n = static_cast<CRawNote*> (item);
                for (int h = 0; h < n->m_numParts; ++h)
                {
                    // A tie leading here may be stored in another measure, so that measure is
                    // saved before the tie is deleted from it.
                    if (n->GetHead (h)->Has (CHead::kTieIn))
                        if (CTrkBar* where = nullptr; CBarItem* tie = tb->FindTieTo (n, h, &where))
                        {
                            if (task != nullptr && where != nullptr)
                                DocumentHost().SaveTrkBarInTask (task, track, where->m_number);
                            tie->Delete (where != nullptr ? where : tb);
                        }
                    if (n->GetHead (h)->Has (CHead::kTieOut))
                        if (CBarItem* tie = tb->FindTieFrom (n, h, false))
                            tie->m_flags |= CBarItem::kDeleted;
                }
            }
            // The loop goes on from this same item, so its record must still be readable after the
            // call.
            item->Delete (lc, tb);
        }
        tb->RepairBeams (lc, 0);
        if (tb->IsLast())
            break;
        // For a range from 1440 with length 1440 in measures of 1920, end goes from 2880 to 960,
        // and the next measure loses 0 up to but not including 960. A range that stops at the
        // barline gives 0 and ends here.
        end -= BarClocksOf (tb);
        if (end <= 0)
            break;
        fromClock = 0;
        tb = tb->GetNextTrkBar();
        if (tb != nullptr && task != nullptr)
            DocumentHost().SaveTrkBarInTask (task, track, tb->m_number);
    }
}
