// GS part: receive port and channel, receive switches, rhythm-part assignment to a shared drum
// map, key range, velocity sense, controller assignments, tone maps and the GS sound NRPNs.
#pragma once
#include "synth/MMidPart.h"
#include "synth/MMidMapGs.h"

class MMidModuleGs;

class MMidPartGs : public MMidPart
{
public:
    enum RxSwitch
    {
        kRxPitchBend, kRxChannelPressure, kRxProgramChange, kRxControlChange, kRxPolyPressure, kRxNoteMessage,
        kRxRpn, kRxNrpn, kRxModulation, kRxVolume, kRxPanpot, kRxExpression, kRxHold1, kRxPortamento,
        kRxSostenuto, kRxSoft, kRxCount
    };

    MMidPartGs (int32_t port, int32_t index, MMidModuleGs* module);

    void Reset() override;
    void NoteOff (const TMidMessage& msg) override;
    void NoteOn (const TMidMessage& msg) override;
    void ControlChange (const TMidMessage& msg) override;
    void SetBankSelect (uint8_t v) override;
    void SetBankSelectLsb (uint8_t v) override;
    void NrpnDataEntry (uint8_t v) override;
    void SetMonoMode (uint8_t n) override;
    void SetProgram (uint8_t v) override;

    virtual void SetBankSelectFromMap (uint8_t v);
    virtual void SetBankSelectLsbFromMap (uint8_t v);
    virtual void SetProgramFromMap (uint8_t v);
    virtual void SetRx (int32_t which, uint8_t v); // one of RxSwitch
    void SetRxNrpn (uint8_t v) { SetRx (kRxNrpn, v); }
    virtual void SetAssignMode (uint8_t v) { m_assignMode = v; }
    // m 0: normal part; 1 or 2: rhythm part on map (ignored without a map).
    virtual void SetRhythmMap (uint8_t m, MMidMapGs* map);
    virtual void SetPitchKeyShift (uint8_t v) { m_pitchKeyShift = v; } // 64 none
    virtual void SetPitchOffsetFine (uint8_t v) { m_pitchOffsetFine = v; }
    virtual void SetVelocitySenseDepth (uint8_t v);
    virtual void SetVelocitySenseOffset (uint8_t v);
    virtual void SetKeyRangeLow (uint8_t v) { m_keyLow = v; }
    virtual void SetKeyRangeHigh (uint8_t v) { m_keyHigh = v; }
    virtual void SetCc1ControllerNumber (uint8_t v) { m_cc1 = v; }
    virtual void SetCc2ControllerNumber (uint8_t v) { m_cc2 = v; }
    virtual void SetRxBankSelect (uint8_t v) { m_rxBankSelect = v; }
    virtual void SetRxBankSelectLsb (uint8_t v) { m_rxBankSelectLsb = v; }
    virtual void SetToneMap0 (uint8_t v);
    virtual void SetEqSwitch (uint8_t v) { m_eqSwitch = v; }

    void SetRxChannel (uint8_t v); // a change stops the part's notes
    bool Receives (int32_t port, int32_t channel) const { return port == m_rxPort && channel == m_rxChannel; }
    int32_t GetRhythmMapIndex() const { return (int32_t) m_rhythmMap - 1; }
    void SetToneMap0Shared (uint8_t v) { m_toneMap0 = v; }

    uint8_t GetRx (int32_t which) const { return m_rx[which]; }
    MMidMapGs* GetDrumMap() const { return m_drumMap; }
    uint8_t GetToneMap0() const { return m_toneMap0; }
    uint8_t MapVelocity (uint8_t v) const { return m_velocityMapTable[v & 0x7F]; }

protected:
    MMidModuleGs* GsModule() const;
    void BuildVelocityMap();
    // A rhythm part writes the value to its drum map and passes it on to the parts sharing it.
    void SetOnDrumMap (void (MMidMapGs::*set) (uint8_t), void (MMidModuleGs::*share) (int32_t, int32_t, uint8_t),
                       uint8_t v);

    MMidMapGs* m_drumMap = nullptr; // not owned; null for a normal part
    uint8_t m_rx[kRxCount] = {};
    uint8_t m_assignMode = 1;
    uint8_t m_rhythmMap = 0;        // 0 normal, 1 or 2 drum map number
    uint8_t m_pitchKeyShift = 64, m_pitchOffsetFine = 128;
    uint8_t m_velSenseDepth = 64, m_velSenseOffset = 64;
    uint8_t m_keyLow = 0, m_keyHigh = 127;
    uint8_t m_cc1 = 16, m_cc2 = 17;
    uint8_t m_rxBankSelect = 1, m_rxBankSelectLsb = 1;
    uint8_t m_toneMap0 = 2;
    uint8_t m_eqSwitch = 1;
    uint8_t m_velocityMapTable[128] = {};
    uint8_t m_rxPort = 0, m_rxChannel = 0;
    int32_t m_mapUpdate = 0;  // inside SetRhythmMap
    int32_t m_mapSharing = 0; // a program is arriving from the shared map
};
