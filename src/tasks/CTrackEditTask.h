#pragma once
#include "tasks/CCruise.h"
#include "tasks/CTrackSnapshot.h"

// Base of the edits that change the list of tracks or the track records themselves (insert,
// delete, instrument changes): undo and redo exchange the whole track and measure arrays
// kept by SaveTrackArrays, besides whatever the base task saved. Once the arrays are kept a
// track bar needs no copy of its own. Message thread only.
class CTrackEditTask : public CCruise
{
public:
    // Keeps the track and measure arrays (the first call counts); a copy that cannot be made
    // fails like any save (inside CScore::DoTask it throws the out-of-memory error).
    bool SaveTrackArrays();
    using CCruise::SaveTrkBar;
    bool SaveTrkBar (int track, int bar) override;
    void UndoRedo() override;
    void DiscardSaves() override;

protected:
    CTrackSnapshot m_tracksSaved;
};
