/*
 * Lets the user pick parts, a folder and a name pattern, then writes each picked part as a score
 * document of its own. RunExtractDlg opens the dialog on gMainScore, and Done hands the choices to
 * WriteParts, which expands and cleans one name per part, builds the part, saves it and destroys
 * it again. The pattern and folder live in the main score, so the next opening starts from them.
 * Building a part disturbs what is on screen, so WriteParts notes the shown score first and sets
 * gActiveScore and gMainScore again after its loop.
 */
#include "dialogs/CExtractDlg.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "platform/FolderChooser.h"
#include <set>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"
#include "score/CExtractor.h"
#include "score/CScore.h"
#include "score/TTitleItem.h"

namespace
{
// A name never leaves the folder: separators and leading dots go, and what no file system
// takes in a name.
juce::String SafeFileName (const juce::String& name)
{
    // Separators become underscores before createLegalFileName, which would simply drop them:
    // "Duo/Trio" gives "Duo_Trio", not "DuoTrio".
    juce::String s = name.replaceCharacters ("/\\", "__").removeCharacters (juce::String::charToString (0));
    s = juce::File::createLegalFileName (s);
    // A name made only of dots, such as "..", ends up empty here, and WriteParts then lists the
    // part as having no file name.
    while (s.startsWithChar ('.'))
        s = s.substring (1);
    return s.trim();
}

// A score open in the program is saved to this file.
bool IsOpenDocument (const juce::File& file)
{
    // A score that was never saved has an empty file, which does not equal a named one, so it does
    // not block a part.
    for (int i = 0; i < gDocManager.GetNumScores(); ++i)
        if (CScore* s = gDocManager.GetScore (i); s != nullptr && s->GetFile() == file)
            return true;
    return false;
}

juce::String PartNameOf (CScore& main, int i)
{
    // strnlen stops at the size of the field, so a name that fills it without a closing zero is
    // not read past its end.
    const TPartInfo* info = main.GetPart (i);
    return info != nullptr ? juce::String::fromUTF8 (info->m_name, (int) strnlen (info->m_name, sizeof (info->m_name)))
                           : juce::String();
}
} // namespace

// Walks the pattern once, copying plain characters and replacing each "%" pair. With the title
// "Trio" and a second part named "Cello", "%t-P%i-%p" gives "Trio-P2-Cello".
juce::String CExtractDlg::ExpandPartName (CScore& main, const juce::String& pattern, int part, bool example)
{
    const TPartInfo* info = main.GetPart (part);
    juce::String out;
    bool valid = false;
    for (int i = 0; i < pattern.length(); ++i)
    {
        const juce::juce_wchar c = pattern[i];
        // A "%" at the very end has no letter after it and is copied as it stands, so "50%" keeps
        // its sign.
        if (c != '%' || i == pattern.length() - 1)
        {
            out += juce::String::charToString (c);
            continue;
        }
        // The index moves on to the letter, so the pair is used up together. In "%%p" the first
        // "%" is dropped, the second is read again as the start of "%p", and the part name comes
        // out.
        const juce::juce_wchar k = pattern[++i];
        if (k == 'f')
            out += main.GetDisplayName (-1);
        else if (k == 't')
        {
            TTitleItem title;
            main.GetTitleItem (0, &title);
            const juce::String line = TTitleItem::GetLine (title, 0);
            out += line.isEmpty() ? juce::String ("Title") : line;
        }
        else if (k == 'p')
        {
            // Set even when the part has no record or an empty name: what counts is that the
            // pattern tells parts apart, not that text was added.
            valid = true;
            if (info != nullptr)
                out += juce::String::fromUTF8 (info->m_name, (int) strnlen (info->m_name, sizeof (info->m_name)));
        }
        else if (k == 'i')
        {
            valid = true;
            out += juce::String (part + 1);
        }
        else
            --i; // the "%" goes, the character is copied next
    }
    if (example)
        return "Eg. " + out;
    return valid ? out : juce::String();
}

int CExtractDlg::WriteParts (CScore& main, const juce::File& folder, const juce::String& pattern,
                             const std::vector<bool>& checked)
{
    // Stored before the pattern is tested, so a refused pattern is still there when the dialog
    // opens again.
    main.m_extractNames = pattern;
    main.m_extractPath = folder.getFullPathName();
    if (! pattern.contains ("%p") && ! pattern.contains ("%i"))
    {
        // every part would get one and the same name
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Extract parts"),
                                TRANS ("The file name pattern must contain %p or %i."));
        return 0;
    }
    int written = 0;
    juce::StringArray leftOut;
    std::set<juce::String> taken; // the files of this run, compared as the file system may
    // a part score shown now goes with the first build: only remember that one was shown
    const bool partShown = gActiveScore != nullptr && gActiveScore != &main && gActiveScore->m_pMainScore == &main;
    CScore* const shown = partShown ? &main : gActiveScore;
    CScore* const previousMain = gMainScore;
    const juce::File mainFile = main.GetFile();
    for (int i = 0; i < main.GetNumParts(); ++i)
    {
        // An empty list means every part. In a shorter list the parts past its end count as
        // unchecked: { true, false } on a score of three parts writes the first one only.
        if (! checked.empty() && (i >= (int) checked.size() || ! checked[(size_t) i]))
            continue;
        // Cleaning comes after the expansion, because a title or part name can bring in separators
        // just as the typed pattern can.
        const juce::String name = SafeFileName (ExpandPartName (main, pattern, i, false));
        const juce::File file = name.isEmpty() ? juce::File() : folder.getChildFile (name).withFileExtension (".kstx");
        // "Trio-Cello" and "Trio-cello" share one key: where the file system ignores case, the
        // second save would overwrite the first.
        const juce::String key = file.getFullPathName().toLowerCase();
        const juce::String label = juce::String (i + 1) + " " + PartNameOf (main, i);
        // The parent test is still needed after the cleaning: on macOS and Linux JUCE reads a
        // child name starting with "~" as an absolute path, which can lead out of the folder.
        if (name.isEmpty() || file.getParentDirectory() != folder)
        {
            leftOut.add (label + ": " + TRANS ("no file name"));
            continue;
        }
        if (taken.count (key) != 0)
        {
            leftOut.add (label + ": " + TRANS ("the same file name as an earlier part"));
            continue;
        }
        // Saving here would replace on disk a document the program still holds in memory. The main
        // score's own file is compared separately, so it is covered even if gDocManager does not
        // list that score.
        if (file == mainFile || IsOpenDocument (file))
        {
            leftOut.add (label + ": " + TRANS ("the file of an open score"));
            continue;
        }
        // The name is reserved before the question below, so when the user skips this file a later
        // part with the same name is left out instead of asking again.
        taken.insert (key);
        if (file.exists()
            && CModalSeam::MessageBox (juce::MessageBoxIconType::QuestionIcon, TRANS ("Extract parts"),
                                       "\"" + file.getFileName() + "\" " + TRANS ("already exists. Do you want to replace it?"),
                                       TRANS ("Replace"), TRANS ("Skip"))
                   != 1)
            continue;
        // Needed here as well as after the save: it clears the part scores that existed before the
        // run, and anything a failed ExtractPart may leave, since that path jumps over the second
        // call.
        main.DestroyPartScores();
        if (! gExtractor.ExtractPart (ProgramLayoutContext (&main), i))
            continue;
        // The built score is reached through the part's record, so the record is fetched after the
        // extraction.
        TPartInfo* rec = main.GetPart (i);
        CScore* part = rec != nullptr ? rec->m_pScore : nullptr;
        // Raised only around Save, which returns 0 on success, and lowered whether or not the save
        // worked.
        gFlags[kFlagSaving] = 1;
        if (part != nullptr && part->Save (file.getFullPathName()) == 0)
            ++written;
        gFlags[kFlagSaving] = 0;
        main.DestroyPartScores();
    }
    // Both globals are set whatever the loop did to them. If a part was shown, its score is gone
    // and main takes its place; a null gMainScore is also filled with main.
    gActiveScore = shown;
    gMainScore = partShown || previousMain == nullptr ? &main : previousMain;
    // The part view has to be built anew, as its score was destroyed in the loop.
    if (partShown && main.m_curPart >= 0)
        main.ShowPart (ProgramLayoutContext (&main), main.m_curPart, false);
    if (! leftOut.isEmpty())
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Extract parts"),
                                TRANS ("These parts were not written:") + "\n" + leftOut.joinIntoString ("\n"));
    return written;
}

CExtractDlg::CExtractDlg (CScore* main) : CDialog ({}), m_pMain (main) {}

juce::File CExtractDlg::StartFolder() const
{
    // Relative paths are passed over because juce::File expects an absolute one. Whether the
    // folder still exists is not tested until Done.
    if (m_pMain != nullptr && m_pMain->m_extractPath.isNotEmpty() && juce::File::isAbsolutePath (m_pMain->m_extractPath))
        return juce::File (m_pMain->m_extractPath);
    if (m_pMain != nullptr && m_pMain->GetFile() != juce::File())
        return m_pMain->GetFile().getParentDirectory();
    return juce::File::isAbsolutePath (gPrefs.m_musicFolder) ? juce::File (gPrefs.m_musicFolder) : juce::File();
}

std::vector<bool> CExtractDlg::Checked() const
{
    // The boxes are in part order, so entry i belongs to part i, as WriteParts expects.
    std::vector<bool> out;
    for (const auto& box : m_checks)
        out.push_back (box->getToggleState());
    return out;
}

void CExtractDlg::CreateControls()
{
    SetDialogSize (500, 470);
    CDialog::CreateControls();
    const int parts = m_pMain != nullptr ? m_pMain->GetNumParts() : 0;
    AddLabel (&m_selectLabel, { 20, 10, 150, 19 }, true, TRANS ("Select parts to extract") + ":", 1);
    m_table.m_owner = this;
    AddChildAt (&m_table, 16, 30, 400, 200);
    auto& header = m_table.m_list.getHeader();
    header.addColumn ({}, 1, 40, 30, 100, juce::TableHeaderComponent::visible);
    header.addColumn ({}, 2, 180, 50, 400, juce::TableHeaderComponent::visible);
    // both headings are empty: a header row would show only blank boxes
    m_table.m_list.setHeaderHeight (0);
    // one box per part, whatever the count
    m_checks.clear();
    for (int i = 0; i < parts; ++i)
    {
        // The boxes are not added as child components: PaintTableCell draws them and
        // TableCellClicked switches them. They need a size of their own because paint works from
        // it.
        auto box = std::make_unique<CCheckBox>();
        box->setSize (16, 16);
        box->setToggleState (true, juce::dontSendNotification);
        m_checks.push_back (std::move (box));
    }
    m_table.m_numRows = parts;
    m_table.m_list.updateContent();
    // Everything below hangs from the table's bottom edge: with 30 + 200 = 230, the names group
    // starts at 280 and ends at 470, the dialog's height.
    const int tb = m_table.getBottom();
    AddButton (&m_checkAllBtn, this, { 120, tb + 10, 90, 21 }, true, TRANS ("Check all"));
    AddButton (&m_checkNoneBtn, this, { 220, tb + 10, 90, 21 }, true, TRANS ("Check none"));
    AddGroupBox (&m_namesGroup, { 16, tb + 50, 470, 190 }, true, TRANS ("File Names"));
    AddLabel (&m_folderLabel, { 24, tb + 70, 70, 21 }, true, TRANS ("Folder") + ":", 1);
    m_folder = StartFolder();
    AddButton (&m_folderBtn, this, { 94, tb + 70, 470 - 94, 19 }, true, m_folder.getFullPathName());
    const juce::String patternText = TRANS ("Generate part names using") + ":";
    AddLabel (&m_patternLabel, { 24, tb + 100, 150, 19 }, true, patternText, 1);
    AddEditBox (&m_patternBox, this, { 178, tb + 100, 470 - 178, 19 }, true);
    m_patternBox.setText (m_pMain != nullptr && m_pMain->m_extractNames.isNotEmpty() ? m_pMain->m_extractNames
                                                                                    : juce::String (kDefaultPattern),
                          juce::dontSendNotification);
    const char* legend[4][2] = { { "%f", "Score file name" }, { "%t", "Score title" }, { "%p", "Part name" }, { "%i", "Part number" } };
    // Each row takes two labels, the code at 2k and its meaning at 2k + 1, so four rows fill all
    // eight.
    for (int k = 0; k < 4; ++k)
    {
        AddLabel (&m_legend[2 * k], { 30, tb + 120 + 20 * k, 20, 19 }, true, legend[k][0], 1);
        AddLabel (&m_legend[2 * k + 1], { 54, tb + 120 + 20 * k, 150, 19 }, true, " - " + TRANS (legend[k][1]), 1);
    }
    AddLabel (&m_exampleLabel, { 16, tb + 210, 454, 19 }, true, {}, 0);
    // The pattern was set without a notification, so the example is filled by a direct call, once
    // its label has been added.
    labelTextChanged (&m_patternBox);
}

void CExtractDlg::PaintTableCell (juce::Graphics& g, int row, int column, int, int height, bool)
{
    if (row < 0 || row >= (int) m_checks.size() || m_pMain == nullptr)
        return;
    g.setColour (juce::Colours::white);
    if (column == 2)
    {
        g.setFont (CTheme::UIFont (15.0f));
        g.drawSingleLineText (PartNameOf (*m_pMain, row), 2, height - 5);
    }
    else if (column == 1)
    {
        // The box paints itself from (0, 0), so the origin is moved for it and restored
        // afterwards. The offset of 10 must match the hit test in TableCellClicked.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (10, (height - 16) / 2);
        m_checks[(size_t) row]->paint (g);
    }
}

void CExtractDlg::TableCellClicked (int row, int column, juce::Point<int> position, juce::ModifierKeys)
{
    // the first column starts at the list's left edge
    if (column != 1 || row < 0 || row >= (int) m_checks.size() || position.x < 10 || position.x > 10 + 16)
        return;
    CCheckBox& box = *m_checks[(size_t) row];
    box.setToggleState (! box.getToggleState(), juce::dontSendNotification);
    // The box is no child of the list, so its change shows only once the list is redrawn.
    m_table.m_list.repaint();
}

void CExtractDlg::labelTextChanged (juce::Label* label)
{
    // The first part serves as the example whichever boxes are checked.
    if (label == &m_patternBox && m_pMain != nullptr)
        m_exampleLabel.setText (m_pMain->GetNumParts() > 0 ? ExpandPartName (*m_pMain, m_patternBox.getText(), 0, true) : juce::String(),
                                juce::dontSendNotification);
}

void CExtractDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_checkAllBtn || button == &m_checkNoneBtn)
    {
        for (auto& box : m_checks)
            box->setToggleState (button == &m_checkAllBtn, juce::dontSendNotification);
        m_table.m_list.repaint();
    }
    else if (button == &m_folderBtn)
    {
        const juce::File chosen = ChooseFolder (TRANS ("Choose Folder"), m_folder);
        if (chosen != juce::File() && chosen.isDirectory())
        {
            m_folder = chosen;
            m_folderBtn.setButtonText (chosen.getFullPathName());
            // kept even when the dialog is cancelled
            if (m_pMain != nullptr)
                m_pMain->m_extractPath = chosen.getFullPathName();
        }
    }
    else if (button == &m_cancelBtn)
        EndDialog (2);
    else if (button == &m_doneBtn)
    {
        // Commits a pattern still being typed; without this getText would return the text from
        // before the edit.
        m_patternBox.hideEditor (false);
        if (m_pMain != nullptr)
        {
            m_pMain->m_extractNames = m_patternBox.getText();
            // Returning without EndDialog keeps the dialog open, so the user can choose another
            // folder.
            if (! m_folder.isDirectory())
            {
                CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Extract parts"),
                                        TRANS ("Choose the folder the parts are written to."));
                return;
            }
            WriteParts (*m_pMain, m_folder, m_patternBox.getText(), Checked());
        }
        EndDialog (1);
    }
}

void RunExtractDlg()
{
    CScore* main = gMainScore;
    if (main == nullptr || main->IsEmpty())
        return;
    // The dialog lives on the stack for the modal run, and its controls must be built before
    // RunModal shows it.
    CExtractDlg dlg (main);
    dlg.CreateControls();
    dlg.m_results = { 0, 1, 2 };
    dlg.RunModal (TRANS ("Extract parts"));
}
