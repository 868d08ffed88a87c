/*
 * Holds a non-blocking flock on an open descriptor, which is kept in m_fd until Release or the
 * destructor closes it.
 */
#include "platform/CInstanceLock.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CInstanceLock::~CInstanceLock() { Release(); }

bool CInstanceLock::Acquire (const juce::File& file)
{
    Release();
    file.getParentDirectory().createDirectory();
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        // errno is read before close, which may overwrite it and blur "held" with "cannot lock".
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close (fd);
        return ! heldElsewhere;
    }
    m_fd = fd;
    return true;
}

void CInstanceLock::Release()
{
    if (m_fd >= 0)
    {
        ::flock (m_fd, LOCK_UN);
        ::close (m_fd);
        m_fd = -1;
    }
}
