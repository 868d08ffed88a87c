/*
 * Delivers channel messages to the parts that listen on their port and channel, and decodes GS
 * data-set messages into changes to parts, drum maps, effect sets and master values. A data-set
 * message must pass the header and checksum tests before its address decides between system and
 * part parameters. Both resets run through ResetGs, which holds m_resetting up so that parts on a
 * shared drum map do not pass their defaults to one another. Initialize creates the objects the
 * rest works on; whatever could not be allocated is skipped later.
 */
#include "synth/MMidModuleGs.h"
#include "synth/MSynErrors.h"
#include <algorithm>
#include <new>

namespace
{
// Part index of the part nibble of a GS address: 0 is channel 10, 1-9 channels 1-9.
int32_t GsPartIndex (uint32_t nibble)
{
    // Channel 10 takes nibble 0, which moves channels 1 to 9 up by one: 0 gives index 9, 1 gives
    // 0, 9 gives 8, while 10 to 15 stay as they are.
    if (nibble == 0)
        return 9;
    if (nibble <= 9)
        return (int32_t) nibble - 1;
    return (int32_t) nibble;
}
}

MMidModuleGs::MMidModuleGs (int32_t ports, int32_t partsPerPort, int32_t mapsPerPort)
    : MMidModule (ports, partsPerPort), m_mapsPerPort (std::clamp (mapsPerPort, 1, kMaxMaps))
{
}

MMidModuleGs::~MMidModuleGs()
{
    // The base class destroys the parts after this body, so they outlive the maps handed to them
    // through SetRhythmMap.
    for (auto& port : m_maps)
        for (auto& m : port)
            m.reset();
    m_reverb.reset();
    m_chorus.reset();
}

MMidMapGs* MMidModuleGs::GetMap (int32_t port, int32_t index) const
{
    if (port < 0 || port >= m_ports || index < 0 || index >= m_mapsPerPort)
        return nullptr;
    return m_maps[port][index].get();
}

int32_t MMidModuleGs::Initialize()
{
    // The base Initialize is not called because it would fill the slots with plain MMidPart
    // objects. GetPartGs casts without a check and relies on each filled slot holding an
    // MMidPartGs.
    int32_t err = CreateMissing (m_parts, m_partsPerPort,
                                 [this] (int32_t p, int32_t i) { return new (std::nothrow) MMidPartGs (p, i, this); });
    // err is written only on failure, so a missing part reported above is not hidden by maps that
    // succeed.
    if (CreateMissing (m_maps, m_mapsPerPort,
                       [this] (int32_t p, int32_t m) { return new (std::nothrow) MMidMapGs (p, m, this); }) != SYN_OK)
        err = SYN_NO_OBJECT;
    if (m_reverb == nullptr)
        m_reverb.reset (new (std::nothrow) MMidEftGsRev());
    if (m_chorus == nullptr)
        m_chorus.reset (new (std::nothrow) MMidEftGsCho());
    if (m_reverb == nullptr || m_chorus == nullptr)
        err = SYN_NO_OBJECT;
    // This runs even after a failed allocation, since ResetGs tests each object; the ones that
    // exist still start from defaults. GsReset is used rather than Reset, which would also switch
    // off bank selects and NRPNs.
    GsReset();
    m_deviceId = 0x10;
    return err;
}

int32_t MMidModuleGs::ShortMessage (const TMidMessage& msg)
{
    const int32_t channel = msg.status & 0x0F;
    const bool program = (msg.status & 0xF0) == 0xC0;
    // The receive channel is a setting of the part, not its index, so every part is asked. One
    // message may reach several parts or none.
    for (int32_t p = 0; p < m_ports; ++p)
        for (int32_t i = 0; i < m_partsPerPort; ++i)
        {
            MMidPartGs* part = GetPartGs (p, i);
            if (part == nullptr || ! part->Receives (msg.port, channel))
                continue;
            // The receive switch for program changes is tested here; no other switch is looked at
            // before Dispatch.
            if (program && part->GetRx (MMidPartGs::kRxProgramChange) != 1)
                continue;
            Dispatch (*part, msg);
        }
    return SYN_OK;
}

int32_t MMidModuleGs::SystemExclusive (const TMidMessage& msg)
{
    if (msg.data == nullptr || msg.length < 1)
        return SYN_OK;
    // 0x41 is Roland's manufacturer ID. The rest goes to the base class, which handles the
    // universal messages.
    if (msg.data[0] == 0x41)
        return ParseGsMessage (msg);
    return MMidModule::SystemExclusive (msg);
}

int32_t MMidModuleGs::SetMasterVolume (int32_t port, uint8_t v) { return MMidModule::SetMasterVolume (port, v); }
int32_t MMidModuleGs::SetMasterPan (int32_t port, uint8_t v) { return MMidModule::SetMasterPan (port, v); }
int32_t MMidModuleGs::SetMasterKeyShift (int32_t port, uint8_t v) { return MMidModule::SetMasterKeyShift (port, v); }
int32_t MMidModuleGs::SetMasterFineTune (int32_t port, int16_t v) { return MMidModule::SetMasterFineTune (port, v); }

int32_t MMidModuleGs::SetReverbLevel (int32_t port, uint8_t v) { return MMidModule::SetReverbLevel (port, v); }
int32_t MMidModuleGs::SetChorusLevel (int32_t port, uint8_t v) { return MMidModule::SetChorusLevel (port, v); }

void MMidModuleGs::ResetGs (bool gmSystemOn)
{
    // While this is set, ForEachSharer does nothing, so a part returning to its defaults cannot
    // change others that are already done.
    m_resetting = 1;
    for (int32_t p = 0; p < m_ports; ++p)
    {
        // Maps are reset before any part is attached to one, so part 9 below joins a map that
        // already holds its defaults.
        for (int32_t m = 0; m < m_mapsPerPort; ++m)
            if (m_maps[p][m])
                m_maps[p][m]->Reset();
        for (int32_t i = 0; i < m_partsPerPort; ++i)
        {
            MMidPartGs* part = GetPartGs (p, i);
            if (part == nullptr)
                continue;
            part->Reset();
            // Index 9 is channel 10, the only rhythm part after a reset. Map numbers start at 1
            // and slots at 0, so number 1 goes with slot 0.
            if (i == 9)
                part->SetRhythmMap (1, m_maps[p][0].get());
            else
                part->SetRhythmMap (0, nullptr);
            // Done after the part's own Reset, so that these switches have the last word.
            if (gmSystemOn)
            {
                part->SetRxNrpn (0);
                part->SetRxBankSelect (0);
                part->SetRxBankSelectLsb (0);
            }
        }
        m_master[p].fineTune = 0;
        m_master[p].volume = 127;
        m_master[p].keyShift = 64;
        m_master[p].pan = 64;
    }
    // The same macros as the constructors' defaults, but here the values are really loaded: reverb
    // macro 4 gives 4, 0, 64, 0, 64 and chorus macro 2 gives 0, 8, 80, 3, 19, 0, 0.
    if (m_reverb)
        m_reverb->SetMacro (4);
    if (m_chorus)
        m_chorus->SetMacro (2);
    m_resetting = 0;
}

int32_t MMidModuleGs::GsReset()
{
    ResetGs (false);
    return SYN_OK;
}

int32_t MMidModuleGs::Reset()
{
    ResetGs (true);
    return SYN_OK;
}

int32_t MMidModuleGs::ParseGsMessage (const TMidMessage& msg)
{
    // 41 dev 42 12 a1 a2 a3 data... checksum F7: the header, address, checksum and end byte
    // take nine bytes, so a message needs ten to carry one data byte.
    const uint8_t* d = msg.data;
    const int32_t length = msg.length;
    if (d == nullptr || length < 10)
        return SYN_OK;
    if (d[1] != m_deviceId || d[2] != 0x42 || d[3] != 0x12)
        return SYN_OK;
    // The sum covers address and data, and the checksum must bring its low seven bits to zero. For
    // 41 10 42 12 40 00 7F 00 41 F7 the sum is 0xBF, and its negative masked with 0x7F is 0x41,
    // which matches.
    uint32_t sum = 0;
    for (int32_t i = 4; i <= length - 3; ++i)
        sum += d[i];
    if (d[length - 2] != ((0u - sum) & 0x7F))
        return SYN_OK;
    uint32_t address = (uint32_t) d[4] << 16 | (uint32_t) d[5] << 8 | d[6];
    const uint8_t* data = d + 7;
    // Nine bytes are framing and address, so the length test above guarantees at least one data
    // byte.
    const int32_t count = length - 9;
    const uint32_t first = address >> 16;
    // Only first bytes 0x40 to 0x5F get through.
    if (address < 0x200000 || first == 0x21 || first < 0x40 || first > 0x5F)
        return SYN_OK;
    int32_t port = msg.port;
    if (first >= 0x50)
    {
        // The 0x50 block mirrors the 0x40 block for the other port, so the bit is cleared and the
        // port flipped: 50 11 19 on port 0 becomes 40 11 19 on port 1. With one port,
        // SetPartParameter then refuses port 1.
        address &= ~0x100000u;
        port = 1 ^ msg.port;
    }
    const uint32_t second = (address >> 8) & 0xFF;
    if ((address >> 16) == 0x40 && second >= 0x10)
    {
        // The low nibble of the middle byte names the part and is masked out of the key, so one
        // switch serves all parts. 40 11 19 gives part index 0 and key 0x401019, the volume.
        const int32_t part = GsPartIndex ((address >> 8) & 0x0F);
        SetPartParameter (port, part, address & ~0x0F00u, data, count);
    }
    else if ((address >> 16) == 0x40)
        SetSystemParameter (port, address, data, count);
    return SYN_OK;
}

int32_t MMidModuleGs::SetSystemParameter (int32_t port, uint32_t address, const uint8_t* d, int32_t count)
{
    if (count < 1)
        return SYN_BAD_ARG;
    // The effect sets exist once per module and answer only to port 0.
    const bool effects = port == 0;
    switch (address)
    {
        case 0x400000:
            if (count >= 4)
            {
                // Four nibbles, highest first, form a number centred on 0x400: 00 04 00 00 gives
                // 0, and 00 07 0E 08 gives 0x7E8 - 0x400 = 1000.
                const int32_t v = (d[0] & 0x0F) << 12 | (d[1] & 0x0F) << 8 | (d[2] & 0x0F) << 4 | (d[3] & 0x0F);
                SetMasterFineTune (port, (int16_t) (v - 0x400));
            }
            break;
        case 0x400004: SetMasterVolume (port, d[0]); break;
        case 0x400005: SetMasterKeyShift (port, d[0]); break;
        case 0x400006: SetMasterPan (port, d[0]); break;
        case 0x40007F: GsReset(); break;
        default:
            // Both sets are tested once here, so the cases below can use either pointer directly.
            if (! effects || m_reverb == nullptr || m_chorus == nullptr)
                break;
            switch (address)
            {
                case 0x400130: m_reverb->SetMacro (d[0]); break;
                case 0x400131: m_reverb->SetCharacter (d[0]); break;
                case 0x400132: m_reverb->SetPreLpf (d[0]); break;
                // The level is a master value pushed to the parts, not a value of the reverb set;
                // the chorus level at 0x40013A works the same way.
                case 0x400133: SetReverbLevel (0, d[0]); break;
                case 0x400134: m_reverb->SetTime (d[0]); break;
                case 0x400135: m_reverb->SetDelayFeedback (d[0]); break;
                case 0x400138: m_chorus->SetMacro (d[0]); break;
                case 0x400139: m_chorus->SetPreLpf (d[0]); break;
                case 0x40013A: SetChorusLevel (0, d[0]); break;
                case 0x40013B: m_chorus->SetFeedback (d[0]); break;
                case 0x40013C: m_chorus->SetDelay (d[0]); break;
                case 0x40013D: m_chorus->SetRate (d[0]); break;
                case 0x40013E: m_chorus->SetDepth (d[0]); break;
                case 0x40013F: m_chorus->SetSendToReverb (d[0]); break;
                case 0x400140: m_chorus->SetSendToDelay (d[0]); break;
                default: break;
            }
            break;
    }
    return SYN_OK;
}

int32_t MMidModuleGs::SetPartParameter (int32_t port, int32_t index, uint32_t key, const uint8_t* d, int32_t count)
{
    if (port < 0 || port >= m_ports || index < 0 || index >= m_partsPerPort)
        return SYN_BAD_ARG;
    MMidPartGs* part = GetPartGs (port, index);
    if (part == nullptr || count < 1)
        return SYN_BAD_ARG;
    const uint8_t v = d[0];
    // Sixteen receive switches lie in a row, so the offset is the switch index: 0x401003 is 0 and
    // 0x401012 is 15.
    if (key >= 0x401003 && key <= 0x401012)
    {
        part->SetRx ((int32_t) (key - 0x401003), v);
        return SYN_OK;
    }
    switch (key)
    {
        case 0x401000:
            // Bank and program come as a pair; a message with one data byte changes neither.
            if (count >= 2)
            {
                part->SetBankSelect (v);
                part->SetProgram (d[1]);
            }
            break;
        case 0x401002: part->SetRxChannel (v); break;
        // 1 selects poly and 0 mono. SetPolyMode takes 0 to switch on, as controller 127 does.
        // Other values are ignored.
        case 0x401013:
            if (v == 1)
                part->SetPolyMode (0);
            else if (v == 0)
                part->SetMonoMode (1);
            break;
        case 0x401014: part->SetAssignMode (v); break;
        case 0x401015:
            // Only maps 1 and 2 exist: larger numbers have no map behind them.
            if (v == 0)
                part->SetRhythmMap (0, nullptr);
            else if (MMidMapGs* map = GetMap (port, v - 1))
                part->SetRhythmMap (v, map);
            break;
        case 0x401016: part->SetPitchKeyShift (v); break;
        case 0x401017: part->SetPitchOffsetFine (v); break;
        case 0x401019: part->SetVolume (v); break;
        case 0x40101A: part->SetVelocitySenseDepth (v); break;
        case 0x40101B: part->SetVelocitySenseOffset (v); break;
        case 0x40101C: part->SetPan (v); break;
        case 0x40101D: part->SetKeyRangeLow (v); break;
        case 0x40101E: part->SetKeyRangeHigh (v); break;
        case 0x40101F: part->SetCc1ControllerNumber (v); break;
        case 0x401020: part->SetCc2ControllerNumber (v); break;
        case 0x401021: part->SetChorusSend (v); break;
        case 0x401022: part->SetReverbSend (v); break;
        case 0x401023: part->SetRxBankSelect (v); break;
        case 0x401024: part->SetRxBankSelectLsb (v); break;
        case 0x40102A:
            // Two seven-bit halves, high first: 0x40 0x00 gives 8192, the value MMidPart::Reset
            // uses.
            if (count >= 2)
                part->SetFineTuning ((uint16_t) (v * 128 + d[1]));
            break;
        case 0x401030: part->SetVibratoRate (v); break;
        case 0x401031: part->SetVibratoDepth (v); break;
        case 0x401032: part->SetCutoff (v); break;
        case 0x401033: part->SetResonance (v); break;
        case 0x401034: part->SetAttackTime (v); break;
        case 0x401035: part->SetDecayTime (v); break;
        case 0x401036: part->SetReleaseTime (v); break;
        case 0x401037: part->SetVibratoDelay (v); break;
        case 0x404000: part->SetBankSelectLsb (v); break;
        case 0x404001: part->SetToneMap0 (v); break;
        case 0x404020: part->SetEqSwitch (v); break;
        default: break;
    }
    return SYN_OK;
}

template <typename F>
void MMidModuleGs::ForEachSharer (int32_t port, int32_t index, F f)
{
    // Sharing during a reset would copy one part's defaults over parts that are still being set
    // up.
    if (m_resetting)
        return;
    MMidPartGs* source = GetPartGs (port, index);
    // A negative map index means that the part is on no drum map and has nobody to share with.
    if (source == nullptr || source->GetRhythmMapIndex() < 0)
        return;
    for (int32_t i = 0; i < m_partsPerPort; ++i)
    {
        MMidPartGs* other = GetPartGs (port, i);
        // The source is left out, so it has to apply the change itself. Only parts on the same
        // port are visited.
        if (i != index && other != nullptr && other->GetRhythmMapIndex() == source->GetRhythmMapIndex())
            f (*other);
    }
}

void MMidModuleGs::ShareDrumProgram (int32_t port, int32_t part, uint8_t v)
{
    // The others are changed through the FromMap setter, not through SetProgram; the two bank
    // functions below follow the same pattern.
    ForEachSharer (port, part, [v] (MMidPartGs& p) { p.SetProgramFromMap (v); });
}

void MMidModuleGs::ShareDrumBankMsb (int32_t port, int32_t part, uint8_t v)
{
    ForEachSharer (port, part, [v] (MMidPartGs& p) { p.SetBankSelectFromMap (v); });
}

void MMidModuleGs::ShareDrumBankLsb (int32_t port, int32_t part, uint8_t v)
{
    ForEachSharer (port, part, [v] (MMidPartGs& p) { p.SetBankSelectLsbFromMap (v); });
}

void MMidModuleGs::ShareDrumToneMap0 (int32_t port, int32_t part, uint8_t v)
{
    ForEachSharer (port, part, [v] (MMidPartGs& p) { p.SetToneMap0Shared (v); });
}
