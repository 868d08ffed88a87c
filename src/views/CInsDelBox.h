#pragma once
#include "controls/CButton.h"

// The small plus or minus box (the page view's top left corner, the track list's header) that
// inserts a track through the instrument chooser or deletes the current track, on the press.
class CInsDelBox : public CButton
{
public:
    explicit CInsDelBox (bool insert) : m_bInsert (insert) { setTriggeredOnMouseDown (true); }
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    void clicked() override;

private:
    bool m_bInsert;
};
