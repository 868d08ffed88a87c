// A track's output device and the instrument of its voices: changing the device, choosing and
// applying a sound-map entry, and repairing the notes after it; the track's engine side that
// only the program asks for (its bus routing, the plug-in's name, parts and window) and
// auditioned notes.
#include <algorithm>
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "commands/ProgramLayoutContext.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CTrackDevice.h"
#include "libraries/CSoundMaps.h"
#include "audio/TBus.h"
#include "libraries/TSoundMapEntry.h"
#include "drawing/SymbolTables.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "libraries/InstrumentTable.h"
#include "playback/CMidi.h"
#include "playback/CNoteOffTimer.h"
#include "audio/CPluginLoadTimer.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/TrackVoiceLoop.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"

namespace
{
constexpr int kAuditionMs = 200; // an auditioned note sounds this long

// Line maps of the staff-line kinds 0 (five lines) to 4.
constexpr uint16_t kLineMaps[5] = { 1984, 256, 384, 896, 960 };

// Name of an articulation kind of a sound-map entry, and its articulation table entry.
juce::String ArticulationKindName (int kind)
{
    // Kinds 21 to 23 have fixed names; other kinds count from 1 while the articulation names count
    // from 0, so kind 1 asks for name 0.
    if (kind == 21)
        return "pizz";
    if (kind == 22)
        return "arco";
    if (kind == 23)
        return "legato";
    return GetArticulationName (kind - 1);
}

int ArticulationKindEntry (int kind)
{
    // The entry index must match the kinds in ArticulationKindName: kinds 21 to 23 map downward to
    // 63, 62 and 61, the others to kind - 1. Kind 0 would give -1, so the caller checks the range
    // before indexing with the result.
    if (kind == 21)
        return 63;
    if (kind == 22)
        return 62;
    if (kind == 23)
        return 61;
    return kind - 1;
}

// The instrument-table row whose sound id is the entry's; -1 none.
int FindInstrumentImage (const int16_t soundId[8])
{
    // An entry without a sound id has nothing to match, so it must not pick a row whose words also
    // come out as zeros.
    bool any = false;
    for (int i = 0; i < 8; ++i)
        any = any || soundId[i] != 0;
    if (! any)
        return -1;
    for (int row = 0; row < kNumInstruments; ++row)
    {
        // Cleared for each row, so a word the parser leaves unwritten compares as 0 and not as the
        // previous row's value.
        uint16_t codes[8] = {};
        ParseSoundWords (gInstrumentTable[row].soundId, codes);
        bool same = true;
        // The cast brings both sides to the same sign: 0xffff in the table then equals -1 in the
        // entry, where 65535 would not.
        for (int i = 0; i < 8 && same; ++i)
            same = (int16_t) codes[i] == soundId[i];
        if (same)
            return row;
    }
    return -1;
}
} // namespace

void CTrackDevice::ChangeDevice (CTrack& track, int device, int libraryIndex, int channel, int voice)
{
    // Keeps the bus that existed on entry apart from one created below; only the former is
    // disconnected at the end.
    TBus* bus = track.GetEngineInstrument();
    TBus* found = bus;
    if (bus != nullptr)
    {
        bus->RemoveSource (-1);
        bus->m_device = -1;
    }
    // The old ids go before the new device is assigned, so the gDevices calls below start from a
    // track that no longer points at its former device or plug-in node.
    for (auto& v : track.m_voices)
        v.deviceId = v.instrumentId = -1;
    if (bus == nullptr)
        bus = track.CreateEngineBus();
    if (bus != nullptr && device != -1)
    {
        // -1 leaves the channel as it is, and a lower value is raised to 0. The library index
        // below follows the same rule but is passed with voice -1, whatever voice the caller gave.
        if (channel != -1)
            track.SetChannel (voice, std::max (channel, 0));
        if (libraryIndex != -1)
            track.SetLibraryIndex (-1, std::max (libraryIndex, 0));
        // The order of these two tests matters: when an output from 2000 up can't be set, device
        // becomes 0 and the next test then assigns device 0. Device 2005 failing thus ends in
        // SetTrackDevice with 0.
        if (device >= 2000 && gDevices.SetTrackOutput (&track, device) == -1)
            device = 0;
        if (device < 2000)
            gDevices.SetTrackDevice (&track, device);
        return;
    }
    // Reached for device -1 and also when no bus could be created: channel, channel pair and
    // library index go back to 0.
    track.SetChannel (-1, 0);
    if (bus != nullptr)
        bus->SetChannelPair (0);
    track.m_sourceBus = 0;
    track.SetLibraryIndex (-1, 0);
    if (found != nullptr)
    {
        found->SetChannelPair (0);
        found->Disconnect();
    }
}

void CTrackDevice::SetVoiceInstrument (CTrack& track, int device, int voice, int instrumentIndex, bool bLoad, bool bApply)
{
    // Voice -1 reads its library index, name and sound id from voice 0.
    const int v = std::max (voice, 0);
    if (track.m_voices[v].libraryIndex > 1000)
        track.m_voices[v].libraryIndex = 0;
    const int lib = track.m_voices[v].libraryIndex;

    TSoundMapEntry entry {};
    // The name looked up is voice 0's even when another voice is being set. If it isn't found, the
    // sound id, names and setup stay untouched.
    if (instrumentIndex == -1)
    {
        if (! gSoundMaps.FindInstrument (device, lib, track.GetVoiceName (0), &entry))
            return;
    }
    else if (! gSoundMaps.GetInstrument (device, lib, instrumentIndex, &entry, false))
    {
        // A library that has banks but not this instrument still gets its first bank selected;
        // nothing else of the instrument is applied.
        if (gSoundMaps.HasBanks (device, lib) > 0)
        {
            int word = 0;
            juce::String name;
            if (gSoundMaps.GetBank (device, lib, 0, word, name))
                track.SetBank (-1, word, true);
        }
        return;
    }
    // Must come before the note-name and articulation lookups below, since both pass
    // m_soundIds[v].
    track.SetSoundId (-1, entry.soundId);

    const juce::String name = Text64 (entry.name);
    // A patch load needs a named entry, the caller's wish to load and a plug-in node on voice 0.
    // Devices from 3000 up qualify only by their name.
    if (name.isNotEmpty() && bLoad && (device < 3000 || gDevices.GetDeviceName (device, true).contains ("ARIA Player"))
        && track.m_voices[0].instrumentId != -1)
    {
        // the library's menu tree names the group the sampler files the patch under; the
        // tree is read with the sound-map documents
        juce::String group;
        if (group.isNotEmpty() && juce::CharacterFunctions::isDigit (group[0]))
            group = group.substring (1);
        if (group.startsWithChar (' '))
            group = group.substring (1);
        // The load is left to a timer with a 100 ms interval instead of being done inline. It is
        // handed the score and the track's unique id, not the track itself.
        auto* timer = new CPluginLoadTimer (track.m_voices[0].instrumentId, device, lib, track.m_voices[0].channel, name, group, track.m_pScore, track.m_uniqueId);
        timer->startTimer (100);
    }

    // Without bApply the track keeps its names, clefs and drum map; only the sound id, the setup
    // message and the voice pitch at the end still follow the entry.
    if (bApply)
    {
        ApplyInstrument (track, voice, true, entry);
        track.SetLibraryIndex (voice, std::max (lib, 0));
        track.SetVoiceName (v, name);
        // Voice 0 or -1 stands for the whole track, so the track's names, playback and drum map
        // follow. A higher voice can only take over articulations.
        if (voice <= 0)
        {
            track.SetName (Text64 (entry.title));
            track.SetAbbr (Text64 (entry.abbr));
            if (bLoad)
                track.LoadPlaybackFromSoundMaps();
            // ApplyInstrument has already filled the drum map from the standard kit. For these
            // devices it is replaced by the instrument's own note names, if the lookup finds some.
            if (device >= 2000)
            {
                std::vector<TNoteName> names;
                if (gSoundMaps.GetNoteNames (device, lib, track.GetVoiceNameForLookup (v), track.m_soundIds[v], names))
                {
                    std::vector<TDrumPart> map;
                    std::vector<bool> taken (names.size(), false);
                    // Marking the name as taken keeps the second pass from adding it again.
                    auto take = [&] (size_t i) {
                        taken[i] = true;
                        map.push_back ({ names[i].pitch, names[i].head, names[i].staffPos, names[i].voice, 0 });
                    };
                    // The map holds kNumDrumParts entries at most. Taking the pitches already
                    // written in the track first keeps them from being crowded out by a long list
                    // of names.
                    if (track.m_trackType == CTrack::kPercussion)
                    {
                        // pitches the track's heads use first, in pitch order
                        bool used[128] = {};
                        for (int b = 0; b < track.GetNumTrkBars(); ++b)
                            for (CScoreItem* it = nullptr; track.GetTrkBar (b)->GetNextAnyNote (it);)
                            {
                                auto* note = static_cast<CRawNote*> (it);
                                // The mask keeps the index inside the 128 flags.
                                for (int p = 0; p < note->m_numParts; ++p)
                                    used[note->GetHead (p)->pitch & 127] = true;
                            }
                        for (int pitch = 0; pitch < 128; ++pitch)
                            for (size_t i = 0; i < names.size() && map.size() < (size_t) CTrack::kNumDrumParts; ++i)
                                if (used[pitch] && ! taken[i] && names[i].pitch == pitch && names[i].name[0] != 0)
                                {
                                    take (i);
                                    // One name per used pitch in this pass: with two names at
                                    // pitch 38 the first is taken here, and the second waits for
                                    // the pass below, where it is added if there is still room.
                                    break;
                                }
                    }
                    // The remaining names follow in the order of the lookup until the map is full;
                    // names without text and pitches above 127 are left out.
                    for (size_t i = 0; i < names.size() && map.size() < (size_t) CTrack::kNumDrumParts; ++i)
                        if (! taken[i] && names[i].pitch <= 127 && names[i].name[0] != 0)
                            take (i);
                    // Clearing first leaves zeros behind a map shorter than the table. The copy
                    // fits because both passes stop at kNumDrumParts.
                    std::memset ((void*) track.m_drumParts, 0, sizeof track.m_drumParts);
                    std::copy (map.begin(), map.end(), track.m_drumParts);
                    if (track.m_trackType == CTrack::kPercussion)
                        track.ApplyDrumMap (ProgramLayoutContext (track.m_pScore), false);
                }
            }
        }
        else
        {
            // The user is asked once, with the first positive kind in the text, and the answer
            // holds for the entry's other kinds as well.
            bool asked = false, yes = false;
            for (int k : entry.articulations)
            {
                if (k <= 0)
                    continue;
                if (! asked)
                {
                    asked = true;
                    const juce::String kind = ArticulationKindName (k);
                    yes = DocumentHost().AskUser (juce::MessageBoxIconType::NoIcon, {},
                                                  TRANS ("The instrument assigned to this voice can be used as the articulation") + ": " + kind
                                                      + "\n" + TRANS ("Do you want to force this track's ") + kind + "\n"
                                                      + TRANS (" articulation to use this voice?"),
                                                  TRANS ("Yes"), TRANS ("No"))
                          == 1;
                }
                if (! yes)
                    break;
                // Guards the table access, because an unexpected kind can map outside the
                // articulation entries.
                const int index = ArticulationKindEntry (k);
                if (index < 0 || index >= TPlayback::kTableSize)
                    continue;
                TPlayback& pb = track.m_articulations.entries[index];
                // The lookup uses voice 0's device but this voice's name and sound id. The
                // channel, key-switch, controller and program fields are cleared after it;
                // clearing them first would let the lookup fill them again.
                gSoundMaps.FindArticulation (track.m_voices[0].deviceId, lib, track.GetVoiceNameForLookup (v), track.m_soundIds[v], ArticulationKindName (k), &pb);
                pb.channelNumber = pb.keySwitch0 = pb.keySwitch1 = pb.ctrlNum0 = pb.ctrlNum1 = pb.prgSwitch0 = pb.prgSwitch1 = 0;
                pb.keySwitchVel0 = pb.keySwitchVel1 = 0;
            }
        }
    }
    // Runs with and without bApply, after the settings above are in place, so the setup sent
    // reflects them.
    track.SendSetup();
    track.SetVoicePitch (voice, (int8_t) entry.pitchOffset);
}

// Voice 0 or -1 restyles the whole track (names, range, drum map, staff and clefs) before the
// channel, patch and pitch are set; a higher voice gets only the latter. The entry is taken by
// value because its clefs may be overwritten here without touching the caller's copy.
void CTrackDevice::ApplyInstrument (CTrack& track, int voice, bool bEntryClefs, TSoundMapEntry entry)
{
    const int8_t pitchOffset = (int8_t) entry.pitchOffset;
    if (voice <= 0)
    {
        // The track keeps its own clefs. From kPercussion up, the main clef also serves as the
        // transposed one.
        if (! bEntryClefs)
        {
            entry.clef = track.m_clef;
            entry.transposeClef = track.m_trackType >= CTrack::kPercussion ? track.m_clef : track.m_transposeClef;
        }
        // Read before SetVoicePitch and SetStaffType change them; the repair at the end needs the
        // old clef.
        const int oldClef = track.m_clef;
        const int oldPitch = track.m_voices[0].pitch;
        track.SetName (Text64 (entry.title));
        track.SetAbbr (Text64 (entry.abbr));
        track.m_rangeHigh = entry.highNote;
        track.m_rangeLow = entry.lowNote;
        track.m_transposeSteps = entry.transpose;

        track.SetStemDir (voice, 0);
        track.SetVoicePitch (voice, pitchOffset);

        // Without a matching row the track keeps the image it has.
        if (const int row = FindInstrumentImage (entry.soundId); row >= 0)
            track.m_imageIndex = row;

        std::vector<TNoteName> kit;
        // The kit is cut to the size of the drum map and then sorted; the built-in default map
        // serves when the lookup finds no kit.
        if (gSoundMaps.GetNoteNames (0, 0, "Standard Kit", track.m_soundIds[0], kit))
        {
            std::memset ((void*) track.m_drumParts, 0, sizeof track.m_drumParts);
            const int n = std::min<int> ((int) kit.size(), CTrack::kNumDrumParts);
            for (int i = 0; i < n; ++i)
                track.m_drumParts[i] = { kit[(size_t) i].pitch, kit[(size_t) i].head, kit[(size_t) i].staffPos, kit[(size_t) i].voice, 0 };
            track.SortDrumMap (n);
        }
        else
            track.LoadDefaultDrumMap();

        // The clef decides before the grand staff flag: clef 11 with grandStaff set still gives
        // type 3. Otherwise a grand staff gives 1 and a single staff 0.
        const int type = (entry.clef == 11 || entry.clef == 12) ? 3 : (entry.grandStaff != 0 ? 1 : 0);
        track.SetStaffType (type, entry.clef, entry.transposeClef, true);
        // A kind outside 0 to 4 leaves the line map alone; kind 1, for example, gives 256.
        if (entry.numLines >= 0 && entry.numLines < 5)
            track.m_lineMap = kLineMaps[entry.numLines];
        // Such an entry has a single sounding pitch, so the kit loaded above is dropped and one
        // drum part remains.
        if (entry.clef == 11 && entry.staffPitch != 0)
        {
            std::memset ((void*) track.m_drumParts, 0, sizeof track.m_drumParts);
            track.m_drumParts[0].pitch = entry.staffPitch;
        }
        // A new pitch offset sounds the written notes elsewhere; moving them up and back again
        // would only re-place their rests and beams, so only the clef is repaired.
        RepairForInstrument (track, track.m_clef, oldClef, oldPitch, oldPitch);
    }

    // Channels count from 0 here, so 9 is General MIDI's percussion channel 10. This wins over the
    // entry's own channel, but only when no plug-in node plays the track.
    if (track.m_voices[0].instrumentId == -1 && track.m_trackType == CTrack::kPercussion)
        track.SetChannel (voice, 9);
    else if (entry.channel != -1)
        track.SetChannel (voice, std::max<int> (entry.channel, 0));

    // the GM Players take no bank: their sounds are General MIDI's whatever the document says
    const uint32_t bank = track.m_voices[0].deviceId >= 0 && track.m_voices[0].deviceId < 2 ? 0xffffff00u : entry.patchWord & 0xffffff00u;
    // The bank fills the upper 24 bits and the program the low byte. Program 5 without a bank
    // gives 0xffffff05, which is -251 and still a patch; program 255 without a bank gives -1,
    // which counts as no patch and isn't sent.
    const int32_t patch = (int32_t) (bank | (uint8_t) entry.program);
    track.SetPatchId (voice, patch, false);
    const int shown = std::max (voice, 0);
    if (patch != -1 && gCurMidi != nullptr)
        gCurMidi->SendPatch (track.GetOutputDevice(), track.m_voices[shown].port, track.m_voices[shown].channel, patch, true);

    // A MIDI channel plays one program at a time, so other voices on the same channel lose their
    // stored patch. If voices 0 and 2 share channel 3 and voice 2 is set, voice 0's patch id
    // becomes -1. The channel was set above, so the comparison sees the new one.
    for (int v = 0; v < 8; ++v)
    {
        if (voice == -1 || v == voice)
            track.m_voices[v].pitch = pitchOffset;
        else if (track.m_voices[v].channel == track.m_voices[shown].channel && track.m_voices[v].patchId != -1)
            track.m_voices[v].patchId = -1;
    }
    if (track.m_voices[shown].libraryIndex > 1000)
        track.m_voices[shown].libraryIndex = 0;
    // Comes after SendPatch: the program has already gone out, and only the stored ids are dropped
    // for a library that doesn't use patch names.
    if (! gSoundMaps.UsesPatchNames (track.m_voices[0].deviceId, track.m_voices[shown].libraryIndex))
        for (auto& v : track.m_voices)
            v.patchId = -1;
}

void CTrackDevice::RepairForInstrument (CTrack& track, int newClef, int oldClef, int newPitch, int oldPitch)
{
    if (track.m_pScore == nullptr || track.m_pScore->GetNumBars() == 0 || track.GetNumTrkBars() == 0)
        return;
    // Only the first measure is handed the change, together with the old clef it replaces.
    if (newClef != oldClef)
        track.GetTrkBar (0)->ApplyClef (ProgramLayoutContext (track.m_pScore), 0, 0, oldClef);
    if (newPitch == oldPitch || track.m_trackType >= CTrack::kPercussion)
        return;
    // Each note moves by the difference of the offsets: from 0 to -12 it moves by -12.
    for (int b = 0; b < track.GetNumTrkBars(); ++b)
    {
        CTrkBar* tb = track.GetTrkBar (b);
        for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            note->SelectPart (-32767);
            note->TransposeBy (ChainOf (*tb), newPitch - oldPitch, 2, true);
            note->DeSelectPart (-32767);
        }
        // Rests and beams are placed in a second step, once the measure's notes all have their new
        // positions.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, REST_OBJ);)
            tb->PlaceRest (static_cast<CRest*> (it));
        tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 3);
    }
}

// ---- the engine side

void CTrackDevice::SetSourceBus (CTrack& track, int pair)
{
    if (TBus* bus = track.GetEngineInstrument())
        bus->SetChannelPair (pair);
    // The track keeps the pair even without a bus, so the setting isn't lost while no engine is
    // present.
    track.m_sourceBus = pair;
}

void CTrackDevice::SetInsertEnabled (CTrack& track, int slot, bool on)
{
    // The engine stores bypass, the opposite of enabled. Without a bus the call has no effect,
    // since the track itself keeps nothing here.
    if (TBus* bus = track.GetEngineInstrument())
        bus->SetInsertBypass (slot, ! on);
}

juce::String CTrackDevice::GetDeviceName (const CTrack& track, bool bUserName)
{
    if (gAudioEngine == nullptr)
        return {};
    // Without a plug-in node the track plays to a MIDI output. Only that branch uses bUserName.
    const int node = track.m_voices[0].instrumentId;
    if (node == -1)
        return gAudioEngine->GetMidiOutputName (track.m_voices[0].deviceId, bUserName);
    juce::String name = gAudioEngine->GetPluginName (node, false);
    if (name.isEmpty())
    {
        gAudioEngine->DisconnectNode (node);
        return {};
    }
    return name.replace ("Vienna Ensemble Pro", "VE PRO").replace ("Vienna Instruments Pro", "VI PRO");
}

int CTrackDevice::GetEnginePartCount (const CTrack& track)
{
    const TBus* bus = track.GetEngineInstrument();
    // The count is asked of the node that feeds the bus, while the part name below goes by voice
    // 0's instrument id.
    return bus != nullptr && gAudioEngine != nullptr ? gAudioEngine->GetNodePartCount (bus->GetSourceNode()) : 0;
}

juce::String CTrackDevice::GetEnginePartName (const CTrack& track, int voice)
{
    // This also covers a missing engine, for which the count is 0, so the pointer can be used
    // below. The voice's port selects the part.
    if (GetEnginePartCount (track) <= 0)
        return {};
    return gAudioEngine->GetNodePartName (track.m_voices[0].instrumentId, track.m_voices[std::clamp (voice, 0, 7)].port);
}

void CTrackDevice::ShowInstrumentWindow (CTrack& track)
{
    if (track.m_voices[0].instrumentId != -1 && gAudioEngine != nullptr)
        gAudioEngine->ShowPluginWindow (track.m_voices[0].instrumentId, track.GetName (false));
}

// ---- auditioned notes

void CTrackDevice::PlayNote (CTrack& track, int pitch, int velocity, int voice, bool bWithOff)
{
    if (gCurMidi == nullptr)
        return;
    const TTrackVoice& tv = track.m_voices[std::clamp (voice, 0, 7)];
    // A channel override in the score wins over the voice's own channel; -1 means none is set.
    const int chosen = track.m_pScore != nullptr ? track.m_pScore->m_channelOverride : -1;
    const int channel = (chosen != -1 ? chosen : tv.channel) & 15;
    // The sum can leave the MIDI range: pitch 120 with an offset of 12 gives 132 and is held at
    // 127.
    const int note = std::clamp (pitch + track.GetPlaybackTranspose() + tv.pitch, 0, 127);
    const int device = track.GetOutputDevice();
    // JUCE counts MIDI channels from 1, hence the + 1.
    gCurMidi->SendMessage (device, tv.port, juce::MidiMessage::noteOn (channel + 1, note, (juce::uint8) std::clamp (velocity, 0, 127)));
    if (! bWithOff)
        return;
    // Built from the same channel and note as the note-on, so a later change of transposition or
    // override can't leave the note sounding.
    const juce::MidiMessage off = juce::MidiMessage::noteOff (channel + 1, note, (juce::uint8) 0);
    if (velocity == 0)
        gCurMidi->SendMessage (device, tv.port, off);
    else
        CNoteOffTimer::Get().Post (device, tv.port, off, kAuditionMs);
}
