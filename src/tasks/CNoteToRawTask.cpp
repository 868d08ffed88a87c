/*
 * Turns notes into raw notes in two stages. DoItem marks the notes, deletes the rests and records
 * which voices and staves were touched; EndVoice then hands the marked notes one at a time to
 * Convert, which swallows tied continuations, deletes what is attached and stores one raw note per
 * head. Measures beyond the current one are saved before they are changed, so that undo can
 * restore them, and a failed save or insertion throws. m_start and m_end widen when raw notes land
 * outside the range.
 */
#include "tasks/CNoteToRawTask.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include <cstring>
#include "app/TError.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/TAttachedItems.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"
#include "commands/CurrentRecords.h"

namespace
{
// One record is the fixed part plus a single head, which takes 16 bytes.
constexpr int kRawLength = CRawNote::kFixedLength + 16;

int LatestEnd (const CRawNote* n)
{
    int end = n->GetClock();
    for (int i = 0; i < n->GetNumParts(); ++i)
        end = std::max (end, n->GetPartEndClock (i));
    return end;
}

bool IsMarked (const CScoreItem* it) { return (static_cast<const CBarItem*> (it)->m_flags & CBarItem::kPartMark) != 0; }
} // namespace

bool CNoteToRawTask::SaveRange (int t1, int b1, int t2, int b2)
{
    const int last = m_pScore->GetNumBars() - 1;
    b2 = std::min (b2, last);
    int end = b2;
    for (int t = t1; t <= t2; ++t)
        for (int b = b1; b <= b2; ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
            {
                auto* n = static_cast<CRawNote*> (it);
                if (! n->HasSelection())
                    continue;
                // Follows the latest head end across the bar lines. With measures of 1920 clocks,
                // a reach of 2500 in measure 3 becomes 580 in measure 4 and stops there. An end
                // exactly on the bar line stays in its own measure.
                int reach = LatestEnd (n), bar = b;
                while (bar < last && reach > m_pScore->GetTrkBar (t, bar)->GetBarClocks())
                {
                    reach -= m_pScore->GetTrkBar (t, bar)->GetBarClocks();
                    ++bar;
                }
                end = std::max (end, bar);
            }
        }
    m_end.bar = end;
    // One extra measure is saved on either side, within the score, because a head's time offset
    // can carry its raw note over a bar line.
    return SaveTrkBars (t1, std::max (0, b1 - 1), t2, std::min (last, end + 1));
}

void CNoteToRawTask::Execute()
{
    std::fill (std::begin (m_notateVoices), std::end (m_notateVoices), 0);
    std::fill (std::begin (m_notateStaves), std::end (m_notateStaves), 0);
    CSelect* sel = m_pScore != nullptr ? m_pScore->GetSelection() : nullptr;
    if (sel != nullptr)
        sel->m_numRawNotes = 0;
    CCruise::Execute();
    if (sel != nullptr)
        sel->m_numNotes = 0;
}

void CNoteToRawTask::DoItem()
{
    if (m_pCurItem == nullptr || m_pTrack == nullptr || m_pTrack->m_trackType == CTrack::kTablature)
        return;
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    if (item->IsNote() && ! static_cast<CRawNote*> (item)->IsTablature())
    {
        // The note is only marked here. Converting adds and removes records in the track bar, so
        // it waits until EndVoice.
        item->m_flags |= CBarItem::kPartMark;
        SetChanged (true);
    }
    else if (item->IsRest())
        item->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
    // The mask keeps the index within the eight entries of the arrays.
    m_notateVoices[item->GetVoice() & 7] = 1;
    m_notateStaves[item->GetStaff() & 7] = 1;
}

void CNoteToRawTask::SaveReach (int bar, int end)
{
    const int last = m_pScore->GetNumBars() - 1;
    while (bar < last)
    {
        // With measures of 1920 clocks, an end of 4000 from measure 2 leaves 2080, then 160, so
        // measures 3 and 4 are saved and m_end.bar becomes at least 4. An end exactly on a bar
        // line also saves the following measure, unlike the test in SaveRange.
        CTrkBar* tb = m_pScore->GetTrkBar (m_curTrack, bar);
        if (tb == nullptr || end < tb->GetBarClocks())
            break;
        end -= tb->GetBarClocks();
        ++bar;
        if (! SaveTrkBar (m_curTrack, bar))
            throw kErrOutOfMemory;
        m_end.bar = std::max (m_end.bar, bar);
    }
}

void CNoteToRawTask::EndVoice()
{
    if (m_pTrkBar == nullptr)
        return;
    // DoItem sets this for marked notes but not for deleted rests, so a voice that only lost rests
    // just needs sorting.
    if (! m_bChanged)
    {
        m_pTrkBar->SortItems();
        return;
    }
    const int staves = m_pTrack != nullptr ? m_pTrack->GetNumStaves() : 1;
    // After each conversion the search starts over from the first item, since Convert has inserted
    // and deleted records and the old position can no longer be relied on. The loop ends because
    // Convert clears the mark of the note it is given. Notes that AbsorbTiedHeads marks in this
    // track bar are picked up by a later round.
    for (bool converted = true; converted;)
    {
        converted = false;
        for (int s = 0; s < staves && ! converted; ++s)
        {
            for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, NOTE_OBJ);)
            {
                auto* note = static_cast<CNote*> (it);
                if (note->IsDeleted() || ! IsMarked (note) || note->GetStaff() != s)
                    continue;
                int clef = 0, key = 0;
                m_pTrkBar->FindClefAndKey (note->GetSlot(), s, &clef, &key, nullptr);
                // The reach is measured before Convert, while the note still has all its heads.
                for (int i = 0; i < note->GetNumParts(); ++i)
                    SaveReach (m_curBar, note->GetPartEndClock (i));
                Convert (note, clef, key);
                converted = true;
                break;
            }
        }
    }
    m_pTrkBar->SortItems();
    SetChanged (false);
}

// Follows the chain from head to head and stretches head h to the end of the last one. With
// measures of 1920 clocks, a head at 1440 lasting 480 and tied to one at 0 of the next measure
// lasting 960 ends at 1920 + 0 + 960 = 2880, so its length becomes 1440. Time between the heads
// counts as well, because only the first start and the last end matter.
void CNoteToRawTask::AbsorbTiedHeads (CNote* note, int h)
{
    const CHead* head = note->GetHead (h);
    const int start = note->GetClock() + head->offsetTime;
    int end = start + head->clocks;
    const int sPos = head->sPos, staff = head->GetStaff();
    const TItemSV sv = note->GetItemSV();
    const int last = m_pScore->GetNumBars() - 1;
    int bar = m_curBar, offset = 0;
    CScoreItem* after = note;
    bool goesOn = true;
    while (goesOn)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (m_curTrack, bar);
        if (tb == nullptr)
            break;
        if (bar != m_curBar && ! SaveTrkBar (tb))
            throw kErrOutOfMemory;
        CNote* next = nullptr;
        int part = -1;
        for (CScoreItem* it = after; tb->GetNextNote (it, sv);)
        {
            auto* n = static_cast<CNote*> (it);
            if (n == note || n->IsDeleted())
                continue;
            for (int i = 0; i < n->GetNumParts() && part < 0; ++i)
            {
                const CHead* c = n->GetHead (i);
                // A continuation is recognised by its incoming tie, staff position and staff; its
                // pitch is not compared.
                if (c->Has (CHead::kTieIn) && c->sPos == sPos && c->GetStaff() == staff)
                    part = i;
            }
            if (part >= 0)
            {
                next = n;
                break;
            }
        }
        if (next == nullptr)
        {
            if (bar >= last)
                break;
            // Nothing in this measure continues the chain, so the search goes on from the start of
            // the next one, and offset keeps the later clocks relative to the first measure.
            offset += tb->GetBarClocks();
            ++bar;
            after = nullptr;
            continue;
        }
        if (CBarItem* tie = tb->FindTieTo (next, part))
        {
            AddItemRect (tie, tb);
            tie->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        }
        CHead* c = next->GetHead (part);
        c->Set (CHead::kTieIn, false);
        end = offset + next->GetClock() + c->offsetTime + c->clocks;
        // Read before the tie flag is cleared and the head is deleted below.
        goesOn = c->Has (CHead::kTieOut);
        if (next->GetNumParts() == 1)
            next->m_flags |= CBarItem::kDeleted;
        else
        {
            c->Set (CHead::kTieOut, false);
            next->DeletePart (tb, part);
            next->m_flags |= CBarItem::kPartMark;
        }
        after = next;
    }
    note->GetHead (h)->Set (CHead::kTieOut, false);
    // The length is stored in 16 bits without a sign, so it is held between 1 and 65535.
    note->GetHead (h)->clocks = (uint16_t) juce::jlimit (1, 65535, end - start);
}

void CNoteToRawTask::Convert (CNote* note, int clef, int key)
{
    note->m_flags &= (uint8_t) ~CBarItem::kPartMark;
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        CHead* h = note->GetHead (i);
        h->Set (CHead::kHidden, false);
        h->scalePct = 0;
        if (h->Has (CHead::kTieOut))
            AbsorbTiedHeads (note, i);
    }
    // what hangs on the note goes with it
    TAttachedItems attached;
    note->GetAttachedItems (m_pTrkBar, &attached, ALL_PARTS);
    for (const auto& e : attached.entries)
    {
        // An attached item can live in another track bar, which has to be saved before the item is
        // deleted from it.
        if (e.trkBar != m_pTrkBar && e.trkBar != nullptr && ! SaveTrkBar (e.trkBar))
            throw kErrOutOfMemory;
        AddItemRect (e.item, e.trkBar);
        e.item->Delete (ProgramLayoutContext (m_pScore), e.trkBar != nullptr ? e.trkBar : m_pTrkBar);
    }
    if (note->GetNumParts() == 0)
    {
        note->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
        return;
    }
    // the raw notes are built first: the note goes only once they are stored
    const bool percussion = m_pTrack != nullptr && m_pTrack->m_trackType == CTrack::kPercussion;
    // Each head gets a buffer of its own, so the insertions below no longer read from the note.
    std::vector<std::vector<uint8_t>> raws;
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        std::vector<uint8_t> rec ((size_t) kRawLength, 0);
        std::memcpy (rec.data(), note->Bytes(), (size_t) CRawNote::kFixedLength);
        std::memcpy (rec.data() + CRawNote::kFixedLength, note->GetHead (i), 16);
        auto* r = reinterpret_cast<CRawNote*> (rec.data());
        r->m_status = RAWNOTE_OBJ;
        r->m_length = (int16_t) kRawLength;
        r->m_numParts = 1;
        r->m_scalePct = 0;
        r->m_valueByte = (uint8_t) (r->m_valueByte & 0xf0); // no marks, no tremolo beam
        r->m_valueFlags = 0;
        r->m_tupletTop = r->m_tupletBot = 0;
        CHead* h = r->GetHead (0);
        // Percussion heads keep their staff position, while other heads are spelled for the clef
        // and key at the note.
        if (! percussion)
            CRawNote::SpellHead (h, clef, key);
        // The offset moves into the clock and is then cleared, or it would count twice: a note at
        // 480 with an offset of -20 becomes clock 460 with offset 0.
        r->m_clock = (int16_t) (note->GetClock() + h->offsetTime);
        h->offsetTime = 0;
        raws.push_back (std::move (rec));
    }
    // the note goes first: a raw note that cannot be stored throws, and the run undoes the task
    note->m_flags |= CBarItem::kDeleted;
    const int last = m_pScore->GetNumBars() - 1;
    for (auto& rec : raws)
    {
        auto* r = reinterpret_cast<CRawNote*> (rec.data());
        int bar = m_curBar, clock = r->m_clock;
        // Brings the clock into the measure where the note sounds. With measures of 1920 clocks,
        // -30 in measure 2 becomes 1890 in measure 1. At the first and last measure there is
        // nowhere to move on to, so the clock stays as it is.
        while (clock < 0 && bar > 0)
        {
            --bar;
            if (! SaveTrkBar (m_curTrack, bar))
                throw kErrOutOfMemory;
            clock += m_pScore->GetTrkBar (m_curTrack, bar)->GetBarClocks();
        }
        while (bar < last && clock >= m_pScore->GetTrkBar (m_curTrack, bar)->GetBarClocks())
        {
            clock -= m_pScore->GetTrkBar (m_curTrack, bar)->GetBarClocks();
            ++bar;
            if (! SaveTrkBar (m_curTrack, bar))
                throw kErrOutOfMemory;
        }
        m_start.bar = std::min (m_start.bar, bar);
        m_end.bar = std::max (m_end.bar, bar);
        r->m_clock = (int16_t) clock;
        CTrkBar* tb = m_pScore->GetTrkBar (m_curTrack, bar);
        CScoreItem* placed = tb->InsertItem (r, false);
        if (placed == nullptr)
            throw kErrOutOfMemory;
        ConstructItem (RAWNOTE_OBJ, placed);
        AddTrkBarRect (tb);
    }
}
