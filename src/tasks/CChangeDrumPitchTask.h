#pragma once
#include "tasks/CCruise.h"

// "Change Note Pitch" from a percussion note's "Change pitch to" menu (13623): the selected
// heads of selected notes take the drum of pitch m_param (pitch, staff position, notehead) from
// the instrument's note names, else from the track's drum map. Notes of other tracks stay. Message thread only.
class CChangeDrumPitchTask : public CCruise
{
public:
    void DoItem() override;
    void EndVoice() override;
};
