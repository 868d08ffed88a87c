#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "score/CScore.h"

// Creates or edits one group name of the main score: name and abbreviation with their offsets
// (hundredths of a staff space, -8.00 .. 8.00), the first and last track, and whether the
// following systems show abbreviations. Done with an empty name is refused (red outline).
// Message thread.
class CGroupNamesDlg : public CDialog
{
public:
    CGroupNamesDlg();

    // Builds the controls for a working copy of g.
    void Setup (const TGroupName& g);
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    TGroupName m_group; // the working copy
    CLabel m_labels[6], m_xHead, m_yHead;
    CEditBox m_name, m_abbr;
    CNumeric m_offsets[4]; // name x, name y, abbreviation x, abbreviation y
    CComboBox m_top, m_bottom;
    CCheckBox m_showAbbr;

    // Reads the text and offset fields into the working copy.
    void ReadFields();
};

// Runs the dialog for g at a screen point ("Create Group Name" or "Edit Group Name"). On Done
// an undo step of that name holding the group-name list as it was is pushed on the main score,
// g takes the edited values, group names are shown and the abbreviation choice stored; the
// caller stores g and relays the name column. False on Cancel (nothing changed).
bool RunGroupNameDlg (TGroupName& g, bool create, juce::Point<int> screenPoint);

// Removes group name index of the main score as the undo step "Remove Group Name"; with none
// left group names are no longer shown. An index outside the list does nothing.
void RemoveGroupName (int index);
