/*
 * Filters incoming MIDI through the GS receive switches and keeps a rhythm part in step with its
 * drum map. Bank, tone map and program values set on a rhythm part can go on to the map and,
 * through the module's Share calls, to the parts on the same map. The FromMap setters take a value
 * in without sharing it again. SetRhythmMap attaches or detaches the map and raises m_mapUpdate
 * meanwhile, so that its own setter calls aren't shared.
 */
#include "synth/MMidPartGs.h"
#include "synth/MMidModuleGs.h"

MMidPartGs::MMidPartGs (int32_t port, int32_t index, MMidModuleGs* module) : MMidPart (port, index, module)
{
    m_rxPort = (uint8_t) port;
    m_rxChannel = (uint8_t) index;
    // Without this call the table would stay all zero and MapVelocity would answer 0 for every
    // velocity.
    BuildVelocityMap();
}

MMidModuleGs* MMidPartGs::GsModule() const
{
    // The constructor accepts only an MMidModuleGs, so the downcast needs no check at run time.
    return static_cast<MMidModuleGs*> (m_module);
}

void MMidPartGs::Reset()
{
    AllNotesOff();
    m_rxPort = (uint8_t) m_port;
    if (m_rxChannel != m_index)
    {
        m_rxChannel = (uint8_t) m_index;
        AllNotesOff();
    }
    for (auto& r : m_rx)
        r = 1;
    m_assignMode = 1;
    // The map is dropped before the setters run, so SetToneMap0 below finds no map and resets this
    // part's field alone.
    m_rhythmMap = 0;
    m_drumMap = nullptr;
    SetPitchKeyShift (64);
    SetPitchOffsetFine (128);
    SetVelocitySenseDepth (64);
    SetVelocitySenseOffset (64);
    SetKeyRangeLow (0);
    SetKeyRangeHigh (127);
    SetCc1ControllerNumber (16);
    SetCc2ControllerNumber (17);
    SetRxBankSelect (1);
    SetRxBankSelectLsb (1);
    SetToneMap0 (2);
    SetEqSwitch (1);
    MMidPart::Reset();
}

void MMidPartGs::NoteOff (const TMidMessage& msg)
{
    if (m_rx[kRxNoteMessage] == 1)
        MMidPart::NoteOff (msg);
}

void MMidPartGs::NoteOn (const TMidMessage& msg)
{
    if (m_rx[kRxNoteMessage] == 1)
        MMidPart::NoteOn (msg);
}

void MMidPartGs::ControlChange (const TMidMessage& msg)
{
    const int32_t n = msg.data[0] & 0x7F;
    const uint8_t v = msg.data[1] & 0x7F;
    if (n < 120 && m_rx[kRxControlChange] == 1)
    {
        // A case returns even when its switch is off, which is what drops the message. A
        // controller without a case goes on to the base class.
        switch (n)
        {
            case 0:
                if (m_rxBankSelect == 1)
                    SetBankSelect (v);
                return;
            case 7:
                if (m_rx[kRxVolume] == 1)
                    SetVolume (v);
                return;
            case 10:
                // In GS a part pan of 0 means random, so the controller's 0 is passed on as 1.
                if (m_rx[kRxPanpot] == 1)
                    SetPan (v == 0 ? 1 : v);
                return;
            case 11:
                if (m_rx[kRxExpression] == 1)
                    SetExpression (v);
                return;
            case 32:
                // With the switch off the LSB is forced to 0, whereas a blocked bank MSB keeps its
                // old value.
                SetBankSelectLsb (m_rxBankSelectLsb == 1 ? v : 0);
                return;
            case 64:
                if (m_rx[kRxHold1] == 1)
                    SetHold (v);
                return;
            case 65:
                if (m_rx[kRxPortamento] == 1)
                    SetPortamento (v);
                return;
            default:
                break;
        }
    }
    MMidPart::ControlChange (msg);
}

void MMidPartGs::NrpnDataEntry (uint8_t v)
{
    // A General MIDI system-on switches NRPN reception off until the next GS reset.
    if (m_rx[kRxNrpn] != 1)
        return;
    // The high byte is the parameter's MSB and the low byte its LSB: 0x0120 is MSB 1, LSB 32, and
    // sets the cutoff. Unlisted numbers are ignored.
    switch (m_nrpn)
    {
        case 0x0108: SetVibratoRate (v); break;
        case 0x0109: SetVibratoDepth (v); break;
        case 0x010A: SetVibratoDelay (v); break;
        case 0x0120: SetCutoff (v); break;
        case 0x0121: SetResonance (v); break;
        case 0x0163: SetAttackTime (v); break;
        case 0x0164: SetDecayTime (v); break;
        case 0x0166: SetReleaseTime (v); break;
        default: break;
    }
}

void MMidPartGs::SetMonoMode (uint8_t n)
{
    if (n > 16)
        return;
    m_mode = kMono;
    m_controllers[126] = 1;
}

void MMidPartGs::SetOnDrumMap (void (MMidMapGs::*set) (uint8_t), void (MMidModuleGs::*share) (int32_t, int32_t, uint8_t),
                               uint8_t v)
{
    if (m_rhythmMap == 0 || m_drumMap == nullptr)
        return;
    (m_drumMap->*set) (v);
    // Inside SetRhythmMap the value was just read from this map, so there is nothing new to share.
    if (! m_mapUpdate)
        (GsModule()->*share) (m_port, m_index, v);
}

void MMidPartGs::SetBankSelect (uint8_t v)
{
    SetOnDrumMap (&MMidMapGs::SetBankMsb, &MMidModuleGs::ShareDrumBankMsb, v);
    m_controllers[0] = v;
}

void MMidPartGs::SetBankSelectLsb (uint8_t v)
{
    SetOnDrumMap (&MMidMapGs::SetBankLsb, &MMidModuleGs::ShareDrumBankLsb, v);
    m_controllers[32] = v;
}

void MMidPartGs::SetToneMap0 (uint8_t v)
{
    SetOnDrumMap (&MMidMapGs::SetToneMap0, &MMidModuleGs::ShareDrumToneMap0, v);
    m_toneMap0 = v;
}

void MMidPartGs::SetProgram (uint8_t v)
{
    if (m_rx[kRxProgramChange] != 1)
        return;
    m_program = v;
    // The map follows only while the bank MSB is 0; otherwise just the part's own program changes.
    if (m_rhythmMap != 0 && m_drumMap != nullptr && m_controllers[0] == 0)
    {
        m_drumMap->SetProgram (v);
        // A program that arrived from the map must not be shared again, or it could keep going
        // round the parts.
        if (! m_mapUpdate && ! m_mapSharing && ! GsModule()->IsResetting())
            GsModule()->ShareDrumProgram (m_port, m_index, v);
    }
}

void MMidPartGs::SetBankSelectFromMap (uint8_t v)
{
    if (m_rhythmMap != 0)
        m_controllers[0] = v;
}

void MMidPartGs::SetBankSelectLsbFromMap (uint8_t v)
{
    if (m_rhythmMap != 0)
        m_controllers[32] = v;
}

void MMidPartGs::SetProgramFromMap (uint8_t v)
{
    m_mapSharing = 1;
    if (m_rhythmMap != 0)
        SetProgram (v);
    m_mapSharing = 0;
}

void MMidPartGs::SetRx (int32_t which, uint8_t v)
{
    if (which >= 0 && which < kRxCount)
        m_rx[which] = v;
}

void MMidPartGs::SetRhythmMap (uint8_t m, MMidMapGs* map)
{
    m_mapUpdate = 1;
    if (m != m_rhythmMap)
    {
        AllNotesOff();
        if (m == 0)
        {
            // Detached before the two setters, so bank 0 and program 0 don't reach the old map.
            m_drumMap = nullptr;
            m_rhythmMap = 0;
            SetBankSelect (0);
            SetProgram (0);
        }
        else if (map != nullptr)
        {
            m_drumMap = map;
            m_rhythmMap = m;
            // With the map attached, these setters write its own values back unchanged. Bank goes
            // before program because SetProgram tests the bank just stored.
            SetToneMap0 (map->GetToneMap0());
            SetBankSelect (map->GetBankMsb());
            SetProgram (map->GetProgram());
        }
    }
    m_mapUpdate = 0;
}

void MMidPartGs::SetVelocitySenseDepth (uint8_t v)
{
    m_velSenseDepth = v;
    BuildVelocityMap();
}

void MMidPartGs::SetVelocitySenseOffset (uint8_t v)
{
    m_velSenseOffset = v;
    BuildVelocityMap();
}

void MMidPartGs::BuildVelocityMap()
{
    for (int32_t i = 0; i < 128; ++i)
    {
        // Depth 64 with offset 64 gives t = i. Depth 32 halves that, so 100 becomes 50; depth 127
        // gives 100 * 127 / 64 = 198, clamped to 127.
        const int32_t t = (i * m_velSenseDepth) / 64 + 2 * m_velSenseOffset - 128;
        m_velocityMapTable[i] = (uint8_t) (t < 0 ? 0 : t >= 128 ? 127 : t);
    }
}

void MMidPartGs::SetRxChannel (uint8_t v)
{
    if (v == m_rxChannel)
        return;
    m_rxChannel = v;
    AllNotesOff();
}
