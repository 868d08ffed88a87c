#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The expression library as a pop-up at a screen point, in columns: "New Expression" (withNew)
// or "Remove" (withRemove) as item 1 and a separator, then library entry n as item n + 2 (n + 1
// without a first item). Entries named like the six fixed track expressions are disabled.
// The chosen item, 0 when dismissed.
int ShowExpressionMenu (juce::Point<int> screenPoint, bool withNew, bool withRemove);

class CPagePane;
struct TExpressionDef;
// Inserts an expression at a point of a page pane whose staff is already the cursor's, as one
// undo step "Insert Expression"; false when nothing was placed.
bool DropExpression (CPagePane* pane, juce::Point<int> p, const TExpressionDef& def, bool above);
// The same at a dropped point: the staff under it becomes the cursor first.
bool DropExpressionAt (CPagePane* pane, juce::Point<int> p, const TExpressionDef& def);
