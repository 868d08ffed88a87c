// A track's eight playback voices: reading and changing them, mute and solo, the names and
// sound-map lookups of their instruments and their menus.
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/CBuffer.h"
#include "app/Helpers.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMap.h"
#include "score/CDocumentHost.h"
#include "score/CTrack.h"
#include "score/TrackVoiceLoop.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Getters never index outside the eight voices: -1, used for the whole track, reads voice 0, and
// anything above 7 reads voice 7.
int Voice (int voice) { return std::clamp (voice, 0, 7); }

// Engine bus controller slot of controllers 1, 11, 91 and 93; -1 for others.
int SlotOfController (int controller)
{
    switch (controller)
    {
        case 1: return 4;
        case 11: return 5;
        case 91: return 2;
        case 93: return 3;
        default: return -1;
    }
}
} // namespace

// ---- reading

int CTrack::GetChannel (int voice) const { return m_voices[Voice (voice)].channel; }
int CTrack::GetPort (int voice) const { return m_voices[Voice (voice)].port; }
int CTrack::GetPatch (int voice) const { return m_voices[Voice (voice)].patchId; }
// A patch id holds the program in its low byte and the bank in the upper three. The bank keeps its
// place in the word, so a patch id of -1 gives -256 and not -1.
int CTrack::GetBank (int voice) const { return (int) ((uint32_t) GetPatch (voice) & 0xffffff00u); }
int CTrack::GetVolume (int voice) const { return m_voices[Voice (voice)].volume; }
int CTrack::GetPan (int voice) const { return m_voices[Voice (voice)].pan; }
int CTrack::GetVoicePitch (int voice) const { return m_voices[Voice (voice)].pitch; }
bool CTrack::GetVoicePlay (int voice) const { return (m_voices[Voice (voice)].play & 1) != 0; }

// Covers the four controllers that have a field in the voice; other numbers give 0, not -1.
int CTrack::GetController (int voice, int controller) const
{
    const TTrackVoice& v = m_voices[Voice (voice)];
    switch (controller)
    {
        case 1: return v.modulation;
        case 11: return v.expression;
        case 91: return v.reverb;
        case 93: return v.chorus;
        default: return 0;
    }
}

// An index above 1000 is reset to 0 in the voice itself, which is why this method is not const.
// The const lookups below make the same replacement without storing it.
int CTrack::GetLibraryIndex (int voice)
{
    TTrackVoice& v = m_voices[Voice (voice)];
    if (v.libraryIndex > 1000)
        v.libraryIndex = 0;
    return v.libraryIndex;
}

// Ids below 2000 are returned unchanged. From 2000 on the id is rebuilt from the node that feeds
// the track's engine bus, so node 3 gives 2003, and -1 is returned when no node is found.
int CTrack::GetOutputDevice() const
{
    const int device = m_voices[0].deviceId;
    if (device < 2000)
        return device;
    const int node = DocumentHost().BusSourceNode (GetEngineInstrument());
    return node >= 0 ? 2000 + node : -1;
}

// ---- changing

void CTrack::SetChannel (int voice, int channel)
{
    ForVoices (voice, [&] (int v) { m_voices[v].channel = (uint8_t) std::max (channel, 0); });
}

void CTrack::SetPort (int voice, int port)
{
    ForVoices (voice, [&] (int v) { m_voices[v].port = port; });
}

void CTrack::SetLibraryIndex (int voice, int index)
{
    ForVoices (voice, [&] (int v) { m_voices[v].libraryIndex = std::max (index, 0); });
}

void CTrack::SetVoicePitch (int voice, int value)
{
    ForVoices (voice, [&] (int v) { m_voices[v].pitch = (int8_t) value; });
}

void CTrack::SetVoicePlay (int voice, int value)
{
    ForVoices (voice, [&] (int v) { m_voices[v].play = (uint8_t) value; });
}

// The fields are set through ForVoices, but one message at most is sent, for the clamped voice. A
// volume of -1 is stored without a MIDI message. The engine bus belongs to the track as a whole,
// so it follows only voice 0 or a negative voice.
void CTrack::SetVolume (int voice, int volume, bool bSend)
{
    ForVoices (voice, [&] (int v) { m_voices[v].volume = (int8_t) volume; });
    if (bSend && volume != -1)
        SendController (Voice (voice), GetVolumeController (Voice (voice)), volume);
    if (voice <= 0)
        if (TBus* bus = GetEngineInstrument())
            DocumentHost().SetBusController (bus, 0, volume);
}

// Works as SetVolume does, with MIDI controller 10 and bus slot 1.
void CTrack::SetPan (int voice, int pan, bool bSend)
{
    ForVoices (voice, [&] (int v) { m_voices[v].pan = (int8_t) pan; });
    if (bSend && pan != -1)
        SendController (Voice (voice), 10, pan);
    if (voice <= 0)
        if (TBus* bus = GetEngineInstrument())
            DocumentHost().SetBusController (bus, 1, pan);
}

void CTrack::SetController (int voice, int controller, int value, bool bSend)
{
    ForVoices (voice, [&] (int v) {
        TTrackVoice& tv = m_voices[v];
        switch (controller)
        {
            case 1: tv.modulation = (int8_t) value; break;
            case 11: tv.expression = (int8_t) value; break;
            case 91: tv.reverb = (int8_t) value; break;
            case 93: tv.chorus = (int8_t) value; break;
            default: break;
        }
        // SendController drops -1, so a cleared value is sent as 0 to make the change reach the
        // instrument.
        if (bSend)
            SendController (v, controller, value == -1 ? 0 : value);
    });
    // Controllers without a bus slot give -1 here and leave the bus alone.
    const int slot = SlotOfController (controller);
    if (voice <= 0 && slot >= 0)
        if (TBus* bus = GetEngineInstrument())
            DocumentHost().SetBusController (bus, slot, value);
}

// Changes the program byte and keeps the bank: patch 0x01020005 with program 9 becomes 0x01020009.
// For voice -1, voice 0 stands in for the comparison and the message. Voices outside -1 to 7
// change nothing.
void CTrack::SetPatch (int voice, int program, bool bSend)
{
    const int shown = voice == -1 ? 0 : voice;
    if (shown < 0 || shown > 7)
        return;
    // Taken before the change, so that choosing the current program again sends no message.
    const int32_t before = m_voices[shown].patchId;
    ForVoices (voice, [&] (int v) {
        m_voices[v].patchId = (int32_t) (((uint32_t) m_voices[v].patchId & 0xffffff00u) | ((uint32_t) program & 0xffu));
    });
    const TTrackVoice& tv = m_voices[shown];
    if (bSend && tv.patchId != -1 && tv.patchId != before)
        DocumentHost().SendMidiPatch (GetOutputDevice(), tv.port, tv.channel, tv.patchId, false);
}

// The counterpart of SetPatch: it replaces the upper three bytes and keeps the program. The low
// byte of bank is ignored. With bSend each changed voice sends its own patch, even if the bank is
// the same as before.
void CTrack::SetBank (int voice, int bank, bool bSend)
{
    ForVoices (voice, [&] (int v) {
        TTrackVoice& tv = m_voices[v];
        tv.patchId = (int32_t) (((uint32_t) bank & 0xffffff00u) | ((uint32_t) tv.patchId & 0xffu));
        if (bSend)
            DocumentHost().SendMidiPatch (GetOutputDevice(), tv.port, tv.channel, tv.patchId, true);
    });
}

// Replaces bank and program together. A patch of -1 is stored but not sent, and voice -1 sends
// once, with the port and channel of voice 0.
void CTrack::SetPatchId (int voice, int patchId, bool bSend)
{
    ForVoices (voice, [&] (int v) { m_voices[v].patchId = patchId; });
    const int shown = voice == -1 ? 0 : voice;
    if (bSend && patchId != -1 && shown >= 0 && shown < 8)
        DocumentHost().SendMidiPatch (GetOutputDevice(), m_voices[shown].port, m_voices[shown].channel, patchId, true);
}

// ---- mute and solo

bool CTrack::IsMuted (int voice) const
{
    const bool track = (m_flags & kMute) != 0;
    if (voice < 0 || track)
        return track;
    return voice < m_numVoices && voice < 8 && (m_voices[voice].voiceSoloMute & 1) != 0;
}

// Follows the rule of IsMuted, with the track's solo flag and bit 1 of the voice.
bool CTrack::IsSoloed (int voice) const
{
    const bool track = (m_flags & kSolo) != 0;
    if (voice < 0 || track)
        return track;
    return voice < m_numVoices && voice < 8 && (m_voices[voice].voiceSoloMute & 2) != 0;
}

namespace
{
// The shared steps of SetMute and SetSolo: trackFlag and voiceBit are the mute (or solo) ones.
// Returns whether the opposite state must be taken away.
bool SetPlayState (CTrack& t, int voice, bool on, uint16_t trackFlag, uint8_t voiceBit)
{
    // Read before the change, because the voice branch depends on whether the track flag was set.
    const bool trackOn = (t.m_flags & trackFlag) != 0;
    if (voice == -1)
    {
        t.m_flags = (uint16_t) (on ? (t.m_flags | trackFlag) : (t.m_flags & ~trackFlag));
        // A change to the whole track clears the mute and solo bits of all eight voices, so no
        // voice setting outlasts it. Other bits of the byte are kept.
        for (auto& v : t.m_voices)
            v.voiceSoloMute &= (uint8_t) ~3;
    }
    else if (voice >= 0 && voice < t.m_numVoices && voice < 8)
    {
        // Switching a voice on while the track flag is set changes nothing, since the track
        // already covers it.
        uint8_t& sm = t.m_voices[voice].voiceSoloMute;
        if (! trackOn)
            sm = (uint8_t) (on ? (sm | voiceBit) : (sm & ~voiceBit));
        else if (! on)
            sm ^= voiceBit;
    }
    // Looks at the state after the change; a set track flag counts for any voice.
    if ((t.m_flags & trackFlag) != 0)
        return true;
    return voice >= 0 && voice < t.m_numVoices && voice < 8 && (t.m_voices[voice].voiceSoloMute & voiceBit) != 0;
}
} // namespace

// Mute and solo exclude each other. Muting voice 2 sets its bit 0, and SetSolo (2, false) then
// clears its bit 1; as that leaves no solo in force, the exchange ends there.
void CTrack::SetMute (int voice, bool on)
{
    if (SetPlayState (*this, voice, on, kMute, 1))
        SetSolo (voice, false);
}

void CTrack::SetSolo (int voice, bool on)
{
    if (SetPlayState (*this, voice, on, kSolo, 2))
        SetMute (voice, false);
}

// ---- names and sound-map lookups

void CTrack::CopyVoiceName (int voice, char* dst) const
{
    if (dst != nullptr)
        std::memcpy (dst, m_voiceNames[Voice (voice)], 64);
}

juce::String CTrack::GetVoiceNameForLookup (int voice) const
{
    return GetVoiceName (Voice (voice));
}

// A controller set on the track overrides the sound map. The lookup takes the device and the sound
// id from voice 0, but the library and the name from the voice asked for.
int CTrack::GetVolumeController (int voice) const
{
    if (m_volumeController != -1)
        return m_volumeController;
    const int v = Voice (voice);
    const int library = m_voices[v].libraryIndex > 1000 ? 0 : m_voices[v].libraryIndex;
    return gSoundMaps.GetVolumeController (m_voices[0].deviceId, library, GetVoiceNameForLookup (v), m_soundIds[0]);
}

// Returns true in each case; "None" stays in out when there is no device, no patch or no name in
// the sound map. Unlike GetBankName, the library is that of voice 0.
bool CTrack::GetPatchName (int voice, juce::String& out) const
{
    out = "None";
    const TTrackVoice& tv = m_voices[Voice (voice)];
    if (m_voices[0].deviceId == -1 || tv.patchId == -1)
        return true;
    juce::String name, number;
    const int library = m_voices[0].libraryIndex > 1000 ? 0 : m_voices[0].libraryIndex;
    if (gSoundMaps.GetPatchName (m_voices[0].deviceId, library, tv.channel, GetBank (voice), tv.patchId & 0xff, name, number))
        out = name;
    return true;
}

// Returns true when a bank of the library matches and also when the track has no device, which
// leaves "None". A library without banks gives false and "None"; an unmatched bank gives false and
// its two upper bytes as numbers.
bool CTrack::GetBankName (int voice, juce::String& out) const
{
    out = "None";
    if (m_voices[0].deviceId == -1)
        return true;
    const int device = m_voices[0].deviceId;
    const int library = m_voices[Voice (voice)].libraryIndex > 1000 ? 0 : m_voices[Voice (voice)].libraryIndex;
    const int banks = gSoundMaps.HasBanks (device, library);
    if (banks <= 0)
        return false;
    const int bank = GetBank (voice);
    for (int i = 0; i < banks; ++i)
    {
        // Only the upper three bytes are compared, because the low byte of a bank word belongs to
        // the program.
        int word = 0;
        juce::String name;
        if (gSoundMaps.GetBank (device, library, i, word, name) && (int) ((uint32_t) word & 0xffffff00u) == bank)
        {
            out = name;
            return true;
        }
    }
    // A bank of 0x01020000 is shown as "1,2".
    out = juce::String ((int) (((uint32_t) bank >> 24) & 0xff)) + "," + juce::String ((int) (((uint32_t) bank >> 16) & 0xff));
    return false;
}

// ---- menus

namespace
{
} // namespace

// Item ids are firstId plus the index in the list. The returned count includes entries that were
// skipped for an empty label, so a caller can reserve that many ids and turn a chosen id back into
// an index.
int CTrack::AddControllerMenuItems (int voice, juce::PopupMenu& menu, int firstId) const
{
    const int v = Voice (voice);
    TControllerList list;
    const juce::String name = GetVoiceNameForLookup (v);
    if (! gSoundMaps.GetControllers (m_voices[0].deviceId, m_voices[v].libraryIndex > 1000 ? 0 : m_voices[v].libraryIndex,
                                     name.toRawUTF8(), m_soundIds[v], &list, false, true))
        return 0;
    const int count = (int) list.entries.size();
    for (int i = 0; i < count; ++i)
    {
        const TControllerDef& e = list.entries[(size_t) i];
        const juce::String label = Text64 (e.name);
        // An entry with controller -1 is still shown but disabled.
        if (label.isNotEmpty())
            menu.addItem (firstId + i, label, e.cc != -1, false);
    }
    return count;
}

// Uses the same numbering as the controller menu: id minus firstId is the index in the key switch
// list. Entries without a key are shown disabled.
int CTrack::AddKeySwitchMenuItems (int voice, juce::PopupMenu& menu, int firstId) const
{
    const int v = Voice (voice);
    TKeySwitchList list;
    const juce::String name = GetVoiceNameForLookup (v);
    if (! gSoundMaps.GetKeySwitches (m_voices[0].deviceId, m_voices[v].libraryIndex > 1000 ? 0 : m_voices[v].libraryIndex,
                                     name.toRawUTF8(), m_soundIds[v], &list))
        return 0;
    const int count = (int) list.entries.size();
    for (int i = 0; i < count; ++i)
        menu.addItem (firstId + i, Text64 (list.entries[(size_t) i].name), list.entries[(size_t) i].key != -1, false);
    return count;
}
