/*
 * Changes a track's device or instrument as one undo step and lays the score out again. Run makes
 * the task and throws it away if Apply cannot save its copies. Apply makes the change and calls
 * Finish, which recalculates names, articulations and pages and then updates the current position.
 * UndoRedo also brings the track's setup and the audio routing into line with the restored track.
 */
#include "tasks/CChangeTrackDeviceTask.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/AppGlobals.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "score/CScore.h"
#include "score/CTrack.h"

void CChangeTrackDeviceTask::Run (const TTrackRequest& request)
{
    CScore* score = gMainScore;
    if (score == nullptr || score->GetTrack (request.track) == nullptr)
        return;
    auto* task = new CChangeTrackDeviceTask();
    task->Begin (score, "Change Track's Instrument");
    if (! task->Apply (request))
    {
        // no snapshot, no change and no step
        if (score->GetCurrentTask() == task)
            score->SetCurrentTask (nullptr);
        delete task;
    }
}

bool CChangeTrackDeviceTask::Apply (const TTrackRequest& request)
{
    CScore* score = m_pScore;
    m_track = request.track;
    // the track record itself changes (device, names, clefs): the whole arrays are kept
    if (! SaveTracks() || ! SavePages() || ! SaveLines())
        return false;
    SetUpdateAll (true);
    m_bUpdateLinear = true;
    // From here the score holds the task, so no later step may return false: Run would delete a
    // task that is still in use.
    score->AddTask (this);

    const bool transposed = score->m_bTransposed;
    // Transposition is taken off while the old instrument is still set and put back once the new
    // one is in place. Removing it after the change would work with the wrong instrument.
    if (transposed)
        score->SetTrackTransposed (ProgramLayoutContext (score), m_track, false);
    CTrack* track = score->GetTrack (m_track);
    if (request.changeDevice != 0)
    {
        CTrackDevice::ChangeDevice (*track, request.device, request.libraryIndex, request.channel, request.voice);
        // a plug-in made for this change leaves the audio graph with the task's saved copies
        if (track->GetInstrumentId() != -1 && request.device >= 2000 && request.device < 3000)
            AddOrphanNode (track->GetInstrumentId());
    }
    else
        track->SetLibraryIndex (request.voice, request.libraryIndex);
    // Runs in both cases: after a change of device, and when only the library index of the voice
    // was set.
    CTrackDevice::SetVoiceInstrument (*track, request.device, request.voice, request.number, request.optionB != 0, request.optionA != 0);
    track->SetDefaultTunings();
    if (transposed)
        score->SetTrackTransposed (ProgramLayoutContext (score), m_track, true);
    Finish();
    return true;
}

void CChangeTrackDeviceTask::Finish()
{
    CScore* score = m_pScore;
    score->RecalcNameOffsets (ProgramLayoutContext (score), true);
    score->Recalc (ProgramLayoutContext (score));
    score->ApplyTrackArticulations (m_track, true, this);
    const CTrack* track = score->GetTrack (m_track);
    // A single track with one staff has no left edge; a second track, or a single track with two
    // staves, turns it on.
    score->m_bLeftEdge = score->GetNumTracks() > 1 || (track != nullptr && track->GetNumStaves() != 1);
    score->FormatPages (ProgramLayoutContext (score), true, false, nullptr);
    // also takes the track's device, channel and patch as the current instrument
    gDocManager.SetCurrentPosition (true, -1, -1, -1);
    Update();
}

void CChangeTrackDeviceTask::UndoRedo()
{
    CTrackEditTask::UndoRedo();
    if (m_pScore == nullptr)
        return;
    // Setup is sent only to a track without an instrument id of its own, and after the base class
    // has restored it; the routing is rebuilt in either case.
    if (CTrack* t = m_pScore->GetTrack (m_curTrack); t != nullptr && t->GetInstrumentId() == -1)
        t->SendSetup();
    gDocManager.RebuildTrackRouting();
}
