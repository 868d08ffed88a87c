#pragma once
#include "controls/CImageBtn.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

class CPane;
class CScore;

// The "Region" line of the range dialogs: "Measure" n "through" m and the end-of-score button.
// The fields show and take the numbers printed on the page (a pickup is 0); the line hands out
// measure indexes. Message thread only.
class CRegionFields
{
public:
    // Adds the line at (x, y) of the dialog, showing the measures first and last (indexes) of
    // `score`'s numBars; without a score the fields count 1..numBars.
    void Create (CPane* dialog, int x, int y, int first, int last, int numBars, CScore* score);
    // The end-of-score button sets "through" to the last measure; true when it was that button.
    bool HandleClick (juce::Button* button);
    // False, with a beep and "through" raised to "Measure", when "through" lies below it.
    bool CheckOrder();
    // The measures (indexes) the fields name.
    int First() { return IndexOf (m_from.GetValue()); }
    int Last() { return IndexOf (m_to.GetValue()); }

    CLabel m_measureLabel, m_throughLabel;
    CNumeric m_from, m_to;
    CImageBtn m_endBtn;
    int m_numBars = 1;

private:
    int NumberOf (int index) const;
    int IndexOf (int number) const;
    CScore* m_pScore = nullptr;
};
