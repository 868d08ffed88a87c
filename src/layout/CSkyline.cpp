/*
 * Builds and queries a staff's outline as sorted segments that do not overlap. Edges are stored as
 * outward distances, so a larger value is further from the staff on both sides, and Outward turns
 * them back into y for callers. Add rewrites only the segments a rectangle meets; the queries rely
 * on the order it keeps.
 */
#include "layout/CSkyline.h"
#include <algorithm>
#include <climits>

void CSkyline::Clear (Side side)
{
    m_side = side;
    m_segments.clear();
}

void CSkyline::Add (const TRect& r)
{
    if (r.w <= 0 || r.h <= 0)
        return;
    const int x0 = r.x, x1 = r.x + r.w;
    const int v = m_side == Side::kAbove ? -r.y : r.y + r.h;
    // the run of segments that meet or touch [x0, x1): touching ones of the same edge join
    auto first = std::lower_bound (m_segments.begin(), m_segments.end(), x0, [] (const TSegment& s, int x) { return s.x1 < x; });
    auto last = first;
    while (last != m_segments.end() && last->x0 <= x1)
        ++last;
    m_scratch.clear();
    // Drops empty spans, so the calls below need no case checks, and joins a span to the one
    // before when they touch at the same edge.
    const auto put = [this] (int a, int b, int value) {
        if (a >= b)
            return;
        if (! m_scratch.empty() && m_scratch.back().x1 == a && m_scratch.back().edge == value)
            m_scratch.back().x1 = b;
        else
            m_scratch.push_back ({ a, b, value });
    };
    // x is the first column of r not yet written. With [0, 10) at 5, adding [6, 14) at 8 writes
    // [0, 6) at 5 and [6, 10) at 8, which the last put extends to 14.
    int x = x0;
    for (auto s = first; s != last; ++s)
    {
        put (s->x0, std::max (s->x0, std::min (s->x1, x0)), s->edge); // its part before r
        put (x, std::max (x, s->x0), v);                              // the gap before it
        const int a = std::max (x, s->x0), b = std::min (s->x1, x1);
        put (a, b, std::max (s->edge, v));
        put (std::max (s->x0, x1), s->x1, s->edge); // its part after r
        x = std::max (x, b);
    }
    put (x, x1, v);
    const auto at = m_segments.erase (first, last);
    m_segments.insert (at, m_scratch.begin(), m_scratch.end());
}

int CSkyline::Clearance (const TRect& r, int gap, int hGap) const
{
    if (r.w <= 0 || r.h <= 0)
        return 0;
    int edge = 0;
    if (! Reach (r.x - hGap, r.x + r.w + hGap, edge))
        return 0;
    // how far out r's inner edge is, against how far the outline reaches
    const int inner = m_side == Side::kAbove ? -(r.y + r.h) : r.y;
    // Above, with the outline's top at y 100, r's bottom at 105 and a gap of 4: -100 + 4 + 105 =
    // 9, which brings the bottom to 96.
    return std::max (0, Outward (edge) + gap - inner);
}

bool CSkyline::Reach (int x0, int x1, int& edge) const
{
    // Unlike in Add, a segment that merely touches x0 does not count.
    auto s = std::lower_bound (m_segments.begin(), m_segments.end(), x0, [] (const TSegment& seg, int x) { return seg.x1 <= x; });
    int most = INT_MIN;
    for (; s != m_segments.end() && s->x0 < x1; ++s)
        most = std::max (most, s->edge);
    if (most == INT_MIN)
        return false;
    edge = Outward (most);
    return true;
}

bool CSkyline::Extent (int& edge) const
{
    if (m_segments.empty())
        return false;
    int most = INT_MIN;
    for (const TSegment& s : m_segments)
        most = std::max (most, s.edge);
    edge = Outward (most);
    return true;
}

std::vector<CSkyline::TSegment> CSkyline::Segments() const
{
    std::vector<TSegment> out (m_segments);
    // Negating twice gives the value back, so Outward also converts a stored edge to its y.
    for (TSegment& s : out)
        s.edge = Outward (s.edge);
    return out;
}
