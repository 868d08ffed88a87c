#pragma once
#include "score/CScoreItem.h"

// Builds the class of `status` in place over the record at pMem without touching its bytes
// (only the dispatch pointer, the status and - for codes without a class - byte 13 bit 1).
// The stored length is kept. Codes 11 and 32 of older records resolve by their subtype at
// byte 18 into the current codes. Never fails, never allocates. Returns pMem.
CScoreItem* ConstructItem (int status, void* pMem);

// True when ConstructItem builds a bar item (a class an item buffer may hold) for status.
bool IsBarItemStatus (int status);
