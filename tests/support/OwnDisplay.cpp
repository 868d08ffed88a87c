#include "support/OwnDisplay.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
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

namespace
{
constexpr int kScreenWidth = 1920, kScreenHeight = 1200;

// A new server gives the focus to the window under the pointer (its middle), so the first window
// mapped there takes the focus unasked and loses it when the pointer moves. A display that tests
// have run on holds the focus on its root, and its pointer where GiveXFocus parks it, in the far
// corner: the new one is set so, and a test's first window takes the focus only when it asks.
void SettleFocusAndPointer (const char* name)
{
    void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;
    using Display = void;
    const auto open = reinterpret_cast<Display* (*) (const char*)> (::dlsym (x11, "XOpenDisplay"));
    const auto root = reinterpret_cast<unsigned long (*) (Display*)> (::dlsym (x11, "XDefaultRootWindow"));
    const auto focus = reinterpret_cast<int (*) (Display*, unsigned long, int, unsigned long)> (::dlsym (x11, "XSetInputFocus"));
    const auto warp = reinterpret_cast<int (*) (Display*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int)> (
        ::dlsym (x11, "XWarpPointer"));
    const auto sync = reinterpret_cast<int (*) (Display*, int)> (::dlsym (x11, "XSync"));
    const auto close = reinterpret_cast<int (*) (Display*)> (::dlsym (x11, "XCloseDisplay"));
    if (open != nullptr && root != nullptr && focus != nullptr && warp != nullptr && sync != nullptr && close != nullptr)
        if (Display* display = open (name))
        {
            constexpr int kRevertToParent = 2;
            const unsigned long r = root (display);
            focus (display, r, kRevertToParent, 0);
            warp (display, 0, r, 0, 0, 0, 0, kScreenWidth - 1, kScreenHeight - 1);
            sync (display, 0);
            close (display);
        }
    ::dlclose (x11);
}
} // namespace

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
        const std::string screen = std::to_string (kScreenWidth) + "x" + std::to_string (kScreenHeight) + "x24";
        // the server picks a free display number itself (no race between tests starting at once)
        ::execl ("/usr/bin/Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(), "-noreset",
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
    const std::string name = ":" + number;
    ::setenv ("DISPLAY", name.c_str(), 1);
    SettleFocusAndPointer (name.c_str());
    return true;
}

TOwnDisplay::~TOwnDisplay()
{
    if (m_server <= 0)
        return;
    ::kill (m_server, SIGTERM);
    ::waitpid (m_server, nullptr, 0);
}
