/*
 * Bends, groups and pedals each come from a loop that creates an item, describes its place in a
 * TInsertRecord and lets IBarItemAt fill it in; the barre takes the same steps once. The test host
 * has to exist before the bends are placed, since its tool's toolExtra selects the kind. Further
 * fields are written after IBarItemAt, so they stand over what it has set.
 */
#pragma once
#include "items/CBarre.h"
#include "items/CBend.h"
#include "items/CGroup.h"
#include "items/CPedal.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "../support/TestDocumentHost.h"

// The bend family of the every-record document: bends of types 2, 5 and 32 and a barre in the
// guitar track, the four group kinds and the three pedal kinds in the third track.
inline void AddEveryBend (CScore* s)
{
    CTestDocumentHost host; // its insertion tool makes the kind of bend asked for
    CTrkBar& guitar = s->Tracks()[1].m_trkBars[0];
    struct Bend { int type, clock, slot, amount; };
    for (const Bend& b : { Bend { 2, 0, 0, 4 }, Bend { 5, 480, 256, -2 }, Bend { CBend::kSlide, 960, 512, 0 } })
    {
        auto* bend = static_cast<CBend*> (guitar.CreateItem (BEND_OBJ, b.clock, true));
        host.tool.toolExtra = b.type;
        TInsertRecord rec;
        rec.clock = b.clock;
        rec.slot = b.slot;
        rec.sPos = -2;
        rec.trkBar = &guitar;
        // The result replaces the pointer, so the writes below reach the item that IBarItemAt
        // returns.
        bend = bend->IBarItemAt (rec);
        bend->m_amount = (int8_t) b.amount;
        if (b.type == 5)
        {
            bend->GetBendPoint (1)->amount = 3;
            bend->m_usesPitchBend = 1;
            bend->m_playback.ctrlNum0 = 2;
        }
    }
    {
        auto* barre = static_cast<CBarre*> (guitar.CreateItem (BARRE_OBJ, 0, true));
        // Clears the kSlide that the last pass of the bend loop left in the tool.
        host.tool.toolExtra = 0;
        TInsertRecord rec;
        rec.slot = 0;
        rec.sPos = 8;
        barre->IBarItemAt (rec);
        barre->SetFret (7);
        barre->SetPrefixStyle (2);
        barre->m_amount = 4;
    }

    CTrkBar& low = s->Tracks()[2].m_trkBars[0];
    for (int kind = 0; kind < 4; ++kind)
    {
        auto* g = static_cast<CGroup*> (low.CreateItem (GROUP_OBJ, 480 * kind, true));
        TInsertRecord rec;
        rec.clock = 480 * kind;
        rec.slot = 256 * kind;
        g->IBarItemAt (rec);
        g->m_type = (uint8_t) kind;
        // Kinds 0 to 3 get 20, 21, 22 and 23. With the end at 256 * kind + 200, kind 3 runs from
        // slot 768 to 968.
        g->m_amount = (int8_t) (20 + kind);
        g->SetAbove (kind != 1);
        g->SetEnd (0, 256 * kind + 200, 0);
        g->SetSPos (-4);
        g->SetEndSPos (-4);
    }
    CTrkBar& low2 = s->Tracks()[2].m_trkBars[1];
    for (int kind = 0; kind < 3; ++kind)
    {
        auto* p = static_cast<CPedal*> (low2.CreateItem (PEDAL_OBJ, 480 * kind, true));
        // The type is in place before IBarItemAt runs, whereas the groups above get theirs
        // afterwards.
        p->m_type = (uint8_t) kind;
        TInsertRecord rec;
        rec.clock = 480 * kind;
        rec.slot = 300 * kind;
        rec.trkBar = &low2;
        p = p->IBarItemAt (rec);
        p->SetAbove (false);
        p->m_subType = (uint8_t) (kind == 2 ? 1 : 0);
    }
}
