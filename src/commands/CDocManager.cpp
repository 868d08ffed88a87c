// The open scores: opening, closing with the save question, removing, showing, switching,
// the new-score dialog, revert, automatic backups and the score cursor.
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/CommandIds.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "drawing/CArtist.h"
#include <map>
#include "panels/CLibraryPanel.h"
#include "commands/BackupSession.h"
#include "commands/CBackupSnapshot.h"
#include "commands/CBackupWriter.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/CSplashScreen.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "audio/CPluginWindow.h"
#include "controls/CYesNoCancel.h"
#include "controls/CYesNoWithArrow.h"
#include "dialogs/CNewScoreDlg.h"
#include "formats/KstxFile.h"
#include "panels/CChordPanel.h"
#include "panels/CLyricPanel.h"
#include "score/TScoreFontSet.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/TPartInfo.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"

// Keeps the list of open scores and one preview score outside it, and moves gActiveScore and
// gMainScore between them. OpenScore, SelectScore and RemoveScore pass the score to show to
// SetActiveScore, which lays it out and attaches it to the view. Closing asks about unsaved
// changes first and then goes through RemoveScore, which also takes the backup off the recovery
// list. AutoSave takes a snapshot on the calling thread and leaves the writing to m_backups, while
// BackupSession keeps the paths of those backups in a file that the next start reads.
CDocManager gDocManager;
int32_t gLastCommand = -1;

namespace
{

bool PreviewOpen() { return gFlags[kFlagPreview] != 0; }

// Null in gives null out, so gActiveScore can be passed without a test.
CScore* MainOf (CScore* score) { return score != nullptr ? score->MainOrSelf() : nullptr; }

// kErrCancelled has no text of its own here, because OpenScore shows no alert for it.
juce::String OpenErrorText (int code, const juce::File& file)
{
    switch (code)
    {
        case kErrOutOfMemory: return TRANS ("Memory Error!");
        case kErrUnknownFileType: return TRANS ("Unknown file type");
        case kErrNewerVersion:
            return TRANS ("This score was created with a later version than the program you have.") + "\n"
                   + TRANS ("You need to update your program to the later version to read this score.");
        case kErrNotFound: return file.getFullPathName() + TRANS (" was not Found!");
        case kErrCorrupted: return TRANS ("The file is corrupted and can not be read!");
        case kErrTooLarge: return TRANS ("The file is too large to be read: no score is that large.");
        default: return TRANS ("Unknown Error!");
    }
}

// One file name for a backup: never a path, never "." or "..", never empty.
juce::String SafeBackupName (const juce::String& name)
{
    // Separators become dashes before createLegalFileName, which would drop them: "Suite 1/2"
    // gives "Suite 1-2", not "Suite 12".
    juce::String s = juce::File::createLegalFileName (name.replaceCharacters ("/\\:", "---")).trim();
    // A name of dots alone ends up empty here and becomes "Untitled"; ".a" becomes "a".
    while (s.startsWithChar ('.'))
        s = s.substring (1);
    return s.isEmpty() ? juce::String ("Untitled") : s;
}
} // namespace

// The one document manager serves the model from the program's start to its end.
CDocManager::CDocManager() : m_backups (std::make_unique<CBackupWriter>()) { InstallDocumentHost (this); }

CDocManager::~CDocManager()
{
    // the scores go while this is still their host: it frees the tasks of their undo lists
    m_preview.reset();
    // Destroying the writer finishes the queued backups and joins its thread, so no callback runs
    // on that thread once the scores start to go.
    m_backups.reset();
    m_scores.clear();
    InstallDocumentHost (nullptr);
    // the program's end: the globals must not point into scores destroyed here
    if (gActiveScore != nullptr || gMainScore != nullptr)
        gActiveScore = gMainScore = nullptr;
}

// An index outside the list gives null, so m_activeIndex can be passed even when it is -1 because
// nothing is open.
CScore* CDocManager::GetScore (int index) const
{
    return index >= 0 && index < (int) m_scores.size() ? m_scores[(size_t) index].get() : nullptr;
}

CScore* CDocManager::MainOfShown() { return MainOf (gActiveScore); }

void CDocManager::ShowAlert (int icon, const juce::String& title, const juce::String& message)
{
    // the main window stays above every other window while the alert is up
    const bool onTop = gMainWindow != nullptr && gMainWindow->isAlwaysOnTop();
    if (gMainWindow != nullptr)
        gMainWindow->setAlwaysOnTop (true);
    CModalSeam::MessageBox ((juce::MessageBoxIconType) icon, title, message);
    // Puts back the state found on entry instead of clearing it, so a window that was on top
    // before the alert stays there.
    if (gMainWindow != nullptr)
        gMainWindow->setAlwaysOnTop (onTop);
}

// The two flags are cleared apart: AutoSave lowers m_bAutoSaveDirty when it queues a backup but
// leaves m_bModified, so a backup does not count as a save.
void CDocManager::MarkModified (CScore* score)
{
    if (score == nullptr)
        return;
    score->m_bModified = true;
    score->m_bAutoSaveDirty = true;
}

// ---- opening

bool CDocManager::OpenScore (const juce::File& file, bool addToRecent)
{
    for (const auto& s : m_scores)
        if (s->GetFile() == file)
        {
            ShowAlert ((int) juce::MessageBoxIconType::NoIcon, TRANS ("File Open Error"),
                       file.getFileName() + " " + TRANS ("is already open") + ".");
            return false;
        }
    // A preview goes to m_preview and not into the list, so the limit does not apply to it.
    const bool preview = PreviewOpen();
    // the list never holds more than four scores; the callers check, this keeps it so
    if (! preview && (int) m_scores.size() >= kMaxScores)
        return false;

    // The refusals above return before the timer is stopped; from here on both branches run down
    // to the call that starts it again.
    EnableAutoSaveTimer (false);
    gFlags[kFlagOpening] = 1;
    // The failure branch puts this score back on show.
    CScore* remembered = gActiveScore;
    auto score = std::make_unique<CScore> (ScoreDefaultsOf (gPrefs));
    score->m_bPreviewOnly = gFlags[kFlagPreview] != 0;
    gLastError = score->Open (file, gArtist, ProgramLayoutModes());
    gFlags[kFlagOpening] = 0;

    if (gLastError != kErrNone)
    {
        // The view lets go of its score before the one that failed to load is destroyed.
        if (gMainView != nullptr)
            gMainView->SetScore (nullptr);
        score.reset();
        gActiveScore = remembered;
        // Stays null when no score was open before; otherwise SetActiveScore sets it again from
        // the remembered score.
        gMainScore = nullptr;
        if (remembered != nullptr)
            SetActiveScore (remembered);
        // A cancelled load returns false like a failed one but raises no alert.
        if (gLastError != kErrCancelled)
            ShowAlert ((int) juce::MessageBoxIconType::NoIcon, TRANS ("File Open Error"), OpenErrorText (gLastError, file));
    }
    else
    {
        // Taken before the move below, which leaves the unique_ptr null.
        CScore* s = score.get();
        if (preview)
        {
            // m_preview owns the score from here on, and RemoveScore recognises a preview by this
            // pointer.
            m_preview = std::move (score);
            gActiveScore = s;
            SetActiveScore (s);
            s->m_viewType = 3; // neither across nor down: the whole page fits
            if (gMainView != nullptr)
                gMainView->FitZoom (3);
        }
        else
        {
            if (addToRecent)
                gRecentFiles.addFile (file);
            m_scores.push_back (std::move (score));
            // Must be set before SetActiveScore, whose title update finds the score's numbered
            // name through this index.
            m_activeIndex = (int) m_scores.size() - 1;
            gActiveScore = s;
            SetActiveScore (s);
            if (gMainView != nullptr)
                gMainView->ScoreChanged (s->GetZoom());
            // Sending each track's stored volume, pan and controllers to its device comes
            // with the tracks' playback set-up (CTrack::SetVolume and the controller setters).
        }
    }
    EnableAutoSaveTimer (true);
    // gLastError stays set after the call: RunNewScoreDialog reads it to tell a cancelled load
    // from a failed one.
    return gLastError == kErrNone;
}

void CDocManager::OpenPreview (const juce::File& file)
{
    // Put back at the end, so looking at previews leaves the preferred folder as it was whatever
    // the load does to it.
    const juce::String musicFolder = gPrefs.m_musicFolder;
    if (PreviewOpen())
        CloseScore (false);
    // Has to be up before OpenScore, which reads it to choose m_preview over the list. It comes
    // down again when the load fails, since no preview is then open.
    gFlags[kFlagPreview] = 1;
    if (! OpenScore (file, false))
        gFlags[kFlagPreview] = 0;
    gPrefs.m_musicFolder = musicFolder;
}

void CDocManager::ClosePreview()
{
    // The flag is lowered after the close, not before: with it down, RemoveScore would bring up
    // the next listed score and CloseScore could start the new-score dialog.
    if (PreviewOpen())
        CloseScore (false);
    gFlags[kFlagPreview] = 0;
}

// ---- closing

bool CDocManager::CloseScore (bool quitting)
{
    // A running sequence refuses the close, which is why CloseAll sends kCmdStop before it starts.
    if (gFlags[kFlagSeqRunning] != 0)
        return false;
    // A finished close leaves the select tool on; the two refusals below put the former tool back.
    // With no active score there is nothing to close, and that counts as success.
    const int tool = gCursorMode;
    gCursorMode = kSelectTool;
    if (gActiveScore == nullptr)
        return true;

    CScore* score = gActiveScore;
    if (score->IsModified())
    {
        const juce::String message = score->GetDisplayName (-1) + "\n"
                                     + (quitting ? TRANS ("before quitting") : TRANS ("before closing")) + "?";
        const int answer = CYesNoCancel::Ask (TRANS ("Close Score"), TRANS ("Save your changes to"), message);
        if (answer == CYesNoCancel::kCancel)
        {
            gCursorMode = tool;
            return false;
        }
        // only a save that really wrote the file lets the score go
        if (answer == CYesNoCancel::kYes && ! SaveScoreAs (false))
        {
            gCursorMode = tool;
            return false;
        }
    }
    RemoveScore (score);
    if (gLibraryPanel != nullptr)
        gLibraryPanel->ScoreChanged();
    gPrefs.m_thruRouting[0] = -1;
    // Closing the last listed score brings up the new-score dialog if the preference asks for it.
    // CloseAll passes quitting as true, so emptying the list there does not.
    if (! PreviewOpen() && ! quitting && gPrefs.m_bNewDialog != 0 && m_scores.empty() && gMainView != nullptr)
        NewScore();
    if (gMainView != nullptr)
        gMainView->repaint();
    return true;
}

// False can still mean that some scores are gone: with three modified scores open and a cancel at
// the second question, the one at index 2 is already closed and those at 1 and 0 remain.
bool CDocManager::CloseAll()
{
    if (gFlags[kFlagSaving] != 0 || gFlags[kFlagAutoSaving] != 0)
        return false;
    // While this is set AutoSave takes no snapshot; a refused close clears it again.
    gFlags[kFlagClosingAll] = 1;
    if (gFlags[kFlagSeqRunning] != 0)
        CTransport::DoCommand (kCmdStop);
    EnableAutoSaveTimer (false);
    CPluginWindow::CloseAllWindows();
    // Runs from the end down, so an erased entry does not shift those still to visit: removing
    // index 2 leaves 1 and 0 in place.
    for (int i = (int) m_scores.size() - 1; i >= 0; --i)
    {
        // RemoveScore runs the message loop while the view settles, so the size is checked again
        // before indexing.
        if (i >= (int) m_scores.size())
            continue;
        CScore* score = m_scores[(size_t) i].get();
        // CloseScore works on gActiveScore, so the globals are pointed at this score directly,
        // without the layout and view work of SetActiveScore.
        gActiveScore = score;
        gMainScore = MainOf (score);
        if (! score->IsModified())
            RemoveScore (score);
        else if (! CloseScore (true))
        {
            EnableAutoSaveTimer (true);
            gFlags[kFlagClosingAll] = 0;
            return false;
        }
    }
    return true;
}

// Asks nothing and saves nothing; the callers settle that first. A score is destroyed through its
// owner, which is m_preview, m_scores or, for a part score, its main score. After that the pointer
// may be compared but not followed.
void CDocManager::RemoveScore (CScore* score)
{
    if (score == nullptr)
        return;
    // Both exits below start the timer again.
    EnableAutoSaveTimer (false);
    // The view must drop its pointer before the score is destroyed.
    if (gMainView != nullptr && gMainView->GetScore() == score)
        gMainView->SetScore (nullptr);
    // closed on purpose: its backup is no longer offered after a crash
    if (score != m_preview.get() && (score->GetMainScore() == nullptr || score->GetMainScore() == score))
    {
        // Unlist takes off the path under which the score was last backed up; the next call takes
        // off the path that its present name gives, which can differ after a rename. Both run
        // while the score is still in m_scores, because GetAutoSaveFile looks there for its place
        // and for shared names.
        BackupSession::Unlist (score);
        BackupSession::List (GetAutoSaveFile (score), false);
    }

    // built part scores go with their main score
    score->DestroyPartScores();
    CScore* main = score->GetMainScore();

    const bool preview = PreviewOpen();
    auto it = std::find_if (m_scores.begin(), m_scores.end(), [score] (const auto& p) { return p.get() == score; });
    if (m_preview.get() == score)
        m_preview.reset();
    else if (it != m_scores.end())
    {
        if (! preview)
            it = m_scores.erase (it);
    }
    else if (main != nullptr && main != score)
    {
        // a part score: its main score owns it; the pointer is only compared from here on
        if (gActiveScore == score)
            gActiveScore = nullptr;
        score->DestroyPartScore();
    }
    if (gActiveScore == score)
        gActiveScore = nullptr;
    if (gMainScore == score)
        gMainScore = nullptr;

    if (! preview)
    {
        // Steps back when the index now points past the end: with three scores and index 2
        // removed, the size is 2 and the index becomes 1. Removing index 0 of three keeps 0, which
        // is now the following score. The cast to int makes an empty list compare against -1 and
        // not a huge unsigned number, so the index ends at -1.
        if (m_activeIndex > (int) m_scores.size() - 1)
            --m_activeIndex;
        if (m_activeIndex >= 0)
        {
            CScore* next = m_scores[(size_t) m_activeIndex].get();
            SetActiveScore (next);
            if (gMainView != nullptr)
            {
                gMainView->SetZoom (next->GetZoom());
                // the view settles before the timer runs again
                RunMessageLoop (100);
            }
            EnableAutoSaveTimer (true);
            return;
        }
    }
    // Reached when a preview closes or the list is empty. After a preview the listed scores are
    // still open, but none is active until a caller picks one, as RunNewScoreDialog does.
    gActiveScore = nullptr;
    gMainScore = nullptr;
    if (gMainView != nullptr)
    {
        gMainView->SetScore (nullptr);
        gMainView->UpdateViewButtons();
    }
    if (gMainWindow != nullptr)
        gMainWindow->setName (gAppName);
    EnableAutoSaveTimer (true);
}

// ---- showing and switching

void CDocManager::SetActiveScore (CScore* score)
{
    // Leaves m_activeIndex alone; callers that show a listed score set it first. A null score
    // clears both globals and returns with the view and title unchanged.
    gActiveScore = score;
    gMainScore = MainOf (score);
    if (score == nullptr)
        return;
    score->Activate (gArtist);
    LoadChordOptions();
    if (gChordPanel != nullptr)
        gChordPanel->UpdateFromSettings();
    score->Relayout (ProgramLayoutContext (score));
    if (gMainView != nullptr)
    {
        // The view gets the score after Relayout, so the repaint draws the new layout.
        gMainView->SetScore (score);
        gMainView->resized();
        gMainView->repaint();
    }
    // For a preview the cursor, the mixer and the panels are left alone. That also skips
    // SetCurrentPosition, which sets the thru routing.
    if (! PreviewOpen())
    {
        if (gMainView != nullptr)
            gMainView->SetZoom (score->GetZoom());
        // Each -1 keeps the value the score's own cursor has; force makes the listeners hear of a
        // move although none of the three changed.
        SetCurrentPosition (true, -1, -1, -1);
        // The clamp keeps a font type outside 0 to 2 from indexing past the font sets.
        if (gLyricPanel != nullptr)
            gLyricPanel->SetLyricFont (score->m_fontSets[std::clamp<int> (score->m_fontType, 0, 2)].fonts[TScoreFontSet::kLyric]);
        if (gMainView != nullptr)
            gMainView->RebuildMixer();
        RefreshLayoutPanels();
    }
    gLastCommand = -1;
    UpdateWindowTitle();
}

void CDocManager::SelectScore (int index)
{
    if (index < 0 || index >= (int) m_scores.size())
        return;
    // Set before SetActiveScore for the same reason as in OpenScore: the title is looked up by it.
    m_activeIndex = index;
    SetActiveScore (m_scores[(size_t) index].get());
    if (gLibraryPanel != nullptr)
        gLibraryPanel->ScoreChanged();
}

// Numbers scores that share a display name by counting earlier ones: for "A", "B", "A" the names
// are "A", "B" and "A:2". The number is worked out on each call, so once the first "A" is closed
// the other is plain "A" again.
juce::String CDocManager::GetScoreName (int index) const
{
    if (index < 0 || index >= (int) m_scores.size())
        return {};
    const juce::String name = m_scores[(size_t) index]->GetDisplayName (index);
    int same = 1;
    for (int i = 0; i < index; ++i)
        same += m_scores[(size_t) i]->GetDisplayName (i) == name ? 1 : 0;
    return same > 1 ? name + ":" + juce::String (same) : name;
}

void CDocManager::UpdateWindowTitle()
{
    if (gMainWindow == nullptr)
        return;
    if (gActiveScore == nullptr)
    {
        gMainWindow->setName (gAppName);
        return;
    }
    // A part score or a preview can be active without being the entry at m_activeIndex; it then
    // gets its display name without a number.
    const bool listed = m_activeIndex >= 0 && m_activeIndex < (int) m_scores.size()
                        && m_scores[(size_t) m_activeIndex].get() == gActiveScore;
    const juce::String name = listed ? GetScoreName (m_activeIndex) : gActiveScore->GetDisplayName (m_activeIndex);
    gMainWindow->setName (gAppName + " - [" + name + "]");
}

// ---- new score and revert

void CDocManager::NewScore()
{
    EnableAutoSaveTimer (false);
    // True does not promise a new score, as a template that failed to open also ends the dialog
    // with true; gActiveScore is therefore tested again below.
    const bool made = RunNewScoreDialog();
    if (made && gLibraryPanel != nullptr)
        gLibraryPanel->ScoreChanged();
    if (made && gActiveScore != nullptr && gMainView != nullptr)
    {
        gMainView->SetZoom (gActiveScore->GetZoom());
        if (! m_scores.empty())
        {
            if (gActiveScore->IsEmpty())
                gMainView->OpenLibraryPanel (true);
            else
                gMainView->OpenToolPanel (true);
        }
    }
    EnableAutoSaveTimer (true);
}

bool CDocManager::RunNewScoreDialog()
{
    // Read before OpenPreview can replace gActiveScore; when the dialog is cancelled, the former
    // score comes back at this zoom.
    const int zoom = gActiveScore != nullptr ? gActiveScore->GetZoom() : 100;
    if (gMainView != nullptr)
    {
        gMainView->ShowPreview (true);
        gMainView->StashPanels (false);
        RunMessageLoop (100);
    }
    // A choice that opens nothing builds the dialog afresh. gNewScorePage carries over, so it
    // starts on the page used last.
    for (;;)
    {
        auto dlg = std::make_unique<CNewScoreDlg>();
        gNewScoreInfo.m_page = gNewScorePage;
        if (! dlg->Run())
            break;
        if (gMainView != nullptr)
            gMainView->StashPanels (true);
        gNewScorePage = gNewScoreInfo.m_page;
        // juce::File must be built from an absolute path, so an empty or relative one becomes an
        // empty File instead.
        const juce::File file = juce::File::isAbsolutePath (dlg->m_path) ? juce::File (dlg->m_path) : juce::File();
        bool done = false;
        switch (gNewScorePage)
        {
            case CNewScoreDlg::kCreatePage:
            {
                const juce::String musicFolder = gPrefs.m_musicFolder;
                // The template is opened like any other score, but without an entry in the recent
                // files, and is then turned into an untitled one.
                if (OpenScore (file, false) && gActiveScore != nullptr)
                {
                    CScore* s = gActiveScore;
                    s->ApplyNewScoreInfo (gNewScoreInfo, ProgramLayoutContext (s));
                    // Cuts the tie to the template. With the template's file kept, a second new
                    // score made from it would be refused by OpenScore as already open.
                    s->SetFile (juce::File());
                    s->SetName (TRANS ("Untitled") + "-" + juce::String (++gUntitledCount));
                    UpdateWindowTitle();
                    if (gUILanguage == 5 || gUILanguage == 6)
                    {
                        const int16_t ui = (int16_t) FindFontIndex (gFontNames, gUIFontName, true);
                        auto& set = s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)];
                        for (int entry : { (int) TScoreFontSet::kTrackName, (int) TScoreFontSet::kLyric })
                            set.fonts[entry] = { ui, gDefaultTextFont.size, gDefaultTextFont.style, 0 };
                        // SetActiveScore gave the panel the template's lyric font during
                        // OpenScore, so it has to be told of the replacement.
                        if (gLyricPanel != nullptr)
                            gLyricPanel->SetLyricFont (set.fonts[TScoreFontSet::kLyric]);
                    }
                }
                gPrefs.m_musicFolder = musicFolder;
                done = true; // a template that fails to open ends the wizard all the same
                break;
            }
            case CNewScoreDlg::kRecentPage:
                done = OpenScore (file, true);
                // A cancelled load keeps its entry in the recent list, since it says nothing about
                // the file.
                if (! done && gLastError != kErrCancelled)
                    gRecentFiles.removeFile (file);
                break;
            case CNewScoreDlg::kOpenPage: done = OpenScore (file, true); break;
            case CNewScoreDlg::kImportPage: done = ImportFile (dlg->m_path); break;
            default: break;
        }
        // Cleared once the recent page has read it, so an error from this round is not carried
        // into the next.
        gLastError = 0;
        dlg.reset();
        if (done)
        {
            if (gMainView != nullptr)
                gMainView->ShowPreview (false);
            return true;
        }
    }
    // Reached when the dialog is cancelled. Closing a preview leaves no active score, so the one
    // at m_activeIndex is set up again below; with an empty list GetScore gives null and that step
    // is skipped.
    ClosePreview();
    if (gMainView != nullptr)
        gMainView->ShowPreview (false);
    if (CScore* s = GetScore (m_activeIndex))
    {
        SetActiveScore (s);
        if (gMainView != nullptr)
            gMainView->ScoreChanged (zoom);
    }
    // the side panels come back only beside a score
    if (gMainView != nullptr && ! m_scores.empty())
        gMainView->StashPanels (true);
    return false;
}

void CDocManager::RevertScore()
{
    if (gActiveScore == nullptr)
        return;
    // Works on a copy, since the score is destroyed before the file is opened again. When the file
    // is gone, the same name with .kst is tried: song.kstx missing leads to song.kst.
    juce::File file = gActiveScore->GetFile();
    if (! file.existsAsFile())
        file = file.withFileExtension (".kst");
    if (file == juce::File() || ! file.existsAsFile())
        return;
    CYesNoWithArrow question (TRANS ("Do you want to abandon your changes to") + " " + file.getFileNameWithoutExtension() + "?",
                              TRANS ("Cancel"), TRANS ("Yes"));
    if (question.RunModal (TRANS ("Revert to previous version")) != 1)
        return;
    gPrefs.m_thruRouting[0] = -1;
    const int zoom = gActiveScore->GetZoom();
    // Has to come before OpenScore, which refuses a file that a listed score still holds. The
    // score comes back as the last entry of the list, whatever place it had.
    RemoveScore (gActiveScore);
    OpenScore (file, false);
    if (gActiveScore != nullptr)
        gActiveScore->SetZoom (zoom);
}

// ---- automatic backups

juce::File CDocManager::GetAutoSaveFile (const CScore* score) const
{
    const juce::File folder (gPrefs.m_autoSaveFolder);
    // An empty File means there is no place for a backup; BackupSession::List ignores it.
    if (score == nullptr || ! juce::File::isAbsolutePath (gPrefs.m_autoSaveFolder))
        return {};
    const juce::String name = SafeBackupName (score->GetName());
    // two open scores of one name keep apart by their place in the list
    int index = -1, sharing = 0;
    // Names are compared after SafeBackupName, because that is where they collide: "a/b" and "a-b"
    // both become "a-b".
    for (size_t i = 0; i < m_scores.size(); ++i)
    {
        if (SafeBackupName (m_scores[i]->GetName()) == name)
            ++sharing;
        if (m_scores[i].get() == score)
            index = (int) i;
    }
    // With two scores named "a" at indexes 0 and 2, the files are a-1.kstx and a-3.kstx. A score's
    // path can thus change when another is opened or closed, which ListFor allows for.
    if (sharing > 1 && index >= 0)
        return folder.getChildFile (name + "-" + juce::String (index + 1) + ".kstx");
    return folder.getChildFile (name + ".kstx");
}

void CDocManager::AutoSave (CScore* score)
{
    if (score == nullptr)
        return;
    const bool skip = gFlags[kFlagClosingAll] != 0 || gFlags[kFlagPrinting] != 0 || PreviewOpen()
                      || gFlags[kFlagSeqRunning] != 0 || (score->GetMainScore() != nullptr && score->GetMainScore() != score)
                      || ! score->m_bAutoSaveDirty;
    if (! skip)
    {
        const juce::File folder (gPrefs.m_autoSaveFolder);
        // Starts as a failure, so an unset or relative folder goes straight to the alert without
        // touching the disk.
        juce::Result made = juce::Result::fail (TRANS ("No folder for automatic saves is set."));
        if (juce::File::isAbsolutePath (gPrefs.m_autoSaveFolder))
            made = folder.createDirectory();
        if (made.failed())
            ShowAlert ((int) juce::MessageBoxIconType::InfoIcon, TRANS ("Error"), made.getErrorMessage());
        else
        {
            // the backup leaves the score's own file as it was: whether it is changed stays
            score->m_bAutoSaveDirty = false;
            // a backup that could not be written is tried again at the next interval
            BackupSession::ListFor (score, GetAutoSaveFile (score));
            // The dirty flag is lowered before Take, so an edit made after the snapshot raises it
            // again and is caught by a later backup. The callback runs on the writer's thread and
            // therefore just posts a message when the write failed.
            m_backups->Write (CBackupSnapshot::Take (*score), GetAutoSaveFile (score), [score] (int err) {
                if (err != kErrNone)
                    juce::MessageManager::callAsync ([score] {
                        // The score may have been closed while the backup was being written, so
                        // its pointer is first looked for among the open scores and followed only
                        // when found.
                        for (int i = 0; i < gDocManager.GetNumScores(); ++i)
                            if (gDocManager.GetScore (i) == score)
                                score->m_bAutoSaveDirty = true;
                    });
            });
        }
    }
    gFlags[kFlagAutoSaving] = 0;
    // Stamped also when the backup was skipped or the folder could not be made, so the time is
    // that of the last attempt, not of the last file written.
    score->m_lastAutoSaveTime = juce::Time::currentTimeMillis() / 1000;
}

// ---- the backups offered at the next start when a run did not end normally
namespace
{
bool sListKept = false; // this run keeps the list
std::map<const void*, juce::File> sListedFor; // the backup listed for each open score

juce::File BackupListFile() { return GetSupportFolder().getChildFile ("Backups.list"); }

// The listed backups that are still there, each once.
juce::Array<juce::File> ListedBackups()
{
    // A line counts when it is an absolute path to an existing file. Backups are listed before
    // they are written, so a path whose file was not finished drops out here.
    juce::StringArray lines;
    BackupListFile().readLines (lines);
    juce::Array<juce::File> files;
    for (const auto& line : lines)
        if (juce::File::isAbsolutePath (line) && juce::File (line).existsAsFile())
            files.addIfNotAlreadyThere (juce::File (line));
    return files;
}
} // namespace

namespace BackupSession
{
// The list file doubles as the sign of an abnormal end: End deletes it, so backups still listed at
// the start come from a run that did not get there.
void Begin()
{
    const juce::File list = BackupListFile();
    // Read before the next line empties the file for this run.
    const juce::Array<juce::File> backups = list.existsAsFile() ? ListedBackups() : juce::Array<juce::File>();
    // Stays false when the folder or the file cannot be written, which turns List and the deletion
    // in End into no-ops for the whole run.
    sListKept = list.getParentDirectory().createDirectory().wasOk() && list.replaceWithText ({});
    if (backups.isEmpty())
        return;
    juce::StringArray names;
    for (const auto& f : backups)
        names.add (f.getFileNameWithoutExtension());
    const int answer = CModalSeam::MessageBox (
        juce::MessageBoxIconType::QuestionIcon, TRANS ("Recover Scores"),
        TRANS ("The program did not end normally. Open the automatic backups of the scores that were open?") + "\n\n"
            + names.joinIntoString ("\n"),
        TRANS ("Open"), TRANS ("Not Now"));
    if (answer != 1)
        return;
    // The count is taken again for each file, so a backup that fails to open uses up no place:
    // with six listed, none open and the second failing, the first, third, fourth and fifth are
    // opened.
    for (const auto& f : backups)
        if (gDocManager.GetNumScores() < CDocManager::kMaxScores)
            gDocManager.OpenScore (f, false);
}

void End()
{
    if (sListKept)
        BackupListFile().deleteFile();
    sListKept = false;
    sListedFor.clear();
}

// Keeps one path per owner: when a renamed score moves from a.kstx to b.kstx, a.kstx leaves the
// list before b.kstx enters it. The old file itself stays on disk. The owner serves as a key and
// is not followed.
void ListFor (const void* owner, const juce::File& backup)
{
    const auto it = sListedFor.find (owner);
    if (it != sListedFor.end() && it->second != backup)
        List (it->second, false);
    List (backup, true);
    sListedFor[owner] = backup;
}

void Unlist (const void* owner)
{
    const auto it = sListedFor.find (owner);
    if (it == sListedFor.end())
        return;
    // Comes before the erase, which would leave the iterator and its path invalid.
    List (it->second, false);
    sListedFor.erase (it);
}

void List (const juce::File& backup, bool add)
{
    if (! sListKept || backup == juce::File())
        return;
    juce::StringArray lines;
    BackupListFile().readLines (lines);
    lines.removeEmptyStrings();
    const bool listed = lines.contains (backup.getFullPathName());
    // Later backups of an unchanged path end here, without rewriting the file.
    if (listed == add)
        return;
    if (add)
        lines.add (backup.getFullPathName());
    else
        lines.removeString (backup.getFullPathName());
    // Written out at each change, because the list is meant for a run that ends without reaching
    // End and would be lost if kept in memory.
    BackupListFile().replaceWithText (lines.joinIntoString ("\n") + (lines.isEmpty() ? "" : "\n"), false, false, "\n");
}
} // namespace BackupSession

// Blocks the caller until the queue is empty. A failed write raises the dirty flag later, when the
// message loop delivers the posted call.
void CDocManager::WaitForBackups()
{
    m_backups->WaitUntilDone();
}

void CDocManager::EnableAutoSaveTimer (bool on)
{
    if (gMainView != nullptr)
        gMainView->EnableTimer (on);
}

// ---- cursor

void CDocManager::SetCurrentPosition (bool force, int track, int bar, int staffRow)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    bool changed = force;
    if (! score->IsEmpty())
    {
        TScoreCursor* c = score->ValidateCurrent();
        // Copied because c points at the score's live cursor, which the lines below change; the
        // comparison at the end needs the former values.
        const int oldTrack = c->m_track, oldBar = c->m_bar, oldRow = c->m_staffRow;
        if (track == -1)
            track = oldTrack;
        if (bar == -1)
            bar = oldBar;
        if (staffRow == -1)
            staffRow = oldRow;
        // Holds the request to the last track: with four tracks, 7 becomes 3.
        track = std::min (track, score->GetNumTracks() - 1);
        if (const CTrack* t = score->GetTrack (oldTrack))
        {
            const auto& v = t->m_voices[std::clamp (c->m_voice, 0, 7)];
            gPrefs.m_thruRouting[0] = v.deviceId;
            gPrefs.m_thruRouting[1] = v.channel;
            gPrefs.m_thruRouting[2] = v.patchId;
        }
        c->m_staffRow = staffRow;
        score->SetCurrent (track, staffRow, bar, -1);
        // Compared after the cap, so asking for track 7 while on the last of four is not a move.
        changed = changed || track != oldTrack || bar != oldBar || staffRow != oldRow;
    }
    // CursorPlaced goes out on each call that has an active score, even an empty one; CursorMoved
    // needs a real change or force.
    TellCursorListeners ([score] (CCursorListener& l) { l.CursorPlaced (*score); });
    if (changed)
        TellCursorListeners ([score] (CCursorListener& l) { l.CursorMoved (*score); });
}

void CDocManager::AddCursorListener (CCursorListener* listener)
{
    // A listener added twice is kept once, so it hears each event once and a single removal takes
    // it off.
    if (std::find (m_cursorListeners.begin(), m_cursorListeners.end(), listener) == m_cursorListeners.end())
        m_cursorListeners.push_back (listener);
}

// The list holds plain pointers and owns nothing, so a listener has to be removed before it is
// destroyed. Removing one that is not listed does nothing.
void CDocManager::RemoveCursorListener (CCursorListener* listener)
{
    m_cursorListeners.erase (std::remove (m_cursorListeners.begin(), m_cursorListeners.end(), listener), m_cursorListeners.end());
}

void CDocManager::TellEntryAccidentalCleared()
{
    TellCursorListeners ([] (CCursorListener& l) { l.EntryAccidentalCleared(); });
}

CTrack* CDocManager::GetCurrentTrack()
{
    if (gActiveScore == nullptr)
        return nullptr;
    return gActiveScore->ValidateCurrent()->m_pTrack;
}

// Null without an active score; otherwise ValidateCurrent has run on the cursor just before it is
// handed out.
TScoreCursor* CDocManager::GetCursor()
{
    return gActiveScore != nullptr ? gActiveScore->ValidateCurrent() : nullptr;
}

void CDocManager::ShowTrackPluginWindow()
{
    // Does nothing without an active score or a current track.
    if (CTrack* track = GetCurrentTrack())
        CTrackDevice::ShowInstrumentWindow (*track);
}
