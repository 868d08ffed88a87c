#pragma once
#include <cstdint>
#include <cstring>

// Page records are packed: their rectangles are read bytewise.
inline int RectWidth (const int32_t* r)
{
    int32_t v[4];
    std::memcpy (v, r, sizeof v);
    return v[2];
}
