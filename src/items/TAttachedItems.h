#pragma once
#include <cstddef>
#include <vector>

class CBarItem;
class CRawHead;
class CTrkBar;

// The items attached to notes (ties, slurs, beams, tuplets ...), each listed once with the
// note it hangs on and the track bar that holds it. The list grows as needed, so a note with
// many attached items never loses one. Message thread only.
struct TAttachedItems
{
    struct TEntry
    {
        int part;          // head index, -32767 for the whole note
        CBarItem* item;    // not owned; valid until its track bar's buffer changes
        CRawHead* note;
        CTrkBar* trkBar;
    };

    // Appends the entry unless the item is listed already; false only when memory runs out.
    bool Add (CTrkBar* trkBar, CBarItem* item, CRawHead* note, int part);
    int GetCount() const { return (int) entries.size(); }
    const TEntry& operator[] (int i) const { return entries[(std::size_t) i]; }
    void Clear() { entries.clear(); }

    std::vector<TEntry> entries;
};
