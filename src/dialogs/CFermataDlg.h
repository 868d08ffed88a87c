#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CFontCharBtn.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "score/TPlayback.h"

struct TMark;

// "Fermata Settings": whether the fermata pauses playback, for how long (tenths of a second)
// and its shape (normal, short, long). Done writes them into the mark it was set up with.
class CFermataDlg : public CDialog
{
public:
    // One of the three shape buttons; its id is the shape it stands for.
    class CSymbolPane : public CFontCharBtn
    {
    public:
        void mouseDown (const juce::MouseEvent& e) override;
        CFermataDlg* m_owner = nullptr;
        int m_id = 0;
    };

    CFermataDlg();

    // Builds the controls for mark (kept; written on Done). Run it modally afterwards titled
    // "Fermata Settings"; a result above 0 means OK.
    void Setup (TMark* mark);
    void buttonClicked (juce::Button* button) override;
    // Lights the button of shape (0-2) and puts out the others.
    void ChooseShape (int shape);

    TMark* m_pMark = nullptr;
    int m_shape = 0;
    TPlayback m_playback {};
    CCheckBox m_play;
    CLabel m_pauseLabel, m_unitsLabel, m_typeLabel;
    CNumeric m_pause;
    CSymbolPane m_shapes[3];
};
