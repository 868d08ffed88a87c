// Mixer buses from the document layer: the strips' solo and mute, group-bus routing and the
// pop-up choosers of the track list, the mixer strips and the effects pane.
#include <algorithm>
#include "app/AppGlobals.h"
#include "commands/CurrentRecords.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "audio/CTrackDevice.h"
#include "audio/TBus.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "panels/CToolPanel.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/ScoreTypes.h"
#include "views/CMainView.h"
#include "views/CMixerView.h"

namespace
{
// Shows the menu at the given screen point, or without a target area when the pointer is null. The
// choosers below take a result of 0 or less as dismissed, so their item ids start at 1.
int RunMenu (const juce::PopupMenu& menu, const juce::Point<int>* at)
{
    auto options = juce::PopupMenu::Options();
    if (at != nullptr)
        options = options.withTargetScreenArea ({ at->x, at->y, 1, 1 });
    return CModalSeam::PopupMenu (menu, options);
}

// The name a group strip shows: its bus's, else "Group Bus" and its number.
juce::String GroupStripName (int bus)
{
    // Buses are counted from 0 but shown from 1: bus 0 without a name reads "Group Bus 1". The
    // same text appears if there is no engine or no such bus.
    const TBus* b = gAudioEngine != nullptr ? gAudioEngine->GetGroupBus (bus) : nullptr;
    if (b != nullptr && b->name.isNotEmpty())
        return b->name;
    return TRANS ("Group Bus") + " " + juce::String (bus + 1);
}
} // namespace

// Brings the strips' fields and buttons in line with the main score's tracks, then redraws the
// views. It changes no track, so it can follow any change of solo or mute.
void CDocManager::RefreshMixerSoloMute()
{
    CScore* main = CDocManager::MainOfShown();
    if (main == nullptr)
        return;
    if (gMixerView != nullptr)
    {
        bool anySolo = false;
        for (int t = 0; t < main->GetNumTracks() && ! anySolo; ++t)
            anySolo = main->GetTrack (t)->IsSoloed (-1);
        // while a track is soloed every other one is silent: its strip shows it muted
        for (int t = 0; t < main->GetNumTracks(); ++t)
            if (CBusComponent* strip = gMixerView->GetTrackStrip (t))
            {
                // With track 1 of three soloed, strip 1 shows solo and strips 0 and 2 show mute.
                // Strip 1 does not show mute then, even if its track is muted as well.
                const CTrack* track = main->GetTrack (t);
                strip->m_solo = anySolo && track->IsSoloed (-1);
                strip->m_mute = anySolo ? ! track->IsSoloed (-1) : track->IsMuted (-1);
                // The buttons are set without notification, so bringing them up to date does not
                // count as a click.
                strip->m_soloButton.setToggleState (strip->m_solo, juce::dontSendNotification);
                strip->m_muteButton.setToggleState (strip->m_mute, juce::dontSendNotification);
            }
        gMixerView->repaint();
    }
    if (gMainView != nullptr)
        gMainView->ResizeTrackView();
    if (gToolPanel != nullptr)
        gToolPanel->repaint();
}

// Carries the group strips' solo and mute over to the engine's buses and then to the tracks routed
// to them. The strips are the source here; the tracks' own strips are refreshed last.
void CDocManager::ApplyBusSoloMute()
{
    CScore* main = CDocManager::MainOfShown();
    if (gMixerView == nullptr || gAudioEngine == nullptr || main == nullptr)
        return;
    // Strips and engine buses may differ in number, so only indices that both have are visited.
    const int groups = std::min (gAudioEngine->CountGroupBuses(), (int) CMixerView::kNumGroupStrips);
    bool anySolo = false;
    // All the strips are read before any is suspended, because one soloed group affects every
    // other.
    for (int g = 0; g < groups; ++g)
        anySolo = anySolo || gMixerView->GetGroupStrip (g)->m_solo;
    for (int g = 0; g < groups; ++g)
    {
        CBusComponent* strip = gMixerView->GetGroupStrip (g);
        TBus* bus = gAudioEngine->GetGroupBus (g);
        strip->SetSuspended (anySolo && ! strip->m_solo);
        // a muted group bus stays disconnected
        bus->Disconnect();
        // Each bus was disconnected just above whatever its state, so an unmuted one is connected
        // afresh each time this runs.
        if (! strip->m_mute)
            bus->Connect();
    }
    // the tracks routed to a group take its solo and mute; leaving them clears nothing
    for (int g = 0; g < groups; ++g)
    {
        const CBusComponent& strip = *gMixerView->GetGroupStrip (g);
        if (! strip.m_solo && ! strip.m_mute)
            continue;
        for (int t = 0; t < main->GetNumTracks(); ++t)
        {
            if (main->GetTrack (t)->m_groupBus != g)
                continue;
            // The two tests are independent: a group with both solo and mute set hands both to its
            // tracks.
            if (strip.m_solo)
                SetTrackSolo (t, -1, true, false, main);
            if (strip.m_mute)
                SetTrackMute (t, -1, true, false, main);
        }
    }
    // Comes last, since the loop above may have changed the flags that the track strips show.
    RefreshMixerSoloMute();
}

// Lets the user pick the bus for the current track; the tick marks the present one.
void CDocManager::ChooseGroupBus()
{
    if (gActiveScore == nullptr || gAudioEngine == nullptr)
        return;
    const int track = GetCurrentTrackIndex();
    const CTrack* t = GetMainTrack (track);
    if (t == nullptr)
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (1, TRANS ("Master Bus"), true, t->m_groupBus == -1);
    for (int g = 0; g < gAudioEngine->CountGroupBuses(); ++g)
        menu.addItem (g + 2, GroupStripName (g), true, t->m_groupBus == g);
    const int r = RunMenu (menu, nullptr);
    if (r <= 0)
        return;
    // Item 1 is the master, stored as -1, and group g has id g + 2. Choosing item 4 gives 2, the
    // strip shown as number 3.
    SetTrackGroupBus (track, r - 2);
    MarkModified (CDocManager::MainOfShown());
}

// Moves the track's output from its present bus to another, where -1 is the master. A bus outside
// the engine's range is refused before anything is disconnected.
void CDocManager::SetTrackGroupBus (int track, int bus)
{
    CTrack* t = GetMainTrack (track);
    if (t == nullptr || gAudioEngine == nullptr || bus < -1 || bus >= gAudioEngine->CountGroupBuses())
        return;
    const TBus* own = t->GetEngineInstrument();
    // A track without an engine node still gets the new bus number; only the engine's connections
    // are left out.
    const int node = own != nullptr ? own->outputNode : -1;
    if (node != -1)
    {
        // The node is taken off its old bus while m_groupBus still names that bus. Storing the new
        // number first would remove it from the wrong list.
        if (t->m_groupBus == -1)
            gAudioEngine->RemoveMasterSource (node);
        else
            gAudioEngine->RemoveGroupSource (node, t->m_groupBus);
    }
    t->m_groupBus = bus;
    if (node != -1)
    {
        // back into the master's list, not a bare connection: a later move must find it there
        if (bus == -1)
        {
            if (TBus* master = gAudioEngine->GetMasterBus())
                master->AddSource (node, 0, 1);
        }
        else
            gAudioEngine->AddGroupSource (node, bus);
    }
    if (gMainView != nullptr)
        gMainView->RebuildMixer();
}

// Chooses which output pair of the instrument the track listens to. The menu depends on how many
// outputs the instrument's source node has.
void CDocManager::ChooseSourceBus()
{
    if (gActiveScore == nullptr || gAudioEngine == nullptr)
        return;
    const int track = GetCurrentTrackIndex();
    CTrack* t = GetMainTrack (track);
    // The bus stays null when there is no track, so the one test below covers both.
    const TBus* bus = t != nullptr ? t->GetEngineInstrument() : nullptr;
    if (bus == nullptr)
        return;
    const int n = gAudioEngine->GetNodeOutputCount (bus->GetSourceNode());
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    if (n > 1)
    {
        // Outputs are offered in pairs and an odd one is left over: five outputs give 1/2 and 3/4.
        // The pair stored is the index from 0, so 3/4 is pair 1.
        const int pairs = n <= 3 ? 1 : n / 2;
        for (int k = 0; k < pairs; ++k)
            menu.addItem (k + 1, TRANS ("Stereo Bus ") + juce::String (2 * k + 1) + "/" + juce::String (2 * k + 2), true,
                          t->m_sourceBus == k);
    }
    else
    {
        // one output: nothing to choose, the track takes its only pair at once
        menu.addItem (1, TRANS ("Mono Bus "), true, true);
        CTrackDevice::SetSourceBus (*t, 0);
    }
    const int r = RunMenu (menu, nullptr);
    if (r <= 0)
        return;
    CTrackDevice::SetSourceBus (*t, r - 1);
    if (gMainView != nullptr)
        gMainView->RebuildMixer();
    MarkModified (CDocManager::MainOfShown());
}

// Sets the MIDI channel of one voice, or of that voice and all those after it. The menu shows 1 to
// 16, the track holds 0 to 15.
void CDocManager::ChooseChannel (juce::Point<int> point, int track, int voice)
{
    const CTrack* t = GetTrack (track);
    if (t == nullptr || voice < 0 || voice > 7)
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    for (int c = 0; c < 16; ++c)
        menu.addItem (c + 1, juce::String (c + 1), true, t->GetChannel (voice) == c);
    const int r = RunMenu (menu, &point);
    if (r < 1 || r > 16)
        return;
    // The key is read after the menu has closed, so it counts if held while choosing. From voice 2
    // with channel 10 picked, voices 2 to 7 all get 9.
    const int last = juce::ModifierKeys::currentModifiers.isCommandDown() ? 7 : voice;
    for (int v = voice; v <= last; ++v)
        SetTrackChannel (track, v, r - 1);
    // The routing follows the current track and voice, which need not be the ones just changed.
    if (const CTrack* cur = GetCurrentTrack())
        gPrefs.m_thruRouting[1] = cur->GetChannel (std::clamp<int> (GetCurrentVoice(), 0, 7));
}

// Sets the instrument part for one voice. An instrument that reports no parts gets part 0 without
// a menu.
void CDocManager::ChooseInstrumentPart (juce::Point<int> point, int track, int voice)
{
    CTrack* t = GetTrack (track);
    CTrack* main = GetMainTrack (track);
    if (t == nullptr || voice < 0 || voice > 7)
        return;
    // The part goes to the shown score's track and to the main score's track alike, so that the
    // two do not drift apart.
    const auto setPart = [&] (int part) {
        t->SetPort (voice, part);
        if (main != nullptr)
            main->SetPort (voice, part);
        MarkModified (CDocManager::MainOfShown());
    };
    const int parts = CTrackDevice::GetEnginePartCount (*t);
    if (parts <= 0)
        setPart (0);
    else
    {
        const int node = t->GetEngineInstrument()->GetSourceNode();
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        for (int i = 0; i < parts; ++i)
            menu.addItem (i + 1, gAudioEngine->GetNodePartName (node, i), true, t->GetPort (voice) == i);
        const int r = RunMenu (menu, &point);
        if (r >= 1 && r <= parts)
            setPart (r - 1);
    }
    // Runs in every case that gets this far, also when the menu was dismissed.
    RefreshPlaySetup();
}
