#pragma once
#include "score/TItemSV.h"

class CBarItem;
class CTrkBar;

// The note or rest of a stream next to a clock of a track bar: the last one that starts
// before `clock` (before), or the first one at or after it. Null when there is none.
// Stand-in for now: the track-bar editing passes give the real search (which also looks into
// the neighbouring measures); this one looks in the one track bar.
CBarItem* FindAdjacentNoteRest (CTrkBar& tb, TItemSV sv, int clock, bool before);
