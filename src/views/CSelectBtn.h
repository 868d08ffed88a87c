#pragma once
#include "controls/CFontCharBtn.h"

// The selection tool's button: a press in its 8 x 8 lower right corner opens the tool menu
// at once and is not passed on.
class CSelectBtn : public CFontCharBtn
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
};
