/*
 * Seven beams go straight into the first two measures of the third track. The local helper creates
 * each one with the number of segments asked for, gives all its segments the same span and stem
 * flags, and returns the pointer to use from then on. The special cases then overwrite just the
 * fields that differ, so a changed default in the helper reaches each beam that doesn't set that
 * field itself.
 */
#pragma once
#include "items/CBeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

// The beam records of the every-record document: plain, cross-bar, cross-staff, grace, broken,
// feathered and tremolo beams, with their segments, in the third track.
inline void AddEveryBeam (CScore* s)
{
    CTrkBar& bar0 = s->Tracks()[2].m_trkBars[0];
    CTrkBar& bar1 = s->Tracks()[2].m_trkBars[1];
    auto add = [] (CTrkBar& tb, int clock, int slot, int segments, uint16_t flags) {
        auto* b = static_cast<CBeam*> (tb.CreateItem (BEAM_OBJ, clock, true));
        b->IBarItem (1, clock, slot);
        // Each segment past the first takes 16 more, so one segment adds 0 and three add 32. Later
        // writes go through the returned pointer.
        b = static_cast<CBeam*> (tb.ResizeItem (b, 16 * (segments - 1)));
        b->m_numSegments = (uint8_t) segments;
        b->m_beamFlags = flags;
        b->m_firstSecondary = 1;
        b->SetSlot (slot);
        for (int i = 0; i < segments; ++i)
        {
            TBeamSegment* g = b->GetSegment (i);
            g->SetLevel (i + 1);
            g->Set (TBeamSegment::kLeftUp, true);
            g->Set (TBeamSegment::kRightUp, true);
            g->startSlot = (int16_t) slot;
            g->endSlot = (int16_t) (slot + 300);
        }
        b->m_startSPos = 7;
        b->m_endSPos = 8;
        b->GetSegment (0)->startVOffset = 25;
        b->GetSegment (0)->endVOffset = 60;
        return b;
    };
    add (bar0, 0, 10, 1, CBeam::kBeatBound);
    CBeam* cross = add (bar0, 1440, 760, 2, 0);
    cross->SetEnd (1, 200, 0);
    cross->GetSegment (1)->endBar = 1;
    cross->GetSegment (1)->tuplet = 3;
    CBeam* staves = add (bar1, 0, 10, 1, CBeam::kBeatBound);
    staves->SetStartStaff (0);
    staves->SetEndStaff (1);
    staves->m_endSPos = -12;
    CBeam* grace = add (bar1, 480, 240, 1, CBeam::kIsGrace);
    grace->SetFixedGrace (true);
    grace->SetScalePct (60);
    add (bar1, 960, 512, 2, CBeam::kBroken | CBeam::kHideTuplet);
    CBeam* feathered = add (bar1, 1200, 640, 3, CBeam::kLeftFeathered | CBeam::kRightFeathered);
    // Segment indices start at 0 but levels at 1, so this is the segment of level 3.
    feathered->GetSegment (2)->Set (TBeamSegment::kFlipSide, true);
    feathered->GetSegment (1)->Set (TBeamSegment::kFractional, true);
    feathered->GetSegment (1)->Set (TBeamSegment::kFractionalLeft, true);
    CBeam* tremolo = add (bar1, 1440, 760, 3, CBeam::kIsTremolo | CBeam::kNoStems | CBeam::kConnectedToTremolos);
    tremolo->m_tremoloNotes = 2;
    tremolo->m_firstSecondary = 1;
    tremolo->GetSegment (1)->startHOffset = 300;
    tremolo->GetSegment (1)->endHOffset = -200;
    // Or-ed in to keep the bits m_flags2 already has; the helper assigns only m_beamFlags.
    tremolo->m_flags2 |= CBeam::kIsTablature;
}
