#pragma once
#include "commands/TTrackRequest.h"
#include "tasks/CTrackEditTask.h"

// "Change Track's Instrument": gives one track, or one voice of it, a new output device,
// channel and sound-map entry with the names, clefs and articulation playback that come with
// it. Not run through CScore::DoTask: Run puts it on the main score's undo list and applies
// the change at once. Message thread only.
class CChangeTrackDeviceTask : public CTrackEditTask
{
public:
    // The only entry point; the task then belongs to the main score's undo list. Nothing
    // without a main score or for a track it does not have.
    static void Run (const TTrackRequest& request);
    // Saves the score's arrays, puts the task on the undo list and changes the track; false
    // (nothing changed, nothing pushed) when the arrays could not be saved.
    bool Apply (const TTrackRequest& request);
    void Finish();
    void UndoRedo() override;

    int m_track = 0;
};
