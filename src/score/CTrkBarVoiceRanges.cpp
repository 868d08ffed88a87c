/*
 * Folds the notes and rests of one staff into a highest, lowest and average staff position for
 * each voice. One walk gathers the extremes and sums the middles, then a pass over the voices
 * turns the sums into averages. The result counts the voices in use and is not the highest index:
 * voices 0 and 2 give 2.
 */
#include "score/CTrkBar.h"
#include <cstring>
#include "items/CRawHead.h"
#include "score/TVoiceRange.h"

int CTrkBar::GetVoiceRanges (int staff, TVoiceRange* out, bool bNotesOnly)
{
    std::memset (out, 0, sizeof (TVoiceRange));
    std::memset (m_voiceUsed, 0, sizeof m_voiceUsed);
    for (CScoreItem* it = nullptr; GetNextNoteRestAll (it);)
    {
        auto* item = static_cast<CRawHead*> (it);
        if (item->GetStaff() != staff || (bNotesOnly && ! item->IsNote()))
            continue;
        const int v = item->GetVoice();
        const int top = item->GetTopSPos();
        const int bottom = item->GetBottomSPos();
        TVoiceRange::TVoice& r = out->voices[v];
        // The first item seeds both ends; starting from the zeroed fields, a voice lying wholly
        // below 0 would keep 0 as its highest.
        if (m_voiceUsed[v] == 0 || r.count == 0)
        {
            r.highest = top;
            r.lowest = bottom;
        }
        m_voiceUsed[v] = 1;
        r.highest = std::max (r.highest, top);
        r.lowest = std::min (r.lowest, bottom);
        ++r.count;
        // the middle rounded half away from zero
        const int sum = top + bottom;
        r.average += sum >= 0 ? (sum + 1) / 2 : (sum - 1) / 2;
    }
    int used = 0;
    for (int v = 0; v < 8; ++v)
    {
        TVoiceRange::TVoice& r = out->voices[v];
        if (r.count == 0)
            continue;
        ++used;
        // A single item is already its own average, and this formula would shift it by 1.
        if (r.count >= 2)
            r.average = r.average >= 0 ? (r.average + r.count / 2 - 1) / r.count : (r.average - r.count / 2 + 1) / r.count;
    }
    if (used == 0)
    {
        // An empty staff still reports one voice, with the range 0 to 0, while m_voiceUsed stays
        // all zero.
        out->voices[0].count = 1;
        used = 1;
    }
    out->numVoices = (int16_t) used;
    return used;
}
