#pragma once
#include <memory>
#include <vector>
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CDlgTable.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"

class CScore;

// "Extract parts": writes the checked linked parts of the main score to files, one score
// document per part, in a chosen folder and named by a pattern; both are kept in the main
// score. Message thread only.
class CExtractDlg : public CDialog
{
public:
    static constexpr const char* kDefaultPattern = "%t-P%i-%p";

    explicit CExtractDlg (CScore* main = nullptr);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void TableCellClicked (int row, int column, juce::Point<int> position, juce::ModifierKeys mods) override;
    void PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;

    // The folder the dialog opens on: the score's extraction folder, else its file's folder,
    // else the music folder of the preferences.
    juce::File StartFolder() const;
    std::vector<bool> Checked() const;

    // The file name of part i by pattern: "%f" the score's display name, "%t" the first title
    // line ("Title" when empty), "%p" the part name, "%i" i + 1; another character after "%"
    // drops the "%". Empty unless "%p" or "%i" was used; with example, "Eg. " goes in front
    // (before that check, so an unusable pattern still shows its example).
    static juce::String ExpandPartName (CScore& main, const juce::String& pattern, int part, bool example);

    // Done: stores the pattern (and folder) in the main score, then for every checked part
    // (all when checked is empty) builds it, saves it as "<name>.kstx" in the folder and
    // releases it; then shows the main score's current part again. A pattern without "%p" or
    // "%i" writes nothing and says so. Names are made legal file names inside the folder; a
    // part whose name is empty, repeats an earlier part's or names an open document is not
    // written, and an existing file is replaced only when the user agrees: one message lists
    // the parts left out. Returns the number of files written.
    static int WriteParts (CScore& main, const juce::File& folder, const juce::String& pattern,
                           const std::vector<bool>& checked);

    CScore* m_pMain = nullptr;
    juce::File m_folder;
    CButton m_checkAllBtn, m_checkNoneBtn, m_folderBtn;
    CEditBox m_patternBox;
    std::vector<std::unique_ptr<CCheckBox>> m_checks; // one per part
    CLabel m_selectLabel, m_folderLabel, m_patternLabel, m_exampleLabel;
    CLabel m_legend[8];
    CGroupBox m_namesGroup;
    CDlgTable m_table;
};

// File > Extract Parts: runs the dialog on the main score.
void RunExtractDlg();
