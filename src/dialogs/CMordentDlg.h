#pragma once
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/TVoiceSound.h"
#include "tasks/TMarkEditInfo.h"

struct THitInfo;

// "Set Mordent/Turn": which figure a mordent or turn plays, whether it plays at all and from
// the lower note, the MIDI it sends, and whether the change reaches the track's or the
// score's marks of its kind. Edits a working copy of the task's TMarkEditInfo. Message thread.
class CMordentDlg : public CDialog
{
public:
    // The preview (index 0) or one of the figures (1-4) a click chooses.
    class CMordentBtn : public CButton
    {
    public:
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent&) override {}

        int32_t m_index = 0;
        TMarkEditInfo* m_pInfo = nullptr;
        CMordentDlg* m_owner = nullptr;
    };

    CMordentDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    // Chooses figure index (1-4) as a click on it does.
    void Choose (int index);
    bool IsMordent() const { return m_info.value2 != 0; }

    // The preview's glyph of a mark: the mordent's by lower note and play type, else the turn's.
    static int PreviewGlyph (const TMarkEditInfo& info);
    // Draws figure cell i (0 the preview's note) of a mordent or turn into area as a mask in
    // the current colour.
    static void DrawFigure (juce::Graphics& g, bool mordent, int cell, juce::Rectangle<float> area);

    TMarkEditInfo m_info {}; // value1 play type, value2 mordent, value4 lower, value5 no play
    int32_t m_scope = MARK_SCOPE_NONE;
    int32_t m_track = 0;
    int32_t m_voice = 0;
    TVoiceSound m_sound;
    CGroupBox m_playGroup, m_sendGroup;
    CMordentBtn m_btns[5];
    CLabel m_equals;
    CCheckBox m_playBox, m_lowerBox, m_trackBox, m_scoreBox;
    CLabel m_channelLabel, m_keySwitchLabel, m_programLabel, m_controllerLabel, m_valueLabel;
    CComboBox m_channelBox, m_keySwitchBox, m_programBox, m_controllerBox;
    CNumeric m_valueNum;
};

// Runs the dialog on info, pointing at the note of the mark when the page's hit met it (`hit`),
// else at the cursor; true on OK (info then holds the answers and the scope).
bool RunMordentDlg (CMordentDlg& dlg, TMarkEditInfo* info, const THitInfo& hit);
