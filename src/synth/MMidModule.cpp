/*
 * Routes channel messages to the part whose index equals the channel nibble, and turns universal
 * system exclusive into resets and master settings. A master setter stores the value in m_master
 * and then pushes it to the parts. Initialize has to run first: until then the part slots are
 * empty and messages pass without effect.
 */
#include "synth/MMidModule.h"
#include "synth/MSynErrors.h"
#include <algorithm>
#include <new>

// The clamp keeps part loops inside m_parts: 0 becomes 1 and 20 becomes 16.
MMidModule::MMidModule (int32_t, int32_t partsPerPort)
    : m_ports (1), m_partsPerPort (std::clamp (partsPerPort, 1, kMaxParts))
{
}

MMidModule::~MMidModule() = default;

MMidPart* MMidModule::GetPart (int32_t port, int32_t part) const
{
    if (port < 0 || port >= m_ports || part < 0 || part >= m_partsPerPort)
        return nullptr;
    return m_parts[port][part].get();
}

int32_t MMidModule::Initialize()
{
    // Only empty slots are filled, so a repeated call keeps existing parts but still resets them.
    const int32_t err = CreateMissing (m_parts, m_partsPerPort,
                                       [this] (int32_t p, int32_t i) { return new (std::nothrow) MMidPart (p, i, this); });
    Reset();
    return err;
}

void MMidModule::Dispatch (MMidPart& part, const TMidMessage& msg)
{
    if (msg.data == nullptr)
        return;
    // The low nibble is the channel, so only the high one selects the action; 0xA0 and 0xD0 are
    // ignored.
    switch (msg.status & 0xF0)
    {
        case 0x80: part.NoteOff (msg); break;
        case 0x90: part.NoteOn (msg); break;
        case 0xB0: part.ControlChange (msg); break;
        case 0xC0: part.ProgramChange (msg); break;
        case 0xE0: part.PitchBend (msg); break;
        default: break;
    }
}

int32_t MMidModule::ShortMessage (const TMidMessage& msg)
{
    if (msg.port >= m_ports)
        return SYN_OK;
    if (MMidPart* part = GetPart (msg.port, msg.status & 0x0F))
        Dispatch (*part, msg);
    return SYN_OK;
}

int32_t MMidModule::SystemExclusive (const TMidMessage& msg)
{
    if (msg.data == nullptr || msg.length < 1)
        return SYN_OK;
    if (msg.data[0] == 0x7F)
        return UniversalRealTime (msg);
    if (msg.data[0] == 0x7E)
        return UniversalNonRealTime (msg);
    return SYN_OK;
}

int32_t MMidModule::UniversalNonRealTime (const TMidMessage& msg)
{
    // 7E 7F 09 01 and 7E 7F 09 02 both reset. Reset is virtual, so a derived module runs its own
    // version.
    if (msg.length >= 4 && msg.data[1] == 0x7F && msg.data[2] == 0x09 && (msg.data[3] == 1 || msg.data[3] == 2))
        Reset();
    return SYN_OK;
}

int32_t MMidModule::UniversalRealTime (const TMidMessage& msg)
{
    if (msg.length < 6 || msg.data[1] != 0x7F || msg.data[2] != 0x04)
        return SYN_OK;
    // Only the high data byte counts; data[4] is skipped. 7F 7F 04 01 00 64 sets the volume to
    // 0x64, which is 100.
    const uint8_t v = msg.data[5] & 0x7F;
    switch (msg.data[3])
    {
        case 1: SetMasterVolume (msg.port, v); break;
        case 2: SetMasterPan (msg.port, v); break;
        case 4: SetMasterKeyShift (msg.port, v); break;
        default: break;
    }
    return SYN_OK;
}

// One body serves the six master setters: field picks the stored member and set the matching part
// method. The setters drop their port argument, so the value reaches every port.
template <typename T>
int32_t MMidModule::SetMasterValue (T TMaster::*field, void (MMidPart::*set) (T), T v, bool partsWhileResetting)
{
    for (int32_t p = 0; p < m_ports; ++p)
    {
        m_master[p].*field = v;
        if (partsWhileResetting || ! m_resetting)
            for (int32_t i = 0; i < m_partsPerPort; ++i)
                if (m_parts[p][i])
                    (m_parts[p][i].get()->*set) (v);
    }
    return SYN_OK;
}

int32_t MMidModule::SetMasterVolume (int32_t, uint8_t v)
{
    return SetMasterValue (&TMaster::volume, &MMidPart::SetMasterVolume, v, true);
}

int32_t MMidModule::SetMasterPan (int32_t, uint8_t v)
{
    return SetMasterValue (&TMaster::pan, &MMidPart::SetMasterPan, v, false);
}

int32_t MMidModule::SetMasterKeyShift (int32_t, uint8_t v)
{
    return SetMasterValue (&TMaster::keyShift, &MMidPart::SetMasterKeyShift, v, true);
}

int32_t MMidModule::SetMasterFineTune (int32_t, int16_t v)
{
    return SetMasterValue (&TMaster::fineTune, &MMidPart::SetMasterFineTune, v, false);
}

int32_t MMidModule::SetReverbLevel (int32_t, uint8_t v)
{
    return SetMasterValue (&TMaster::reverb, &MMidPart::SetReverbLevel, v, true);
}

int32_t MMidModule::SetChorusLevel (int32_t, uint8_t v)
{
    return SetMasterValue (&TMaster::chorus, &MMidPart::SetChorusLevel, v, true);
}

int32_t MMidModule::Reset()
{
    m_resetting = 1;
    for (int32_t p = 0; p < m_ports; ++p)
    {
        for (int32_t i = 0; i < m_partsPerPort; ++i)
            if (m_parts[p][i])
                m_parts[p][i]->Reset();
        // These defaults equal the master values that MMidPart::Reset gives itself, so module and
        // part agree afterwards.
        m_master[p] = TMaster();
    }
    m_resetting = 0;
    return SYN_OK;
}
