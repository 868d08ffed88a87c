#pragma once
#include "app/TFontInfo.h"
#include "items/CMultiRest.h"

// What the multi-measure rest dialog edits: the task's measure count (through the pointer),
// the shown number of the cursor's measure, a copy of the rest and of the two fonts the
// preview draws with.
struct TMultiBarParams
{
    int* pNumBars = nullptr;
    int displayNumber = 0; // the number the page prints for the cursor's measure, less 1
    int maxBars = 1;       // the score's measure count: the count field's top
    CMultiRest rest;
    TFontInfo restFont {};
    TFontInfo numberFont {};
};
