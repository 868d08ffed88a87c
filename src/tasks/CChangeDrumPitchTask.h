#pragma once
#include "tasks/CCruise.h"

// "Change Note Pitch" from a percussion note's "Change pitch to" menu (13623): the selected
// heads of selected notes take the drum of pitch m_param from the track's drum map (pitch,
// staff position, notehead). Notes of other tracks stay. Message thread only.
class CChangeDrumPitchTask : public CCruise
{
public:
    void DoItem() override;
    void EndVoice() override;
};
