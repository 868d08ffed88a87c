// A window test run with --own-display gets an X server of its own (Xvfb, no window manager, as
// the shared test display), so window tests run side by side: none sees another's windows, grabs
// another's pixels or takes another's focus. The server ends with the test process, also when
// the process is killed.
#pragma once

class TOwnDisplay
{
public:
    // Starts the server and points DISPLAY at it; false (with a message on stderr) when it
    // does not come up.
    bool Start();
    ~TOwnDisplay();

private:
    int m_server = -1;
};

// Takes "--own-display" out of the arguments; true when it was there.
bool TakeOwnDisplayArgument (int& argc, char** argv);
