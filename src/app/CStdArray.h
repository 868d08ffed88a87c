#pragma once
#include <cstdlib>
#include <cstring>
#include <type_traits>

// A growable array of plain records (data, count, capacity), copied by moving bytes.
// Storage that cannot be had throws CStdArray<T>::exception.
template <typename T>
class CStdArray
{
    static_assert (std::is_trivially_copyable_v<T>, "records are moved as bytes");

public:
    enum exception : int
    {
        kNoMemory = 0
    };

    explicit CStdArray (int capacity = 0) { Reserve (capacity); }
    ~CStdArray() { std::free (m_data); }
    CStdArray (const CStdArray& o) { *this = o; }
    CStdArray& operator= (const CStdArray& o)
    {
        if (this != &o)
        {
            SetCapacity (o.m_count);
            if (o.m_count > 0)
                std::memcpy (m_data, o.m_data, sizeof (T) * (size_t) o.m_count);
            m_count = o.m_count;
        }
        return *this;
    }

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    // No range test: callers stay below GetCount().
    T& operator[] (int i) { return m_data[i]; }
    const T& operator[] (int i) const { return m_data[i]; }

    // Empties the array, keeping room for `capacity` records.
    void Clear (int capacity = 0)
    {
        m_count = 0;
        SetCapacity (capacity);
    }
    // Makes room for at least n records without changing the count.
    void Reserve (int n)
    {
        if (n > m_capacity)
            SetCapacity (n);
    }
    // Exactly n records of room; the count is cut to n.
    void SetCapacity (int n)
    {
        if (n < 0)
            n = 0;
        if (n == 0)
        {
            std::free (m_data);
            m_data = nullptr;
        }
        else
        {
            auto* p = static_cast<T*> (std::realloc (m_data, sizeof (T) * (size_t) n));
            if (p == nullptr)
                throw kNoMemory;
            m_data = p;
        }
        m_capacity = n;
        if (m_count > n)
            m_count = n;
    }
    // Sets the count; new records are zeroed.
    void SetCount (int n)
    {
        if (n < 0)
            n = 0;
        Reserve (n);
        if (n > m_count)
            std::memset (static_cast<void*> (m_data + m_count), 0, sizeof (T) * (size_t) (n - m_count));
        m_count = n;
    }
    void Add (const T& value)
    {
        const T v = value; // `value` may live in the storage that is about to move
        if (m_count >= m_capacity)
            Reserve (((m_count + (m_count + 1) / 2 + 9) / 8) * 8);
        std::memcpy (static_cast<void*> (m_data + m_count), &v, sizeof (T));
        ++m_count;
    }

private:
    T* m_data = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};
