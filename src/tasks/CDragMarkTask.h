#pragma once
#include <cstdint>
#include "tasks/CDragTask.h"

struct TMark;

// Drags one mark of a note or rest: the whole mark (both directions; past the note it changes
// side), a trill's sign, wavy-line section or end, an arpeggio's top or bottom end and arrow,
// or a jazz mark's start or end point. What the press grabbed is fixed at the press. The
// item's own drag steps are not called.
class CDragMarkTask : public CDragTask
{
public:
    static constexpr int kWholeMark = -32767;
    static constexpr int kJazzEnd = 100;

    // Takes the mark of the hit part and decides what the press grabbed (m_mode).
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    // A trill end past the bar's end carries whole bars; an arpeggio moved sideways respaces.
    void EndDrag (TDragInfo* info) override;

    bool m_bTopEnd = true;      // an arpeggio's vertical drag moves its top end
    int16_t m_mode = 0;         // kWholeMark, 0 sign or start, 1 trill section, 2 trill end, kJazzEnd
    int m_noteX = 0;            // x of the note's slot, pixels
    TMark* m_pMark = nullptr;   // inside the dragged item's record

private:
    // Above-or-below rule of a mark dragged vertically; bKeepSide: the side change only
    // toggles the flip flag (trill signs).
    void DragSide (TDragInfo* info, bool bKeepSide);
};
