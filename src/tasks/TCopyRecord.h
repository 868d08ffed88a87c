#pragma once
#include <juce_core/juce_core.h>
#include "score/CSelect.h"
#include "tasks/TClipHeader.h"

class CScore;

// The work record of a copy: the score copied from, its selection's corners and the block
// being built (empty between copies). One instance, gCopyRecord. Message thread only.
struct TCopyRecord
{
    CScore* m_pScore = nullptr;
    TSelPos m_start, m_end;
    TClipHeader m_header {};
    juce::MemoryBlock m_block;
};

extern TCopyRecord gCopyRecord;

// Packs the active score's selection into gClipboard (tag "KSCB"): the header, the measure
// records of the range, one track-bar run per track of the range and the selected page items.
// Nothing selected stores the header alone with hasData 0. False when a working buffer cannot
// be had; the clipboard is then left empty.
bool CopyToClipboard (TCopyRecord& work);

// A name cut to fit `room` bytes with its NUL, never inside a UTF-8 sequence.
void CopyNameCut (const juce::String& name, char* out, size_t room);
