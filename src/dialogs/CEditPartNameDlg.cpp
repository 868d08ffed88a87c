/*
 * Edits the names stored in a TPartInfo: the part's own and one for each of its tracks.
 * RunEditPartNameDlg calls Setup, which keeps the part pointer, sizes the window to the track
 * count and fills the boxes. Nothing is written before Done, which stores the boxes straight into
 * the caller's part, so the part must outlive the dialog.
 */
#include "dialogs/CEditPartNameDlg.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include "app/Helpers.h"
#include "controls/CTheme.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
// The field may lack a terminating zero: strnlen stops at 64 bytes, so a full field is not read
// past its end.
juce::String PartNameText (const char* field) { return juce::String::fromUTF8 (field, (int) strnlen (field, 64)); }

void StorePartName (char* field, const juce::String& text)
{
    // Clearing the whole field first leaves no tail of a longer old name behind the new one.
    std::memset (field, 0, 64);
    StringCopyStr (field, text, 64); // stops before a character that would not fit
}
} // namespace

CEditPartNameDlg::CEditPartNameDlg() : CDialog ({}) {}

int CEditPartNameDlg::TrackCount() const
{
    // a damaged count never reaches past the eight names
    return m_pPart != nullptr ? juce::jlimit (0, (int) TPartInfo::kMaxTracks, (int) m_pPart->m_numTracks) : 0;
}

void CEditPartNameDlg::Setup (TPartInfo* part)
{
    m_pPart = part;
    const int n = TrackCount();
    // Each track row takes 24 pixels: three tracks give a height of 202.
    SetDialogSize (400, 24 * n + 130);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    const juce::String current = TRANS ("Current Track") + ": ";
    const int cw = font.getStringWidth (current) + 2;
    AddLabel (&m_currentLabel, { 16, 16, cw, 19 }, true, current, 1);
    juce::String trackName;
    // The name shown is that of the part's first track, looked up by id; without a score, a track
    // or a match it stays empty.
    if (gMainScore != nullptr && n > 0)
        if (CTrack* t = gMainScore->FindTrackById (part->m_tracks[0].trackId))
            trackName = t->GetName (false);
    AddLabel (&m_currentTrackLabel, { 16 + cw, 16, cw, 19 }, true, trackName, 1);
    const juce::String partText = TRANS ("Part Name") + ": ";
    AddLabel (&m_partNameLabel, { 16, 46, font.getStringWidth (partText) + 2, 19 }, true, partText, 1);
    AddEditBox (&m_partNameBox, this, { 16, 66, 200, 19 }, true);
    m_partNameBox.setText (PartNameText (part->m_name), juce::dontSendNotification);
    const juce::String tracksText = TRANS ("Track Names");
    AddLabel (&m_trackNamesLabel, { 16, 90, font.getStringWidth (tracksText) + 2, 19 }, true, tracksText, 1);
    for (int i = 0; i < n; ++i)
    {
        AddEditBox (&m_trackNameBoxes[i], this, { 16, 110 + 24 * i, 200, 19 }, true);
        m_trackNameBoxes[i].setText (PartNameText (part->m_trackNames[i]), juce::dontSendNotification);
    }
}

void CEditPartNameDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        if (m_pPart != nullptr)
        {
            // Passing false keeps text that is still being typed instead of discarding it.
            m_partNameBox.hideEditor (false);
            StorePartName (m_pPart->m_name, m_partNameBox.getText());
            // Runs to kMaxTracks, not TrackCount(): boxes that Setup did not fill are empty, and
            // storing them clears the unused names.
            for (int i = 0; i < TPartInfo::kMaxTracks; ++i)
            {
                m_trackNameBoxes[i].hideEditor (false);
                StorePartName (m_pPart->m_trackNames[i], m_trackNameBoxes[i].getText());
            }
        }
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

bool RunEditPartNameDlg (TPartInfo* part)
{
    if (part == nullptr)
        return false;
    CEditPartNameDlg dlg;
    dlg.Setup (part);
    return dlg.RunModal (TRANS ("Edit Part Name")) > 0;
}
