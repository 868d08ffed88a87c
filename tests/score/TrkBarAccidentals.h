// The accidental of a head and whether it shows, for the tests of the accidental pass.
#pragma once
#include "TrkBarPassFixture.h"

struct Shown
{
    int code;
    bool shown;
};

inline Shown Head (CNote* n, int part = 0) { return { n->GetHead (part)->GetAccidental(), n->GetHead (part)->Has (CHead::kShowAcc) }; }
