#include "synth/MMidEftGsCho.h"

namespace
{
// The GS chorus macros Chorus 1-4, Feedback Chorus, Flanger, Short Delay, Short Delay (FB).
const uint8_t kChorusMacros[7][8] = {
    { 0, 0, 0, 0, 0, 0, 0, 0 },           // pre-LPF
    { 0, 5, 8, 16, 64, 112, 0, 80 },      // feedback
    { 112, 80, 80, 64, 127, 127, 127, 127 }, // delay
    { 3, 9, 3, 9, 2, 1, 0, 0 },           // rate
    { 5, 19, 19, 16, 24, 5, 127, 127 },   // depth
    { 0, 0, 0, 0, 0, 0, 0, 0 },           // send to reverb
    { 0, 0, 0, 0, 0, 0, 0, 0 },           // send to delay
};
}

MMidEftGsCho::MMidEftGsCho() : MMidEftGs (2, 7, kChorusMacros) {}
