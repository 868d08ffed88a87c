#pragma once
#include <cstdint>
#include <vector>
#include <juce_graphics/juce_graphics.h>

class CStaff;
class CDragTask;

// The tool state, saved and restored as a block by the tool panel (with gInsertController of
// AppGlobals: what the pencil inserts). The page view's cursor tool: 0 select, 1 pencil,
// 2 eraser, 3 scale, 4 hand, 5 zoom; and the tool before the last change.
extern int32_t gCursorMode;
constexpr int kSelectTool = 0, kPencil = 1, kEraser = 2, kScaleTool = 3, kHandTool = 4, kZoomTool = 5;
extern int32_t gPrevCursorMode;
// The tool panel's shown page (0 Symbols), its tool set (0-12 palettes, 15 text, 16 chords,
// 17 lyrics) and the value of the selected tool in its palette.
extern int32_t gToolPanelPage;
constexpr int kChordsPage = 2, kLyricsPage = 3;
extern int32_t gToolSet;
extern int32_t gTool;

// The note tool's settings, written by the tool panel's note palette: value 0 breve ... 8
// hundred-twenty-eighth, 9-17 the rests of those values; dots; tuplet numbers (0 none);
// accidental code (0 none) shown in parentheses while a caution tool is chosen; grace note.
extern int32_t gNoteValue;
extern int32_t gNoteDots;
extern int32_t gTupletTop;
extern int32_t gTupletBottom;
extern int32_t gNoteAccidental;
extern bool gAccidentalParens;
extern bool gGraceNote;

// The rubber band of the rubber-band tasks (page-pane pixels) and the page it lies on; the
// page view draws it and clears it after each drag.
extern juce::Rectangle<int> gDragRect;
extern int32_t gDragRectPage;

// The mouse road: the drag task the page is feeding (owned until the release), the click count
// of the last press, the MIDI pitch of the staff position pressed last (clef and key in force
// there) and the flag that keeps the idle hover test still while a follow-up command runs.
extern CDragTask* gDragTask;
extern int32_t gClickCount;
extern int32_t gHitPitch;
extern bool gHoverBusy;

// The controller curve being drawn with the pencil (page-pane pixels), straight (two points
// used) or freehand, over the bottom line of a staff row.
extern std::vector<juce::Point<int>> gDataCurve;
extern bool gDataCurveStraight;
extern CStaff* gDataCurveStaff;
extern int32_t gDataCurveRow;

