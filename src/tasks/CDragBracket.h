#pragma once
#include "tasks/CDragTask.h"

// Drags a bracket or brace at a system's left edge ("Drag Bracket", "Drag Brace"): sideways it
// moves, never right of minus its width; its top end moves up or down to the next staff and its
// bottom end to the staff under the pointer, in every system. Sideways moves reach every later
// system with Command, the rest of the page with Option, else this system only.
class CDragBracket : public CDragTask
{
public:
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

private:
    // The systems a sideways move reaches (from this one).
    int SystemsReached() const;
    int m_level = 0;       // the bracket's slot in its staff
    int m_staff = 0;       // the staff the bracket starts at; follows its top end
    bool m_bTopEnd = true; // the press was on the upper half
};
