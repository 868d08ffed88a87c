#pragma once
#include "score/CItemArray.h"

// The lyric lines of the old document read last (Mac or PC version 2), until the next such
// read empties it; the lyric items take their syllables from it after reading. There is one,
// for the whole program.
class CLyricArray : public CItemArray
{
public:
    static CLyricArray& Get();
    void Empty() { static_cast<CItemArray&> (*this) = CItemArray(); }
};
