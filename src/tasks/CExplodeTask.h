#pragma once
#include "tasks/CInsertTrackTask.h"

// "Explode Track" (command 8963): copies the selected measures of one track into a group of
// staves (new tracks above or below it, or existing tracks) and leaves each staff its share of
// every chord's heads. Options come from CExplodeDlg (gExplodeOptions); undo and redo are the
// inserted tracks' (whole track and measure arrays). Message thread only.
class CExplodeTask : public CInsertTrackTask
{
public:
    bool DoDialog() override;
    void Execute() override;

    int m_source = 0;      // the exploded track
    int m_firstTarget = 0; // the group's first track

private:
    void ClearExistingTargets();
    void InsertTargetTracks();
    void Distribute();
    // The source's share (placement on the source itself): its first heads from the top.
    void KeepSourceShare();
    // Removes the heads of one note that staff k of n does not keep.
    void SplitChord (class CTrkBar* tb, class CNote* note, int k, int n, bool receivesExtras, bool keepFirstGroup);
    // Removes a head and, along its tie, the heads it is tied to in the copied measures.
    void RemoveTiedHeads (class CTrkBar* tb, class CRawNote* note, int part);
    bool IsCopied (int bar);
};
