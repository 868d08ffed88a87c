#pragma once
#include "views/CBusComponent.h"

class CMixerView;

// The copy of a strip that follows the mouse during a Ctrl-drag, kept inside the block of
// track strips or of group strips.
class CBusOutline : public CBusComponent
{
public:
    class CConstrain : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool, bool, bool, bool) override;
        int m_minX = 0;
        int m_maxX = 0;
        CMixerView* m_view = nullptr;
    };

    ~CBusOutline() override;
    CConstrain m_constrain;
};

// The outline of the drag under way, else null.
extern CBusOutline* gBusOutline;
