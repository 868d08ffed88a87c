#pragma once
#include <cstdint>

// The last choices of the Quantize, Humanize and Modify dialogs, kept for the program's run
// (never stored).
struct TQuantizeSettings
{
    int resolution = 3; // 0 half ... 4 thirty-second
    bool bTriplet = false;
    bool bStartTimes = true;
    bool bDurations = true;
    int strength = 90; // percent
    int swing = 50;    // percent of two grid steps
    int window = 100;  // percent of one grid step
    int offset = 0;    // clocks
};

struct THumanizeSettings
{
    int startRange = 10;
    int endRange = 10;
    int velocityRange = 10;
    int tempoRange = 4;
};

struct TModifySettings
{
    int16_t operation = 0; // 0 Set ... 6 Set Legato
    int16_t property = 0;  // 0 duration, 1 key-on velocity, 2 key-off velocity
    int16_t values[3][7] {};
    int16_t units[7] {};
};

extern TQuantizeSettings gQuantizeSettings;
extern THumanizeSettings gHumanizeSettings;
extern TModifySettings gModifySettings;

// The Modify Controller dialog's last choices.
struct TModifyCtrlSettings
{
    int fromCtrl = 0;
    int toCtrl = 0;
    bool bReassign = false;
    bool bModifyValue = false;
    int operation = 1; // 0 set, 1 scale, 2 add, 3 subtract
    int setValue = 0;
    int scalePct = 100;
    int addAmount = 0;
    int subtractAmount = 0;
};

extern TModifyCtrlSettings gModifyCtrlSettings;
