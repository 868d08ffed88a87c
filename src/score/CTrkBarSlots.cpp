#include "score/CTrkBar.h"
#include <cstring>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "items/CRawHead.h"
#include "items/CClef.h"
#include "score/TieTypeFields.h"

namespace
{
inline CRawHead* AsHead (CBarItem* i) { return static_cast<CRawHead*> (i); }
inline const CRawHead* AsHead (const CBarItem* i) { return static_cast<const CRawHead*> (i); }
} // namespace
#include "score/ScoreGlobals.h"

namespace
{
constexpr int kMaxGraces = 32;
constexpr int kGraceSpaceAround = 50;
constexpr int kGraceSpaceAfter = 0;

void SetClefHOffset (CBarItem* clef, int16_t v) { static_cast<CClef*> (clef)->SetHOffset (v); }

int ToScreen (int v, int screenSpacing) { return (v * screenSpacing + 50) / 100; }
} // namespace

void CTrkBar::RedoSlots (int fromClock, int toClock)
{
    LinkChain();
    CBar* bar = gBar;
    if (bar == nullptr)
        return;
    const int16_t savedActual = bar->m_actualClocks;
    bar->m_actualClocks = (int16_t) bar->GetTotalClocks();
    const int full = bar->m_meter.barClocks;
    CTrack* track = gTrack;
    int staves = track != nullptr ? track->GetNumStaves() : 1;
    if (m_ossiaAbove > 0 || m_ossiaBelow > 0)
        staves = 8;
    const int screenSpacing = bar->GetLine() != nullptr ? bar->GetLine()->GetScreenMaxSpacing() : 0;

    for (int staff = 0; staff < staves; ++staff)
    {
        bool voiceUsed[8] = { true };
        int mainCount = 0;
        for (int voice = 0; voice < 8; ++voice)
        {
            if (! voiceUsed[voice])
                continue;
            CBarItem* graces[kMaxGraces];
            int numGraces = 0;
            CBarItem* lastNote = nullptr;
            CScoreItem* it = nullptr;
            while (GetNextItem (it, 0))
            {
                auto* item = static_cast<CBarItem*> (it);
                if (item->m_clock < fromClock || item->m_clock > toClock)
                    continue;
                voiceUsed[item->GetVoice()] = true;
                const int status = it->GetStatus();
                if (status == CLEF_OBJ)
                {
                    if (item->m_clock == 0 && (lastNote == nullptr || lastNote->GetStaff() != item->GetStaff()))
                        continue;
                    const int s = bar->ClockToSlot (item->m_clock, false);
                    if (item->m_clock >= full)
                        item->m_slot = 1023;
                    else if (item->m_slot <= 1023)
                        item->m_slot = (int16_t) std::min (s, 1023);
                    if (item->m_clock < full - 1)
                        SetClefHOffset (item, -100);
                    continue;
                }
                if (item->GetStaff() != staff || item->GetVoice() != voice)
                    continue;
                if (item->IsNote() && item->IsGrace())
                {
                    if (numGraces < kMaxGraces)
                        graces[numGraces++] = item;
                    lastNote = item;
                    continue;
                }
                const int s = bar->ClockToSlot (item->m_clock, false);
                if (item->IsNote() && numGraces > 0)
                {
                    // graces stand in front of the main note, nearest first
                    int x = bar->SlotToX (s);
                    for (int g = numGraces - 1; g >= 0; --g)
                    {
                        CBarItem* gr = graces[g];
                        const int scale = gr->GetScalePct() != 0 ? gr->GetScalePct() : 100;
                        const int w = 125 * scale / 100;
                        int v = w;
                        if (! AsHead (gr)->HasBeam() && AsHead (gr)->GetNoteIndex() >= 4)
                            v = w + (int) (0.75 * w);
                        if (g == numGraces - 1)
                            v += std::max (kGraceSpaceAround, kGraceSpaceAfter);
                        x -= ToScreen (v, screenSpacing);
                        int slot = s;
                        if (bar->SlotToX (s) > x)
                        {
                            while (slot > -128 && bar->SlotToX (slot) > x)
                                --slot;
                            slot -= 1;
                        }
                        gr->ChangeSlot (slot);
                        x -= ToScreen (kGraceSpaceAround, screenSpacing);
                    }
                    numGraces = 0;
                }
                if (item->IsNoteOrRest())
                {
                    lastNote = item->IsNote() ? item : nullptr;
                    ++mainCount;
                }
                item->SetSlot (s);
            }
            // graces after the last note line up behind the first of them
            for (int j = 1; j < numGraces; ++j)
                graces[j]->ChangeSlot (graces[0]->m_slot + 64 * j);
        }

        CScoreItem* it = nullptr;
        while (GetNextItem (it, GUITARFRAME_OBJ))
        {
            auto* f = static_cast<CBarItem*> (it);
            f->SetSlot (bar->ClockToSlot (f->m_clock, true));
        }
        if (mainCount == 1)
        {
            CScoreItem* first = nullptr;
            if (GetNextNoteRestAll (first) && first->IsRest())
            {
                auto* r = static_cast<CBarItem*> (first);
                if (r->GetStaff() == staff && AsHead (r)->GetNoteIndex() <= 1)
                    r->SetSlot (477);
            }
        }
    }
    bar->m_actualClocks = savedActual;
    SortItems();
}
