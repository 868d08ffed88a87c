#include "layout/PlaceWordsBelow.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include "items/CExpression.h"
#include "layout/PlaceTexts.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

// a namespace of its own: the layout's sources are built together
namespace placewordsbelow
{
// The system's lowest shown staff, its lowest sub-staff and how far down its own marks and
// syllables reach at most.
struct TLowest
{
    int track = -1;
    const CStaff* staff = nullptr;
    int sub = 0;
    int bottomLine = 0;
    int reach = 0;
};

// Whether the lowest shown staff holds an expression in the system: most hold none, and are not
// measured.
bool HoldsExpressions (CScore& score, const CLine& line, int track)
{
    for (int b = line.m_firstBar; track >= 0 && b < line.m_firstBar + line.m_numBars; ++b)
    {
        CTrkBar* tb = score.GetTrkBar (track, b);
        CScoreItem* it = nullptr;
        if (tb != nullptr && tb->GetNextItem (it, EXPRESSION_OBJ))
            return true;
    }
    return false;
}

// withWords: none when the lowest staff holds no expression in the system.
TLowest LowestOf (CScore& score, const CLine& line, bool withWords)
{
    TLowest low;
    low.track = line.GetLastVisibleStaff();
    low.staff = low.track >= 0 && (! withWords || HoldsExpressions (score, line, low.track)) ? line.GetStaff (low.track) : nullptr;
    if (low.staff == nullptr)
        return low;
    const CPage* page = line.GetPage();
    low.sub = std::max (1, low.staff->GetNumStaves()) - 1;
    low.bottomLine = std::max (low.staff->GetTopLineY (page, low.sub), low.staff->GetBottomLineY (page, low.sub));
    low.reach = low.bottomLine + low.staff->UnitsToScreen (&score, 1000, low.sub);
    return low;
}

bool FarUnder (const TLowest& low, const CLine& line, const CStaff& own, const CBarItem& o)
{
    if (! o.IsExpression() || ! o.IsLive() || o.IsHidden())
        return false;
    const auto& x = static_cast<const CExpression&> (o);
    return x.Has (CExpression::kPrintText) && own.OffsetToY (line.GetPage(), x.m_vOffset + x.m_repelVOffset, x.GetStaff()) > low.reach;
}

// Calls f (words, track bar, place) for each of the lowest shown staff's words in the system
// that stand far under it.
template <class F>
void ForEachFarWords (CScore& score, const CLine& line, const TLowest& low, const TLayoutContext& lc, F&& f)
{
    if (low.staff == nullptr)
        return;
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
    {
        CTrkBar* tb = score.GetTrkBar (low.track, b);
        if (tb == nullptr)
            continue;
        bool any = false;
        for (CScoreItem* it = nullptr; ! any && tb->GetNextItem (it, EXPRESSION_OBJ);)
            any = FarUnder (low, line, *low.staff, *static_cast<CBarItem*> (it));
        if (! any)
            continue;
        const TRecordChain where = ChainOf (*tb);
        if (where.staff == nullptr || where.bar == nullptr)
            continue;
        const TItemPlace place = PlaceOf (where, lc);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, EXPRESSION_OBJ);)
            if (auto* o = static_cast<CBarItem*> (it); FarUnder (low, line, *low.staff, *o))
                f (*o, *tb, place);
    }
}

struct TFar
{
    CBarItem* item;
    CTrkBar* trkBar;
    TRect box;        // where it stands unplaced
    int width, space; // as printed: the words and a space after them
};

// Moves the placement offset of item o (words of sub-staff sub) until its box's corner stands
// at `to`: the offsets are whole units (horizontal page units, vertical hundredths of the
// space) that round to pixels, so the box is measured again and moved by what is left.
void MoveTo (CScore& score, const CLine& line, const CStaff& staff, CBarItem& o, const TItemPlace& place, TPoint to)
{
    const int sub = o.GetStaff();
    const float perX = std::max (0.01f, (float) staff.UnitsToScreen (&score, 1000, 0) / 1000.0f);
    const float perY = std::max (0.01f, (float) (staff.OffsetToY (line.GetPage(), 1000, sub) - staff.OffsetToY (line.GetPage(), 0, sub)) / 1000.0f);
    CPlacedOffsets::TOffset at {};
    for (int k = 0; k < 4; ++k)
    {
        const TRect r = o.GetRect (place);
        if (r.x == to.x && r.y == to.y)
            break;
        at.dx += (int) std::lround ((float) (to.x - r.x) / perX);
        at.dy += (int) std::lround ((float) (to.y - r.y) / perY);
        score.m_placed.Set (o, line.m_number, at);
    }
}
} // namespace placewordsbelow

using namespace placewordsbelow;

bool StandsFarUnderSystem (CScore& score, const CLine& line, const CStaff& own, const CBarItem& words)
{
    const TLowest low = LowestOf (score, line, false);
    return low.staff != nullptr && FarUnder (low, line, own, words);
}

void FindWordsBelowSystem (CScore& score, const CLine& line, const TLayoutContext& lc, std::vector<std::pair<CBarItem*, TRect>>& found)
{
    ForEachFarWords (score, line, LowestOf (score, line, true), lc, [&] (CBarItem& o, CTrkBar&, const TItemPlace& place) {
        found.emplace_back (&o, o.GetRect (place));
    });
}

void PlaceWordsBelowSystem (CScore& score, CLine& line, const TLayoutContext& lc)
{
    const TLowest low = LowestOf (score, line, true);
    std::vector<TFar> words;
    ForEachFarWords (score, line, low, lc, [&] (CBarItem& o, CTrkBar& tb, const TItemPlace& place) {
        score.m_placed.Set (o, line.m_number, {});
        const TRect r = o.GetRect (place);
        if (r.h > 0)
            words.push_back ({ &o, &tb, r, PrintedBox (*place.artist, &score, o, place).w,
                               PrintedStrWidth (*place.artist, &score, WordsFont (static_cast<const CExpression&> (o)), " ") });
    });
    if (words.empty())
        return;
    const CStaff& staff = *low.staff;
    const CPage* page = line.GetPage();
    std::vector<const CBarItem*> far;
    for (const TFar& w : words)
        far.push_back (w.item);
    std::sort (far.begin(), far.end());
    // the lowest staff's notes, syllables and marks across the system, as placed
    int floor = low.bottomLine;
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
    {
        CTrkBar* tb = score.GetTrkBar (low.track, b);
        const TRecordChain where = tb != nullptr ? ChainOf (*tb) : TRecordChain {};
        if (where.staff == nullptr || where.bar == nullptr)
            continue;
        const TItemPlace place = PlaceOf (where, lc);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* o = static_cast<CBarItem*> (it);
            if (! o->IsLive() || o->IsHidden() || std::binary_search (far.begin(), far.end(), o))
                continue;
            const TRect r = o->GetRect (place);
            if (r.w > 0 && r.h > 0)
                floor = std::max (floor, r.y + r.h);
        }
    }
    // top down: lines set close keep their distance, wider gaps (words a file spreads over its
    // page) close to two lines' height
    std::stable_sort (words.begin(), words.end(), [] (const TFar& a, const TFar& b) { return a.box.y < b.box.y; });
    std::vector<TPoint> at (words.size());
    at[0].y = floor + staff.UnitsToScreen (&score, 100, low.sub);
    for (size_t i = 1; i < words.size(); ++i)
        at[i].y = at[i - 1].y + std::min (words[i].box.y - words[i - 1].box.y, 2 * words[i - 1].box.h);
    for (size_t i = 0; i < words.size(); ++i)
        at[i].x = words[i].box.x;
    // words set in a row (within half a line of its first) keep a space between them: columns
    // set for another font may leave ours too little room. Words set well into the one before
    // them are no neighbours of it in the row: they keep their place.
    std::vector<std::vector<size_t>> rows;
    for (size_t first = 0, end = 0; first < words.size(); first = end)
    {
        for (end = first + 1; end < words.size() && at[end].y < at[first].y + words[first].box.h / 2;)
            ++end;
        std::vector<size_t>& row = rows.emplace_back (end - first);
        std::iota (row.begin(), row.end(), first);
        std::stable_sort (row.begin(), row.end(), [&at] (size_t a, size_t b) { return at[a].x < at[b].x; });
        int free = std::numeric_limits<int>::min();
        for (size_t k = 0; k < row.size(); ++k)
        {
            const size_t i = row[k];
            const TFar* before = k > 0 ? &words[row[k - 1]] : nullptr;
            if (before == nullptr || before->box.x + before->width - words[i].box.x <= words[i].space)
                at[i].x = std::max (at[i].x, free);
            free = std::max (free, at[i].x + words[i].width + words[i].space);
        }
    }
    // columns may run past the system (set for a page wider than ours): the words move left
    // together as far as the system's start, a row still too long moves on alone as far, and
    // what is left past the end goes on in a line of its own under the row, from the system's
    // start, pushing the rows after it down
    const int left = staff.GetLeft (page), right = staff.GetRight (page);
    int start = std::numeric_limits<int>::max(), end = std::numeric_limits<int>::min();
    for (size_t i = 0; i < words.size(); ++i)
    {
        start = std::min (start, at[i].x);
        end = std::max (end, at[i].x + words[i].width);
    }
    if (end > right)
    {
        const int back = std::min (end - right, std::max (0, start - left));
        int down = 0;
        for (const std::vector<size_t>& row : rows)
        {
            int lineHeight = 0, rowStart = std::numeric_limits<int>::max(), rowEnd = std::numeric_limits<int>::min();
            for (size_t i : row)
            {
                lineHeight = std::max (lineHeight, words[i].box.h);
                rowStart = std::min (rowStart, at[i].x - back);
                rowEnd = std::max (rowEnd, at[i].x - back + words[i].width);
            }
            int lines = 0, offset = back + std::clamp (rowEnd - right, 0, std::max (0, rowStart - left));
            for (size_t i : row)
            {
                int x = at[i].x - offset;
                if (x + words[i].width > right && x > left)
                {
                    ++lines;
                    offset = at[i].x - left;
                    x = left;
                }
                at[i].x = x;
                at[i].y += down + lines * lineHeight;
            }
            down += lines * lineHeight;
        }
    }
    // a word set on one over it (of another line) stands under it, clear
    const int pad = std::max (1, staff.UnitsToScreen (&score, 25, low.sub));
    const auto meets = [&] (size_t i, size_t j) {
        return at[i].x - pad < at[j].x + words[j].width && at[j].x < at[i].x + words[i].width + pad && at[i].y < at[j].y + words[j].box.h
               && at[j].y < at[i].y + words[i].box.h;
    };
    for (size_t i = 1; i < words.size(); ++i)
        for (bool moved = true; moved;)
        {
            moved = false;
            for (size_t j = 0; j < i; ++j)
                if (meets (i, j))
                {
                    at[i].y = at[j].y + words[j].box.h + pad;
                    moved = true;
                }
        }
    for (size_t i = 0; i < words.size(); ++i)
        MoveTo (score, line, staff, *words[i].item, PlaceOf (ChainOf (*words[i].trkBar), lc), at[i]);
}
