#pragma once
#include "controls/CPane.h"
#include "views/CBusComponent.h"

class CScore;

// The mixer of the main score: a row of strips, one per track (at most 128), then the group
// buses (at most 8) and the effect buses (4). All 140 strips are made once and only shown,
// hidden, moved and refilled. A 100 ms timer drives the meters. The master strip lives in the
// info bar beside it. Message thread.
class CMixerView : public CPane, public juce::Timer
{
public:
    static constexpr int kNumTrackStrips = 128;
    static constexpr int kNumGroupStrips = 8;
    static constexpr int kNumEffectStrips = 4;
    static constexpr int kStripHeight = 404;

    CMixerView();
    ~CMixerView() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The strips of main score `main` (the program's main score without one); nothing without
    // a score or under the preview.
    void RebuildStrips();
    void RebuildStrips (CScore* main);
    void SetViewport (juce::Viewport* viewport) { m_viewport = viewport; }

    // Strips by position in the arrays; null outside them.
    CBusComponent* GetTrackStrip (int index);
    CBusComponent* GetGroupStrip (int index);
    CBusComponent* GetEffectStrip (int index);

    void HighlightTrack (const CScore* main, int current);
    CBusComponent* FindTrackStrip (int n);
    CBusComponent* FindGroupStrip (int n);
    CBusComponent* FindTrackStripAt (juce::Point<int> p);
    CBusComponent* FindGroupStripAt (juce::Point<int> p);
    juce::String GetGroupStripName (int busId);
    void SwapTrackStrips (int a, int b);

    // ---- remote control (transport, linear views)
    void SetTrackFader (int track, int value);
    void SetTrackPan (int track, int value);
    int GetTrackFader (int track);
    int GetTrackPan (int track);
    int GetMasterFader() const;
    void StepBank (bool forward);
    // A track's note activity (velocity, 0 for its end) for its meter and its group's.
    void SetTrackActivity (int track, int level);

    // "Remove" on a group strip: an undoable "Delete Group Bus"; tracks on later buses move down.
    void DeleteGroupBus (int bus);

    int m_tracksLeft = 4;
    int m_tracksRight = 0;
    int m_groupsLeft = 0;
    int m_groupsRight = 0;
    int m_bank = -1;
    bool m_showTracks = true;
    bool m_showEffects = true;
    bool m_showGroups = true;
    bool m_midiMode = true;

private:
    // Tracks of main score `main` that a strip shows; 0 without one.
    static int CountTracks (const CScore* main);
    // A track of the program's main score that a strip shows.
    static bool IsTrackInRange (int track);

    juce::Viewport* m_viewport = nullptr;
    int m_rebuilds = 0;
    CBusComponent m_trackStrips[kNumTrackStrips];
    CBusComponent m_groupStrips[kNumGroupStrips];
    CBusComponent m_effectStrips[kNumEffectStrips];
};

extern CMixerView* gMixerView; // the mixer while it exists, else null
