/*
 * Draws a ruler grid and turns mouse events on a page without systems into selecting, dragging,
 * editing and erasing. A press stores the item under the pointer in m_pPressed and its hit data in
 * m_hit.info; the drag and release handlers read both. The first drag event makes a CDragTask,
 * which waits in the view's m_pDragTask until the release hands it to the score or deletes it.
 * Without a drag, the release opens the menu, erases, selects or runs the pencil tool.
 */
#include "views/CBlankPagePane.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "commands/ItemTables.h"
#include "app/CommandIds.h"
#include <cmath>
#include <cstring>
#include <memory>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "dialogs/CTextEditDlg.h"
#include "drawing/CArtist.h"
#include "items/CGuitarFrame.h"
#include "items/CText.h"
#include "panels/CChordPanel.h"
#include "platform/CModalSeam.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "tasks/CDragTask.h"
#include "views/CScoreView.h"
#include "tasks/CEditTextTask.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "views/PageViewGlobals.h"
#include "commands/CommandHit.h"

void DrawPageGrid (juce::Graphics& g, int w, int h)
{
    CScore* s = gActiveScore;
    if (s == nullptr || w <= 0 || h <= 0)
        return;
    const bool cm = s->m_numberSystem == 1;
    const float unit = cm ? 472.44f : 1200.0f;
    const float step = s->PageToScreen (s->ToLayoutUnitsF (unit)) * (cm ? 0.25f : 0.125f);
    const int major = cm ? 4 : 8;
    // Lines half a pixel apart or less would merge into a solid tone; the test also keeps the
    // divisions by step below valid.
    if (step <= 0.5f)
        return;
    const juce::Colour minorColour (0xFFD3D3D3u), majorColour (0xFFB0B0B0u);
    const auto clip = g.getClipBounds();
    auto line = [&] (int k, bool horizontal) {
        const int at = (int) ((float) k * step);
        g.setColour (k > 0 && k % major == 0 ? majorColour : minorColour);
        if (horizontal)
            g.drawHorizontalLine (at, 0.0f, (float) w);
        else
            g.drawVerticalLine (at, 0.0f, (float) h);
    };
    // only the lines inside the clip
    const int kx0 = std::max (0, (int) std::floor ((float) clip.getX() / step));
    // With step 12.5 and a clip from x 30 to 80, kx0 is 2 (x 25) and kx1 is 7 (x 87), so rounding
    // loses no line at the clip's edges.
    const int kx1 = (int) std::ceil ((float) std::min (w, clip.getRight()) / step);
    for (int k = kx0; k <= kx1 && (float) k * step < (float) w; ++k)
        line (k, false);
    const int ky0 = std::max (0, (int) std::floor ((float) clip.getY() / step));
    const int ky1 = (int) std::ceil ((float) std::min (h, clip.getBottom()) / step);
    for (int k = ky0; k <= ky1 && (float) k * step < (float) h; ++k)
        line (k, true);
}

// Where items overlap, the lowest index wins. Each call works on m_hit.info, which the press, drag
// and release handlers pass on afterwards.
CScoreItem* CBlankPagePane::FindPageItemAt (juce::Point<int> p)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return nullptr;
    gArtist->SetGraphics (GetMeasureGraphics());
    CPage* page = s->GetPage (m_page);
    if (page == nullptr)
        return nullptr;
    const TItemPlace at = ProgramPlace (*page, gArtist);
    for (int i = 0; i < s->GetNumPageItems(); ++i)
    {
        CScoreItem* item = s->GetPageItem (i);
        if (item != nullptr && ! item->IsDeleted() && item->IsOnPage (m_page) && item->PtInItem (at, { p.x, p.y }, m_hit.info))
            return item;
    }
    return nullptr;
}

void CBlankPagePane::mouseMove (const juce::MouseEvent& e)
{
    if (gCursorMode == kEraser)
        SetCursor (this, kCursorEraser);
    else if (FindPageItemAt (e.getPosition()) != nullptr)
        SetCursor (this, kCursorDrag);
    else
        SetCursor (this, gCursorMode == kSelectTool ? kCursorArrow : kCursorCross);
}

void CBlankPagePane::mouseEnter (const juce::MouseEvent&)
{
    if (gCursorMode == kPencil && gToolPanelPage == kTextPage)
        SetCursor (this, kCursorCross);
    else
        SetCursor (this, gCursorMode == kEraser ? kCursorEraser : kCursorArrow);
}

void CBlankPagePane::mouseExit (const juce::MouseEvent&) { SetCursor (this, kCursorArrow); }

void CBlankPagePane::mouseDown (const juce::MouseEvent& e)
{
    CScore* s = GetScore();
    // A second button pressed while the first is down is ignored until mouseUp clears
    // m_bMouseDown.
    if (s == nullptr || ! m_bPainted || m_bMouseDown)
        return;
    SaveModifierKeys (e.mods);
    m_bMouseDown = true;
    GetView()->m_pDragTask = nullptr;
    TScoreCursor c = s->GetCursor();
    c.m_pPagePane = this;
    c.m_page = m_page;
    c.m_pPage = s->GetPage (m_page);
    c.m_pItem = nullptr;
    s->FindStaffAt ({ e.x, e.y }, &c);
    // FindStaffAt gets the cursor by pointer, so the page fields are set again to be sure they
    // name this pane's page.
    c.m_page = m_page;
    c.m_pPage = s->GetPage (m_page);
    m_pPressed = FindPageItemAt (e.getPosition());
    c.m_pItem = m_pPressed;
    s->SetCursor (c);
    if (m_pPressed != nullptr && gCursorMode != kEraser)
    {
        gClickCount = e.getNumberOfClicks();
        if (gClickCount == 2)
        {
            gDocManager.DeselectAll();
            EditItem (*m_pPressed, m_hit.info);
            // Cleared so that further drag events of this double click find nothing to drag and
            // the release doesn't select the item.
            m_pPressed = nullptr;
            return;
        }
        // With Shift or Command the old selection stays, and mouseUp adds the pressed item to it.
        if (e.mods.isShiftDown() || e.mods.isCommandDown())
            return;
    }
    gDocManager.DeselectAll();
}

void CBlankPagePane::mouseDrag (const juce::MouseEvent& e)
{
    CScore* s = GetScore();
    if (s == nullptr || gCursorMode == kEraser || m_pPressed == nullptr || e.mods.isRightButtonDown())
        return;
    CScoreView& view = *GetView();
    if (view.m_pDragTask != nullptr)
    {
        view.m_pDragTask->MouseDrag ({ e.x, e.y });
        return;
    }
    // the first drag event starts the drag, from where the pointer is now
    gFlags[kFlagDragging] = 1;
    auto task = std::make_unique<CDragTask>();
    task->SetPressHit (m_hit.info);
    if (CSelect* sel = s->GetSelection())
        sel->AddItem (m_pPressed, -32767, nullptr, nullptr);
    // When Begin refuses, the unique_ptr frees the task and m_pDragTask stays null, so the next
    // drag event tries again.
    if (! task->Begin (s, "Drag Symbol", m_pPressed))
        return;
    task->SetUpdatePage (true);
    // From here the view's raw pointer holds the task, and mouseUp must take it back.
    view.m_pDragTask = task.release();
    view.m_pDragTask->MouseDown ({ e.x, e.y });
    // JUCE now repeats mouseDrag about every 100 ms while the button is held, even if the pointer
    // rests.
    beginDragAutoRepeat (100);
}

void CBlankPagePane::mouseUp (const juce::MouseEvent& e)
{
    // Reset ahead of the early returns; otherwise a release without a score would block later
    // presses.
    m_bMouseDown = false;
    gFlags[kFlagDragging] = 0;
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    if (CDragTask* task = GetView()->m_pDragTask)
    {
        GetView()->m_pDragTask = nullptr;
        m_pPressed = nullptr;
        try
        {
            task->MouseUp ({ e.x, e.y });
        }
        catch (...)
        {
            // A drag that throws while it finishes is rolled back and isn't added to the score's
            // tasks.
            task->UndoRedo();
            delete task;
            return;
        }
        if (task->IsUndoable())
            s->AddTask (task);
        else
            delete task;
        repaint();
        return;
    }
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
    {
        if (gFlags[kFlagSeqRunning] == 0)
            ShowBlankPageMenu (e);
        return;
    }
    if (gCursorMode == kEraser)
    {
        if (m_pPressed != nullptr)
        {
            THitInfo hit = m_hit.info;
            hit.item = m_pPressed;
            // The member is dropped before the command deletes the item, so it can't be left
            // pointing at it.
            m_pPressed = nullptr;
            DoCommandOnHit (kCmdDeleteItems, -1, hit);
        }
        return;
    }
    if (m_pPressed != nullptr)
    {
        gArtist->SetGraphics (GetMeasureGraphics());
        if (CSelect* sel = s->GetSelection())
            sel->AddItem (m_pPressed, 0, nullptr, gArtist);
        m_pPressed = nullptr;
        repaint();
        return;
    }
    if (gCursorMode != kPencil)
        return;
    if (gToolPanelPage == kTextPage)
        EditText (e.getPosition(), nullptr);
    else if (gToolPanelPage == kSymbolsPage && gToolSet == kGraphicsPalette && gTool == 11)
        gDocManager.LoadImage (true);
    else if (gToolPanelPage == kChordsPage && gChordPanel != nullptr)
        PlaceChordSymbol (gChordPanel->GetFrame(), e.getPosition());
}

// Relies on mouseUp having checked the score. A menu closed without a choice gives 0 and begins no
// task.
void CBlankPagePane::ShowBlankPageMenu (const juce::MouseEvent& e)
{
    CScore* s = GetScore();
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (1, TRANS ("Add Title and Composer"));
    menu.addItem (2, TRANS ("Add Instrumentation"));
    const auto screen = localPointToGlobal (e.getPosition());
    const int chosen = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }));
    if (chosen != 1 && chosen != 2)
        return;
    CScoreTask* task = gDocManager.BeginTask ("Add Parts Names");
    if (task == nullptr)
        return;
    task->SetUpdatePage (true);
    task->SavePageItems();
    s->AddBlankPageTexts (m_page, chosen == 2);
    task->Update();
    repaint();
}

void CBlankPagePane::PlaceChordSymbol (const CGuitarFrame& frame, juce::Point<int> p)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    const int h = getHeight();
    // Rounds y to the nearest twentieth of the height: with h 800, y 130 becomes 149 and then 120,
    // while 141 becomes 160 and stays. Under 20 pixels the modulo would divide by zero.
    if (h / 20 > 0)
    {
        p.y = p.y + h / 40 - 1;
        p.y -= p.y % (h / 20);
    }
    TScoreCursor c = s->GetCursor();
    c.m_pPagePane = this;
    c.m_page = m_page;
    c.m_pPage = s->GetPage (m_page);
    s->FindStaffAt ({ p.x, p.y }, &c);
    // page units, to the nearest multiple of 300 (halfway rounds down)
    const float one = s->PageToScreen (1600.0f) / 1600.0f;
    // floor also rounds negative positions down, unlike integer division: 450 gives 300, 451 gives
    // 600 and -100 gives 0.
    auto snap = [] (int v) {
        const int below = (int) std::floor ((double) v / 300.0) * 300;
        return v - below > 150 ? below + 300 : below;
    };
    // At 0.2 pixels per page unit, p.x 100 is 500 units and snaps to 600.
    const int x = snap (one > 0.0f ? (int) ((float) p.x / one) : 0);
    const int y = snap (one > 0.0f ? (int) ((float) p.y / one) : 0);
    c.m_pagePos = { x, y };
    s->SetCursor (c);
    InsertPageChordSymbol (s, frame, x, y, false);
}

// A null item starts a new text. The result is null on each path, since the dialog finishes the
// edit and leaves no drag to carry on.
CDragTask* CBlankPagePane::EditText (juce::Point<int> p, CScoreItem* item)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return nullptr;
    auto task = std::make_unique<CEditTextTask>();
    if (! task->Begin (s, "Edit Text"))
        return nullptr;
    TRect r { p.x, p.y - 10, 20, 20 };
    if (CPage* page = s->GetPage (m_page); item != nullptr && page != nullptr)
        r = item->GetRect (ProgramPlace (*page, gArtist));
    // The anchor is in screen coordinates, so the pane's screen origin is added.
    task->m_anchor = juce::Rectangle<int> (r.x, r.y, r.w, r.h) + localPointToGlobal (juce::Point<int>());
    const int32_t tool = gTool;
    // Set to 3 only while the dialog runs; the old tool comes back whether or not the text was
    // accepted.
    gTool = 3;
    CText* text = item != nullptr && item->IsText() ? static_cast<CText*> (item) : nullptr;
    if (RunTextEditDlg (task.get(), text, p))
        s->AddTask (task.release());
    gTool = tool;
    repaint();
    return nullptr;
}
