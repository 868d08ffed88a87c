/*
 * Takes a copy of what identifies one voice's sound on a track and fills combo boxes from that
 * copy. Load comes first; the fill methods read only the copied fields and the name preference, so
 * they do not follow later changes to the track.
 */
#include "dialogs/TVoiceSound.h"
#include <cstring>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "controls/CComboBox.h"
#include "controls/ComboFillers.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include "score/CTrack.h"

void TVoiceSound::Load (CTrack* track, int voice)
{
    *this = {};
    if (track == nullptr)
        return;
    // A voice outside 0 to 7 is treated as voice 0.
    voice = voice < 0 || voice > 7 ? 0 : voice;
    track->CopyVoiceName (voice, name);
    name[63] = 0;
    // The device is read from voice 0 whichever voice is loaded, unlike the library, channel and
    // bank.
    deviceId = track->m_voices[0].deviceId;
    libraryIndex = track->GetLibraryIndex (voice);
    channel = track->GetChannel (voice);
    bankWord = track->GetBank (voice);
    std::memcpy (soundId, track->m_soundIds[voice], sizeof soundId);
}

void TVoiceSound::FillChannels (CComboBox* box) const
{
    if (box != nullptr)
        FillChannelCombo (box);
}

void TVoiceSound::FillKeySwitches (CComboBox* box) const
{
    if (box != nullptr)
        FillNoteCombo (box, deviceId, libraryIndex, name, reinterpret_cast<const uint8_t*> (soundId), true,
                       gPrefs.m_bShowAllPopupNames != 0);
}

void TVoiceSound::FillPrograms (CComboBox* box, int bank) const
{
    if (box != nullptr)
        FillProgramCombo (box, deviceId, libraryIndex, channel, bank, name,
                          reinterpret_cast<const uint8_t*> (soundId), gPrefs.m_bShowAllPopupNames != 0);
}

void TVoiceSound::FillControllers (CComboBox* box) const
{
    if (box != nullptr)
        FillControllerCombo (box, deviceId, libraryIndex, name, reinterpret_cast<const uint8_t*> (soundId),
                             TRANS ("None"), gPrefs.m_bShowAllPopupNames != 0);
}

void TVoiceSound::FillControllerList (CComboBox* box, const juce::String& noneText) const
{
    if (box == nullptr)
        return;
    FillControllerCombo (box, deviceId, libraryIndex, name, reinterpret_cast<const uint8_t*> (soundId), noneText,
                         gPrefs.m_bShowAllPopupNames != 0);
    // Item ids cannot be 0, so controller c gets id c + 1, or c + 2 when the none text takes id 1.
    const int offset = noneText.isNotEmpty() ? 2 : 1;
    // A lone none row does not count as a controller: with it the list needs two items to be kept,
    // without it one.
    if (box->getNumItems() > offset - 1)
        return;
    for (int c = 0; c < 128; ++c)
    {
        // The name is null for controllers without a standard one; those show their number alone.
        const char* standard = juce::MidiMessage::getControllerName (c);
        box->addItem (FormatProgramNumber (c) + (standard != nullptr ? juce::String (standard) : juce::String()), c + offset);
    }
}
