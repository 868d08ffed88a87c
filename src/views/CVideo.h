#pragma once
#include <atomic>
#include <juce_core/juce_core.h>

// The requests by which the sequencer and the score document drive the video view (the cursor's
// seeks go to the video transport itself). Play, stop and seek may be posted from the audio
// thread: each is one pending slot that the video transport's timer takes (a later seek
// replaces a pending one). The rest is message thread only and does nothing while the video
// view does not exist.
class CVideo
{
public:
    void RequestVideoPlay();
    void RequestVideoStop();
    // Goes to SeekTime (ms).
    void SeekVideo (long ms);
    // The movie time of a seek to ms: ms / 1000 seconds, 0 for ms of 0 or below.
    static double SeekTime (long ms) { return ms > 0 ? (double) ms / 1000.0 : 0.0; }

    // The timer's side: each answers the pending request and clears it.
    bool TakePlayRequest();
    bool TakeStopRequest();
    double TakeSeekTime(); // -1 when none is pending

    // Loads the movie (asking for it when the file is gone); false when none was loaded.
    bool LoadVideo (const juce::String& path);
    juce::String GetVideoPath() const; // empty when no movie is loaded
    int GetVideoVolume() const;        // percent
    void SetVideoVolume (int percent);
    // Draws the picture at the current position again when the movie does not play.
    void RefreshVideoFrame();
    // Makes the video view once (the video window shows it).
    void CreateVideoView();
};

extern CVideo gVideo;
// The movie's position in seconds while it plays, -1 otherwise; the sequencer follows it.
extern std::atomic<double> gVideoTime;
