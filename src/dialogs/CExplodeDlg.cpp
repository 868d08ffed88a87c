/*
 * Lets the user set the options for exploding a track, which live in the global gExplodeOptions.
 * CreateControls fills the controls from them and the callbacks write changes back at once, so
 * Cancel does not bring the old values back. The clef digits are the exception: they are parsed
 * only on Done. ReadClefs and ClefText translate between typed digits and stored clef codes
 * through the same table.
 */
#include "dialogs/CExplodeDlg.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "tasks/TExplodeOptions.h"

namespace
{
// Clef digits of the field: treble, bass, alto, percussion, soprano.
constexpr int kClefOfDigit[5] = { 0, 1, 2, 11, 4 };

// Ticks one button and clears the rest of the group without notifying, so no callback runs. An
// index outside the group leaves every button clear.
void Choose (CRadioBtn* group, int count, int chosen)
{
    for (int i = 0; i < count; ++i)
        group[i].setToggleState (i == chosen, juce::dontSendNotification);
}
} // namespace

CExplodeDlg::CExplodeDlg (CScore* score) : CDialog ({}), m_pScore (score) {}

// Characters other than 0 to 4 are skipped and digits after the eighth dropped; unused entries
// stay -1. The text "0, 3" gives 0, 11 and six times -1.
void CExplodeDlg::ReadClefs (const juce::String& text, int clefs[8])
{
    std::fill (clefs, clefs + 8, -1);
    int n = 0;
    for (auto c : text)
        if (c >= '0' && c <= '4' && n < 8)
            clefs[n++] = kClefOfDigit[c - '0'];
}

// The reverse of ReadClefs: entries of -1 and codes missing from the table add no digit, so 0, 11,
// -1 and so on reads "03".
juce::String CExplodeDlg::ClefText (const int clefs[8])
{
    juce::String text;
    for (int i = 0; i < 8; ++i)
        for (int d = 0; d < 5; ++d)
            if (clefs[i] != -1 && kClefOfDigit[d] == clefs[i])
                text << d;
    return text;
}

void CExplodeDlg::CreateControls()
{
    TExplodeOptions& o = gExplodeOptions;
    SetDialogSize (450, 340);
    CDialog::CreateControls();
    AddGroupBox (&m_optionsBox, { 10, 10, 330, 190 }, true, TRANS ("Options"));
    AddLabel (&m_splitLabel, { 20, 34, 100, 20 }, true, TRANS ("Split track into"), 1);
    AddNumeric (&m_numStaves, this, { 122, 34, 30, 20 }, true, false);
    m_numStaves.SetRangeAndValue (o.numStaves, 2, 8);
    AddLabel (&m_clefsLabel, { 156, 34, 100, 20 }, true, TRANS ("staves using clefs"), 1);
    AddEditBox (&m_clefField, this, { 258, 34, 70, 20 }, true);
    m_clefField.setText (ClefText (o.clefs), juce::dontSendNotification);
    AddButton (&m_oneNote, this, { 20, 62, 200, 18 }, false, TRANS ("One note per staff"));
    m_oneNote.setToggleState (o.oneNotePerStaff, juce::dontSendNotification);
    AddLabel (&m_directionLabel, { 20, 86, 200, 18 }, true, TRANS ("Explode direction from") + ":", 1);
    const char* directions[2] = { "Top to bottom", "Bottom to top" };
    for (int i = 0; i < 2; ++i)
        AddButton (&m_direction[i], this, { 30 + 140 * i, 106, 130, 18 }, false, TRANS (directions[i]));
    Choose (m_direction, 2, o.direction);
    AddLabel (&m_extraLabel, { 20, 132, 200, 18 }, true, TRANS ("Place extra notes") + ":", 1);
    const char* extras[3] = { "In top staff", "In bottom Staff", "Discard" };
    for (int i = 0; i < 3; ++i)
        AddButton (&m_extra[i], this, { 30 + 100 * i, 152, 100, 18 }, false, TRANS (extras[i]));
    Choose (m_extra, 3, o.extraNotes);

    AddGroupBox (&m_placeBox, { 10, 210, 430, 110 }, true, TRANS ("Place Music Into"));
    const char* places[3] = { "Newly added staves above", "Newly added staves below", "Existing staves starting at" };
    for (int i = 0; i < 3; ++i)
        AddButton (&m_placement[i], this, { 20, 234 + 26 * i, 220, 18 }, false, TRANS (places[i]));
    Choose (m_placement, 3, o.placement);
    AddComboBox (&m_tracks, this, { 244, 286, 140, 20 }, true);
    const int tracks = m_pScore != nullptr ? m_pScore->GetNumTracks() : 0;
    // Ids are the track index plus one, because a combo box uses id 0 for no selection.
    for (int t = 0; t < tracks; ++t)
        m_tracks.addItem (m_pScore->GetTrack (t)->GetName (false), t + 1);
    // the track after the cursor's when two follow it, else the one before
    const int cursor = tracks > 0 ? m_pScore->ValidateCurrent()->m_track : 0;
    // With four tracks, a cursor on track 1 gives 2, but on track 2 it gives 1, since 2 + 2 < 4
    // fails. A single track gives -1, which means no target.
    const int first = cursor + 2 < tracks ? cursor + 1 : cursor - 1;
    o.existingTarget = first >= 0 && first < tracks ? first : -1;
    if (o.existingTarget >= 0)
        m_tracks.setSelectedId (o.existingTarget + 1, juce::dontSendNotification);
}

void CExplodeDlg::buttonClicked (juce::Button* button)
{
    TExplodeOptions& o = gExplodeOptions;
    if (button == &m_doneBtn)
    {
        // Parsed before the dialog ends, so the options are complete when the modal loop returns.
        ReadClefs (m_clefField.getText(), o.clefs);
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_oneNote)
        o.oneNotePerStaff = m_oneNote.getToggleState();
    // The assignment inside the call stores the choice and passes it on to Choose.
    for (int i = 0; i < 2; ++i)
        if (button == &m_direction[i])
            Choose (m_direction, 2, o.direction = i);
    for (int i = 0; i < 3; ++i)
    {
        if (button == &m_extra[i])
            Choose (m_extra, 3, o.extraNotes = i);
        if (button == &m_placement[i])
            Choose (m_placement, 3, o.placement = i);
    }
}

void CExplodeDlg::labelTextChanged (juce::Label* label)
{
    // The typed number may lie outside the range: 12 is stored as 8.
    if (label == &m_numStaves)
        gExplodeOptions.numStaves = juce::jlimit (2, 8, m_numStaves.GetValue());
}

void CExplodeDlg::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &m_tracks || box->getSelectedId() <= 0)
        return;
    // Turns the id back into a track index. Picking a target track also selects the third
    // placement, the one that uses it.
    gExplodeOptions.existingTarget = box->getSelectedId() - 1;
    Choose (m_placement, 3, gExplodeOptions.placement = 2);
}
