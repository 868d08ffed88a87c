#pragma once
#include <cstdint>

// The extra value of the selected insertion tool: the kind of bend or barre a click makes.
// Set by the tool panel's bend and barre tools; message thread.
extern int32_t gToolExtra;
