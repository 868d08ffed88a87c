#pragma once
#include "score/CItemArray.h"

// The items attached to pages (page texts, pictures, graphics).
class CPageItemArray : public CItemArray
{
};
