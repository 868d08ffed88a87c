/*
 * Moves selected items to voice m_param, taking notes out and putting them back in. In each voice
 * pass DoItem changes rests and symbols in place, but cuts selected heads out of their notes and
 * collects them as complete note records in m_moved. EndVoice then packs the track bar and
 * InsertMoved places those records, so insertion waits until the walk over the items is done;
 * stems, filling rests and beams follow in that order. m_moved has to be empty again before the
 * next voice starts.
 */
#include "tasks/CVoiceTask.h"
#include <cstring>
#include "app/TError.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "items/CAutoBeam.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreTypes.h"
#include "score/TVoiceRange.h"
#include "score/TRecordChain.h"

namespace
{
// No other note of the stream overlaps [clock, end) except one with exactly that clock and end.
bool CanPlaceNote (CTrkBar* tb, const CRawHead* item)
{
    const int start = item->GetClock();
    const int end = (int) item->GetEndClock();
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, item->GetItemSV());)
    {
        auto* other = static_cast<CRawHead*> (it);
        if (other == item || other->IsGrace())
            continue;
        const int os = other->GetClock(), oe = (int) other->GetEndClock();
        if (os == start && oe == end)
            continue;
        // Touching ends are no overlap: a note from 0 to 240 does not collide with one from 240 to
        // 480, but one from 120 to 360 collides with both.
        if (os < end && oe > start)
            return false;
    }
    return true;
}
} // namespace

void CVoiceTask::CruiseTracks()
{
    // Has to come before the pass, because DoItem gives the ties of moved heads a new voice and
    // undo needs their earlier state.
    SaveTiedBars();
    CCruise::CruiseTracks();
}

void CVoiceTask::Execute()
{
    m_numMoved = 0;
    m_moved.clear();
    m_bUpdateLinear = true;
    CCruise::Execute();
}

// Beams are deleted and not moved, because other notes under the beam may stay behind; InsertMoved
// beams both voices again. Slurs and bends just change voice.
void CVoiceTask::MoveAttached (CBarItem* item)
{
    if (item == nullptr || ! item->IsNoteOrRest())
        return;
    auto* n = static_cast<CRawNote*> (item);
    CTrkBar* const tb = m_pTrkBar;
    if (n->HasBeam())
    {
        const auto beams = tb->GetLinkedItems (n, 9);
        for (auto it = beams.rbegin(); it != beams.rend(); ++it)
            (*it)->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        n->SetBeamed (false);
    }
    const int v = m_param;
    if (n->HasStartSlur() || n->HasStartBend())
        for (CBarItem* found : tb->GetLinkedItems (n, 2))
            found->SetVoice (v);
    if (n->HasEndSlur() || n->HasEndBend())
        for (CBarItem* found : tb->GetLinkedItems (n, 3))
            found->SetVoice (v);
    tb->RepairLinks (item);
}

void CVoiceTask::DoItem()
{
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    const int v = m_param;
    if (item == nullptr || item->GetVoice() == v)
        return;
    CTrkBar* const tb = m_pTrkBar;
    if (item->IsAnyNote())
    {
        auto* note = static_cast<CRawNote*> (item);
        // Raw notes and grace notes skip the overlap test.
        if (note->IsNote() && ! note->IsGrace() && ! CanPlaceNote (tb, note))
            return;
        note->SetStemHeight (0);
        note->SetRepairMark (true);
        const bool oneHead = note->GetNumParts() == 1;
        // Marks travel only with a note of one head. They fill the record from the marks offset to
        // its end, so a length of 60 and an offset of 52 give 8 bytes to copy.
        const int marks = oneHead && note->GetNumMarks() > 0 ? note->GetLength() - note->GetMarksOffset() : 0;

        std::vector<uint8_t> heads;
        // Runs from the last head down, so that removing head p leaves the indices still to come
        // valid.
        for (int p = note->GetNumParts() - 1; p >= 0 && ! note->IsDeleted(); --p)
        {
            CHead* h = note->GetHead (p);
            if (! h->IsSelected())
                continue;
            // Looked up before DeletePart, while p still names this head; whatever is found goes
            // to the target voice with it.
            CBarItem* attached[] = {
                h->Has (CHead::kGlissIn) ? tb->FindGlissandoTo (note, p) : nullptr,
                h->Has (CHead::kGlissOut) ? tb->FindGlissandoFrom (note, p) : nullptr,
                h->Has (CHead::kSlideIn) ? tb->FindSlideTo (note, p) : nullptr,
                h->Has (CHead::kSlideOut) ? tb->FindSlideFrom (note, p) : nullptr,
                h->Has (CHead::kTieIn) ? tb->FindTieTo (note, p) : nullptr,
                h->Has (CHead::kTieOut) ? tb->FindTieFrom (note, p, false) : nullptr,
            };
            for (CBarItem* a : attached)
                if (a != nullptr)
                    a->SetVoice (v);
            // The count shrinks with each removal: of three selected heads, the one at index 0
            // meets a count of 1, and only then do beams and slurs go along. If a head stays
            // behind, they stay with it.
            if (note->GetNumParts() == 1)
                MoveAttached (note);
            CHead moved = *h;
            moved.SetSelected (false);
            const auto* b = reinterpret_cast<const uint8_t*> (&moved);
            heads.insert (heads.end(), b, b + 16);
            note->DeletePart (tb, p);
        }
        if (heads.empty())
            return;
        // the copy: header, the moved heads, and the marks when the note went whole
        const size_t at = m_moved.size();
        const int length = CRawNote::kFixedLength + (int) heads.size() + marks;
        m_moved.resize (at + (size_t) length);
        // Taken only after the resize, which may move the whole buffer.
        uint8_t* c = m_moved.data() + at;
        std::memcpy (c, note->Bytes(), (size_t) CRawNote::kFixedLength);
        std::memcpy (c + CRawNote::kFixedLength, heads.data(), heads.size());
        if (marks > 0)
            std::memcpy (c + CRawNote::kFixedLength + heads.size(), note->Bytes() + note->GetMarksOffset(), (size_t) marks);
        auto* copy = reinterpret_cast<CRawNote*> (c);
        copy->m_length = (int16_t) length;
        copy->m_numParts = (uint8_t) (heads.size() / 16);
        // The voice sits in the top three bits: voice 5 gives 0xa0, and the mask 0x1f drops the
        // old one. The header comes from a note whose heads were just removed, so its selected and
        // deleted bits are cleared as well.
        copy->m_flags = (uint8_t) ((copy->m_flags & 0x1f & ~(CBarItem::kSelected | CBarItem::kDeleted)) | ((v & 7) << 5));
        copy->SetValueFlag (CRawHead::kBeamed, false);
        // The copied header still holds the source note's mark count, which must not outlive the
        // marks.
        if (marks == 0)
            copy->SetNumMarks (0);
        ++m_numMoved;
        SetChanged (true);
        return;
    }
    if (item->IsBeam())
    {
        item->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        return;
    }
    item->SetVoice (v);
    if (item->IsRest())
        MoveAttached (item);
    SetChanged (true);
}

void CVoiceTask::InsertMoved()
{
    CTrkBar* const tb = m_pTrkBar;
    bool anyNote = false;
    // The records lie end to end, and the length stored in each one leads to the next.
    for (size_t at = 0; at + CRawNote::kFixedLength <= m_moved.size();)
    {
        auto* c = reinterpret_cast<CRawNote*> (m_moved.data() + at);
        const int len = c->m_length;
        const TItemSV target { c->GetStaff(), c->GetVoice() };
        const bool grace = c->IsGrace();
        const int clock = c->GetClock();
        anyNote = anyNote || c->m_status == NOTE_OBJ;
        // A rest gives way only at exactly the same clock, and only when it and the moved note are
        // both grace or both not.
        for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, REST_OBJ, target);)
            if (it->GetClock() == clock && static_cast<CBarItem*> (it)->IsGrace() == grace)
            {
                static_cast<CBarItem*> (it)->Delete (ProgramLayoutContext (tb->m_pScore), tb);
                m_bRepair = true;
                break;
            }
        CRawNote* result = nullptr;
        CRawNote* chord = nullptr;
        if (c->m_status == NOTE_OBJ)
            for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, NOTE_OBJ, target);)
                if (it->GetClock() == clock && static_cast<CBarItem*> (it)->IsGrace() == grace)
                {
                    chord = static_cast<CRawNote*> (it);
                    break;
                }
        // A notated note joins one already at its clock as further heads; raw notes, for which
        // chord stays null, get a record of their own.
        if (chord != nullptr)
            result = tb->AddNoteParts (chord, c->GetHead (0), c->m_numParts);
        else if (CScoreItem* room = tb->InsertRecord (clock, len, false))
        {
            std::memcpy ((void*) room, c, (size_t) len);
            result = static_cast<CRawNote*> (ConstructItem (c->m_status, room));
        }
        if (result == nullptr)
            ThrowMemError();
        result->SetStemDir (ChainOf (*tb), 3, false);
        result->RedoHeads();
        result->DeSelect();
        at += (size_t) len;
    }
    // With no copies, or only raw notes, there are no gaps to fill and nothing to beam.
    if (! anyNote)
        return;
    const int staff = m_sv.staff;
    const TItemSV target { staff, m_param };
    TVoiceRange ranges[8];
    if (tb->GetVoiceRanges (staff, ranges, true) == 2)
        tb->RedoStems (ProgramLayoutContext (tb->m_pScore), staff, false);
    if (! tb->FillGaps (ProgramLayoutContext (tb->m_pScore), m_sv, -1, false, false, 32767))
        ThrowMemError();
    // a first voice left empty is a gap of the whole measure, which the gap search does not
    // report for a stream without items
    CScoreItem* any = nullptr;
    if (m_sv.voice == 0 && ! tb->GetNextNoteRest (any, m_sv) && ! tb->FillGap (ProgramLayoutContext (tb->m_pScore), m_sv, 0, tb->GetBarClocks(), false, nullptr))
        ThrowMemError();
    if (! tb->FillGaps (ProgramLayoutContext (tb->m_pScore), target, -1, false, true, 32767))
        ThrowMemError();
    CAutoBeam beamer;
    beamer.Init (ProgramLayoutContext (m_pScore), tb, true, 0, false);
    beamer.BeamVoice (m_curTrack, m_sv, 0, 32767);
    beamer.BeamVoice (m_curTrack, target, 0, 32767);
}

void CVoiceTask::EndVoice()
{
    CTrkBar* const tb = m_pTrkBar;
    tb->PackItems();
    try
    {
        InsertMoved();
    }
    catch (...)
    {
        // no copy may be inserted twice
        m_moved.clear();
        m_numMoved = 0;
        throw;
    }
    m_moved.clear();
    const bool moved = m_numMoved > 0;
    m_numMoved = 0;
    for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
    {
        auto* note = static_cast<CRawNote*> (it);
        if (note->HasEndSlur() && tb->FindSpannerStartingAt (note, SLUR_OBJ) == nullptr)
            note->SetEndSlur (false);
        if (note->HasStartSlur() && tb->FindSpannerEndingAt (note, SLUR_OBJ, false) == nullptr)
            note->SetStartSlur (false);
    }
    // Rests and symbols moved in place leave m_numMoved at 0, so m_bChanged is tested too.
    if (moved || m_bChanged)
        AddTrkBarRect (tb);
    SetChanged (false);
}
