/*
 * Handles the MIDI events of one part: the MIDI base stores the value, then m_info is updated, and
 * m_synth is told where sounding voices must follow. The base call usually comes first because the
 * update functions read the stored state back through its getters. Where the previous state
 * matters, as for the hold pedal and the held notes, it is read before the base call. The same
 * m_info record is passed to every voice call, so its fields must be current by then.
 */
#include "synth/MSynPartGs.h"
#include "synth/MSynModuleGs.h"
#include "synth/MSynMapGs.h"

// The module serves both as the MIDI half's owner and as the voice pool. MMidPartGs is the first
// base, so it is already constructed when its pointer goes to MSynPartBase.
MSynPartGs::MSynPartGs (int32_t port, int32_t index, MSynModuleGs* module)
    : MMidPartGs (port, index, module), MSynPartBase (module, this), m_synth (module)
{
    // Called from this body rather than from the base constructor, so the virtual BuildPanTable
    // resolves to the version in this class.
    MSynPartBase::Initialize (port, index);
}

void MSynPartGs::BuildPanTable()
{
    m_panLeft = PanLeftTable (true);
    m_panRight = PanRightTable (true);
}

void MSynPartGs::Reset()
{
    // Replaces the whole record, so it has to precede the pitch, volume and program steps that
    // fill it again.
    MSynPartBase::Initialize (m_port, m_index);
    MMidPartGs::Reset();
    // UpdatePitch adds m_tuning, so the tuning is refreshed before it.
    UpdateTuning();
    UpdatePitch();
    UpdateVolumePan();
    SetProgram (0);
}

void MSynPartGs::NoteOn (const TMidMessage& msg)
{
    if (m_rx[kRxNoteMessage] != 1)
        return;
    const uint8_t key = msg.data[0] & 0x7F;
    const uint8_t velocity = msg.data[1] & 0x7F;
    // In MIDI a note-on with velocity 0 is a note-off. It is diverted before the key range test,
    // so it reaches NoteOff for any key.
    if (velocity == 0)
    {
        NoteOff (msg);
        return;
    }
    if (key < m_keyLow || key > m_keyHigh)
        return;
    // Brings in tuning changes, which SetFineTuning and SetCoarseTuning leave in m_tuning without
    // touching the record.
    UpdatePitch();
    m_info.m_key = key;
    // Read before MMidPart::NoteOn handles the message at the end, so the id is the one held on
    // entry.
    m_info.m_noteId = m_held[key];
    m_info.m_velocity = MapVelocity (velocity);
    m_info.m_velocityAtt = m_velocityTable[m_info.m_velocity & 0x7F];
    // Pan 0 means a random position for each note. Passing false keeps notes that already sound
    // where they are.
    if (m_controllers[10] == 0)
        UpdatePan (false, true);
    if (m_drumMap != nullptr)
        static_cast<MSynMapGs*> (m_drumMap)->NoteOn (m_info, key);
    else
        m_synth->NoteOn (&m_info);
    MMidPart::NoteOn (msg);
}

void MSynPartGs::NoteOff (const TMidMessage& msg)
{
    if (m_rx[kRxNoteMessage] != 1)
        return;
    // The key range is not tested here, so a key struck before the range was narrowed still gets
    // its note-off.
    const uint8_t key = msg.data[0] & 0x7F;
    const bool hold = m_controllers[64] >= 64;
    if (m_drumMap != nullptr)
        static_cast<MSynMapGs*> (m_drumMap)->NoteOff (m_info, key, m_held[key], hold);
    else
    {
        m_info.m_key = key;
        m_info.m_noteId = m_held[key];
        // In mono mode the nearest held key is passed along with the released one; 255 stands for
        // no such key. With the pedal down the note goes to HoldPart instead, and SetHold later
        // calls ReleaseHeld.
        if (! hold)
            m_synth->NoteOff (&m_info, m_mode == kMono ? FindNearestHeldKey (key) : 255, key);
        else
            m_synth->HoldPart (&m_info);
    }
    MMidPart::NoteOff (msg);
}

void MSynPartGs::SetModulation (uint8_t v)
{
    MMidPartGs::SetModulation (v);
    m_info.m_modulation = v;
    m_synth->UpdateVibrato (&m_info);
}

void MSynPartGs::SetPortamentoTime (uint8_t v)
{
    MMidPartGs::SetPortamentoTime (v);
    m_info.m_portamentoTime = v;
}

void MSynPartGs::SetVolume (uint8_t v)
{
    MMidPartGs::SetVolume (v);
    UpdateVolumePan();
}

void MSynPartGs::SetPan (uint8_t v)
{
    MMidPartGs::SetPan (v);
    UpdatePan (true, false);
}

void MSynPartGs::SetExpression (uint8_t v)
{
    MMidPartGs::SetExpression (v);
    UpdateVolumePan();
}

void MSynPartGs::SetHold (uint8_t v)
{
    // Compares the old pedal value with the new one, so it must run before the base overwrites it.
    // Going from 127 to 0 releases the held notes; 127 to 100 does not.
    if (m_controllers[64] >= 64 && v <= 63)
        m_synth->ReleaseHeld (&m_info);
    MMidPartGs::SetHold (v);
}

void MSynPartGs::SetPortamento (uint8_t v)
{
    MMidPartGs::SetPortamento (v);
    m_info.m_portamentoOn = v > 63;
}

void MSynPartGs::SetResonance (uint8_t v)
{
    MMidPartGs::SetResonance (v);
    // 64 is neutral: 0..127 becomes -64..63. The other offset controllers use the same centre.
    m_info.m_resonance = (int16_t) (v - 64);
    m_synth->UpdateResonance (&m_info);
}

void MSynPartGs::SetReleaseTime (uint8_t v)
{
    MMidPartGs::SetReleaseTime (v);
    // One controller drives both the volume and the filter envelope. Only the record changes; no
    // voice update is requested.
    m_info.m_volReleaseOffset = m_info.m_filterReleaseOffset = (int16_t) (v - 64);
}

void MSynPartGs::SetAttackTime (uint8_t v)
{
    MMidPartGs::SetAttackTime (v);
    m_info.m_volAttackOffset = m_info.m_filterAttackOffset = (int16_t) (v - 64);
}

void MSynPartGs::SetCutoff (uint8_t v)
{
    MMidPartGs::SetCutoff (v);
    m_info.m_brightness = (int16_t) (v - 64);
    m_synth->UpdateCutoff (&m_info);
}

void MSynPartGs::SetDecayTime (uint8_t v)
{
    MMidPartGs::SetDecayTime (v);
    m_info.m_volDecayOffset = m_info.m_filterDecayOffset = (int16_t) (v - 64);
}

void MSynPartGs::SetVibratoRate (uint8_t v)
{
    MMidPartGs::SetVibratoRate (v);
    m_info.m_vibRateOffset = (int16_t) (v - 64);
    m_synth->UpdateVibrato (&m_info);
}

void MSynPartGs::SetVibratoDepth (uint8_t v)
{
    MMidPartGs::SetVibratoDepth (v);
    m_info.m_vibDepthOffset = (int16_t) (v - 64);
    m_synth->UpdateVibrato (&m_info);
}

void MSynPartGs::SetVibratoDelay (uint8_t v)
{
    MMidPartGs::SetVibratoDelay (v);
    m_info.m_vibDelayOffset = (int16_t) (v - 64);
}

void MSynPartGs::SetPortamentoControl (uint8_t key)
{
    MMidPartGs::SetPortamentoControl (key);
    m_info.m_portamentoSourceKey = key;
}

void MSynPartGs::SetReverbSend (uint8_t v)
{
    MMidPartGs::SetReverbSend (v);
    // Passes the stored switch back, so a new send amount does not turn a disabled bus on.
    UpdateReverbSend (m_reverbOn, true);
}

void MSynPartGs::SetChorusSend (uint8_t v)
{
    MMidPartGs::SetChorusSend (v);
    UpdateChorusSend (m_chorusOn, true);
}

void MSynPartGs::SetFineTuning (uint16_t v)
{
    MMidPartGs::SetFineTuning (v);
    // Sounding voices are not retuned here; the next UpdatePitch, for example from a note-on or
    // pitch bend, applies it.
    UpdateTuning();
}

void MSynPartGs::SetCoarseTuning (uint8_t v)
{
    MMidPartGs::SetCoarseTuning (v);
    UpdateTuning();
}

void MSynPartGs::AllNotesOff()
{
    MMidPartGs::AllNotesOff();
    m_synth->ReleaseAll (&m_info);
}

void MSynPartGs::AllSoundOff()
{
    MMidPartGs::AllSoundOff();
    m_synth->KillPart (&m_info);
}

void MSynPartGs::SetMonoMode (uint8_t n)
{
    MMidPartGs::SetMonoMode (n);
    // Tests the mode the base ended up in, not the argument, so the flag agrees with m_mode.
    // SetPolyMode does the same.
    if (m_mode == kMono)
        m_info.m_mono = 1;
}

void MSynPartGs::SetPolyMode (uint8_t v)
{
    MMidPartGs::SetPolyMode (v);
    if (m_mode != kMono)
        m_info.m_mono = 0;
}

void MSynPartGs::SetProgram (uint8_t v)
{
    if (m_rx[kRxProgramChange] != 1)
        return;
    MMidPartGs::SetProgram (v);
    SelectCurrentProgram();
}

void MSynPartGs::SelectCurrentProgram()
{
    // With a drum map the bank LSB comes from the map, otherwise from controller 32.
    const uint8_t lsb = m_drumMap != nullptr ? m_drumMap->GetBankLsb() : m_controllers[32];
    m_synth->SelectProgram (&m_info, m_controllers[0], lsb, m_program);
}

void MSynPartGs::PitchBend (const TMidMessage& msg)
{
    MMidPartGs::PitchBend (msg);
    UpdatePitch();
}

void MSynPartGs::SetMasterVolume (uint8_t v)
{
    MMidPartGs::SetMasterVolume (v);
    UpdateVolumePan();
}

void MSynPartGs::SetMasterPan (uint8_t v)
{
    MMidPartGs::SetMasterPan (v);
    UpdatePan (true, false);
}

void MSynPartGs::UpdateKeyShift()
{
    if (m_drumMap == nullptr)
        SetKeyShift (m_pitchKeyShift + m_masterKeyShift - 128);
}

void MSynPartGs::SetMasterKeyShift (uint8_t v)
{
    MMidPartGs::SetMasterKeyShift (v);
    UpdateKeyShift();
}

void MSynPartGs::SetPitchKeyShift (uint8_t v)
{
    MMidPartGs::SetPitchKeyShift (v);
    UpdateKeyShift();
}

void MSynPartGs::SetMasterFineTune (int16_t v)
{
    MMidPartGs::SetMasterFineTune (v);
    UpdatePitch();
}

void MSynPartGs::SetReverbLevel (uint8_t v)
{
    MMidPartGs::SetReverbLevel (v);
    UpdateReverbSend (m_reverbOn, true);
}

void MSynPartGs::SetChorusLevel (uint8_t v)
{
    MMidPartGs::SetChorusLevel (v);
    UpdateChorusSend (m_chorusOn, true);
}

void MSynPartGs::ResetControllers()
{
    // Must precede the base reset, since it depends on the pedal value from before it.
    if (m_controllers[64] >= 64)
        m_synth->ReleaseHeld (&m_info);
    MMidPartGs::ResetControllers();
    // The fields were written directly: bring the record and the sounding voices in line.
    m_info.m_modulation = 0;
    m_info.m_portamentoOn = 0;
    UpdatePitch();
    UpdateVolumePan();
    m_synth->UpdateVibrato (&m_info);
}

void MSynPartGs::SetRhythmMap (uint8_t m, MMidMapGs* map)
{
    // A nonzero map number without a map object leaves the drum flag as it was; number 0 clears
    // it.
    if (m == 0 || map != nullptr)
        m_info.m_drum = m != 0;
    MMidPartGs::SetRhythmMap (m, map);
}
