#pragma once
#include "score/CArray.h"
#include "score/CStaff.h"

// The staves of one system, one per track in track order; copies are deep.
class CStaffArray : public CArray<CStaff>
{
public:
    CStaffArray() = default;
    CStaffArray (const CStaffArray& other) = default;
    CStaffArray& operator= (const CStaffArray& other) = default;

    // Takes the staff out and returns it; a default staff when index is out of range.
    CStaff RemoveAt (int index)
    {
        if (index < 0 || index >= size())
            return CStaff();
        CStaff out ((*this)[index]);
        RemoveRange (index, 1);
        return out;
    }
};
