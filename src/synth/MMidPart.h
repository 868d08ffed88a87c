// MIDI state of one part (one channel of one port): controllers, RPN/NRPN selection, tuning,
// program, pitch bend, the module's master settings and held-note counts. Control changes are
// decoded into one virtual operation per controller; derived parts act on sounding voices.
// Called from the one thread that feeds MIDI and renders; no allocation.
#pragma once
#include "synth/TMidMessage.h"

class MMidModule;

class MMidPart
{
public:
    enum Mode : uint8_t { kPoly = 2, kMono = 3 };
    static constexpr uint16_t kNoParameter = 0x7F7F;

    // Stores the identity only; Reset gives the rest its values.
    MMidPart (int32_t port, int32_t index, MMidModule* module);
    virtual ~MMidPart() = default;
    MMidPart (const MMidPart&) = delete;
    MMidPart& operator= (const MMidPart&) = delete;

    virtual void Reset();
    virtual void NoteOff (const TMidMessage& msg); // data: key, velocity
    virtual void NoteOn (const TMidMessage& msg);  // velocity 0 is a note-off
    virtual void ControlChange (const TMidMessage& msg); // data: controller, value
    virtual uint8_t GetController (int32_t n) const;     // 84 answers 0 while "none"
    virtual void SetBankSelect (uint8_t v) { m_controllers[0] = v; }
    virtual void SetModulation (uint8_t v) { m_controllers[1] = v; }
    virtual void SetPortamentoTime (uint8_t v) { m_controllers[5] = v; }
    virtual void SetVolume (uint8_t v) { m_controllers[7] = v; }
    virtual void SetPan (uint8_t v) { m_controllers[10] = v; }
    virtual void SetExpression (uint8_t v) { m_controllers[11] = v; }
    virtual void SetGeneralPurpose (int32_t n, uint8_t v) { m_controllers[n & 0x7F] = v; } // 16-19, 48-51, 80-83
    virtual void SetBankSelectLsb (uint8_t v) { m_controllers[32] = v; }
    virtual void SetHold (uint8_t v) { m_controllers[64] = v; }
    virtual void SetPortamento (uint8_t v);
    virtual void SetResonance (uint8_t v) { m_controllers[71] = v; }
    virtual void SetReleaseTime (uint8_t v) { m_controllers[72] = v; }
    virtual void SetAttackTime (uint8_t v) { m_controllers[73] = v; }
    virtual void SetCutoff (uint8_t v) { m_controllers[74] = v; }
    virtual void SetDecayTime (uint8_t v) { m_controllers[75] = v; }
    virtual void SetVibratoRate (uint8_t v) { m_controllers[76] = v; }
    virtual void SetVibratoDepth (uint8_t v) { m_controllers[77] = v; }
    virtual void SetVibratoDelay (uint8_t v) { m_controllers[78] = v; }
    virtual void SetPortamentoControl (uint8_t key) { m_controllers[84] = key; } // 255 none
    virtual void SetReverbSend (uint8_t v) { m_controllers[91] = v; }
    virtual void SetChorusSend (uint8_t v) { m_controllers[93] = v; }
    virtual void RpnDataEntry (uint8_t v);
    virtual void RpnDataEntryLsb (uint8_t v);
    virtual void NrpnDataEntry (uint8_t) {}
    virtual void SetPitchBendRange (uint8_t semitones) { m_bendRange = semitones; }
    virtual void SetFineTuning (uint16_t v) { m_fineTuning = v; }  // 14 bits, 8192 centre
    virtual void SetCoarseTuning (uint8_t v) { m_coarseTuning = v; } // 64 centre
    virtual void AllNotesOff();
    virtual void AllSoundOff();
    virtual void SetMonoMode (uint8_t n);
    virtual void SetPolyMode (uint8_t v);
    virtual void ProgramChange (const TMidMessage& msg) { SetProgram (msg.data[0]); }
    virtual void SetProgram (uint8_t v) { m_program = v; }
    virtual void PitchBend (const TMidMessage& msg);
    virtual void SetMasterVolume (uint8_t v) { m_masterVolume = v; }
    virtual void SetMasterPan (uint8_t v) { m_masterPan = v; }
    virtual void SetMasterKeyShift (uint8_t v) { m_masterKeyShift = v; }
    virtual void SetMasterFineTune (int16_t v) { m_masterFineTune = v; }
    virtual void SetReverbLevel (uint8_t v) { m_reverbLevel = v; }
    virtual void SetChorusLevel (uint8_t v) { m_chorusLevel = v; }
    // Controller 121: writes the defaults straight into the fields; derived parts then bring
    // their sounding voices in line.
    virtual void ResetControllers();

    // First key above, else below, with a held note; 255 when none.
    uint8_t FindNearestHeldKey (uint8_t key) const;
    uint16_t GetPitchBend() const { return m_pitchBend; }

    int32_t GetPort() const { return m_port; }
    int32_t GetIndex() const { return m_index; }
    uint8_t GetProgram() const { return m_program; }
    uint8_t GetBendRange() const { return m_bendRange; }
    uint16_t GetFineTuning() const { return m_fineTuning; }
    uint8_t GetCoarseTuning() const { return m_coarseTuning; }
    uint8_t GetMasterVolume() const { return m_masterVolume; }
    uint8_t GetMasterPan() const { return m_masterPan; }
    int16_t GetMasterFineTune() const { return m_masterFineTune; }
    uint8_t GetReverbLevel() const { return m_reverbLevel; }
    uint8_t GetChorusLevel() const { return m_chorusLevel; }

protected:
    void ClearRpn();

    int32_t m_port;
    int32_t m_index;
    MMidModule* m_module; // not owned
    uint8_t m_mode = kPoly;
    uint8_t m_controllers[128] = {};
    uint16_t m_nrpn = kNoParameter;
    int32_t m_nrpnSelected = 0;
    uint16_t m_rpn = kNoParameter;
    int32_t m_rpnSelected = 0;
    uint8_t m_bendRange = 2;       // semitones
    uint16_t m_fineTuning = 8192;  // 14 bits
    uint8_t m_coarseTuning = 64;
    uint8_t m_program = 0;
    uint16_t m_pitchBend = 8192;   // 14 bits
    uint8_t m_masterVolume = 127, m_masterPan = 64;
    int16_t m_masterFineTune = 0;
    uint8_t m_masterKeyShift = 64, m_reverbLevel = 64, m_chorusLevel = 64;
    int32_t m_held[128] = {};      // note-ons not yet matched by a note-off
};
