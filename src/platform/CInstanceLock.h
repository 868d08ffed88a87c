#pragma once
#include <juce_core/juce_core.h>

// The one-instance lock: an exclusive lock on a file in the user's own folder, held while the
// program runs, so each user of a machine runs one copy (the framework's lock lives in a folder
// shared by every user). The system drops the lock when the process ends, also after a crash.
class CInstanceLock
{
public:
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock (const CInstanceLock&) = delete;
    CInstanceLock& operator= (const CInstanceLock&) = delete;

    // Takes the lock on `file` (created with its folder when missing); false when another
    // process holds it. A file that cannot be created or locked at all does not stop the start.
    bool Acquire (const juce::File& file);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
