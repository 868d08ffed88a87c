#pragma once
#include <vector>
#include "app/Helpers.h"

// The outline of what a staff already prints on one side of it, in view pixels of its page (y
// grows downward): over each column the outermost edge reached, the smallest top for the side
// above, the largest bottom for the side below. Held as disjoint segments sorted by x, so an
// outline costs what it holds, not the page's width. Message thread.
class CSkyline
{
public:
    enum class Side { kAbove, kBelow };

    explicit CSkyline (Side side = Side::kAbove) : m_side (side) {}

    Side GetSide() const { return m_side; }
    // Empties the outline and sets its side; keeps the room it had, so a reuse does not allocate.
    void Clear (Side side);
    void Clear() { Clear (m_side); }
    bool IsEmpty() const { return m_segments.empty(); }
    // Raises the outline over r's columns to r's outer edge (its top above, its bottom below). A
    // rectangle without width or height adds nothing.
    void Add (const TRect& r);
    // How far (pixels, 0 or more) r must move away from the staff, up for the side above and down
    // for the side below, so that its inner edge stays `gap` pixels clear of the outline over its
    // columns widened by `hGap` on each side. 0 when r already is that clear or nothing is there.
    int Clearance (const TRect& r, int gap, int hGap = 0) const;
    // The outermost edge (a y) over the columns [x0, x1); false, and edge untouched, when the
    // outline holds nothing there.
    bool Reach (int x0, int x1, int& edge) const;
    // The outermost edge over every column; false when the outline is empty.
    bool Extent (int& edge) const;
    // The segments held (for tests of the outline's shape): x0, x1 and the edge's y.
    struct TSegment
    {
        int x0, x1, edge;
        bool operator== (const TSegment&) const = default;
    };
    std::vector<TSegment> Segments() const;

private:
    // A segment's edge is kept as how far out it reaches: -top above, bottom below, so that one
    // maximum serves both sides.
    int Outward (int y) const { return m_side == Side::kAbove ? -y : y; }

    Side m_side;
    std::vector<TSegment> m_segments; // disjoint, by x0; edge as Outward
    std::vector<TSegment> m_scratch;  // the replaced run while a rectangle is added
};
