#pragma once
#include "tasks/CCruise.h"

// "Set Note Head": a head shape from the Note Heads palette (13615, m_param the tool), fret
// numbers on tablature and drum pitches on percussion tracks; rhythmic slashes with (13616)
// and without a stem (13617). The heads stay selected.
class CNoteHeadTask : public CCruise
{
public:
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;
};
