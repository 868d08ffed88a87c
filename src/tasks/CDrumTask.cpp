/*
 * Applies one drum command to a note: it inserts grace notes before it, toggles the parentheses of
 * its first head, or adds a mark. DoItem chooses by m_cmd and leaves m_pCurItem on the note's
 * present record, since inserting or growing records can move it. Grace notes also need the
 * measure and system laid out again, which EndVoice does once for the voice instead of after each
 * note. Failed steps throw kErrOutOfMemory.
 */
#include "tasks/CDrumTask.h"
#include "app/CommandIds.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/ToolOptions.h"
#include "app/Flags.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "items/CAutoBeam.h"
#include "items/CNote.h"
#include "items/TMark.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreTypes.h"
#include "score/TVoiceRange.h"
#include "tasks/EditRequest.h"

namespace
{
constexpr int kGraceRecord = CRawNote::kFixedLength + 16; // one head, no marks
}

void CDrumTask::DoItem()
{
    if (m_pCurItem == nullptr || ! m_pCurItem->IsNote() || m_pTrkBar == nullptr)
        return;
    auto* note = static_cast<CNote*> (m_pCurItem);
    if (note->GetNumParts() == 0)
        return;
    if (m_cmd == kCmdDrumHeadMark)
    {
        SetUpdateAll (true);
        InsertGraceNotes();
        SetChanged (true);
        return;
    }
    if (m_cmd == kCmdDrumParentheses)
    {
        CHead* h = note->GetHead (0);
        h->Set (CHead::kParen, ! h->Has (CHead::kParen));
        SetChanged (true);
        return;
    }
    if (m_cmd < kCmdDrumMarkFirst || m_cmd > kCmdDrumMarkLast)
        return;
    // Depends on the numeric order of the command ids: everything up to kCmdDrumStickingRight
    // shares one type.
    const int type = m_cmd <= kCmdDrumStickingRight ? 250 : m_cmd == kCmdDrumArrow ? 50 : 51;
    alignas (8) uint8_t room[1024] {};
    auto* mark = reinterpret_cast<TMark*> (room);
    TVoiceRange ranges {};
    // True only when the staff has more than one voice in this measure.
    const bool voices = m_pTrkBar->GetVoiceRanges (m_curStaff, &ranges, false) > 1;
    note->InitMark (m_pScore->GetTrack (m_pTrkBar->m_track), mark, type, gToolExtra, voices, InputEditRequest());
    switch (m_cmd)
    {
        case kCmdDrumMarkFirst:
        case kCmdDrumPlus:
            mark->glyph.font = gDefaultMusicFont;
            mark->glyph.symbol = (uint16_t) (m_cmd == kCmdDrumMarkFirst ? 0xE83D : 0xE582);
            // Flipped when the stem points down, the reverse of the sticking letters below, which
            // flip when it points up.
            mark->SetFlag (TMark::kFlip, ! note->StemIsUp());
            break;
        case kCmdDrumStickingLeft:
        case kCmdDrumStickingRight:
            mark->glyph.font = gDefaultTextFont;
            // Holding Option makes the left command write R as well.
            mark->glyph.symbol = (uint16_t) (m_cmd == kCmdDrumStickingRight || gFlags[kFlagOption] != 0 ? 'R' : 'L');
            mark->SetFlag (TMark::kFlip, note->StemIsUp());
            break;
        default: mark->vOffset = 50; break;
    }
    CRawHead* grown = note->AddMark (*m_pTrkBar, mark);
    if (grown == nullptr)
        throw kErrOutOfMemory;
    // The note pointer must not be used from here on: the returned record takes its place.
    m_pCurItem = grown;
    AddItemRect (grown, m_pTrkBar);
    SetChanged (true);
}

void CDrumTask::InsertGraceNotes()
{
    // the pass respaces the whole system after the notes go in
    if (! SaveTrkBar (m_curTrack, m_curBar) || ! SaveLine (m_curLine))
        throw kErrOutOfMemory;
    auto* note = static_cast<CNote*> (m_pCurItem);
    note->DeSelect();
    // However large or small the setting, between one and eight grace notes are made.
    const int n = juce::jlimit (1, 8, (int) gGraceCount);
    // one record, copied from the note and its first head, for each grace note
    alignas (8) uint8_t rec[kGraceRecord] {};
    std::memcpy (rec, note->Bytes(), CRawNote::kFixedLength);
    std::memcpy (rec + CRawNote::kFixedLength, note->GetHead (0), 16);
    auto* g = reinterpret_cast<CNote*> (rec);
    g->m_length = (int16_t) kGraceRecord;
    g->m_numParts = 1;
    g->m_valueByte = 0;
    g->SetNoteIndex (4);
    g->SetValueFlag (CRawHead::kGrace, true);
    g->SetValueFlag (CRawHead::kBeamed, false);
    g->m_scalePct = 70;
    // The copied flags could carry the selection along, so it is taken off the record here and off
    // its head below.
    g->m_flags &= (uint8_t) ~CBarItem::kSelected;
    CHead* h = g->GetHead (0);
    h->SetHeadTypeBits (0);
    h->Set (CHead::kHidden | CHead::kSelected | CHead::kGlissIn | CHead::kGlissOut | CHead::kTieIn | CHead::kTieOut
                | CHead::kParen | CHead::kSlideIn | CHead::kSlideOut,
            false);
    h->SetDotVOffset (0);
    h->clocks = 60;
    h->offVelocity = h->onVelocity;
    // Taken now because note points into the records that the inserts below move; afterwards only
    // these values are used.
    const int slot = note->GetSlot(), clock = note->GetClock();
    const TItemSV sv = note->GetItemSV();
    CTrkBar* tb = m_pTrkBar;
    // the note's place among the notes of its stream: the records move as the block goes in
    int before = 0;
    for (CScoreItem* it = nullptr; tb->GetNextNote (it, sv) && it != note;)
        ++before;
    for (int k = 0; k < n; ++k)
    {
        // Three grace notes before slot 100 get slots 70, 80 and 90 and time offsets -90, -60 and
        // -30. Near the start of the measure the slots stop at 0, so several may share it until
        // EndVoice lays the measure out.
        g->m_slot = (int16_t) std::max (0, slot - 10 * (n - k));
        h->offsetTime = (int16_t) (-30 * (n - k));
        CScoreItem* room = tb->InsertRecord (clock, kGraceRecord, false);
        if (room == nullptr)
            throw kErrOutOfMemory;
        std::memcpy ((void*) room, rec, kGraceRecord);
        ConstructItem (NOTE_OBJ, room);
    }
    // A single grace note is left without a beam. The stem flag is forced on just for the beaming
    // and put back before the result is tested, so a failure does not leave it changed.
    if (n >= 2)
    {
        const uint8_t keep = gFlags[kFlagKeepStems];
        gFlags[kFlagKeepStems] = 1;
        CAutoBeam beamer;
        beamer.Init (ProgramLayoutContext (m_pScore), tb, true, 0, true);
        const bool ok = beamer.BeamVoice (m_curTrack, sv, clock, clock);
        gFlags[kFlagKeepStems] = keep;
        if (! ok)
            throw kErrOutOfMemory;
    }
    // the walk goes on from the note, now behind the new records of its stream
    int index = 0;
    // With two notes before it and three inserted, indices 2 to 4 are the new grace notes and
    // index 5 is the note. Grace notes that were there earlier are already counted in before.
    for (CScoreItem* it = nullptr; tb->GetNextNote (it, sv); ++index)
        if (index >= before && ! static_cast<CBarItem*> (it)->IsGrace())
        {
            m_pCurItem = it;
            return;
        }
    throw kErrOutOfMemory; // the note cannot be found again: the run undoes the task
}

void CDrumTask::EndVoice()
{
    if (m_cmd != kCmdDrumHeadMark || ! m_bChanged || m_pTrkBar == nullptr)
        return;
    // The beat chart is rebuilt before the system is respaced, and the track bar's slots are
    // redone last.
    if (m_pBar != nullptr && ! m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true))
        throw kErrOutOfMemory;
    if (m_pLine != nullptr)
        m_pLine->Respace (ProgramLayoutContext (m_pLine->m_pScore), true, false);
    m_pTrkBar->RedoSlots (-1, 0x7fff);
    AddTrkBarRect (m_pTrkBar);
    // With the flag cleared, EndVoice returns at once until another change sets it.
    SetChanged (false);
}
