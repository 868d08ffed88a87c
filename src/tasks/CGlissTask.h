#pragma once
#include "tasks/CCruise.h"

class CNote;
class CStaff;
class CTrkBar;

// "Add Glissando" (9590 straight, 9591 wavy): a glissando line from the first selected note
// to the last one (or, with one note selected, to the next note of its voice). Nothing is
// made without two notes. Message thread only.
class CGlissTask : public CCruise
{
public:
    void Execute() override;
    void DoItem() override;

    CNote* m_pFirstNote = nullptr;
    CNote* m_pLastNote = nullptr;
    CTrkBar* m_pFirstTrkBar = nullptr;
    CTrkBar* m_pLastTrkBar = nullptr;
    CStaff* m_pFirstStaff = nullptr;
};
