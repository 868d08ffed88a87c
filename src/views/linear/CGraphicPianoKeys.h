#pragma once
#include "controls/CPane.h"

class CGraphicViewContainer;

// The keyboard column beside the piano roll: 128 keys at the roll's row height, scrolled with
// it. A press sounds the key under it and a drag over the keys sounds each key it reaches once
// (velocity 100); the release silences the last one. A double click selects the key's notes
// in the current track.
class CGraphicPianoKeys : public CPane
{
public:
    explicit CGraphicPianoKeys (CGraphicViewContainer* container) : m_container (container) {}
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // Selects every head of the pitch in the current track; without extend the selection is replaced.
    void SelectKeyNotes (int key, bool extend);
    // The key under a y of the column (scroll included), -1 outside 0..127.
    int KeyAtY (int y) const;

    int m_hoverKey = -1;
    int m_soundingKey = -1;
    CGraphicViewContainer* m_container;

private:
    void Sound (int key, bool on);
    int KeyHeight() const;
};
