#pragma once
#include "tasks/CReverseTask.h"

// "Reverse Rhythms": the selected notes of a voice keep their pitches in order and take the
// note values (dots and tuplet ratio too) of their mirror note; the measures are re-timed.
class CReverseRhythmTask : public CReverseTask
{
public:
    void ReverseNotes() override;
};
