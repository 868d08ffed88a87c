// The page context menu of a right click: the clicked item's own menu, or the edit, measure,
// text and track commands at the clicked place.
#include "views/CPagePane.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CClipboard.h"
#include "tasks/CScoreTask.h"
#include "tasks/CSelect.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/PageViewGlobals.h"

namespace
{
enum EPageMenuId
{
    kSolo = 5, kMute = 6, kClearSoloMute = 7, kChooseInstrument = 8, kShowInstrument = 9, kShowInspector = 10,
    kDuplicateAbove = 11, kDuplicateBelow = 12, kHideStaff = 14, kShowHiddenStaves = 15,
    kLockStaff = 30, kAddChordRow = 31,
    kDoubleBarline = 42, kStartRepeat = 43, kEndRepeat = 44, kFinalBarline = 45,
    kChannelDefault = 100,
    kTextMeasure = 5000, kTextPage = 5003, kExpression = 5004, kDynamic = 5005
};

juce::String Dots (const char* label) { return TRANS (label) + "..."; }

// The cursor's voice, or -1 while the cursor shows all voices.
int MenuVoice (const TScoreCursor& c) { return c.m_bAllVoices != 0 ? -1 : c.m_voice; }

void AddTrackEntries (juce::PopupMenu& menu)
{
    menu.addItem (kSolo, TRANS ("Solo Track"));
    menu.addItem (kMute, TRANS ("Mute Track"));
    menu.addItem (kClearSoloMute, TRANS ("Clear Solo and Mute on all tracks"));
    // duplicating tracks, hiding staves and the playback channel need track insertion and the
    // staves' hidden rows, which do not exist yet
    menu.addItem (kDuplicateAbove, TRANS ("Duplicate Track Above"), false);
    menu.addItem (kDuplicateBelow, TRANS ("Duplicate Track Below"), false);
    juce::PopupMenu channels;
    channels.addItem (kChannelDefault, TRANS ("Default"), false);
    for (int ch = 1; ch <= 16; ++ch)
        channels.addItem (kChannelDefault + ch, TRANS ("Channel") + " " + juce::String (ch), false);
    menu.addSubMenu (TRANS ("Set Playback Channel"), channels, false);
    menu.addItem (kHideStaff, TRANS ("Hide Staff"), false);
    menu.addItem (kShowHiddenStaves, TRANS ("Show Hidden Staves"), false);
    menu.addItem (kShowInspector, TRANS ("Show Track's Inspector"));
    menu.addItem (kChooseInstrument, TRANS ("Choose Track's Instrument"), false);
    menu.addItem (kShowInstrument, TRANS ("Show Track's Instrument"), false);
}
} // namespace

juce::PopupMenu CPagePane::BuildPageMenu (bool trackEntriesOnly)
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    CScore* s = GetScore();
    if (s == nullptr)
        return menu;
    if (trackEntriesOnly)
    {
        AddTrackEntries (menu);
        return menu;
    }
    const TScoreCursor& c = s->GetCursor();
    CSelect* sel = s->GetSelection();
    const bool selected = sel != nullptr && ! sel->IsEmpty();

    juce::PopupMenu edit;
    edit.addItem (8464, TRANS ("Cut"), selected);
    edit.addItem (8465, TRANS ("Copy"), selected);
    edit.addItem (8467, TRANS ("Clear"), selected);
    edit.addItem (8466, TRANS ("Paste"), ! selected && gClipboard.HasData());
    edit.addSeparator();
    edit.addItem (8544, TRANS ("Make Symbol Visible"), selected);
    edit.addItem (8545, TRANS ("Make Symbol Invisible"), selected);
    edit.addItem (8546, Dots ("Set Symbol Color"), selected);
    edit.addItem (8562, Dots ("Set Symbol Playback Time"), selected);
    menu.addSubMenu (TRANS ("Edit"), edit);

    juce::PopupMenu measure;
    measure.addItem (9248, Dots ("Key Signature"));
    measure.addItem (9249, Dots ("Time Signature"));
    measure.addItem (9250, Dots ("Tempo"));
    measure.addSeparator();
    measure.addItem (9217, TRANS ("Insert Before Current Measure"));
    measure.addItem (9218, TRANS ("Insert After Current Measure"));
    measure.addItem (9219, Dots ("Delete Measure(s)"));
    measure.addSeparator();
    measure.addItem (kDoubleBarline, TRANS ("Double Barline"));
    measure.addItem (kStartRepeat, TRANS ("Start Repeat"));
    measure.addItem (kEndRepeat, TRANS ("End Repeat"));
    measure.addItem (kFinalBarline, TRANS ("Final Barline"));
    measure.addSeparator();
    measure.addItem (9238, TRANS ("Lock Measure(s)"));
    measure.addItem (9239, TRANS ("Unlock Measure(s)"));
    measure.addItem (kLockStaff, TRANS ("Lock Staff"), true, c.m_pStaff != nullptr && c.m_pStaff->IsLocked());
    menu.addSubMenu (TRANS ("Measure"), measure);

    // text and dynamic entry from the page come with the page's text entry and the dynamic
    // chooser
    juce::PopupMenu text;
    text.addItem (kTextPage, Dots ("Page"), false);
    text.addItem (kTextMeasure, Dots ("Measure"), false);
    text.addItem (kTextMeasure + 1, Dots ("System"), false);
    text.addItem (kTextMeasure + 2, Dots ("Rehearsal"), false);
    menu.addSubMenu (TRANS ("Text"), text);
    menu.addItem (kDynamic, Dots ("Dynamic"), false);
    menu.addItem (kExpression, Dots ("Expression"));

    menu.addSeparator();
    if (gToolPanelPage == 2 && c.m_pStaff != nullptr && c.m_pStaff->m_numChordRows <= 3)
        menu.addItem (kAddChordRow, TRANS ("Add Chord Row"));
    menu.addSeparator();
    // the articulation rows (1000 + n, 2000 + n) come from the instrument definitions
    AddTrackEntries (menu);
    return menu;
}

void CPagePane::ShowPageMenu (const juce::MouseEvent& e)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    TScoreCursor c = s->GetCursor();
    CStaff* st = c.m_pStaff;
    // Left of the staff: the name column's own menu (track and group names), not built yet.
    if (st != nullptr && e.x < st->GetLeft() + s->ScaleToScreen (20))
        return;
    const bool running = gFlags[kFlagSeqRunning] != 0;
    CScoreItem* item = c.m_pItem;
    if (! running && item != nullptr && (item->IsBarAttached() || item->IsPageText()))
    {
        CSelect* sel = s->GetSelection();
        if (sel != nullptr && sel->IsEmpty() && item->IsBarAttached())
        {
            sel->AddItem (item, CSelect::kAllParts, c.m_pTrkBar, true);
            repaint();
        }
        gDocManager.ShowItemMenu (c);
        return;
    }
    m_hoverKind = 0;
    int result = 0;
    const bool onStaff = st != nullptr && e.y >= st->GetTopLineY (c.m_staffRow) && e.y <= st->GetBottomLineY (c.m_staffRow);
    if (! running || onStaff)
    {
        const juce::PopupMenu menu = BuildPageMenu (running);
        gCanCloseWindow = false; // the window's close button waits for the menu
        result = CModalSeam::PopupMenu (menu);
        gCanCloseWindow = true;
    }
    c = s->GetCursor();
    if (c.m_pTrkBar != nullptr)
        c.m_pTrkBar->LinkChain();
    DoPageMenuResult (result, e.getPosition());
}

void CPagePane::DoPageMenuResult (int result, juce::Point<int> p)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    TScoreCursor c = s->GetCursor();
    const int voice = MenuVoice (c);
    switch (result)
    {
        case 0:
            gDocManager.DeselectAll();
            if (c.m_pTrkBar != nullptr)
                c.m_pTrkBar->LinkChain();
            gStaff = c.m_pStaff;
            return;
        case 8464: case 8465: case 8466: case 8467: case 8544: case 8545: case 8546: case 8562:
        case 9238: case 9239:
            gDocManager.DoCommand (result, -1);
            return;
        case 9217: case 9218: case 9219: case 9248: case 9249: case 9250:
            gDocManager.DoCommand (result, 0);
            return;
        case kDoubleBarline: gDocManager.DoCommand (13346, -1); return;
        case kFinalBarline: gDocManager.DoCommand (13347, -1); return;
        case kStartRepeat:
        case kEndRepeat:
            c.m_slot = result == kStartRepeat ? 0 : 1023;
            s->SetCursor (c);
            gDocManager.DoCommand (13348, -1);
            return;
        case kLockStaff:
            if (CScoreTask* task = gDocManager.BeginTask ("Lock Staff"))
            {
                task->SaveAll();
                task->SetUpdateAll (true);
                if (CStaff* st = s->GetCursor().m_pStaff)
                    st->m_flags ^= CStaff::kLocked;
                task->Update();
            }
            return;
        case kAddChordRow:
            if (CScoreTask* task = gDocManager.BeginTask ("Add Chord Row"))
            {
                task->SaveLines();
                if (CStaff* st = s->GetCursor().m_pStaff)
                    st->m_numChordRows = std::min (st->m_numChordRows + 1, 4);
                repaint();
            }
            return;
        case kSolo:
        case kMute:
            if (CTrack* t = c.m_pTrack)
            {
                if (result == kSolo)
                    gDocManager.SetTrackSolo (c.m_track, voice, ! t->IsSoloed (voice), false, s);
                else
                    gDocManager.SetTrackMute (c.m_track, voice, ! t->IsMuted (voice), false, s);
            }
            return;
        case kClearSoloMute:
            gDocManager.SetTrackSolo (c.m_track, -1, false, true, s);
            gDocManager.SetTrackMute (c.m_track, -1, false, true, s);
            return;
        case kExpression:
        {
            // the pencil's Shift-click expression at the click, the tool state put back after
            const int mode = gCursorMode, page = gToolPanelPage, tool = gTool;
            const uint8_t shift = gFlags[kFlagShift];
            gCursorMode = 1;
            gToolPanelPage = 1;
            gTool = 4;
            gFlags[kFlagShift] = 1;
            InsertExpression (p);
            gFlags[kFlagShift] = shift;
            gCursorMode = mode;
            gToolPanelPage = page;
            gTool = tool;
            return;
        }
        case kShowInspector:
            if (gMainView != nullptr)
                gMainView->ShowPanel (CMainView::kInspector, true);
            return;
        default: return;
    }
}
