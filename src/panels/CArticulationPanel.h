#pragma once
#include "controls/CButton.h"
#include "controls/CSectionPane.h"
#include "panels/CMarkPlaybackPane.h"
#include "panels/CMarkTablePane.h"
#include "score/TPlayback.h"

// The "Articulations" page of the inspector: a grid of 38 marks and the playback pane of the
// chosen one on the current track (each edit written to the track at once). "Apply" copies the
// edited playback into that track's marks of the kind as one "Add Mark" step.
class CArticulationPanel : public CPane
{
public:
    CArticulationPanel();
    ~CArticulationPanel() override;

    void Refresh();
    void handleCommandMessage (int cell) override;
    void buttonClicked (juce::Button* b) override;
    // The playback into the current track's marks of the current kind (only those of notes
    // with a selected part when something is selected); the marks changed.
    int ApplyToMarks();

    CSectionPane m_section;
    CMarkTablePane m_table;
    CMarkPlaybackPane m_pane;
    CButton m_applyBtn;

private:
    void ShowCurrent();
};

// The articulation shown (0-37) and the working copy of the current track's articulation
// playback by articulation index.
extern int32_t gCurArticulation;
extern TPlayback gArticulationPlayback[64];

// The articulation table entry an inspector articulation row edits: rows 0-23 their own,
// 24 and 25 entries 40 and 41, the jazz rows 26-37 entries 24-35; -1 for none. (The mark type
// of a row is ArticulationToMarkType.)
int ArticulationToTableIndex (int row);
