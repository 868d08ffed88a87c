#pragma once

// The instrument definition documents of the "Sound Maps" folder.
// Stand-in for now: only the quit call exists; reading and keeping the documents come with
// the audio engine's own work.
class CSoundMaps
{
public:
    // Does nothing; called at quit.
    static void Shutdown();
};
