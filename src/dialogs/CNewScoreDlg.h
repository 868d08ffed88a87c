#pragma once
#include "controls/CDialog.h"

class CScore;

// The new-score dialog: choose a template, a recent or existing score, or a file to import.
// Stand-in for now: the dialog offers nothing to choose and shows only Cancel, so a real run
// ends without a choice; the chooser pages, the preview and the settings it applies to a new
// score come with its own work. Tests answer through the modal seam and fill m_kind and m_file.
class CNewScoreDlg : public CDialog
{
public:
    enum Kind { kTemplate = 0, kRecent = 1, kExisting = 2, kImport = 3 };

    // `lastKind`: the kind chosen in the previous run, shown first.
    explicit CNewScoreDlg (int lastKind);
    // Modal run titled "New Score"; > 0 OK.
    int Run();
    // Applies the chosen settings (title, tracks, page) to the score opened from a template.
    void ApplySettings (CScore* score) const;
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    int m_kind;
    juce::File m_file; // template, recent or existing score, or the file to import
    static int sUntitledCounter; // names "Untitled-n" of scores made from templates
};
