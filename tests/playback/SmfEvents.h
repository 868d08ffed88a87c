// A small Standard MIDI File reader of its own for the export tests: notes with their times,
// tempo changes and channel messages, each with its track and absolute tick.
#pragma once
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>
#include <juce_core/juce_core.h>

namespace smf_test
{
struct TNote
{
    int track, channel, key, velocity;
    int64_t on, off;
};
struct TTempo
{
    int64_t tick;
    int usPerQuarter;
    double Bpm() const { return 60000000.0 / usPerQuarter; }
};
struct TMessage
{
    int track;
    int64_t tick;
    int status, data1, data2; // status with its channel; data2 -1 for two-byte messages
};
// A note-on or note-off as written, in any track.
struct TKeyEvent
{
    int track;
    int64_t tick;
    bool on;
    int channel, key;
};
// A key's sound as a synthesizer hears the file, all tracks merged.
struct TSound
{
    int channel, key;
    int64_t on, off;
};
struct TFile
{
    bool ok = false;
    int division = 0;
    int numTracks = 0;
    int64_t largestDelta = 0;
    std::vector<TNote> notes; // in the order their note-offs come
    std::vector<TTempo> tempos;
    std::vector<TMessage> messages; // controllers, programs, pitch bends, pressure

    // Notes sorted by start, then key.
    std::vector<TNote> Sorted() const
    {
        auto n = notes;
        std::stable_sort (n.begin(), n.end(), [] (const TNote& a, const TNote& b) { return std::tie (a.on, a.key) < std::tie (b.on, b.key); });
        return n;
    }
    // Notes struck while a note of the same key sounds on their channel, in any track: a key
    // pressed again before it was let go. Each such note counts once.
    int StruckWhileSounding() const
    {
        int count = 0;
        for (size_t i = 0; i < notes.size(); ++i)
            for (size_t j = 0; j < notes.size(); ++j)
            {
                const TNote& a = notes[i];
                const TNote& b = notes[j];
                if (i != j && a.channel == b.channel && a.key == b.key && b.on <= a.on && a.on < b.off && (b.on < a.on || j < i))
                {
                    ++count;
                    break;
                }
            }
        return count;
    }
    std::vector<TKeyEvent> keyEvents;
    // The tracks merged, a key let go before one struck at the same tick: each sound of a key,
    // and in *restrikes how many note-ons came while their key sounded.
    std::vector<TSound> Heard (int* restrikes) const
    {
        auto events = keyEvents;
        std::stable_sort (events.begin(), events.end(), [] (const TKeyEvent& a, const TKeyEvent& b) { return std::tie (a.tick, a.on) < std::tie (b.tick, b.on); });
        std::map<std::pair<int, int>, std::pair<int, int64_t>> held; // -> notes holding it, start of its sound
        std::vector<TSound> sounds;
        *restrikes = 0;
        for (const auto& e : events)
        {
            auto& [count, start] = held[{ e.channel, e.key }];
            if (e.on)
            {
                if (count++ > 0)
                    ++*restrikes;
                else
                    start = e.tick;
            }
            else if (count > 0 && --count == 0)
                sounds.push_back ({ e.channel, e.key, start, e.tick });
        }
        std::stable_sort (sounds.begin(), sounds.end(), [] (const TSound& a, const TSound& b) { return std::tie (a.on, a.key) < std::tie (b.on, b.key); });
        return sounds;
    }
    std::vector<TMessage> Messages (int type) const
    {
        std::vector<TMessage> out;
        for (const auto& m : messages)
            if ((m.status & 0xf0) == type)
                out.push_back (m);
        return out;
    }
};

inline TFile Read (const juce::MemoryBlock& mb)
{
    TFile f;
    const auto* d = static_cast<const uint8_t*> (mb.getData());
    const size_t size = mb.getSize();
    auto be = [d] (size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | d[at + (size_t) i];
        return v;
    };
    if (size < 14 || std::memcmp (d, "MThd", 4) != 0)
        return f;
    f.numTracks = (int) be (10, 2);
    f.division = (int) be (12, 2);
    size_t at = 8 + be (4, 4);
    for (int t = 0; at + 8 <= size; ++t)
    {
        if (std::memcmp (d + at, "MTrk", 4) != 0)
            return f;
        const size_t end = at + 8 + be (at + 4, 4);
        if (end > size)
            return f;
        size_t p = at + 8;
        int64_t tick = 0;
        int running = 0;
        std::map<std::pair<int, int>, std::vector<std::pair<int64_t, int>>> open;
        auto vlq = [&] () {
            int64_t v = 0;
            for (int i = 0; i < 4 && p < end; ++i)
            {
                const uint8_t b = d[p++];
                v = v << 7 | (b & 0x7f);
                if ((b & 0x80) == 0)
                    break;
            }
            return v;
        };
        while (p < end)
        {
            const int64_t delta = vlq();
            f.largestDelta = std::max (f.largestDelta, delta);
            tick += delta;
            if (p >= end)
                return f;
            int status = d[p];
            if (status == 0xff)
            {
                if (p + 2 > end)
                    return f;
                const int type = d[p + 1];
                p += 2;
                const int64_t len = vlq();
                if (len < 0 || p + (size_t) len > end)
                    return f;
                if (type == 0x51 && len == 3)
                    f.tempos.push_back ({ tick, (int) be (p, 3) });
                p += (size_t) len;
                continue;
            }
            if (status == 0xf0 || status == 0xf7)
            {
                ++p;
                p += (size_t) vlq();
                continue;
            }
            if (status & 0x80)
            {
                running = status;
                ++p;
            }
            status = running;
            const int type = status & 0xf0;
            const int length = type == 0xc0 || type == 0xd0 ? 1 : 2;
            if (p + (size_t) length > end)
                return f;
            const int a = d[p], b = length == 2 ? d[p + 1] : -1;
            p += (size_t) length;
            const int ch = status & 0x0f;
            if (type == 0x80 || type == 0x90)
                f.keyEvents.push_back ({ t, tick, type == 0x90 && b > 0, ch + 1, a });
            if (type == 0x90 && b > 0)
                open[{ ch, a }].push_back ({ tick, b });
            else if (type == 0x80 || type == 0x90)
            {
                auto& list = open[{ ch, a }];
                if (! list.empty())
                {
                    f.notes.push_back ({ t, ch + 1, a, list.front().second, list.front().first, tick });
                    list.erase (list.begin());
                }
            }
            else
                f.messages.push_back ({ t, tick, status, a, b });
        }
        at = end;
    }
    f.ok = true;
    return f;
}

inline TFile Read (const juce::File& file)
{
    juce::MemoryBlock mb;
    file.loadFileAsData (mb);
    return Read (mb);
}
} // namespace smf_test
