// User presets of tracks: saving and reading "Patches" files.
#include <cstddef>
#include <cstring>
#include "app/Helpers.h"
#include "commands/CurrentRecords.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CTrackDevice.h"
#include "libraries/CSoundMaps.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "audio/TrackPresets.h"
#include "score/CSelect.h"

namespace
{
// Folder of the last saved preset; offered again while it exists.
juce::File& RememberedFolder()
{
    // Created on the first call and kept until the program ends. The reference lets SaveUserPreset
    // assign a new folder through it.
    static juce::File folder;
    return folder;
}

// A track name as a file name in the preset folder: no separators, no leading dots.
juce::String PresetFileName (const juce::String& trackName)
{
    // Separators become dashes first, because createLegalFileName would simply remove them:
    // "Piano/Organ" stays readable as "Piano-Organ".
    juce::String name = juce::File::createLegalFileName (trackName.replaceCharacters ("/\\", "--")).trim();
    // A loop, since there may be several dots: "..Lead" becomes "Lead". A name made only of dots
    // ends up empty and falls back to "Preset".
    while (name.startsWithChar ('.'))
        name = name.substring (1);
    return name.isEmpty() ? juce::String ("Preset") : name;
}

bool WritePatch (CTrack& track, const juce::File& file)
{
    if (gAudioEngine == nullptr)
        return false;
    juce::XmlElement holder ("Track");
    track.WriteXML (holder);
    // WriteXML puts the track's element inside the holder, so the child is what gets saved; the
    // holder itself serves if no child was written.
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
    // A score that belongs to a main score offers no presets, so the menu doesn't open.
    if (score == nullptr || score->GetMainScore() != nullptr)
        return;
    CScore* main = gMainScore != nullptr ? gMainScore : score;
    const CSelect* sel = main->GetSelection();
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Save Current Track as a User Preset") + "...", true);
    menu.addItem (2, TRANS ("Save Selected Tracks as a User Preset") + "...", sel != nullptr && sel->CountSelectedTracks() > 0);
    const int chosen = CModalSeam::PopupMenu (menu);
    // The first choice saves the one track of the current record. The second passes the whole
    // track range with mode 1 and leaves it to SaveUserPreset to pick the selected ones.
    if (chosen == 1)
        SaveUserPreset (score->ValidateCurrent()->m_track, 1, 0);
    else if (chosen == 2)
        SaveUserPreset (0, main->GetNumTracks(), 1);
}

// Asks for a file and writes one track (mode 0) or the selected tracks of a range (other modes)
// into it. A count of 1 forces mode 0, so that track is saved whether it is selected or not.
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
    if (RememberedFolder() != juce::File() && RememberedFolder().isDirectory())
        folder = RememberedFolder();
    if (count == 1)
        mode = 0;
    const juce::File start = folder.getChildFile (PresetFileName (first->GetName (false)) + ".xml");
    const juce::File file = CModalSeam::ChooseFile ("Save Preset", start, "*.xml", true);
    // A cancelled dialog returns here, before the remembered folder changes or an existing file is
    // deleted.
    if (file == juce::File())
        return;
    RememberedFolder() = file.getParentDirectory();
    // Deleted once, ahead of the loop: the selected tracks all go to this same file, and deleting
    // it for each would lose the ones before.
    file.deleteFile();
    if (mode == 0)
    {
        WritePatch (*first, file);
        return;
    }
    const CSelect* sel = score->GetSelection();
    for (int t = firstTrack; t < firstTrack + count && t < score->GetNumTracks(); ++t)
        if (sel != nullptr && sel->HasSelectionInTrack (t, true))
            WritePatch (*score->GetTrack (t), file);
}

bool CTrackDevice::ReadPatch (CTrack& track, const juce::XmlElement* patch)
{
    const juce::XmlElement* info = patch != nullptr ? patch->getChildByName ("Info") : nullptr;
    if (info == nullptr)
        return false;
    const juce::String device = info->getStringAttribute ("device");
    const juce::String library = info->getStringAttribute ("library");
    if (device.isEmpty())
        return false;
    // Both lookups run before anything is applied, so an unknown device leaves the track as it
    // was.
    const int id = gDevices.FindDeviceId (device);
    const int lib = gSoundMaps.FindLibrary (id, library);
    if (id < 0)
        return false; // no device of that name here: nothing is applied
    if (const juce::XmlElement* saved = patch->getChildByName ("Track"))
        track.ReadXML (*saved, true);
    // Follows ReadXML so that the device found on this system replaces whatever the saved track
    // brought along. The channel is passed as -1 and therefore kept.
    ChangeDevice (track, id, lib, -1, -1);

    static constexpr uint8_t kBass[4] = { 55, 50, 45, 40 };
    static constexpr uint8_t kBass5[5] = { 55, 50, 45, 40, 35 };
    static constexpr uint8_t kGuitar[6] = { 76, 71, 67, 62, 57, 52 };
    // The whole array is cleared first, so strings beyond n hold 0 and not an old tuning.
    auto setTunings = [&track] (const uint8_t* t, int n) {
        std::memset (track.m_tunings, 0, sizeof track.m_tunings);
        std::memcpy (track.m_tunings, t, (size_t) n);
        track.m_numStrings = (uint8_t) n;
    };
    if (track.m_trackType == CTrack::kTablature)
    {
        int strings = 0;
        // The staff has one line per string, so the set bits of the line map are counted, up to 8.
        // A map of 1984 has five bits set and selects the five-string tuning.
        for (int bit = 15; bit >= 0 && strings < 8; --bit)
            strings += (track.m_lineMap >> bit) & 1;
        if (strings == 4)
            setTunings (kBass, 4);
        else if (strings == 5)
            setTunings (kBass5, 5);
        else if (strings == 6)
            setTunings (kGuitar, 6);
        else
        {
            // For other string counts every byte of the array gets the same pitch, 60.
            std::memset (track.m_tunings, 60, sizeof track.m_tunings);
            track.m_numStrings = (uint8_t) strings;
        }
    }
    else if (track.m_clef == 1)
        setTunings (kBass, 4);
    else
        setTunings (kGuitar, 6);

    // The plug-in state comes last because it goes to the instrument node, which ChangeDevice has
    // to assign first.
    if (const juce::XmlElement* state = patch->getChildByName ("State"); state != nullptr && gAudioEngine != nullptr)
        gAudioEngine->ApplyNodeState (state, track.GetInstrumentId());
    return true;
}
