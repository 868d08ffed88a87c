#pragma once
#include "controls/CImageBtn.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

class CPane;

// The "Region" line of the range dialogs: "Measure" n "through" m and the end-of-score button.
// Message thread only.
class CRegionFields
{
public:
    // Adds the line at (x, y) of the dialog, showing first and last (1-based) of 1..numBars.
    void Create (CPane* dialog, int x, int y, int first, int last, int numBars);
    // The end-of-score button sets "through" to the last measure; true when it was that button.
    bool HandleClick (juce::Button* button);
    // False, with a beep and "through" raised to "Measure", when "through" lies below it.
    bool CheckOrder();
    int First() { return m_from.GetValue(); }
    int Last() { return m_to.GetValue(); }

    CLabel m_measureLabel, m_throughLabel;
    CNumeric m_from, m_to;
    CImageBtn m_endBtn;
    int m_numBars = 1;
};
