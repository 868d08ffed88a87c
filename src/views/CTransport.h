#pragma once

// The transport bar's command entry points.
// Stand-in for now: the transport bar comes with the main view's work; the entry points
// record the last id they were given so that routing can be followed.
class CTransport
{
public:
    // Transport commands (play, stop, record, tools ...).
    static void DoCommand (int id);
    // View commands (page or linear view, zoom, voices).
    static void DoViewCommand (int id);

    static int sLastCommand;     // -1 none
    static int sLastViewCommand; // -1 none
};
