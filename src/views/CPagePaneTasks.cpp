// Which task a press on the page starts: by the cursor tool, what lies under the pointer and,
// for the pencil, the tool panel's page and palette.
#include "views/CPagePane.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "commands/ItemTables.h"
#include "app/CommandIds.h"
#include "views/ExpressionMenu.h"
#include "panels/CChordPanel.h"
#include "panels/CTrackInfoPanel.h"
#include "tasks/CEraseInstrumentNameTask.h"
#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "dialogs/CGroupNamesDlg.h"
#include "dialogs/CHitPointDlg.h"
#include "dialogs/CTextEditDlg.h"
#include "controls/ComboFillers.h"
#include "libraries/CExpressionLib.h"
#include "platform/CModalSeam.h"
#include "panels/tools/TToolState.h"
#include "tasks/CScoreTask.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CBarNumber.h"
#include "items/CGuitarFrame.h"
#include "items/CRawNote.h"
#include "items/CExpression.h"
#include "items/CText.h"
#include "panels/tools/CTextPanel.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CBracketTool.h"
#include "tasks/CDragBracket.h"
#include "tasks/CDragGroupNameTask.h"
#include "tasks/CDragHeaderTask.h"
#include "tasks/CDragHollywood.h"
#include "tasks/CDragIndicatorTask.h"
#include "tasks/CDragInstrumentNameTask.h"
#include "tasks/CDragOssiaTask.h"
#include "tasks/CDragStaffTask.h"
#include "tasks/CDragTitleTask.h"
#include "tasks/CDragTrackNameTask.h"
#include "tasks/CMoveTrackTask.h"
#include "app/TPreferences.h"
#include "tasks/CClefTool.h"
#include "tasks/CDrumTool.h"
#include "tasks/CGraphicTool.h"
#include "tasks/CMarkTool.h"
#include "tasks/COttavaTool.h"
#include "tasks/CPedalTool.h"
#include "tasks/CBendTool.h"
#include "tasks/CHarpTool.h"
#include "tasks/CManualSlurTool.h"
#include "tasks/CSlurTool.h"
#include "tasks/CDragEndingTask.h"
#include "tasks/CDragGroupTask.h"
#include "tasks/CDragScaleTask.h"
#include "tasks/CDragSelect.h"
#include "tasks/CEditHeaderTask.h"
#include "tasks/CEditTextTask.h"
#include "tasks/CEditTitleItemTask.h"
#include "tasks/CInsertDynamicTask.h"
#include "tasks/CInsertExpression.h"
#include "tasks/CInsertNoteTask.h"
#include "tasks/CInsertTask.h"
#include "score/CSelect.h"
#include "dialogs/CPickSymbolDlg.h"
#include "tasks/CSymbolTool.h"
#include "panels/CToolPanel.h"
#include "views/CMainView.h"
#include "views/CTextInputBox.h"
#include "views/ChordEntry.h"
#include "views/LyricEntry.h"
#include "views/CScoreView.h"
#include "views/CScoreViewPort.h"
#include "views/PageViewGlobals.h"
#include "commands/CommandHit.h"

namespace
{

// Groups the kinds that MakeSelectTask will not let be dragged in a score that has a main score.
// Beams are tested separately there.
bool IsNoteLike (const CScoreItem* item) { return item->IsNote() || item->IsRawNote() || item->IsRest(); }

// The pencil on an existing text or expression: the Text page takes its kind, a part-extraction
// word with its extraction kind.
void ShowTextTypeOf (const CScoreItem* item)
{
    if (gTextPanel == nullptr || item == nullptr || item->IsDeleted())
        return;
    if (item->IsExpression())
    {
        const auto* e = static_cast<const CExpression*> (item);
        if (CTextPanel::IsExtractionText (e->GetText()))
        {
            // Held to 0 to 6, the same range InsertExpressionAt gives unisonType, so a stored 9
            // would show as 6. gToolExtra is written first and already holds the kind when
            // SetTextType runs.
            gToolExtra = juce::jlimit (0, 6, (int) e->m_unisonType);
            gTextPanel->SetTextType (CTextPanel::kPartExtraction);
        }
        else
            gTextPanel->SetTextType (CTextPanel::kExpression);
    }
    else if (item->GetStatus() == TEXT_OBJ || item->GetStatus() == PAGETEXT_OBJ)
        gTextPanel->SetTextType (juce::jlimit (0, 3, static_cast<const CText*> (item)->GetSubType()));
}
} // namespace

// Tested in two places that must agree: MakeToolTask opens the symbol chooser for this tool, and
// StartDragTask then ends the press itself.
constexpr int kSymbolTextTool = 6; // of the Graphics palette

// Turns one press into at most one task. It settles the mode, asks the matching Make function for
// a task that has already begun, stores it in the view and passes it the press. A null task is a
// normal result: the press was refused, or a dialog, command or in-place entry has dealt with it.
// The score's cursor and m_hit must describe the point pressed before this runs, since the item
// and the hit are read from them.
void CPagePane::StartDragTask (const juce::MouseEvent& e, const TToolState& tool)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    CScoreView& view = *GetView();
    // over something draggable every tool drags it; the editors the select task may open see the
    // select tool then
    const bool dragsItem = tool.gCursorMode != kEraser && m_bOverItem;
    // in step input the keys enter the notes: a click with the notes pencil moves the cursor
    const bool stepCursor = gFlags[kFlagStepInput] != 0 && tool.gCursorMode == kPencil && tool.gToolPanelPage == kSymbolsPage
                            && tool.gToolSet == kNotesPalette;
    const bool selects = dragsItem || stepCursor;
    const int mode = selects ? kSelectTool : tool.gCursorMode;
    // Changed before the switch, because the editors read the global and not the mode variable. It
    // is put back from tool.gCursorMode after the try block. With the pencil over a note,
    // gCursorMode is kSelectTool during MakeSelectTask and kPencil again afterwards.
    if (selects)
        gCursorMode = kSelectTool;
    // gArtist is shared, so it is given this pane's measuring graphics before a task or an erasing
    // command uses it to work out item rectangles.
    gArtist->SetGraphics (GetMeasureGraphics());
    CScoreItem* item = s->GetCursor().m_pItem;
    // only while the Text page is up: elsewhere the tool is a note value or a symbol
    if (tool.gCursorMode == kPencil && m_bOverItem && tool.gToolPanelPage == kTextPage)
        ShowTextTypeOf (item);
    try
    {
        CDragTask* task = nullptr;
        switch (mode)
        {
            case kSelectTool:
            case kZoomTool: task = MakeSelectTask (e, item); break;
            // The pencil, eraser, scale and hand tools do nothing on an empty score; the select
            // path is the one that also runs there. MakeToolTask, MakeEraserTask and MakeHandTask
            // rely on this and do not test for emptiness themselves.
            case kPencil: task = s->IsEmpty() ? nullptr : MakeToolTask (e, item, tool); break;
            case kEraser: task = s->IsEmpty() ? nullptr : MakeEraserTask (e, item); break;
            case kScaleTool:
                if (! s->IsEmpty())
                {
                    // A copy, so that naming the item for the scale task leaves the pane's own
                    // m_hit as it was.
                    THitInfo hit = m_hit.info;
                    hit.item = item;
                    task = new CDragScaleTask (s, item, kCmdScale, hit);
                }
                break;
            case kHandTool: task = s->IsEmpty() ? nullptr : MakeHandTask (e); break;
            default: break;
        }
        // Stored before MouseDown is called, so that the catch block can find the task through the
        // view if MouseDown throws.
        view.m_pDragTask = task;
        if (task != nullptr)
            task->MouseDown ({ e.x, e.y });
    }
    catch (...)
    {
        if (CDragTask* task = view.m_pDragTask)
        {
            // The undo has to come before the delete, as the task holds what is needed to take its
            // changes back. The pointer is then cleared because the test at the end of this method
            // reads it.
            task->UndoRedo();
            delete task;
            view.m_pDragTask = nullptr;
        }
    }
    // Making the task may have changed what is selected, so the count is brought up to date before
    // the repaint.
    if (CSelect* sel = s->GetSelection())
        sel->CountSelection();
    if (selects)
        gCursorMode = tool.gCursorMode;
    gDocManager.Repaint (false);
    // The symbol tool's chooser took the press's release: the click is finished here.
    if (view.m_pDragTask != nullptr && tool.gCursorMode == kPencil && tool.gToolPanelPage == kSymbolsPage
        && tool.gToolSet == kGraphicsPalette && tool.gTool == kSymbolTextTool)
    {
        // The button is marked as down so that the release made by hand here meets the state of a
        // normal press. A cancelled chooser leaves no task, and then there is no click to finish.
        m_bMouseDown = true;
        OnMouseUp (e);
    }
}

// Tries the meanings of a press in a fixed order: third click, double click, dragging the whole
// selection, dragging the item under the pointer, and last whatever m_hoverKind names. The first
// that applies wins. The task returned has already begun; null tells StartDragTask that there is
// nothing to drag.
CDragTask* CPagePane::MakeSelectTask (const juce::MouseEvent& e, CScoreItem* item)
{
    CScore* s = GetScore();
    CloseTextInputBox();
    CSelect* sel = s->GetSelection();
    if (sel != nullptr)
    {
        // m_numSelected is read further down, as exactly one for the fret step and more than one
        // for the group drag, so it must be current before then.
        sel->CountSelection();
        sel->SetMode (0);
    }
    // A copy of the cursor at the press. The tests below use its track, bar and staff.
    TScoreCursor c = s->GetCursor();
    if (item != nullptr)
    {
        c.m_slot = item->GetSlot();
        s->SetCursor (c);
    }
    const bool shift = e.mods.isShiftDown(), command = e.mods.isCommandDown(), option = e.mods.isAltDown();
    // A third or later click selects the clicked staff row across the whole line. With Shift or
    // Command the earlier selection stays and the row is added to it.
    if (m_clicks >= 3 && sel != nullptr)
    {
        if (! shift && ! command)
            gDocManager.DeselectAll();
        // Bars are counted over the whole score, so the line's first bar is added: a line starting
        // at bar 8 with 4 bars selects bars 8 to 11.
        if (CLine* line = c.m_pLine)
            for (int b = 0; b < line->GetNumBars (true); ++b)
                sel->SelectTrkBar (c.m_track, c.m_staffRow, line->m_firstBar + b);
        return nullptr;
    }
    if (m_clicks == 2)
    {
        repaint();
        // Command on an empty place, hover kind 0, selects that one measure instead of opening an
        // editor.
        if (command && m_hoverKind == 0 && sel != nullptr)
        {
            sel->SelectTrkBar (c.m_track, c.m_staffRow, c.m_bar);
            return nullptr;
        }
        // EditOnDoubleClick stands first in the test, so it runs with Option too. If it edits
        // nothing, the press goes on to become a drag, except when Option is held over something.
        if (EditOnDoubleClick (e.getPosition(), item) || (option && m_hoverKind != 0))
            return nullptr;
    }
    // a note of a percussion track shows its drum-map entry in the inspector
    if (item != nullptr && item->IsNote() && c.m_pTrack != nullptr && c.m_pTrack->m_trackType == CTrack::kPercussion && gTrackInfoPanel != nullptr)
    {
        auto* note = static_cast<CRawNote*> (item);
        // The part is clamped to the heads the note has: with 3 parts, -1 gives 0 and 7 gives 2.
        // The inner jmax keeps the upper limit at 0 for a note without parts, since jlimit needs
        // its limits in order.
        const CHead* head = note->GetHead (juce::jlimit (0, juce::jmax (0, note->GetNumParts() - 1), (int) m_hit.info.part));
        if (head != nullptr)
            gTrackInfoPanel->SelectDrumPitch (head->pitch);
    }
    // Command on a tablature note steps its fret
    const bool fret = command && item != nullptr && item->IsNote() && sel != nullptr && sel->m_numSelected == 1
                      && c.m_pTrack != nullptr && c.m_pTrack->m_trackType == CTrack::kTablature;
    // The fret case changes just the name handed to Begin; the task itself is chosen in the same
    // way as for other drags.
    const juce::String name = fret ? "Set Note Head" : "Drag";
    // a chord symbol pressed while the Chords page shows becomes the page's chord
    if (item != nullptr && item->IsGuitarFrame() && gChordPanel != nullptr && gChordPanel->isShowing())
        gChordPanel->ShowFrame (*static_cast<CGuitarFrame*> (item));
    CDragTask* task = nullptr;
    THitInfo hit = m_hit.info;
    if (item != nullptr && sel != nullptr)
    {
        // Pressing one of several selected items drags them together: with three notes selected, a
        // press on one of them moves all three. An unselected item, or Shift, leads to the single
        // drag below.
        if (! shift && item->HasSelection() && sel->m_numSelected > 1)
        {
            auto* group = new CDragGroupTask();
            group->SetPressHit (hit);
            // Begin is given no pane, so the pane travels in the cursor's m_pPagePane. This has to
            // be set before Begin, here and for the other tasks.
            TScoreCursor pc = s->GetCursor();
            pc.m_pPagePane = this;
            s->SetCursor (pc);
            if (! group->Begin (s, "Drag Symbols", item))
            {
                delete group;
                return nullptr;
            }
            return group;
        }
        // If no task comes back for the item, the switch below finds no case for kind 1 either,
        // and the press ends without a drag.
        if (m_hoverKind == 1 && m_bOverItem)
            task = NewItemDragTask (*item, m_hit.info);
    }
    if (task == nullptr)
    {
        // Reached when no item drag was made. Some cases also replace item, which decides what
        // Begin receives further down: the staff for kinds 7 and 16, nothing for 8 and 12.
        switch (m_hoverKind)
        {
            case 0:
                if (sel != nullptr)
                    sel->SetMode (0);
                // A press on an empty place starts the rubber band, with the selection put back to
                // mode 0 beforehand.
                task = new CDragSelect();
                break;
            case 2:
                // Text found at a measure moves as a plain item; for other hits of this kind the
                // measure itself supplies the task.
                if (item != nullptr && item->IsText())
                    task = new CDragTask();
                else if (c.m_pBar != nullptr)
                    task = NewItemDragTask (*c.m_pBar, m_hit.info);
                break;
            case 3: task = new CDragBracket(); break;
            case 4: task = new CDragIndicatorTask(); break;
            case 5: task = new CDragTrackNameTask(); break;
            case 6: task = new CDragGroupNameTask(); break;
            case 7:
            case 16:
            {
                auto* staff = new CDragStaffTask();
                // A staff and its label share one task class, and this flag tells them apart.
                staff->m_bLabel = m_hoverKind == 16;
                item = c.m_pStaff;
                task = staff;
                break;
            }
            case 8:
            {
                auto* ossia = new CDragOssiaTask();
                hit.trkBar = nullptr;
                item = nullptr;
                const bool above = c.m_pStaff != nullptr && e.y < c.m_pStaff->GetStaffY (c.m_pPage, 0);
                // A press already on row 3 or 5 keeps that row. Otherwise the side of the staff
                // decides, as smaller y is higher: with the staff at y 120, a press at 90 gives
                // row 3 and one at 150 gives row 5. Without a staff, above is false and the row is
                // 5.
                ossia->m_row = c.m_staffRow == 3 || c.m_staffRow == 5 ? c.m_staffRow : (above ? 3 : 5);
                task = ossia;
                break;
            }
            case 9:
            case 10:
            // These tasks are begun with BeginItem inside the function, so they are returned
            // directly and must not reach the shared Begin below.
            case 11: return MakePageItemDragTask (this);
            case 12:
                task = new CDragHollywood();
                item = nullptr;
                break;
            default: break;
        }
    }
    if (task == nullptr)
        return nullptr;
    if (s->GetMainScore() != nullptr && item != nullptr && (IsNoteLike (item) || item->IsBeam()))
    {
        delete task; // notes and beams are edited in the full score
        return nullptr;
    }
    // The live cursor is read again instead of writing back c, which was taken before the click
    // handling. Just the pane is changed in it.
    TScoreCursor pc = s->GetCursor();
    pc.m_pPagePane = this;
    s->SetCursor (pc);
    task->SetPressHit (hit);
    // Until Begin succeeds this method owns the task, so a refusal deletes it here; after that the
    // caller stores it in the view.
    if (! task->Begin (s, name, item))
    {
        delete task;
        return nullptr;
    }
    // Dragging a track name or a staff asks for a full update. The label, kind 16, uses the
    // staff's task class but does not ask for it.
    if (m_hoverKind == 5 || m_hoverKind == 7)
        task->SetUpdateAll (true);
    return task;
}

// Begins the drag of a title, a header or an instrument name, none of which goes through an item.
// The unique_ptr is released to the caller when BeginItem succeeds, and otherwise destroys the
// task on return.
CDragTask* MakePageItemDragTask (CPagePane* pane)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return nullptr;
    TScoreCursor c = s->GetCursor();
    c.m_pPagePane = pane;
    s->SetCursor (c);
    switch (pane->m_hoverKind)
    {
        case 9:
        {
            auto task = std::make_unique<CDragTitleTask>();
            task->SetPressHit (pane->m_hit.info);
            // For titles and headers the hit's kind is the index of the text pressed, the same
            // number EditOnDoubleClick passes to EditPageText.
            return task->BeginItem (s, pane->m_hit.info.kind) ? task.release() : nullptr;
        }
        case 10:
        {
            auto task = std::make_unique<CDragHeaderTask>();
            task->SetPressHit (pane->m_hit.info);
            return task->BeginItem (s, pane->m_hit.info.kind) ? task.release() : nullptr;
        }
        case 11:
        {
            auto task = std::make_unique<CDragInstrumentNameTask>();
            task->SetPressHit (pane->m_hit.info);
            return task->BeginItem (s) ? task.release() : nullptr;
        }
        default: return nullptr;
    }
}

namespace
{

// Before a band tool's press: nothing selected, the band in insertion mode.
void PrepareInsert (CScore* s)
{
    gDocManager.DeselectAll();
    if (CSelect* sel = s->GetSelection())
        sel->SetMode (1);
}

// An insertion tool begun at the click (its press's hit), `setup` given the tool before it
// places anything; null when it placed nothing.
template <typename Tool>
CDragTask* StartTool (CScore* s, const char* name, int value, const THitInfo& hit,
                      const std::function<void (Tool&)>& setup = {})
{
    auto tool = std::make_unique<Tool>();
    // The hit and the setup come before Start, because Start can place its item at once and needs
    // both by then.
    tool->SetPressHit (hit);
    if (setup)
        setup (*tool);
    if (! tool->Start (s, name, value))
    {
        // A Start that fails may already have changed the score, so the changes are taken back
        // before the unique_ptr destroys the tool.
        tool->UndoRedo();
        return nullptr;
    }
    return tool.release();
}

// The Groups palette: ties, glissandi, tuplets and brackets by a band; parentheses at once on a
// clicked note; slurs by a band, or drawn by hand with "ManualSlurs"; ottavas, pedals and harp
// pedal markings placed at the click.
CDragTask* MakeGroupTool (CScore* s, CScoreItem* item, const THitInfo& hit)
{
    int id = 0;
    // The cases are ordered by how they work, not by number. Those that place or draw something
    // themselves return from the switch; the others just choose a command id and share the
    // CInsertTask at the end.
    switch (gTool)
    {
        case 2:
        case 3:
        {
            if (gPrefs.m_bManualSlurs != 0)
                return StartTool<CManualSlurTool> (s, "Insert Slur", gTool == 2 ? kCmdDashedSlur : kCmdSlur, hit);
            // The slur band does its own preparation: nothing selected, but mode 0, where
            // PrepareInsert would set mode 1.
            gDocManager.DeselectAll();
            if (CSelect* sel = s->GetSelection())
                sel->SetMode (0);
            return new CSlurTool (s, gTool == 2 ? kCmdDashedSlur : kCmdSlur, hit);
        }
        case 8:
        // Tool 8 gives kCmdOttavaAbove and tool 9 the id after it, so the two ids must stay next
        // to each other and in palette order.
        case 9: return StartTool<COttavaTool> (s, "Insert Ottava", kCmdOttavaAbove - 8 + gTool, hit);
        case 10:
        case 11:
        case 12:
            // Tools 10, 11 and 12 give kCmdPedalBracket plus 0, 1 and 2, which ties the order of
            // those ids to the palette. The lambda sets the mark kind before Start places the
            // pedal.
            return StartTool<CPedalTool> (s, "Insert Pedal", kCmdPedalBracket - 10 + gTool, hit,
                                          [] (CPedalTool& t) { t.SetMarkKind (gToolState.m_pedalKind); });
        case 14: return StartTool<CHarpTool> (s, "Insert Harp Pedal", kCmdInsertHarpPedal, hit);
        case 0: id = kCmdDottedTie; break;
        case 1: id = kCmdTie; break;
        case 4: id = kCmdGlissando; break;
        case 5: id = kCmdGlissandoWavy; break;
        case 6: id = kCmdPaletteTuplet; break;
        case 7: id = kCmdTuplet; break;
        case 13:
            // On a note or chord frame the parentheses are set at once and no drag follows. On
            // anything else the tool falls back to a band, using kCmdAddParentheses.
            if (item != nullptr && (item->IsAnyNote() || item->IsGuitarFrame()))
            {
                const TScoreCursor& c = s->GetCursor();
                // The first and last measure are the same, so the undo step covers just the
                // clicked measure of this track.
                if (CScoreTask* task = gDocManager.BeginTaskRange ("Add Parentheses", c.m_track, c.m_bar, c.m_track, c.m_bar))
                {
                    // Both branches toggle, so a second click takes the parentheses off again. For
                    // a note a negative part is taken as head 0.
                    if (item->IsGuitarFrame())
                        static_cast<CGuitarFrame*> (item)->flags ^= CGuitarFrame::kShowParen;
                    else if (CHead* h = static_cast<CRawNote*> (item)->GetHead (std::max (0, hit.part)))
                        h->Set (CHead::kParen, ! h->Has (CHead::kParen));
                    task->AddItemRect (item, c.m_pTrkBar);
                    task->Update();
                }
                return nullptr;
            }
            id = kCmdAddParentheses;
            break;
        case 15: id = kCmdAddBrace; break;
        case 16: id = kCmdAddBracket; break;
        default: return nullptr;
    }
    // Reached by the band tools alone, as the other cases have returned. A click that sets
    // parentheses at once therefore keeps the selection.
    PrepareInsert (s);
    return new CInsertTask (s, item, id, hit);
}

// The Bar Lines palette: barline kinds at once, repeat-count symbols, brackets.
CDragTask* MakeBarLineTool (CScore* s, const THitInfo& hit)
{
    // The item is cleared from the cursor first, so that the commands and tools started below find
    // the measure without an item at the cursor.
    TScoreCursor c = s->GetCursor();
    c.m_pItem = nullptr;
    s->SetCursor (c);
    if (gTool >= 0 && gTool <= 3)
    {
        // Tools 0 to 3 are added to kCmdStandardBarline, so tool 2 runs the id two after it. The
        // four ids must stay consecutive and in palette order.
        gDocManager.DoCommand (kCmdStandardBarline + gTool, -1);
        return nullptr;
    }
    if (gTool >= 4 && gTool <= 6)
    {
        // The symbol tool does its starting work in the constructor, which cannot return failure.
        // IsRefused has to be asked right after it, and a refused tool deleted before it reaches
        // the view.
        auto* tool = new CSymbolTool (s, nullptr, kCmdInsertSymbol, hit);
        if (tool->IsRefused())
        {
            delete tool;
            return nullptr;
        }
        return tool;
    }
    if (gTool >= 9 && gTool <= 13)
        return new CBracketTool (s, hit);
    if (gTool == 7 || gTool == 8)
    {
        auto* ending = new CDragEndingTask();
        ending->SetPressHit (hit);
        // The ending is begun without an item; the press hit set just before tells it where the
        // click was.
        if (! ending->Begin (s, "Drag Ending", nullptr))
        {
            delete ending;
            return nullptr;
        }
        return ending;
    }
    return nullptr;
}

// An expression from the library placed at p: the Text page's expression (gToolExtra), or with
// Shift one chosen from the library menu, placed and finished at once.
CDragTask* InsertExpressionAt (CPagePane* pane, CScore* s, juce::Point<int> p, bool above)
{
    // CPagePane::InsertExpression calls this without looking at the tool, so the tool is tested
    // here even though EditText has already done so. Tool 4 places a library expression and tool 5
    // an extraction word.
    if (gCursorMode != kPencil || gToolPanelPage != kTextPage || (gTool != 4 && gTool != 5))
        return nullptr;
    TScoreCursor c = s->GetCursor();
    c.m_pPagePane = pane;
    s->SetCursor (c);
    if (gTool == 5)
    {
        // a part-extraction word: an expression of the word carrying its kind
        if (gExtractionWord.isEmpty())
            return nullptr;
        // This definition is built for the one insertion and is not added to the expression
        // library.
        TExpressionDef def;
        def.SetName (gExtractionWord);
        def.unisonType = (uint8_t) juce::jlimit (0, 6, gExtractionKind);
        auto* task = new CInsertExpression (s, def, above);
        if (task->IsRefused())
        {
            delete task;
            return nullptr;
        }
        return task;
    }
    if (gFlags[kFlagShift] == 0)
    {
        // gToolExtra is an index into the library here and can be out of range: with 20 entries, 0
        // to 19 pass, and -1 or 20 places nothing.
        if (! juce::isPositiveAndBelow (gToolExtra, gExpressionLib.GetCount()))
            return nullptr;
        auto* task = new CInsertExpression (s, gExpressionLib[gToolExtra], above);
        if (task->IsRefused())
        {
            delete task;
            return nullptr;
        }
        return task;
    }
    // The menu takes over the press, so it no longer counts as a drag while the menu is open.
    gFlags[kFlagDragging] = 0;
    const int chosen = ShowExpressionMenu (pane->localPointToGlobal (p), true, false);
    // "New Expression": the definition dialog, and OK places the new library entry
    const int index = chosen == 1 ? gDocManager.EditExpressionDef (pane, -1) : chosen - kFirstExpressionItem;
    // A menu number below kFirstExpressionItem gives a negative index and stops here. The count is
    // read after the dialog, so an entry just added there is in range.
    if (! juce::isPositiveAndBelow (index, gExpressionLib.GetCount()))
        return nullptr;
    // DropExpression finishes the insertion and hands it to the score, so there is no task left to
    // return for dragging.
    DropExpression (pane, p, gExpressionLib[index], above);
    return nullptr;
}

// Whether p lies above the middle line of the cursor's staff row.
bool AboveStaff (CScore* s, juce::Point<int> p)
{
    // Smaller y is higher on the page. Without a staff the answer is false, which callers take as
    // below.
    const TScoreCursor& c = s->GetCursor();
    return c.m_pStaff != nullptr && p.y < c.m_pStaff->GetStaffY (c.m_pPage, c.m_staffRow);
}
} // namespace

// Places an expression at the current cursor as a complete click, with no drag task in the view.
// The cursor must already be on the target staff; DropExpressionAt sees to that for a drop. The
// result is true when the score has received the task.
bool DropExpression (CPagePane* pane, juce::Point<int> p, const TExpressionDef& def, bool above)
{
    CScore* s = gActiveScore; // the shown score: the one its panes show
    if (s == nullptr || s->IsEmpty())
        return false;
    auto* task = new CInsertExpression (s, def, above);
    if (task->IsRefused())
    {
        delete task;
        return false;
    }
    try
    {
        // Press and release at the same point make a click without movement.
        task->MouseDown ({ p.x, p.y });
        task->MouseUp ({ p.x, p.y });
    }
    catch (...)
    {
        // The partial insertion is undone and deleted as in StartDragTask, but here the exception
        // is passed on to the caller.
        task->UndoRedo();
        delete task;
        throw;
    }
    // A task with nothing to undo is not worth a step in the undo list, so it is deleted and
    // reported as not placed.
    if (! task->IsUndoable())
    {
        delete task;
        return false;
    }
    (s->GetMainScore() != nullptr ? s->GetMainScore() : s)->AddTask (task);
    // AddTask has taken the task over, so it is not deleted here. For a score with a main score it
    // went to the main score, which keeps the undo step.
    return true;
}

namespace
{
// The note or rest a mark tool acts on; null for anything else.
CScoreItem* NoteOrRest (CScoreItem* item)
{
    return item != nullptr && (item->IsNote() || item->IsRest()) ? item : nullptr;
}

// The mark palettes' tool: on a note or rest its mark, elsewhere a band or a free symbol.
CDragTask* MakeMarkTool (CScore* s, CScoreItem* item, const THitInfo& hit)
{
    return new CMarkTool (s, NoteOrRest (item), kCmdAddMarkOrBend, hit);
}
} // namespace

// Serves a drop, where no press has set the cursor. It finds the staff under the point, makes that
// the current position, and then lets DropExpression insert there.
bool DropExpressionAt (CPagePane* pane, juce::Point<int> p, const TExpressionDef& def)
{
    CScore* s = gActiveScore; // the shown score: the one its panes show
    if (s == nullptr || s->IsEmpty())
        return false;
    // the place under the drop becomes the cursor, as a pencil press makes it
    TScoreCursor c = s->GetCursor();
    // The page is filled in before FindStaffAt, which is given this cursor to complete. It is a
    // copy, so a drop beside the staves returns false and leaves the score's cursor unmoved.
    c.m_page = pane->GetPage();
    s->FindStaffAt ({ p.x, p.y }, &c);
    if (c.m_pStaff == nullptr)
        return false;
    // SetCursor follows SetCurrentPosition, so the cursor ends with the place FindStaffAt found,
    // together with this pane.
    gDocManager.SetCurrentPosition (false, c.m_track, c.m_bar, c.m_staffRow);
    c.m_pPagePane = pane;
    s->SetCursor (c);
    // AboveStaff reads the score's cursor, so it can be asked only now that the cursor stands on
    // the drop's staff.
    return DropExpression (pane, p, def, AboveStaff (s, p));
}

// Chooses first by the page of the tool panel, then on the Symbols page by palette. The text,
// lyric and chord pages mostly do their work in a dialog or in-place entry and leave nothing to
// drag. Nothing is inserted into a score that has a main score.
CDragTask* CPagePane::MakeToolTask (const juce::MouseEvent& e, CScoreItem* item, const TToolState& tool)
{
    CScore* s = GetScore();
    if (s->GetMainScore() != nullptr || tool.gCursorMode != kPencil)
        return nullptr;
    if (tool.gToolPanelPage == kTextPage)
        return EditText (e.getPosition(), item);
    if (tool.gToolPanelPage == kLyricsPage)
    {
        SelectTool (kLyricsToolSet);
        BeginLyricEntry (this);
        return nullptr;
    }
    if (tool.gToolPanelPage == kChordsPage)
    {
        BeginChordEntry (this, true);
        return nullptr;
    }
    if (tool.gToolPanelPage != kSymbolsPage)
        return nullptr;
    CDragTask* task = nullptr;
    switch (tool.gToolSet)
    {
        case kNotesPalette:
        {
            auto* note = new CInsertNoteTask (tool, m_hitPitch, m_hit.info);
            TScoreCursor pc = s->GetCursor();
            // The pane goes into the cursor before Begin, which has no other way here to learn it.
            pc.m_pPagePane = this;
            s->SetCursor (pc);
            if (! note->Begin (s, "Insert Note"))
            {
                // Put back whatever the failed insertion changed.
                note->UndoRedo();
                delete note;
                return nullptr;
            }
            m_hit.info = note->m_hit; // the commands after the entry see the new note as the last hit
            task = note;
            break;
        }
        case kGroupsPalette: task = MakeGroupTool (s, item, m_hit.info); break;
        case kArticulationsPalette:
        case kOrnamentsPalette:
        case kJazzPalette: task = MakeMarkTool (s, item, m_hit.info); break;
        case kNoteHeadsPalette: task = new CInsertTask (s, item, kCmdSetNoteHead, m_hit.info); break;
        case kGuitarPalette:
            // The Guitar palette holds two kinds of tool: positions below 16 are marks, and those
            // from 16 on are bends, so 15 makes a mark and 16 a bend.
            task = tool.gTool < 16 ? MakeMarkTool (s, item, m_hit.info) : StartTool<CBendTool> (s, "Insert Guitar Bend", kGuitarPalette, m_hit.info);
            break;
        case kDrumsPalette: task = new CDrumTool (s, NoteOrRest (item), m_hit.info); break;
        case kClefsPalette: task = StartTool<CClefTool> (s, "Insert Clef", kClefsPalette, m_hit.info); break;
        case kDynamicsPalette:
        {
            auto* dyn = new CInsertDynamicTask();
            dyn->SetPressHit (m_hit.info);
            // The same task serves both kinds, and this name follows the palette position: below
            // 16 a dynamic, from 16 on a hairpin.
            if (! dyn->Begin (s, tool.gTool < 16 ? "Insert Dynamic" : "Insert Hairpin"))
            {
                delete dyn;
                return nullptr;
            }
            task = dyn;
            break;
        }
        case kGraphicsPalette:
            // the rubber band that saves a picture of the page; the image and shape tools come
            // with their dialogs and tools
            if (tool.gTool == kSymbolTextTool)
            {
                // The dialog writes an int while m_symbolChar has 16 bits, so the choice goes
                // through a local. A cancelled dialog returns before the stored character is
                // replaced.
                int chosen = gToolState.m_symbolChar;
                if (! RunPickSymbolDlg (&gToolState.m_symbolFont, &chosen, true))
                    return nullptr;
                gToolState.m_symbolChar = (uint16_t) chosen;
                // on a note or rest the symbol becomes its mark; on another item nothing
                if (item != nullptr)
                    return NoteOrRest (item) != nullptr ? MakeMarkTool (s, item, m_hit.info) : nullptr;
                // With no item under the press the symbol stands free. This is the task that
                // StartDragTask completes with its own release.
                auto* tool = new CSymbolTool (s, nullptr, kCmdInsertSymbol, m_hit.info);
                if (tool->IsRefused())
                {
                    delete tool;
                    return nullptr;
                }
                task = tool;
            }
            else if (tool.gTool == 11)
            {
                gDocManager.LoadImage (false);
                return nullptr;
            }
            else if (tool.gTool != 12)
                task = StartTool<CGraphicTool> (s, "Insert Graphic Item", 0, m_hit.info);
            else
            {
                // Tool 12 uses the same band class as the select tool, so it needs the pane in the
                // cursor before Begin as well.
                TScoreCursor pc = s->GetCursor();
                pc.m_pPagePane = this;
                s->SetCursor (pc);
                auto* band = new CDragSelect();
                band->SetPressHit (m_hit.info);
                band->Begin (s, "Drag", nullptr);
                task = band;
            }
            break;
        case kBarLinePalette: task = MakeBarLineTool (s, m_hit.info); break;
        default: break;
    }
    return task;
}

// Opens the text dialog for the text pressed, or for a new one at p. The dialog path finishes its
// work here and returns null; a task comes back just for expressions, which are still placed by
// the mouse.
CDragTask* CPagePane::EditText (juce::Point<int> p, CScoreItem* item)
{
    CScore* s = GetScore();
    if (s == nullptr || s->IsEmpty())
        return nullptr;
    gArtist->SetGraphics (GetMeasureGraphics());
    if (gCursorMode == kPencil && gToolPanelPage == kTextPage && (gTool == 4 || gTool == 5))
        return InsertExpressionAt (this, s, p, AboveStaff (s, p));
    auto task = std::make_unique<CEditTextTask>();
    if (! task->Begin (s, "Edit Text"))
        return nullptr;
    const TScoreCursor& c = s->GetCursor();
    // The starting anchor is a 20 by 20 box to the right of the point and centred on its height:
    // for p at 300, 200 it covers x 300 to 320 and y 190 to 210. An item's own rectangle replaces
    // it.
    TRect r { p.x, p.y - 10, 20, 20 };
    if (item != nullptr && c.m_pTrkBar != nullptr)
        r = item->GetRect (ProgramPlace (*c.m_pTrkBar, gArtist));
    else if (gToolPanelPage == kTextPage && gTool == CText::kRehearsalText && c.m_pBar != nullptr)
        r.x = c.m_pBar->SlotToX (0, c.m_pStaff);
    // The margin is 100 units in the staff's scale, so it follows the staff's size. Without a
    // staff there is no margin.
    const int grow = c.m_pStaff != nullptr ? c.m_pStaff->UnitsToScreen (s, 100, 0) : 0;
    // The margin is added on all four sides. With grow 15, a box at 300, 190 of 20 by 20 becomes
    // one at 285, 175 of 50 by 50. A negative size is held at 0.
    const juce::Rectangle<int> anchor (r.x - grow, r.y - grow, std::max (0, r.w + 2 * grow), std::max (0, r.h + 2 * grow));
    // Adding the screen position of the pane's corner turns the anchor into screen coordinates for
    // the dialog.
    task->m_anchor = anchor + localPointToGlobal (juce::Point<int>());
    // Null tells the dialog that there is no existing text, as when the press hit nothing or an
    // item of another kind.
    CText* text = item != nullptr && item->IsText() ? static_cast<CText*> (item) : nullptr;
    // An accepted dialog passes the task to the score. After a cancel the unique_ptr still owns it
    // and destroys it on return.
    if (RunTextEditDlg (task.get(), text, p))
        s->AddTask (task.release());
    repaint();
    return nullptr;
}

// Tests just the score here; InsertExpressionAt checks the tool and returns null if it is not an
// expression tool.
CDragTask* CPagePane::InsertExpression (juce::Point<int> p)
{
    CScore* s = GetScore();
    return s != nullptr && ! s->IsEmpty() ? InsertExpressionAt (this, s, p, AboveStaff (s, p)) : nullptr;
}

// Erases what was pressed at once, through commands, and returns null. The order of the tests
// matters: names and staves are dealt with before ordinary items, since a staff is an item too.
// When there is nothing to erase at the point, a press away from a barline starts an erasing band
// and one on a barline can break it.
CDragTask* CPagePane::MakeEraserTask (const juce::MouseEvent& e, CScoreItem* item)
{
    CScore* s = GetScore();
    const TScoreCursor& c = s->GetCursor();
    if (m_hoverKind == 11)
    {
        // the title page's instrument names
        auto task = std::make_unique<CEraseInstrumentNameTask>();
        if (task->Begin (s, "Erase"))
        {
            task->Erase();
            task->Update();
            s->AddTask (task.release());
        }
        return nullptr;
    }
    if (m_hoverKind == 6)
    {
        RemoveGroupName (m_hit.info.part);
        gDocManager.Repaint (false);
        return nullptr;
    }
    // a staff's end (its row under the point) or its label
    if ((m_hoverKind == 7 && c.m_pStaff != nullptr) || (item != nullptr && item->IsStaff() && m_hoverKind != 0))
    {
        EraseStaff();
        return nullptr;
    }
    if (item != nullptr && m_hoverKind != 0)
    {
        if (item->IsMultiRest())
            return nullptr;
        // The erasing commands work at the current position, so it is moved to the pressed measure
        // and slot first.
        s->SetCurrentBar (c.m_bar, c.m_slot);
        THitInfo hit = m_hit.info;
        hit.item = item;
        int cmd = kCmdDeleteItems;
        // What was hit chooses the command, with kCmdDeleteItems as the starting value. Zero means
        // that this kind is left alone and no command runs.
        switch (m_hoverKind)
        {
            case 3: cmd = kCmdDeleteBracket; break;
            case 2:
                if (m_hit.info.kind == 1)
                    cmd = 0;
                else if (m_hit.info.kind == 3)
                {
                    // a number shown by the item of an earlier measure erases that item
                    CBar* bar = m_hit.info.bar != nullptr ? static_cast<CBar*> (m_hit.info.bar) : c.m_pBar;
                    // The item that decides this measure's number may belong to an earlier
                    // measure. If there is none, cmd stays 0 and the press erases nothing.
                    CBarNumber* ruling = bar != nullptr ? CBarNumber::GetRulingItem (bar, false) : nullptr;
                    cmd = ruling != nullptr ? kCmdDeleteMeasureItem : 0;
                    // If measure 12 has no item of its own and its number comes from one in
                    // measure 8, the hit and the current position are both moved to 8. Otherwise
                    // the command would look for the item in measure 12.
                    if (ruling != nullptr && bar->m_pBarNumber == nullptr)
                    {
                        hit.bar = s->GetBar (bar->m_measureNumber.bar);
                        s->SetCurrentBar (bar->m_measureNumber.bar, -1);
                    }
                }
                else if (item->IsText() || item->IsTempo())
                    cmd = kCmdDeleteItems;
                else if (item->IsEnding())
                    cmd = kCmdDeleteEnding;
                else
                    cmd = kCmdDeleteMeasureItem;
                break;
            case 4:
            case 5:
            case 6: cmd = 0; break;
            default:
                // A hit on the accidental erases that and keeps the note. The part hit is added to
                // the selection first, so the command finds the right head in a chord.
                if (item->IsAnyNote() && m_hit.info.kind == 14)
                {
                    if (CSelect* sel = s->GetSelection())
                        sel->AddItem (item, m_hit.info.part, c.m_pTrkBar, gArtist);
                    cmd = kCmdDeleteAccidental;
                }
                break;
        }
        if (cmd != 0)
            DoCommandOnHit (cmd, -1, hit);
        return nullptr;
    }
    CBar* bar = c.m_pBar;
    if (bar == nullptr)
        return nullptr;
    // Within 3 pixels of either edge the press counts as on the barline. For a measure from 100 to
    // 300, x 103 or 298 is on it, while 104 starts the band.
    if (std::abs (e.x - bar->GetLeft()) > 3 && std::abs (e.x - bar->GetRight()) > 3)
    {
        if (CSelect* sel = s->GetSelection())
        {
            sel->CountSelection();
            sel->SetMode (0);
        }
        TScoreCursor pc = c;
        pc.m_pPagePane = this;
        s->SetCursor (pc);
        auto* band = new CDragSelect();
        band->SetPressHit (m_hit.info);
        band->Begin (s, "Erase", nullptr);
        // This makes the plain selection band an eraser: kCmdClear is set as the command to follow
        // it.
        band->m_nextCmd = kCmdClear;
        return band;
    }
    // On a barline: the gap between two connected staves under the point breaks it.
    CLine* line = c.m_pLine;
    if (line == nullptr)
        return nullptr;
    // Holds the last visible staff passed, or -1 before the first. Hidden staves are skipped
    // without changing it, so with staff 1 hidden, staves 0 and 2 are tested as neighbours.
    int upper = -1;
    for (int i = 0; i < line->m_numStaves; ++i)
    {
        CStaff* st = line->GetStaff (i);
        CTrack* tr = s->GetTrack (i);
        if (st == nullptr || ! line->IsStaffVisible (i) || (tr != nullptr && tr->IsHiddenInScore()))
            continue;
        if (upper >= 0)
        {
            CStaff* above = line->GetStaff (upper);
            const CPage* page = line->GetPage();
            // The point must lie strictly between the upper staff's bottom line and the lower
            // one's top line: for 140 and 200, y from 141 to 199. The connection flag is read from
            // the upper staff of the pair.
            if ((above->m_flags & CStaff::kConnected) != 0 && e.y > above->GetBottomLineY (page, -1) && e.y < st->GetTopLineY (page, -1))
            {
                // The command takes its place from the current position, so the upper staff, which
                // carries the flag, is made current first.
                s->SetCurrent (upper, 0, c.m_bar, c.m_clock);
                gDocManager.DoCommand (kCmdBreakBarline, -1);
                return nullptr;
            }
        }
        upper = i;
    }
    return nullptr;
}

// Removes the staff under the cursor in the way its track type allows. A track with one staff is
// deleted whole, while one with two or three loses the second or third staff and stays. The first
// row of such a track is not erased, and just the cursor and the display are refreshed.
void CPagePane::EraseStaff()
{
    CScore* s = GetScore();
    // A copy and not a reference, as deleting the track or its staff can change the score's cursor
    // while these values are still needed.
    const TScoreCursor c = s->GetCursor();
    CTrack* t = c.m_pTrack;
    if (s->GetMainScore() != nullptr || t == nullptr)
        return;
    const int type = t->m_trackType, row = c.m_staffRow;
    if (type != CTrack::kTwoStaves && type != CTrack::kThreeStaves)
        gDocManager.DeleteTrackAt (c.m_track); // its only staff: the track goes
    else if (row == 1 || (type == CTrack::kThreeStaves && row == 2))
    {
        // the staff goes with what stands on it; one step undoes both
        if (CScoreTask* task = gDocManager.BeginTaskRange ("Erase", c.m_track, -1, c.m_track, -1); task != nullptr && task->SaveTracks())
        {
            task->SetUpdateAll (true);
            // The items go while the track still has the row they stand on; the change of staff
            // type comes after.
            s->DeleteStaffItems (c.m_track, row);
            // One staff fewer in both cases: two staves become one, which keeps the track's clefs,
            // and three become two, whichever of the lower rows was erased.
            if (type == CTrack::kTwoStaves)
                t->SetStaffType (0, t->GetClef(), t->GetTransposedClef(), true);
            else
                t->SetStaffType (CTrack::kTwoStaves, 0, 0, true);
            // The layout is made anew for the smaller track before Update shows it.
            s->Relayout (ProgramLayoutContext (s));
            task->Update();
            if (gTrackInfoPanel != nullptr)
                gTrackInfoPanel->Refresh();
        }
    }
    // The row just erased may no longer exist, so the cursor goes back to the track's first row
    // before the full repaint.
    TScoreCursor at = s->GetCursor();
    at.m_staffRow = 0;
    s->SetCursor (at);
    gDocManager.Repaint (true);
}

// The place pressed decides what the hand does: on a staff it drags the staff, just left of one it
// reorders the tracks, and elsewhere it sets the origin for dragging the view and returns no task.
CDragTask* CPagePane::MakeHandTask (const juce::MouseEvent& e)
{
    CScore* s = GetScore();
    const TScoreCursor& c = s->GetCursor();
    // Without a staff the rectangle is empty, so inside is false for every point. That is what
    // allows m_pStaff to be used below without another test.
    const TRect r = c.m_pStaff != nullptr ? c.m_pStaff->GetRect (c.m_pPage) : TRect { 0, 0, 0, 0 };
    const bool inside = e.x >= r.x && e.x < r.x + r.w && e.y >= r.y && e.y < r.y + r.h;
    if (inside)
    {
        // MakeSelectTask chooses by m_hoverKind, so 7 leads it to the staff drag. If HitTest then
        // finds nothing, the press ends up dragging the view instead.
        m_hoverKind = 7;
        const int pt[2] { e.x, e.y };
        int row = 0;
        if (gFlags[kFlagDragging] == 0 && c.m_pStaff->HitTest (c.m_pPage, pt, &row, &m_hit.info.kind))
        {
            m_bOverItem = true;
            gFlags[kFlagShift] = 0;
            TScoreCursor pc = c;
            // The staff is made the cursor's item as well, so the cursor agrees with the item
            // passed to MakeSelectTask.
            pc.m_pItem = c.m_pStaff;
            s->SetCursor (pc);
            return MakeSelectTask (e, c.m_pStaff);
        }
    }
    else if (c.m_pStaff != nullptr && e.x >= r.x - 100 && e.x < r.x && e.y >= r.y && e.y < r.y + r.h)
    {
        // near the staff's start the hand reorders the tracks
        TScoreCursor pc = c;
        // The strip for reordering is the 100 pixels left of the staff, within its height: for a
        // staff starting at x 250, presses from 150 to 249.
        pc.m_pPagePane = this;
        s->SetCursor (pc);
        auto task = std::make_unique<CMoveTrackTask>();
        task->SetPressHit (m_hit.info);
        if (! task->Begin (s, "Reorder Tracks", nullptr))
            return nullptr;
        task->SetUpdateAll (true);
        return task.release();
    }
    // The origin is given in the viewport's coordinates and not the pane's, because the pane
    // itself moves while the view is dragged.
    if (gScoreViewPort != nullptr)
        gScoreViewPort->SetDragOrigin (e.getEventRelativeTo (gScoreViewPort).getPosition());
    return nullptr;
}

namespace
{
// The rectangle (view pixels) a title text or a header was last drawn in, grown by 4 on every
// side; the dialog points at it. The page record is packed: the rectangle is copied out.
juce::Rectangle<int> DrawnRect (const void* packed, int dy)
{
    // The four values are read as x, y, width and height. The caller must pass a record that holds
    // at least four 32-bit integers.
    int32_t r[4];
    std::memcpy (r, packed, sizeof r);
    // A rectangle at 100, 50 of 200 by 30 with dy 10 comes out at 96, 56 and 208 by 38. Sizes are
    // held at 0 or more.
    return { r[0] - 4, r[1] + dy - 4, std::max (0, r[2] + 8), std::max (0, r[3] + 8) };
}

// Runs one title or header edit from start to undo step. The anchor is set before the dialog
// opens, as the dialog needs it. A cancel returns with the unique_ptr still owning the task, so
// nothing reaches the score.
template <typename Task>
void RunPageTextTask (CScore* s, const juce::String& name, int index, juce::Rectangle<int> anchor)
{
    auto task = std::make_unique<Task>();
    task->BeginCruise (s, name, 0, index);
    task->m_anchor = anchor;
    if (! task->DoDialog())
        return;
    task->Execute();
    task->Update();
    s->AddTask (task.release());
}
} // namespace

void CPagePane::EditPageText (int hoverKind, int index)
{
    CScore* s = GetScore();
    CPage* page = s != nullptr ? s->GetCursor().m_pPage : nullptr;
    // The index picks one of four entries in the names and in the page's rectangles, so anything
    // outside 0 to 3 has to stop here.
    if (page == nullptr || index < 0 || index > 3)
        return;
    // DrawnRect works in the pane's pixels; adding this origin moves its result to screen
    // coordinates.
    const juce::Point<int> origin = localPointToGlobal (juce::Point<int>());
    // A kind other than 9 is treated as a header or footer: indexes 0 and 1 are named as headers,
    // 2 and 3 as footers.
    if (hoverKind == 9)
    {
        static const char* const names[4] = { "Edit Title", "Edit Instructions", "Composer", "Copyright" };
        // the dialog clears the title downwards and the copyright upwards
        const int dy = index == 0 ? 10 : (index == 3 ? -10 : 0);
        RunPageTextTask<CEditTitleItemTask> (s, names[index], index, DrawnRect (page->m_titleRects[index], dy) + origin);
    }
    else
        RunPageTextTask<CEditHeaderTask> (s, index < 2 ? "Edit Header" : "Edit Footer", index,
                                          DrawnRect (page->m_headerFooterRects[index], 0) + origin);
}

// Opens the editor for what was double-clicked. True means the click is used up and MakeSelectTask
// starts no drag; false lets the press go on as a drag. Things that have no item, such as names
// and page texts, are handled before the null test on item.
bool CPagePane::EditOnDoubleClick (juce::Point<int> p, CScoreItem* item)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return false;
    const TScoreCursor& c = s->GetCursor();
    switch (m_hoverKind)
    {
        case 5:
        case 14:
            // a track name or the clef at a system's start: the track's inspector
            gDocManager.SetCurrentPosition (false, c.m_track, c.m_bar, c.m_staffRow);
            if (gMainView != nullptr)
                gMainView->ShowPanel (CMainView::kInspector, true);
            return true;
        case 6:
            EditGroupName (m_hit.info.part, localPointToGlobal (p));
            return true;
        default: break;
    }
    if (item == nullptr && (m_hoverKind == 9 || m_hoverKind == 10))
    {
        EditPageText (m_hoverKind, m_hit.info.kind);
        return true;
    }
    // An instrument name on the title page has no editor here, so a double click on it can still
    // become a drag.
    if (item == nullptr || m_hoverKind == 11)
        return false;
    // The excluded kinds mean that the measure, the lines over it, the key or the time signature
    // was hit although the cursor's item is a lyric. They go to the switch below.
    if (item->IsLyric() && m_hoverKind != 2 && m_hoverKind != 12 && m_hoverKind != 13 && m_hoverKind != 15)
    {
        // the syllable is typed again in place, in its verse
        TScoreCursor at = s->GetCursor();
        // BeginLyricEntry is given just the pane, so the syllable and its slot have to be in the
        // cursor before it starts.
        at.m_pItem = item;
        at.m_slot = static_cast<CBarItem*> (item)->m_slot;
        s->SetCursor (at);
        SelectTool (kLyricsToolSet);
        BeginLyricEntry (this);
        return true;
    }
    switch (m_hoverKind)
    {
        case 2:
            if (CBar* bar = c.m_pBar)
            {
                int at[2] = { p.x, p.y };
                // Kind 9 counts as a hit point only when the hit names no item or the measure
                // itself; other hits open the measure's own editor.
                if (m_hit.info.kind == 9 && (m_hit.info.item == nullptr || m_hit.info.item == bar))
                {
                    // a video hit point: its dialog opens just above the point's mark
                    const auto r = m_hit.info.rect;
                    // The middle of the mark, 12 pixels up from its bottom edge: a mark at 200, 40
                    // of 10 by 30 gives 205, 58 before the change to screen coordinates.
                    const auto screen = localPointToGlobal (juce::Point<int> (r.x + r.w / 2, r.y + r.h - 12));
                    at[0] = screen.x;
                    at[1] = screen.y;
                    RunEditHitPointDlg (m_hit.info.part, at);
                }
                else
                    EditBar (*bar, m_hit.info);
            }
            break;
        case 12: gDocManager.DoCommand (kCmdEditHollywoodLines, -1); break;
        case 13: gDocManager.DoMeasuresCommand (kCmdSetKeySignature, -1); break;
        case 15: gDocManager.DoMeasuresCommand (kCmdSetTimeSignature, -1); break;
        default: EditItem (*item, m_hit.info); break;
    }
    // An edit can change an item's size, so the rectangles of the selection are drawn again to
    // fit.
    if (CSelect* sel = s->GetSelection())
        sel->RedrawRects();
    return true;
}
