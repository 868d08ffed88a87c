// The File-menu operations that ask for a file: open, import, save (as); and the ones whose
// writers do not exist yet (export, images, printing), kept as stand-ins here for the main
// window's work.
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"

bool CDocManager::ChooseScoreFile()
{
    const juce::File chosen = CModalSeam::ChooseFile (TRANS ("Load Score"), juce::File (gPrefs.m_musicFolder),
                                                      "*.kst;*.kstx;*.qxv;*.qxvx", false);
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
                                                      "*.mid;*.xml;*.mxl;*.musicxml", false);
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
            start = GetScoresFolder();
            if (score->GetName().isNotEmpty())
                start = start.getChildFile (juce::File::createLegalFileName (score->GetName()));
        }
        const juce::File chosen = CModalSeam::ChooseFile (TRANS ("Save Score As"), start, "*.kstx", true);
        if (chosen == juce::File())
            return false;
        target = chosen;
        ask = true;
    }
    target = target.withFileExtension (".kstx");
    const juce::File keep = score->GetFile();
    // the writer reports through its status: a failed save keeps the score open and modified
    if (score->Save (target.getFullPathName()) != kErrNone)
        return false;
    gRecentFiles.addFile (target);
    if (ask)
        UpdateWindowTitle();
    else if (keep != target)
        score->SetFile (keep); // saving an older document kind writes a ".kstx" beside it
    return true;
}

void CDocManager::ExportFile (bool)
{
    // stand-in: the MIDI and MusicXML writers come with their own work
}

void CDocManager::LoadImage (bool)
{
    // stand-in: graphic-image items come with the graphics work
}

void CDocManager::PrintParts()
{
    // stand-in: the print job comes with the main window's work
}
