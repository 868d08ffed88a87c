#pragma once
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include "controls/CColorListener.h"
#include "commands/CurrentRecords.h"

class CScore;

// One mark of a measure, shown by the bar slider's menu and the track view's ruler.
struct TBarMark
{
    juce::String text;
    int32_t kind = 0; // 0 label or text, 1 first ending, 2 final ending, 3 begin repeat,
                      // 4 end repeat, 5 key signature, 6 meter
    int32_t bar = 0;
    int32_t clock = 0; // 0x7FFF: at the measure's end
    int32_t hitPoint = -1;
    double time = 0.0;
};

// Jumper names by subtype (untranslated).
extern const char* const gJumperNames[11];
extern uint8_t gBarMenuShown;

// Appends the marks of measure `bar` of gActiveScore; with bLabel a "Page %d Bar %d" label first.
void GetBarMarks (std::vector<TBarMark>& list, int bar, bool bLabel);
// The measure menu's entries: result id (measure + 1) and text, in menu order.
std::vector<std::pair<int, juce::String>> GetBarMenuItems();
// Builds and shows the measure menu through the modal seam; its result moves the cursor.
void ShowBarMenu();
// Moves the active score's cursor to measure r - 1 (slot 0); r <= 0 does nothing.
void ApplyBarMenuResult (int r);

// The main view's slider over the measures of the active score. Its value is a 0-based
// measure index; numbers of every few measures are painted under its track.
class CBarSlider : public juce::Slider, public CColorListener
{
public:
    CBarSlider();
    ~CBarSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTextFromValue (double value) override;
    void ThemeChanged() override { ColorsChanged(); }
    void ColorsChanged();

    // The measure numbers painted under the track for a score of numBars measures.
    static std::vector<int> GetNumberedBars (int numBars);
    // Font height of those numbers.
    static float GetNumberFontHeight (int numBars);

private:
    void FollowValue();
};
