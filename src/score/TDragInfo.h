#pragma once
#include <cstdint>
#include "app/Helpers.h"
#include "score/THitResult.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"
#include "score/TScoreCursor.h"

class CBarItem;
class CScore;
class CScoreItem;
class CStaff;
class CTrkBar;
namespace juce { class Component; }

// The record a running drag hands to the dragged item's BeginDrag / DragBy / EndDrag. Filled by
// the drag task (CDragTask) from the pointer; items read it and may keep a value of their own in
// `saved`. Points are page-pane pixels. Message thread.
struct TDragInfo
{
    bool hLock = false;      // the drag was locked to horizontal after its first movement
    bool vLock = false;
    bool moved = false;      // the item was dragged
    bool shiftLocks = false; // the shift key may lock the drag to one direction
    TPoint point {};         // the pointer, view pixels
    TPoint reference {};     // set by the item at the start of the drag
    int dx = 0, dy = 0;      // this step, page units
    int pixelDX = 0, pixelDY = 0; // this step, view pixels
    int slotDX = 0;          // this step in slots, counted across the system's measures
    CStaff* staff = nullptr; // under the pointer
    int staffIndex = 0;
    int sPos = 0;
    int saved = 0;           // the item's own value for the length of the drag
    CBarItem* item = nullptr;
    CBarItem* dropped = nullptr; // the record DragTo made
    THitInfo hit {};         // the part of the item the press hit, for the whole drag
    TScoreCursor at {};      // the place under the pointer, found again at each step; its item is the dragged one
    // the modifier keys held at this step, as the drag task read them from the event
    bool shift = false, option = false, command = false, control = false;
    bool running = false; // the page view's drag runs (off while it begins and ends)
    bool oneAxis = false; // set by the item as it begins: the drag keeps to one direction, as with Shift
    // The score the drag runs in and the records the dragged item stands in (its measure, staff,
    // track bar, the artist and engraver settings it is measured with), set by the drag task
    // before each call; a drop that puts the item elsewhere moves `place` to where it landed.
    CScore* score = nullptr;
    TItemPlace place {};
    TLayoutModes modes {}; // the program's layout modes, for what the drag lays out again

    // ---- kept by the drag task
    bool lockEnabled = false;      // Shift may lock the direction
    TPoint start {};               // the press
    TPoint prev {};                // the raw pointer at the previous step
    TPoint itemPos {};             // the item's reference point; x follows each step
    CScoreItem* pItem = nullptr;   // the dragged item (may be replaced by its EndDrag)
    juce::Component* pPane = nullptr; // the page pane the points belong to
    CTrkBar* pTrkBar = nullptr;
    int clef = 0, key = 0;         // in force at a dragged note
    int startSlot = 0, startSPos = 0;
    int aux1 = 0, aux2 = 0;        // free for tasks and items; zeroed at the press
    int lastUnitsX = 0, lastUnitsY = 0; // pointer in page units at the previous step
};
