#pragma once
#include "controls/CFontCharBtn.h"

// The insert (pencil) tool's button: a press in its 8 x 8 lower right corner opens the
// insert menu at once and is not passed on.
class CPencilBtn : public CFontCharBtn
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
};
