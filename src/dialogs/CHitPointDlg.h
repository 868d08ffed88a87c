#pragma once
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

// "Edit Hit Point": the title and the time code (hours, minutes, seconds, frames) of one video
// hit point. Done ends it with 1, Cancel with 0. Message thread.
class CHitPointDlg : public CDialog
{
public:
    CHitPointDlg();

    void CreateControls() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    CLabel m_titleLabel, m_timeLabel;
    CEditBox m_title;
    CNumeric m_fields[4]; // hours 0-99, minutes 0-59, seconds 0-59, frames 0-29
};

// A time in milliseconds as hours, minutes, seconds and frames at a score's time-code rate
// (0 23.976, 1 24, 2 25, 3 29.97 drop frame, 4 and above 30). ms >= 0.
void SplitTimeCode (int ms, int rate, int* hours, int* minutes, int* seconds, int* frames);

// Edits hit point `index` of the main score at `pt` (screen pixels x, y): on Done the title and
// time are stored as an undoable "Edit Hit Point". An index at or past the end appends a new
// hit point; a negative one stores nothing. Nothing without a main score.
void RunEditHitPointDlg (int index, const int* pt);
