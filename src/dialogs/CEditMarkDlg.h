#pragma once
#include "controls/CDialog.h"
#include "panels/CMarkPlaybackPane.h"
#include "score/TPlayback.h"

struct TScoreCursor;

// "Edit Articulation": the mark's symbol above the playback pane, which edits a copy of the
// mark's playback record; Done also reads how far the change reaches (the mark, its track or
// the score). Message thread.
class CEditMarkDlg : public CDialog
{
public:
    // Shows the owning dialog's mark type.
    class CMarkPane : public CPane
    {
    public:
        void paint (juce::Graphics& g) override;
        CEditMarkDlg* m_owner = nullptr;
    };

    CEditMarkDlg();
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    TPlayback m_work {};
    int32_t m_markType = 0;
    int32_t m_track = 0;
    int32_t m_voice = 0;
    int32_t m_scope = 0;
    CMarkPane m_markPane;
    CMarkPlaybackPane m_playbackPane;
};

// Runs the dialog for a mark of markType; true on OK, with playback and *scope (a
// MARK_SCOPE_* value) written.
bool RunEditMarkDlg (TPlayback* playback, int markType, TScoreCursor* cursor, int* scope);
