/*
 * Turns a hit on a score item into an edit command or a drag task by looking up the item's kind in
 * two constant tables, read from the top. EditBar may first move the score's cursor, then passes a
 * hit item to EditItem, which runs the command ItemEditCommand finds or, on -1, the item's own
 * Edit. NewItemDragTask works apart from these: ItemDragClass picks a class name, CTaskFactory
 * makes the task and the task is given the hit.
 */
#include "commands/ItemTables.h"
#include "app/CommandIds.h"
#include "commands/CDocManager.h"
#include "commands/CommandHit.h"
#include "tasks/CDragTask.h"
#include "items/CJumper.h"
#include "items/CRawHead.h"
#include "items/CSymbol.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "tasks/CTaskFactory.h"

namespace
{
int RepeatOrMarker (const CScoreItem& item) { return item.GetSubType() == CJumper::kRepeat ? kCmdEditRepeat : kCmdEditNavigationMarker; }
// The cast is unchecked and holds because the table names this function only in the SYMBOL_OBJ
// row. On -1 EditItem falls back to the symbol's own Edit.
int UnlessBarSymbol (const CScoreItem& item)
{
    return static_cast<const CSymbol&> (item).Has (CSymbol::kIsBarType) ? -1 : kCmdEditSymbolPlayback;
}
int OnlyPlainBarre (const CScoreItem& item) { return item.GetSubType() == 0 ? kCmdEditBarre : -1; }

// item kinds (first, last), edit command, or a choice by the item
struct TItemEditRow
{
    int first, last;
    int command;
    // When set it decides alone and `command` is ignored, so such rows hold 0 there.
    int (*choose) (const CScoreItem&);
};

// Ranges include both ends and compare the numeric kinds, so a row from JUMPER_OBJ to
// TEXTJUMPER_OBJ also takes any kind numbered between them.
const TItemEditRow kItemEditRows[] = {
    { BARNUMBER_OBJ, BARNUMBER_OBJ, kCmdEditMeasureNumber, nullptr },
    { BARRE_OBJ, BARRE_OBJ, 0, &OnlyPlainBarre },
    { BEND_OBJ, BEND_OBJ, kCmdEditBendPedalPlayback, nullptr },
    { DYNAMIC_OBJ, DYNAMIC_OBJ, kCmdEditDynamic, nullptr },
    { ENDING_OBJ, ENDING_OBJ, kCmdEditEnding, nullptr },
    { EXPRESSION_OBJ, EXPRESSION_OBJ, kCmdEditExpression, nullptr },
    { GLISSANDO_OBJ, GLISSANDO_OBJ, kCmdEditGlissando, nullptr },
    { GRAPHIC_OBJ, GRWEDGE_OBJ, kCmdEditGraphicPlayback, nullptr },
    { GROUP_OBJ, GROUP_OBJ, kCmdEditSymbolPlayback, nullptr },
    { GUITARFRAME_OBJ, GUITARFRAME_OBJ, kCmdEditGuitarFrame, nullptr },
    { HAIRPIN_OBJ, HAIRPIN_OBJ, kCmdEditHairpin, nullptr },
    { HARPPED_OBJ, HARPPED_OBJ, kCmdEditHarpPedal, nullptr },
    { JUMPER_OBJ, TEXTJUMPER_OBJ, 0, &RepeatOrMarker },
    { KEYSIG_OBJ, KEYSIG_OBJ, kCmdSetKeySignature, nullptr },
    { MULTIREST_OBJ, MULTIREST_OBJ, kCmdEditMultiRest, nullptr },
    { OTTAVA_OBJ, OTTAVA_OBJ, kCmdEditOttava, nullptr },
    { PEDAL_OBJ, PEDAL_OBJ, kCmdEditBendPedalPlayback, nullptr },
    { SLUR_OBJ, SLUR_OBJ, kCmdEditSlurPlayback, nullptr },
    { SYMBOL_OBJ, SYMBOL_OBJ, 0, &UnlessBarSymbol },
    { TEMPO_OBJ, TEMPO_OBJ, kCmdSetTempo, nullptr },
    { TUPLET_OBJ, TUPLET_OBJ, kCmdEditTuplet, nullptr },
};

constexpr int kAnyHit = -1;
constexpr int kAccidentalHit = 14; // hit kind of a head's accidental
constexpr int kStemPart = -2;      // hit part of a note's stem
constexpr int kLoopEndHit = 7;     // hit kind of a loop range end

// item kind, hit kind (kAnyHit: every other), drag task class (null: no drag); the first
// row that matches holds
struct TItemDragRow
{
    int kind, hit;
    const char* taskClass;
};

// Rows for a single hit must stand above their kind's kAnyHit row: an accidental hit (14) on a
// note finds CDragAccTask, but below the kAnyHit row it would get CDragNoteTask. A bar hit of kind
// 5 reaches the last row, whose null means no drag.
const TItemDragRow kItemDragRows[] = {
    { NOTE_OBJ, CRawHead::kMarkHit, "CDragMarkTask" },
    { NOTE_OBJ, kAccidentalHit, "CDragAccTask" },
    { NOTE_OBJ, kAnyHit, "CDragNoteTask" }, // or its stem (below)
    { RAWNOTE_OBJ, kAnyHit, "CDragNoteTask" },
    { REST_OBJ, CRawHead::kMarkHit, "CDragMarkTask" },
    { REST_OBJ, kAnyHit, "CDragTask" },
    { PEDAL_OBJ, kAnyHit, "CDragPedalTask" },
    { ENDING_OBJ, kAnyHit, "CDragEndingTask" },
    { BEAM_OBJ, kAnyHit, "CDragBeamTask" },
    { BAR_OBJ, 0, "CDragTask" }, // the barline
    { BAR_OBJ, 1, "CDragBeatChartTask" },
    { BAR_OBJ, 2, "CDragTask" }, // a bar-level item
    { BAR_OBJ, 3, "CDragTask" }, // the measure number
    { BAR_OBJ, 4, "CDragEndingTask" },
    { BAR_OBJ, kLoopEndHit, "CDragLoopTask" },
    { BAR_OBJ, kAnyHit, nullptr },
};
} // namespace

int ItemEditCommand (const CScoreItem& item)
{
    const int kind = item.GetStatus();
    for (const TItemEditRow& row : kItemEditRows)
        if (kind >= row.first && kind <= row.last)
            return row.choose != nullptr ? row.choose (item) : row.command;
    return -1;
}

void EditItem (CScoreItem& item, const THitInfo& hit)
{
    const int command = ItemEditCommand (item);
    if (command != -1)
        DoCommandOnHit (command, -1, hit);
    else
        item.Edit (hit);
}

void EditBar (CBar& bar, const THitInfo& hit)
{
    const int kind = hit.kind;
    CScore* score = bar.m_pScore;
    if (score == nullptr)
        return;
    // Commands act on the records at the score's cursor, so it goes to the track and bar hit
    // before any of them runs; the clock is kept.
    if (kind == 2 || kind == 4)
        if (auto* tb = static_cast<CTrkBar*> (hit.trkBar))
        {
            const TScoreCursor& c = score->GetCursor();
            score->SetCurrent (tb->m_track, 0, bar.m_number, c.m_clock);
        }
    // The measure itself must not go to EditItem: bars have no edit row, so a repeat barline would
    // end in the bar's own Edit and never reach kCmdEditRepeat below.
    if (kind != 0 && hit.item != nullptr && hit.item != &bar)
    {
        EditItem (*hit.item, hit);
        return;
    }
    if (kind == 2 || kind == 8)
        DoCommandOnHit (kCmdEditRepeat, -1, hit);
}

namespace
{
const char* ItemDragClass (const CScoreItem& item, const THitInfo& hit)
{
    const int kind = item.GetStatus(), hitKind = hit.kind;
    // The table has no column for the hit part, so the stem is tested first. Mark and accidental
    // hits keep their own tasks even when the part is kStemPart.
    if (kind == NOTE_OBJ && hitKind != CRawHead::kMarkHit && hitKind != kAccidentalHit && hit.part == kStemPart)
        return "CDragStemTask";
    for (const TItemDragRow& row : kItemDragRows)
        if (row.kind == kind && (row.hit == hitKind || row.hit == kAnyHit))
            return row.taskClass;
    // Kinds without a row get the plain drag; null comes only from a row.
    return "CDragTask";
}
} // namespace

CDragTask* NewItemDragTask (CScoreItem& item, const THitInfo& hit)
{
    const char* taskClass = ItemDragClass (item, hit);
    CDragTask* task = taskClass != nullptr ? CTaskFactory::CreateDrag (taskClass) : nullptr;
    if (task != nullptr)
        task->SetPressHit (hit);
    return task;
}
