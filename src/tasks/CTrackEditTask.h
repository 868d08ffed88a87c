#pragma once
#include "tasks/CCruise.h"

// Base of the edits that change the list of tracks or the track records themselves (insert,
// delete, instrument changes): they keep the whole track and measure arrays (SaveTracks),
// which undo and redo exchange besides whatever else was saved. Message thread only.
class CTrackEditTask : public CCruise
{
};
