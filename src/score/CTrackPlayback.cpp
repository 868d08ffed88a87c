// How a track plays its marks: the articulation and expression tables, the expression names
// and fonts, and their refill from the sound maps of the track's instrument.
#include <algorithm>
#include "app/CommandIds.h"
#include <cstring>
#include "app/CBuffer.h"
#include "app/Helpers.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMap.h"
#include "drawing/PaletteNames.h"
#include "drawing/SymbolTables.h"
#include "libraries/TExpressionDef.h"
#include "score/CTrack.h"
#include "score/TrackVoiceLoop.h"

namespace
{
// Keeps a track's playback settings in two tables, one for articulation marks and one for sixteen
// expressions with names and fonts, and answers lookups in them. GetPlayback serves both through
// one index: low numbers are articulations, 1000 to 1015 the expressions.
// LoadPlaybackFromSoundMaps resets both tables and the key switches, then fills them from the
// sound maps for the instrument of voice 0.
constexpr int kArticulationPaletteCommand = kCmdAccent; // command of articulation 0 in the palette

// 61 and 62 are not included, so GetPlayback returns them but SetPlayback ignores them.
bool IsArticulationEntry (int index) { return (index >= 0 && index <= 35) || index == 40 || index == 41; }

juce::String WithoutPoint (const juce::String& s) { return s.endsWithChar ('.') ? s.dropLastCharacters (1) : s; }

// The name the sound maps know an articulation mark by.
juce::String ArticulationSoundName (int index)
{
    // Indexes from 24 up count from 0 again among the jazz names, so 30 asks for jazz name 6.
    return index < 24 ? GetPaletteCommandName (kArticulationPaletteCommand + index) : GetJazzArticulationName (index - 24);
}
} // namespace

bool CTrack::GetPlayback (const CScoreItem*, int index, TPlayback* out) const
{
    if (out == nullptr)
        return false;
    if (IsArticulationEntry (index) || index == 61 || index == 62)
    {
        std::memcpy ((void*) out, &m_articulations.entries[index], sizeof (TPlayback));
        return true;
    }
    // This index is looked up in the sound maps at each call, not in the table. The result is
    // false even though out was passed on, so false does not promise an unchanged out.
    if (index == 63)
    {
        const int library = m_voices[0].libraryIndex > 1000 ? 0 : m_voices[0].libraryIndex;
        gSoundMaps.FindArticulation (m_voices[0].deviceId, library, GetVoiceNameForLookup (0), m_soundIds[0], "pizz", out);
        return false;
    }
    if (index >= 1000 && index <= 1015)
        return GetExpression (index - 1000, out);
    return false;
}

void CTrack::SetPlayback (int index, const TPlayback* pb)
{
    if (pb != nullptr && IsArticulationEntry (index))
        std::memcpy ((void*) &m_articulations.entries[index], pb, sizeof (TPlayback));
}

void CTrack::SetExpression (int index, const TPlayback* pb)
{
    if (index >= 0 && index <= 15 && pb != nullptr)
        std::memcpy ((void*) &m_expressions.entries[index], pb, sizeof (TPlayback));
}

void CTrack::CopyArticulationsTo (TPlaybackTable& table) const { std::memcpy ((void*) &table, &m_articulations, sizeof table); }
void CTrack::CopyArticulationsFrom (const TPlaybackTable& table) { std::memcpy ((void*) &m_articulations, &table, sizeof table); }

juce::String CTrack::GetExpressionName (int index) const
{
    if (index < 0 || index > 15)
        return {};
    const juce::String name = Text64 (m_expressionNames[index]);
    if (index >= 6 && name.isEmpty())
        return "custom " + juce::String (index - 7);
    return name;
}

int CTrack::FindExpression (const juce::String& name) const
{
    const juce::String key = WithoutPoint (name);
    // Names are compared as GetExpressionName gives them, so an expression without a stored name
    // can be found by its custom one. The first match wins.
    for (int i = 0; i < 16; ++i)
        if (WithoutPoint (GetExpressionName (i)).equalsIgnoreCase (key))
            return i;
    return -1;
}

// An index out of range gives the font at the nearer end, 0 or 15.
TFontInfo CTrack::GetExpressionFont (int index) const { return m_expressionFonts[std::clamp (index, 0, 15)]; }

void CTrack::SetExpressionDef (int index, const TExpressionDef& def)
{
    if (index < 0 || index > 15)
        return;
    std::memset (m_expressionNames[index], 0, 64);
    StringCopy (m_expressionNames[index], def.name, 64);
    m_expressionFonts[index] = def.font;
    def.playback.ToPlayback (&m_expressions.entries[index]);
}

void CTrack::LoadPlaybackFromSoundMaps()
{
    // GetPlayback only reads such an index as 0; here the 0 is stored in the voice.
    if (m_voices[0].libraryIndex > 1000)
        m_voices[0].libraryIndex = 0;
    const int device = m_voices[0].deviceId;
    const int library = m_voices[0].libraryIndex;
    const juce::String voiceName = GetVoiceNameForLookup (0);
    const int16_t* soundId = m_soundIds[0];

    InitPlaybackTable (m_articulations.entries, false);
    for (int i = 0; i <= 35; ++i)
        gSoundMaps.FindArticulation (device, library, voiceName, soundId, ArticulationSoundName (i), &m_articulations.entries[i]);

    // Clearing first leaves the slots beyond the instrument's last switch at zero; switches past
    // 64 are dropped.
    std::memset ((void*) m_keySwitches, 0, sizeof m_keySwitches);
    TKeySwitchList list;
    if (gSoundMaps.GetKeySwitches (device, library, voiceName.toRawUTF8(), soundId, &list))
    {
        const int count = std::min (64, (int) list.entries.size());
        for (int i = 0; i < count; ++i)
        {
            std::memcpy (m_keySwitches[i].name, list.entries[(size_t) i].name, 64);
            m_keySwitches[i].name[63] = 0;
            m_keySwitches[i].key = list.entries[(size_t) i].key;
        }
    }

    InitPlaybackTable (m_expressions.entries, true);
    for (int i = 0; i <= 5; ++i)
    {
        TPlayback& e = m_expressions.entries[i];
        gSoundMaps.FindArticulation (device, library, voiceName, soundId, GetExpressionName (i), &e);
        // Entry 5 starts as a copy of entry 4, and its own lookup in the next round works on top
        // of that.
        if (i == 4)
            std::memcpy ((void*) &m_expressions.entries[5], &e, sizeof e);
        // Entry 2 always ends with durValue 0 and the flag set; entries 0, 1 and 3 do so only
        // without a positive value, so 80 stays and -5 becomes 0.
        if (i == 2 || ((i == 0 || i == 1 || i == 3) && e.durValue <= 0))
        {
            e.durValue = 0;
            e.flags |= 2;
        }
    }
}
