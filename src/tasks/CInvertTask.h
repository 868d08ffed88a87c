#pragma once
#include "tasks/CCruise.h"

// "Invert Pitches": the selected heads mirrored around the staff position of
// gComposerSettings.pivot, keeping a shown sharp or flat as a semitone.
class CInvertTask : public CCruise
{
public:
    void DoItem() override;
    void EndVoice() override;
};
