/*
 * Edits one mark on an item and, if the scope asks for it, carries its playback to marks of the
 * same type in the track or score. DoDialog copies the item into m_copy and opens the dialog for
 * the kind of mark; trill and mordent answers come back in m_info, other edits land in the copied
 * mark. Execute saves for undo, writes the copy back, applies m_info and then treats the other
 * marks. The tracks' articulation tables are kept apart in m_savedTables and exchanged by
 * UndoRedo.
 */
#include "tasks/CEditMarkTask.h"
#include <algorithm>
#include <cstring>
#include "dialogs/CEditMarkDlg.h"
#include "dialogs/CFermataDlg.h"
#include "dialogs/CMordentDlg.h"
#include "dialogs/CTrillDlg.h"
#include "items/CHead.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/TMark.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "commands/CurrentRecords.h"

int32_t gLastJazzChoice = 0;

namespace
{
constexpr uint8_t kLowerNote = 0x10;
constexpr uint8_t kNoPlay = 0x20;
} // namespace

// m_copy is a byte copy of the whole item, so the same index finds the same mark in it.
TMark* CEditMarkTask::CopiedMark() { return reinterpret_cast<CRawHead*> (m_copy)->GetMark (m_info.markIndex); }

// Call this again after heads have been deleted: the record changes then, and a mark pointer taken
// earlier may be stale.
TMark* CEditMarkTask::LiveMark() { return m_pItem != nullptr ? m_pItem->GetMark (m_info.markIndex) : nullptr; }

bool CEditMarkTask::DoDialog()
{
    m_bTrill = m_bMordent = false;
    m_info.markIndex = m_markIndex;
    // The whole item must fit into m_copy, since Execute later writes the same number of bytes
    // back.
    if (m_pItem == nullptr || m_pItem->GetLength() <= 0 || m_pItem->GetLength() > (int) sizeof m_copy)
        return false;
    std::memcpy (m_copy, (const void*) m_pItem, (size_t) m_pItem->GetLength());
    TMark* mark = CopiedMark();
    if (mark == nullptr)
        return false;
    if (mark->IsTrill())
    {
        CTrillDlg dlg;
        m_bTrill = true;
        m_info.value1 = mark->trill.interval;
        // One byte holds two numbers: a style of 0x23 gives value2 = 2 and value5 = 3, and
        // ApplyTrill packs them again the same way.
        m_info.value2 = mark->trill.style >> 4;
        m_info.value3 = mark->trill.auxFirst;
        m_info.value4 = mark->trill.clocks;
        m_info.value5 = mark->trill.style & 15;
        m_info.playback = mark->playback;
        return RunTrillDlg (dlg, &m_info, m_curTrack, m_curVoice);
    }
    if (mark->IsFermata())
    {
        CFermataDlg dlg;
        dlg.Setup (mark);
        const int result = dlg.RunModal ("Fermata Settings");
        m_info.scope = MARK_SCOPE_NONE; // a fermata edit changes only this fermata
        return result > 0;
    }
    if (mark->IsMordentOrTurn())
    {
        CMordentDlg dlg;
        m_bMordent = true;
        // Here value2 tells a mordent (1) from a turn (0). ApplyMordent uses it to decide whether
        // the type has to be worked out anew.
        m_info.value2 = mark->IsMordent() ? 1 : 0;
        m_info.value1 = mark->GetPlayType();
        m_info.value4 = (mark->flags & kLowerNote) != 0 ? 1 : 0;
        m_info.value5 = (mark->flags & kNoPlay) != 0 ? 1 : 0;
        m_info.playback = mark->playback;
        THitInfo hit {};
        hit.item = m_pItem;
        hit.trkBar = m_pItemTrkBar;
        return RunMordentDlg (dlg, &m_info, hit);
    }
    if (mark->IsJazzChoice())
        gLastJazzChoice = mark->jazz.waveType;
    return RunEditMarkDlg (&mark->playback, mark->type, m_pScore->ValidateCurrent(), &m_info.scope);
}

// Deletes the hidden heads of a note and makes its first remaining head sound until the last of
// them would have ended. Items that are not notes are left alone.
void CEditMarkTask::RemoveHiddenHeads (CTrkBar* tb, CRawHead* item)
{
    if (item == nullptr || ! item->IsAnyNote())
        return;
    auto* note = static_cast<CRawNote*> (item);
    int latestEnd = -1;
    // Runs from the last head down, so a deletion does not shift the indexes still to be visited.
    for (int i = note->GetNumParts() - 1; i >= 0; --i)
    {
        const CHead* h = note->GetHead (i);
        if (h == nullptr || ! h->IsHidden())
            continue;
        latestEnd = std::max (latestEnd, h->offsetTime + (int) h->clocks);
        note->DeletePart (tb, i);
    }
    // With hidden heads ending at 240 and 480 and a first head that starts at offset 10, that head
    // gets 470 clocks. If no head was hidden, latestEnd is still -1 and the length stays.
    if (latestEnd >= 0)
        if (CHead* first = note->GetHead (0))
            first->clocks = (uint16_t) std::max (0, latestEnd - first->offsetTime);
}

void CEditMarkTask::ApplyTrill()
{
    if (m_pItem == nullptr || ! m_pItem->IsNote())
        return;
    TMark* mark = LiveMark();
    if (mark == nullptr)
        return;
    // the live mark still holds the old values: the trill dialog wrote only to m_info
    const bool renotate = m_info.value2 > (mark->trill.style >> 4) || m_info.value1 != mark->trill.interval
                          || m_info.value3 != mark->trill.auxFirst;
    // A higher value2, or a different interval or auxFirst, makes the hidden heads out of date; a
    // lower value2 alone keeps them. They are removed from this note and from the notes tied after
    // it.
    if (renotate && m_pTrkBar != nullptr)
    {
        CTrkBar* tb = m_pTrkBar;
        auto* note = static_cast<CRawNote*> (m_pItem);
        // The count limits the walk, so it ends even if the ties never do.
        for (int guard = 0; guard < 4096 && note != nullptr; ++guard)
        {
            RemoveHiddenHeads (tb, note);
            int part = -1;
            for (int i = 0; i < note->GetNumParts() && part < 0; ++i)
                if (note->GetHead (i)->Has (CHead::kTieOut))
                    part = i;
            if (part < 0)
                break;
            // The tie is unmuted because the hidden heads are gone and the tied heads sound again.
            if (CBarItem* tie = tb->FindTieFrom (note, part, false))
                tie->SetMute (false);
            int nextPart = part;
            // The next note can lie in a later measure, and the call moves tb along with it. That
            // track bar is saved below before the next round deletes heads in it; the first one
            // was saved by Execute.
            CRawNote* next = tb->GetTiedNoteAfter (note, &nextPart, &tb);
            if (next == nullptr)
                break;
            SaveTrkBar (tb);
            note = next;
        }
        // Deleting heads may have moved the marks within the record, so the pointer is fetched
        // again before it is written through.
        mark = LiveMark();
        if (mark == nullptr)
            return;
    }
    mark->trill.clocks = (uint8_t) m_info.value4;
    mark->trill.interval = (uint8_t) m_info.value1;
    mark->trill.style = (uint8_t) ((m_info.value2 << 4) | (m_info.value5 & 15));
    mark->trill.auxFirst = (uint8_t) m_info.value3;
    mark->playback = m_info.playback;
}

void CEditMarkTask::ApplyMordent()
{
    TMark* mark = LiveMark();
    if (mark == nullptr)
        return;
    mark->SetPlayType (m_info.value1);
    mark->SetFlag (kLowerNote, m_info.value4 != 0);
    mark->SetFlag (kNoPlay, m_info.value5 != 0);
    mark->playback = m_info.playback;
    // A mordent's type follows from the answers: 5 if value1 is not 0, otherwise 4 with the lower
    // note and 3 without. A turn keeps the type it has.
    if (m_info.value2 == 1)
        mark->type = (uint8_t) (m_info.value1 != 0 ? 5 : (m_info.value4 != 0 ? 4 : 3));
    // Hidden heads are removed only when kNoPlay is off; with it on they stay as they are.
    if (m_info.value5 == 0 && m_pItem->IsNote())
        RemoveHiddenHeads (m_pTrkBar, m_pItem);
}

void CEditMarkTask::SaveArticulationTables()
{
    // The tables are taken once. A second pass would store tables that are already changed, and
    // undo would bring those back.
    if (! m_savedTables.empty())
        return;
    for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
    {
        CTrack* track = m_pScore->GetTrack (t);
        // The table is tied to the track's unique id and not to its index, so UndoRedo finds the
        // right track even if the order has changed.
        TSavedTable saved { track->m_uniqueId, {} };
        track->CopyArticulationsTo (saved.table);
        m_savedTables.push_back (saved);
    }
}

void CEditMarkTask::UndoRedo()
{
    CCruise::UndoRedo();
    if (m_pScore == nullptr)
        return;
    // Each table changes places with the live one, so the next call reverses this one. A table
    // whose track is not found is left as it is.
    for (TSavedTable& saved : m_savedTables)
        for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
            if (CTrack* track = m_pScore->GetTrack (t); track->m_uniqueId == saved.uniqueId)
            {
                TPlaybackTable live;
                track->CopyArticulationsTo (live);
                track->CopyArticulationsFrom (saved.table);
                saved.table = live;
                break;
            }
}

// Gives the edited playback to the marks of one type in the current track, or in every track when
// the scope is the score. The type is passed in separately because a mordent's edit may have given
// the edited mark a new one.
void CEditMarkTask::ApplyToOtherMarks (const TMark& edited, int type)
{
    const TMark* const own = LiveMark();
    for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
    {
        if (t != m_curTrack && m_info.scope != MARK_SCOPE_SCORE)
            continue;
        CTrack* track = m_pScore->GetTrack (t);
        // Types 16 to 79 have an entry in the track's table, at type - 16: type 20 uses entry 4.
        // Trills leave the table alone.
        if (! m_bTrill && type >= 16 && type <= 79)
        {
            TPlaybackTable table;
            track->CopyArticulationsTo (table);
            table.entries[type - 16] = edited.playback;
            track->CopyArticulationsFrom (table);
        }
        for (int b = 0; b < m_pScore->GetNumBars(); ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
            {
                auto* note = static_cast<CRawHead*> (it);
                for (int i = 0; i < note->GetNumMarks(); ++i)
                {
                    TMark* m = note->GetMark (i);
                    // The edited mark is passed over because it already holds the new values.
                    if (m == nullptr || m == own || m->type != type)
                        continue;
                    // Saved before the first write and only where a mark matches, so track bars
                    // without one are not saved.
                    SaveTrkBar (tb);
                    m->playback = edited.playback;
                    if (m_bTrill)
                    {
                        m->trill.interval = edited.trill.interval;
                        m->trill.clocks = edited.trill.clocks;
                        m->trill.style = edited.trill.style;
                    }
                    else if (m_bMordent)
                    {
                        m->SetPlayType (edited.GetPlayType());
                        m->SetFlag (kLowerNote, (edited.flags & kLowerNote) != 0);
                        m->SetFlag (kNoPlay, (edited.flags & kNoPlay) != 0);
                    }
                }
            }
        }
    }
}

void CEditMarkTask::Execute()
{
    if (m_pItem == nullptr || m_pTrkBar == nullptr)
        return;
    SaveTrkBar (m_curTrack, m_curBar);
    // the item's own track bar, should the cursor lie elsewhere
    if (m_pItemTrkBar != nullptr && m_pItemTrkBar != m_pTrkBar)
        SaveTrkBar (m_pItemTrkBar);
    // For a fermata and the marks of the general dialog this copy is the edit itself; for trills
    // and mordents the answers in m_info are applied below.
    std::memcpy ((void*) m_pItem, m_copy, (size_t) m_pItem->GetLength());
    // a mordent's edit may change its type: the others are matched by the type it had
    const TMark* copied = CopiedMark();
    const int type = copied != nullptr ? copied->type : -1;
    if (m_bTrill)
        ApplyTrill();
    else if (m_bMordent)
    {
        AddItemRect (m_pItem, m_pTrkBar);
        ApplyMordent();
    }
    SetChanged (true);
    if (m_info.scope <= MARK_SCOPE_NONE)
        return;
    // Must come before ApplyToOtherMarks, which rewrites the tracks' tables.
    SaveArticulationTables();
    if (const TMark* edited = LiveMark())
    {
        // a copy of its own length: the mark ends where the record does
        TMark copy {};
        std::memcpy ((void*) &copy, edited, (size_t) std::clamp ((int) edited->length, 0, (int) sizeof copy));
        ApplyToOtherMarks (copy, type);
    }
}
