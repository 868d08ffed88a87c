#include "views/ChordEntry.h"
#include "commands/ProgramLayoutContext.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <cstdlib>
#include "commands/CDocManager.h"
#include "controls/MakeSnapshotTask.h"
#include "items/CGuitarFrame.h"
#include "items/CTextJumper.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordNameLookup.h"
#include "panels/CChordPanel.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTextInputBox.h"
#include "views/MainViewHooks.h"
#include "views/PageViewGlobals.h"

namespace
{
constexpr TItemSV kFirstStaff { 0, -1 }; // chord symbols stand on a track's first staff, any voice

void ShowOnChordPage (const CGuitarFrame& frame)
{
    if (gToolPanelPage == kChordsPage && gChordPanel != nullptr)
        gChordPanel->ShowFrame (frame);
}

// Clocks of the interval chosen on the Chords page (-1 none).
int IntervalClocks()
{
    if (gChordInterval < 0)
        return -1;
    const int clocks = 3840 >> std::clamp (gChordInterval & 7, 0, 7);
    return (gChordInterval & 8) != 0 ? clocks * 3 / 2 : clocks;
}

// The live note or rest of any stream whose head lies under the slot's x on the page (from half
// a staff space left of its slot to a notehead's width right of it, the nearest head's middle
// first); null when none. In a narrow measure a head spans many slots.
CBarItem* NoteOrRestUnder (CTrkBar& tb, CBar& bar, CStaff& st, int slot)
{
    const float space = st.GetSpaceSize (tb.m_pScore, 0);
    const int x = bar.SlotToX (slot, &st), head = std::max (2, (int) (space * 1.3f));
    CBarItem* best = nullptr;
    int bestDistance = 0;
    for (CScoreItem* it = nullptr; tb.GetNextNoteRestAll (it);)
        if (auto* bi = static_cast<CBarItem*> (it); ! bi->IsDeleted() && ! bi->IsGrace())
        {
            const int left = bar.SlotToX (bi->m_slot, &st);
            if (x < left - (int) (space / 2) || x > left + head)
                continue;
            const int distance = std::abs (x - (left + head / 2));
            if (best == nullptr || distance < bestDistance)
                best = bi, bestDistance = distance;
        }
    return best;
}

// The cursor to (bar, clock); the slot follows the clock on the measure's grid.
void SetCursorClock (CScore& s, int bar, int clock)
{
    if (bar != s.GetCursor().m_bar)
        s.SetCurrentBar (bar, -1);
    TScoreCursor c = *s.ValidateCurrent();
    c.m_clock = clock;
    c.m_slot = c.m_pBar != nullptr ? c.m_pBar->ClockToSlot (clock, true) : 0;
    c.m_pItem = nullptr;
    s.SetCursor (c);
}
} // namespace

void BeginChordEntry (CPagePane* pane, bool snap)
{
    CloseTextInputBox();
    CScore* s = gActiveScore;
    if (s == nullptr || pane == nullptr || s->IsEmpty())
        return;
    TScoreCursor c = *s->ValidateCurrent();
    CTrkBar* tb = c.m_pTrkBar;
    CBar* bar = c.m_pBar;
    if (tb == nullptr || bar == nullptr)
        return;
    if (CStaff* staff = ChainOf (*tb).staff)
        c.m_pStaff = staff;
    CStaff* st = c.m_pStaff;
    if (st == nullptr)
        return;
    auto* frame = static_cast<CGuitarFrame*> (tb->FindItemNearSlot (kFirstStaff, c.m_slot, 50, GUITARFRAME_OBJ));
    if (frame != nullptr)
    {
        c.m_pItem = frame;
        c.m_slot = frame->m_slot;
        ShowOnChordPage (*frame);
    }
    else if (snap)
    {
        if (const CBarItem* head = NoteOrRestUnder (*tb, *bar, *st, c.m_slot))
        {
            // a click on a notehead names its note, also the measure's last one, whose end the
            // slot's clock would give
            c.m_clock = head->GetClock();
            c.m_slot = head->m_slot;
        }
        else
        {
            // The clicked slot's own clock: the hit's clock is the end of the note left of the
            // slot, so a click a little right of a note's slot would name the next note.
            const int half = std::max (1, bar->GetBeatClocks() / 2);
            c.m_clock = tb->SlotToClock (c.m_itemSV, c.m_slot, false);
            c.m_clock = ((int) c.m_clock / half) * half;
            c.m_slot = bar->ClockToSlot ((int) c.m_clock, false);
        }
    }
    s->SetCursor (c);

    juce::String text;
    if (frame != nullptr)
    {
        text = frame->GetChordName (s);
        frame->SetHidden (true);
    }
    const TFontInfo font = gDocManager.GetGuitarFont();
    const int row = c.m_staffRow;
    const int x = bar->SlotToXOffset (st, c.m_slot, 0);
    const int lineY = st->OffsetToY (bar->GetPage(), st->m_chordVOffsets[0], 0);
    const int size = (int) st->UnitsToScreen16 (s, row, (float) font.size);
    const int pad = (int) st->UnitsToScreen16 (s, row, 3.0f);
    const int top = s->m_bShowFrames ? lineY - (int) st->UnitsToScreen16 (s, row, 39.0f) : lineY - size;

    OpenTextInputBox (*pane, font, false, frame, { x, top - pad, 1, size + 2 * pad }, text);
}

void EndChordEntry (CPagePane* pane, const juce::String& typed, int code)
{
    bool open = false;
    CBarItem* item = TakeTextInputBoxItem (&open);
    CScore* s = gActiveScore;
    if (! open || s == nullptr)
        return;
    auto* old = item != nullptr && item->IsGuitarFrame() ? static_cast<CGuitarFrame*> (item) : nullptr;
    const juce::String text = typed.trim();
    TScoreCursor c = *s->ValidateCurrent();
    if (c.m_pBar == nullptr || c.m_pTrkBar == nullptr)
        return;
    const int interval = IntervalClocks();
    const int step = std::max (1, interval < 0 ? c.m_pBar->GetBeatClocks() : c.m_pBar->GetBeatClocks() / 2);

    if (text.isNotEmpty())
        InsertChordText (text, old);
    else if (code == 7 && old != nullptr && MakeSnapshotTask ("Delete Chord Symbol", c.m_track, c.m_bar) != nullptr)
        old->Delete (ProgramLayoutContext (c.m_pTrkBar->m_pScore), c.m_pTrkBar);
    s->RespaceBar (ProgramLayoutContext (s), c.m_bar);
    if (text.isNotEmpty())
        CTextJumper::RiseAllOverChords (*c.m_pBar, gArtist);
    // a chord symbol (with its frame) over a staff needs room there, and under the titles
    s->MakeVerticalRoom (ProgramLayoutContext (s), { c.m_bar });

    bool reopen = false;
    c = *s->ValidateCurrent();
    // respacing moved the slots: the cursor's follows its clock
    c.m_slot = c.m_pTrkBar->ClockToSlotOf ((int) c.m_clock);
    s->SetCursor (c);
    if (code == 3)
    {
        const int base = ((int) c.m_clock / step) * step;
        int bar = c.m_bar;
        int clock = base + (interval < 0 ? step : interval);
        bool onNote = false;
        if (interval < 0)
        {
            int noteBar = c.m_bar;
            CBarItem* next = c.m_pTrkBar->FindNextNote (kFirstStaff, c.m_slot + 20, &noteBar);
            if (next != nullptr && noteBar <= c.m_bar + 1)
            {
                bar = noteBar;
                clock = next->GetClock();
                onNote = true;
                s->SetCurrentBar (bar, -1);
                TScoreCursor moved = *s->ValidateCurrent();
                moved.m_clock = clock;
                moved.m_slot = next->m_slot;
                s->SetCursor (moved);
            }
        }
        if (! onNote)
        {
            // past the measure's end the next measure takes the rest; the score grows at its end
            for (CBar* b = s->GetBar (bar); b != nullptr && clock >= b->GetTotalClocks(); b = s->GetBar (bar))
            {
                clock -= b->GetTotalClocks();
                if (bar == s->GetNumBars() - 1)
                {
                    if (s->AppendBar (ProgramLayoutContext (s)) == nullptr)
                        break;
                    RebindPageView (s);
                }
                ++bar;
            }
            SetCursorClock (*s, std::min (bar, s->GetNumBars() - 1), clock);
        }
        reopen = true;
    }
    else if (code == 6)
    {
        if (c.m_bar < s->GetNumBars() - 1)
            SetCursorClock (*s, c.m_bar + 1, 0);
        reopen = true;
    }
    else if (code == 7)
    {
        int prevBar = c.m_bar;
        if (CBarItem* prev = c.m_pTrkBar->FindPrevOfKind (kFirstStaff, c.m_slot, GUITARFRAME_OBJ, &prevBar))
        {
            s->SetCurrentBar (prevBar, -1);
            TScoreCursor moved = *s->ValidateCurrent();
            moved.m_clock = prev->GetClock();
            moved.m_slot = prev->m_slot;
            s->SetCursor (moved);
        }
        else if ((int) c.m_clock > 0)
            SetCursorClock (*s, c.m_bar, (((int) c.m_clock - 1) / step) * step); // one step back on the grid
        else if (c.m_bar > 0)
        {
            // at a measure's start: the last step of the previous measure
            const CBar* before = s->GetBar (c.m_bar - 1);
            const int total = before != nullptr ? before->GetTotalClocks() : step;
            SetCursorClock (*s, c.m_bar - 1, std::max (0, ((total - 1) / step) * step));
        }
        reopen = true;
    }

    if (reopen)
    {
        TScoreCursor at = *s->ValidateCurrent();
        if (CTrkBar* tb = at.m_pTrkBar)
        {
            if (auto* frame = static_cast<CGuitarFrame*> (tb->FindItemAtClock (kFirstStaff, (int) at.m_clock, GUITARFRAME_OBJ, -1)))
            {
                at.m_pItem = frame;
                at.m_slot = frame->m_slot;
                ShowOnChordPage (*frame);
            }
            else if (CBarItem* note = tb->FindItemAtClock (kFirstStaff, (int) at.m_clock, NOTE_OBJ, -1))
                at.m_slot = note->m_slot;
            s->SetCursor (at);
        }
    }
    CPagePane* target = FollowEntryCursor (*s, pane);
    if (reopen)
        BeginChordEntry (target, false);
    if (target != nullptr)
        target->repaint();
}

CGuitarFrame* InsertChordText (const juce::String& text, CGuitarFrame* replaced)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return nullptr;
    const TScoreCursor& c = *s->ValidateCurrent();
    CTrkBar* tb = c.m_pTrkBar;
    if (tb == nullptr)
        return nullptr;
    // the step saves the score before anything changes, the replaced chord symbol included
    if (MakeSnapshotTask ("Insert Chord Symbol", c.m_track, c.m_bar) == nullptr)
        return nullptr;
    if (replaced != nullptr)
        replaced->Delete (ProgramLayoutContext (tb->m_pScore), tb);

    CGuitarFrame f;
    // the Chords page reads the name (and shows it); without the page the library is asked.
    // A text without a root letter ("N.C.") names no chord: it stays the symbol's own text.
    const juce::String name = text.trim();
    int index = -1;
    if (ParseChordNameParts (name).hasRoot)
        index = gChordPanel != nullptr ? (gChordPanel->ParseChordName (name) ? gCurChordIndex : -1) : LookupChordName (name);
    if (const CGuitarFrame* entry = index >= 0 ? gGuitarLib.GetFrame (index) : nullptr)
        f = *entry;
    else
    {
        f.SetDefaults();
        f.SetText (text);
        f.SetUseInternalText (true);
    }
    int clock = (int) c.m_clock, slot = c.m_slot;
    // the nearest live note or rest of any stream within 31 slots gives the chord its place
    for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
        if (auto* bi = static_cast<CBarItem*> (it); ! bi->IsDeleted() && ! bi->IsGrace() && std::abs (bi->m_slot - c.m_slot) <= 31)
        {
            clock = bi->GetClock();
            slot = bi->m_slot;
            break;
        }
    f.IBarItem (c.m_voice, clock, slot);
    f.SetStaff (0);
    f.pageNumber = -1;
    f.alwaysShow = 0;
    f.capo = s->m_capoPos;
    f.flags = (uint8_t) ((f.flags & ~3) | (s->m_capoTextPos & 3));
    f.bassBelow = s->m_bBassBelow ? 1 : 0;
    f.hOffset = 50;
    f.vOffset = 0;
    f.duration = 480;
    f.velocity = 80;
    f.SetMute (true);
    f.flags = (uint8_t) ((f.flags & ~CGuitarFrame::kBassOnly) | (text.startsWithChar ('/') && text.length() > 1 ? CGuitarFrame::kBassOnly : 0));
    f.enharmonic = gChordRootEnharmonic ? 1 : 0;
    f.bassEnharmonic = gChordBassEnharmonic ? 1 : 0;
    s->SetCurrentSlot (slot);
    auto* stored = static_cast<CGuitarFrame*> (tb->InsertItem (&f, true));
    if (stored == nullptr)
        return nullptr;
    const int storedClock = stored->GetClock();
    tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
    // clocks were redone: the record is found again at its clock
    return static_cast<CGuitarFrame*> (tb->FindItemAtClock (kFirstStaff, storedClock, GUITARFRAME_OBJ, -1));
}
