// Reading a track's user preset ("Patch") and copying a track's settings.
#include <cstddef>
#include <cstring>
#include "app/Helpers.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CSoundMaps.h"
#include "score/CScore.h"
#include "score/CTrack.h"

// Looks up the patch's device by name, since ids are local to this installation, and returns false
// before the track is touched if the Info node, the device name or a matching device is missing.
// After that the Track node, the device, the tunings and the engine state are applied in that
// order.
bool CTrack::ReadPatch (const juce::XmlElement* patch)
{
    const juce::XmlElement* info = patch != nullptr ? patch->getChildByName ("Info") : nullptr;
    if (info == nullptr)
        return false;
    const juce::String device = info->getStringAttribute ("device");
    const juce::String library = info->getStringAttribute ("library");
    if (device.isEmpty())
        return false;
    const int id = gDevices.FindDeviceId (device);
    const int lib = gSoundMaps.FindLibrary (id, library);
    if (id < 0)
        return false; // no device of that name here: nothing is applied
    // Preset mode keeps the track's own unique id and its play, mute and solo flags. The Voices
    // node still overwrites each voice's deviceId, so the device found above has to be set after
    // this call.
    if (const juce::XmlElement* track = patch->getChildByName ("Track"))
        ReadXML (*track, true);
    ChangeDevice (id, lib, -1, -1);

    static constexpr uint8_t kBass[4] = { 55, 50, 45, 40 };
    static constexpr uint8_t kBass5[5] = { 55, 50, 45, 40, 35 };
    static constexpr uint8_t kGuitar[6] = { 76, 71, 67, 62, 57, 52 };
    // Strings past n are left at 0, so a four-string set fills entries 0 to 3 and clears 4 to 7.
    auto setTunings = [this] (const uint8_t* t, int n) {
        std::memset (m_tunings, 0, sizeof m_tunings);
        std::memcpy (m_tunings, t, (size_t) n);
        m_numStrings = (uint8_t) n;
    };
    if (m_trackType == 4)
    {
        // The string count is the number of set bits in the line map, capped at the eight entries
        // of m_tunings. A map of 0xFC00 has six bits set and gets the guitar tuning.
        int strings = 0;
        for (int bit = 15; bit >= 0 && strings < 8; --bit)
            strings += (m_lineMap >> bit) & 1;
        if (strings == 4)
            setTunings (kBass, 4);
        else if (strings == 5)
            setTunings (kBass5, 5);
        else if (strings == 6)
            setTunings (kGuitar, 6);
        else
        {
            std::memset (m_tunings, 60, sizeof m_tunings);
            m_numStrings = (uint8_t) strings;
        }
    }
    else if (m_clef == 1)
        setTunings (kBass, 4);
    else
        setTunings (kGuitar, 6);

    // Comes last because the instrument id is asked for only once the device has been changed.
    if (const juce::XmlElement* state = patch->getChildByName ("State"); state != nullptr && gAudioEngine != nullptr)
        gAudioEngine->ApplyNodeState (state, GetInstrumentId());
    return true;
}

// Copies one contiguous run of members as raw bytes, then puts back what belongs to dst itself:
// its ids, engine slot, bus, channels and score pointer. A member declared between m_viewHeight
// and m_dynamics is copied without further code, so it must be plain data or be saved and restored
// here.
void CTrack::CopySettings (CTrack* dst) const
{
    if (dst == nullptr || dst == this)
        return;
    const int32_t uniqueId = dst->m_uniqueId, engineSlot = dst->m_engineSlot, sourceBus = dst->m_sourceBus;
    const int32_t tablatureSize = dst->m_tablatureSize;
    const uint8_t aTonal = dst->m_aTonal;
    // The top five flag bits stay with dst and the lower eleven come from the source.
    const uint16_t highFlags = (uint16_t) (dst->m_flags & 0xf800);
    int32_t channels[8];
    std::memcpy (channels, dst->m_channels, sizeof channels);
    CScore* score = dst->m_pScore;

    // every field from the view height through the dynamics, byte for byte
    const auto* src = reinterpret_cast<const uint8_t*> (&m_viewHeight);
    const auto* end = reinterpret_cast<const uint8_t*> (&m_dynamics[16]);
    std::memcpy (&dst->m_viewHeight, src, (size_t) (end - src));

    dst->m_uniqueId = uniqueId;
    dst->m_engineSlot = engineSlot;
    dst->m_sourceBus = sourceBus;
    dst->m_tablatureSize = tablatureSize;
    dst->m_aTonal = aTonal;
    dst->m_flags = (uint16_t) ((m_flags & 0x07ff) | highFlags);
    std::memcpy (dst->m_channels, channels, sizeof channels);
    dst->m_pScore = score;
}
