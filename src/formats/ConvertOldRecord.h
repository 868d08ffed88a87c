#pragma once
#include <cstdint>

class CBarItem;

// Turns an item record of the PC version-2 score document (little-endian; int16 length at 0,
// status at 2, flags word at 4, clock at 6, slot at 8) into the item built over `item` (its
// class already constructed in a cleared scratch record of at least roomBytes bytes). False
// when the record cannot become an item of its class inside that room (damaged counts).
bool ConvertOldRecord (CBarItem& item, const uint8_t* record, int recordLength, int roomBytes);
