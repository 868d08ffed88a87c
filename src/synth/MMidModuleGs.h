// GS MIDI module: GS parts with receive-channel routing, shared drum maps, the GS reverb and
// chorus parameter sets and the GS data-set (DT1) parser.
#pragma once
#include "synth/MMidModule.h"
#include "synth/MMidPartGs.h"
#include "synth/MMidEftGsRev.h"
#include "synth/MMidEftGsCho.h"

class MMidModuleGs : public MMidModule
{
public:
    static constexpr int32_t kMaxMaps = 2;

    // maps per port is clamped to 1..2.
    MMidModuleGs (int32_t ports, int32_t partsPerPort, int32_t mapsPerPort);
    ~MMidModuleGs() override;

    // Creates missing GS parts, maps and parameter sets, GS reset; 18 on allocation failure.
    int32_t Initialize() override;
    int32_t ShortMessage (const TMidMessage& msg) override;
    int32_t SystemExclusive (const TMidMessage& msg) override;
    int32_t SetMasterVolume (int32_t port, uint8_t v) override;
    int32_t SetMasterPan (int32_t port, uint8_t v) override;
    int32_t SetMasterKeyShift (int32_t port, uint8_t v) override;
    int32_t SetMasterFineTune (int32_t port, int16_t v) override;
    int32_t SetReverbLevel (int32_t port, uint8_t v) override;
    int32_t SetChorusLevel (int32_t port, uint8_t v) override;
    // General MIDI system on/off: a GS reset that also stops bank selects and NRPNs.
    int32_t Reset() override;

    int32_t GsReset();
    // Roland DT1 messages; malformed ones (device, model, command, length, checksum) are ignored.
    int32_t ParseGsMessage (const TMidMessage& msg);
    // data holds count bytes; parameters that need more are ignored.
    int32_t SetSystemParameter (int32_t port, uint32_t address, const uint8_t* data, int32_t count);
    // 22 for a port or part out of range.
    int32_t SetPartParameter (int32_t port, int32_t part, uint32_t key, const uint8_t* data, int32_t count);

    // Pass a rhythm part's change on to the other parts on the same map (not while resetting).
    void ShareDrumProgram (int32_t port, int32_t part, uint8_t v);
    void ShareDrumBankMsb (int32_t port, int32_t part, uint8_t v);
    void ShareDrumBankLsb (int32_t port, int32_t part, uint8_t v);
    void ShareDrumToneMap0 (int32_t port, int32_t part, uint8_t v);

    MMidPartGs* GetPartGs (int32_t port, int32_t part) const { return static_cast<MMidPartGs*> (GetPart (port, part)); }
    MMidMapGs* GetMap (int32_t port, int32_t index) const;

protected:
    template <typename F> void ForEachSharer (int32_t port, int32_t part, F f);
    void ResetGs (bool gmSystemOn);

    std::unique_ptr<MMidMapGs> m_maps[kMaxPorts][kMaxMaps];
    std::unique_ptr<MMidEftGsRev> m_reverb;
    std::unique_ptr<MMidEftGsCho> m_chorus;
    int32_t m_mapsPerPort = 2;
    uint8_t m_deviceId = 0x10;
};
