#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CLabel.h"
#include "tasks/CFramePane.h"

class CGuitarFrame;
class CScore;
class CScoreTask;

// "Edit Chord": one chord frame edited in place by clicking on its large picture, with its
// own text, the first fret shown and the fewest frets drawn. With a task every change
// repaints the score. Message thread.
class CGuitarFrameDlg : public CDialog
{
public:
    CGuitarFrameDlg();
    void Init (CGuitarFrame* frame, CScoreTask* task);
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    CGuitarFrame* m_pFrame = nullptr;
    CScoreTask* m_pTask = nullptr;
    CCheckBox m_useText, m_alwaysShow;
    CEditBox m_text;
    CLabel m_fretLabel, m_fretsLabel;
    CComboBox m_startFret, m_minFrets;
    CFramePane m_pane;
    CLabel m_help[4];

private:
    void Changed (bool repaintPane);
};

// Runs "Edit Chord" on a frame pointing at its screen rectangle. With a score the frame lies
// in the cursor's track bar and Done leaves one undo step "Edit Chord"; without one (a chord
// library entry) there is no undo. Cancel puts every byte of the frame back. True for Done.
bool RunEditChordDlg (CScore* score, CGuitarFrame* frame, const juce::Rectangle<int>& screenRect);
