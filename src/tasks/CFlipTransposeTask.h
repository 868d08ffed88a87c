#pragma once
#include "tasks/CCruise.h"

// "Show Tracks Transposed" (13619, the transport's button): the whole score between concert
// pitch and the written pitch of its transposing instruments.
class CFlipTransposeTask : public CCruise
{
public:
    void Execute() override;
    void UndoRedo() override;
};
