/*
 * Keeps attached items unique by item pointer: a repeated Add returns true but leaves the first
 * entry's note and part.
 */
#include "items/TAttachedItems.h"
#include <new>

bool TAttachedItems::Add (CTrkBar* trkBar, CBarItem* item, CRawHead* note, int part)
{
    for (const TEntry& e : entries)
        if (e.item == item)
            return true;
    try
    {
        entries.push_back ({ part, item, note, trkBar });
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}
