// Offline export of a whole score through an audio engine, as the export dialog runs it with
// the offline render mode: shared by bench/export_audio, the export benchmark and the tests.
#pragma once
#include <chrono>
#include <cmath>
#include <thread>
#include <juce_core/juce_core.h>
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "playback/CMidi.h"
#include "playback/Sequencer.h"
#include "score/CScore.h"
#include "score/TTimeRange.h"

extern int32_t gPlayState;

struct TExportOptions
{
    int rate = 44100;
    int bits = 16;
    bool mono = false;
    double tailSeconds = 2.0;
    int startDelayMs = 0; // between the export's start and the transport's, as a slow dialog
};

struct TExportResult
{
    bool ok = false;
    juce::String error;
    double audioSeconds = 0.0;
    double wallSeconds = 0.0;
};

// The dialog's format numbers: 0 AIFF, 1 WAV, 2 MP3.
inline int ExportFormatOf (const juce::File& f)
{
    const auto ext = f.getFileExtension().toLowerCase();
    return ext == ".aiff" || ext == ".aif" ? 0 : ext == ".mp3" ? 2 : 1;
}

// Gives the score its graph in `engine` as opening it does (a bus per track) and exports it
// from its first bar to its end plus the tail. The engine must be gAudioEngine.
inline TExportResult ExportScore (CAudioEngine& engine, CScore& score, const juce::File& out, const TExportOptions& o)
{
    TExportResult result;
    // the transport plays nothing of a score without measures
    if (score.IsEmpty())
    {
        result.error = "the score has no measures to play";
        return result;
    }
    if (engine.GetGraph (score.m_audioGraphSlot) == nullptr)
    {
        score.m_audioGraphSlot = -1; // none yet, or one of an engine that has gone
        score.InitAudioEngine (false);
    }
    engine.SelectScoreGraph (score.m_audioGraphSlot);
    if (score.m_audioGraphSlot < 0)
    {
        result.error = "no graph slot is free";
        return result;
    }
    const auto savedPrefs = gPrefs;
    gPrefs.m_renderType = 0;
    gPrefs.m_bExportMono = o.mono ? 1 : 0;
    gPrefs.m_bSendSync = 0;
    gCurMidi = &gMidi;
    gPlayState = 1;

    const auto start = std::chrono::steady_clock::now();
    engine.SetExportTail ((int64_t) std::llround (o.tailSeconds * o.rate));
    if (! engine.StartAudioExport (out.getFullPathName(), ExportFormatOf (out), o.rate, o.bits))
    {
        gPlayState = 0;
        gPrefs = savedPrefs;
        result.error = "the file could not be opened: " + out.getFullPathName();
        return result;
    }
    if (o.startDelayMs > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (o.startDelayMs));
    TTimeRange range;
    range.endTrack = score.GetNumTracks() - 1;
    range.endBar = score.GetNumBars();
    range.endTick = 0;
    score.ApplySoloMute(); // as the transport's start does: the voices' play flags follow solo and mute
    // as the transport's Play from Start: a pickup bar plays from its first note
    StartPlay (gSeqState, score, range, 0, score.GetBar (0)->GetPickupOffset(), 0, true, true);
    gMidi.SetCountIn (0);
    gMidi.Start();
    // the render thread ends the file the tail's samples after the last event
    while (! engine.IsExportRendered())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    gMidi.Stop(); // ends the export as the end of playback does
    result.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    result.audioSeconds = (double) engine.GetExportedSamples() / o.rate;
    gPlayState = 0;
    gPrefs = savedPrefs;
    result.ok = out.existsAsFile();
    if (! result.ok)
        result.error = "nothing was written: " + out.getFullPathName();
    return result;
}
