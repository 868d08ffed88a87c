#pragma once
#include "controls/CButton.h"

// The "M" (mute) and "S" (solo) buttons of a mixer strip or a track row. With a drag group, a
// drag over the same kind of button in other rows clicks those whose state differs, so one
// stroke paints the state along the rows.
class CMuteBtn : public CButton
{
public:
    explicit CMuteBtn (bool isMute = true);
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    bool m_isMute;
    juce::Component* m_dragGroup = nullptr; // the rows scanned by drag painting; not owned
};
