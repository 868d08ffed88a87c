#pragma once
#include <cstddef>

// The program's clipboard of score items.
// Stand-in for now: Cut and Copy do not fill it yet (they come with the clipboard tasks),
// so it stays empty; the paste commands ask it whether it holds data.
class CClipboard
{
public:
    bool HasData() const { return m_size > 0; }

private:
    size_t m_size = 0; // bytes of copied items
};

extern CClipboard gClipboard;
