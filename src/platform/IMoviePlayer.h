#pragma once
#include <functional>
#include <juce_graphics/juce_graphics.h>

// A movie file played in memory: the video view draws its frames and drives it. Message
// thread only. Times are in seconds.
class IMoviePlayer
{
public:
    virtual ~IMoviePlayer() = default;

    // Opens the file, paused at its start; false (and nothing loaded) when it does not open.
    virtual bool Load (const juce::File& file) = 0;
    // False when the library that plays movies cannot be opened on this machine: Load then fails
    // for every file.
    virtual bool IsAvailable() const = 0;
    virtual void Close() = 0;
    virtual bool IsLoaded() const = 0;
    virtual juce::File GetFile() const = 0;

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;

    virtual double GetPosition() const = 0;
    // Goes to exactly this time (the frame shown at it), clamped to the movie.
    virtual void SetPosition (double seconds) = 0;
    virtual double GetDuration() const = 0;
    // The picture's own size; empty for a file without pictures.
    virtual juce::Rectangle<int> GetNaturalSize() const = 0;

    virtual float GetVolume() const = 0; // 0 to 1
    virtual void SetVolume (float volume) = 0;

    // The frame last rendered (invalid before the first).
    virtual juce::Image GetCurrentFrame() const = 0;
    // The size frames are rendered at, the size they are shown at, so that painting them needs no
    // scaling; empty: the natural size. The current frame is rendered again at the new size.
    virtual void SetFrameSize (juce::Rectangle<int> size) = 0;
    // Called on the message thread after a new frame was rendered.
    std::function<void()> onNewFrame;
};
