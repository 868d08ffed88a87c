/*
 * Lets the user pick the figure a mordent or turn plays and the MIDI it sends. RunMordentDlg
 * copies the caller's record into m_info, builds the controls from it and runs the dialog pointing
 * at the mark's note or the cursor. The figure buttons and the Play and Lower boxes write into
 * m_info at once, and the buttons paint from that same record, while the combo boxes and the value
 * field are read when Done is clicked. The caller's record is written only after Done, so Cancel
 * drops the working copy.
 */
#include "dialogs/CMordentDlg.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/THitResult.h"

namespace
{
// One stretch of a figure: a pitch level held for some eighths. The eighths of each figure add up
// to 8, which DrawFigure relies on to fill its width exactly.
struct TMordentStep
{
    int level; // 1 the auxiliary above, 0 the main note, -1 the one below
    int eighths;
};

// What each figure plays (as the sequencer does), in eighths of the note.
const std::vector<TMordentStep>& MordentFigure (bool mordent, int cell)
{
    static const std::vector<TMordentStep> figures[6] = {
        { { 0, 1 }, { 1, 1 }, { 0, 6 } },
        { { 0, 1 }, { 1, 1 }, { 0, 1 }, { 1, 1 }, { 0, 4 } },
        { { 1, 2 }, { 0, 2 }, { -1, 2 }, { 0, 2 } },
        { { 0, 4 }, { 1, 1 }, { 0, 1 }, { -1, 1 }, { 0, 1 } },
        { { 0, 4 }, { 1, 1 }, { 0, 1 }, { -1, 2 } },
        { { 1, 1 }, { 0, 1 }, { -1, 1 }, { 0, 5 } },
    };
    // Cells count from 1 in both kinds: mordent cell 2 reads row 1, turn cell 1 reads row 2 and
    // turn cell 4 row 5. The clamp keeps the index inside the table.
    return figures[juce::jlimit (0, 5, mordent ? cell - 1 : cell + 1)];
}
} // namespace

CMordentDlg::CMordentDlg() : CDialog ({}) {}

void CMordentDlg::DrawFigure (juce::Graphics& g, bool mordent, int cell, juce::Rectangle<float> r)
{
    if (cell <= 0)
    {
        // the note the preview's mark stands on
        const float x = r.getX() + 22.0f, y = r.getBottom() - 12.0f;
        g.fillEllipse (x - 6.0f, y - 4.0f, 12.0f, 8.0f);
        g.fillRect (x + 4.5f, y - 26.0f, 1.5f, 26.0f);
        return;
    }
    const auto& figure = MordentFigure (mordent, cell);
    const float left = r.getX() + 4.0f, width = r.getWidth() - 8.0f, mid = r.getCentreY();
    float x = left;
    for (const TMordentStep& s : figure)
    {
        // In a 64 pixel cell width is 56, so one eighth takes 7 pixels and four take 28. Each bar
        // is drawn 2 pixels narrower to leave a gap, and level 1 lies 11 pixels higher because y
        // grows downwards.
        const float w = width * (float) s.eighths / 8.0f;
        g.fillRoundedRectangle (x + 1.0f, mid - (float) s.level * 11.0f - 3.0f, w - 2.0f, 6.0f, 2.0f);
        x += w;
    }
    // the main note's line
    g.fillRect (left, mid - 0.5f, width, 1.0f);
}

// The play type changes a mordent's glyph only: 0 gives one, any other value the second. For a
// turn value4 alone decides, so its four figures share two glyphs.
int CMordentDlg::PreviewGlyph (const TMarkEditInfo& info)
{
    const bool lower = info.value4 != 0;
    if (info.value2 == 0)
        return lower ? 0xE568 : 0xE567;
    const bool plain = info.value1 == 0;
    return lower ? (plain ? 0xE56D : 0xE5BD) : (plain ? 0xE56C : 0xE56E);
}

void CMordentDlg::CMordentBtn::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.fillRect (0, 0, w, h);
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, w, h, 2, juce::Colours::black, juce::Colours::white, true, true);
    if (m_pInfo == nullptr)
        return;
    const bool mordent = m_pInfo->value2 != 0;
    const juce::Rectangle<float> cell ((float) (w - 64) / 2.0f, 3.0f, 64.0f, 48.0f);
    g.setColour (juce::Colours::black);
    if (m_index >= 1)
    {
        // value1 counts from 0 and the buttons from 1, so a value1 of 2 highlights button 3.
        if (m_index == m_pInfo->value1 + 1)
        {
            g.setColour (CTheme::Colour (3));
            g.fillRect (2, 2, w - 3, h - 3);
            g.setColour (CTheme::Colour (4));
        }
        DrawFigure (g, mordent, m_index, cell);
        return;
    }
    // The preview's button is 50 wide, so centring 64 pixels would start at -7; it passes its own
    // rectangle at x 0. The note's stem then ends at y 13, just below the mark's baseline of 8 or
    // 10.
    DrawFigure (g, mordent, 0, { 0.0f, 3.0f, 64.0f, 48.0f });
    TFontInfo font = ShownMusicFont();
    font.size = 24;
    g.setFont (MakeFont (gFontNames, font));
    const int glyph = PreviewGlyph (*m_pInfo);
    const int x = mordent && m_pInfo->value1 != 0 ? 16 : 20, baseline = mordent ? 10 : 8;
    g.drawSingleLineText (juce::String::charToString ((juce::juce_wchar) glyph), x, baseline);
}

// Acts on the press without calling the base class; with mouseUp empty too, a mouse click here
// goes to Choose and not to buttonClicked.
void CMordentDlg::CMordentBtn::mouseDown (const juce::MouseEvent&)
{
    if (m_index >= 1 && m_owner != nullptr)
        m_owner->Choose (m_index);
}

// A mordent accepts 1 and 2, a turn 1 to 4; anything else leaves the choice as it was. All buttons
// are repainted because the highlight moves and the preview's glyph depends on value1.
void CMordentDlg::Choose (int index)
{
    if (index < 1 || index > (IsMordent() ? 2 : 4))
        return;
    m_info.value1 = index - 1;
    for (CMordentBtn& b : m_btns)
        b.repaint();
}

// Needs m_info filled first: value2 decides how many figures are offered, and the controls start
// from its values.
void CMordentDlg::CreateControls()
{
    SetDialogSize (360, 380);
    CDialog::CreateControls();
    m_scope = MARK_SCOPE_NONE;
    // Brings a stored play type into the range of its kind, so that one button is highlighted: a
    // mordent's 3 becomes 1, a turn's 5 becomes 3.
    if (IsMordent())
        m_info.value1 &= 1;
    else
        m_info.value1 = juce::jlimit (0, 3, (int) m_info.value1);
    if (CScore* s = gActiveScore; s != nullptr && ! s->IsEmpty())
    {
        const TScoreCursor* c = s->ValidateCurrent();
        m_track = c->m_track;
        m_voice = juce::jmax (0, (int) c->m_voice);
        m_sound.Load (s->GetTrack (m_track), m_voice);
    }
    const juce::Font font = CTheme::UIFont (15.0f);
    int M = 0;
    for (const char* t : { "Use Channel", "Key Switch", "Prg Change", "Controller" })
        M = juce::jmax (M, font.getStringWidth (TRANS (t)));

    AddGroupBox (&m_playGroup, { 8, 10, 260, 180 }, true, TRANS ("Playback"));
    const juce::Rectangle<int> places[5] = { { 16, 60, 50, 50 }, { 106, 30, 70, 50 }, { 106, 90, 70, 50 },
                                             { 186, 30, 70, 50 }, { 186, 90, 70, 50 } };
    const int count = IsMordent() ? 3 : 5;
    for (int i = 0; i < count; ++i)
    {
        CMordentBtn& b = m_btns[i];
        b.m_index = i;
        b.m_pInfo = &m_info;
        b.m_owner = this;
        AddChildInRect (&b, places[i]);
    }
    AddLabel (&m_equals, { 81, 75, 70, 19 }, true, "=", 1);
    AddButton (&m_playBox, this, { 16, 146, 150, 16 }, false, TRANS ("Play"));
    // value5 means no play, so the box shows its opposite.
    m_playBox.setToggleState (m_info.value5 == 0, juce::dontSendNotification);
    AddButton (&m_lowerBox, this, { 16, 166, 150, 16 }, false, TRANS ("Lower Mordent/Turn"));
    m_lowerBox.setToggleState (m_info.value4 != 0, juce::dontSendNotification);

    AddGroupBox (&m_sendGroup, { 8, 196, 260, 136 }, true, TRANS ("Send"));
    CLabel* labels[4] = { &m_channelLabel, &m_keySwitchLabel, &m_programLabel, &m_controllerLabel };
    CComboBox* boxes[4] = { &m_channelBox, &m_keySwitchBox, &m_programBox, &m_controllerBox };
    const char* captions[4] = { "Use Channel", "Key Switch", "Prg Change", "Controller" };
    for (int i = 0; i < 4; ++i)
    {
        AddLabel (labels[i], { 16, 216 + 22 * i, 93, 19 }, true, TRANS (captions[i]) + ":", 1);
        AddComboBox (boxes[i], this, { M + 30, 216 + 22 * i, 160, 19 }, true);
    }
    AddLabel (&m_valueLabel, { 16, 306, M + 10, 19 }, true, TRANS ("Value") + ":", 2);
    AddNumeric (&m_valueNum, this, { M + 30, 306, 30, 19 }, true, false);
    const TPlayback& p = m_info.playback;
    m_valueNum.SetRangeAndValue (p.ctrlValue0, 0, 127);
    AddButton (&m_trackBox, this, { 16, 340, 150, 16 }, false, TRANS ("Change all in track"));
    AddButton (&m_scoreBox, this, { 16, 360, 150, 16 }, false, TRANS ("Change all in score"));

    m_sound.FillChannels (&m_channelBox);
    SetChannelCombo (&m_channelBox, p.channelNumber);
    m_sound.FillKeySwitches (&m_keySwitchBox);
    SetNoteCombo (&m_keySwitchBox, p.keySwitch0);
    m_sound.FillPrograms (&m_programBox);
    SetProgramCombo (&m_programBox, p.prgSwitch0);
    m_sound.FillControllers (&m_controllerBox);
    SetControllerCombo (&m_controllerBox, p.ctrlNum0);
}

void CMordentDlg::buttonClicked (juce::Button* button)
{
    TPlayback& p = m_info.playback;
    if (button == &m_doneBtn)
    {
        // A negative answer from a combo box is stored as 0.
        p.channelNumber = (int8_t) juce::jmax (0, GetChannelCombo (&m_channelBox));
        p.keySwitch0 = (int8_t) juce::jmax (0, GetNoteCombo (&m_keySwitchBox));
        p.prgSwitch0 = (int8_t) juce::jmax (0, GetProgramCombo (&m_programBox));
        p.ctrlNum0 = (int8_t) juce::jmax (0, GetControllerCombo (&m_controllerBox));
        // Closes an editor still open in the field and keeps what was typed; reading the value
        // first would miss it.
        m_valueNum.hideEditor (false);
        p.ctrlValue0 = (uint8_t) m_valueNum.GetValue();
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_playBox)
        m_info.value5 = m_playBox.getToggleState() ? 0 : 1;
    else if (button == &m_lowerBox)
    {
        m_info.value4 = m_lowerBox.getToggleState() ? 1 : 0;
        m_btns[0].repaint();
    }
    else if (button == &m_trackBox)
        m_scope = m_scope == MARK_SCOPE_TRACK ? MARK_SCOPE_NONE : MARK_SCOPE_TRACK;
    else if (button == &m_scoreBox)
        m_scope = m_scope == MARK_SCOPE_SCORE ? MARK_SCOPE_NONE : MARK_SCOPE_SCORE;
}

void CMordentDlg::comboBoxChanged (juce::ComboBox*)
{
    juce::Component::unfocusAllComponents();
}

bool RunMordentDlg (CMordentDlg& dlg, TMarkEditInfo* info, const THitInfo& hit)
{
    if (info == nullptr)
        return false;
    dlg.m_info = *info;
    juce::Rectangle<int> target;
    if (CScore* s = gActiveScore; s != nullptr && ! s->IsEmpty())
    {
        const TScoreCursor* c = s->ValidateCurrent();
        // Without a staff the space counts as 10, which makes the target 40 by 40 pixels.
        const int space = c->m_pStaff != nullptr ? (int) c->m_pStaff->GetSpaceSize (s, 0) : 10;
        juce::Point<int> centre = gDocManager.GetCursorScreenPoint (1);
        // the mark's note when the page view hit it
        if (hit.item != nullptr && hit.trkBar != nullptr)
        {
            // An empty rectangle leaves the centre at the cursor.
            const auto r = gDocManager.GetItemScreenRect (hit.item, static_cast<CTrkBar*> (hit.trkBar)->m_number);
            if (! r.isEmpty())
                centre = r.getCentre();
        }
        target = juce::Rectangle<int> (4 * space, 4 * space).withCentre (centre);
    }
    dlg.CreateControls();
    if (dlg.RunPointingAt (TRANS ("Set Mordent/Turn"), target) < 1)
        return false;
    *info = dlg.m_info;
    // Must follow the copy above, which would otherwise overwrite the scope with the one in the
    // working record.
    info->scope = dlg.m_scope;
    return true;
}
