#pragma once
#include <cstdint>
#include "app/Helpers.h"
#include "score/TScoreCursor.h"

class CBar;
class CScoreItem;

// What an item hit test met inside the item. part: a note's head (-2 its stem, -32767 the
// whole item), a mark, a text line, a bracket level; kind: the part's kind within the item
// (0 its body).
struct THitInfo
{
    int32_t part;  // hit part index
    int32_t kind;  // hit kind
    int32_t third; // the staff of some hit tests
    TRect rect;    // of the part hit, view pixels
    CBar* bar;
    void* trkBar;  // CTrkBar of the item
    CScoreItem* item;
    bool loopShown = false; // given: the page shows the transport's loop range, whose ends are hit
};

// What a page hit test found under a point: what was hit (0 nothing), the point's position
// with its records (at.m_pItem is the item hit) and the part of the item hit.
struct THitResult
{
    int32_t code = 0;   // the hit test's code (see CScore's page hit tests); 0 nothing
    TScoreCursor at {}; // the position of the point; its item field is the item hit
    THitInfo info {};   // the part of the item hit
};
