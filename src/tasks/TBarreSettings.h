#pragma once

// The barre dialog's values, kept for the run of the program (not saved): a new barre takes
// the last ones shown. fret 0: never set yet.
struct TBarreSettings
{
    int style = 0;    // 0 "II", 1 "1/2 BII", 2 "1/2 CII"
    int lineType = 0; // 0 solid, 1 dashed, 2 dotted
    bool showBrackets = false;
    int fret = 0;     // 1-31
    int amount = 0;   // strings barred: 0 all, 1-5 sixths
};

extern TBarreSettings gBarreSettings;
