#include "tasks/CAddAccidentalTask.h"
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "audio/CTrackDevice.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "score/ScoreTypes.h"
#include "tasks/EditRequest.h"
#include "views/PageViewGlobals.h"

namespace
{
// Option held at the click locks the accidentals it sets.
bool OptionHeld() { return InputEditRequest().option; }

// Sets a head's accidental locked, so that it is forced.
void SetForced (const TRecordChain& chain, CRawNote* note, int part, int accidental, bool caution)
{
    note->SetHeadAccidental (chain, part, accidental, caution, true);
}
} // namespace

void CAddAccidentalTask::FollowChain (CRawNote* note, int part, CTrkBar* trkBar, int dir, int accidental, int pitch)
{
    struct TLink
    {
        CRawNote* note;
        int part;
        CTrkBar* bar;
    };
    // the whole chain is found first, while every head still has the pitch the ties know
    std::vector<TLink> chain { { note, part, trkBar } };
    for (int guard = 0; guard < 1 << 16; ++guard)
    {
        TLink& at = chain.back();
        int nextPart = at.part;
        CTrkBar* where = at.bar;
        CRawNote* next = dir < 0 ? at.bar->GetTiedNoteBefore (at.note, &nextPart, &where) : at.bar->GetTiedNoteAfter (at.note, &nextPart, &where);
        if (next == nullptr)
            break;
        chain.push_back ({ next, nextPart, where });
    }
    for (size_t k = 1; k < chain.size(); ++k)
    {
        const TLink& link = chain[k];
        if (! SaveTrkBar (link.bar))
            ThrowMemError();
        // the tie leaving the earlier head of the two carries the pitch
        const TLink& from = dir < 0 ? link : chain[k - 1];
        if (CTieType* tie = CTieType::From (from.bar->FindTieFrom (from.note, from.part, false)))
        {
            m_bAltered = m_bAltered || tie->GetPitch() != pitch;
            tie->SetPitch (pitch);
        }
        const CHead before = *link.note->GetHead (link.part);
        link.note->SetHeadAccidental (ChainOf (*link.bar), link.part, accidental, false, OptionHeld());
        m_bAltered = m_bAltered || std::memcmp (&before, link.note->GetHead (link.part), sizeof (CHead)) != 0;
        AddTrkBarRect (link.bar);
    }
}

void CAddAccidentalTask::DoItem()
{
    SetAutoDeselect (false);
    if (m_pCurItem == nullptr || (m_pCurItem->GetStatus() != NOTE_OBJ && m_pCurItem->GetStatus() != RAWNOTE_OBJ))
        return;
    auto* note = static_cast<CRawNote*> (m_pCurItem);
    // the note's own bars and those its ties reach are saved before anything changes; with
    // automatic spacing the whole system moves, and a system that overflows then wraps every
    // measure after it
    const int bar = m_pTrkBar->m_number;
    const bool saved = gPrefs.m_bAutoSpace != 0
                           ? SaveLine (m_curLine) && (gPrefs.m_bAutoWrap == 0 || SaveBars (bar, m_pScore->GetNumBars() - 1))
                           : SaveTrkBars (m_curTrack, bar, m_curTrack, bar + note->GetEndBar (ProgramPlace (*m_pTrkBar, gArtist)));
    if (! saved)
        ThrowMemError();
    SetChanged (true);
    const int e = m_cmd == kDeleteAccidental ? -1 : m_param;
    // a caution tool of the palette asks for the accidental in parentheses
    const bool caution = gToolState.m_bCautionAcci;
    // the first note of the selection is heard at its new pitch
    CSelect* sel = m_pScore->GetSelection();
    const bool audition = gPrefs.m_bDragNote != 0 && m_pTrack != nullptr && sel != nullptr
                          && sel->GetFirstSelectedItem (nullptr) == note;
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        CHead* h = note->GetHead (i);
        if (! h->IsSelected())
            continue;
        const int code = h->GetAccidental();
        const int oldPitch = h->pitch;
        h->Set (CHead::kCourtesy, false);
        if (code == e)
        {
            h->Set (CHead::kLockAcc, ! h->Has (CHead::kLockAcc));
            if (h->Has (CHead::kLockAcc))
                SetForced (ChainOf (*m_pTrkBar), note, i, e, caution);
            else
                note->SetHeadAccidental (ChainOf (*m_pTrkBar), i, e, caution, OptionHeld());
        }
        else if (e == 3 && code == 0)
        {
            if (h->Has (CHead::kShowAcc) && ! caution)
                note->SetHeadAccidental (ChainOf (*m_pTrkBar), i, -1, false, OptionHeld());
            else
                SetForced (ChainOf (*m_pTrkBar), note, i, 3, caution);
        }
        else
            note->SetHeadAccidental (ChainOf (*m_pTrkBar), i, e, caution, OptionHeld());
        h = note->GetHead (i);
        if (audition)
            CTrackDevice::PlayNote (*m_pTrack, h->pitch, h->onVelocity, note->GetVoice(), true);
        if (e == code)
            continue;
        if (InputEditRequest().command)
        {
            for (CScoreItem* it = note; m_pTrkBar->GetNextNote (it, { note->GetStaff(), note->GetVoice() });)
            {
                auto* later = static_cast<CRawNote*> (it);
                if (later->GetClock() <= note->GetClock())
                    continue;
                for (int j = 0; j < later->GetNumParts(); ++j)
                {
                    const CHead before = *later->GetHead (j);
                    if (before.sPos == h->sPos && before.GetStaff() == h->GetStaff())
                    {
                        later->SetHeadAccidental (ChainOf (*m_pTrkBar), j, e, false, OptionHeld());
                        m_bAltered = m_bAltered || std::memcmp (&before, later->GetHead (j), sizeof (CHead)) != 0;
                    }
                }
            }
        }
        // the chain is found by the pitch the heads had
        const int newPitch = h->pitch;
        h->pitch = (uint8_t) oldPitch;
        FollowChain (note, i, m_pTrkBar, -1, e, newPitch);
        FollowChain (note, i, m_pTrkBar, +1, e, newPitch);
        if (CTieType* tie = CTieType::From (m_pTrkBar->FindTieFrom (note, i, false)))
            tie->SetPitch (newPitch);
        note->GetHead (i)->pitch = (uint8_t) newPitch;
    }
    // the chain was walked with the old pitch back in place: the bar's pass runs once more
    m_pTrkBar->RedoAccidentals();
}

void CAddAccidentalTask::EndVoice()
{
    if (! m_bChanged)
        return;
    SetChanged (false);
    if (gPrefs.m_bAutoSpace != 0 && ! m_pScore->RespaceBar (ProgramLayoutContext (m_pScore), m_curBar))
        ThrowMemError();
}
