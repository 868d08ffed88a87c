/*
 * Takes the key at the cursor as the starting choice, lets the user change it and hands the range,
 * colour and courtesy flag to the task on Done. The static settings and m_bCourtesy hold the
 * state, and the buttons only mirror it: a click changes a value, then ShowSettings sets all
 * toggles again. The statics change at the click, not at Done, so they keep their new values after
 * Cancel.
 */
#include "dialogs/CKeySigDlg.h"
#include "dialogs/CColorPicker.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "controls/CTheme.h"
#include "dialogs/CChooseKeyDlg.h"
#include "items/CKeySig.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "tasks/CKeySigTask.h"

int CKeySigDlg::s_key = 0;
bool CKeySigDlg::s_atonal = false;
int CKeySigDlg::s_cancelType = 2;
bool CKeySigDlg::s_beforeBar = false;
bool CKeySigDlg::s_warning = true;
bool CKeySigDlg::s_opaque = false;
bool CKeySigDlg::s_allStaves = true;
bool CKeySigDlg::s_transpose = false;
bool CKeySigDlg::s_up = true;
bool CKeySigDlg::s_changeAll = false;

namespace
{
constexpr int kKeySigNoKeyCode = 8;
}

// These values repeat the initialisers above; change both together.
void CKeySigDlg::ResetSettings()
{
    s_key = 0;
    s_atonal = false;
    s_cancelType = 2;
    s_beforeBar = false;
    s_warning = true;
    s_opaque = false;
    s_allStaves = true;
    s_transpose = false;
    s_up = true;
    s_changeAll = false;
}

CKeySigDlg::CKeySigDlg (CScore* score, CKeySigTask* task) : CDialog ({}), m_pScore (score), m_pTask (task) {}

int CKeySigDlg::CurrentCode() const
{
    if (s_atonal)
        return kKeySigNoKeyCode;
    // Code 8 is taken by "no key", so key indices above 7 move up by one: index 7 stays code 7,
    // index 8 becomes 9 and index 14 becomes 15.
    return s_key > 7 ? s_key + 1 : s_key;
}

void CKeySigDlg::SetCode (int code)
{
    // A code outside 0 to 15 leaves the key, the picture and the button as they were.
    if (code < 0 || code > 15)
        return;
    s_atonal = code == kKeySigNoKeyCode;
    // The reverse of CurrentCode: code 7 gives index 7, code 9 gives index 8 and code 15 gives
    // index 14. "No key" stores index 0 and is told apart from a real index 0 by s_atonal alone.
    s_key = code == kKeySigNoKeyCode ? 0 : code < 9 ? code : code - 1;
    m_picture.SetKey (code);
    m_keyBtn.setButtonText (GetKeyName (code));
}

void CKeySigDlg::CreateControls()
{
    // the key in force at the cursor, or the signature the cursor's measure holds
    const TScoreCursor* c = m_pScore->ValidateCurrent();
    // The staff's colour is only the starting value; a signature found in the measure replaces it
    // below.
    if (c->m_pStaff != nullptr)
        m_colour = c->m_pStaff->m_keySigColor;
    if (CTrkBar* tb = c->m_pTrkBar)
    {
        int clef = 0, key = 0;
        CKeySig* found = nullptr;
        // The key in force is read first, so s_key and s_atonal have values even when the measure
        // holds no signature of its own.
        tb->FindClefAndKey (0, 0, &clef, &key, nullptr);
        s_key = key;
        s_atonal = tb->m_bAtonal != 0;
        // The loop has no early exit: when the measure holds several signatures, the last one not
        // deleted supplies the settings.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, KEYSIG_OBJ);)
            if (! it->IsDeleted())
                found = static_cast<CKeySig*> (it);
        if (found != nullptr)
        {
            s_key = found->m_concertKey;
            s_cancelType = found->GetCancelType();
            m_bCourtesy = found->IsCourtesy();
            s_opaque = found->IsOpaque();
            // The colour arrives one higher than the index used here, and a 0 stays 0 instead of
            // becoming -1. Done adds the 1 again, so index 3 goes to the task as 4.
            m_colour = std::max (0, found->ColourWith (gPrefs.m_voiceColors) - 1);
            s_atonal = found->m_atonal != 0;
        }
    }
    // These two language settings get a dialog 60 pixels wider; the control positions stay the
    // same.
    const bool wide = gPrefs.m_language == 1 || gPrefs.m_language == 8;
    SetDialogSize (wide ? 450 : 390, 420);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    const int n = m_pScore->GetNumBars();

    AddGroupBox (&m_regionBox, { 10, 10, 270, 60 }, true, TRANS ("Region"));
    m_region.Create (this, 20, 34, m_pTask->m_first, m_pTask->m_last, n, m_pScore);

    AddGroupBox (&m_keyBox, { 10, 80, 370, 170 }, true, TRANS ("New Key"));
    AddButton (&m_allStaves, this, { 20, 104, 150, 18 }, false, TRANS ("All staves"));
    AddButton (&m_transpose, this, { 20, 128, 150, 18 }, false, TRANS ("Transpose"));
    AddButton (&m_up, this, { 40, 150, 120, 18 }, false, TRANS ("Up"));
    AddButton (&m_down, this, { 40, 172, 120, 18 }, false, TRANS ("Down"));
    m_picture.m_spaceSize = 10;
    AddChildAt (&m_picture, 210, 98, 130, 90);
    m_picture.SetKey (CurrentCode());
    AddButton (&m_keyBtn, this, { 180, 194, 190, 22 }, true, GetKeyName (CurrentCode()));
    AddButton (&m_changeAll, this, { 20, 224, 300, 18 }, false, TRANS ("Change all to this key signature"));

    AddGroupBox (&m_prevBox, { 10, 260, 370, 80 }, true, TRANS ("Previous Key"));
    const char* cancels[3] = { "None", "All", "Only changed" };
    for (int i = 0; i < 3; ++i)
        AddButton (&m_cancel[i], this, { 20 + 110 * i, 284, 105, 18 }, false, TRANS (cancels[i]));
    AddLabel (&m_showLabel, { 20, 310, 50, 18 }, true, TRANS ("Show") + ":", 1, &font);
    AddButton (&m_before, this, { 80, 310, 140, 18 }, false, TRANS ("Before bar line"));
    AddButton (&m_after, this, { 225, 310, 140, 18 }, false, TRANS ("After bar line"));

    AddGroupBox (&m_displayBox, { 10, 350, 370, 66 }, true, TRANS ("Display"));
    AddButton (&m_opaque, this, { 20, 370, 105, 18 }, false, TRANS ("Opaque"));
    AddButton (&m_warning, this, { 20, 392, 220, 18 }, false, TRANS ("Warning at system breaks"));
    AddButton (&m_courtesy, this, { 130, 370, 205, 18 }, false, TRANS ("Just courtesy at end of bar"));
    AddLabel (&m_colourLabel, { 250, 392, 50, 18 }, true, TRANS ("Color"), 1, &font);
    m_colourSwatch.m_colour = ClampColourIndex (m_colour);
    m_colourSwatch.m_pTarget = this;
    // under the courtesy box's row, whose words reach past the colour label
    AddChildAt (&m_colourSwatch, 342, 389, 26, 24);
    // The buttons were added without a state, so this must follow the last of them.
    ShowSettings();
    startTimer (100);
}

void CKeySigDlg::ShowSettings()
{
    // No notification is sent, so setting a toggle here does not come back as a click in
    // buttonClicked.
    const auto set = [] (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); };
    set (m_allStaves, s_allStaves);
    set (m_transpose, s_transpose);
    set (m_up, s_up);
    // Up and Down both come from s_up, as Before and After come from s_beforeBar, so exactly one
    // of each pair is on.
    set (m_down, ! s_up);
    set (m_changeAll, s_changeAll);
    for (int i = 0; i < 3; ++i)
        set (m_cancel[i], s_cancelType == i);
    set (m_before, s_beforeBar);
    set (m_after, ! s_beforeBar);
    set (m_opaque, s_opaque);
    set (m_warning, s_warning);
    set (m_courtesy, m_bCourtesy);
}

void CKeySigDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        // When the range check fails the dialog stays open, and nothing has been written to the
        // task yet.
        if (! m_region.CheckOrder())
            return;
        m_pTask->m_first = m_region.First();
        m_pTask->m_last = m_region.Last();
        m_colour = ClampColourIndex (m_colourSwatch.m_colour);
        m_pTask->m_colour = m_colour + 1;
        m_pTask->m_bCourtesy = m_bCourtesy;
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    // The region fields have buttons of their own; a click they handle ends here and touches no
    // key setting.
    if (m_region.HandleClick (button))
        return;
    if (button == &m_keyBtn)
    {
        const auto centre = m_keyBtn.getScreenBounds().getCentre();
        // The picker opens around the middle of the key button and starts from the current code;
        // its result passes through the range check in SetCode.
        SetCode (RunChooseKeyDlg (centre, CurrentCode()));
    }
    else if (button == &m_allStaves)
        s_allStaves = ! s_allStaves;
    else if (button == &m_transpose)
        s_transpose = ! s_transpose;
    else if (button == &m_up || button == &m_down)
        s_up = button == &m_up;
    else if (button == &m_changeAll)
        s_changeAll = ! s_changeAll;
    else if (button == &m_before || button == &m_after)
        s_beforeBar = button == &m_before;
    else if (button == &m_opaque)
        s_opaque = ! s_opaque;
    else if (button == &m_warning)
        s_warning = ! s_warning;
    else if (button == &m_courtesy)
        m_bCourtesy = ! m_bCourtesy;
    for (int i = 0; i < 3; ++i)
        if (button == &m_cancel[i])
            s_cancelType = i;
    // The new values come from the stored settings, not from the button's own toggle state, so
    // this call brings the two back in line. A click on a radio button that is already chosen
    // leaves it on.
    ShowSettings();
}
