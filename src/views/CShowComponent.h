#pragma once
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "platform/IMoviePlayer.h"

// The movie on screen: the player's current frame drawn in the component with its aspect kept
// and centred. A right click offers to hide or show the controls and the time pane.
class CShowComponent : public juce::Component
{
public:
    CShowComponent();
    ~CShowComponent() override;
    IMoviePlayer& GetPlayer() { return *m_player; }
    // Where the frame is drawn inside the component (empty without a frame).
    juce::Rectangle<int> GetFrameArea() const;
    // Asks the player for frames of the size shown (after a resize or a new movie).
    void FitFrame();
    void paint (juce::Graphics& g) override;
    void resized() override { FitFrame(); }
    void mouseDown (const juce::MouseEvent& e) override;

private:
    // the natural size placed in the component, aspect kept and centred
    juce::Rectangle<int> FitNaturalSize() const;
    std::unique_ptr<IMoviePlayer> m_player;
};
