/*
 * Supplies the reverb macro table, with a row per value and a column per macro.
 */
#include "synth/MMidEftGsRev.h"

namespace
{
const uint8_t kReverbMacros[5][8] = {
    { 0, 1, 2, 3, 4, 5, 6, 7 },          // character
    { 3, 4, 0, 4, 0, 0, 0, 0 },          // pre-LPF
    { 80, 56, 64, 72, 64, 88, 32, 64 },  // time
    { 0, 8, 0, 0, 0, 0, 40, 32 },        // delay feedback
    { 0, 0, 0, 0, 64, 0, 0, 0 },         // fifth value
};
}

// Values stay zero until SetMacro loads a column.
MMidEftGsRev::MMidEftGsRev() : MMidEftGs (4, 5, kReverbMacros) {}
