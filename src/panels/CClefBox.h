#pragma once
#include "controls/CButton.h"

// One of the track inspector's two clef buttons: the track's starting (m_bTransposed false) or
// transposed clef on a small staff; the inspector opens the clef chooser on a click.
class CClefBox : public CButton
{
public:
    void paint (juce::Graphics& g) override;
    bool m_bTransposed = false;
};
