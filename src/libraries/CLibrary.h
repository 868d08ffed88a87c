#pragma once
#include <cstdint>

// Base of the program's libraries: a format version and the operations every library offers.
class CLibrary
{
public:
    CLibrary() = default;
    virtual ~CLibrary() = default;
    CLibrary (const CLibrary&) = delete;
    CLibrary& operator= (const CLibrary&) = delete;

    virtual int GetCount() const { return 0; }
    virtual void Load() {}
    virtual void* GetItem (int /*index*/) { return nullptr; }
    virtual void DeleteItem (int /*index*/) {}

    int16_t version = 16;
};
