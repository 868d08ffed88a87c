#pragma once
#include "controls/CButton.h"

// The small plus or minus box at the page view's top left corner that inserts or deletes
// a track.
class CInsDelBox : public CButton
{
public:
    explicit CInsDelBox (bool insert) : m_bInsert (insert) {}
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    bool IsInsert() const { return m_bInsert; }

private:
    bool m_bInsert;
};
