/*
 * Defines the program's single clipboard instance and the free function that forwards to it.
 */
#include "tasks/CClipboard.h"

CClipboard gClipboard;

void SetClipboard (int32_t tag, const juce::MemoryBlock& block) { gClipboard.Set (tag, block); }
