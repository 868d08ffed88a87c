// A synthesizer part: GS MIDI state (first base) and its voice record (second base). Each
// override lets the MIDI half store the value and then updates the record and the voices.
#pragma once
#include "synth/MMidPartGs.h"
#include "synth/MSynPartBase.h"

class MSynModuleGs;

class MSynPartGs : public MMidPartGs, public MSynPartBase
{
public:
    MSynPartGs (int32_t port, int32_t index, MSynModuleGs* module);

    void Reset() override;
    void NoteOff (const TMidMessage& msg) override;
    void NoteOn (const TMidMessage& msg) override;
    void SetModulation (uint8_t v) override;
    void SetPortamentoTime (uint8_t v) override;
    void SetVolume (uint8_t v) override;
    void SetPan (uint8_t v) override;
    void SetExpression (uint8_t v) override;
    void SetHold (uint8_t v) override;
    void SetPortamento (uint8_t v) override;
    void SetResonance (uint8_t v) override;
    void SetReleaseTime (uint8_t v) override;
    void SetAttackTime (uint8_t v) override;
    void SetCutoff (uint8_t v) override;
    void SetDecayTime (uint8_t v) override;
    void SetVibratoRate (uint8_t v) override;
    void SetVibratoDepth (uint8_t v) override;
    void SetVibratoDelay (uint8_t v) override;
    void SetPortamentoControl (uint8_t key) override;
    void SetReverbSend (uint8_t v) override;
    void SetChorusSend (uint8_t v) override;
    void SetFineTuning (uint16_t v) override;
    void SetCoarseTuning (uint8_t v) override;
    void AllNotesOff() override;
    void AllSoundOff() override;
    void SetMonoMode (uint8_t n) override;
    void SetPolyMode (uint8_t v) override;
    void SetProgram (uint8_t v) override;
    void PitchBend (const TMidMessage& msg) override;
    void SetMasterVolume (uint8_t v) override;
    void SetMasterPan (uint8_t v) override;
    void SetMasterKeyShift (uint8_t v) override;
    void SetMasterFineTune (int16_t v) override;
    void SetReverbLevel (uint8_t v) override;
    void SetChorusLevel (uint8_t v) override;
    void ResetControllers() override;
    void SetRhythmMap (uint8_t m, MMidMapGs* map) override;
    void SetPitchKeyShift (uint8_t v) override;
    void BuildPanTable() override; // the blended GS pan law

    // Selects the part's current bank and program again (after a bank is loaded).
    void SelectCurrentProgram();

private:
    void UpdateKeyShift();

    MSynModuleGs* m_synth; // not owned
};
