/*
 * Collects the selected notes of one voice as byte copies, marks the originals deleted and hands
 * the lists to ReverseNotes at the voice's end. Both lists run in parallel and are emptied between
 * voices, so notes of different voices never mix.
 */
#include "tasks/CReverseTask.h"
#include "app/TError.h"
#include "items/CRawNote.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "commands/CurrentRecords.h"

void CReverseTask::Execute()
{
    Clear();
    m_bVoiceMajor = true;
    CCruise::Execute();
}

void CReverseTask::CruiseVoiceTrack()
{
    CCruise::CruiseVoiceTrack();
    if (! m_noteCopies.empty())
        ReverseNotes();
    Clear();
}

void CReverseTask::DoItem()
{
    CRawNote* item = CurrentNoteMarkingSpanners();
    if (item == nullptr)
        return;
    // The slur ending here is marked for repair because its end note is about to be replaced.
    if (CBarItem* slur = m_pTrkBar->FindSpannerEndingAt (item, SLUR_OBJ, false))
        slur->SetRepairMark (true);
    const uint8_t* bytes = item->Bytes();
    m_noteCopies.emplace_back (bytes, bytes + item->GetLength());
    m_noteTrkBars.push_back (m_pTrkBar);
    item->m_flags |= CBarItem::kDeleted;
    SetChanged (true);
}

CRawNote* CReverseTask::Insert (CTrkBar* tb, const CRawNote* record)
{
    auto* placed = static_cast<CRawNote*> (tb->InsertItem (record, false));
    if (placed == nullptr)
        throw kErrOutOfMemory;
    return placed;
}

void CReverseTask::Clear()
{
    m_noteCopies.clear();
    m_noteTrkBars.clear();
}
