#pragma once
#include <utility>
#include <vector>
#include "app/Helpers.h"

class CBarItem;
class CLine;
class CScore;
class CStaff;
struct TLayoutContext;

// Words set far under a system (a poem under the music): an expression that prints, shown,
// whose own offsets (not a placement's) put its baseline further under the bottom line of the
// system's lowest shown staff than any staff's marks and syllables reach. own: the staff of
// the words' track on the system.
bool StandsFarUnderSystem (CScore& score, const CLine& line, const CStaff& own, const CBarItem& words);

// Adds to `found` the words of the system's lowest shown staff that stand far under it, with
// their boxes where they stand: their own step places them, no other.
void FindWordsBelowSystem (CScore& score, const CLine& line, const TLayoutContext& lc, std::vector<std::pair<CBarItem*, TRect>>& found);

// The step of the system placement for words set far under the system, after the lyric lines:
// they stand together under everything the lowest shown staff prints in the system, a space
// under it, the file's lines kept at their distances (wider gaps close to two lines' height) and
// in their columns, words in a row a space apart as they print, and the rows inside the system:
// moved left together as far as its start, what still runs past its end going on in a line of
// its own under its row. The move is layout's own.
void PlaceWordsBelowSystem (CScore& score, CLine& line, const TLayoutContext& lc);
