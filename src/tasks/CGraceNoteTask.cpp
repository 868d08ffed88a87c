/*
 * Turns selected notes or chord heads into grace notes in two stages. DoItem builds a grace copy
 * of each, takes the original out of the track bar or makes it a rest, adjusts timing and appends
 * the copy to m_graceNotes as raw bytes. EndVoice inserts those records, then redoes clocks, fills
 * gaps, and repairs beams and spacing. The buffer and the changed flag are the link between the
 * stages, and both are reset once a voice is finished.
 */
#include "tasks/CGraceNoteTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include <algorithm>
#include <cstring>
#include "app/Flags.h"
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "items/CAutoBeam.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreTypes.h"

namespace
{
constexpr int kRestLength = 26;

// The note becomes a rest of its own value in place; the rest's address.
CRest* NoteToRest (CTrkBar* tb, CRawNote* note)
{
    // The staff is read while the record still has its heads; after the resize it can no longer be
    // asked as a note.
    const int staff = note->GetPartStaff (0);
    // The size is given as a difference: a record of 42 bytes gets 26 - 42 = -16.
    auto* shrunk = tb->ResizeItem (note, kRestLength - note->GetLength());
    if (shrunk == nullptr)
        ThrowMemError();
    auto* rest = static_cast<CRest*> (ConstructItem (REST_OBJ, shrunk));
    rest->m_valueByte &= 0xf0;
    rest->SetValueFlag (CRawHead::kGrace | CRawHead::kRhythmic | CRawHead::kBeamed, false);
    rest->CBarItem::SetStaff (staff);
    rest->SetSelected (false);
    rest->m_sPos = 0;
    rest->m_linkFlags = 0;
    tb->PlaceRest (rest);
    return rest;
}
} // namespace

void CGraceNoteTask::Execute()
{
    m_bUpdateLinear = true;
    m_graceNotes.clear();
    m_respace = gPrefs.m_bAutoSpace != 0 ? ERespace::kSystems : ERespace::kNone;
    CCruise::Execute();
}

void CGraceNoteTask::DoItem()
{
    if (m_pCurItem == nullptr || ! m_pCurItem->IsNote())
        return;
    auto* note = static_cast<CNote*> (m_pCurItem);
    // A note that is already a grace note is not converted again. The two "notate as" commands
    // only switch its slash, and nothing is queued for EndVoice.
    if (note->IsGrace())
    {
        if (m_cmd == kCmdNotateAsGraceNotes || m_cmd == kCmdNotateAsAppoggiatura)
            note->m_shapeByte = (uint8_t) (IsAppoggiatura() ? (note->m_shapeByte | CRawNote::kHideSlash)
                                                            : (note->m_shapeByte & ~CRawNote::kHideSlash));
        SetAutoDeselect (false);
        return;
    }
    CTrkBar* const tb = m_pTrkBar;
    if (note->HasBeam())
        if (CBarItem* beam = tb->FindBeam (note))
            beam->SetRepairMark (true);

    // The grace note is put together outside the track bar, because the original is deleted,
    // resized or rebuilt below. The buffer has room for the largest chord; the first copy covers a
    // one-head note, and chord heads are appended one at a time.
    alignas (8) uint8_t bytes[CRawNote::kFixedLength + 16 * CRawNote::kMaxHeads];
    std::memcpy (bytes, note->Bytes(), sizeof (CNote));
    auto* g = reinterpret_cast<CNote*> (bytes);
    g->SetValueFlag (CRawHead::kGrace, true);
    g->SetNumDots (0);
    g->SetNumMarks (0);
    g->m_shapeByte = (uint8_t) (IsAppoggiatura() ? (g->m_shapeByte | CRawNote::kHideSlash)
                                                 : (g->m_shapeByte & ~CRawNote::kHideSlash));
    const int D = (int) note->GetDuration();
    const int nClock = note->GetClock();
    bool whole = false;
    int moved = 0;
    if (note->GetNumParts() == 1)
    {
        g->m_flags &= (uint8_t) ~CBarItem::kSelected;
        g->GetHead (0)->SetSelected (false);
        g->m_length = (int16_t) sizeof (CNote);
        whole = true;
        auto* prev = static_cast<CRawNote*> (tb->FindPrevNote (note->GetItemSV(), note->GetSlot(), nullptr));
        int latestEnd = -0x7fffffff;
        if (prev != nullptr)
            for (int p = 0; p < prev->GetNumParts(); ++p)
                latestEnd = std::max (latestEnd, prev->GetPartEndClock (p));
        // A previous note that ends no more than 15 clocks before this one takes over its time. If
        // it starts at 0 and ends at 230, and this note runs from 240 to 480, then 245 >= 240
        // holds and it gets the value for 480 clocks. After a wider gap, or with no previous note,
        // a rest takes the place.
        if (prev != nullptr && latestEnd + 15 >= nClock)
        {
            int index = 0, dots = 0;
            gDurationUtil.GetIndexAndDots ((int) note->GetEndClock() - prev->GetClock(), &index, &dots);
            prev->SetNoteIndex (index);
            prev->SetNumDots (dots);
            prev->RedoHeads();
            note->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        }
        else
            m_pCurItem = NoteToRest (tb, note);
    }
    else
    {
        g->m_numParts = 0;
        g->m_length = (int16_t) CRawNote::kFixedLength;
        // Heads are visited from the last down, so that deleting one leaves the indexes still to
        // come unchanged. The loop stops when the note itself is deleted, which happens once its
        // heads are gone.
        for (int p = note->GetNumParts() - 1; p >= 0 && ! note->IsDeleted(); --p)
        {
            CHead* h = note->GetHead (p);
            if (! h->IsSelected())
                continue;
            CHead copy = *h;
            copy.SetSelected (false);
            copy.scalePct = 0;
            std::memcpy (bytes + CRawNote::kFixedLength + 16 * g->m_numParts, &copy, 16);
            ++g->m_numParts;
            g->m_length = (int16_t) (g->m_length + 16);
            ++moved;
            note->DeletePart (tb, p);
        }
        // No head was selected, so the chord stays as it is and nothing is queued.
        if (g->m_numParts == 0)
            return;
        whole = note->IsDeleted();
        g->m_flags &= (uint8_t) ~CBarItem::kSelected;
    }
    g->m_scalePct = (uint8_t) m_pScore->m_engraver.gracePct;
    if (! IsAppoggiatura())
        g->SetNoteIndex (EIGHTH_NOTE_INDEX);
    const int d = g->m_numParts > 0 ? g->GetPartDuration (ALL_PARTS) : 0;
    const int gDuration = (int) g->GetDuration();
    // An appoggiatura takes its full duration, any other grace note at most half of what the
    // original lasted: with a grace duration of 240 and D = 240, h is 120.
    const int h = IsAppoggiatura() ? gDuration : std::min (gDuration, D / 2);
    g->SetValueFlag (CRawHead::kBeamed, false);

    if (whole)
    {
        m_bWholeNote = true;
        // With the hold flag set, neither the later notes nor the grace note's own timing are
        // touched.
        if (gFlags[kFlagHoldNoteValues] == 0)
        {
            if (IsAppoggiatura())
            {
                for (CScoreItem* it = m_pCurItem; tb->GetNextNoteRest (it, m_sv);)
                {
                    auto* later = static_cast<CRawHead*> (it);
                    if (! later->IsNote() || later->GetClock() <= nClock || later->HasSelection())
                        continue;
                    auto* ln = static_cast<CRawNote*> (later);
                    for (int p = 0; p < ln->GetNumParts(); ++p)
                    {
                        CHead* lh = ln->GetHead (p);
                        // With d = 240 a head of 480 clocks shrinks to 240, while one of 240 stops
                        // at 15. Without the floor, a shorter head would go negative and wrap in
                        // the unsigned field.
                        lh->clocks = (uint16_t) std::max (15, (int) lh->clocks - d);
                        lh->offsetTime = (int16_t) (lh->offsetTime + h);
                    }
                }
            }
            else
            {
                if (d > h)
                    for (int p = 0; p < g->m_numParts; ++p)
                        g->GetHead (p)->clocks = (uint16_t) h;
                // The note is now written at the end of its old time, while the offsets move back
                // by the same amount, so it still sounds where it did: clock 0 with D = 240
                // becomes clock 240 with offset -240.
                g->m_clock = (int16_t) (nClock + D);
                for (int p = 0; p < g->m_numParts; ++p)
                    g->GetHead (p)->offsetTime = (int16_t) (g->GetHead (p)->offsetTime - D);
            }
        }
    }
    else
    {
        m_bWholeNote = false;
        // Each head taken out frees 16 bytes, so two heads give -32. The record may have a new
        // address afterwards, hence the update of m_pCurItem.
        CScoreItem* shrunk = tb->ResizeItem (note, -16 * moved);
        if (shrunk == nullptr)
            ThrowMemError();
        m_pCurItem = shrunk;
        // The chord remains, so the grace heads sound h clocks ahead of it. A head that already
        // has an offset keeps it.
        if (! IsAppoggiatura())
            for (int p = 0; p < g->m_numParts; ++p)
                if (g->GetHead (p)->offsetTime == 0)
                    g->GetHead (p)->offsetTime = (int16_t) -h;
    }
    m_graceNotes.insert (m_graceNotes.end(), bytes, bytes + g->m_length);
    SetChanged (true);
}

void CGraceNoteTask::EndVoice()
{
    if (! m_bChanged)
        return;
    CTrkBar* const tb = m_pTrkBar;
    if (m_pLine != nullptr)
        AddLineRect (m_pLine);
    TItemSV sv = m_sv;
    bool first = true;
    // Records lie back to back and each gives its own length. A length of zero would loop for ever
    // and one past the end would read outside the buffer, so both end the walk.
    for (size_t at = 0; at + sizeof (CBarItem) <= m_graceNotes.size();)
    {
        auto* rec = reinterpret_cast<CNote*> (m_graceNotes.data() + at);
        const int len = rec->m_length;
        if (len <= 0 || at + (size_t) len > m_graceNotes.size())
            break;
        // The place is the sounding time: clock 240 with offset -240 goes in at 0. A sum below
        // zero, as for a grace note ahead of the first beat, is raised to 0.
        const int clock = rec->m_clock + (rec->m_numParts > 0 ? rec->GetHead (0)->offsetTime : 0);
        // Gap filling and beaming below use the staff and voice of the first queued note, and fall
        // back on the walk's own if there is none.
        if (first)
            sv = { rec->GetStaff(), rec->GetVoice() };
        first = false;
        CScoreItem* room = tb->InsertRecord (std::max (0, clock), len, false);
        if (room == nullptr)
            ThrowMemError();
        std::memcpy ((void*) room, rec, (size_t) len);
        auto* note = static_cast<CNote*> (ConstructItem (NOTE_OBJ, room));
        if (note->GetVoice() == 0)
            note->SetStemUp (true);
        note->RedoHeads();
        at += (size_t) len;
    }
    tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
    if (! tb->FillGaps (ProgramLayoutContext (tb->m_pScore), sv, 0, false, true, 0x7fff))
        ThrowMemError();
    tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 3);
    if (gPrefs.m_bAutoSpace != 0 && m_pBar != nullptr)
    {
        m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true);
        if (m_pLine != nullptr)
            m_pLine->Respace (ProgramLayoutContext (m_pLine->m_pScore), true, false);
    }
    if (gFlags[kFlagKeepStems] != 0)
    {
        CAutoBeam beamer;
        beamer.Init (ProgramLayoutContext (m_pScore), tb, true, 0, false);
        beamer.BeamVoice (m_curTrack, sv, 0, 0x7fff);
    }
    // Without this the next voice would insert the same grace notes again.
    m_graceNotes.clear();
    SetChanged (false);
}
