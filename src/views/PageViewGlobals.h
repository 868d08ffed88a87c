#pragma once
#include <cstdint>

// The tool state, saved and restored as a block by the tool panel (with gInsertController of
// AppGlobals: what the pencil inserts). The page view's cursor tool: 0 select, 1 pencil,
// 2 eraser, 3 scale, 4 hand, 5 zoom; and the tool before the last change.
extern int32_t gCursorMode;
extern int32_t gPrevCursorMode;
// The tool panel's shown page (0 Symbols), its tool set (0-12 palettes, 15 text, 16 chords,
// 17 lyrics) and the value of the selected tool in its palette.
extern int32_t gToolPanelPage;
extern int32_t gToolSet;
extern int32_t gTool;

// The page view's in-place text box (lyrics, chord symbols, text items).
// Stand-in for now: the page view comes with its own work; only whether a box is open is
// kept, and closing drops the box without taking over its text.
extern bool gTextInputBoxOpen;
void CloseTextInputBox();
