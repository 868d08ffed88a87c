/*
 * Drags a note or rest sideways through the bar's slots, up and down in pitch, or, for played
 * notes, along their start or end time. StartDrag saves the bars involved and collects attached
 * slurs; the first Drag step may make a copy or take in the whole tied chain; each step then
 * changes the selected heads and mostly ends in Finish, which repairs accidentals, beams and ties.
 * EndDrag splits a chain back into its heads and brings clocks, rests and spacing into line.
 * Repairs can move records, so note pointers are found again after them.
 */
#include "tasks/CDragNoteTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <cmath>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "items/CDurationUtil.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "platform/PointerSeam.h"
#include "tasks/CNotateTask.h"
#include "score/CSelect.h"
#include "score/TRecordChain.h"
#include "views/CPagePane.h"


namespace
{
CRawNote* AsNote (CBarItem* item) { return item != nullptr && item->IsAnyNote() ? static_cast<CRawNote*> (item) : nullptr; }

// A note answers with the clocks of the given head, where a negative part counts as head 0; a rest
// answers with its duration, and null with 0.
int HeadLength (CBarItem* item, int part)
{
    if (CRawNote* n = AsNote (item))
        if (CHead* h = n->GetHead (std::max (0, part)))
            return h->clocks;
    return item != nullptr ? (int) static_cast<CRawHead*> (item)->GetDuration() : 0;
}

bool HasSelectedHead (CRawNote* n)
{
    for (int i = 0; i < n->GetNumParts(); ++i)
        if (n->GetHead (i)->IsSelected())
            return true;
    return false;
}

// Calls f (track bar, note, part) for each note tied after (or before) head `part` of `note`,
// in order, following the ties into other bars.
template <typename F>
void ForEachTied (CTrkBar* tb, const CRawNote* note, int part, bool forward, F&& f)
{
    const uint32_t bit = forward ? CHead::kTieOut : CHead::kTieIn;
    // The walk stops after 1024 ties, so a ring of ties cannot hold it forever. The callback must
    // leave the note's record in place, because its head is read again for the next tie.
    for (int guard = 0; guard < 1024 && note->GetHead (part) != nullptr && note->GetHead (part)->Has (bit); ++guard)
    {
        CRawNote* other = forward ? tb->GetTiedNoteAfter (note, &part, &tb) : tb->GetTiedNoteBefore (note, &part, &tb);
        if (other == nullptr)
            break;
        f (tb, other, part);
        note = other;
    }
}
} // namespace

void CDragNoteTask::Sound (bool on)
{
    CRawNote* n = AsNote (m_pNote);
    if (n == nullptr)
        return;
    // With chord dragging on, the whole chord sounds; otherwise only the selected heads do.
    if (gPrefs.m_bDragChord != 0)
    {
        on ? PlayNoteParts (n, ALL_PARTS) : StopNoteParts (n, ALL_PARTS);
        return;
    }
    for (int i = 0; i < n->GetNumParts(); ++i)
        if (n->GetHead (i)->IsSelected())
            on ? PlayNoteParts (n, i) : StopNoteParts (n, i);
}

void CDragNoteTask::WarpToHead()
{
    CRawNote* n = AsNote (m_pNote);
    auto* pane = m_info.pPane;
    const CHead* h = n != nullptr ? n->GetHead (std::max (0, m_hit.part)) : nullptr;
    if (h == nullptr || pane == nullptr || m_pStaff == nullptr)
        return;
    // Only the height follows the head; the pointer goes back to the x of the press.
    const int y = m_pStaff->SPosToY (GetStaffPage(), h->sPos, h->GetStaff(), 0);
    PointerSeam::MoveTo (pane->localPointToGlobal (juce::Point<int> (m_info.start.x, y)));
}

void CDragNoteTask::StartDrag (TDragInfo* info)
{
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    if (item == nullptr)
        return;
    m_bFirstStep = true;
    if (CPagePane* pane = m_cursor.m_pPagePane)
        pane->ShowPointer (false);
    m_bUpdateLinear = true;
    m_pNote = item;
    m_bCopied = false;
    m_bBarAttached = true;
    m_vAccum = 0.0f;
    m_startClock = item->GetClock();
    m_chainLength = m_headLength = HeadLength (item, m_hit.part);
    // A rest is selected whole, a note only by the pressed head, so a later pitch step leaves the
    // other heads of a chord alone.
    if (CSelect* sel = m_pScore->GetSelection())
        sel->AddItem (item, item->IsRest() ? CSelect::kAllParts : std::max (0, m_hit.part), m_pTrkBar, nullptr);
    m_attached.Clear();
    m_bTied = false;
    // Kind 18 drags only velocities, so it needs no slurs, clef or key.
    if (m_hit.kind != 18 && m_pTrkBar != nullptr)
    {
        // ties arriving lie in the bar before; slurs over the note up to 17 bars back
        int first = std::max (0, (int) m_pTrkBar->m_number - 1);
        if (item->IsNote())
        {
            auto* note = static_cast<CRawNote*> (item);
            m_pTrkBar->CollectSlursOver (note, &m_attached);
            note->GetAttachedItems (m_pTrkBar, &m_attached, ALL_PARTS);
            // The saved range reaches back to the earliest bar of this track that holds an
            // attached item. For a note in bar 20 with a slur kept in bar 12, bars 12 to 20 are
            // saved instead of 19 to 20.
            for (const TAttachedItems::TEntry& e : m_attached.entries)
                if (e.trkBar != nullptr && e.trkBar->m_track == m_pTrkBar->m_track)
                    first = std::min (first, (int) e.trkBar->m_number);
        }
        SaveTrkBars (m_pTrkBar->m_track, first, m_pTrkBar->m_track, m_pTrkBar->m_number);
        SaveAttached (m_attached, false);
        m_pTrkBar->FindClefAndKey (item->GetSlot(), item->GetStaff(), &info->clef, &info->key, nullptr);
    }
    // Only a drag of played time needs an edge, which means MIDI editing or a raw note.
    if (CRawNote* n = AsNote (item); n != nullptr && m_hit.kind != 18 && (gFlags[kFlagEditMidiData] != 0 || n->IsRawNote()))
        ChooseDraggedEdge (n, m_hit.part, m_pTrkBar, info->start, m_info.at);
    m_firstBar = m_lastBar = m_curBar;
    // A tablature note is moved even when a copy was asked for.
    if (CTrack* t = m_pScore->GetTrack (m_curTrack); t != nullptr && t->m_trackType == CTrack::kTablature)
        m_bCopyOnDrag = false;
    Sound (true);
    if (gPrefs.m_bAutoCollisions != 0)
        m_bUpdateAll = true;
    Update();
}

// Decides whether the press took the start or the end of a head's played time, and selects that
// head. The choice is kept in m_bFollowItem (1 start, 0 end), which DragPlayTime reads at each
// step; m_clock receives the clock of that edge. A note at 480 with offset -10 and 200 clocks
// gives 470 for the start and 670 for the end.
void ChooseDraggedEdge (CRawNote* note, int part, CTrkBar* trkBar, TPoint press, TScoreCursor& at)
{
    part = std::max (0, part);
    const CHead* h = note != nullptr ? note->GetHead (part) : nullptr;
    if (h == nullptr || trkBar == nullptr)
        return;
    const int start = note->GetClock() + h->offsetTime;
    at.m_clock = start;
    at.m_bFollowItem = 1;
    // the played bar of the head, also for a notated note
    const TRect r = note->CRawNote::GetExtraRect (PlaceOf (ChainOf (*trkBar), gArtist), part);
    const bool inside = press.x >= r.x && press.y >= r.y && press.x < r.x + r.w && press.y < r.y + r.h;
    // A press outside the played bar counts as the start. Inside it, the right half takes the end,
    // and a head of 15 clocks or less gives its end wherever it is pressed.
    if (inside && (h->clocks <= 15 || press.x >= r.x + r.w / 2))
    {
        at.m_bFollowItem = 0;
        at.m_clock = start + h->clocks;
    }
    note->SelectPart (part);
}

// Selects every head reached by ties from the pressed one, saving each bar and widening m_firstBar
// to m_lastBar, the range a pitch step goes through. In MIDI editing it also joins the heads into
// one long played note until SplitTiedChain takes it apart.
void CDragNoteTask::SelectTiedChain()
{
    CRawNote* note = AsNote (m_pNote);
    CSelect* sel = m_pScore->GetSelection();
    if (note == nullptr || sel == nullptr || m_pTrkBar == nullptr)
        return;
    AddLineNumRect (m_curLine);
    const int part = std::max (0, m_hit.part);
    if (note->GetHead (part) == nullptr)
        return;
    ForEachTied (m_pTrkBar, note, part, true, [&] (CTrkBar* tb, CRawNote* other, int p) {
        SaveTrkBar (tb);
        m_lastBar = std::max (m_lastBar, (int) tb->m_number);
        sel->AddItem (other, p, tb, nullptr);
    });
    CRawNote* first = note;
    CTrkBar* firstTb = m_pTrkBar;
    int firstPart = part;
    ForEachTied (m_pTrkBar, note, part, false, [&] (CTrkBar* tb, CRawNote* other, int p) {
        SaveTrkBar (tb);
        m_firstBar = std::min (m_firstBar, (int) tb->m_number);
        sel->AddItem (other, p, tb, nullptr);
        first = other;
        firstTb = tb;
        firstPart = p;
    });
    if (first != note)
    {
        // the chain is dragged from its first note
        m_pCurItem = m_pNote = first;
        m_hit.part = firstPart;
        m_pTrkBar = m_info.pTrkBar = firstTb;
        m_curBar = firstTb->m_number;
        m_headLength = first->GetHead (firstPart)->clocks;
    }
    sel->AddItem (first, firstPart, m_pTrkBar, nullptr);
    CHead* head = first->GetHead (firstPart);
    m_startClock = first->GetClock();
    m_chainLength = head->clocks;
    // A pitch drag outside MIDI editing needs only the selection; a first head without an outgoing
    // tie has nothing to join.
    if (gFlags[kFlagEditMidiData] == 0 || ! head->Has (CHead::kTieOut))
        return;
    // One played note while the drag lasts: the continuations are marked and the first head
    // sounds to the chain's end.
    m_tiedHeads.clear();
    ForEachTied (m_pTrkBar, first, firstPart, true, [&] (CTrkBar* tb, CRawNote* other, int p) {
        // A head already in the list is skipped, since storing it twice would record the temporary
        // hidden state as its own.
        for (const TTiedHead& t : m_tiedHeads)
            if (t.note == other && t.part == p)
                return;
        CHead* h = other->GetHead (p);
        SaveTrkBar (tb);
        // The head's own state is stored before the next two lines change it; SplitTiedChain puts
        // it back.
        m_tiedHeads.push_back ({ p, other, tb, h->IsHidden(), h->reserved });
        h->Set (CHead::kHidden, true);
        h->reserved = 1;
    });
    if (m_tiedHeads.empty())
        return;
    // The length is kept within what the head's 16-bit clocks can hold.
    m_chainLength = std::clamp (m_pTrkBar->GetTiedLength (first, firstPart, false), 1, 65535);
    m_chainOffset = head->offsetTime;
    head->clocks = (uint16_t) m_chainLength;
}

// Gives the joined note's length back to its separate heads and returns how far the end was moved,
// in clocks: positive when longer, 0 without a chain. EndDrag notates the chain again only for a
// positive result.
int CDragNoteTask::SplitTiedChain()
{
    CRawNote* first = AsNote (m_pNote);
    CHead* head = first != nullptr ? first->GetHead (std::max (0, m_hit.part)) : nullptr;
    if (m_tiedHeads.empty() || head == nullptr || m_pTrkBar == nullptr)
        return 0;
    // The drag's repairs may have moved the records: the heads are found again by their ties.
    std::vector<TTiedHead> found;
    ForEachTied (m_pTrkBar, first, std::max (0, m_hit.part), true, [&] (CTrkBar* tb, CRawNote* other, int p) {
        found.push_back ({ p, other, tb, false, 0 });
    });
    // (a chain broken on the way keeps only the heads still reached: no stale record is touched)
    m_tiedHeads.resize (std::min (m_tiedHeads.size(), found.size()));
    for (size_t i = 0; i < m_tiedHeads.size(); ++i)
    {
        m_tiedHeads[i].part = found[i].part;
        m_tiedHeads[i].note = found[i].note;
        m_tiedHeads[i].trkBar = found[i].trkBar;
    }
    // With no continuation reached, the first head gets back the length it had before the chain
    // was joined.
    if (m_tiedHeads.empty())
    {
        head->clocks = (uint16_t) m_headLength;
        return 0;
    }
    std::vector<std::pair<CTrkBar*, TItemSV>> emptied;
    auto headOf = [] (const TTiedHead& t) { return t.note->GetHead (t.part); };
    for (const TTiedHead& t : m_tiedHeads)
        if (CHead* h = headOf (t))
        {
            h->Set (CHead::kHidden, t.wasHidden);
            h->reserved = t.continuation;
        }
    // A moved start leaves the chain's end where it was; only a moved end changes its last heads.
    const int draggedEnd = head->offsetTime + head->clocks;
    // Suppose a first head of 480 in a chain of 960 has its start dragged 30 later: offset 30,
    // clocks 930. The end is still 960, so change is 0 and the first head becomes 450.
    const int startShift = head->offsetTime - m_chainOffset;
    const int change = draggedEnd - (m_chainOffset + m_chainLength);
    // The first head keeps at least 15 clocks, or its own length if that was already shorter.
    head->clocks = (uint16_t) std::clamp (m_headLength - startShift, std::min (m_headLength, 15), 65535);
    if (change > 0)
    {
        if (CHead* h = headOf (m_tiedHeads.back()))
            h->clocks = (uint16_t) std::min (65535, h->clocks + change);
        AddTrkBarRect (m_tiedHeads.back().trkBar);
    }
    else if (change < 0)
    {
        // A head shorter than half the quantize value is not kept. With 60 as the least and a
        // change of -300, a last head of 240 would fall to -60 and is deleted; the remaining -60
        // then cuts a head of 480 before it to 420.
        const int least = gDurationUtil.GetClocks (gPrefs.m_quantizeIndex) / 2;
        int rest = change;
        while (! m_tiedHeads.empty())
        {
            // A copy is taken because the entry is popped before the round ends.
            const TTiedHead t = m_tiedHeads.back();
            CHead* h = headOf (t);
            AddTrkBarRect (t.trkBar);
            if (h != nullptr && h->clocks + rest >= least)
            {
                h->clocks = (uint16_t) std::min (65535, h->clocks + rest);
                break;
            }
            // too short to keep: the head goes with its tie, and what it held carries back
            rest += h != nullptr ? h->clocks : 0;
            CRawNote* n = t.note;
            n->DeletePart (t.trkBar, t.part);
            if (n->IsDeleted())
                emptied.push_back ({ t.trkBar, n->GetItemSV() });
            m_tiedHeads.pop_back();
        }
        // When every continuation is gone, the first head alone runs to the dragged end.
        if (m_tiedHeads.empty())
            head->clocks = (uint16_t) std::clamp (draggedEnd - head->offsetTime, 1, 65535);
    }
    m_tiedHeads.clear();
    // a note that lost its only head leaves a rest in its voice; the rest may move the records,
    // so this comes last and the dragged note is found again by its place among the notes
    if (! emptied.empty())
    {
        // The index is taken before any gap is filled, while the pointer still holds.
        const int index = NoteIndex (m_pTrkBar, first);
        for (const auto& [tb, sv] : emptied)
        {
            tb->FillGaps (ProgramLayoutContext (tb->m_pScore), sv, -1, false, true, 0x7fff);
        }
        m_pCurItem = m_pNote = NoteAtIndex (m_pTrkBar, index);
    }
    return change;
}

// Selects the voice's rests that the longer chain now runs into. Clocks count from the start of
// m_curBar, so offset adds up the bars already passed. With an old end of 960 and a change of 240,
// a rest at 960 is taken, while one starting at 1200 or ending by 960 is not.
void CDragNoteTask::SelectRestsCovered (int lastBar, int oldEnd, int change)
{
    CSelect* sel = m_pScore->GetSelection();
    if (sel == nullptr || m_pNote == nullptr)
        return;
    const TItemSV sv = m_pNote->GetItemSV();
    int offset = 0;
    for (int b = m_curBar; b <= lastBar; ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (m_curTrack, b);
        if (tb == nullptr)
            break;
        for (CScoreItem* it = nullptr; tb->GetNextRestSV (it, sv);)
        {
            auto* rest = static_cast<CRawHead*> (it);
            const int start = offset + rest->GetClock();
            if (start < oldEnd + change && start + (int) rest->GetDuration() > oldEnd)
                sel->AddItem (rest, CSelect::kAllParts, tb, nullptr);
        }
        offset += tb->GetBarClocks();
    }
}

int PlayTimeChange (CScore* score, CTrkBar* trkBar, int dx)
{
    const CBar* bar = score != nullptr && trkBar != nullptr ? score->GetBar (trkBar->m_number) : nullptr;
    // A bar of 1920 clocks drawn 400 pixels wide gives 4.8 clocks a pixel, so 3 pixels make 14. A
    // missing bar or one without width gives 0.
    const int width = bar != nullptr ? bar->GetScreenWidth() : 0;
    // Clocks per pixel stay fractional: at high zoom a pixel is less than a clock.
    return width > 0 ? (int) std::lround ((double) trkBar->GetBarClocks() / width * dx) : 0;
}

// Moves one edge of a head's played time and returns the clock that edge then has. With shift,
// either edge moves the whole head and its length stays.
int DragHeadPlayTime (CRawNote* note, int part, int change, bool dragStart, bool shift)
{
    CHead* h = note != nullptr ? note->GetHead (part) : nullptr;
    if (h == nullptr)
        return 0;
    if (dragStart)
    {
        if (! shift)
        {
            // The length gives up what the start gains, so the end stays put. A step that would
            // leave fewer than 15 clocks is dropped whole: 100 clocks moved by 90 changes nothing.
            if ((int) h->clocks - change < 15)
                return note->GetClock() + h->offsetTime;
            h->clocks = (uint16_t) (h->clocks - change);
        }
        h->offsetTime = (int16_t) (h->offsetTime + change);
        return note->GetClock() + h->offsetTime;
    }
    if (shift)
        h->offsetTime = (int16_t) (h->offsetTime + change);
    else if ((int) h->clocks + change > 15 && (int) h->clocks + change <= 65535)
        h->clocks = (uint16_t) (h->clocks + change);
    return note->GetClock() + h->offsetTime + h->clocks;
}

void CDragNoteTask::DragPlayTime (TDragInfo* info, CRawNote* note)
{
    if (note == nullptr || note->GetHead (std::max (0, m_hit.part)) == nullptr)
        return;
    const int change = PlayTimeChange (m_pScore, m_pTrkBar, info->pixelDX);
    // A change of 0 still goes on when the bar exists, so that the clock of the edge is brought up
    // to date.
    if (change == 0 && (m_pTrkBar == nullptr || m_pScore->GetBar (m_pTrkBar->m_number) == nullptr))
        return;
    info->at.m_clock = DragHeadPlayTime (note, std::max (0, m_hit.part), change, info->at.m_bFollowItem != 0, gFlags[kFlagShift] != 0);
}

void CDragNoteTask::Drag (TDragInfo* info)
{
    if (m_pNote == nullptr || m_pTrkBar == nullptr)
        return;
    const bool midiMode = gFlags[kFlagEditMidiData] != 0;
    if (m_hit.kind == 18)
    {
        if (CRawNote* n = AsNote (m_pNote))
            for (int i = 0; i < n->GetNumParts(); ++i)
                if (CHead* h = n->GetHead (i); h->IsSelected())
                    h->onVelocity = (uint8_t) std::clamp ((int) h->onVelocity + info->prev.y - info->point.y, 1, 127);
        Update();
        return;
    }
    int pitchStep = 0;
    if (info->vLock && m_pStaff != nullptr)
    {
        // Small moves add up in m_vAccum until they make a step of half a staff space; until then
        // the note is left alone.
        pitchStep = StaffStepFromTravel (*info, m_vAccum, m_pStaff->GetSpaceSize (m_pScore, m_pNote->GetStaff()) / 2.0f);
        if (pitchStep == 0)
            return;
    }
    // The range starts as the note's own bar, and must be set before SelectTiedChain widens it.
    if (m_bFirstStep)
        m_firstBar = m_lastBar = m_pTrkBar->m_number;
    CRawNote* note = AsNote (m_pNote);
    if (m_bCopyOnDrag || m_bCopied)
    {
        if (! CopyOnDrag (info))
            return;
        note = AsNote (m_pNote);
    }
    else if (note != nullptr && ! note->IsRawNote() && m_bFirstStep && (info->vLock || midiMode))
    {
        // The chain is taken in once, on the first step, and only for a pitch drag or MIDI
        // editing. The note is read again afterwards because the drag may now hang on the chain's
        // first note.
        SelectTiedChain();
        note = AsNote (m_pNote);
    }
    m_bFirstStep = false;
    if (info->command && info->vLock && note != nullptr && note->IsNote() && IsTablature())
    {
        StepFret (note, pitchStep != 0 ? pitchStep > 0 : info->pixelDY <= 0);
        Update();
        return;
    }
    // When nothing of the note is selected any more, the step moves nothing and only the repairs
    // run.
    if (! m_pNote->IsSelected() && (note == nullptr || ! HasSelectedHead (note)))
    {
        Finish (info->hLock);
        return;
    }
    if (note != nullptr && (note->HasTieIn() || note->HasTieOut()))
        m_bTied = true;
    if (info->hLock)
    {
        if (note != nullptr && (midiMode || note->IsRawNote()))
            DragPlayTime (info, note);
        else if (CBar* bar = m_pScore->GetBar (m_pTrkBar->m_number))
        {
            const int target = std::clamp (m_pNote->GetSlot() + info->slotDX, 0, 1023);
            for (int guard = 0; guard < 1024 && m_pNote->GetSlot() != target; ++guard)
            {
                const int step = m_pNote->GetSlot() < target ? 1 : -1;
                // The note advances from one slot offered by the bar to the next and never passes
                // the target: at slot 100 with target 105, an offer of 110 leaves it at 100.
                const int next = bar->NextDistinctSlot (m_pNote->GetSlot(), step, bar->GetStaff (m_pTrkBar->m_track));
                if (next == m_pNote->GetSlot() || (step > 0 ? next > target : next < target))
                    break;
                m_pNote->ChangeSlot (m_pTrkBar, next);
            }
        }
    }
    else if (info->vLock)
    {
        // The heads are silenced before their pitches change, and sound again once all have been
        // stepped.
        Sound (false);
        const bool up = pitchStep != 0 ? pitchStep > 0 : info->pixelDY <= 0;
        const bool chromatic = gPrefs.m_bDragChromatic != 0;
        // All bars of the chain are gone through, so tied heads change pitch together. Clef and
        // key are looked up for each note, as they may change within the range.
        for (int b = m_firstBar; b <= m_lastBar; ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (m_curTrack, b);
            if (tb == nullptr)
                break;
            int clef = info->clef, key = info->key;
            for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
            {
                auto* n = static_cast<CRawNote*> (it);
                if (! HasSelectedHead (n))
                    continue;
                tb->FindClefAndKey (n->GetSlot(), n->GetStaff(), &clef, &key, nullptr);
                for (int i = 0; i < n->GetNumParts(); ++i)
                    if (n->GetHead (i)->IsSelected())
                        n->StepPitch (ChainOf (*tb).track, i, clef, key, up, chromatic);
                // What hangs on the stepped note is gathered now, so that Finish repairs those
                // bars too.
                if (n->IsNote())
                    MarkAttached (tb, n);
            }
            if (tb->IsLast())
                break;
        }
        WarpToHead();
        Sound (true);
    }
    Finish (info->hLock);
}

// Makes the copy once; later steps return at the top. A sideways drag or a rest duplicates the
// whole item, while a vertical drag of a note adds one head to its chord. On false, Drag drops the
// step.
bool CDragNoteTask::CopyOnDrag (TDragInfo* info)
{
    if (m_bCopied)
        return true;
    // This is cleared before the attempt, so if no copy can be made, the following steps drag the
    // item itself.
    m_bCopyOnDrag = false;
    CRawNote* note = AsNote (m_pNote);
    CSelect* sel = m_pScore->GetSelection();
    if (info->hLock || note == nullptr)
    {
        // the copy stays where the note was, unselected; the note itself is dragged on
        // (the duplicate answers the note's own record; the copy lies right after it)
        CScoreItem* moved = m_pTrkBar->DuplicateItem (m_pNote);
        if (moved == nullptr)
            return false;
        // Records lie one after another, so the copy starts at the item's address plus its length.
        reinterpret_cast<CScoreItem*> (reinterpret_cast<uint8_t*> (moved) + moved->GetLength())->DeSelect();
        auto* original = static_cast<CBarItem*> (moved);
        m_pCurItem = m_pNote = original;
        info->pItem = original;
        m_bCopied = true;
        return true;
    }
    // up or down: a copy of the pressed head joins the chord and is the one that moves
    const int part = std::clamp ((int) m_hit.part, 0, note->GetNumParts() - 1);
    // The head is copied by value, since growing the note may move its record. Its ties are
    // cleared because the copy has no partners in the neighbouring notes.
    CHead head = *note->GetHead (part);
    head.Set (CHead::kTieIn, false);
    head.Set (CHead::kTieOut, false);
    note->DeSelectPart (ALL_PARTS);
    CRawNote* grown = m_pTrkBar->AddNoteParts (note, &head, 1);
    if (grown == nullptr)
        return false;
    // The added head is taken to be the last part: a chord of two heads gets part 2.
    m_hit.part = grown->GetNumParts() - 1;
    m_pCurItem = m_pNote = grown;
    info->pItem = grown;
    if (sel != nullptr)
        sel->AddItem (grown, m_hit.part, m_pTrkBar, nullptr);
    else
        grown->SelectPart (m_hit.part);
    m_bCopied = true;
    return true;
}

bool CDragNoteTask::IsTablature() const
{
    const CTrack* t = m_pScore->GetTrack (m_curTrack);
    return t != nullptr && t->m_trackType == CTrack::kTablature;
}

void CDragNoteTask::StepFret (CRawNote* note, bool up)
{
    // a tablature head's type is 32 + its fret; the pitch follows the fret on its string
    CHead* h = note->GetHead (std::clamp ((int) m_hit.part, 0, note->GetNumParts() - 1));
    if (h == nullptr)
        return;
    const int type = h->GetHeadType();
    // The types run from 32 to 58, frets 0 to 26; a step beyond either end is dropped.
    if (up ? type >= 58 : type <= 32)
        return;
    Sound (false);
    h->SetHeadTypeBits (type + (up ? 1 : -1));
    h->pitch = (uint8_t) std::clamp ((int) h->pitch + (up ? 1 : -1), 0, 127);
    m_bUpdateAll = true;
    Sound (true);
}

// Saves the slurs and other items attached to the note and adds them to those gathered at the
// press. Finish reads the bars to repair from this set.
void CDragNoteTask::MarkAttached (CTrkBar* tb, CRawNote* note)
{
    TAttachedItems found;
    tb->CollectSlursOver (note, &found);
    note->GetAttachedItems (tb, &found, ALL_PARTS);
    SaveAttached (found, true);
    for (const TAttachedItems::TEntry& e : found.entries)
        m_attached.Add (e.trkBar, e.item, e.note, e.part);
}

// Repairs the score after a step: accidentals and heads of the dragged bar first, then beams and
// accidentals of each bar holding an attached item. The note is looked up last, after everything
// that could move its record.
void CDragNoteTask::Finish (bool horizontal)
{
    m_pTrkBar->RedoAccidentals();
    m_bUpdateAll = true;
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextAnyNote (it);)
    {
        auto* n = static_cast<CRawNote*> (it);
        if (! HasSelectedHead (n))
            continue;
        n->RedoHeads();
        if (n->IsNote())
            static_cast<CNote*> (n)->AlignTies (*m_pTrkBar, false);
    }
    // the bars holding the note's beams, slurs and ties rebuild what the step marked
    std::vector<CTrkBar*> bars;
    // Several attached items may share a bar; each bar is listed once, so it is repaired once.
    for (const TAttachedItems::TEntry& e : m_attached.entries)
        if (e.trkBar != nullptr && std::find (bars.begin(), bars.end(), e.trkBar) == bars.end())
            bars.push_back (e.trkBar);
    for (CTrkBar* tb : bars)
    {
        tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), horizontal ? 0 : 1);
        tb->RedoAccidentals();
    }
    // A pitch change of a tied note respaces its system; a sideways step leaves the spacing to
    // EndDrag.
    if (m_bTied && ! horizontal)
        RespaceSystemOf (m_pTrkBar->m_number);
    FollowSelectedNote();
    Update();
}

// Points the drag at the first note of the bar with a selected head, relying on the selection,
// which outlives a moved record. If there is none, the pointers stay as they are.
void CDragNoteTask::FollowSelectedNote()
{
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextAnyNote (it);)
        if (HasSelectedHead (static_cast<CRawNote*> (it)))
        {
            m_pCurItem = m_pNote = static_cast<CBarItem*> (it);
            return;
        }
}

void CDragNoteTask::EndDrag (TDragInfo* info)
{
    if (CPagePane* pane = m_cursor.m_pPagePane)
        pane->ShowPointer (true);
    // This is read before SplitTiedChain empties the list.
    const bool chained = ! m_tiedHeads.empty();
    const int change = SplitTiedChain();
    WaitMs (50);
    Sound (false);
    CDragTask::EndDrag (info);
    auto* item = static_cast<CBarItem*> (info->pItem);
    if (change > 0 && m_pTrkBar != nullptr)
    {
        // The longer chain is notated again, from the note's bar to the bar of its new end.
        const int last = m_pScore->GetNumBars() - 1;
        // The new end is counted from the start of m_curBar and carried over bar by bar. In bars
        // of 1920 clocks, a note at 1440 with a chain of 960 made 240 longer ends at 2640, which
        // is 720 in the next bar. An end exactly on the barline also counts as the next bar.
        int bar = m_curBar, end = m_startClock + m_chainOffset + m_chainLength + change;
        for (CTrkBar* tb = m_pTrkBar; tb != nullptr && bar < last && end >= tb->GetBarClocks();
             tb = m_pScore->GetTrkBar (m_curTrack, bar))
        {
            end -= tb->GetBarClocks();
            ++bar;
        }
        // The bars are saved and the covered rests selected before the notation rewrites them; the
        // selection needs the old end as well as the change.
        SaveTrkBars (m_curTrack, m_curBar, m_curTrack, bar);
        SelectRestsCovered (bar, m_startClock + m_chainOffset + m_chainLength, change);
        CNotateTask notate;
        notate.BeginCruise (m_pScore, "Drag Note Time", -1, 0);
        notate.SetAutoDeselect (false);
        notate.SaveInto (this);
        notate.Execute();
        // The score is handed back to this drag after the inner task has run.
        m_pScore->SetCurrentTask (this);
        m_bUpdateAll = true;
        // the notes were written anew: the old records are gone
        item = nullptr;
        info->pItem = m_pCurItem = m_pNote = nullptr;
    }
    // a played-time drag of a tied chain leaves its notes in their slots
    if (item != nullptr && ! chained && m_pTrkBar != nullptr && info->hLock && item->IsNoteOrRest())
    {
        // The note's clock follows its new slot (found among the others: its record still stands
        // where it was); the voice's gaps become rests, and the new chart moves the other tracks.
        const uint8_t flags = item->m_flags;
        item->m_flags |= CBarItem::kDeleted;
        const TItemSV sv = item->GetItemSV();
        const int clock = m_pTrkBar->SlotToClock (sv, item->GetSlot(), true);
        item->m_flags = flags;
        // (recomputing the clocks sorts the records: the item's address is not kept)
        if (clock != m_startClock && (gPrefs.m_bAutoSpace == 0 || SaveRespaced (m_pTrkBar->m_number, true)))
        {
            m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
            // The staff and voice were taken earlier, so this does not touch the item, whose
            // address may no longer hold.
            m_pTrkBar->FillGaps (ProgramLayoutContext (m_pTrkBar->m_pScore), sv, -1, false, true, 0x7fff);
            m_pTrkBar->AutoBeam (ProgramLayoutContext (m_pTrkBar->m_pScore), sv, 0);
            if (gPrefs.m_bAutoSpace != 0)
                RespaceSystemOf (m_pTrkBar->m_number);
            FollowSelectedNote();
            info->pItem = m_pCurItem;
        }
    }
    // A press without a move does not mark the drag as undoable here.
    if (info->moved)
        m_bUndoable = true;
    Update();
}
