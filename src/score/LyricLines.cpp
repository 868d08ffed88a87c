#include "score/LyricLines.h"
#include "score/CLine.h"
#include <algorithm>
#include <climits>
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/CLyric.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/SavedRecords.h"
#include "score/ScoreGlobals.h"

namespace
{
constexpr int kLyricGap = 50; // hundredths of a staff space between what is above and the syllables

// Items that stand between a staff and its lyrics when they are placed below it.
bool AboveLyrics (const CScoreItem* i)
{
    return i->IsDynamic() || i->IsHairpin() || i->IsExpression() || i->IsText();
}

} // namespace

void PlaceLyricLines (CLine& line)
{
    CScore* score = line.m_pScore;
    if (score == nullptr || gArtist == nullptr || line.GetPage() == nullptr)
        return;
    TSavedRecords saved;
    // staff positions are read through the current-record chain: point it at this line, not at
    // whatever page was drawn or freed last
    gScore = score;
    gPage = line.GetPage();
    gLine = &line;
    TMeasuring measuring;
    for (int track = 0; track < line.m_numStaves; ++track)
    {
        CStaff* staff = line.GetStaff (track);
        if (staff == nullptr || ! line.IsStaffVisible (track))
            continue;
        // in offsets (hundredths of a staff space below the middle line): the lowest reach of
        // the notes and the items under the staff, and the highest top of a syllable
        int lowest = INT_MIN;
        int top = INT_MAX;
        const int middle = staff->GetStaffY (0);
        for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
        {
            CTrkBar* tb = score->GetTrkBar (track, b);
            if (tb == nullptr)
                continue;
            tb->LinkChain();
            gStaff = staff;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                if (! it->IsLive() || static_cast<CBarItem*> (it)->IsHidden())
                    continue;
                auto* item = static_cast<CBarItem*> (it);
                if (it->GetStatus() == LYRIC_OBJ)
                {
                    const TRect r = it->GetRect();
                    if (item->GetStaff() == 0 && r.h > 0)
                        top = std::min (top, staff->YToOffset (r.y, 0));
                }
                else if (it->IsNote())
                {
                    for (int k = 0; k < item->GetNumParts(); ++k)
                        if (item->GetPartStaff (k) == 0)
                        {
                            const TRect r = item->GetExtraRect (k);
                            if (r.h > 0)
                                lowest = std::max (lowest, staff->YToOffset (r.y + r.h, 0));
                        }
                }
                else if (AboveLyrics (it) && item->GetStaff() == 0)
                {
                    const TRect r = it->GetRect();
                    if (r.h > 0 && r.w > 0 && r.y > middle)
                        lowest = std::max (lowest, staff->YToOffset (r.y + r.h, 0));
                }
            }
        }
        if (top == INT_MAX || lowest == INT_MIN)
            continue;
        const int shortfall = lowest + kLyricGap - top;
        if (shortfall <= 0)
            continue;
        for (auto& offset : staff->m_lyricOffsets)
            offset = (int16_t) std::min (32767, offset + shortfall);
    }
}
