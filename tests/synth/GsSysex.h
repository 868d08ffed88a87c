// Builds a GS data-set system-exclusive message (the bytes after F0) with its checksum.
#pragma once
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> Gs (std::vector<uint8_t> addressAndData, uint8_t device = 0x10, int checksumError = 0)
{
    uint32_t sum = 0;
    for (uint8_t x : addressAndData)
        sum += x;
    std::vector<uint8_t> m { 0x41, device, 0x42, 0x12 };
    m.insert (m.end(), addressAndData.begin(), addressAndData.end());
    m.push_back ((uint8_t) (((0u - sum) & 0x7F) + checksumError) & 0x7F);
    m.push_back (0xF7);
    return m;
}
