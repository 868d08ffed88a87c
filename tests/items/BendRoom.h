#pragma once
#include <cstdint>
#include <cstring>
#include "items/CBend.h"
#include "score/ConstructItem.h"

// Room for a bend and its points outside a track bar.
struct TBendRoom
{
    alignas (8) uint8_t bytes[2048] {};
    CBend* Make()
    {
        std::memset (bytes, 0, sizeof bytes);
        CBend fresh;
        std::memcpy (bytes + 8, reinterpret_cast<const uint8_t*> (&fresh) + 8, CBend::kLength - 8);
        return static_cast<CBend*> (ConstructItem (BEND_OBJ, bytes));
    }
};
