// User presets of tracks: the save menu and saving "Patches" files.
#include "panels/TrackPresets.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"

namespace
{
// Folder of the last saved preset; offered again while it exists.
juce::File& RememberedFolder()
{
    // Starts as an empty File and lasts for the program run; the reference lets SaveUserPreset
    // assign to it.
    static juce::File folder;
    return folder;
}

// A track name as a file name in the preset folder: no separators, no leading dots.
juce::String PresetFileName (const juce::String& trackName)
{
    // Separators become dashes first because createLegalFileName would drop them: "A/B" turns into
    // "A-B" instead of "AB".
    juce::String name = juce::File::createLegalFileName (trackName.replaceCharacters ("/\\", "--")).trim();
    while (name.startsWithChar ('.'))
        name = name.substring (1);
    return name.isEmpty() ? juce::String ("Preset") : name;
}

// Passes one track to the audio engine as XML. The element given to SavePatch is the first child
// that WriteXML put under holder, or holder itself if there is none. That child belongs to holder,
// which therefore has to live until the call returns.
bool WritePatch (CTrack& track, const juce::File& file)
{
    if (gAudioEngine == nullptr)
        return false;
    juce::XmlElement holder ("Track");
    track.WriteXML (holder);
    const juce::XmlElement* written = holder.getFirstChildElement();
    if (track.m_voices[0].libraryIndex > 1000)
        track.m_voices[0].libraryIndex = 0;
    const int device = track.m_voices[0].deviceId;
    const juce::String library = gDevices.GetLibraryName (device, track.m_voices[0].libraryIndex);
    return gAudioEngine->SavePatch (file, device, track.GetInstrumentId(), library, written != nullptr ? written : &holder);
}
} // namespace

void ShowTrackPresetMenu()
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->GetMainScore() != nullptr)
        return;
    // Selected tracks are counted in the main score, the one SaveUserPreset reads the selection
    // from.
    CScore* main = gMainScore != nullptr ? gMainScore : score;
    const CSelect* sel = main->GetSelection();
    juce::PopupMenu menu;
    menu.addItem (1, "Save Current Track as a User Preset...", true);
    menu.addItem (2, "Save Selected Tracks as a User Preset...", sel != nullptr && sel->CountSelectedTracks() > 0);
    // A result other than 1 or 2 saves nothing.
    const int chosen = CModalSeam::PopupMenu (menu);
    if (chosen == 1)
        SaveUserPreset (score->ValidateCurrent()->m_track, 1, 0);
    else if (chosen == 2)
        SaveUserPreset (0, main->GetNumTracks(), 1);
}

void SaveUserPreset (int firstTrack, int count, int mode)
{
    CScore* score = gMainScore != nullptr ? gMainScore : gActiveScore;
    if (score == nullptr)
        return;
    CTrack* first = score->GetTrack (firstTrack);
    if (first == nullptr)
        return;
    juce::File folder = GetSupportFolder ("User Presets");
    if (! folder.isDirectory())
        folder.createDirectory();
    // The remembered folder replaces the default one only while it still exists on disk.
    if (RememberedFolder() != juce::File() && RememberedFolder().isDirectory())
        folder = RememberedFolder();
    // A single track is saved whether or not it holds selected items, so the second menu entry
    // also takes this path in a score with one track.
    if (count == 1)
        mode = 0;
    const juce::File start = folder.getChildFile (PresetFileName (first->GetName (false)) + ".xml");
    // An empty File ends the save here, before the folder is remembered or an existing file is
    // deleted.
    const juce::File file = CModalSeam::ChooseFile ("Save Preset", start, "*.xml", true);
    if (file == juce::File())
        return;
    RememberedFolder() = file.getParentDirectory();
    // The loop below hands this same file to WritePatch for each track, so an old preset is
    // removed once, ahead of the first track and not between tracks.
    file.deleteFile();
    if (mode == 0)
    {
        WritePatch (*first, file);
        return;
    }
    const CSelect* sel = score->GetSelection();
    // Stops at the end of the range or of the score, whichever comes first: firstTrack 2 with
    // count 3 visits tracks 2, 3 and 4 if they exist.
    for (int t = firstTrack; t < firstTrack + count && t < score->GetNumTracks(); ++t)
        if (sel != nullptr && sel->HasSelectionInTrack (t, true))
            WritePatch (*score->GetTrack (t), file);
}
