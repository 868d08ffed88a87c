/*
 * Lays out the mixer's strips and keeps them moving. RebuildStrips is the central path: it reads
 * the score, the engine's bus counts and the show flags, places tracks, groups and effects from
 * left to right and sizes the view to fit. Between rebuilds a timer feeds activity and meters to
 * the strips, and the highlight and remote setters touch single ones. The strips are member arrays
 * of fixed size, so surplus ones are hidden or detached, not deleted.
 */
#include "views/CMixerView.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "audio/CAudioEngine.h"
#include "audio/TBus.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "playback/Sequencer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "tasks/CMixerGroupTask.h"
#include "views/CMixerInfo.h"

CMixerView* gMixerView = nullptr;

CMixerView::CMixerView()
{
    setName ("Mixer");
    for (int j = 0; j < kNumGroupStrips; ++j)
    {
        // Added hidden, as RebuildStrips decides which are seen. The track strips are not added
        // here: a rebuild attaches and detaches them.
        addChildComponent (m_groupStrips[j]);
        m_groupStrips[j].SetType (CBusComponent::kGroup);
        m_groupStrips[j].m_index = j;
    }
    for (int k = 0; k < kNumEffectStrips; ++k)
    {
        addChildComponent (m_effectStrips[k]);
        m_effectStrips[k].SetType (CBusComponent::kEffect);
        m_effectStrips[k].m_index = k;
    }
    gMixerView = this;
    startTimer (100);
}

CMixerView::~CMixerView()
{
    stopTimer();
    if (gMixerView == this)
        gMixerView = nullptr;
}

int CMixerView::CountTracks (const CScore* main)
{
    // Tracks beyond the strip array have no strip. Without a score the count is 0, so loops over
    // it do nothing and IsTrackInRange is false for every index.
    return main != nullptr ? std::min (main->GetNumTracks(), (int) kNumTrackStrips) : 0;
}

bool CMixerView::IsTrackInRange (int track) { return track >= 0 && track < CountTracks (gMainScore); }

CBusComponent* CMixerView::GetTrackStrip (int index)
{
    return index >= 0 && index < kNumTrackStrips ? &m_trackStrips[index] : nullptr;
}

CBusComponent* CMixerView::GetGroupStrip (int index)
{
    // An index of -1, used for a track without a group bus, gives null, which SetTrackActivity
    // relies on.
    return index >= 0 && index < kNumGroupStrips ? &m_groupStrips[index] : nullptr;
}

CBusComponent* CMixerView::GetEffectStrip (int index)
{
    return index >= 0 && index < kNumEffectStrips ? &m_effectStrips[index] : nullptr;
}

void CMixerView::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (1).darker (0.3f));
    if (m_bank != -1)
    {
        g.setColour (juce::Colours::orange);
        // The bar starts at the first strip's left edge, x 4, and spans eight strips: at width 80,
        // bank 1 starts at 644 and is 640 wide.
        g.fillRect (m_bank * gStripWidth * 8 + 4, getHeight() - 22, gStripWidth * 8, 2);
    }
}

void CMixerView::RebuildStrips() { RebuildStrips (gMainScore); }

void CMixerView::RebuildStrips (CScore* main)
{
    ++m_rebuilds;
    if (main == nullptr || gFlags[kFlagPreview] != 0)
        return;
    for (int j = 0; j < kNumGroupStrips; ++j)
        m_groupStrips[j].m_index = j;
    const auto r = getLocalBounds();
    // A view that has no height yet is laid out as if it were 500 high, which puts the strips at y
    // 74.
    const int height = r.getHeight() != 0 ? r.getHeight() : 500;
    const int y = height - 426;
    m_tracksLeft = 4;
    int x = 4;
    const int current = main->GetCursor().m_track;
    const int tracks = main->GetNumTracks();
    // Output device and source bus of the tracks already handled, used to find later tracks that
    // share both.
    int device[kNumTrackStrips], pair[kNumTrackStrips];
    std::fill (std::begin (device), std::end (device), -1);
    std::fill (std::begin (pair), std::end (pair), -1);
    for (int i = 0; i < kNumTrackStrips; ++i)
    {
        CBusComponent& strip = m_trackStrips[i];
        if (i >= tracks)
        {
            removeChildComponent (&strip);
            continue;
        }
        const CTrack* track = main->GetTrack (i);
        const int d = track->GetOutputDevice();
        const int p = track->m_sourceBus;
        const bool midiOnly = track->GetInstrumentId() == -1;
        bool shared = false;
        // Only earlier tracks are compared, so the first user of a pair keeps its controls. With
        // device and bus (3, 0), (3, 1), (3, 0), the third track counts as shared and the first
        // two do not.
        for (int j = 0; j < i && ! shared; ++j)
            shared = device[j] == d && pair[j] == p;
        strip.m_type = CBusComponent::kTrack;
        strip.m_index = i;
        strip.SetMidiOnly (midiOnly);
        // A track without an instrument is shown in MIDI mode even while the mixer is in audio
        // mode.
        strip.m_midiMode = m_midiMode || midiOnly;
        // Controls are disabled in just one case: audio mode, a track with an instrument, and an
        // earlier track on the same device and bus.
        strip.EnableControls (m_midiMode || ! shared || midiOnly);
        strip.SetSuspended (shared);
        strip.UpdateControls();
        device[i] = d;
        pair[i] = p;
        if (m_showTracks)
        {
            addAndMakeVisible (strip);
            strip.setBounds (x, y, gStripWidth, kStripHeight);
            strip.SetType (CBusComponent::kTrack);
            strip.SetName (track->GetName (false));
            strip.m_output = track->m_groupBus;
            strip.m_highlight = i == current;
            strip.SetFaderController (7);
            x += gStripWidth;
            m_tracksRight = x;
        }
        else
            removeChildComponent (&strip);
    }

    const int groups = gAudioEngine != nullptr ? gAudioEngine->CountGroupBuses() : 0;
    if (m_showGroups)
    {
        x += 4;
        m_groupsLeft = x;
    }
    // Strips without a bus go through the loop as well, so that those left over after a bus was
    // removed get hidden. They do not advance x.
    for (int j = 0; j < kNumGroupStrips; ++j)
    {
        CBusComponent& strip = m_groupStrips[j];
        if (m_showGroups)
            strip.setBounds (x, y, gStripWidth, kStripHeight);
        strip.m_midiMode = m_midiMode;
        strip.SetMidiOnly (m_midiMode);
        if (j < groups)
            strip.UpdateControls();
        const bool shown = m_showGroups && j < groups;
        strip.setVisible (shown);
        if (shown)
        {
            x += gStripWidth;
            m_groupsRight = x;
        }
    }

    const int effects = gAudioEngine != nullptr ? gAudioEngine->CountEffectBuses() : 0;
    // Effect buses have no MIDI side, so their strips are left out in MIDI mode whatever the
    // filter says.
    const bool showEffects = ! m_midiMode && m_showEffects;
    if (showEffects)
        x += 4;
    for (int k = 0; k < kNumEffectStrips; ++k)
    {
        CBusComponent& strip = m_effectStrips[k];
        strip.SetMidiOnly (false);
        strip.m_midiMode = false;
        if (k < effects)
            strip.UpdateControls();
        strip.setVisible (showEffects && k < effects);
        if (showEffects)
        {
            if (k < effects)
            {
                strip.setBounds (x, y, gStripWidth, kStripHeight);
                strip.SetName (TRANS ("FX Bus") + " " + juce::String (k + 1));
            }
            // the row keeps room for all four
            x += gStripWidth;
        }
    }

    // Read before the resize and set again after it, because a change of the content's size can
    // move the viewport.
    const auto position = m_viewport != nullptr ? m_viewport->getViewPosition() : juce::Point<int>();
    // Three tracks of width 80 end at 244. One group bus after the gap of 4 ends at 328, and with
    // the effects hidden the view becomes 332 wide.
    setBounds (r.getX(), r.getY(), x + 4, height);
    if (m_viewport != nullptr)
        m_viewport->setViewPosition (position);
    if (gMixerInfo != nullptr)
        gMixerInfo->m_masterStrip.m_midiMode = false;
    gDocManager.ApplyBusSoloMute();
}

void CMixerView::timerCallback()
{
    CScore* main = gMainScore;
    if (main == nullptr || gFlags[kFlagExporting] != 0 || ! isShowing())
        return;
    const int tracks = CountTracks (main);
    // activity comes from the sequencer's atomics: the audio thread writes nothing else
    for (int i = 0; i < tracks; ++i)
    {
        const int a = SeqGetTrackActivity (i);
        // A level is passed on only when it differs from the last one seen, so a steady value does
        // not restart the strip's level on each tick.
        if (a != m_trackStrips[i].m_seenActivity)
        {
            m_trackStrips[i].m_seenActivity = a;
            SetTrackActivity (i, a);
        }
    }
    // Capped by the array size, as the engine's count is used to index the strips.
    const int groups = gAudioEngine != nullptr ? std::min (gAudioEngine->CountGroupBuses(), (int) kNumGroupStrips) : 0;
    const int effects = gAudioEngine != nullptr ? std::min (gAudioEngine->CountEffectBuses(), (int) kNumEffectStrips) : 0;
    const auto step = [] (CBusComponent& strip)
    {
        if (strip.m_midiMode)
            strip.StepMidiDecay();
        strip.UpdateMeter();
    };
    for (int i = 0; i < tracks; ++i)
        step (m_trackStrips[i]);
    for (int j = 0; j < groups; ++j)
        step (m_groupStrips[j]);
    // No decay step here: a rebuild sets effect strips to audio mode.
    for (int k = 0; k < effects; ++k)
        m_effectStrips[k].UpdateMeter();
    if (gMixerInfo != nullptr)
        gMixerInfo->m_masterStrip.UpdateMeter();
}

void CMixerView::HighlightTrack (const CScore* main, int current)
{
    const int tracks = CountTracks (main);
    // called on every cursor move: only the strips whose flag changes are drawn again
    for (int i = 0; i < tracks; ++i)
        if (m_trackStrips[i].m_highlight != (i == current))
        {
            m_trackStrips[i].m_highlight = i == current;
            m_trackStrips[i].repaint();
        }
}

CBusComponent* CMixerView::FindTrackStrip (int n)
{
    // Matches the strip's m_index rather than its place in the array, and the first match wins.
    for (auto& strip : m_trackStrips)
        if (strip.m_index == n)
            return &strip;
    return nullptr;
}

CBusComponent* CMixerView::FindGroupStrip (int n)
{
    const int groups = gAudioEngine != nullptr ? std::min (gAudioEngine->CountGroupBuses(), (int) kNumGroupStrips) : 0;
    for (int j = 0; j < groups; ++j)
        if (m_groupStrips[j].m_index == n)
            return &m_groupStrips[j];
    return nullptr;
}

CBusComponent* CMixerView::FindTrackStripAt (juce::Point<int> p)
{
    // The parent is checked because a rebuild detaches unused track strips without clearing their
    // visible flag. By that flag alone, a detached strip could still be hit at its old bounds.
    for (auto& strip : m_trackStrips)
        if (strip.isVisible() && strip.getParentComponent() == this && strip.getBounds().contains (p))
            return &strip;
    return nullptr;
}

CBusComponent* CMixerView::FindGroupStripAt (juce::Point<int> p)
{
    // Group strips stay attached and are hidden through their visible flag, so no parent check is
    // needed.
    for (auto& strip : m_groupStrips)
        if (strip.isVisible() && strip.getBounds().contains (p))
            return &strip;
    return nullptr;
}

juce::String CMixerView::GetGroupStripName (int busId)
{
    if (CBusComponent* strip = FindGroupStrip (busId))
        return strip->GetName();
    return {};
}

void CMixerView::SwapTrackStrips (int a, int b)
{
    CBusComponent* first = GetTrackStrip (a);
    CBusComponent* second = GetTrackStrip (b);
    if (first == nullptr || second == nullptr)
        return;
    // Holds the first strip's settings while they are overwritten by the second's. The rebuild
    // afterwards loads names, indexes and positions from the score again.
    CBusComponent temp;
    first->CopySettings (temp, false);
    second->CopySettings (*first, false);
    temp.CopySettings (*second, false);
    RebuildStrips();
}

void CMixerView::SetTrackFader (int track, int value)
{
    if (IsTrackInRange (track))
        m_trackStrips[track].SetFaderFromRemote (value);
}

void CMixerView::SetTrackPan (int track, int value)
{
    if (IsTrackInRange (track))
        m_trackStrips[track].SetPanFromRemote (value);
}

int CMixerView::GetTrackFader (int track) { return IsTrackInRange (track) ? m_trackStrips[track].GetFader127() : 0; }
int CMixerView::GetTrackPan (int track) { return IsTrackInRange (track) ? m_trackStrips[track].GetPan127() : 0; }

int CMixerView::GetMasterFader() const { return gMixerInfo != nullptr ? gMixerInfo->m_masterStrip.GetFader127() : 0; }

void CMixerView::StepBank (bool forward)
{
    const int next = std::max (m_bank + (forward ? 1 : -1), -1);
    const int tracks = gActiveScore != nullptr ? gActiveScore->GetNumTracks() : 0;
    // Bank -1 means no bank and hides the bar. With 20 tracks the last bank is 2: a step forward
    // from there stays at 2, and a step back from 0 gives -1.
    m_bank = std::min (next, tracks / 8);
    repaint();
}

void CMixerView::SetTrackActivity (int track, int level)
{
    CBusComponent* strip = GetTrackStrip (track);
    if (strip == nullptr)
        return;
    // A track's activity also shows on the group strip it feeds, if it has one.
    CBusComponent* group = GetGroupStrip (strip->m_output);
    for (CBusComponent* s : { strip, group })
        if (s != nullptr)
        {
            // Level 0 marks the note as released but leaves m_midiLevel at its last value, so the
            // display does not drop to nothing here.
            if (level > 0)
            {
                s->m_midiLevel = level;
                s->m_midiReleased = false;
            }
            else
                s->m_midiReleased = true;
        }
}

void CMixerView::DeleteGroupBus (int bus)
{
    CScore* main = gMainScore;
    if (main == nullptr || gAudioEngine == nullptr || bus < 0 || bus >= gAudioEngine->CountGroupBuses())
        return;
    new CMixerGroupTask();
    // Tracks on the deleted bus lose their group and those on later buses move down by one.
    // Deleting bus 1 turns groups 0, 1, 2, 3 into 0, -1, 1, 2, and tracks already at -1 match
    // neither branch.
    for (int k = 0; k < main->GetNumTracks(); ++k)
    {
        CTrack* track = main->GetTrack (k);
        const int g = track->m_groupBus;
        if (g == bus)
            gDocManager.SetTrackGroupBus (k, -1);
        // a later bus's record moves down with its sources: only the number changes
        else if (g > bus)
            track->SetGroupBus (g - 1);
    }
    gAudioEngine->RemoveGroupBus (bus);
    // The rebuild comes after both the tracks' numbers and the engine's buses have changed, so it
    // sees them agree.
    RebuildStrips();
    // Enables the button for adding a bus again when the count falls from 8 to 7.
    if (gMixerInfo != nullptr)
        gMixerInfo->Refresh();
}
