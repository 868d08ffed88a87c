#pragma once
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CSectionPane.h"

class CScore;

// The score's time-code record as the Time Code page edits it.
struct TTimeCodeSettings
{
    uint8_t pos = 0;      // 0 nowhere, 1 above every measure, 2 above every system
    uint8_t atEnd = 0;
    uint8_t type = 0;
    uint8_t hideFirst = 0;
    uint8_t centerText = 0;
    uint8_t drawGrid = 0;
    uint8_t drawTempo = 0;
    int32_t videoAtTime = 0;   // ms
    int32_t videoFromTime = 0; // ms
    int16_t frames = 1;        // frame-rate index 0..4
    int32_t start = 0;         // ms

    static TTimeCodeSettings Read (const CScore& s);
    void Write (CScore& s) const;
};

// The Time Code page of the Score tab: where time codes show, the frame rate, the start time
// and the video offsets of the active score. Its clicks and edits come through the Score
// tab; while it is visible the page view shows the time code's drag handles.
class CTimeCodeView : public CSectionPane
{
public:
    // Its controls report to listener (the Score tab).
    explicit CTimeCodeView (CPane* listener);
    void Refresh();
    void OnButton (juce::Button* button);
    void OnEdit (juce::Label* field);
    void visibilityChanged() override;
    // Frames in a second of a frame-rate index (the frames field's range is 0..this - 1).
    static int FramesPerSecond (int frames);

    static TTimeCodeSettings sSettings; // the working copy, one for the whole program

    CGroupBox m_displayGroup, m_rateGroup, m_startGroup;
    CRadioBtn m_posBtns[3];
    CCheckBox m_atEndBox, m_hideFirstBox, m_gridBox, m_tempoBox, m_centerBox;
    CButton m_fontBtn;
    CRadioBtn m_rateBtns[5];
    CLabel m_partLabels[4];
    CNumeric m_partNums[4];
    CLabel m_videoLabels[2], m_videoUnits[2];
    CNumeric m_videoNums[2];

private:
    void ShowStart();
    void ShowRadios();
    void Store();
};
