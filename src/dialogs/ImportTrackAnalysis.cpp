#include "dialogs/ImportTrackAnalysis.h"
#include <algorithm>
#include <utility>
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMapEntry.h"
#include "playback/TImportInfo.h"

bool gImportScoreOrder = false;

bool IsKeyboardProgram (int program) { return (program >= 0 && program <= 5) || program == 46; }

namespace
{

// The "General MIDI" sound map's entry of a program, preferring the one the track's name
// names; false without one.
bool FindGMEntry (int program, const juce::String& trackName, TSoundMapEntry& entry)
{
    int16_t ids[8] = {};
    const juce::String name = gSoundMaps.FindGMInstrument (program, trackName, ids);
    if (name.isEmpty())
        return false;
    const int library = gSoundMaps.FindLibrary (0, "General MIDI");
    return library >= 0 && gSoundMaps.FindInstrument (0, library, name, &entry);
}

// By range: more notes low than high reads in the bass clef.
int ClefByRange (const TImportChannel& c) { return c.countHigh < c.countLow ? 1 : 0; }

// A keyboard track is split at middle C when it plays on both sides of it: at least a tenth of
// its notes below 56 and a tenth above 66. One hand of a two-hand file stays one staff, in the
// clef of its range; either way its sustain pedal is written as marks.
void Split (TImportTrack& t, const TImportChannel& c)
{
    t.sustainAsPedal = 1;
    const int below = c.notes - c.countHigh, above = c.notes - c.countLow;
    if (10 * below < c.notes || 10 * above < c.notes)
    {
        t.clef = ClefByRange (c);
        return;
    }
    t.clef = 0;
    t.split = 60;
}

// The slot of the channel with the most notes becomes the slot's channel. The totals of all
// sixteen records, with the first record's used flag, program and volume, are made afresh from
// the records as read: the analysis runs again whenever "Map Channels to Staves" changes.
TImportChannel TotalChannels (TImportTrack& t)
{
    int best = 0;
    for (int k = 1; k < 16; ++k)
        if (t.channels[k].notes > t.channels[best].notes)
            best = k;
    t.channel = best;
    TImportChannel total = t.channels[0];
    for (int k = 1; k < 16; ++k)
    {
        const TImportChannel& c = t.channels[k];
        total.notes += c.notes;
        total.countHigh += c.countHigh;
        total.countLow += c.countLow;
        total.highest = std::max (total.highest, c.highest);
        total.lowest = std::min (total.lowest, c.lowest);
    }
    return total;
}

// The score-order key of an imported slot; false when its first record has no events or no
// first program (the slot keeps its place).
bool ScoreKey (const TImportTrack& t, int& key)
{
    const TImportChannel& first = t.channels[0];
    if (first.used == 0 || first.program < 0)
        return false;
    if (t.channel == 9)
    {
        key = 384;
        return true;
    }
    int family = 0, index = 0;
    juce::String name;
    GetGMFamily (first.program, family, index, name);
    key = family * 128 + index;
    return true;
}

// The index of the first slot out of order, or -1.
int FirstOutOfOrder (const TImportInfo& info, bool scoreOrder)
{
    const int n = std::clamp (info.slotCount, 0, TImportInfo::kMaxSlots);
    int lastKey = 0;
    for (int i = 0; i < n; ++i)
    {
        const TImportTrack& t = info.slots[i];
        if (! scoreOrder)
        {
            if (i > 0 && t.index < info.slots[i - 1].index)
                return i;
            continue;
        }
        if (t.import == 0)
            continue;
        if (i > 0 && info.slots[i - 1].import == 0)
            return i;
        int key = 0;
        if (! ScoreKey (t, key))
            continue;
        if (i > 0 && key < lastKey)
            return i;
        lastKey = key;
    }
    return -1;
}
} // namespace

void AnalyseTracks (TImportInfo& info)
{
    const int n = std::clamp (info.slotCount, 0, TImportInfo::kMaxSlots);
    for (int i = 0; i < n; ++i)
    {
        TImportTrack& t = info.slots[i];
        const TImportChannel first = info.mapChannelsToStaves ? t.channels[0] : TotalChannels (t);
        if (first.notes <= 0)
        {
            t.import = t.hasLyrics;
            continue;
        }
        t.import = 1;
        const juce::String name = t.GetName().toLowerCase();
        // a slot of one channel holds that channel's record first (the reader's layout)
        const int prog = info.mapChannelsToStaves ? first.program : t.channels[std::clamp (t.channel, 0, 15)].program;
        if (t.channel == 9 && n <= 16)
            t.clef = 4;
        else if (prog >= 32 && prog <= 39)
        {
            t.clef = 1;
            t.clefFixed = 1;
        }
        else if (prog >= 24 && prog <= 31)
        {
            t.clef = 0;
            t.clefFixed = 1;
        }
        TSoundMapEntry entry {};
        if (prog >= 0 && FindGMEntry (prog, name, entry))
        {
            if (entry.clef < 5)
                t.clef = entry.clef;
            else
                t.clef = entry.clef == 11 || entry.clef == 12 ? 4 : entry.clef == 8 || entry.clef == 10 ? 1 : 0;
            if (entry.grandStaff != 0 || IsKeyboardProgram (prog))
                Split (t, first);
            continue;
        }
        if (t.clef != 0 || t.clefFixed != 0)
            continue;
        t.clef = ClefByRange (first);
        if (name.contains ("piano") || name.contains ("harp") || name.contains ("organ") || IsKeyboardProgram (prog))
            Split (t, first);
    }
}

void SortTracks (TImportInfo& info, bool scoreOrder)
{
    // one swap with the predecessor, then from the start again, until a scan swaps nothing
    for (int i = FirstOutOfOrder (info, scoreOrder); i > 0; i = FirstOutOfOrder (info, scoreOrder))
        std::swap (info.slots[i], info.slots[i - 1]);
}

void GetGMFamily (int program, int& family, int& index, juce::String& name)
{
    struct TRange
    {
        int first, last, family, base;
        bool backwards;
        const char* name;
    };
    static constexpr TRange kRanges[] = {
        { 0, 7, 5, 0, false, "Keyboards" },        { 8, 15, 4, 0, false, "Chromatic Percussion" },
        { 16, 23, 5, 8, false, "Organ" },          { 24, 31, 6, 24, false, "Guitar" },
        { 32, 39, 6, 24, false, "Bass Guitar" },   { 40, 45, 2, 36, false, "Strings" },
        { 46, 46, 5, 30, false, "Keyboards" },     { 47, 47, 3, 31, false, "Percussion" },
        { 48, 51, 2, 48, false, "Strings" },       { 52, 55, 7, 52, false, "Choir" },
        { 56, 63, 1, 56, false, "Brass" },         { 64, 71, 0, 60, false, "Woodwinds" },
        { 72, 79, 0, 72, false, "Woodwinds" },     { 80, 87, 9, 80, false, "Synth Lead" },
        { 88, 95, 9, 80, false, "Synth Pad" },     { 96, 103, 9, 112, true, "Synth Effects" },
        { 104, 111, 8, 104, false, "Ethnic" },     { 112, 119, 3, 112, false, "Percussive" },
        { 120, 127, 10, 120, false, "Sound Effects" },
    };
    for (const TRange& r : kRanges)
        if (program >= r.first && program <= r.last)
        {
            family = r.family;
            index = r.backwards ? r.base - program : program - r.base;
            name = r.name;
            return;
        }
}
