/*
 * Turns palette command ids into table rows, symbol codes and actions. An id holds its palette
 * block in the upper bits and the row within that block in the low eight. DoPaletteCommand first
 * handles the ids that open a dialog or go straight to the document. For the others, the selection
 * and the cursor state decide whether gDocManager applies the id or gToolPanel makes a box active.
 */
#include "panels/PaletteCommands.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "dialogs/CGetMetaKeyDlg.h"
#include <array>
#include "commands/CDocManager.h"
#include "panels/CToolPanel.h"
#include "items/CTuplet.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "views/PageViewGlobals.h"

namespace
{
// Indexed by id - kFirstTupletKind, so the ids up to kLastTupletKind must not outnumber these
// eight entries.
const int kTupletKindBottoms[8] = { 3, 2, 3, 4, 4, 4, 6, 8 };

bool In (int id, int lo, int hi) { return id >= lo && id <= hi; }
} // namespace

TPaletteInfo GetPaletteInfo (int id)
{
    for (const auto& row : gPaletteTable)
        if (row.id == id)
            return row;
    return gPaletteTable[0];
}

// A row past the end of the palette's list leaves code as it was but still sets extra to 0.
void GetPaletteSymbolCode (int id, int& code, int& extra)
{
    int palette = -1, row = 0;
    if (In (id, kJazzCommands, kJazzCommands + 0xFF))
        palette = 7, row = id - kJazzCommands;
    else if (In (id, kArticulationsCommands, kArticulationsCommands + 0xFF))
        palette = 2, row = id - kArticulationsCommands;
    else if (In (id, kOrnamentsCommands, kOrnamentsCommands + 0xFF))
        palette = 3, row = id - kOrnamentsCommands;
    if (palette < 0)
        return;
    const auto& rows = GetToolTips (palette);
    if (juce::isPositiveAndBelow (row, (int) rows.size()))
        code = rows[(size_t) row].code;
    extra = 0;
}

void DoPaletteCommand (int id)
{
    if (id == kExpressionKeysCommand || id == kArticulationKeysCommand)
    {
        RunMetaKeysDlg (id);
        return;
    }
    CScore* score = gActiveScore;
    const bool nothingSelected = score == nullptr || score->GetSelection() == nullptr || score->GetSelection()->IsEmpty();
    // Clears the low byte to find the block: 0x1205 would give block 0x1200 and row 5. This relies
    // on blocks starting at multiples of 256.
    const int block = id & ~0xFF, row = id - block;
    if (block == kDynamicsCommands)
    {
        gDocManager.DoCommand (id, -1);
        return;
    }
    const bool tupletKind = In (id, kFirstTupletKind, kLastTupletKind);
    const bool notesPencil = gCursorMode == kPencil && gToolPanelPage == kSymbolsPage && gToolSet == kNotesPalette;
    // Tuplet kinds choose a tool even with a selection. So do the first 23 note rows and the rest
    // toggle while the pencil is on the notes palette, where they describe the next note to enter.
    const bool choose = nothingSelected || tupletKind
                        || (notesPencil && ((block == kNotesCommands && row < 23) || id == kToggleRestCommand));
    if (! choose)
    {
        gDocManager.DoCommand (id, -1);
        return;
    }
    if (gToolPanel == nullptr)
        return;
    if (tupletKind)
    {
        gClickCount = 1;
        gToolState.m_tupletTop = 0;
        // The id kCmdSetToDuplet gives a top number of 2, the id after it 3, and so on.
        gTupletInfo.tupletTop = id - kCmdSetToDuplet + 2;
        gTupletInfo.tupletBot = kTupletKindBottoms[id - kFirstTupletKind];
        gToolPanel->SetActiveBox (kNotesPalette, 21);
        return;
    }
    if (id == kToggleRestCommand)
    {
        // Both values are read before the box changes, so that a tuplet in force can be made
        // active again after the switch.
        const bool tuplet = gToolState.m_tupletTop != 0;
        const int value = gToolState.m_noteValue;
        // Swaps between boxes 0-8 and 9-17: value 3 goes to box 12, and value 12 goes back to box
        // 3.
        gToolPanel->SetActiveBox (kNotesPalette, value <= 8 ? value + 9 : value - 9);
        if (tuplet)
        {
            gClickCount = 1;
            gToolPanel->SetActiveBox (kNotesPalette, 21);
        }
        return;
    }
    switch (block)
    {
        case kNotesCommands: gToolPanel->SetActiveBox (kNotesPalette, row); break;
        case kGroupsCommands: gToolPanel->SetActiveBox (kGroupsPalette, row); break;
        case kOrnamentsCommands: gToolPanel->SetActiveBox (kOrnamentsPalette, row); break;
        case kArticulationsCommands: gToolPanel->SetActiveBox (kArticulationsPalette, row); break;
        case kJazzCommands: gToolPanel->SetActiveBox (kJazzPalette, row); break;
        case kGuitarCommands: gToolPanel->SetActiveBox (kGuitarPalette, row); break;
        default: break;
    }
}
