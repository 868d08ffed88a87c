// The File-menu operations that ask for a file: open, import, save (as), export, load image;
// printing hands the shown score to the print job.
#include <algorithm>
#include "commands/ProgramLayoutContext.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "commands/PrintJob.h"
#include "drawing/PictureDecoder.h"
#include "items/CGraphicImage.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "formats/WriteMusicXMLFile.h"
#include "commands/BackupSession.h"
#include "platform/CModalSeam.h"
#include "playback/ExportMidiFile.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "score/TScoreLists.h"
#include "score/TTitleItem.h"
#include "tasks/CScoreTask.h"
#include "views/CMainView.h"

namespace
{
// The folder of the last MIDI or MusicXML export; empty until the first one.
juce::File sScoreExportFolder;
} // namespace

bool CDocManager::ChooseScoreFile()
{
    // every kind the program reads, imports and older documents too
    const juce::File chosen = CModalSeam::ChooseFile (TRANS ("Load Score"), juce::File (gPrefs.m_musicFolder),
                                                      CScore::ReadablePatterns(), false);
    if (chosen == juce::File())
        return false;
    return OpenScore (chosen, true);
}

bool CDocManager::ImportFile (const juce::String& path)
{
    if (path.isNotEmpty())
        return juce::File::isAbsolutePath (path) && OpenScore (juce::File (path), true);
    const juce::File chosen = CModalSeam::ChooseFile (TRANS ("Import MIDI or MusicXML File"),
                                                      juce::File (gPrefs.m_importInputFolder),
                                                      "*.mid;*.midi;*.xml;*.mxl;*.musicxml", false);
    if (chosen == juce::File())
        return false;
    return OpenScore (chosen, true);
}

juce::String CDocManager::ProposedFileName (CScore& score)
{
    CScore* main = score.MainOrSelf();
    const juce::String name = score.GetName();
    TTitleItem title;
    main->GetTitleItem (0, &title);
    const juce::String titled = TTitleItem::GetLine (title, 0).trim();
    if (main->GetFile() != juce::File() || titled.isEmpty())
        return name;
    const juce::String mainName = main->GetName();
    return &score != main && mainName.isNotEmpty() && name.startsWith (mainName) ? titled + name.substring (mainName.length()) : titled;
}

bool CDocManager::SaveScoreAs (bool ask)
{
    // a part shown is a view of its main score: the whole score is saved, never the part alone
    CScore* shown = gActiveScore;
    CScore* score = shown != nullptr ? shown->MainOrSelf() : nullptr;
    if (score == nullptr)
        return false;
    const juce::String mainName = score->GetName();
    juce::File target = score->GetFile() != juce::File() ? score->GetFile().withFileExtension (".kstx") : juce::File();
    if (ask || target == juce::File())
    {
        juce::File start = target;
        if (start == juce::File())
        {
            start = GetScoresFolder();
            // a new score is proposed under its title, else under its name ("Untitled-1")
            const juce::String proposal = ProposedFileName (*score);
            if (proposal.isNotEmpty())
                start = start.getChildFile (juce::File::createLegalFileName (proposal));
        }
        // the question below asks before a file is replaced: the chooser would not know the
        // name the extension makes
        const juce::File chosen = CModalSeam::ChooseFile (TRANS ("Save Score As"), start, "*" + gScoreExtX, true, false);
        if (chosen == juce::File())
            return false;
        target = chosen;
        ask = true;
    }
    target = target.withFileExtension (".kstx");
    const juce::File keep = score->GetFile();
    // Only the score's own document is written without asking; the file beside an imported or
    // older document, or any other chosen, may be another score.
    const bool own = target == keep && ! score->IsConverted();
    if (! own && target.exists())
    {
        if (CModalSeam::MessageBox (juce::MessageBoxIconType::QuestionIcon, TRANS ("Save Score"),
                                    TRANS ("\"%s\" already exists. Do you want to replace it?").replace ("%s", target.getFileName()),
                                    TRANS ("Replace"), TRANS ("Cancel"))
            != 1)
            return false;
    }
    // the writer's status decides: a failed save keeps the score open and modified
    gFlags[kFlagSaving] = 1;
    const int err = score->Save (target.getFullPathName());
    gFlags[kFlagSaving] = 0;
    if (err != kErrNone)
    {
        if (err != kErrCancelled)
            CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("File Save Error"),
                                    TRANS ("The score could not be saved as \"%s\".").replace ("%s", target.getFullPathName()));
        return false;
    }
    gRecentFiles.addFile (target);
    // the saved work is in the file: its backup is not offered after a crash
    BackupSession::Unlist (score);
    if (ask)
    {
        // the part shown takes its main score's new name
        if (shown != score && mainName.isNotEmpty() && shown->GetName().startsWith (mainName))
            shown->SetName (score->GetName() + shown->GetName().substring (mainName.length()));
        UpdateWindowTitle();
    }
    else if (keep != target)
        score->SetFile (keep); // saving an older document kind writes a ".kstx" beside it
    return true;
}

void CDocManager::ExportFile (bool midi)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    const juce::String ext = midi ? "mid" : "xml";
    const juce::File folder = sScoreExportFolder.isDirectory() ? sScoreExportFolder : GetScoresFolder();
    juce::String name = score->GetFile().getFileNameWithoutExtension();
    if (name.isEmpty())
        name = juce::File::createLegalFileName (score->GetName());
    // the question below asks before a file is replaced: the chooser would not know the name
    // the extension makes
    const juce::File chosen = CModalSeam::ChooseFile (midi ? TRANS ("Export as MIDI file") : TRANS ("Export as MusicXML file"),
                                                      folder.getChildFile (name), "*." + ext, true, false);
    if (chosen == juce::File())
        return;
    // a name already ending in one of the format's extensions is kept as typed
    const juce::StringArray own = midi ? juce::StringArray { ".mid", ".midi" } : juce::StringArray { ".xml", ".musicxml" };
    const bool named = own.contains (chosen.getFileExtension(), true);
    const juce::File path = named ? chosen : chosen.getSiblingFile (chosen.getFileName() + "." + ext);
    if (path.exists()
        && CModalSeam::MessageBox (juce::MessageBoxIconType::QuestionIcon, midi ? TRANS ("Export as MIDI file") : TRANS ("Export as MusicXML file"),
                                   TRANS ("\"%s\" already exists. Do you want to replace it?").replace ("%s", path.getFileName()),
                                   TRANS ("Replace"), TRANS ("Cancel"))
               != 1)
        return;
    if (midi)
        ExportMidiFile (score, path);
    else
    {
        EnableAutoSaveTimer (false);
        // the export reads the page layout: a score shown in scroll mode lays out its pages for it
        const bool scroll = score->SetScrollMode (ProgramLayoutContext (score), false, false);
        const bool written = WriteMusicXMLFile (score, gArtist, path);
        score->SetScrollMode (ProgramLayoutContext (score), scroll, true);
        EnableAutoSaveTimer (true);
        if (! written)
        {
            // an export never ends without a file or a word
            CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("File Save Error"),
                                    TRANS ("The score could not be exported as \"%s\".").replace ("%s", path.getFullPathName()));
            return;
        }
    }
    sScoreExportFolder = path.getParentDirectory();
}

void CDocManager::LoadImage (bool onPage)
{
    if (gActiveScore == nullptr)
        return;
    const juce::File start = gPrefs.m_imageInputFolder.isNotEmpty() ? juce::File (gPrefs.m_imageInputFolder)
                                                                     : GetPicturesFolder();
    // ".jpg" is the usual spelling of JPEG names: without it most photographs are hidden
    const juce::File chosen = CModalSeam::ChooseFile (TRANS ("Load Image"), start, "*.png;*.jpeg;*.jpg;*.gif", false);
    if (chosen == juce::File())
        return;
    gPrefs.m_imageInputFolder = chosen.getFullPathName();
    // through the decoders that survive damaged files (the framework's own loaders crash on
    // them); a picture past what the score's pictures may take together is not read either
    const juce::Image image = ReadPictureFile (chosen);
    int64_t pixels = PicturePixels (image);
    for (const auto& picture : gActiveScore->m_images)
        pixels += PicturePixels (picture.image);
    if (image.isValid() && pixels <= kMaxScorePicturePixels)
        InsertGraphic (image, onPage);
}

bool CDocManager::InsertGraphic (const juce::Image& image, bool onPage)
{
    CScore* score = gActiveScore;
    if (score == nullptr || ! image.isValid())
        return true;
    const TScoreCursor* cursor = score->ValidateCurrent();
    CGraphicImage item;
    auto* task = new CScoreTask();
    task->Begin (score, "Insert Graphic");
    task->SavePageItems();
    score->AddTask (task);
    task->AddLineRect (cursor->m_pLine);

    item.IBarItemAt (InsertRecordAt (*cursor));
    TScoreImage picture;
    picture.image = image;
    item.m_uniqueID = (int16_t) score->AddImage (picture);
    item.m_width = (int16_t) std::min (image.getWidth(), 32767);
    item.m_height = (int16_t) std::min (image.getHeight(), 32767);
    const bool blank = cursor->m_pPage != nullptr && cursor->m_pPage->m_isBlank != 0;
    if (blank || onPage || cursor->m_pTrkBar == nullptr)
    {
        task->SetUpdateAll (true);
        item.m_hOffset = (int16_t) cursor->m_pagePos.x;
        item.m_vOffset = (int16_t) cursor->m_pagePos.y;
        item.m_pageNumber = (int16_t) std::max (0, cursor->m_page);
        score->AddPageItem (&item);
    }
    else
    {
        task->SaveTrkBar (cursor->m_pTrkBar);
        item.m_pageNumber = -1;
        cursor->m_pTrkBar->InsertItem (&item, false);
    }
    task->Update();
    return true;
}

void CDocManager::PrintParts()
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    TPrintSettings settings;
    score->GetPrintSettings (&settings);
    // The dialog's two-sided choice is kept only after a good job.
    if (PrintScore (settings, score->GetName(), score->GetPageCount()))
        score->SetPrintSettings (settings);
}
