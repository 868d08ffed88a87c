// The File-menu operations that ask for a file: open, import, save (as), export, load image;
// printing hands the shown score to the print job.
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "commands/PrintJob.h"
#include "formats/WriteMusicXMLFile.h"
#include "platform/CModalSeam.h"
#include "playback/ExportMidiFile.h"
#include "score/CScore.h"
#include "views/CMainView.h"

namespace
{
// The folder of the last export; empty until the first one.
juce::File gExportFolder;
} // namespace

bool CDocManager::ChooseScoreFile()
{
    const juce::File chosen = CModalSeam::ChooseFile (TRANS ("Load Score"), juce::File (gPrefs.m_musicFolder),
                                                      "*.kst; *.kstx; *.qxv; *.qxvx;", false);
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
                                                      "*.mid; *.xml; *.mxl; *.musicxml", false);
    if (chosen == juce::File())
        return false;
    return OpenScore (chosen, true);
}

bool CDocManager::SaveScoreAs (bool ask)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return false;
    juce::File target = score->GetFile() != juce::File() ? score->GetFile().withFileExtension (".kstx") : juce::File();
    if (ask || target == juce::File())
    {
        juce::File start = target;
        if (start == juce::File())
        {
            start = GetDocumentsFolder();
            if (score->GetName().isNotEmpty())
                start = start.getChildFile (juce::File::createLegalFileName (score->GetName()));
        }
        // the chooser asks before replacing an existing file
        const juce::File chosen = CModalSeam::ChooseFile (TRANS ("Save Score As"), start, "*" + gScoreExtX, true);
        if (chosen == juce::File())
            return false;
        target = chosen;
        ask = true;
    }
    target = target.withFileExtension (".kstx");
    const juce::File keep = score->GetFile();
    if (! ask && target != keep && target.exists() && ! score->IsConverted())
    {
        // Save of an older document kind writes beside it: another score of that name is
        // not replaced without asking
        if (CModalSeam::MessageBox (juce::MessageBoxIconType::QuestionIcon, TRANS ("Save Score"),
                                    TRANS ("\"%s\" already exists. Do you want to replace it?").replace ("%s", target.getFileName()),
                                    TRANS ("Replace"), TRANS ("Cancel"))
            != 1)
            return false;
    }
    // the writer's status decides: a failed save keeps the score open and modified
    const int err = score->Save (target.getFullPathName());
    if (err != kErrNone)
    {
        if (err != kErrCancelled)
            CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("File Save Error"),
                                    TRANS ("The score could not be saved as \"%s\".").replace ("%s", target.getFullPathName()));
        return false;
    }
    gRecentFiles.addFile (target);
    if (ask)
        UpdateWindowTitle();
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
    const juce::File folder = gExportFolder.isDirectory() ? gExportFolder : GetDocumentsFolder();
    juce::String name = score->GetFile().getFileNameWithoutExtension();
    if (name.isEmpty())
        name = juce::File::createLegalFileName (score->GetName());
    const juce::File chosen = CModalSeam::ChooseFile (midi ? TRANS ("Export as MIDI file") : TRANS ("Export as Music Xml file"),
                                                      folder.getChildFile (name), "*." + ext, true);
    if (chosen == juce::File())
        return;
    const juce::File path = chosen.withFileExtension (ext);
    if (midi)
        ExportMidiFile (score, path);
    else
    {
        EnableAutoSaveTimer (false);
        const bool scroll = score->IsScrollMode();
        score->m_bScrollMode = false; // the export writes the page layout
        WriteMusicXMLFile (score, path);
        score->m_bScrollMode = scroll;
        EnableAutoSaveTimer (true);
    }
    gExportFolder = path.getParentDirectory();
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
    const juce::Image image = juce::ImageFileFormat::loadFrom (chosen);
    if (image.isValid())
        InsertGraphic (image, onPage);
}

bool CDocManager::InsertGraphic (const juce::Image& image, bool onPage)
{
    // stand-in: the graphic-image item comes with the graphics items; nothing is inserted
    (void) image;
    (void) onPage;
    return true;
}

void CDocManager::PrintParts()
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    TPrinterSettings settings;
    score->GetPrinterSettings (&settings);
    // The dialog's two-sided choice is kept only after a good job.
    if (PrintScore (settings, score->GetName(), score->GetPageCount()))
        score->SetPrinterSettings (settings);
}
