/*
 * Rewrites selected notes of a voice in another notation: as one ornamented or combined note, with
 * fewer rests, swung, as cues or as tied pairs. DoItem collects and marks the notes and rests
 * during the walk, and EndVoice runs the rule for the command on that list. The mark on an item is
 * what links the two halves: after the rule, EndVoice visits marked items only, to add ornament
 * marks, clean up and find the range to beam. The collected lists hold raw record addresses, so
 * they are emptied at the end of each voice.
 */
#include "tasks/CNotateAsTask.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "items/CAutoBeam.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "items/TAttachedItems.h"
#include "score/CBar.h"
#include "app/CBuffer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreTypes.h"

namespace
{
// The part mark serves as this task's own temporary tag, set while collecting or creating notes
// and cleared again in EndVoice.
bool NaMarked (const CBarItem* it) { return (it->m_flags & CBarItem::kPartMark) != 0; }
void NaSetMark (CBarItem* it, bool b)
{
    it->m_flags = (uint8_t) (b ? (it->m_flags | CBarItem::kPartMark) : (it->m_flags & ~CBarItem::kPartMark));
}
int NaDuration (const CRawHead* it) { return (int) it->GetDuration(); }
// This is the plain value of the note index without dots; NaDuration gives the item's own full
// length. The rules below compare the two.
int NaClocksOf (const CRawHead* it) { return gDurationUtil.GetClocks (it->GetNoteIndex()); }
bool NaInTuplet (const CRawHead* it) { return it->m_tupletTop != 0; }
// Records lie back to back in the buffer, so the address plus the length is the next record.
CScoreItem* NaAfter (CScoreItem* it) { return (CScoreItem*) ((uint8_t*) it + it->m_length); }

// A note record built outside the buffers: the fixed part and room for the heads and marks.
struct TNaScratch
{
    std::vector<uint8_t> bytes;
    // The pointer is good only until the byte vector is resized.
    CNote* Note() { return reinterpret_cast<CNote*> (bytes.data()); }
};

// A negative value turns the forced failure off.
int gNaInsertsBeforeFailure = -1;

// Copies a record into the track bar at its clock; a buffer that cannot grow aborts the task.
CNote* NaInsert (CTrkBar* tb, CNote* note)
{
    // A count of 2 lets two insertions through and makes the third throw; the counter then stands
    // at -1 and later ones work normally.
    if (gNaInsertsBeforeFailure >= 0 && gNaInsertsBeforeFailure-- == 0)
        throw std::bad_alloc(); // as the buffer's growth fails
    // Making room can move other records, so callers must not rely on older addresses into the
    // track bar after this; the returned one is current.
    CScoreItem* place = tb->InsertRecord (note->m_clock, note->m_length, false);
    if (place == nullptr)
        ThrowMemError();
    std::memcpy ((void*) place, note, (size_t) note->m_length);
    return static_cast<CNote*> (ConstructItem (NOTE_OBJ, place));
}
} // namespace

void CNotateAsTask::FailInsertAfter (int inserts) { gNaInsertsBeforeFailure = inserts; }

int CNotateAsTask::MarkType() const
{
    switch (m_cmd)
    {
        case kArpeggio: return 31;
        case kTrill: return 0;
        case kTurn: return 6;
        // No mark has to be -1, because 0 is itself a mark type here.
        default: return -1;
    }
}

int CNotateAsTask::BeatClocks() const
{
    const CBar* bar = m_pScore->GetBar (m_curBar);
    const int beat = bar != nullptr ? bar->GetBeatClocks() : 480;
    // Callers divide by the result, so it must not be 0.
    return beat > 0 ? beat : 480;
}

void CNotateAsTask::ReduceRests (CScore* score, const juce::String& name, CScoreTask* host)
{
    if (score == nullptr || score->GetSelection() == nullptr || score->GetSelection()->IsEmpty())
        return;
    CNotateAsTask task;
    task.BeginCruise (score, name, kReducedRests, 0);
    if (host != nullptr)
        task.SaveInto (host);
    else
        task.RunInsideEdit(); // the caller's edit, whose step may be pushed already
    task.Execute();
}

void CNotateAsTask::Execute()
{
    m_items.clear();
    m_tiesIn.clear();
    m_tiesOut.clear();
    SetUpdateItems (false);
    SetAutoDeselect (false);
    SetAutoRepair (false);
    m_bUpdateLinear = true;
    m_respace = ERespace::kMeasures;
    Cruise();
    // Items are deselected one by one during the run, so the selection's counters are reset to
    // match.
    if (CSelect* sel = m_pScore->GetSelection())
    {
        sel->m_numSelected = 0;
        sel->m_numNotes = 0;
        sel->m_numRawNotes = 0;
    }
}

void CNotateAsTask::DoItem()
{
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    if (item == nullptr)
        return;
    // A mark left from elsewhere is removed first, or EndVoice would treat the item as one of this
    // run's.
    NaSetMark (item, false);
    if (! item->IsNote() && ! item->IsRest())
    {
        // Other items switch their cue state back and forth, whereas NotateCue turns it on for
        // notes and rests.
        if (m_cmd == kCue)
            item->SetCue (m_pScore->m_engraver, ! item->IsCue (m_pScore->m_engraver));
        item->DeSelect();
        return;
    }
    // A combined note swallows the rests between its notes, so they are deleted and not collected.
    if (IsCombining() && item->IsRest())
    {
        AddItemRect (item, m_pTrkBar);
        item->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
        return;
    }
    NaSetMark (item, true);
    m_items.push_back (AsHead (item));
    if (! item->IsNote())
        return;
    auto* note = static_cast<CNote*> (item);
    if (CBarItem* beam = note->HasBeam() ? m_pTrkBar->FindBeam (note) : nullptr)
    {
        // For the other kinds the beam stays and is only marked for the repair in EndVoice; a
        // combining kind deletes it, because its notes are about to go.
        beam->SetRepairMark (true);
        if (IsCombining())
        {
            note->SetBeamed (false);
            AddItemRect (beam, m_pTrkBar);
            beam->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
        }
    }
    // every tuplet over the note: marking each deleted lets the next search find the next
    std::vector<CBarItem*> tuplets;
    while (CBarItem* t = m_pTrkBar->FindTuplet (note, false))
    {
        // If the search returns a tuplet already marked deleted, there is no further one, and
        // going on would loop forever.
        if (t->IsDeleted())
            break;
        t->SetRepairMark (true);
        AddItemRect (t, m_pTrkBar);
        t->m_flags |= CBarItem::kDeleted;
        tuplets.push_back (t);
    }
    // The deletion flags only served the search for these kinds, so they are taken back; when
    // combining, the tuplets stay deleted.
    if (! IsCombining())
        for (CBarItem* t : tuplets)
            t->m_flags &= (uint8_t) ~CBarItem::kDeleted;
}

void CNotateAsTask::EndVoice()
{
    if (m_pTrkBar == nullptr)
        return;
    // Both values are results of CombineNotes and must not carry over from the voice before.
    m_endingClock = -1;
    m_bTurnSection = false;
    // This is noted now because the list is emptied before it is needed below.
    const bool any = ! m_items.empty();
    bool combined = false;
    switch (m_cmd)
    {
        case kCue: NotateCue(); break;
        case kTiedNotes: NotateTiedNotes(); break;
        default:
            // Combining, merging and swinging need a pair at least; a lone item is only unmarked
            // and deselected below.
            if (m_items.size() >= 2)
            {
                if (IsCombining())
                {
                    CombineNotes();
                    combined = true;
                }
                else if (m_cmd == kReducedRests)
                    NotateReducedRests();
                else if (m_cmd == kSwing)
                    NotateSwing();
                else if (m_cmd == kSingleNote)
                    NotateSingleNote();
            }
            break;
    }
    // The steps below can move records, so the collected addresses are dropped before them.
    m_items.clear();
    m_tiesIn.clear();
    m_tiesOut.clear();

    // only the note a combining rule made takes the kind's mark
    const int markType = combined ? MarkType() : -1;
    // A start of -32767 means that nothing has been found to beam yet.
    int start = -32767, end = 0;
    if (m_endingClock >= 0)
    {
        // The ending notes of a trill are unmarked and would be missed by the loop, so their range
        // is set here.
        start = m_endingClock;
        end = m_endingClock + 480;
    }
    const int beat = BeatClocks();
    const bool autoBeam = gPrefs.m_bAutoBeam != 0;
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (! NaMarked (bi))
            continue;
        NaSetMark (bi, false);
        bi->DeSelect();
        if (! bi->IsNote())
            continue;
        auto* note = static_cast<CNote*> (bi);
        if (m_cmd == kSwing)
            CleanUpSwing (note);
        if (note->IsDeleted())
            continue;
        if (markType >= 0)
        {
            TMark mark {};
            note->CRawHead::InitMark (nullptr, &mark, markType, 0); // no playback: the heads already play it
            auto* raw = reinterpret_cast<uint8_t*> (&mark);
            raw[48] = (uint8_t) m_trillNoteLength;
            raw[49] &= 0x0f;
            if (m_bTurnSection)
            {
                mark.SetFlag (TMark::kHasSection, true);
                mark.hOffset = 0;
            }
            CRawHead* moved = note->AddMark (*m_pTrkBar, &mark);
            if (moved == nullptr)
                ThrowMemError();
            // Adding the mark can move the note, so the loop has to go on from the new address.
            it = moved;
            note = static_cast<CNote*> (moved);
        }
        if (! autoBeam || (NaInTuplet (note) && note->GetNoteIndex() == 3))
            continue;
        if (note->GetNoteIndex() >= EIGHTH_NOTE_INDEX)
        {
            if (start == -32767)
                start = note->GetClock();
            // The end is rounded up to the next beat: a note at 720 with beats of 480 gives 720 +
            // 480 - 240 = 960.
            end = std::max (end, note->GetClock() + beat - note->GetClock() % beat);
        }
    }
    if (! any && m_endingClock < 0)
        return;
    m_pTrkBar->PackItems();
    m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 0);
    if (! SaveBar (m_curBar))
        ThrowMemError();
    if (CBar* bar = m_pScore->GetBar (m_curBar))
        bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true);
    if (start != -32767 && end != 0)
    {
        CAutoBeam beamer;
        beamer.Init (ProgramLayoutContext (m_pScore), m_pTrkBar, true, 0, false);
        // The range ends at the last clock inside the beat, 959 in place of 960, so a note on the
        // next beat is left out.
        if (! beamer.BeamVoice (m_curTrack, m_sv, start, end - 1))
            ThrowMemError();
    }
    AddTrkBarRect (m_pTrkBar);
}

// ---- the combining kinds

void CNotateAsTask::CollectTies()
{
    // Sorts the ties of the collected notes into three groups: those coming in from outside, those
    // leaving to outside, and inner ones. The first two are kept for CombineNotes to attach to the
    // new note; an inner tie is deleted after its two heads have been joined into one.
    const size_t n = m_items.size();
    for (size_t k = 0; k < n; ++k)
    {
        if (! m_items[k]->IsNote())
            continue;
        auto* note = static_cast<CNote*> (m_items[k]);
        const bool last = k + 1 == n;
        for (int h = 0; h < note->m_numParts; ++h)
        {
            CHead* head = note->GetHead (h);
            if (! last && head->Has (CHead::kTieIn))
            {
                // A tie flag without a tie item behind it is cleared, so that the combined note
                // does not inherit it.
                if (CBarItem* tie = m_pTrkBar->FindTieTo (note, h))
                    m_tiesIn.push_back (tie);
                else
                    head->Set (CHead::kTieIn, false);
            }
            if (! head->Has (CHead::kTieOut))
                continue;
            CBarItem* tie = m_pTrkBar->FindTieFrom (note, h, false);
            if (tie == nullptr)
            {
                head->Set (CHead::kTieOut, false);
                continue;
            }
            // a tie to a later collected note joins the two heads into one played head
            CHead* joined = nullptr;
            CRawHead* later = nullptr;
            for (size_t j = k + 1; j < n && joined == nullptr && ! last; ++j)
                if (m_items[j]->IsNote())
                {
                    auto* other = static_cast<CNote*> (m_items[j]);
                    for (int g = 0; g < other->m_numParts && joined == nullptr; ++g)
                    {
                        CHead* c = other->GetHead (g);
                        // Heads belong together when they share position and staff and the later
                        // one expects a tie.
                        if (c->sPos == head->sPos && c->GetStaff() == head->GetStaff() && c->Has (CHead::kTieIn))
                        {
                            joined = c;
                            later = other;
                        }
                    }
                }
            if (joined == nullptr)
            {
                m_tiesOut.push_back (tie);
                continue;
            }
            // The later head is stretched back to the start of the earlier one. With heads at 0
            // and 240, each 240 long, the distance is -240: the length becomes 480 and the offset
            // -240, so it sounds from 0.
            const int distance = note->GetClock() + head->offsetTime - later->GetClock() - joined->offsetTime;
            joined->clocks = (uint16_t) std::clamp (joined->clocks - distance, 1, 65535);
            joined->offsetTime = (int16_t) (joined->offsetTime + distance);
            // The joined head now begins where the earlier one did, so it takes over whether a tie
            // leads into it.
            joined->Set (CHead::kTieIn, head->Has (CHead::kTieIn));
            AddItemRect (tie, m_pTrkBar);
            tie->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
            // CombineNotes copies selected heads only, so deselecting this one keeps the same
            // sound from being counted twice.
            head->SetSelected (false);
        }
    }
    // the tie-in kept by a joined head may have come from an earlier collected note
    m_tiesIn.erase (std::remove_if (m_tiesIn.begin(), m_tiesIn.end(), [] (CBarItem* t) { return t->IsDeleted(); }),
                    m_tiesIn.end());
}

void CNotateAsTask::CombineNotes()
{
    // This has to run first, because it changes the lengths, offsets and selection of the heads
    // copied below.
    CollectTies();
    CNote* first = nullptr;
    for (CRawHead* it : m_items)
        if (it->IsNote() && ! it->IsDeleted())
        {
            first = static_cast<CNote*> (it);
            break;
        }
    if (first == nullptr)
        return;
    TNaScratch scratch;
    // The new note is built outside the track bar, since the source notes are taken apart while it
    // grows. The size allows for the maximum number of heads, 16 bytes each, and for marks.
    scratch.bytes.assign ((size_t) (CRawNote::kFixedLength + 16 * CRawNote::kMaxHeads + 16 + TMark::kMaxLength * 8), 0);
    std::memcpy (scratch.bytes.data(), first, (size_t) CRawNote::kFixedLength);
    CNote* s = scratch.Note();
    // Only the fixed part was copied from the first note, so its head and mark counts and its
    // length have to be reset to match.
    s->m_numParts = 0;
    s->SetNumMarks (0);
    s->m_length = (int16_t) CRawNote::kFixedLength;
    const int clock = s->GetClock();
    const int count = (int) m_items.size();

    int main = 0;
    if (m_cmd == kTurn)
    {
        // In a turn of five notes the first is the main one, otherwise the second. If the first of
        // five is longer than the last, EndVoice gives the mark a section.
        main = count == 5 ? 0 : 1;
        if (count == 5 && NaDuration (m_items[0]) > NaDuration (m_items[4]))
            m_bTurnSection = true;
    }
    int combinedEnd = 0;
    for (CRawHead* it : m_items)
    {
        if (! it->IsNote() || it->IsDeleted())
            continue;
        auto* note = static_cast<CNote*> (it);
        for (int h = 0; h < note->m_numParts && s->m_numParts < CRawNote::kMaxHeads; ++h)
        {
            const CHead* src = note->GetHead (h);
            if (! src->IsSelected())
                continue;
            ++s->m_numParts;
            CHead* head = s->GetHead (s->m_numParts - 1);
            *head = *src;
            head->SetSelected (false);
            // The offset is counted from the new note's clock, so the head still sounds when it
            // did: a note at 240 joined to one at 0 gets 240.
            head->offsetTime = (int16_t) (note->GetClock() + src->offsetTime - clock);
            s->m_length = (int16_t) (s->m_length + 16);
            combinedEnd = std::max (combinedEnd, head->offsetTime + head->clocks);
        }
        // Deleting from the last head down keeps the remaining indices valid.
        for (int h = note->m_numParts - 1; h >= 0; --h)
            if (note->GetHead (h)->IsSelected())
                note->DeletePart (m_pTrkBar, h);
        // A used-up note counts with its written length, so a last note played short still fills
        // its place: one at 240 with a duration of 240 gives an end of 480 from clock 0.
        if (note->IsDeleted())
            combinedEnd = std::max (combinedEnd, note->GetClock() + NaDuration (note) - clock);
        else
            NaSetMark (note, false); // only the new note takes the kind's mark
        AddItemRect (note, m_pTrkBar);
    }
    if (s->m_numParts == 0)
        return;
    s->m_tupletTop = s->m_tupletBot = 0;
    s->SetValueFlag (CRawHead::kTuplet, false);
    const bool lastIsMain = m_cmd != kTurn && ! first->StemIsUp();

    std::vector<CHead> ending;
    if (m_cmd == kTrill)
    {
        // Order in time is needed to recognise the ending. The strict comparison leaves heads that
        // start together in their order.
        for (bool swapped = true; swapped;)
        {
            swapped = false;
            for (int h = 0; h + 1 < s->m_numParts; ++h)
                if (s->GetHead (h)->offsetTime > s->GetHead (h + 1)->offsetTime)
                {
                    std::swap (*s->GetHead (h), *s->GetHead (h + 1));
                    swapped = true;
                }
        }
        const int n = s->m_numParts;
        // The last two heads form an ending when the first of them is lower than both trill notes.
        // For pitches 60 62 60 62 59 60, 59 is below 60 and 62, so 59 and 60 are split off.
        if (n >= 5 && s->GetHead (n - 2)->pitch < s->GetHead (0)->pitch && s->GetHead (n - 2)->pitch < s->GetHead (1)->pitch)
        {
            ending = { *s->GetHead (n - 2), *s->GetHead (n - 1) };
            s->m_numParts = (uint8_t) (n - 2);
            // Two heads of 16 bytes each are dropped from the record.
            s->m_length = (int16_t) (s->m_length - 32);
            m_trillNoteLength = combinedEnd / std::max (1, n - 4);
        }
        else
            m_trillNoteLength = combinedEnd / n;
        // the mark keeps one byte for it
        m_trillNoteLength = std::clamp (m_trillNoteLength, 1, kMaxTrillNoteLength);
    }
    if (lastIsMain)
        main = s->m_numParts - 1;
    if (m_cmd == kTrill || m_cmd == kTurn)
        for (int h = 0; h < s->m_numParts; ++h)
            s->GetHead (h)->Set (CHead::kHidden, h != std::min (main, s->m_numParts - 1));
    // the ending notes are single-head notes copied from the first note's record
    std::vector<TNaScratch> graces;
    for (const CHead& h : ending)
    {
        TNaScratch g;
        g.bytes.assign ((size_t) CRawNote::kFixedLength + 16, 0);
        // The copy has to be taken now, before the fixed part of the scratch note gets its new
        // value, dots and flags.
        std::memcpy (g.bytes.data(), scratch.bytes.data(), (size_t) CRawNote::kFixedLength);
        *reinterpret_cast<CHead*> (g.bytes.data() + CRawNote::kFixedLength) = h;
        graces.push_back (std::move (g));
    }

    int index = 3, dots = 0;
    // The written value comes from the total length of the combined notes, with 1 as the least, so
    // that an empty length is not looked up.
    gDurationUtil.GetIndexAndDots (std::max (1, combinedEnd), &index, &dots);
    s->SetNoteIndex (index);
    s->SetNumDots (dots);
    // The outer ties are moved to the slot of the new note, as the notes they were attached to may
    // be gone.
    for (CBarItem* tie : m_tiesIn)
        tie->SetEndSlot (s->GetSlot());
    for (CBarItem* tie : m_tiesOut)
    {
        tie->SetSlot (s->GetSlot());
        if (m_cmd == kTrill)
            tie->SetMute (true);
    }
    // the collected notes lost their selected heads above (a note left without heads is
    // deleted); a failed insertion throws and the run undoes the whole task
    s->m_flags = (uint8_t) (s->m_flags & ~(CBarItem::kSelected | CBarItem::kDeleted));
    s->m_stemByte &= 1;
    NaSetMark (s, true);
    CNote* placed = NaInsert (m_pTrkBar, s);
    placed->RedoHeads();
    // The end is read before further insertions, which can move the placed note.
    const int endClock = placed->GetClock() + NaDuration (placed);
    AddItemRect (placed, m_pTrkBar);

    if (graces.empty())
        return;
    // Setting this tells EndVoice to beam the ending, even though its notes carry no mark.
    m_endingClock = endClock;
    for (TNaScratch& g : graces)
    {
        CNote* n = g.Note();
        n->m_numParts = 1;
        CHead* h = n->GetHead (0);
        n->m_length = (int16_t) (CRawNote::kFixedLength + 16);
        n->m_flags = (uint8_t) (n->m_flags & ~(CBarItem::kSelected | CBarItem::kDeleted | CBarItem::kPartMark));
        n->SetValueFlag (CRawHead::kGrace, true);
        n->SetNumMarks (0);
        n->SetNumDots (0);
        n->SetStemUp (true);
        n->m_scalePct = (uint8_t) std::clamp<int> (m_pScore->m_engraver.gracePct, 0, 255);
        h->Set (CHead::kHidden, false);
        h->SetSelected (false);
        h->SetHOffset (0);
        // The offset is changed by as much as the clock, so the sound stays put: a head at offset
        // 720 from clock 0, placed at 960, gets -240.
        h->offsetTime = (int16_t) (clock + h->offsetTime - m_endingClock);
        n->m_clock = (int16_t) m_endingClock;
        // drawn after the trill note, played where they were
        n->SetSlot (m_pTrkBar->ClockToSlotOf (m_endingClock));
        NaInsert (m_pTrkBar, n);
    }
}

// ---- merging a note with what follows it

void CNotateAsTask::AbsorbTiedNote (CNote* first, CNote* second, bool bAddLengths)
{
    // Each head of the first note is paired with the head of the same position, pitch and staff in
    // the second. The tie between the notes goes, a tie leaving the second is re-anchored to the
    // first, and the second note is deleted at the end, so callers must not use it afterwards.
    for (int h = 0; h < first->m_numParts; ++h)
    {
        CHead* head = first->GetHead (h);
        CHead* next = nullptr;
        for (int g = 0; g < second->m_numParts && next == nullptr; ++g)
            if (second->GetHead (g)->sPos == head->sPos && second->GetHead (g)->pitch == head->pitch
                && second->GetHead (g)->GetStaff() == head->GetStaff())
                next = second->GetHead (g);
        if (CBarItem* tie = head->Has (CHead::kTieOut) ? m_pTrkBar->FindTieFrom (first, h, true) : nullptr)
        {
            AddItemRect (tie, m_pTrkBar);
            tie->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
        }
        // The flag is cleared even if no tie was found; it is set again below only when a tie is
        // taken over.
        head->Set (CHead::kTieOut, false);
        if (next == nullptr)
            continue;
        // Callers that pass false keep the played length or add it themselves.
        if (bAddLengths)
            head->clocks = (uint16_t) std::min (65535, head->clocks + next->clocks);
        // a tie leaving the absorbed note now leaves this one
        if (next->Has (CHead::kTieOut))
        {
            const int g = (int) (next - second->GetHead (0));
            if (CBarItem* tie = m_pTrkBar->FindTieFrom (second, g, true))
            {
                tie->SetClock (first->GetClock(), false);
                tie->SetSlot (first->GetSlot());
                head->Set (CHead::kTieOut, true);
            }
        }
    }
    AddItemRect (second, m_pTrkBar);
    second->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
}

bool CNotateAsTask::MergeWithNext (CRawHead* a, CRawHead* b)
{
    // Merges a note with the rest or tied note after it if the sum can be written as one value at
    // this place. False means that nothing has been changed, since all tests come before the first
    // edit.
    if (! a->IsNote() || (! b->IsNote() && ! b->IsRest()) || a->IsDeleted() || b->IsDeleted())
        return false;
    auto* na = static_cast<CNote*> (a);
    const bool notes = b->IsNote();
    if (notes)
    {
        if (NaInTuplet (a))
            return false;
        // Every head has to be tied onward; otherwise a head that is struck again would be lost.
        for (int h = 0; h < na->m_numParts; ++h)
            if (! na->GetHead (h)->Has (CHead::kTieOut))
                return false;
    }
    const int L = (int16_t) (NaDuration (a) + NaDuration (b));
    const CRawHead* longer = NaDuration (a) >= NaDuration (b) ? a : b;
    // h is the dotted form of the longer partner: 480 with 240 gives L = 720 and h = 720.
    const int v = NaClocksOf (longer), h = 3 * v / 2;
    const bool bothTriplet = a->m_tupletTop == 3 && b->m_tupletTop == 3;
    const int beat = BeatClocks();
    const int at = a->GetClock();
    if (L <= 0 || h <= 0)
        return false;
    if (L == h)
    {
        // A dotted result has to start on a multiple of itself or on a beat, or end on one. For
        // 720 clocks starting at 240, the end 960 is a multiple of both 480 and 960, so it is
        // accepted.
        const bool accepted = at % h == 0 || at % beat == 0
                              || ((at + h) % 480 == 0 && (3 * v <= 961 || (at + h) % 960 == 0));
        if (! accepted)
            return false;
    }
    else
    {
        // The last clock inside the note is tested, so one that ends exactly on a beat does not
        // count as crossing it. Two 240s from 240 with beats of 480 cross to 719 and end off the
        // beat at 720, so they stay apart.
        const bool crosses = (at / beat) != ((at + L - 1) / beat);
        if (b->GetClock() % beat == 0 && crosses && (at + L) % beat != 0)
            return false;
        // A plain value has to start on a multiple of half its length: 480 may start at 240 but
        // not at 120. The zero test protects the remainder.
        if (L / 2 == 0 || at % (L / 2) != 0)
            return false;
        if (L != 60 && L != 120 && L != 240 && L != 480 && L != 960 && L != 1920)
            return false;
    }
    int index = 3, dots = 0;
    if (bothTriplet)
        index = a->GetNoteIndex() - 1;
    else
        gDurationUtil.GetIndexAndDots (L, &index, &dots);
    a->SetNoteIndex (std::max (0, index));
    a->SetNumDots (dots);
    // A note of this value carries no beam.
    if (a->GetNoteIndex() == 3)
        a->SetBeamed (false);
    if (! notes)
    {
        AddItemRect (b, m_pTrkBar);
        b->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
        return true;
    }
    AbsorbTiedNote (na, static_cast<CNote*> (b), false);
    // the note tied into this one joins it when the two make its next longer value
    int part = 0;
    CRawNote* before = m_pTrkBar->GetTiedNoteBefore (na, &part);
    if (before == nullptr || ! before->IsNote() || ! m_pTrkBar->GetItems()->Holds (before) || before->IsDeleted())
        return true;
    const int sum = NaDuration (before) + NaDuration (na);
    // Two equal plain values make the next longer one: 480 tied to 480 gives 960 = 2 * 480.
    if (sum != 2 * NaClocksOf (before))
        return true;
    gDurationUtil.GetIndexAndDots (sum, &index, &dots);
    before->SetNoteIndex (index);
    before->SetNumDots (dots);
    // From here na itself is deleted though the merge succeeded, which is why NotateSingleNote
    // tests for that before adding lengths.
    AbsorbTiedNote (static_cast<CNote*> (before), na, true);
    return true;
}

void CNotateAsTask::NotateReducedRests()
{
    const bool percussion = m_pTrack != nullptr && m_pTrack->m_trackType == CTrack::kPercussion;
    const CSelect* sel = m_pScore->GetSelection();
    for (size_t k = 0; k + 1 < m_items.size(); ++k)
    {
        CRawHead* note = m_items[k];
        CRawHead* rest = m_items[k + 1];
        if (! note->IsNote() || ! rest->IsRest() || note->IsDeleted())
            continue;
        // On percussion tracks notes longer than an eighth keep their rests.
        if (percussion && note->GetNoteIndex() < EIGHTH_NOTE_INDEX)
            continue;
        // Results over 960 clocks are made only if exactly two notes are selected, or if there is
        // no selection record to ask.
        if (NaDuration (note) + NaDuration (rest) > 960 && (sel == nullptr || sel->m_numNotes != 2))
            continue;
        if (! MergeWithNext (note, rest))
            continue;
        NaSetMark (rest, false);
        AddItemRect (note, m_pTrkBar);
        auto* n = static_cast<CNote*> (note);
        bool allTied = n->m_numParts > 0;
        for (int h = 0; h < n->m_numParts; ++h)
            allTied = allTied && n->GetHead (h)->Has (CHead::kTieIn);
        // The longer note may now fit together with the one tied into it. This is tried only if
        // all its heads are tied and the earlier note has the same value or the next longer one.
        if (allTied)
        {
            int part = 0;
            CRawNote* before = m_pTrkBar->GetTiedNoteBefore (n, &part);
            if (before != nullptr && before->IsNote() && m_pTrkBar->GetItems()->Holds (before) && ! before->IsDeleted()
                && (before->GetNoteIndex() == n->GetNoteIndex() || before->GetNoteIndex() + 1 == n->GetNoteIndex()))
                MergeWithNext (before, n);
        }
        ++k; // the rest is gone
    }
}

void CNotateAsTask::NotateSingleNote()
{
    for (size_t k = 0; k + 1 < m_items.size(); ++k)
    {
        CRawHead* a = m_items[k];
        CRawHead* b = m_items[k + 1];
        if (! a->IsNote() || ! b->IsNote() || a->IsDeleted() || b->IsDeleted())
            continue;
        auto* na = static_cast<CNote*> (a);
        // The first head is just a quick test; MergeWithNext checks that all of them are tied.
        if (na->m_numParts == 0 || ! na->GetHead (0)->Has (CHead::kTieOut))
            continue;
        // The pair has to come to two, three or one and a half times the first value: for 240 that
        // is 480, 720 or 360.
        const int v = NaClocksOf (a), pair = NaDuration (a) + NaDuration (b);
        if (pair != 2 * v && pair != 3 * v && pair != 3 * v / 2)
            continue;
        // the played lengths are added before the second note goes
        std::vector<int> added ((size_t) na->m_numParts, 0);
        auto* nb = static_cast<CNote*> (b);
        for (int h = 0; h < na->m_numParts; ++h)
            for (int g = 0; g < nb->m_numParts; ++g)
                if (nb->GetHead (g)->pitch == na->GetHead (h)->pitch && nb->GetHead (g)->sPos == na->GetHead (h)->sPos)
                {
                    added[(size_t) h] = nb->GetHead (g)->clocks;
                    break;
                }
        if (! MergeWithNext (a, b))
            continue;
        NaSetMark (b, false);
        if (! na->IsDeleted())
            for (int h = 0; h < na->m_numParts; ++h)
                na->GetHead (h)->clocks = (uint16_t) std::min (65535, na->GetHead (h)->clocks + added[(size_t) h]);
        AddItemRect (a, m_pTrkBar);
        ++k;
    }
}

// ---- swing, cue and tied notes

void CNotateAsTask::NotateSwing()
{
    // Moves an item on paper but not in sound. Other items of the same staff and voice at the old
    // clock go along, and the heads' offsets take up the difference: a note moved from 320 to 240
    // gets 80 added and still sounds at 320.
    const auto moveTo = [this] (CRawHead* item, int clock) {
        const int from = item->GetClock(), distance = from - clock;
        if (distance == 0)
            return;
        const TItemSV sv = item->GetItemSV();
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextInSV (it, sv);)
        {
            if (it->GetClock() != from || it == item)
                continue;
            it->SetClock (clock, false);
        }
        if (item->IsNote())
        {
            auto* n = static_cast<CNote*> (item);
            for (int h = 0; h < n->m_numParts; ++h)
                n->GetHead (h)->offsetTime = (int16_t) (n->GetHead (h)->offsetTime + distance);
        }
        item->SetClock (clock, false);
        item->SetSlot (m_pTrkBar->ClockToSlotOf (clock));
    };
    const auto swingBeat = [&] (size_t first, size_t last) {
        CRawHead* a = m_items[first];
        CRawHead* b = m_items[last];
        const size_t count = last - first + 1;
        // Three items are accepted only as a pair around a rest, which is removed; two items are
        // taken as they are. A beat whose outer items are both rests is left alone.
        if (count == 3)
        {
            if (! m_items[first + 1]->IsRest() || (a->IsRest() && b->IsRest()))
                return;
            AddItemRect (m_items[first + 1], m_pTrkBar);
            m_items[first + 1]->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
        }
        else if (count != 2 || (a->IsRest() && b->IsRest()))
            return;
        for (CRawHead* it : { a, b })
            while (CBarItem* t = m_pTrkBar->FindTuplet (it, false))
            {
                AddItemRect (t, m_pTrkBar);
                t->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
            }
        // The first item goes to the start of its beat and the last down to the 240 grid, so a
        // triplet note at 320 lands on 240.
        moveTo (a, a->GetClock() - a->GetClock() % 480);
        moveTo (b, b->GetClock() - b->GetClock() % 240);
        for (CRawHead* it : { a, b })
        {
            it->m_tupletTop = it->m_tupletBot = 0;
            it->SetValueFlag (CRawHead::kTuplet, false);
            it->SetNoteIndex (EIGHTH_NOTE_INDEX);
            it->SetNumDots (0);
            AddItemRect (it, m_pTrkBar);
        }
    };
    size_t k = 0;
    while (k < m_items.size())
    {
        const int beatStart = m_items[k]->GetClock();
        // A group can begin only with a live item exactly on a beat; others are passed over.
        if (beatStart % 480 != 0 || m_items[k]->IsDeleted())
        {
            ++k;
            continue;
        }
        size_t j = k;
        bool closed = false;
        for (; j < m_items.size(); ++j)
        {
            // An item in the next beat closes the group before itself. Item k lies on beatStart,
            // so j has moved past k here and the step back is valid.
            if (m_items[j]->GetClock() >= beatStart + 480)
            {
                --j;
                closed = true;
                break;
            }
            // Tuplet ends can be fractional, so the end is rounded: 479.7 + 0.5 counts as 480.
            if ((int) (m_items[j]->GetEndClock() + 0.5) == beatStart + 480)
            {
                closed = true;
                break;
            }
        }
        // The last items do not fill their beat, so they are left as they are.
        if (! closed)
            break;
        swingBeat (k, j);
        k = j + 1;
    }
}

void CNotateAsTask::CleanUpSwing (CNote* note)
{
    const int clock = note->GetClock();
    // Looks for an eighth on the second half of a beat that is tied to a note on the next beat, as
    // 240 tied to 480. The pair is then written as one note across the beat.
    if (note->GetNoteIndex() != EIGHTH_NOTE_INDEX || clock % 480 != 240 || ! note->HasTieOut())
        return;
    CBarItem* next = m_pTrkBar->NextNoteAfter (note);
    if (next == nullptr || ! next->IsNote() || next->GetClock() != clock + 240 || next->IsDeleted())
        return;
    auto* n = static_cast<CNote*> (next);
    int outs = 0, ins = 0;
    for (int h = 0; h < note->m_numParts; ++h)
        outs += note->GetHead (h)->Has (CHead::kTieOut) ? 1 : 0;
    for (int h = 0; h < n->m_numParts; ++h)
        ins += n->GetHead (h)->Has (CHead::kTieIn) ? 1 : 0;
    // Both notes need the same number of heads and matching tie counts, since the second note is
    // deleted whole and an untied head would be lost with it.
    if (outs != ins || note->m_numParts != n->m_numParts)
        return;
    for (CRawHead* it : { (CRawHead*) note, (CRawHead*) n })
        if (CBarItem* beam = it->HasBeam() ? m_pTrkBar->FindBeam (it) : nullptr)
            beam->SetRepairMark (true);
    // The lengths are added, so the single note sounds as long as the two did.
    AbsorbTiedNote (note, n, true);
    note->SetNoteIndex (3);
    note->SetBeamed (false);
}

void CNotateAsTask::NotateCue()
{
    for (CRawHead* item : m_items)
    {
        if (item->IsDeleted())
            continue;
        // What is attached to the note has to change with it, or it would keep its full size
        // beside a cue note.
        TAttachedItems attached;
        item->GetAttachedItems (m_pTrkBar, &attached, ALL_PARTS);
        for (const auto& e : attached.entries)
            if (e.item != nullptr)
                e.item->SetCue (m_pScore->m_engraver, true);
        item->SetCue (m_pScore->m_engraver, true);
        AddItemRect (item, m_pTrkBar);
    }
}

void CNotateAsTask::NotateTiedNotes()
{
    CBuffer ties;
    int voices = 0;
    for (uint8_t used : m_pTrkBar->m_voiceUsed)
        voices += used != 0;
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNoteAll (it);)
    {
        auto* note = static_cast<CNote*> (it);
        if (! note->IsNote() || ! note->HasSelection() || NaInTuplet (note))
            continue;
        const int v = NaClocksOf (note), duration = NaDuration (note), dots = note->GetNumDots();
        int firstPart = 0;
        // A dotted note is split so that its plain part falls on the grid. With v = 480 and 720
        // clocks, a start at 0 gives 480 + 240, and a start at 240 gives 240 + 480, so the second
        // part begins on the beat. An undotted note is halved.
        if (dots == 1)
            firstPart = note->GetClock() % v == 0 ? v : v / 2;
        else if (dots == 0 && note->GetNoteIndex() < 7)
            firstPart = duration / 2;
        // Notes with more than one dot, or of too short a value, have no first part and stay
        // whole.
        if (firstPart <= 0)
            continue;
        const int secondPart = duration - firstPart;
        int i1 = 3, d1 = 0, i2 = 3, d2 = 0;
        gDurationUtil.GetIndexAndDots (firstPart, &i1, &d1);
        gDurationUtil.GetIndexAndDots (secondPart, &i2, &d2);
        CScoreItem* moved = m_pTrkBar->DuplicateItem (note);
        if (moved == nullptr)
            ThrowMemError();
        // Duplicating can move the note, so the old address is replaced; the copy is the record
        // right behind it.
        note = static_cast<CNote*> (moved);
        // the copy still shares the note's slot: the ties leaving the note are found first
        std::vector<CBarItem*> outs ((size_t) note->m_numParts, nullptr);
        for (int h = 0; h < note->m_numParts; ++h)
            if (note->GetHead (h)->Has (CHead::kTieOut))
                outs[(size_t) h] = m_pTrkBar->FindTieFrom (note, h, true);
        auto* copy = static_cast<CNote*> (NaAfter (note));
        for (CNote* n : { note, copy })
        {
            n->DeSelect();
            NaSetMark (n, true);
        }
        note->SetNoteIndex (i1);
        note->SetNumDots (d1);
        copy->SetNoteIndex (i2);
        copy->SetNumDots (d2);
        copy->m_clock = (int16_t) (note->GetClock() + firstPart);
        copy->SetSlot (m_pTrkBar->ClockToSlotOf (copy->GetClock()));
        for (int h = 0; h < note->m_numParts; ++h)
        {
            CHead* a = note->GetHead (h);
            CHead* b = copy->GetHead (h);
            // A tie that left the whole note has to leave its second part now.
            if (CBarItem* t = outs[(size_t) h])
            {
                t->SetClock (copy->GetClock(), false);
                t->SetSlot (copy->GetSlot());
            }
            const int played = a->clocks;
            // The played length is shared out: 700 played with a first part of 480 gives 480 and
            // 220. Each part keeps at least 1, even when the note was played shorter than its
            // first part.
            a->clocks = (uint16_t) std::max (1, std::min (played, firstPart));
            a->Set (CHead::kTieOut, true);
            b->clocks = (uint16_t) std::max (1, played - firstPart);
            b->offsetTime = 0;
            b->Set (CHead::kTieIn, true);
            a->SetSelected (true); // MakeNoteTies ties the selected heads
        }
        if (! CTie::MakeNoteTies (note, copy->GetClock(), copy->GetSlot(), std::max (1, voices), ties, true))
            ThrowMemError();
        AddItemRect (note, m_pTrkBar);
        // The walk goes on behind the copy, so the new second part is not split again.
        it = copy;
    }
    if (ties.GetSize() > 0)
    {
        // The new ties are inserted after the walk because an insertion can move the notes it
        // steps through. Their records have different lengths, so the position advances by each
        // one's own.
        const juce::MemoryBlock block (ties.GetData(), ties.GetSize());
        for (size_t at = 0; at < block.getSize();)
        {
            const auto* tie = (const CScoreItem*) ((const uint8_t*) block.getData() + at);
            if (m_pTrkBar->InsertItem (tie, true) == nullptr)
                ThrowMemError();
            at += (size_t) tie->m_length;
        }
    }
    // The tied pairs can be aligned only now that their ties are in the track bar; the marks show
    // which notes belong to them.
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, NOTE_OBJ);)
        if (NaMarked (static_cast<CBarItem*> (it)))
            static_cast<CNote*> (it)->AlignTies (*m_pTrkBar, true);
}
