/*
 * Starts and stops the heads of a note on the task's track. Both entry points go through
 * ForSoundingParts, so the same conditions choose the heads for starting and stopping. A stop is
 * either played at once or copied into a timer callback that checks the open scores again before
 * it plays.
 */
#include "tasks/NoteSounding.h"
#include <utility>
#include <vector>
#include <juce_events/juce_events.h>
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "tasks/CScoreTask.h"

namespace
{
// Calls fn with each chosen head and the note's voice; a part index outside the note's heads
// matches none, so nothing sounds.
template <typename Fn>
void ForSoundingParts (CTrack* track, CScoreItem* item, int part, Fn fn)
{
    if (item == nullptr || ! item->IsAnyNote() || gPrefs.m_bDragNote == 0 || track == nullptr || track->m_trackType == 4)
        return;
    auto* note = static_cast<CRawNote*> (item);
    for (int i = 0; i < note->GetNumParts(); ++i)
        if (part == -32767 || part == i)
            if (const CHead* h = note->GetHead (i))
                fn (*h, note->GetVoice());
}
} // namespace

void PlayNoteParts (CScoreTask& task, CScoreItem* item, int part)
{
    CTrack* track = task.m_pTrack;
    ForSoundingParts (track, item, part, [track] (const CHead& h, int voice) { track->PlayNote (h.pitch, h.onVelocity, voice, false); });
}

void StopNoteParts (CScoreTask& task, CScoreItem* item, int part, int delayMs)
{
    CTrack* track = task.m_pTrack;
    if (delayMs <= 0)
    {
        ForSoundingParts (track, item, part, [track] (const CHead& h, int voice) { track->PlayNote (h.pitch, 0, voice, false); });
        return;
    }
    // The task may be gone by then: keep the pitches, and the track only while its score is open.
    std::vector<std::pair<int, int>> notes;
    // Pitches and voices are copied now, so the callback needs neither the item nor its heads,
    // which may have changed by then.
    ForSoundingParts (track, item, part, [&notes] (const CHead& h, int voice) { notes.push_back ({ h.pitch, voice }); });
    CScore* score = task.GetScore();
    if (notes.empty() || score == nullptr)
        return;
    // Open scores are matched by main score, so a score that has one counts as open while its main
    // score is listed.
    CScore* owner = score->GetMainScore() != nullptr ? score->GetMainScore() : score;
    const int trackIndex = task.m_curTrack;
    // Everything is captured by value, as the locals are gone when the timer fires; owner is only
    // compared with the listed scores.
    juce::Timer::callAfterDelay (delayMs, [owner, score, trackIndex, notes] {
        for (int i = 0; i < gDocManager.GetNumScores(); ++i)
            if (gDocManager.GetScore (i) == owner)
            {
                // The track is looked up again by index, since it may have been removed during the
                // delay.
                if (CTrack* t = score->GetTrack (trackIndex))
                    for (auto [pitch, voice] : notes)
                        t->PlayNote (pitch, 0, voice, false);
                return;
            }
    });
}
