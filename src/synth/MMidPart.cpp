/*
 * Keeps one part's controllers, pitch bend, held-key counts and selected RPN or NRPN, and updates
 * them from channel messages. ControlChange sends most controllers to a setter and stores the
 * unhandled ones as they come. Data entry acts on whichever parameter kind was selected last. The
 * message methods read msg.data without a test, so callers must pass valid data, as
 * MMidModule::Dispatch ensures for null.
 */
#include "synth/MMidPart.h"

MMidPart::MMidPart (int32_t port, int32_t index, MMidModule* module)
    : m_port (port), m_index (index), m_module (module)
{
}

uint8_t MMidPart::GetController (int32_t n) const
{
    const uint8_t v = m_controllers[n & 0x7F];
    // Portamento control holds 255 when no key is set; a reader gets 0 instead of that marker.
    if ((n & 0x7F) == 84 && (v & 0x80) != 0)
        return 0;
    return v;
}

void MMidPart::SetPortamento (uint8_t v)
{
    m_controllers[65] = v;
    // Switching portamento either way also drops the stored source key, 255 meaning none.
    SetPortamentoControl (255);
}

void MMidPart::NoteOff (const TMidMessage& msg)
{
    int32_t& held = m_held[msg.data[0] & 0x7F];
    // The count stops at zero, so a stray note-off cannot cancel a later note-on.
    if (held > 0)
        --held;
}

void MMidPart::NoteOn (const TMidMessage& msg)
{
    // By MIDI convention a note-on with velocity 0 is a note-off.
    if (msg.data[1] == 0)
    {
        NoteOff (msg);
        return;
    }
    // Counted rather than flagged: a key struck twice stays held until its second note-off.
    ++m_held[msg.data[0] & 0x7F];
    SetPortamentoControl (msg.data[0] & 0x7F);
}

void MMidPart::PitchBend (const TMidMessage& msg)
{
    // Fourteen bits, low byte first: 00 40 gives 8192, the centre, and 7F 7F gives 16383.
    m_pitchBend = (uint16_t) (((msg.data[1] & 0x7F) << 7) | (msg.data[0] & 0x7F));
}

void MMidPart::ClearRpn()
{
    m_rpn = m_nrpn = kNoParameter;
    // With the halves at 127, a later single byte cannot pair with an old one: controller 98 with
    // value 5 then gives 0x7F05.
    for (int n = 98; n <= 101; ++n)
        m_controllers[n] = 127;
    m_rpnSelected = m_nrpnSelected = 0;
}

void MMidPart::ControlChange (const TMidMessage& msg)
{
    const int32_t n = msg.data[0] & 0x7F;
    const uint8_t v = msg.data[1] & 0x7F;
    switch (n)
    {
        case 0: SetBankSelect (v); break;
        case 1: SetModulation (v); break;
        case 5: SetPortamentoTime (v); break;
        case 7: SetVolume (v); break;
        case 11: SetExpression (v); break;
        case 6:
            // The two flags are never both set. With neither set, the value is only stored.
            if (m_nrpnSelected)
                NrpnDataEntry (v);
            else if (m_rpnSelected)
                RpnDataEntry (v);
            m_controllers[6] = v;
            break;
        // Pan 0 is raised to 1 here, while a GS data-set message hands its pan value to SetPan
        // unchanged.
        case 10: SetPan (v == 0 ? 1 : v); break;
        case 16: case 17: case 18: case 19:
        case 48: case 49: case 50: case 51:
        case 80: case 81: case 82: case 83:
            SetGeneralPurpose (n, v);
            break;
        case 32: SetBankSelectLsb (v); break;
        case 38:
            // The low data byte is used for RPNs only; for an NRPN it is just stored.
            if (m_rpnSelected)
                RpnDataEntryLsb (v);
            m_controllers[38] = v;
            break;
        case 64: SetHold (v); break;
        case 65: SetPortamento (v); break;
        case 71: SetResonance (v); break;
        case 72: SetReleaseTime (v); break;
        case 73: SetAttackTime (v); break;
        case 74: SetCutoff (v); break;
        case 75: SetDecayTime (v); break;
        case 76: SetVibratoRate (v); break;
        case 77: SetVibratoDepth (v); break;
        case 78: SetVibratoDelay (v); break;
        case 84: SetPortamentoControl (v); break;
        case 91: SetReverbSend (v); break;
        case 93: SetChorusSend (v); break;
        case 98:
        case 99:
            m_controllers[n] = v;
            // The halves are joined eight bits apart, not seven: 1 and 8 give 0x0108. Selecting an
            // NRPN deselects the RPN, so data entry follows the latest choice.
            m_nrpn = (uint16_t) (m_controllers[99] << 8 | m_controllers[98]);
            m_nrpnSelected = 1;
            m_rpnSelected = 0;
            break;
        case 100:
        case 101:
            m_controllers[n] = v;
            m_rpn = (uint16_t) (m_controllers[101] << 8 | m_controllers[100]);
            // The null RPN deselects both kinds, so later data entry changes no parameter.
            if (m_rpn == kNoParameter)
                ClearRpn();
            else
            {
                m_rpnSelected = 1;
                m_nrpnSelected = 0;
            }
            break;
        case 120:
            if (v == 0)
                AllSoundOff();
            break;
        case 121: ResetControllers(); break;
        // The omni messages 124 and 125 also release the held notes, but their omni setting is not
        // kept.
        case 123: case 124: case 125:
            if (v == 0)
                AllNotesOff();
            break;
        case 126: SetMonoMode (v); break;
        case 127: SetPolyMode (v); break;
        default: m_controllers[n] = v; break;
    }
}

// Volume, pan and the effect sends keep their values.
void MMidPart::ResetControllers()
{
    // Portamento goes off with the other switches: 127 would leave every part gliding.
    m_pitchBend = 8192;
    m_controllers[1] = 0;
    m_controllers[11] = 127;
    m_controllers[64] = 0;
    m_controllers[65] = 0;
    m_controllers[66] = 0;
    m_controllers[67] = 0;
}

void MMidPart::RpnDataEntry (uint8_t v)
{
    switch (m_rpn)
    {
        case 0: SetPitchBendRange (v); break;
        // The high byte clears the low seven bits, so it has to come before the low byte: 64 gives
        // 8192, then a low byte of 10 gives 8202.
        case 1: SetFineTuning ((uint16_t) (v << 7)); break;
        case 2: SetCoarseTuning (v); break;
        default: break;
    }
}

void MMidPart::RpnDataEntryLsb (uint8_t v)
{
    if (m_rpn == 1)
        SetFineTuning ((uint16_t) ((m_fineTuning & 0xFF80) + v));
}

void MMidPart::AllNotesOff()
{
    for (auto& h : m_held)
        h = 0;
}

void MMidPart::AllSoundOff()
{
    for (auto& h : m_held)
        h = 0;
}

void MMidPart::SetMonoMode (uint8_t n)
{
    // A channel count above 16 is refused and the current mode stays.
    if (n > 16)
        return;
    m_mode = kMono;
    m_controllers[126] = n;
}

void MMidPart::SetPolyMode (uint8_t v)
{
    if (v == 0)
        m_mode = kPoly;
}

void MMidPart::Reset()
{
    for (auto& h : m_held)
        h = 0;
    SetModulation (0);
    SetBankSelect (0);
    SetVolume (100);
    SetPan (64);
    SetExpression (127);
    SetBankSelectLsb (0);
    SetHold (0);
    SetPortamentoTime (0);
    SetPortamento (0); // off after a reset, as after controller 121
    SetPortamentoControl (255);
    m_controllers[66] = 0;
    m_controllers[67] = 0;
    SetReverbSend (40);
    SetChorusSend (0);
    SetResonance (64);
    SetCutoff (64);
    SetReleaseTime (64);
    SetAttackTime (64);
    SetDecayTime (64);
    SetVibratoRate (64);
    SetVibratoDepth (64);
    SetVibratoDelay (64);
    ClearRpn();
    // The order matters: mono stores 1 in controller 126, then poly sets the final mode. Swapped,
    // the part would end up mono.
    SetMonoMode (1);
    SetPolyMode (0);
    SetPitchBendRange (2);
    SetFineTuning (8192);
    SetCoarseTuning (64);
    m_program = 0;
    m_pitchBend = 8192;
    SetMasterVolume (127);
    SetMasterPan (64);
    SetMasterKeyShift (64);
    SetMasterFineTune (0);
    SetReverbLevel (64);
    SetChorusLevel (64);
}

// Keys above win over keys below, whatever the distance: with 59 and 72 held, key 60 gives 72. The
// key itself is not considered, and 255 means that no other key is held.
uint8_t MMidPart::FindNearestHeldKey (uint8_t key) const
{
    for (int32_t k = key + 1; k <= 127; ++k)
        if (m_held[k] > 0)
            return (uint8_t) k;
    for (int32_t k = (int32_t) key - 1; k >= 0; --k)
        if (m_held[k] > 0)
            return (uint8_t) k;
    return 255;
}
