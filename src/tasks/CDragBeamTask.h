#pragma once
#include "tasks/CDragTask.h"

class CBeam;

// Drags a beam on a page: its ends or the whole line (the beam's own DragBy). At the release
// the beam stores the dragged line, is rebuilt without being placed again, and the tuplet
// brackets of its voice within its range follow it (mirrored, or refitted when the beam
// changed side). Saves the track bars of the beam and of the bar before it.
class CDragBeamTask : public CDragTask
{
public:
    void StartDrag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

    CBeam* GetBeam() const { return m_pBeam; }

private:
    void MoveTuplets();

    bool m_bWasLeftUp = false;
    int m_oldStartSPos = 0, m_oldEndSPos = 0;
    int m_oldStartVOffset = 0, m_oldEndVOffset = 0;
    CBeam* m_pBeam = nullptr; // the rebuilt beam after the release
};
