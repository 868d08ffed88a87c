#include "score/CItemArray.h"
#include "score/ApplyItemFontMap.h"
#include "score/ConstructItem.h"
#include "formats/CChunkFile.h"
#include "app/TError.h"
#include <cstring>
#include <new>
#include <vector>
#include <algorithm>

namespace
{
// A zeroed record area with room for the largest old record and what conversions add.
struct TScratchRecord
{
    std::vector<uint8_t> bytes = std::vector<uint8_t> ((size_t) kMaxOldRecordSize + 64);
    CBarItem* Fresh()
    {
        std::fill (bytes.begin(), bytes.end(), 0);
        return new (bytes.data()) CBarItem();
    }
};
} // namespace

CScoreItem* CItemArray::GetItem (int index)
{
    CBarItem* r = m_items.First();
    if (r == nullptr)
        return nullptr;
    for (int i = 0; i < index; ++i)
    {
        if (r->m_status == EOB_OBJ || i + 1 >= m_count)
            return nullptr;
        r = r->NextItem();
        if (! m_items.Holds (r))
            return nullptr;
    }
    return r->m_status == EOB_OBJ ? nullptr : r;
}

CScoreItem* CItemArray::InsertItem (int index, const CScoreItem* item)
{
    if (m_items.getSize() == 0)
    {
        CBarItem eob;
        m_items.Append (&eob);
    }
    // Room before record `index`, walking at most m_count records.
    auto* base = (uint8_t*) m_items.getData();
    // the records need not be bar items (older lyric lines are not): step by their lengths
    auto* r = (CScoreItem*) base;
    for (int i = 0; i < index && i < m_count && r->m_status != EOB_OBJ; ++i)
        r = (CScoreItem*) ((uint8_t*) r + r->GetLength());
    const size_t off = (size_t) ((uint8_t*) r - base);
    std::vector<uint8_t> copy ((const uint8_t*) item, (const uint8_t*) item + item->GetLength());
    const size_t old = m_items.getSize();
    m_items.setSize (old + copy.size(), false);
    auto* d = (uint8_t*) m_items.getData();
    std::memmove (d + off + copy.size(), d + off, old - off);
    std::memcpy (d + off, copy.data(), copy.size());
    ++m_count;
    return (CScoreItem*) (d + off);
}

CScoreItem* CItemArray::RemoveItem (CScoreItem* item)
{
    --m_count;
    return m_items.RemoveItem (item);
}

CScoreItem* CItemArray::DuplicateItem (CScoreItem* item)
{
    ++m_count;
    return m_items.DuplicateItem (item);
}

std::unique_ptr<CItemArray> CItemArray::Clone() const
{
    auto copy = std::make_unique<CItemArray>();
    m_items.CopyTo (copy->m_items);
    copy->m_count = m_count;
    return copy;
}

void CItemArray::AssignFrom (const CItemArray& other)
{
    if (this == &other)
        return;
    other.m_items.CopyTo (m_items);
    m_count = other.m_count;
}

void CItemArray::ReadOld (CScore* score, CChunkFile& file, int tag)
{
    file.BeginChunk (tag);
    file.GetLong();
    const int n = file.GetShort();
    if (n < 0)
        ThrowOnError (kErrCorrupted);

    CItemBuffer block;
    CBarItem eob;
    block.Append (&eob);
    TScratchRecord scratch;
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        const int shortReads = file.GetShortReads();
        CScoreItem* rec = scratch.Fresh();
        rec->ReadOld (score, file);
        // A record cut off by the end of its chunk, or one no item buffer may hold.
        if (file.GetShortReads() != shortReads || rec->GetLength() < kBarItemHeaderSize
            || rec->GetLength() > kMaxOldRecordSize || rec->GetStatus() == EOB_OBJ)
            ThrowOnError (kErrCorrupted);
        // Records lie one after another: an odd length (the format has none) would put the next
        // one at an odd address. The record is padded to even with a zero byte.
        if (rec->GetLength() % 2 != 0)
            rec->SetLength (rec->GetLength() + 1);
        // Deleted, or a code without a class (which the factory marks deleted).
        if ((rec->Bytes()[13] & CBarItem::kDeleted) != 0 || ! IsBarItemStatus (rec->GetStatus()))
            continue;
        ++count;
        block.Append (rec);
    }
    m_items.swapWith (block);
    m_count = count;
    file.EndChunk();
}

void CItemArray::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    for (int i = 0; i < m_count; ++i)
        if (CScoreItem* p = GetItem (i))
            ApplyItemFontMap (p, table, nullptr); // page items hold no notes
}
