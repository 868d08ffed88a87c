/*
 * Ties, tuplets and a slur all go into the second measure of the first track. Two local helpers
 * create a tie or a tuplet from the few values that vary and fill in the rest through FillIn; the
 * returned pointer then takes the extra settings of the special cases. The slur is made once, so
 * it is set up field by field.
 */
#pragma once
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

// The spanner records of the every-record document, in the first track's later bars: plain,
// dotted and cross-bar ties, a slur with playback and part offsets, a rhythmic tuplet and a
// 10:8 tuplet with its display flags.
inline void AddEverySpanner (CScore* s)
{
    CTrkBar& bar1 = s->Tracks()[0].m_trkBars[1];
    auto tie = [&] (int clock, int slot, int endSlot, int sPos, bool above) {
        auto* t = static_cast<CTie*> (bar1.CreateItem (TIE_OBJ, clock, true));
        t->FillIn (0, 0, clock, slot, endSlot, sPos, 0, false, above, false);
        // The pitch follows the staff position: -2 gives 58, 3 gives 63 and 1 gives 61.
        t->SetPitch (60 + sPos);
        return t;
    };
    tie (0, 10, 200, -2, true);
    CTie* dotted = tie (480, 200, 400, 3, false);
    dotted->SetStyle (2);
    dotted->m_startHOffset = 36;
    dotted->m_startVOffset = dotted->m_endVOffset = 60;
    // The end slot 20 lies before the start slot 760 because it counts in the next measure, which
    // m_endBar = 1 selects below.
    CTie* cross = tie (1440, 760, 20, 1, true);
    cross->m_endBar = 1;
    cross->SetStaff (1);
    cross->SetEndStaff (1);
    cross->m_height = 75;
    cross->m_childOffsets[0] = 12;
    cross->m_childOffsets[4] = -20;

    auto tuplet = [&] (int clock, int slot, int endSlot, int top, int bot) {
        auto* t = static_cast<CTuplet*> (bar1.CreateItem (TUPLET_OBJ, clock, true));
        // Works on a copy, so the global defaults stay as they are for the next tuplet, and fields
        // not set here keep the global values.
        TTupletInfo info = gTupletInfo;
        info.clock = clock;
        info.slot = slot;
        info.endSlot = endSlot;
        info.startSPos = 7;
        info.endSPos = 8;
        info.tupletTop = top;
        info.tupletBot = bot;
        t->FillIn (info);
        return t;
    };
    CTuplet* rhythmic = tuplet (0, 10, 300, 3, 2);
    rhythmic->SetIsRhythmic (true);
    CTuplet* tenEight = tuplet (960, 512, 900, 10, 8);
    tenEight->Set (CTuplet::kShowSecond, true);
    tenEight->Set (CTuplet::kManualFlip, true);
    tenEight->Set (CTuplet::kAlwaysBelow, true);
    tenEight->m_height = -100;
    tenEight->m_numberHOffset = 20;
    tenEight->m_numberVOffset = -30;
    tenEight->m_childOffsets[4] = 90;

    auto* slur = static_cast<CSlur*> (bar1.CreateItem (SLUR_OBJ, 480, true));
    slur->IBarItem (0, 480, 200);
    slur->SetAbove (true);
    slur->m_startSPos = 4;
    slur->m_endSPos = 6;
    slur->m_endBar = 1;
    // Counted in the next measure, so the slur runs from slot 200 of this one to slot 300 of that
    // one.
    slur->m_endSlot = 300;
    slur->m_ctrlX0 = 256;
    slur->m_ctrlX1 = 768;
    slur->m_ctrlY0 = slur->m_ctrlY1 = -200;
    slur->m_repelVOffsets[0] = -50;
    slur->m_playback.flags = 1;
    slur->m_playback.ctrlNum0 = 65;
    slur->m_playback.ctrlValue0 = 127;
    slur->m_playback.offsetClock0 = -10;
    slur->m_playback.durValue = 110;
    slur->m_childOffsets[0] = 10;
    slur->m_childOffsets[6] = -40;
    slur->m_childOffsets[8] = 1;
}
