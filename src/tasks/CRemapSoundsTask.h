#pragma once
#include "tasks/CTrackEditTask.h"

// The undo step of a remap of track playback. The document layer's preset drop ("Change
// Track's Instrument") uses it as a plain undo record: it saves what it changes itself and
// relies on the refreshing after undo and redo here. The "Remap Playback" command's dialog
// is not part of this class yet, so that command still records (see CTaskFactory).
// Message thread only.
class CRemapSoundsTask : public CTrackEditTask
{
public:
    // Exchanges the saved copies, then re-routes every track's mixer bus and refreshes the
    // current-track displays.
    void UndoRedo() override;
};
