#pragma once
#include "tasks/CScoreTask.h"

// The undo step "Edit Track" of the track inspector: it snapshots the track records, the
// measures and the layout when it is made and puts itself on the main score's undo list at
// once; the inspector then writes the track directly. Undo and redo show the restored track in the inspector. Message thread only.
class CTrackInfoTask : public CScoreTask
{
public:
    CTrackInfoTask();
    ~CTrackInfoTask() override;
    void UndoRedo() override;

    // Makes the step and pushes it on the main score's undo list; null (no step) without a
    // main score or when the snapshot failed.
    static CTrackInfoTask* Push();
};

// An "Edit Track" step for an edit of the current track; with saveBars it also snapshots the
// track bars the edit changes: every measure of the track and of its tablature companion
// (drumPart -1), or the measures holding notes of that drum-map entry's pitch (0..47).
CTrackInfoTask* BeginTrackEdit (bool saveBars, int drumPart);
