/*
 * Moves a drum-map entry and the notes of its pitch to another voice as one undo step.
 * ChangeDrumVoice saves the track, changes the entry, selects the matching heads and runs the
 * inherited voice task on them. The entry's former voice stays in the task for UndoRedo.
 */
#include "tasks/CChangeDrumVoiceTask.h"
#include "app/CommandIds.h"
#include <utility>
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

void CChangeDrumVoiceTask::UndoRedo()
{
    CVoiceTask::UndoRedo();
    // The track is looked up again by number after the base class has run; no pointer to it is
    // kept between steps.
    if (CTrack* t = GetScore() != nullptr ? GetScore()->GetTrack (m_track) : nullptr)
        std::swap (t->m_drumParts[m_part].voice, m_otherVoice);
}

void ChangeDrumVoice (CTrack& t, int part, int voice)
{
    if (part < 0 || part >= CTrack::kNumDrumParts || t.m_pScore == nullptr || voice < 0 || voice > 7)
        return;
    CScore* score = t.m_pScore;
    const int track = t.m_number;
    // The task takes the old voice here, so it must be made before the entry is overwritten below.
    auto* task = new CChangeDrumVoiceTask (track, part, t.m_drumParts[part].voice);
    task->Begin (score, "Change Voice");
    task->SetCommand (kCmdVoiceFirst + voice, voice);
    task->SaveTrackRange (track, track);
    CSelect* sel = score->GetSelection();
    // Clears the old selection so that only heads of this pitch are selected when the task runs.
    if (sel != nullptr)
        sel->DeselectAll (gArtist);
    t.m_drumParts[part].voice = (int16_t) voice;
    const int pitch = t.m_drumParts[part].pitch;
    for (int b = 0; b < t.GetNumTrkBars(); ++b)
    {
        CTrkBar* tb = t.GetTrkBar (b);
        for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            // Heads are matched one by one, so other drums in the same chord are not selected.
            for (int p = 0; p < note->m_numParts; ++p)
                if (note->GetHead (p)->pitch == pitch)
                {
                    task->SaveTrkBar (track, b);
                    if (sel != nullptr)
                        sel->AddItem (note, p, tb, nullptr);
                }
        }
    }
    score->AddTask (task);
    task->Execute();
}
