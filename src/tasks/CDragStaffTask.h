#pragma once
#include "tasks/CDragTask.h"

// Drags a staff's edge ("Drag Staff"): up and down it moves the staff (or, for a system's
// first staff, the system; for a lower sub-staff its distance to the one above), sideways it
// indents the system (left half) or shortens it from the right (right half), and on the
// staff's string label it moves the label. Command spreads the change to every later system,
// Option to the rest of the page. A bubble shows the staff's corner on the paper.
class CDragStaffTask : public CDragTask
{
public:
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

    // One vertical step of the dragged row: false when a limit refused it (nothing changed).
    bool MoveStaffVertically (TDragInfo* info);
    // The systems after this one take the step's change (see the class comment).
    void ApplyToSystems (TDragInfo* info, int staffChange, int systemChange);

    bool m_bLabel = false; // the press was on the staff's string label

private:
    // The staff's own distance above it: its stored value, or the default a zero stands for.
    int EffectiveStaffOffset (const class CStaff* st) const;
    int m_row = 0;
};
