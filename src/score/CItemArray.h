#pragma once
#include <memory>
#include "score/CItemBuffer.h"

class CChunkFile;
class CScore;
struct TFontStorage;
template <typename T> class CStdArray;

// A counted item buffer with virtual operations: the score's page items and lyric lines.
// The count leaves out the end record.
class CItemArray
{
public:
    CItemArray() = default;
    virtual ~CItemArray() = default;

    // Inserts a copy before record `index` (an index past the count appends); count + 1.
    CScoreItem* InsertItem (int index, const CScoreItem* item);
    CScoreItem* RemoveItem (CScoreItem* item);
    // Record `index` (0 or negative: the first); null past the last counted record.
    CScoreItem* GetItem (int index);
    CScoreItem* DuplicateItem (CScoreItem* item);
    // A new plain array with a copy of the block and the same count; the caller owns it.
    std::unique_ptr<CItemArray> Clone() const;
    // Takes a copy of other's block and count (a snapshot put back).
    void AssignFrom (const CItemArray& other);
    // Reads an item chunk of the older format: int32 (unused), int16 count, the records.
    // Deleted records are dropped. TError 10 for a negative count, a record that runs past
    // the chunk, or one a bar item cannot be.
    void ReadOld (CScore* score, CChunkFile& file, int tag);
    // Old files: every record's fonts through the file's font table.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);

    int GetCount() const { return m_count; }
    CItemBuffer& GetBuffer() { return m_items; }

protected:
    CItemBuffer m_items;
    int32_t m_count = 0;
};
