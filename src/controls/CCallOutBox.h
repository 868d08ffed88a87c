#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A call-out bubble around a content component, pointing at a screen area, titled in a bar
// behind the top strip of the content (contents leave that strip unpainted). Return ends its modal run with 1, Escape with -1; a press outside, made
// after the box opened, brings it to the front and, with m_bCloseOnOutsideClick, ends the run
// with -1 at the next timer tick. Keys the content leaves go no further. Other input attempts (the window system's moves and raises
// of the main window) leave it open.
class CCallOutBox : public juce::CallOutBox
{
public:
    static constexpr int kTitleHeight = 20;

    CCallOutBox (juce::Component& content, juce::Rectangle<int> area, juce::Component* parent, const juce::String& title);
    ~CCallOutBox() override;

    // The modal run, through the modal seam (tests answer for the person); its result.
    int Run();

    bool keyPressed (const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;
    void paint (juce::Graphics& g) override;

    bool m_bCloseOnOutsideClick = true;

private:
    // The 250 ms tick that ends a run after a press outside.
    struct CTick : public juce::Timer
    {
        explicit CTick (CCallOutBox& box) : m_box (box) {}
        void timerCallback() override { m_box.Tick(); }
        CCallOutBox& m_box;
    };
    void Tick();
    bool IsPressOutside() const;
    juce::Component& m_content;
    int m_pressesAtOpen; // the desktop's press count when the box opened
    bool m_bOutsidePress = false;
    CTick m_tick { *this };
};
