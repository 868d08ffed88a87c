#pragma once
#include <cstdint>
#include <cstring>
#include "items/CBend.h"
#include "score/ConstructItem.h"

// Room for a bend and its points outside a track bar.
struct TBendRoom
{
    alignas (8) uint8_t bytes[2048] {};
