#pragma once
#include "tasks/CTrackEditTask.h"

// "Remap Track Playback" (command 8962): the "Remap Playback" dialog moves tracks to other
// devices, channels and instruments; the whole score is kept before it opens and its Done
// writes the changes. The document layer's preset drop ("Change Track's Instrument") uses the
// same class as a plain undo record that saves what it changes itself. Undo and redo refresh
// the mixer routing and the current-track displays. Message thread only.
class CRemapSoundsTask : public CTrackEditTask
{
public:
    // Runs the dialog; true (the task stays) after Done, false after Cancel (nothing changed).
    bool DoDialog() override;
    // The walk changes nothing: the dialog has written the tracks.
    void Execute() override {}
    // Exchanges the saved copies, then re-routes every track's mixer bus and refreshes the
    // current-track displays.
    void UndoRedo() override;
};

// The task whose dialog is open (the dialog saves tracks and records new plug-ins through it).
extern CRemapSoundsTask* gRemapTask;
