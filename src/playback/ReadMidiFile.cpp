// The first pass of a MIDI file import: slots, names, keys and note statistics.
#include "playback/ReadMidiFile.h"
#include <algorithm>
#include <cstring>
#include <deque>
#include <juce_audio_basics/juce_audio_basics.h>
#include "score/TMeter.h"

// Resets the slot to its defaults from a zero-based index. Init (0) gives "Track 1" and file track
// 1, because file track 0 of a format 1 file holds no slot; for format 0 the caller must set
// fileTrack back to 0 afterwards.
void TImportTrack::Init (int n)
{
    *this = TImportTrack {};
    SetName ("Track " + juce::String (n + 1));
    fileTrack = n + 1;
    index = n;
}

void TImportTrack::SetName (const juce::String& s)
{
    // Clearing the whole buffer first leaves no bytes of a longer old name behind, and the last
    // byte stays zero.
    std::memset (name, 0, sizeof name);
    s.copyToUTF8 (name, sizeof name - 1);
}

bool ReadTimeSignature (const CMidiFile& file, const TMidiEvent& event, TMeter& meter, int64_t& multiplier)
{
    // Returns before anything is written, so on false the caller's meter and multiplier keep their
    // values.
    if (event.length < 4 || event.dataOffset + 4 > file.Size())
        return false;
    const uint8_t* b = file.Data() + event.dataOffset;
    // a numerator of 0 would make bars of no length; 2^byte1 and 8 / byte3 must stay in range
    const int numerator = std::max<int> (1, b[0]);
    const int power = std::min<int> (6, b[1]);
    const int per32 = (b[3] >= 1 && b[3] <= 8) ? b[3] : 8;
    // Of the old meter only the kShowMain flag survives; all else is rebuilt from the event.
    const uint16_t keep = meter.flags;
    std::memset (&meter, 0, sizeof meter);
    meter.flags = keep & TMeter::kShowMain;
    meter.topNum = (uint8_t) numerator;
    meter.botNum = (uint8_t) (1 << power);
    meter.Recalc();
    // The division is in whole numbers: per32 of 8 gives 480, 4 gives 960, and 3 also gives 960
    // because 8 / 3 is 2.
    multiplier = (int64_t) (8 / per32) * 480;
    return true;
}

int ReadKeyCode (const CMidiFile& file, const TMidiEvent& event)
{
    if (event.length < 1 || event.dataOffset >= file.Size())
        return -1;
    // The byte is signed, with flats negative. The result is 0 for no accidentals, 1 to 7 for
    // flats and 8 to 14 for sharps: -3 becomes 3 and +2 becomes 9. -1 means there was no data.
    const int sf = std::clamp<int> ((int8_t) file.Data()[event.dataOffset], -7, 7);
    return sf < 0 ? -sf : sf > 0 ? sf + 7 : 0;
}

bool IsNoteOff (const TMidiEvent& e)
{
    const int kind = e.status & 0xf0;
    return (e.status & 0x80) != 0 && e.status < 0xf0 && (kind == 0x80 || (kind == 0x90 && e.data2 == 0));
}

// Moves bar and barStart forward to the bar holding the event's tick. With 1920-tick bars, a
// note-on at 1920 enters bar 1 while a note-off there stays in bar 0; tick 5000 from bar 0 gives
// bar 2 starting at 3840.
bool AdvanceBars (TMidiEvent& event)
{
    const int64_t length = std::max<int64_t> (1, event.barLength);
    // a note ending on a bar line belongs to the bar before it: no empty bar after the music
    const int64_t tick = IsNoteOff (event) && event.tick > 0 ? event.tick - 1 : event.tick;
    if (tick >= event.barStart + length)
    {
        // jump whole bars at once: a huge delta must not loop bar by bar
        const int64_t bars = (tick - event.barStart) / length;
        // Tested before the cast to int16_t and before the event is changed; the caller stops
        // reading the track on false.
        if (event.bar + bars >= CMidiFile::kMaxBars)
            return false;
        event.bar = (int16_t) (event.bar + bars);
        event.barStart += bars * length;
    }
    return true;
}

juce::String ChannelName (int channel, const TImportChannel& stats)
{
    // Channels count from 0, so 9 is the General MIDI drum channel. If all its notes share one
    // pitch, that percussion instrument names it.
    if (channel == 9)
    {
        if (stats.highest == stats.lowest && stats.notes > 0)
            if (const char* n = juce::MidiMessage::getRhythmInstrumentName (stats.highest))
                return n;
        return "Drums";
    }
    // A channel without a valid program gives an empty string, and callers then keep the "Track n"
    // name.
    if (stats.program >= 0 && stats.program < 128)
        if (const char* n = juce::MidiMessage::getGMInstrumentName (stats.program))
            return n;
    return {};
}

namespace
{
// The first used channel that yields a name wins; channels without one are passed over.
void NameFromChannels (TImportTrack& slot)
{
    for (int c = 0; c < 16; ++c)
        if (slot.channels[c].used)
        {
            const juce::String n = ChannelName (c, slot.channels[c]);
            if (n.isNotEmpty())
            {
                slot.SetName (n);
                slot.hasName = 1;
                return;
            }
        }
}

bool StartsWith (const CMidiFile& f, const TMidiEvent& e, const char* prefix)
{
    // The prefix must fit both the event and the file before any bytes are compared.
    const size_t n = std::strlen (prefix);
    return (size_t) e.length >= n && e.dataOffset + n <= f.Size() && std::memcmp (f.Data() + e.dataOffset, prefix, n) == 0;
}
} // namespace

// Needs info.file and info.header filled in beforehand. Gathers statistics into the slots track by
// track, then settles channel roles and names, which need the complete counts. Returns 0, or 3 for
// an unusable header or a track that cannot be reached.
int ReadMidiFile (TImportInfo& info)
{
    CMidiFile& f = *info.file;
    const TMidiHeader& h = info.header;
    if (std::memcmp (h.magic, "MThd", 4) != 0 || h.format < 0 || h.format > 1 || h.division <= 0)
        return 3;
    info.format = h.format;
    for (int i = 0; i < TImportInfo::kMaxSlots; ++i)
        info.slots[i].Init (i);
    std::fill (std::begin (info.pitchClassCount), std::end (info.pitchClassCount), 0);
    info.notes.clear();
    info.mapChannelsToStaves = h.format == 0;
    const int numTracks = std::max<int> (0, h.numTracks);
    // In format 1 track 0 is the conductor, so 5 tracks give 4 slots. Format 0 starts with one
    // slot, which is split by channel at the end.
    info.slotCount = h.format == 1 ? std::max (0, numTracks - 1) : 1;
    info.slotCount = std::min (info.slotCount, TImportInfo::kMaxSlots);
    info.barCount = 0;
    int16_t barLength = 1920;
    // open notes of the note list by pitch, oldest first: note-offs find theirs at once
    std::deque<size_t> open[128];

    for (int t = 0; t < numTracks; ++t)
    {
        TMidiEvent e;
        e.Reset();
        e.barLength = barLength;
        if (! f.SeekTrack (t))
            return 3;
        const bool conductor = h.format == 1 && t == 0;
        TImportTrack* slot = nullptr;
        if (h.format == 0)
        {
            slot = &info.slots[0];
            slot->fileTrack = 0;
        }
        else if (t >= 1 && t - 1 < TImportInfo::kMaxSlots)
        {
            slot = &info.slots[t - 1];
            slot->fileTrack = t;
        }
        // Only one track's notes go into info.notes: the single track of format 0, or file track
        // 1. The channel statistics cover every slot.
        const bool listed = h.format == 0 || t == 1;
        // Notes left open by the previous track must not be closed by this one's note-offs.
        for (int p = 0; p < 128; ++p)
            open[p].clear();
        while (f.ReadEvent (e))
        {
            // Ends this track only; the tracks after it are still read.
            if (! AdvanceBars (e))
                break;
            info.barCount = std::max (info.barCount, e.bar + 1);
            if (e.status == 0xff)
            {
                switch (e.metaType)
                {
                    case 0x01:
                        // In karaoke files the words come as plain text events, while text
                        // beginning with "@" is a tag.
                        if (f.m_bKaraoke && slot != nullptr && ! StartsWith (f, e, "@"))
                            slot->hasLyrics = 1;
                        // A text event at tick 0 can also name the track, so it shares the code
                        // below.
                        [[fallthrough]];
                    case 0x03:
                        if (e.tick == 0 && t > 0 && slot != nullptr)
                        {
                            if (StartsWith (f, e, "@K"))
                                f.m_bKaraoke = true;
                            // The first name found is kept.
                            if (! slot->hasName)
                            {
                                if (StartsWith (f, e, "@L"))
                                {
                                    slot->SetName ("Lyrics");
                                    slot->hasName = 1;
                                }
                                else if (! (f.m_bKaraoke && StartsWith (f, e, "@")) && e.length > 0)
                                {
                                    slot->SetName (f.GetText (e, 31));
                                    slot->hasName = 1;
                                }
                            }
                        }
                        break;
                    case 0x05:
                        if (slot != nullptr)
                            slot->hasLyrics = 1;
                        break;
                    case 0x20:
                        if (e.tick == 0 && t > 0 && slot != nullptr && e.length >= 1)
                            slot->channel = f.Data()[e.dataOffset] & 15;
                        break;
                    case 0x58:
                        if (t == 0)
                        {
                            TMeter m {};
                            // The event needs the new length for the rest of track 0, and
                            // barLength hands it on to the tracks that follow.
                            if (ReadTimeSignature (f, e, m, e.multiplier))
                                barLength = e.barLength = m.barClocks;
                        }
                        break;
                    case 0x59:
                        if (e.tick == 0)
                        {
                            const int key = ReadKeyCode (f, e);
                            if (key >= 0)
                            {
                                // Track 0 is read first, so its key is the default for all slots
                                // and a later track's own key replaces it.
                                if (t == 0)
                                    for (auto& s : info.slots)
                                        s.key = key;
                                else if (slot != nullptr)
                                    slot->key = key;
                            }
                        }
                        break;
                    default:
                        break;
                }
                continue;
            }
            if (e.status < 0x80 || e.status > 0xef || slot == nullptr || conductor)
                continue;
            const int c = e.status & 15;
            const int kind = e.status & 0xf0;
            TImportChannel& ch = slot->channels[c];
            ch.used = 1;
            const bool noteOn = kind == 0x90 && e.data2 > 0;
            const bool noteOff = kind == 0x80 || (kind == 0x90 && e.data2 == 0);
            if (noteOff)
            {
                if (listed && ! open[e.data1].empty())
                {
                    // The oldest open note of the pitch is closed first: starts at 0 and 480 with
                    // note-offs at 480 and 960 give two lengths of 480.
                    auto& n = info.notes[open[e.data1].front()];
                    n.length = e.tick - n.event.tick;
                    // A note-off on the note's own start tick leaves it open, so that a later one
                    // can still give it a length.
                    if (n.length != 0)
                        open[e.data1].pop_front();
                }
            }
            else if (noteOn)
            {
                if (listed)
                {
                    // Taken before the push, the size is the new note's index; unlike a pointer,
                    // it stays valid when the vector grows.
                    open[e.data1].push_back (info.notes.size());
                    info.notes.push_back ({ e, 0 });
                }
                ch.highest = std::max<int> (ch.highest, e.data1);
                ch.lowest = std::min<int> (ch.lowest, e.data1);
                // The two ranges overlap: pitch 60 raises both counts, 70 only countHigh and 50
                // only countLow.
                if (e.data1 >= 56)
                    ++ch.countHigh;
                if (e.data1 <= 66)
                    ++ch.countLow;
                ++ch.notes;
                ++info.pitchClassCount[e.data1 % 12];
            }
            else if (kind == 0xb0 && e.data1 == 7 && e.bar == 0)
            {
                // A negative value means not set yet, so the first volume in bar 0 is kept.
                if (ch.volume < 0)
                    ch.volume = e.data2;
            }
            else if (kind == 0xc0 && e.bar == 0 && ch.notes == 0)
            {
                if (ch.program < 0)
                    ch.program = e.data1;
            }
        }
    }

    // channel roles
    for (int i = 0; i < info.slotCount; ++i)
    {
        TImportTrack& s = info.slots[i];
        int used = 0;
        for (const auto& ch : s.channels)
            used += ch.used ? 1 : 0;
        // A slot without channel events still gets one used channel, so the format 0 split below
        // yields at least one slot.
        if (used == 0)
            s.channels[0].used = 1;
        // Several channels in a lone slot are spread over staves; where there are more slots, they
        // set voices to 1 instead.
        if (info.slotCount == 1 && used >= 2)
            info.mapChannelsToStaves = true;
        else
            s.voices = used > 1 ? 1 : 0;
    }

    if (h.format == 1)
    {
        for (int i = 0; i < info.slotCount; ++i)
        {
            info.slots[i].index = i;
            if (! info.slots[i].hasName)
                NameFromChannels (info.slots[i]);
        }
    }
    else
    {
        // A copy is needed because the loop overwrites slot 0 first. Used channels 0, 3 and 9
        // become slots 0, 1 and 2.
        const TImportTrack all = info.slots[0];
        int n = 0;
        for (int c = 0; c < 16; ++c)
        {
            if (! all.channels[c].used)
                continue;
            TImportTrack& s = info.slots[n];
            s.Init (n);
            s.fileTrack = 0;
            s.channel = c;
            s.key = all.key;
            s.hasLyrics = all.hasLyrics;
            // The statistics move to entry 0 whatever the source channel; s.channel remembers
            // which one it was.
            s.channels[0] = all.channels[c];
            const juce::String name = ChannelName (c, all.channels[c]);
            if (name.isNotEmpty())
            {
                s.SetName (name);
                s.hasName = 1;
            }
            ++n;
        }
        info.slotCount = n;
    }
    return 0;
}
