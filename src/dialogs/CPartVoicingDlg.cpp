/*
 * Edits a copy of one part track's extraction settings. Setup takes the copy and builds the
 * controls; each click or typed voice number changes m_partTrack, and UpdateControls then sets all
 * the controls from it, so the controls hold no state of their own that matters. Done writes the
 * copy back through m_pPartTrack, so the record must outlive the dialog.
 */
#include "dialogs/CPartVoicingDlg.h"
#include "commands/CurrentRecords.h"
#include "app/Helpers.h"
#include "score/CScore.h"
#include "score/CTrack.h"

CPartVoicingDlg::CPartVoicingDlg() : CDialog ({}) {}

// partTrack is dereferenced at once and must not be null. This also calls CreateControls, so it
// has to run before the dialog is shown.
void CPartVoicingDlg::Setup (TPartTrack* partTrack, const juce::String& staffName)
{
    m_pPartTrack = partTrack;
    m_partTrack = *partTrack;
    const bool named = staffName.isNotEmpty();
    // The caption takes 40 more in height, the same amount by which y0 moves the groups down from
    // 10 to 50.
    SetDialogSize (450, named ? 370 : 330);
    CDialog::CreateControls();
    int y0 = 10;
    if (named)
    {
        AddLabel (&m_staffLabel, { 16, 0, 290, 62 }, true, TRANS ("Staff Name") + ": " + staffName, 1);
        y0 = 50;
    }
    AddGroupBox (&m_extractGroup, { 8, y0, 350, 62 }, true, TRANS ("Extract using"));
    AddButton (&m_allVoicesBtn, this, { 16, y0 + 20, 150, 16 }, false, TRANS ("All voices"));
    AddButton (&m_onlyVoiceBtn, this, { 16, y0 + 38, 150, 16 }, false, TRANS ("Only voice"));
    AddNumeric (&m_voiceNum, this, { 170, y0 + 38, 30, 19 }, true, false);
    m_voiceNum.SetRangeAndValue (1, 1, 8);
    const int top2 = m_extractGroup.getBottom() + 6, y1 = top2 + 20;
    AddGroupBox (&m_divisiGroup, { 8, top2, 350, 150 }, true, TRANS ("On divisi notes extract"));
    const char* divisi[4] = { "All notes", "Top note", "Bottom note", "Selected notes" };
    for (int k = 0; k < 4; ++k)
        AddButton (&m_divisiBtns[k], this, { 16, y1 + 18 * k, 150, 16 }, false, TRANS (divisi[k]));
    // The boxes form two columns of three below the four radio buttons, which take 4 * 18 = 72.
    // Box 3, "4th", starts the second column at x 150.
    const char* ordinals[6] = { "1st", "2nd", "3rd", "4th", "5th", "6th" };
    for (int n = 0; n < 6; ++n)
        AddButton (&m_noteBoxes[n], this, { n < 3 ? 34 : 150, y1 + 72 + 18 * (n % 3), 150, 16 }, false,
                   TRANS (ordinals[n]) + " " + TRANS ("Note"));
    const int top3 = m_divisiGroup.getBottom() + 6, y2 = top3 + 20;
    AddGroupBox (&m_unisonGroup, { 8, top3, 350, 96 }, true, TRANS ("If divisi, extract unison notes after expression text"));
    const char* unison[6] = { "unison/tutti", "solo", "a1", "a2", "a3", "a4" };
    // Four boxes go in the left column; "a3" and "a4" go in the first two rows of the right one.
    for (int k = 0; k < 6; ++k)
        AddButton (&m_unisonBoxes[k], this, { k < 4 ? 16 : 216, y2 + 18 * (k % 4), 200, 16 }, false, TRANS (unison[k]));
    UpdateControls();
}

// States are set silently, so this does not trigger buttonClicked. A divisiType outside 0 to 3
// leaves all four divisi buttons off.
void CPartVoicingDlg::UpdateControls()
{
    const TPartTrack& p = m_partTrack;
    m_allVoicesBtn.setToggleState (p.splitVoices == 0, juce::dontSendNotification);
    m_onlyVoiceBtn.setToggleState (p.splitVoices != 0, juce::dontSendNotification);
    // a stored voice outside 1-8 shows (and is kept) within the field's range
    m_voiceNum.SetValue (p.splitVoices <= 0 ? 1 : juce::jmin (8, (int) p.splitVoices));
    for (int k = 0; k < 6; ++k)
        m_unisonBoxes[k].setToggleState (p.unisonType[k] != 0, juce::dontSendNotification);
    for (int k = 0; k < 4; ++k)
        m_divisiBtns[k].setToggleState (p.divisiType == k, juce::dontSendNotification);
    for (int n = 0; n < 6; ++n)
        m_noteBoxes[n].setToggleState (p.diviSelection[n] != 0, juce::dontSendNotification);
}

void CPartVoicingDlg::buttonClicked (juce::Button* button)
{
    TPartTrack& p = m_partTrack;
    if (button == &m_doneBtn)
    {
        if (m_pPartTrack != nullptr)
            *m_pPartTrack = p;
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    // splitVoices holds both choices: 0 means all voices, any other value is the single voice to
    // extract.
    if (button == &m_allVoicesBtn)
        p.splitVoices = 0;
    else if (button == &m_onlyVoiceBtn)
        p.splitVoices = m_voiceNum.GetValue();
    for (int k = 0; k < 6; ++k)
        if (button == &m_unisonBoxes[k])
            p.unisonType[k] = m_unisonBoxes[k].getToggleState() ? 1 : 0;
    for (int k = 0; k < 4; ++k)
        if (button == &m_divisiBtns[k])
            p.divisiType = k;
    for (int n = 0; n < 6; ++n)
        if (button == &m_noteBoxes[n])
        {
            // Touching a note box, even to clear it, also selects "Selected notes", since the note
            // choice belongs to that type.
            p.divisiType = 3;
            p.diviSelection[n] = m_noteBoxes[n].getToggleState() ? 1 : 0;
        }
    UpdateControls();
}

void CPartVoicingDlg::labelTextChanged (juce::Label* label)
{
    if (label != &m_voiceNum)
        return;
    // A voice from the field's range of 1 to 8 is not 0, so entering a number also moves the
    // choice to "Only voice".
    m_partTrack.splitVoices = m_voiceNum.GetValue();
    UpdateControls();
}

bool RunPartVoicingDlg (TPartInfo* part, int track)
{
    // The index must lie below both the part's track count and the array size; otherwise no dialog
    // is run and the result is false.
    if (part == nullptr || track < 0 || track >= juce::jmin ((int) part->m_numTracks, TPartInfo::kMaxTracks))
        return false;
    TPartTrack& pt = part->m_tracks[track];
    juce::String staffName;
    // The staff name is shown only for a part with two or more tracks, and only if the main score
    // still has the track.
    if (part->m_numTracks >= 2 && gMainScore != nullptr)
        if (CTrack* t = gMainScore->FindTrackById (pt.trackId))
            staffName = t->GetName (false);
    CPartVoicingDlg dlg;
    dlg.Setup (&pt, staffName);
    // The name is read for at most 64 bytes, so a name that fills them without a terminating zero
    // is not read further. Cancel ends with 0, which gives false.
    return dlg.RunModal (TRANS ("Set Divisi Settings for") + " " + juce::String::fromUTF8 (part->m_name, (int) strnlen (part->m_name, 64))) > 0;
}
