/*
 * Gives hairpins their levels from the dynamics around them and moves automatically placed items
 * up or down until they clear their neighbours. AutoPlaceItems works over a run of track bars: it
 * hands each one to the current task, drops the old displacements and passes the items one by one
 * to AutoPlaceItem, then has the page spaced. AutoPlaceItem gathers possible obstacles and steps
 * the item away from them in one fixed direction. Rectangles depend on the artist that measures
 * them, so they are taken afresh after each move.
 */
#include <algorithm>
#include <vector>
#include "score/CDocumentHost.h"
#include "score/CTrkBar.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/CBeam.h"
#include "items/CDynamic.h"
#include "items/CHairpin.h"
#include "items/CRawHead.h"
#include "items/CTieType.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"

namespace
{
// Levels are MIDI values: kept in 0-127 rather than wrapped into a byte.
int Level (int v) { return std::clamp (v, 0, 127); }

constexpr int kStep = 25;          // page units an item moves per step
// Limits on the number of steps, so that an item which cannot get clear still stops: 256 steps
// cover 6400 page units, 16 steps 400.
constexpr int kBeamSteps = 256;
constexpr int kOverlapSteps = 16;


// Both pointers are borrowed. trkBar is null for items that belong to the bar itself, such as
// rehearsal marks.
struct TObstacle
{
    CBarItem* item;
    CTrkBar* trkBar;
};

// Rectangles that merely touch do not overlap: one from 0 to 10 is clear of one starting at 10.
// Heights play no part, since items are moved only vertically.
bool HorizontallyOverlap (const TRect& a, const TRect& b) { return a.x < b.x + b.w && b.x < a.x + a.w; }

// The item's rectangle on its own track bar, measured with artist; text gets half a staff
// space above and below.
TRect ItemRect (CTrkBar* own, CScoreItem* item, CArtist* artist)
{
    const TItemPlace at = PlaceOf (ChainOf (*own), artist);
    TRect r = item->GetRect (at);
    const CStaff* staff = at.staff;
    if (item->IsText() && staff != nullptr)
    {
        const int half = (int) (staff->GetSpaceSize (at.score, 0) / 2);
        r.y -= half;
        r.h += 2 * half;
    }
    return r;
}
} // namespace

// Puts all positions on one axis of 1024 slots a bar, so slot 512 in bar 3 is 3584. The last level
// before the hairpin becomes its start and the first one after it shapes its end, with the search
// reaching one bar past the end.
void CTrkBar::MatchHairpinValues (CHairpin* hairpin)
{
    const int start = hairpin->m_slot + m_number * 1024;
    const int end = hairpin->m_endSlot + (m_number + hairpin->m_endBar) * 1024;
    const bool decreasing = hairpin->GetSubType() == 1;
    const bool both = hairpin->IsBoth();
    const TItemSV sv = hairpin->GetItemSV();
    const int ctrl = hairpin->GetCtrlNum();
    // -1 means not found yet, as real levels start at 0.
    int startLevel = -1, endLevel = -1;
    const CBarItem* lastSeen = nullptr;
    const int lastBar = m_number + hairpin->m_endBar + 1;
    bool stop = false;
    for (int b = 0; b <= lastBar && ! stop && m_pScore != nullptr; ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (m_track, b);
        if (tb == nullptr)
            break;
        for (CScoreItem* it = nullptr; ! stop && tb->GetNextInSV (it, sv);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            const int status = bi->GetStatus();
            // Dynamics and hairpins for another controller say nothing about this one.
            if (bi == hairpin || (status != DYNAMIC_OBJ && status != HAIRPIN_OBJ) || bi->GetCtrlNum() != ctrl)
                continue;
            const int pos = bi->m_slot + b * 1024;
            const int endPos = status == HAIRPIN_OBJ ? static_cast<CHairpin*> (bi)->m_endSlot + (b + static_cast<CHairpin*> (bi)->m_endBar) * 1024 : pos;
            // The end is a guess of 10 up or down, or the start level again for a two-way hairpin,
            // until something after the hairpin corrects it.
            if (status == DYNAMIC_OBJ && pos <= start)
            {
                startLevel = bi->GetValue();
                endLevel = both ? startLevel : decreasing ? startLevel - 10 : startLevel + 10;
                lastSeen = bi;
            }
            else if (status == HAIRPIN_OBJ && endPos <= start)
            {
                startLevel = static_cast<CHairpin*> (bi)->m_values[6];
                lastSeen = bi;
            }
            else if (pos >= end)
            {
                const int value = status == HAIRPIN_OBJ ? static_cast<CHairpin*> (bi)->m_values[0] : bi->GetValue();
                // A level 256 slots or more past the end only pulls the guess halfway, and only if
                // it is above the start: start 60, guess 70 and a later 90 give 70 + 15 = 85. A
                // nearer one is taken as it is.
                if (pos - end >= 256)
                {
                    if (value - startLevel > 0 && endLevel >= 0)
                        endLevel += (value - startLevel) / 2;
                }
                else
                    endLevel = value;
                lastSeen = bi;
                stop = true;
            }
        }
    }
    // When the last item that counted is a hairpin running the same way, the values are left as
    // they are.
    if (lastSeen != nullptr && lastSeen->GetStatus() == HAIRPIN_OBJ && (lastSeen->GetSubType() == 1) == decreasing)
        return;
    if (startLevel < 0 && endLevel < 0)
        return;
    if (startLevel >= 0)
        hairpin->m_values[0] = (int16_t) Level (startLevel);
    if (endLevel >= 0)
        hairpin->m_values[6] = (int16_t) Level (endLevel);
    if (both)
    {
        const int s = hairpin->m_values[0], e = hairpin->m_values[6];
        // The middle of a two-way hairpin: start and end at 60 give 80 for a swell, mirrored about
        // the start to 40 when decreasing. The cap at 127 comes before the mirroring.
        int t = 2 * e - s + 20;
        if (t >= 128)
            t = 127;
        if (decreasing)
            t = 2 * s - t;
        hairpin->m_values[3] = (int16_t) Level (t);
    }
    hairpin->InterpolateValues();
}

// Places the items of this bar together with those of the bars before it that still wait. Nothing
// happens in scroll mode or with automatic placing switched off.
void CTrkBar::AutoPlaceItems (const TLayoutContext& lc)
{
    if (! lc.autoPlace || m_pScore == nullptr || m_pScore->IsScrollMode())
        return;
    TMeasuring measuring (lc.artist);
    // the run: back over the track bars still waiting for placement
    CTrkBar* first = this;
    // The step back is made before the test, so the run also takes in one bar that is not pending:
    // called on bar 6 with 4 and 5 pending, it starts at 3.
    while (first->m_number > 0)
    {
        CTrkBar* prev = first->GetPrevTrkBar();
        if (prev == nullptr)
            break;
        first = prev;
        if (! prev->m_bPlacePending)
            break;
    }
    for (CTrkBar* tb = first; tb != nullptr; tb = tb == this ? nullptr : tb->GetNextTrkBar())
    {
        // The task gets the track bar before its items are moved.
        DocumentHost().SaveTrkBarInTask (m_pScore->GetCurrentTask(), tb->m_track, tb->m_number);
        if (CScoreTask* task = m_pScore->GetCurrentTask())
            DocumentHost().AddTaskUpdate (task, { TUpdateRec::kTrkBar, tb->m_track, tb->m_number });
        // All displacements of the bar are cleared before the first item is placed; otherwise
        // items would dodge neighbours still standing at their old places.
        std::vector<CScoreItem*> placed;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            if (static_cast<CBarItem*> (it)->IsAutoPlaced())
            {
                static_cast<CBarItem*> (it)->ClearRepel();
                placed.push_back (it);
            }
        for (CScoreItem* it : placed)
            tb->AutoPlaceItem (lc, it);
    }
    // Once for the whole run, as the spacing has to see the final places.
    if (CPage* page = ChainOf (*this).page)
        page->AutoSpace (lc, false);
}

// bAlways places the item even when the setting is off. Tuplets are left alone, as are items not
// marked as automatically placed.
void CTrkBar::AutoPlaceItem (const TLayoutContext& lc, CScoreItem* item, bool bAlways)
{
    auto* bi = static_cast<CBarItem*> (item);
    if (! (lc.autoPlace || bAlways) || bi == nullptr || ! bi->IsAutoPlaced() || bi->GetStatus() == TUPLET_OBJ)
        return;
    TMeasuring measuring (lc.artist);
    const TRecordChain chain = ChainOf (*this);
    CBar* bar = chain.bar;
    CStaff* const staff = chain.staff;

    std::vector<TObstacle> obstacles;
    // Items in earlier bars matter only if they reach into this one: a hairpin in bar 3 with an
    // end bar of 2 is still there in bar 5.
    for (CTrkBar* tb = GetPrevTrkBar(); tb != nullptr; tb = tb->GetPrevTrkBar())
    {
        if (! tb->m_bPlacePending)
            continue;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            const int st = it->GetStatus();
            auto* o = static_cast<CBarItem*> (it);
            if ((st == HAIRPIN_OBJ || st == SLUR_OBJ || st == EXPRESSION_OBJ) && tb->m_number + o->GetEndBar() >= m_number
                && o->GetEndBar() > 0)
                obstacles.push_back ({ o, tb });
        }
    }
    // An item that spans bars can collide in each of them, so obstacles come from the whole span;
    // a negative end bar counts as 0.
    const int lastBar = m_number + std::max (0, bi->GetEndBar());
    for (CTrkBar* tb = this; tb != nullptr && tb->m_number <= lastBar; tb = tb->GetNextTrkBar())
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* o = static_cast<CBarItem*> (it);
            if (o != bi && (o->IsAutoPlaced() || o->IsVoiceItem()))
                obstacles.push_back ({ o, tb });
        }
    if (bar != nullptr)
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
            if (it->IsRehearsal() || it->IsSystemText())
                obstacles.push_back ({ static_cast<CBarItem*> (it), nullptr });

    const int sub = std::clamp (bi->GetStaff(), 0, 2);
    TRect r = ItemRect (this, bi, measuring.artist);
    // The direction is chosen once, since an item sent up by one obstacle and down by the next
    // would go back and forth. Negative is up: ties go to their own side, other items down only if
    // their top is already below the staff's y.
    int step;
    if (bi->IsTieType())
        step = static_cast<CTieType*> (bi)->IsAbove() ? -kStep : kStep;
    else
        step = staff != nullptr && r.y > staff->GetStaffY (chain.page, sub) ? kStep : -kStep;
    // The later tests read r, so it must be measured again after each displacement.
    auto move = [&] (int dy) {
        bi->Repel (0, dy);
        r = ItemRect (this, bi, measuring.artist);
    };

    for (const TObstacle& ob : obstacles)
    {
        CTrkBar* home = ob.trkBar != nullptr ? ob.trkBar : this;
        const TItemPlace oAt = PlaceOf (ChainOf (*home), measuring.artist);
        CBarItem* o = ob.item;
        TRect orect = o->GetRect (oAt);
        const int st = o->GetStatus();
        // Done before the overlap test, so the dynamic learns the stem direction even if the two
        // do not overlap.
        if (st == NOTE_OBJ && bi->GetStatus() == DYNAMIC_OBJ && o->m_slot == bi->m_slot)
            static_cast<CDynamic*> (bi)->SetStemDownPlacement (! static_cast<CRawHead*> (o)->StemIsUp());
        if (! HorizontallyOverlap (r, orect))
            continue;
        if (o->IsNoteOrRest() && static_cast<CRawHead*> (o)->HasBeam() && ob.trkBar != nullptr && staff != nullptr)
        {
            CBarItem* beam = ob.trkBar->FindBeam (o);
            if (beam != nullptr && beam->GetStaff() == bi->GetStaff() && bar != nullptr)
            {
                const int x1 = bar->SlotToX (beam->m_slot, staff), x2 = bar->SlotToX (beam->GetEndSlot(), staff);
                const int start = static_cast<CBeam*> (beam)->m_startSPos;
                const int y1 = staff->SPosToY (chain.page, start, sub, 0), y2 = staff->SPosToY (chain.page, beam->GetEndSPos(), sub, 0);
                // The beam slants, so its height is taken at the note's own x. Equal ends would
                // divide by zero and use the start height.
                const int beamY = x2 != x1 ? YOnLine (x1, y1, x2, y2, bar->SlotToX (o->m_slot, staff)) : y1;
                if (step < 0)
                {
                    const int clear = beamY + staff->UnitsToScreen (m_pScore, 32, sub);
                    for (int k = 0; k < kBeamSteps && r.y + r.h >= clear; ++k)
                        move (step);
                }
                else if (beamY >= r.y)
                {
                    const int half = (int) (staff->GetSpaceSize (chain.score, sub) / 2);
                    int k = 0;
                    // Going down, the item moves until its top is more than half a space below the
                    // beam, then one step further unless the limit was used up.
                    for (; k < kBeamSteps && beamY >= r.y - half; ++k)
                        move (step);
                    if (k < kBeamSteps)
                        move (step);
                }
            }
        }
        // Hairpins and slurs slant or curve, and their full rectangles would claim too much room,
        // so the corner outlines are compared. The obstacle's corners are taken once, the moving
        // item's at each step.
        if (st == HAIRPIN_OBJ || bi->GetStatus() == HAIRPIN_OBJ || st == SLUR_OBJ)
        {
            TPoint a[4], b[4];
            const int nb = o->GetCorners (oAt, b);
            const TItemPlace at = PlaceOf (ChainOf (*this), measuring.artist);
            for (int k = 0; k < kOverlapSteps; ++k)
            {
                const int na = bi->GetCorners (at, a);
                if (! PolygonsOverlap (a, na, b, nb))
                    break;
                move (step);
            }
        }
        else
        {
            for (int k = 0; k < kOverlapSteps; ++k)
            {
                const bool inside = o->IsInRect (oAt, r);
                if (! inside)
                    break;
                move (step);
            }
        }
    }
}
