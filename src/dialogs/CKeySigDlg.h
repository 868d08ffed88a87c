#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "dialogs/CPickColor.h"
#include "controls/CGroupBox.h"
#include "controls/CImageBtn.h"
#include "controls/CKSPane.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/CRegionFields.h"

class CKeySigTask;
class CScore;

// "Set Key Signature": the range, the new key (picked from pictures), whether it goes to all
// staves and transposes the music, how the previous key is cancelled and how the signature is
// shown. Its settings are kept for the run of the program. Message thread only.
class CKeySigDlg : public CDialog
{
public:
    // settings kept between runs
    static int s_key;          // key index
    static bool s_atonal;
    static int s_cancelType;   // 0 none, 1 all, 2 only changed
    static bool s_beforeBar;
    static bool s_warning;
    static bool s_opaque;
    static bool s_allStaves;
    static bool s_transpose;
    static bool s_up;
    // Shown and kept, read by no step of the task.
    static bool s_changeAll;
    // Back to the values the program starts with (tests).
    static void ResetSettings();

    CKeySigDlg (CScore* score, CKeySigTask* task);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    // The key choice code of the current key (8 no key).
    int CurrentCode() const;
    // Takes a code from the picker: the picture and the button follow.
    void SetCode (int code);

    CScore* m_pScore;
    CKeySigTask* m_pTask;
    bool m_bCourtesy = false;
    int m_colour = 0; // colour index
    CGroupBox m_regionBox, m_keyBox, m_prevBox, m_displayBox;
    CRegionFields m_region;
    CLabel m_showLabel, m_colourLabel;
    CCheckBox m_allStaves, m_transpose, m_changeAll, m_opaque, m_warning, m_courtesy;
    CRadioBtn m_up, m_down, m_cancel[3], m_before, m_after;
    CKSPane m_picture;
    CButton m_keyBtn;
    CPickColor m_colourSwatch;

private:
    void ShowSettings();
};
