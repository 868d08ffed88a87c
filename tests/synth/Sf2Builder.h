// Builds small SoundFont 2 banks in memory so each chunk can be broken on purpose.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Tests edit the public vectors and then call Build(), which works out bag and generator indices
// from the vector order. Only the links held in generators, such as an instrument or sample
// number, are written as given. Build() is const, so one builder can be serialised repeatedly.
struct Sf2Builder
{
    // The amount is signed, but its 16 bits may also hold an index or a packed range. It is
    // written unchecked, so a test can store an index that leads nowhere.
    struct Gen { uint16_t op; int16_t amount; };
    struct Zone { std::vector<Gen> gens; };
    struct Preset { std::string name; uint16_t program = 0, bank = 0; std::vector<Zone> zones; };
    struct Inst { std::string name; std::vector<Zone> zones; };
    // Positions count samples, not bytes, from the start of the samples vector, and end is one
    // past the last value.
    struct Sample
    {
        std::string name;
        uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0, rate = 44100;
        uint8_t key = 60;
        int8_t correction = 0;
    };

    // Low bound in the low byte, high bound in the high byte: 60 to 72 gives 60 + 72 * 256 =
    // 18492. Bounds up to 127 keep the result positive.
    static int16_t Range (int lo, int hi) { return (int16_t) (lo | (hi << 8)); }

    std::vector<int16_t> samples;
    std::vector<Preset> presets;
    std::vector<Inst> insts;
    std::vector<Sample> headers;
    std::map<std::string, std::vector<uint8_t>> replace; // chunk id -> raw contents to use instead
    std::string name = "Test Bank";

    // One preset (bank, program) -> one instrument zone -> one sample of n values (a ramp).
    static Sf2Builder Simple (int n = 64, uint32_t rate = 44100)
    {
        Sf2Builder b;
        // The 46 zeros after the ramp are sample data outside the sample, so 64 values are stored
        // as 110. The ramp runs from -3000 to 3300.
        for (int i = 0; i < n + 46; ++i)
            b.samples.push_back ((int16_t) (i < n ? (i * 100 - 3000) : 0));
        // The loop stays 8 samples clear of both ends (8 to 56 for n = 64), so n must exceed 16
        // for it to hold anything.
        b.headers.push_back ({ "ramp", 0, (uint32_t) n, 8, (uint32_t) n - 8, rate, 60, 0 });
        b.insts.push_back ({ "inst", { Zone { { { 53, 0 } } } } });
        b.presets.push_back ({ "Preset", 0, 0, { Zone { { { 41, 0 } } } } });
        return b;
    }

    // Low byte first, as RIFF requires, and bits above the sixteenth are dropped.
    static void Put16 (std::vector<uint8_t>& v, uint32_t x) { v.push_back ((uint8_t) x); v.push_back ((uint8_t) (x >> 8)); }
    static void Put32 (std::vector<uint8_t>& v, uint32_t x) { Put16 (v, x & 0xFFFF); Put16 (v, x >> 16); }
    // Writes exactly 20 bytes so the records keep their fixed size. Shorter names are zero-filled,
    // and longer ones are cut with no terminator.
    static void PutName (std::vector<uint8_t>& v, const std::string& s)
    {
        for (size_t i = 0; i < 20; ++i)
            v.push_back (i < s.size() ? (uint8_t) s[i] : 0);
    }
    static void PutId (std::vector<uint8_t>& v, const char* id) { v.insert (v.end(), id, id + 4); }

    // Takes data by value so that a replacement can overwrite it. The sizes of the enclosing LIST
    // and RIFF are computed later and so fit the replaced length.
    void Chunk (std::vector<uint8_t>& out, const char* id, std::vector<uint8_t> data) const
    {
        if (auto it = replace.find (id); it != replace.end())
            data = it->second;
        PutId (out, id);
        Put32 (out, (uint32_t) data.size());
        out.insert (out.end(), data.begin(), data.end());
        // RIFF chunks start on even offsets. The pad byte is not part of the size written above,
        // so 7 bytes of data are stored as 8 with size 7.
        if (data.size() & 1)
            out.push_back (0);
    }

    static std::vector<uint8_t> List (const char* type, const std::vector<uint8_t>& body)
    {
        std::vector<uint8_t> out;
        PutId (out, "LIST");
        Put32 (out, (uint32_t) body.size() + 4);
        PutId (out, type);
        out.insert (out.end(), body.begin(), body.end());
        return out;
    }

    // Flattens the zones into bag records (first generator, first modulator) and generator
    // records. A zone ends where the next bag record starts, hence the closing record: Simple()
    // gives generator indices 0 and 1.
    template <typename Owner>
    void Zones (const std::vector<Owner>& owners, std::vector<uint8_t>& bag, std::vector<uint8_t>& gen) const
    {
        uint32_t g = 0;
        for (const auto& o : owners)
            for (const auto& z : o.zones)
            {
                Put16 (bag, g);
                Put16 (bag, 0);
                for (const auto& x : z.gens)
                {
                    Put16 (gen, x.op);
                    Put16 (gen, (uint16_t) x.amount);
                    ++g;
                }
            }
        Put16 (bag, g);
        Put16 (bag, 0);
        Put32 (gen, 0);
    }

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> info, sdta, pdta;
        std::vector<uint8_t> ifil;
        Put16 (ifil, 2);
        Put16 (ifil, 1);
        Chunk (info, "ifil", ifil);
        std::vector<uint8_t> inam (name.begin(), name.end());
        inam.push_back (0);
        Chunk (info, "INAM", inam);

        std::vector<uint8_t> smpl;
        for (int16_t s : samples)
            Put16 (smpl, (uint16_t) s);
        Chunk (sdta, "smpl", smpl);

        // The modulator chunks hold one zeroed 10-byte record each, which matches the modulator
        // index 0 in the bag records.
        std::vector<uint8_t> phdr, pbag, pgen, inst, ibag, igen, shdr, mod (10, 0);
        uint32_t bagIndex = 0;
        for (const auto& p : presets)
        {
            PutName (phdr, p.name);
            Put16 (phdr, p.program);
            Put16 (phdr, p.bank);
            // The preset's first bag. This count has to advance in the same order in which Zones()
            // walks the presets, or presets would point at each other's zones.
            Put16 (phdr, bagIndex);
            Put32 (phdr, 0); Put32 (phdr, 0); Put32 (phdr, 0);
            bagIndex += (uint32_t) p.zones.size();
        }
        PutName (phdr, "EOP");
        // The closing record carries the total bag count, which marks the end of the last real
        // preset's zones.
        Put16 (phdr, 0); Put16 (phdr, 0); Put16 (phdr, bagIndex);
        Put32 (phdr, 0); Put32 (phdr, 0); Put32 (phdr, 0);
        Zones (presets, pbag, pgen);

        bagIndex = 0;
        for (const auto& i : insts)
        {
            PutName (inst, i.name);
            Put16 (inst, bagIndex);
            bagIndex += (uint32_t) i.zones.size();
        }
        PutName (inst, "EOI");
        Put16 (inst, bagIndex);
        Zones (insts, ibag, igen);

        for (const auto& s : headers)
        {
            PutName (shdr, s.name);
            Put32 (shdr, s.start); Put32 (shdr, s.end); Put32 (shdr, s.loopStart); Put32 (shdr, s.loopEnd);
            Put32 (shdr, s.rate);
            shdr.push_back (s.key);
            shdr.push_back ((uint8_t) s.correction);
            Put16 (shdr, 0);
            Put16 (shdr, 1);
        }
        PutName (shdr, "EOS");
        // 20 bytes of name and 26 zeros make the 46 bytes of a sample header record.
        for (int i = 0; i < 26; ++i)
            shdr.push_back (0);

        Chunk (pdta, "phdr", phdr);
        Chunk (pdta, "pbag", pbag);
        Chunk (pdta, "pmod", mod);
        Chunk (pdta, "pgen", pgen);
        Chunk (pdta, "inst", inst);
        Chunk (pdta, "ibag", ibag);
        Chunk (pdta, "imod", mod);
        Chunk (pdta, "igen", igen);
        Chunk (pdta, "shdr", shdr);

        std::vector<uint8_t> body;
        PutId (body, "sfbk");
        for (const auto& l : { List ("INFO", info), List ("sdta", sdta), List ("pdta", pdta) })
            body.insert (body.end(), l.begin(), l.end());
        std::vector<uint8_t> out;
        PutId (out, "RIFF");
        // Covers "sfbk" and the lists but not the 8 bytes of id and size, so cutting even one byte
        // off the end makes the size run past the data.
        Put32 (out, (uint32_t) body.size());
        out.insert (out.end(), body.begin(), body.end());
        return out;
    }
};
