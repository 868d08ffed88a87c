#include "support/OwnDisplay.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

bool TakeOwnDisplayArgument (int& argc, char** argv)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--own-display") == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    argc = kept;
    argv[argc] = nullptr;
    return found;
}

bool TOwnDisplay::Start()
{
    int ready[2];
    if (::pipe2 (ready, O_CLOEXEC) != 0)
        return false;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close (ready[0]);
        ::close (ready[1]);
        return false;
    }
    if (child == 0)
    {
        // the server goes with the test, however the test ends
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit (1);
        ::close (ready[0]);
        // the end the server writes its number to stays open across exec
        const int fd = ::dup (ready[1]);
        const int quiet = ::open ("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2 (quiet, STDERR_FILENO), ::dup2 (quiet, STDOUT_FILENO);
        const std::string fdText = std::to_string (fd);
        // the server picks a free display number itself (no race between tests starting at once)
        ::execl ("/usr/bin/Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1920x1200x24", "-noreset",
                 "-nolisten", "tcp", (char*) nullptr);
        ::_exit (127);
    }
    m_server = child;
    ::close (ready[1]);
    std::string number;
    for (;;)
    {
        pollfd p { ready[0], POLLIN, 0 };
        if (::poll (&p, 1, 30000) <= 0)
            break;
        char c;
        const ssize_t n = ::read (ready[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    ::close (ready[0]);
    if (number.empty())
    {
        std::fputs ("--own-display: Xvfb did not start\n", stderr);
        return false;
    }
    ::setenv ("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

TOwnDisplay::~TOwnDisplay()
{
    if (m_server <= 0)
        return;
    ::kill (m_server, SIGTERM);
    ::waitpid (m_server, nullptr, 0);
}
