#pragma once
#include "controls/CButton.h"

// A check box: a 13 x 13 box at (0, 1) with its text from x 16. The toggle state is the
// framework button's.
class CCheckBox : public CButton
{
public:
    CCheckBox() { setClickingTogglesState (true); }
    void paint (juce::Graphics& g) override;

protected:
    struct TColours
    {
        juce::Colour fillTop, fillBottom, frame, mark, shineTop, shineBottom;
    };
    TColours GetColours() const;
};

// A radio button drawn as a circle.
class CRadioBtn : public CCheckBox
{
public:
    void paint (juce::Graphics& g) override;
    virtual juce::Font GetFont();
};
