// The synthesizer's MIDI front end: owns one part per channel of each port, keeps the master
// settings, routes channel messages to parts and handles universal system exclusive.
// One thread at a time (the one that renders); no allocation after Initialize.
#pragma once
#include "synth/MMidPart.h"
#include "synth/MSynErrors.h"
#include <cstddef>
#include <memory>

class MMidModule
{
public:
    static constexpr int32_t kMaxPorts = 1;
    static constexpr int32_t kMaxParts = 16;

    // ports is always 1; parts per port is clamped to 1..16.
    MMidModule (int32_t ports, int32_t partsPerPort);
    virtual ~MMidModule();
    MMidModule (const MMidModule&) = delete;
    MMidModule& operator= (const MMidModule&) = delete;

    // Creates the missing parts and resets; 18 when a part cannot be allocated.
    virtual int32_t Initialize();
    // Channel messages; always 0, messages that do not apply are ignored.
    virtual int32_t ShortMessage (const TMidMessage& msg);
    // Universal and GS messages. The program's player drops them before the module; the
    // render tool feeds a song's resets and parameter sets through here.
    virtual int32_t SystemExclusive (const TMidMessage& msg);
    virtual int32_t SetMasterVolume (int32_t port, uint8_t v);
    virtual int32_t SetMasterPan (int32_t port, uint8_t v);
    virtual int32_t SetMasterKeyShift (int32_t port, uint8_t v);
    virtual int32_t SetMasterFineTune (int32_t port, int16_t v);
    virtual int32_t SetReverbLevel (int32_t port, uint8_t v);
    virtual int32_t SetChorusLevel (int32_t port, uint8_t v);
    virtual int32_t UniversalNonRealTime (const TMidMessage& msg);
    virtual int32_t UniversalRealTime (const TMidMessage& msg);
    virtual int32_t Reset();

    MMidPart* GetPart (int32_t port, int32_t part) const;
    bool IsResetting() const { return m_resetting != 0; }
    uint8_t GetMasterVolume (int32_t port = 0) const { return m_master[Port (port)].volume; }
    uint8_t GetMasterPan (int32_t port = 0) const { return m_master[Port (port)].pan; }
    int16_t GetMasterFineTune (int32_t port = 0) const { return m_master[Port (port)].fineTune; }
    uint8_t GetReverbLevel (int32_t port = 0) const { return m_master[Port (port)].reverb; }
    uint8_t GetChorusLevel (int32_t port = 0) const { return m_master[Port (port)].chorus; }

protected:
    struct TMaster
    {
        uint8_t volume = 127, keyShift = 64;
        int16_t fineTune = 0;
        uint8_t pan = 64, reverb = 64, chorus = 64;
    };

    // Fills each empty slot of every port with make (port, index), which returns null when it
    // cannot allocate; 18 when any slot stays empty.
    template <typename T, std::size_t N, typename Make>
    int32_t CreateMissing (std::unique_ptr<T> (&slots)[kMaxPorts][N], int32_t perPort, Make make)
    {
        int32_t err = SYN_OK;
        for (int32_t p = 0; p < m_ports; ++p)
            for (int32_t i = 0; i < perPort; ++i)
                if (slots[p][i] == nullptr)
                {
                    slots[p][i].reset (make (p, i));
                    if (slots[p][i] == nullptr)
                        err = SYN_NO_OBJECT;
                }
        return err;
    }

    static int32_t Port (int32_t port) { return port >= 0 && port < kMaxPorts ? port : 0; }
    void Dispatch (MMidPart& part, const TMidMessage& msg);
    // Stores v as every port's master value and hands it to each part; with partsWhileResetting
    // false the parts keep their own reset values while the module resets.
    template <typename T>
    int32_t SetMasterValue (T TMaster::*field, void (MMidPart::*set) (T), T v, bool partsWhileResetting);

    std::unique_ptr<MMidPart> m_parts[kMaxPorts][kMaxParts];
    TMaster m_master[kMaxPorts];
    int32_t m_ports = 1;
    int32_t m_partsPerPort = 16;
    int32_t m_resetting = 0;
};
