// Cursor tools, the tool, insert, view, voice and part menus, the menu callback and the
// view commands of the transport bar.
#include "views/CTransport.h"
#include "app/CommandIds.h"
#include "panels/layout/CPartsPanel.h"
#include "panels/CToolPanel.h"
#include "views/linear/CGraphicInfo.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CSelect.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/CTimePane.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"
#include "commands/ProgramLayoutContext.h"

namespace
{
// The position in this table is the offset from kCmdZoomFirst, both in the view menu and in
// DoViewCommand: offset 6 is 100%. Adding or moving an entry also affects the menu's loop of 15
// and the command range.
const int kZoomTable[15] = { 10, 25, 50, 65, 75, 85, 100, 125, 150, 200, 250, 300, 400, 500, 800 };

// A target that is not on screen gives the menu no place to open, so it is then left out and the
// default options apply.
int ShowMenu (juce::PopupMenu& menu, juce::Component* target)
{
    auto options = juce::PopupMenu::Options();
    if (target != nullptr && target->isShowing())
        options = options.withTargetComponent (target);
    return CModalSeam::PopupMenu (menu, options);
}

// Stores the fit type without zooming. Commands that set a zoom of their own pass 0 first.
void SetFitMode (int fit)
{
    if (gActiveScore != nullptr)
        gActiveScore->m_viewFitType = (int16_t) fit;
}
} // namespace

// Makes a tool current and brings everything that shows it into line: the three tool buttons, the
// pencil's colour, the tool panel, the graphic view and the mouse pointer. The outgoing mode is
// saved first, which is what lets DoCommand switch back to it.
void CTransport::SetCursorMode (int mode, int insertKind)
{
    gPrevCursorMode = gCursorMode;
    gCursorMode = mode;
    // Modes 1 and 2 have buttons of their own, pencil and eraser. All the others share the select
    // button, so exactly one of the three is lit.
    m_selectBtn.setToggleState (mode != 1 && mode != 2, juce::dontSendNotification);
    m_eraserBtn.setToggleState (mode == 2, juce::dontSendNotification);
    m_pencilBtn.setToggleState (mode == 1, juce::dontSendNotification);
    // Has to come before the assignment below, since it compares the new kind with the old one.
    if (insertKind != gInsertController && gScoreView != nullptr)
        gScoreView->repaint();
    // The eraser leaves the insert kind and the pencil's colour as they are. Every other mode
    // takes over insertKind, where -1 stands for symbols and 0 to 127 for a controller.
    if (mode != 2)
    {
        gInsertController = insertKind;
        RecolourPencil();
    }
    // the pencil on the Text, Chords or Lyrics page writes that page's kind; other tools take
    // the palette's tool again
    if (gToolPanel != nullptr)
        gToolPanel->RefreshToolSet();
    if (gGraphicInfo != nullptr)
        gGraphicInfo->SyncToolMode();
    // the pointer resting on a page takes the new tool's shape now, not at its next move
    gDocManager.RepaintPageAtMouse();
}

void CTransport::SelectToolSet (int toolSet, bool openPanel)
{
    SetCursorMode (1, -1);
    if (openPanel && gMainView != nullptr)
        gMainView->ShowPanel (2, true);
    // Assigned last, so the requested set holds whatever the cursor change and the opening panel
    // did to gToolSet.
    gToolSet = toolSet;
}

void CTransport::ShowToolMenu()
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    // The ids 1 to 4 follow the menu's order, not the mode numbers; TransportMenuCallback
    // translates them with its own table. Reordering the items means changing that table too.
    menu.addItem (1, TRANS ("Select Tool (Esc)"), true, gCursorMode == kSelectTool);
    menu.addItem (2, TRANS ("Hand Tool (H)"), true, gCursorMode == kHandTool);
    menu.addItem (3, TRANS ("Scale Tool"), true, gCursorMode == kScaleTool);
    menu.addItem (4, TRANS ("Zoom Tool (Z)"), true, gCursorMode == kZoomTool);
    TransportMenuCallback (ShowMenu (menu, &m_selectBtn), this, 2);
}

void CTransport::ShowInsertMenu()
{
    juce::PopupMenu menu, controllers;
    InitPopupMenu (&menu);
    InitPopupMenu (&controllers);
    menu.addItem (1, TRANS ("Insert Symbols"), true, gInsertController == -1);
    menu.addItem (2, TRANS ("Insert Volume"), true, gInsertController == 7);
    menu.addItem (3, TRANS ("Insert Expression"), true, gInsertController == 11);
    // Controller ids start at 128 to stay clear of items 1 to 3: controller 7 has id 135, and 135
    // - 128 gives 7 back. Controllers that JUCE has no name for show their number alone.
    for (int n = 0; n < 128; ++n)
        controllers.addItem (128 + n, juce::String (n) + ": " + juce::String (juce::MidiMessage::getControllerName (n)), true, gInsertController == n);
    menu.addSubMenu (TRANS ("Insert Controller"), controllers);
    TransportMenuCallback (ShowMenu (menu, &m_pencilBtn), this, 3);
}

void CTransport::ShowPartsMenu()
{
    // With a single track there are no parts to choose from, so no menu opens.
    if (gActiveScore == nullptr || gMainScore == nullptr || gMainScore->GetNumTracks() == 1)
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (1, TRANS ("Master Score"), true, gMainScore->m_curPart == -1);
    menu.addSeparator();
    if (gMainScore->m_pParts != nullptr)
        for (int n = 0; n < (int) gMainScore->m_pParts->size(); ++n)
            menu.addItem (n + 2, juce::String ((*gMainScore->m_pParts)[(size_t) n].m_name), true, gMainScore->m_curPart == n);
    const int r = ShowMenu (menu, &m_partsMenu);
    if (r > 0)
        ShowPartRow (r - 1);
}

// Row 0 is the master score, row n + 1 part n (the rows of the parts table).
void CTransport::ShowPartRow (int row)
{
    if (gMainScore == nullptr || row < 0)
        return;
    // With the parts panel open, the switch is made by selecting the part in its table, which
    // keeps the table and the score together. Without it the main score is told directly, with -1
    // for the master score.
    if (gPartsPanel != nullptr)
    {
        // the parts table's row of the part: its first instrument entry
        const int tableRow = row == 0 ? 0 : CPartsPanel::GetPartRow (row - 1);
        gPartsPanel->ResizePartsTable (false);
        // A negative row means that the table has no entry for the part; the selection then stays
        // where it is.
        if (tableRow >= 0)
            gPartsPanel->SelectPartRow (tableRow);
    }
    else
        gMainScore->ShowPart (ProgramLayoutContext (gMainScore), row == 0 ? -1 : row - 1, false);
    UpdatePartsButton();
    // A score that has a main score is itself a part. The light is read from the score now shown,
    // not from the requested row, so it is also right when the switch did not happen.
    m_partsViewBtn.setToggleState (gActiveScore != nullptr && gActiveScore->GetMainScore() != nullptr,
                                   juce::dontSendNotification);
}

void CTransport::TogglePartsView()
{
    if (gActiveScore == nullptr || gMainScore == nullptr)
        return;
    // Going back to the master score works from any part. Going the other way needs at least two
    // parts and a cursor track that belongs to one of them.
    if (gActiveScore->GetMainScore() != nullptr)
        ShowPartRow (0);
    else if (gMainScore->GetNumParts() >= 2)
    {
        const CTrack* t = gMainScore->GetTrack (-1);
        const int part = t != nullptr ? gMainScore->FindPartOfTrack (t->m_number) : -1;
        if (part >= 0)
            ShowPartRow (part + 1);
    }
    // Set on every path, also when no part was found, so the light matches the shown score even if
    // nothing changed.
    m_partsViewBtn.setToggleState (gActiveScore != nullptr && gActiveScore->GetMainScore() != nullptr,
                                   juce::dontSendNotification);
}

void CTransport::ShowViewMenu()
{
    if (gActiveScore == nullptr)
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    // Scroll mode offers only the way back to page view, the zoom steps and the percentages. The
    // page arrangements and fit commands are left out because they apply to pages.
    const bool scroll = gActiveScore->IsScrollMode();
    const auto command = [&] (int id, const char* text)
    {
        AddCommandItem (menu, id, TRANS (text));
    };
    if (scroll)
        menu.addItem (kCmdPageViewMode, TRANS ("Page View"), gMainView != nullptr && gMainView->IsPageViewShown());
    else
    {
        command (kCmdLinearViewMode, "Linear View");
        command (kCmdHorizontalPages, "Horizontal Pages");
        command (kCmdVerticalPages, "Vertical Pages");
    }
    menu.addSeparator();
    command (kCmdZoomIn, "Zoom In");
    command (kCmdZoomOut, "Zoom Out");
    if (! scroll)
    {
        command (kCmdFitPageWidth, "Fit Page Width");
        command (kCmdFitPageHeight, "Fit Page Height");
        command (kCmdFitView, "Fit in View");
    }
    menu.addSeparator();
    for (int i = 0; i < 15; ++i)
    {
        const juce::String text = juce::String (kZoomTable[i]) + "%";
        AddCommandItem (menu, kCmdZoomFirst + i, text);
    }
    // The view and voice items use command ids as their item ids, so kind 0 can hand the result
    // straight to DoViewCommand.
    TransportMenuCallback (ShowMenu (menu, &m_viewMenu), this, 0);
}

void CTransport::ShowVoiceMenu()
{
    if (gActiveScore == nullptr)
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (kCmdAllVoices, TRANS ("All Voices"), true, gActiveScore->GetCursor().m_bAllVoices != 0);
    for (int v = 1; v <= 8; ++v)
    {
        const juce::String text = TRANS ("Voice") + " " + juce::String (v);
        // Voice v is the command v places after kCmdAllVoices, so the eight ids have to follow it
        // without a gap.
        AddCommandItem (menu, kCmdAllVoices + v, text);
    }
    TransportMenuCallback (ShowMenu (menu, &m_voiceMenu), this, 0);
}

// Turns item ids back into settings, so each case mirrors the menu that built them. The component
// is not used; the bar is taken from gTransport, and the record and play modes can be set without
// one.
void TransportMenuCallback (int result, juce::Component*, int kind)
{
    if (result == 0 || kind > 6)
        return;
    CTransport* bar = gTransport;
    switch (kind)
    {
        case 0: CTransport::DoViewCommand (result); break;
        case 2:
            if (bar != nullptr && result >= 1 && result <= 4)
            {
                static const int kModes[4] = { 0, 4, 3, 5 };
                bar->SetCursorMode (kModes[result - 1], -1);
            }
            break;
        case 3:
            if (result == 1)
                gInsertController = -1;
            else if (result == 2)
                gInsertController = 7;
            else if (result == 3)
                gInsertController = 11;
            else if (result >= 128)
                gInsertController = result - 128;
            // The kind is already stored when SetCursorMode compares it, so that method sees no
            // change and skips its own repaint. This call does the redrawing instead.
            if (gMainView != nullptr)
                gMainView->repaint();
            if (bar != nullptr)
                bar->SetCursorMode (1, gInsertController);
            break;
        case 4:
            if (result >= 1 && result <= 3)
            {
                gPrefs.m_filterType = result - 1;
                // The two filtered modes also switch on the first record filter. Record All leaves
                // that entry as it was.
                if (result > 1)
                    gPrefs.m_recordFilter[0] = 1;
            }
            else if (result == 4)
                gFlags[kFlagRecordBothHands] = gFlags[kFlagRecordBothHands] != 0 ? 0 : 1;
            break;
        case 5:
            // The range test keeps the value between 0 and 2 before it is narrowed to a byte.
            if (gMainScore != nullptr && result >= 1 && result <= 3)
                gMainScore->m_playStyle = (uint8_t) (result - 1);
            break;
        case 6:
            if (bar != nullptr && bar->GetTimePane() != nullptr)
                bar->GetTimePane()->MenuResult (result);
            break;
        default: break;
    }
}

void CTransport::StepZoom (bool in)
{
    if (gActiveScore == nullptr)
        return;
    if (gMainView != nullptr && ! gMainView->IsPageViewShown())
        return; // the linear views zoom themselves once they exist
    const int z = gDocManager.GetZoom();
    // Steps to a multiple of 5: zooming in from 100 gives 105, and from 103 also 105, since 108 /
    // 5 is 21 in whole numbers. Zooming out from 100 gives 95.
    const int next = in ? ((z + 5) / 5) * 5 : ((z - 5) / 5) * 5;
    // A step that would leave 5 to 800 is dropped, not clamped: 805 from 800 and 0 from 5 change
    // nothing.
    if (in ? next <= 800 : next >= 5)
        gDocManager.SetZoom (next, false);
}

void CTransport::DoViewCommand (int id)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    if (id == kCmdPageViewMode || id == kCmdLinearViewMode)
        score->SetScrollMode (ProgramLayoutContext (score), id == kCmdLinearViewMode, true);
    else if (id == kCmdZoomIn || id == kCmdZoomOut)
    {
        // The fit mode is cleared here because StepZoom leaves it alone for its other callers.
        SetFitMode (0);
        StepZoom (id == kCmdZoomIn);
    }
    else if (id == kCmdHorizontalPages || id == kCmdVerticalPages)
    {
        // The view type is the distance from kCmdHorizontalPages, so horizontal is 0 and the order
        // of the two ids matters.
        score->m_viewType = (int16_t) (id - kCmdHorizontalPages);
        SetFitMode (0);
        if (gMainView != nullptr)
            gMainView->SetZoom (score->GetZoom());
    }
    else if (id >= kCmdFitPageWidth && id <= kCmdFitView)
    {
        // The fit type is the distance from kCmdVerticalPages, which keeps it above the 0 that
        // means no fit. No zoom is worked out here; the main view is asked to lay itself out
        // again.
        SetFitMode (id - kCmdVerticalPages);
        if (gMainView != nullptr)
            gMainView->resized();
    }
    else if (id >= kCmdAllVoices && id <= kCmdViewVoiceLast)
    {
        // the keys choose the entry voice, as the voice menu beside them says; the Notes menu's
        // Voice commands move a selection
        gDocManager.DeselectAll();
        // Copied after DeselectAll, changed and written back whole, so the cursor's position and
        // other fields are kept.
        TScoreCursor c = score->GetCursor();
        c.m_bAllVoices = id == kCmdAllVoices ? 1 : 0;
        // With all voices on, the voice number is set to 0 and m_bAllVoices carries the choice.
        c.m_voice = id == kCmdAllVoices ? 0 : id - kCmdViewVoiceFirst;
        score->SetCursor (c);
        gDocManager.Repaint (true);
    }
    else if (id >= kCmdZoomFirst && id <= kCmdZoomLast)
    {
        SetFitMode (0);
        gDocManager.SetZoom (kZoomTable[id - kCmdZoomFirst], false);
    }
    else
        return;
    if (gTransport != nullptr)
    {
        // Reached only when a command was carried out; an unknown id has already returned. Both
        // menu buttons are redrawn whichever group the command came from.
        gTransport->m_viewMenu.repaint();
        gTransport->m_voiceMenu.repaint();
    }
}
