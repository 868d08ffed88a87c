/*
 * Places notes, chords, ties and slurs straight into the measures of a small score, without going
 * through edit commands, so that a test controls clocks, slots and pitches exactly. A test calls
 * Make if the default of eight bars and two tracks does not suit, adds items, selects them and
 * then runs a task obtained from Task. The active score and the clipboard are globals, so Make and
 * TearDown both reset them.
 */
#pragma once
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include <cstring>
#include <vector>
#include "TaskTestFixture.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CRest.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "score/TrkBarPassFixture.h"
#include "tasks/CClipboard.h"
#include "score/CSelect.h"
#include "tasks/TClipHeader.h"
#include "tasks/TCopyRecord.h"

// Two-track scores for the clipboard, delete and paste tasks, with helpers that select, copy
// and read the block back.
struct ClipTest : TrkBarPassTest
{
    void SetUp() override { Make (8, 2); }
    void Make (int bars, int tracks)
    {
        MakeBars (bars, tracks);
        score->Renumber (false);
        score->Recalc (ProgramLayoutContext (score.get()));
        gActiveScore = score.get();
        gClipboard.Empty();
    }
    void TearDown() override
    {
        gActiveScore = nullptr;
        gClipboard.Empty();
        TrkBarPassTest::TearDown();
    }

    CNote* NoteIn (int track, int bar, int clock, int sPos, int pitch, int index = 3, int voice = 0)
    {
        // The slot follows from the clock, 1920 clocks to 1024 slots: clock 480 gives 256.
        // Multiplying first keeps the integer division from losing the fraction early.
        return static_cast<CNote*> (AddLayoutNote (Bar (bar, track), voice, clock, clock * 1024 / 1920, sPos, pitch, 0, index));
    }
    CNote* ChordIn (int track, int bar, int clock, std::vector<std::pair<int, int>> heads, int index = 3)
    {
        CRawNote* n = AddLayoutNote (Bar (bar, track), 0, clock, clock * 1024 / 1920, heads[0].first, heads[0].second, 0, index);
        for (size_t i = 1; i < heads.size(); ++i)
        {
            CHead h {};
            h.sPos = (int8_t) heads[i].first;
            h.pitch = (uint8_t) heads[i].second;
            // Goes on with the pointer that AddNoteParts returns, as the note may have moved when
            // it grew; the caller gets the last one.
            n = Bar (bar, track)->AddNoteParts (n, &h, 1);
        }
        return static_cast<CNote*> (n);
    }
    CTie* TieIn (int track, int bar, CRawNote* from, int endBar, CRawNote* to, bool rhythmic = false)
    {
        const CHead* h = from->GetHead (0);
        // These values are copied out before CreateItem adds to the measure. After that call from,
        // to and h are not used again, so it does not matter if the measure's items move.
        const int clock = from->m_clock, slot = from->m_slot, endSlot = to->m_slot, sPos = h->sPos, pitch = h->pitch;
        from->GetHead (0)->Set (CHead::kTieOut, true);
        to->GetHead (0)->Set (CHead::kTieIn, true);
        auto* t = static_cast<CTie*> (Bar (bar, track)->CreateItem (TIE_OBJ, clock, true));
        t->FillIn (0, 0, clock, slot, endSlot, sPos, 0, endBar == 1, true, false);
        t->m_endBar = (int16_t) endBar;
        t->SetPitch (pitch);
        t->SetIsRhythmic (rhythmic);
        return t;
    }
    CSlur* SlurIn (int track, int bar, CRawNote* from, int endBar, CRawNote* to)
    {
        from->SetEndSlur (true);
        to->SetStartSlur (true);
        const int clock = from->m_clock, slot = from->m_slot, endSlot = to->m_slot;
        auto* s = static_cast<CSlur*> (Bar (bar, track)->CreateItem (SLUR_OBJ, clock, true));
        s->IBarItem (0, clock, slot);
        s->SetEnd (endBar, endSlot, bar);
        return s;
    }
    void ClearSelection()
    {
        score->GetSelection()->DeselectAll (gArtist);
    }
    // Selects every live item of the track bars (clefs and keys included).
    void SelectBars (int t1, int b1, int t2, int b2)
    {
        for (int t = t1; t <= t2; ++t)
            for (int b = b1; b <= b2; ++b)
                for (CScoreItem* it = nullptr; Bar (b, t)->GetNextItem (it, 0);)
                    score->GetSelection()->AddItem (it, CSelect::kAllParts, Bar (b, t), nullptr);
    }
    void Select (CScoreItem* it, int track, int bar, int part = CSelect::kAllParts)
    {
        score->GetSelection()->AddItem (it, part, Bar (bar, track), nullptr);
    }
    static TClipHeader Header()
    {
        TClipHeader h {};
        // Reads a whole header from the start of the block, so a copy must have filled the
        // clipboard first. Copying into h avoids depending on the block's alignment.
        std::memcpy (&h, gClipboard.GetBlock().getData(), sizeof (h));
        return h;
    }
    template <typename T>
    T* Task (const char* name, int cmd, int param)
    {
        // The task is begun but not run, and the caller receives a raw pointer that it has to run
        // and pass on or delete.
        auto* t = new T();
        t->BeginCruise (score.get(), name, cmd, param);
        return t;
    }
};
