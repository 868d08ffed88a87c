#pragma once
#include <cstdint>
#include <memory>
#include "controls/CPane.h"

// The time display in the middle of the transport bar: measure, beat, clock and page of
// the cursor (or the play position), or SMPTE time code; optionally tempo, meter and
// processor load. Its menu switches the display and opens the go-to dialogs; holding the
// small arrows beside "Page" flips pages. The transport's 20 ms tick calls Update.
// Message thread only.
class CTimePane : public CPane
{
public:
    // One field of the display.
    class CDigitPane : public CPane
    {
    public:
        enum Kind { kBar, kBeat, kClock, kPage, kTimeCode, kLoad, kTempo, kMeter };
        explicit CDigitPane (int kind) : m_kind (kind) { setInterceptsMouseClicks (true, false); }
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        // Sets the value (and the meter's denominator); repaints only on a change.
        void SetValue (int value, int second = 0);

        // The texts the field draws: the full-colour text and, for the bar, the faint pad zeros.
        juce::String GetText() const;
        juce::String GetFaintZeros() const;

        int m_kind;
        int32_t m_value = 0;
        int32_t m_value2 = 4;
    };

    static constexpr int kFlipMs = 250; // a held page arrow flips at most one page per this time

    CTimePane();
    ~CTimePane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    // One transport tick: page flipping, following playback, the fields' values.
    void Update();
    void ShowMenu();
    // A result of the time display menu (1 measure display, 2 SMPTE display, 3 tempo and
    // meter, 4 go to bar, 5 go to page).
    void MenuResult (int result);
    void ShowMeasureDisplay (bool measure);
    void ShowTempoMeter (bool show);

    // Holds (1 previous, 2 next) or releases (0) a page arrow, as the mouse does.
    void HoldPageArrow (int arrow) { m_heldArrow = arrow; }

    CDigitPane& Field (int kind) { return *m_fields[(size_t) kind]; }

private:
    std::unique_ptr<CDigitPane> m_fields[8];
    int32_t m_lastBar = -1, m_lastBeat = -1, m_lastClock = -1;
    bool m_bHover = false;
    int m_heldArrow = 0;              // 0 none, 1 previous page, 2 next page
    juce::Rectangle<int> m_arrows[2]; // previous, next; set when drawn
    int64_t m_nextFlipMs = 0;
};
