#include "score/CTrkBar.h"
#include <cstring>
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "items/CRawHead.h"
#include "score/TieTypeFields.h"

namespace
{
inline CRawHead* AsHead (CBarItem* i) { return static_cast<CRawHead*> (i); }
inline const CRawHead* AsHead (const CBarItem* i) { return static_cast<const CRawHead*> (i); }
} // namespace
#include "score/ScoreGlobals.h"
#include "score/TSpacingEntry.h"

namespace
{
constexpr int kWorkEntries = 256;
constexpr int kMaxGraces = 32;
constexpr int kMaxOpenTuplets = 4;

int NoteWidth (const CScore* score, int index, int dots, bool tuplet)
{
    return score != nullptr ? score->GetNoteWidth (index, dots > 0, tuplet) : 200;
}

int EntryFor (const TSpacingEntry* table, int count, int clock)
{
    int k = 0;
    for (int i = 1; i < count; ++i)
        if (table[i].clock <= clock)
            k = i;
    return k;
}

// Room of one note or rest at its entry (no head geometry yet: heads come with the note class).
void ItemSpacing (const CScore* score, const CBar* bar, CBarItem* item, CBarItem* prev, TSpacingEntry* entry)
{
    const int barToOther = gEngraver.barToOther;
    int n;
    if (prev != nullptr && entry->index != 0)
    {
        n = NoteWidth (score, AsHead (prev)->GetNoteIndex(), AsHead (prev)->GetNumDots(), AsHead (prev)->m_tupletTop != 0);
        if (prev->IsNote() && ! AsHead (prev)->HasBeam() && AsHead (prev)->GetNoteIndex() >= 4)
            n -= 100;
        n -= 108;
    }
    else
        n = barToOther * 3 / 4;
    (void) n;
    const int index = AsHead (item)->GetNoteIndex();
    if (item->IsRest())
    {
        const int full = bar != nullptr ? bar->GetTotalClocks() : 1920;
        int w;
        if (AsHead (item)->GetDuration() >= full)
            w = NoteWidth (score, index, 0, false);
        else
        {
            w = NoteWidth (score, index, AsHead (item)->GetNumDots(), AsHead (item)->m_tupletTop != 0);
            if (index >= 4)
                w = std::max (w, 200);
        }
        entry->width = (int16_t) std::max<int> (entry->width, w);
        return;
    }
    if (! item->IsNote() || item->IsGrace())
        return;
    const int a = NoteWidth (score, index, AsHead (item)->GetNumDots(), AsHead (item)->m_tupletTop != 0);
    entry->hasNote = 1;
    entry->width = (int16_t) std::max<int> (entry->width, a);
}
} // namespace

void CTrkBar::CalcSpacing (TSpacingEntry* table, int count)
{
    LinkChain();
    if (table == nullptr || count <= 0)
        return;
    CBar* bar = gBar;
    CTrack* track = gTrack;
    const int barFull = bar != nullptr ? bar->GetTotalClocks() : 1920;
    int staves = track != nullptr ? track->GetNumStaves() : 1;
    if (m_ossiaAbove > 0 || m_ossiaBelow > 0)
        staves = 8;
    if (staves < 1)
        return;
    const int work = std::min (count, kWorkEntries);
    TSpacingEntry copy[kWorkEntries];
    const int barToOther = gEngraver.barToOther;

    for (int staff = 0; staff < staves; ++staff)
    {
        CBarItem* graces[kMaxGraces];
        int numGraces = 0;
        int graceAccidentals = 0;
        int trailing = 0;
        bool voiceUsed[8] = { true };
        CBarItem* lastOfStaff = nullptr;
        for (int voice = 0; voice < 8; ++voice)
        {
            if (! voiceUsed[voice])
                continue;
            std::memset (copy, 0, sizeof copy);
            for (int i = 0; i < work; ++i)
            {
                copy[i].index = (int16_t) i;
                copy[i].clock = table[i].clock;
            }
            const CBarItem* tuplets[kMaxOpenTuplets];
            int numTuplets = 0;
            CBarItem* prev = nullptr;
            bool measured = false;
            CScoreItem* it = nullptr;
            while (GetNextItem (it, 0))
            {
                auto* item = static_cast<CBarItem*> (it);
                voiceUsed[item->GetVoice()] = true;
                if (item->GetStaff() != staff)
                    continue;
                if (item->IsNoteOrRest())
                    lastOfStaff = item;
                if (item->GetVoice() != voice)
                    continue;
                const int q = EntryFor (copy, work, item->m_clock);
                TSpacingEntry& e = copy[q];
                const int status = it->GetStatus();
                if (item->IsNote() && item->IsGrace())
                {
                    if (numGraces < kMaxGraces)
                        graces[numGraces++] = item;
                }
                else if (item->IsNoteOrRest())
                {
                    double d = AsHead (item)->GetDuration();
                    if (AsHead (item)->m_tupletTop != 0)
                    {
                        if (numTuplets >= 2)
                        {
                            const CBarItem* outer = tuplets[numTuplets - 2];
                            if (tietype::TupletTop (outer) != 0)
                                d = d * tietype::TupletBot (outer) / tietype::TupletTop (outer);
                        }
                        d += 0.0001;
                    }
                    if (numTuplets > 0 && item->m_slot >= tietype::EndSlot (tuplets[numTuplets - 1]))
                        --numTuplets;
                    e.duration = (int16_t) std::min (d, 32767.0);
                    ItemSpacing (m_pScore, bar, item, prev, &e);
                    measured = true;
                    if (numGraces > 0)
                    {
                        int total = 0;
                        if (item->m_clock != 0)
                            total += 50;
                        for (int g = 0; g < numGraces; ++g)
                        {
                            const int scale = graces[g]->GetScalePct() != 0 ? graces[g]->GetScalePct() : 100;
                            const int w = (125 * scale + 50) / 100;
                            if (! AsHead (graces[g])->HasBeam() && AsHead (graces[g])->GetNoteIndex() >= 4)
                                total += w;
                            total += w + 50;
                        }
                        if (prev != nullptr && q != 0)
                            copy[q - 1].width = (int16_t) std::max<int> (copy[q - 1].width, total + 100);
                        else if (q == 0)
                            e.lead = (int16_t) std::max<int> (e.lead, total - barToOther + 50);
                    }
                    prev = item;
                    numGraces = 0;
                    graceAccidentals = 0;
                }
                else if (status == GUITARFRAME_OBJ)
                {
                    const int half = (1000 + 100) / 2;
                    e.lead = (int16_t) std::max<int> (e.lead, q != 0 ? half : half - 50);
                    e.width = (int16_t) std::max<int> (e.width, half);
                }
                else if (status == CLEF_OBJ)
                {
                    if (item->m_slot > 1023)
                        item->m_slot = 1023;
                    if (item->m_clock < barFull)
                    {
                        if (q == 0)
                            e.lead = (int16_t) std::max<int> (e.lead, 150);
                        else if (lastOfStaff != nullptr)
                        {
                            copy[q - 1].width = (int16_t) std::max<int> (copy[q - 1].width, 400);
                            e.lead = (int16_t) std::max<int> (e.lead, 150);
                        }
                    }
                    else
                        copy[0].endClefSpace = (int16_t) ((q > 0 && copy[q].clock - copy[q - 1].clock > 239) ? 150 : 200);
                }
                else if (it->IsData() || status == RAWNOTE_OBJ || status == LYRIC_OBJ
                         || (status == TEMPO_OBJ && item->IsHidden()))
                    continue;
                else if (status == TUPLET_OBJ)
                {
                    if (numTuplets < kMaxOpenTuplets)
                        tuplets[numTuplets++] = item;
                }
                else
                    while (numTuplets > 0 && tietype::EndSlot (tuplets[numTuplets - 1]) <= item->m_slot)
                        --numTuplets;
            }
            if (measured)
            {
                // a long note shares its width among the positions it spans
                for (int k = 0; k < work; ++k)
                {
                    const int d = copy[k].duration;
                    if (d <= 0)
                        continue;
                    const int w = copy[k].width;
                    const int c = copy[k].clock;
                    int prevClock = c;
                    for (int j = k; j < work - 1; ++j)
                    {
                        const int next = copy[j + 1].clock;
                        copy[j].width = (int16_t) ((int64_t) w * (next - prevClock) / d);
                        prevClock = next;
                        if (next >= c + d)
                            break;
                    }
                }
                for (int i = 0; i < work; ++i)
                {
                    table[i].width = std::max (table[i].width, copy[i].width);
                    table[i].lead = std::max (table[i].lead, copy[i].lead);
                    if (copy[i].hasNote != 0)
                        table[i].hasNote = 1;
                }
            }
            if (copy[0].endClefSpace != 0)
                table[0].endClefSpace = copy[0].endClefSpace;
            trailing = std::max (trailing, numGraces);
        }
        if (trailing > 0)
        {
            const int need = (trailing == 1 ? (trailing + 1) * 100 + 200 : trailing * 100 + 200) + 50 * graceAccidentals;
            table[count - 1].width = (int16_t) std::max<int> (table[count - 1].width, need);
        }
    }
}
