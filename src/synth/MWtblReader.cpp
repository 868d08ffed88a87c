/*
 * Checks that a file or memory block starts with a RIFF header of form sfbk, then hands it to an
 * owned SoundFont 2 reader. Name and preset calls are forwarded to that reader; without one, the
 * count is 0, lookups return SYN_NOT_OPEN and names come from this object's own buffer. A failed
 * parse drops the reader, so no half-open bank stays reachable. Close returns the object to the
 * unknown format.
 */
#include "synth/MWtblReader.h"
#include <new>
#include <cstring>

MWtblReader::~MWtblReader()
{
    MWtblReader::Close();
}

int32_t MWtblReader::Open (const char* path)
{
    // The probe runs only while the format is unknown. Its handle is closed before the real open,
    // and a file under 12 bytes is rejected without being read.
    if (m_formatType < 0)
    {
        MFile probe;
        int32_t err = probe.Open (path);
        if (err != SYN_OK)
            return err;
        uint8_t head[12];
        err = probe.GetSize() >= 12 ? probe.Read (head, 12) : SYN_NOT_SF2;
        probe.Close();
        if (err != SYN_OK)
            return err;
        if (std::memcmp (head, "RIFF", 4) != 0 || std::memcmp (head + 8, "sfbk", 4) != 0)
            return SYN_NOT_SF2;
        m_formatType = 0;
    }
    m_sf2.reset();
    m_sf2.reset (new (std::nothrow) MWtblReaderSf2());
    if (m_sf2 == nullptr)
        return SYN_NO_OBJECT;
    const int32_t err = m_sf2->Open (path);
    if (err != SYN_OK)
    {
        m_sf2.reset();
        // Back to unknown, so that the next Open probes its file again.
        m_formatType = -1;
    }
    return err;
}

int32_t MWtblReader::OpenMemory (const void* data, int32_t size)
{
    Close();
    if (data == nullptr || size < 0)
        return SYN_BAD_ARG;
    const auto* head = static_cast<const uint8_t*> (data);
    // The size test comes first, because the form type is read from bytes 8 to 11.
    if (size < 12 || std::memcmp (head, "RIFF", 4) != 0 || std::memcmp (head + 8, "sfbk", 4) != 0)
        return SYN_NOT_SF2;
    m_formatType = 0;
    m_sf2.reset (new (std::nothrow) MWtblReaderSf2());
    if (m_sf2 == nullptr)
        return SYN_NO_OBJECT;
    const int32_t err = m_sf2->Attach (data, size);
    if (err != SYN_OK)
    {
        m_sf2.reset();
        m_formatType = -1;
    }
    return err;
}

void MWtblReader::Close()
{
    m_sf2.reset();
    MFileMem::Close();
    m_formatType = -1;
}

void MWtblReader::GetName (char* destination, int32_t length) const
{
    if (m_sf2 != nullptr)
        m_sf2->GetName (destination, length);
    else
        MWtblReaderBase::GetName (destination, length);
}

const char* MWtblReader::Name() const
{
    return m_sf2 != nullptr ? m_sf2->Name() : m_name;
}

// The name goes where GetName will read it: one set while a bank is open belongs to the inner
// reader and is lost with it.
void MWtblReader::SetName (const char* name)
{
    if (m_sf2 != nullptr)
        m_sf2->SetName (name);
    else
        MWtblReaderBase::SetName (name);
}

int32_t MWtblReader::GetPresetCount()
{
    return m_sf2 != nullptr ? m_sf2->GetPresetCount() : 0;
}

int32_t MWtblReader::FindPreset (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum, int32_t* outIndex)
{
    return m_sf2 != nullptr ? m_sf2->FindPreset (bankMsb, bankLsb, program, drum, outIndex) : SYN_NOT_OPEN;
}

int32_t MWtblReader::GetPresetName (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                                    char* destination, int32_t length)
{
    return m_sf2 != nullptr ? m_sf2->GetPresetName (bankMsb, bankLsb, program, drum, destination, length) : SYN_NOT_OPEN;
}

int32_t MWtblReader::FindSf2Zones (int32_t bankMsb, int32_t bankLsb, int32_t program, int32_t drum,
                                   MSynRegionWtbl* regions, float sampleRate, uint16_t* outCount,
                                   uint16_t capacity, char* outName)
{
    if (m_sf2 == nullptr)
        return SYN_NOT_OPEN;
    return m_sf2->FindSf2Zones (bankMsb, bankLsb, program, drum, regions, sampleRate, outCount, capacity, outName);
}
