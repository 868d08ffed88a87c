#pragma once
#include "tasks/CReverseTask.h"

// "Reverse Pitches": the selected notes of a voice keep their rhythm and take the selected
// pitches of their mirror note (the last note's for the first, and so on).
class CReversePitchTask : public CReverseTask
{
public:
    void ReverseNotes() override;
};
