#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

class CScore;
class CTrack;

// The file browser's preview of a Standard MIDI File: the notes of its first track through the
// output of the current track, 110 quarter notes a minute, one step every 10 ms. The track is
// found again by its unique id at every send, so a closed score or a deleted track ends the
// preview instead of reaching a track that is gone. One instance, gMidiPreview, made by the
// browser. Message thread only.
class CPlayMidiFile : public juce::Timer, public juce::MidiFile
{
public:
    static constexpr int kStepMs = 10;
    static constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024; // read whole on the message thread

    enum EStart { kStarted, kNotStarted, kTooLarge };

    ~CPlayMidiFile() override;
    // Reads the file and starts playing it through the current track of the score shown.
    EStart Start (const juce::File& file);
    // Ends a running preview with an all-notes-off on the track's channel; forgets the file.
    void Stop();
    bool IsPlaying() const { return isTimerRunning(); }
    void timerCallback() override { Step(); }
    // One 10 ms step (the timer's work).
    void Step();

    int32_t m_eventIndex = 0;
    int32_t m_tick = 0;     // in 480ths of a quarter note
    int32_t m_tempo = 110;  // quarter notes a minute
    int32_t m_accumulator = 0;
    int32_t m_division = 480; // the file's ticks per quarter note
    const juce::MidiMessageSequence* m_sequence = nullptr;
    CScore* m_score = nullptr; // the main score of the track
    int32_t m_trackId = -1;

private:
    CTrack* FindTrack() const;
};

extern CPlayMidiFile* gMidiPreview;
