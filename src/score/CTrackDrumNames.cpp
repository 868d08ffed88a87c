// Names of a percussion track's drum notes and the menu of its drums: from the note names the
// sound maps give for the voice's instrument, else from the track's own drum map.
#include <algorithm>
#include <cstring>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMapEntry.h"
#include "items/CPitchUtil.h"
#include "score/CTrack.h"

namespace
{
const TNoteName* FindPitch (const std::vector<TNoteName>& list, int pitch)
{
    for (const auto& n : list)
        if (n.pitch == pitch)
            return &n;
    return nullptr;
}

juce::String NameOf (const TNoteName& n) { return juce::String::fromUTF8 (n.name, (int) strnlen (n.name, sizeof n.name)); }
// The note names of the voice's instrument on voice 0's device and library; false when the
// sound maps have none.
bool GetVoiceNoteNames (const CTrack& t, int voice, std::vector<TNoteName>& list)
{
    const int library = t.m_voices[0].libraryIndex > 1000 ? 0 : t.m_voices[0].libraryIndex;
    return gSoundMaps.GetNoteNames (t.m_voices[0].deviceId, library, t.GetVoiceNameForLookup (voice), t.m_soundIds[voice], list)
           && ! list.empty();
}
} // namespace

juce::String CTrack::GetDrumName (int pitch, int voice) const
{
    if (m_trackType != CTrack::kPercussion)
        return {};
    voice = std::clamp (voice, 0, 7);
    std::vector<TNoteName> list;
    if (! GetVoiceNoteNames (*this, voice, list))
    {
        const int library = m_voices[0].libraryIndex > 1000 ? 0 : m_voices[0].libraryIndex;
        list.clear();
        if (! gSoundMaps.GetNoteNames (m_voices[0].deviceId, library, "Drum Set", m_soundIds[voice], list))
            return {};
    }
    const TNoteName* n = FindPitch (list, pitch);
    return n != nullptr ? NameOf (*n) : juce::String();
}

void CTrack::GetDrumNoteInfo (int pitch, int voice, TNoteName* out) const
{
    out->name[0] = 0;
    if (m_trackType != CTrack::kPercussion)
        return;
    voice = std::clamp (voice, 0, 7);
    std::vector<TNoteName> list;
    if (GetVoiceNoteNames (*this, voice, list))
    {
        if (const TNoteName* n = FindPitch (list, pitch))
            *out = *n;
        else
            *out = TNoteName {};
        return;
    }
    *out = TNoteName {};
    out->pitch = (int16_t) pitch;
    // the staff position first; the head is the one drawn there in this voice
    int sPos = 0;
    if (const int part = FindDrumPart (pitch, voice); part >= 0)
        sPos = m_drumParts[part].staffPos;
    else
    {
        int any = -1;
        for (int v = 0; v < 8 && any < 0; ++v)
            any = FindDrumPart (pitch, v);
        sPos = any >= 0 ? m_drumParts[any].staffPos : gPitchUtil.PitchToSPos (pitch, m_clef, 0);
    }
    out->staffPos = (int16_t) sPos;
    out->head = 0;
    // a drum of this voice keeps its own head: two drums may share a place (closed and open
    // hi-hat); any other takes the head this voice draws there
    if (const int own = FindDrumPart (pitch, voice); own >= 0)
        out->head = m_drumParts[own].head;
    else
        for (const TDrumPart& d : m_drumParts)
            if (d.staffPos == sPos && d.voice == voice)
            {
                out->head = d.head;
                break;
            }
    out->voice = (int16_t) GetDrumVoice (pitch);
}

int CTrack::AddDrumMenuItems (int voice, juce::PopupMenu& menu, int firstId, int tickedPitch, int middleC) const
{
    voice = std::clamp (voice, 0, 7);
    std::vector<TNoteName> list;
    if (GetVoiceNoteNames (*this, voice, list))
    {
        for (const auto& n : list)
        {
            menu.addItem (firstId + n.pitch, NameOf (n), n.pitch != -1, tickedPitch >= 0 && tickedPitch == n.pitch);
            if (n.separator != 0)
                menu.addSeparator();
        }
        return (int) list.size();
    }
    for (int i = 0; i < kNumDrumParts; ++i)
    {
        if (i == 12 || i == 24 || i == 36)
            menu.addSeparator();
        const int pitch = m_drumParts[i].pitch;
        menu.addItem (firstId + pitch, gPitchUtil.GetPitchText (pitch, 0, 0, middleC), pitch != -1, tickedPitch >= 0 && tickedPitch == pitch);
    }
    return kNumDrumParts;
}
