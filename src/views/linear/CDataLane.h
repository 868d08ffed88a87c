#pragma once
#include "views/linear/CGraphicLane.h"

// The lane of velocities, controllers and the other data under the note lane. It shows the
// measures and the grid; drawing and editing data in it come with its own work.
class CDataLane : public CGraphicLane
{
public:
    using CGraphicLane::CGraphicLane;
    bool IsDataLane() const override { return true; }
    void DrawBackground (juce::Graphics& g) override;
};
