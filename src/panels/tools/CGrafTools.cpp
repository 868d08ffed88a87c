/*
 * Turns the palette's option cells into menus for pen style, width, opacity and arrows, while
 * other cells select a tool as usual. A choice goes to the selected shapes as a command and then
 * into the pen globals, which tick the matching item when the menu next opens.
 */
#include "panels/tools/CGrafTools.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "app/AppGlobals.h"
#include "app/ToolOptions.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CSelect.h"

void CGrafTools::SelectCell (int cell)
{
    if (cell >= kFirstOptionCell && cell <= kLastOptionCell)
        ShowOptionMenu (cell);
    else
        CToolBox::SelectCell (cell);
}

void CGrafTools::ShowOptionMenu (int cell)
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    // Ids count up from 1 because 0 means the menu was dismissed; the option number is the id less
    // 1.
    const auto add = [&menu] (const juce::String& text, bool ticked) { menu.addItem (menu.getNumItems() + 1, text, true, ticked); };
    switch (cell)
    {
        case 7:
        {
            const char* const styles[3] = { "Solid", "Dashed", "Dotted" };
            for (int i = 0; i < 3; ++i)
                add (TRANS (styles[i]), gPenStyle == i);
            break;
        }
        case 8:
        {
            // Inverse of the width formula in ApplyOption. Widths are in sixteenths of a point: 12
            // gives item 3 (.75 point) and 128 gives 128 / 16 + 3 = 11 (8 points).
            const int ticked = gPenWidth > 15 ? gPenWidth / 16 + 3 : gPenWidth / 4;
            add (TRANS ("None"), ticked == 0);
            const char* const quarters[3] = { ".25 ", ".50 ", ".75 " };
            for (int i = 0; i < 3; ++i)
                add (quarters[i] + TRANS ("point"), ticked == i + 1);
            for (int n = 1; n <= 8; ++n)
                add (juce::String (n) + " " + TRANS ("points"), ticked == n + 3);
            break;
        }
        case 9:
            add (TRANS ("Transparent"), gPenOpaque == 0);
            add (TRANS ("Opaque"), gPenOpaque == 1);
            break;
        case 10:
        {
            const char* const arrows[4] = { "Plain line", "Arrow at start", "Arrow at end", "Arrow at Both Ends" };
            for (int i = 0; i < 4; ++i)
                add (TRANS (arrows[i]), gPenArrows == i);
            break;
        }
        default: return;
    }
    const int r = CModalSeam::PopupMenu (menu);
    if (r >= 1 && r <= menu.getNumItems())
        ApplyOption (cell, r - 1);
}

// Here a is the zero-based menu position. Each option has a run of consecutive command ids in menu
// order, so reordering a menu changes what its commands mean.
void CGrafTools::ApplyOption (int cell, int a)
{
    int command = -1;
    switch (cell)
    {
        case 7: command = kCmdPenStyleFirst + a; break;
        case 8: command = kCmdPenWidthFirst + a; break;
        case 9: command = kCmdPenOpacityFirst + a; break;
        case 10: command = kCmdPenArrowsFirst + a; break;
        default: return;
    }
    CScore* score = gActiveScore;
    // Without a score or a selection only the pen globals change.
    CSelect* sel = score != nullptr ? score->GetSelection() : nullptr;
    // the selected shapes take the pen too
    if (sel != nullptr && ! sel->IsEmpty())
        gDocManager.DoCommand (command, -1);
    switch (cell)
    {
        case 7: gPenStyle = a; break;
        // Items 0 to 3 are quarter points (0, 4, 8, 12) and later ones whole points: 4 gives 16,
        // 11 gives 128.
        case 8: gPenWidth = a > 3 ? a * 16 - 48 : a * 4; break;
        case 9: gPenOpaque = a; break;
        // Only cell 10 gets here, since the first switch has returned for unknown cells.
        default: gPenArrows = a; break;
    }
}
