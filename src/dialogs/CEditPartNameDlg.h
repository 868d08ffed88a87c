#pragma once
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CLabel.h"
#include "score/TPartInfo.h"

// "Edit Part Name": the name of a linked part and of each of its tracks. Done writes the
// boxes into the part (each cut to 63 bytes at a character boundary); names of tracks the
// part does not have are emptied. Message thread.
class CEditPartNameDlg : public CDialog
{
public:
    CEditPartNameDlg();
    void Setup (TPartInfo* part);
    void buttonClicked (juce::Button* button) override;
    int TrackCount() const;

    TPartInfo* m_pPart = nullptr;
    CEditBox m_partNameBox;
    CEditBox m_trackNameBoxes[TPartInfo::kMaxTracks];
    CLabel m_partNameLabel, m_trackNamesLabel, m_currentLabel, m_currentTrackLabel;
};

// Runs the dialog on the part; true on Done.
bool RunEditPartNameDlg (TPartInfo* part);
