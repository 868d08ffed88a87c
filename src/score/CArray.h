#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include "score/ScoreTypes.h"
#include <utility>
#include "app/TError.h"
#include "formats/CChunkFile.h"

class CScore;
class CChunkFile;

// Contiguous array of fixed-size records held by value. Records are moved by their bytes
// (a record never points into itself), so growing and shifting is one block move; copies go
// through the record's copy constructor, which decides what a copy shares.
template <typename T>
class CArray
{
public:
    CArray() = default;
    CArray (const CArray& other) { CopyFrom (other); }
    CArray& operator= (const CArray& other)
    {
        if (this != &other)
        {
            Clear();
            CopyFrom (other);
        }
        return *this;
    }
    virtual ~CArray() { Clear(); }

    // Reads one list chunk of an old binary score: tag, int16 count, then each record reads
    // itself. A wrong tag is TError 3; a negative count or one the chunk (or the rest of the
    // file) cannot hold is 10.
    virtual void ReadOld (CScore* score, CChunkFile& file, int tag)
    {
        if (file.GetTag() != tag)
            ThrowOnError (kErrUnknownFileType);
        const int n = file.GetShort();
        // every record takes at least one byte of the chunk
        if (n < 0 || (file.IsBounded() && n > file.GetWindowLeft()))
            ThrowOnError (kErrCorrupted);
        // a list outside a chunk: every record takes at least a chunk header of the file
        if (! file.IsBounded() && (int64_t) n * 8 > file.GetFileSize() - file.GetPosition())
            ThrowOnError (kErrCorrupted);
        Resize (n);
        for (int i = 0; i < n; ++i)
        {
            m_data[i].ReadOld (score, file);
            if constexpr (requires { m_data[i].m_number; })
                m_data[i].m_number = (int16_t) i;
        }
    }

    int size() const { return m_count; }
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    bool isEmpty() const { return m_count == 0; }
    T& operator[] (int i) { return m_data[i]; }
    const T& operator[] (int i) const { return m_data[i]; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }
    // Null for an index outside the array.
    T* Get (int i) { return (i >= 0 && i < m_count) ? m_data + i : nullptr; }
    const T* Get (int i) const { return (i >= 0 && i < m_count) ? m_data + i : nullptr; }

    // Inserts n copies of rec before index; an index outside 0..size-1 appends; n <= 0 does nothing.
    void InsertCopies (int index, const T& rec, int n)
    {
        if (n <= 0)
            return;
        if (index < 0 || index >= m_count)
            index = m_count;
        // rec may live in this array: find it again after the block moves
        const int aliased = (&rec >= m_data && &rec < m_data + m_count) ? int (&rec - m_data) : -1;
        Reserve (m_count + n);
        std::memmove ((void*) (m_data + index + n), (const void*) (m_data + index), sizeof (T) * size_t (m_count - index));
        int src = aliased;
        if (src >= index)
            src += n;
        const T& from = src >= 0 ? m_data[src] : rec;
        for (int i = 0; i < n; ++i)
            CopyRecord (m_data + index + i, from);
        m_count += n;
    }
    void InsertAt (int index, const T& rec) { InsertCopies (index, rec, 1); }
    void Add (const T& rec) { InsertCopies (m_count, rec, 1); }

    // Destroys and removes start .. start+count-1, both ends clamped to the array.
    void RemoveRange (int start, int count)
    {
        int end = start + count;
        if (start < 0)
            start = 0;
        if (end > m_count)
            end = m_count;
        if (start >= end)
            return;
        for (int i = start; i < end; ++i)
            m_data[i].~T();
        std::memmove ((void*) (m_data + start), (const void*) (m_data + end), sizeof (T) * size_t (m_count - end));
        m_count -= end - start;
        ShrinkIfSparse();
    }

    // Takes the record out without destroying it; the caller gets its bytes (and what it owns).
    void TakeOut (int index, void* dst)
    {
        std::memcpy (dst, (const void*) (m_data + index), sizeof (T));
        std::memmove ((void*) (m_data + index), (const void*) (m_data + index + 1), sizeof (T) * size_t (m_count - index - 1));
        --m_count;
        ShrinkIfSparse();
    }

    // Moves record `from` to position `to` by its bytes; the records between shift by one.
    void Move (int from, int to)
    {
        if (from < 0 || from >= m_count || to < 0 || to >= m_count || from == to)
            return;
        alignas (T) unsigned char tmp[sizeof (T)];
        std::memcpy (tmp, (const void*) (m_data + from), sizeof (T));
        if (from < to)
            std::memmove ((void*) (m_data + from), (const void*) (m_data + from + 1), sizeof (T) * size_t (to - from));
        else
            std::memmove ((void*) (m_data + to + 1), (const void*) (m_data + to), sizeof (T) * size_t (from - to));
        std::memcpy ((void*) (m_data + to), tmp, sizeof (T));
    }

    // Appends default records or removes the tail until the array holds n records.
    void Resize (int n)
    {
        if (n < 0)
            n = 0;
        if (n > m_count)
        {
            Reserve (n);
            while (m_count < n)
                new (m_data + m_count++) T();
        }
        else if (n < m_count)
            RemoveRange (n, m_count - n);
    }

    void Clear()
    {
        for (int i = 0; i < m_count; ++i)
            m_data[i].~T();
        std::free (m_data);
        m_data = nullptr;
        m_count = m_capacity = 0;
    }

    // Capacity rule shared by the record arrays: need + need/2 + 8, rounded down to 8.
    void Reserve (int need)
    {
        if (need <= m_capacity)
            return;
        SetCapacity ((need + need / 2 + 8) & ~7);
    }

private:
    // A record's own copy constructor decides what a copy shares; records without one are
    // copied as bytes under a fresh dispatch pointer (owned data is then shared).
    static void CopyRecord (T* dst, const T& src)
    {
        if constexpr (std::is_copy_constructible_v<T>)
            new (dst) T (src);
        else
        {
            new (dst) T (kNoInit);
            std::memcpy ((uint8_t*) dst + 8, (const uint8_t*) &src + 8, sizeof (T) - 8);
        }
    }
    void CopyFrom (const CArray& other)
    {
        if (other.m_count == 0)
            return;
        SetCapacity (other.m_count);
        for (int i = 0; i < other.m_count; ++i)
            CopyRecord (m_data + i, other.m_data[i]);
        m_count = other.m_count;
    }
    void ShrinkIfSparse()
    {
        if (m_count * 2 < m_capacity)
            SetCapacity (m_count);
    }
    void SetCapacity (int cap)
    {
        if (cap == 0)
        {
            std::free (m_data);
            m_data = nullptr;
            m_capacity = 0;
            return;
        }
        void* p = std::malloc (sizeof (T) * size_t (cap));
        if (p == nullptr)
            ThrowMemError();
        if (m_count > 0)
            std::memcpy (p, (const void*) m_data, sizeof (T) * size_t (m_count));
        std::free (m_data);
        m_data = static_cast<T*> (p);
        m_capacity = cap;
    }

    T* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};
