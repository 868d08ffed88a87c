#pragma once
#include "platform/IMoviePlayer.h"
#include <juce_events/juce_events.h>

struct mpv_handle;
struct mpv_render_context;

// The movie player on libmpv: frames are rendered by mpv's software renderer into an image on
// the message thread whenever mpv reports one; seeks are exact; the sound is mpv's own.
class CMpvPlayer : public IMoviePlayer, private juce::AsyncUpdater
{
public:
    CMpvPlayer();
    ~CMpvPlayer() override;

    bool Load (const juce::File& file) override;
    void Close() override;
    bool IsLoaded() const override { return m_loaded; }
    // Opens libmpv the first time it is asked.
    bool IsAvailable() const override;
    juce::File GetFile() const override { return m_file; }

    void Play() override;
    void Stop() override;
    bool IsPlaying() const override;

    double GetPosition() const override;
    void SetPosition (double seconds) override;
    double GetDuration() const override { return m_duration; }
    juce::Rectangle<int> GetNaturalSize() const override { return m_size; }

    float GetVolume() const override { return m_volume; }
    void SetVolume (float volume) override;

    juce::Image GetCurrentFrame() const override { return m_frame; }
    void SetFrameSize (juce::Rectangle<int> size) override;

    // Renders a pending frame now (tests and benchmarks wait for frames without a message loop).
    bool RenderPendingFrame();

    // mpv's audio output for players made from now on ("null" in tests); empty: mpv's choice.
    static juce::String sAudioOutput;
    // The library file to open; empty: "libmpv.so.2", then "libmpv.so".
    static juce::String sLibraryName;

private:
    void handleAsyncUpdate() override;
    void Render();
    bool WaitForLoad();

    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
    juce::File m_file;
    bool m_loaded = false;
    double m_duration = 0.0;
    double m_seekTarget = 0.0;
    bool m_seeking = false;
    juce::Rectangle<int> m_size;
    juce::Rectangle<int> m_frameSize; // asked for by the view; empty: m_size
    float m_volume = 1.0f;
    juce::Image m_frame;
};
