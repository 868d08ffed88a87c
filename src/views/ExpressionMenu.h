#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The expression library as a pop-up menu at a screen point: with forNew "New Expression"
// first (answered 1), else with withRemove "Remove" (1); then the library's definitions
// (answered kFirstExpressionItem + index), those named like the six articulations greyed unless
// forNew. 0 when dismissed.
constexpr int kFirstExpressionItem = 100;
int ShowExpressionMenu (juce::Point<int> screen, bool forNew, bool withRemove);

class CPagePane;
struct TExpressionDef;
// Inserts an expression at a point of a page pane whose staff is already the cursor's, as one
// undo step "Insert Expression"; false when nothing was placed.
bool DropExpression (CPagePane* pane, juce::Point<int> p, const TExpressionDef& def, bool above);
// The same at a dropped point: the staff under it becomes the cursor first.
bool DropExpressionAt (CPagePane* pane, juce::Point<int> p, const TExpressionDef& def);
