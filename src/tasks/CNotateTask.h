#pragma once
#include "tasks/CNoteToRawTask.h"

// "Transcribe" (9664): the selected notes become raw notes, then every raw note of the touched
// measures, staves and voices is notated again on a grid of m_resolution clocks.
class CNotateTask : public CNoteToRawTask
{
public:
    CNotateTask();
    void SetResolution (int clocks) { m_resolution = clocks; }
    void CruiseTracks() override;

    int m_resolution = 120;
};
