/*
 * Turns messages from a controller keyboard into mixer, transport and document actions.
 * RunRemoteControl is the entry point: it ages the takeover holds, takes the one pending action
 * and passes it to ShiftedAction or PlainAction, depending on the shift state. PlainAction moves
 * faders and knobs through TakeOver, which uses the hold arrays to decide whether a control may
 * change its value yet. The mixer's current bank maps the eight physical strips to tracks.
 */
#include "views/RemoteControl.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include <cstdlib>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "playback/DispatchMidiInput.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CMainView.h"
#include "views/CMixerInfo.h"
#include "views/CMixerView.h"
#include "views/CTransport.h"
#include "score/TTimeRange.h"

int32_t gRemoteFaderHold[9] = {};
int32_t gRemoteKnobHold[9] = {};
bool gUndoRedoToggle = false;

namespace
{
constexpr int kTakeoverRange = 5;
// Follows the track faders 0 to 7 in the hold array.
constexpr int kMasterFader = 8;

// Without a mixer, or with a negative bank, the first bank is used, so the strip numbers built
// from it never start below 0.
int RemoteBank() { return gMixerView != nullptr ? std::max (0, gMixerView->m_bank) : 0; }

bool SequencerStopped() { return gFlags[kFlagSeqRunning] == 0; }

// The control takes over the value only when it came near it; once in charge it renews its hold.
bool TakeOver (int32_t& hold, int value, int current)
{
    // With the value at 60, a fader sending 66 is ignored and one sending 65 takes over. From then
    // on a jump to 80 is accepted too, until the hold has run down to 0.
    if (hold == 0 && std::abs (value - current) > kTakeoverRange)
        return false;
    hold = kRemoteHoldTicks;
    return true;
}

// Switches the loop on and sets its range from the cursor, when the sequencer is stopped. With the
// cursor in bar 4, wholeBar gives (4, 0) to (5, 0), which is bar 4 alone; otherwise the start is
// kept and the end becomes (4, 0), leaving bar 4 out.
void LoopFromCursor (bool wholeBar)
{
    CScore* score = gMainScore;
    if (score == nullptr || ! SequencerStopped())
        return;
    gFlags[kFlagLoop] = 1;
    if (gTransport != nullptr)
        gTransport->m_loopBtn.setToggleState (true, juce::dontSendNotification);
    const int bar = score->GetCursor().m_bar;
    if (wholeBar)
    {
        score->m_loopStartBar = bar;
        score->m_loopStartTick = 0;
        score->m_loopEndBar = bar + 1;
    }
    else
        score->m_loopEndBar = bar;
    score->m_loopEndTick = 0;
    if (gMainView != nullptr)
        gMainView->repaint();
}

void ShiftedAction (int action)
{
    switch (action)
    {
        case 21:
        case 22:
            if (gActiveScore != nullptr && gMixerView != nullptr)
                gMixerView->StepBank (action == 22);
            break;
        case 102:
            if (gMainScore != nullptr && SequencerStopped())
                CTransport::DoCommand (kCmdRewind);
            break;
        case 103: LoopFromCursor (true); break;
        case 104: LoopFromCursor (false); break;
        case 105:
            if (gMainScore != nullptr && SequencerStopped())
            {
                // One button alternates between the two commands: the first press undoes, the next
                // redoes, and so on.
                gDocManager.DoEditCommand (gUndoRedoToggle ? kCmdRedo : kCmdUndo, -1);
                gUndoRedoToggle = ! gUndoRedoToggle;
            }
            break;
        case 106:
            gPrefs.m_bClickInPlay = gPrefs.m_bClickInPlay != 0 ? 0 : 1;
            if (gTransport != nullptr)
                gTransport->m_metronomeBtn.setToggleState (gPrefs.m_bClickInPlay != 0, juce::dontSendNotification);
            break;
        case 107:
            if (gActiveScore != nullptr)
                gActiveScore->SetScrollMode (ProgramLayoutContext (gActiveScore), ! gActiveScore->IsScrollMode(), true);
            break;
        case 113:
            if (gActiveScore != nullptr && gMainView != nullptr)
                gMainView->ShowMixer (gFlags[kFlagMixerShown] == 0);
            break;
        case 114:
            if (gMainScore != nullptr)
                gDocManager.ShowTrackPluginWindow();
            break;
        default: break;
    }
}

void PlainAction (int action, int value)
{
    CScore* main = gMainScore;
    // Track stepping and the return to the bar's start are handled before the mixer check, as they
    // work without a mixer.
    if (action == 109 || action == 110)
    {
        if (main != nullptr)
            gDocManager.SetCurrentPosition (true, main->GetCursor().m_track + (action == 109 ? -1 : 1), -1, -1);
        return;
    }
    if (action == 102)
    {
        if (gActiveScore != nullptr)
            gActiveScore->SetCurrentClock (gActiveScore->GetCursor().m_bar, 0);
        if (gTransport != nullptr)
            gTransport->SetReplay();
        return;
    }
    if (gMixerView == nullptr)
        return;
    const int bank = RemoteBank();
    if (action >= 30 && action <= 37)
    {
        // In bank 2, action 33 gives knob 3 and strip 8 * 2 + 3 = 19. The hold is indexed by the
        // physical knob, not by the strip.
        const int k = action - 30, strip = 8 * bank + k;
        if (TakeOver (gRemoteKnobHold[k], value, gMixerView->GetTrackPan (strip)))
            gMixerView->SetTrackPan (strip, value);
    }
    else if (action >= 12 && action <= 19)
    {
        const int f = action - 12, strip = 8 * bank + f;
        if (TakeOver (gRemoteFaderHold[f], value, gMixerView->GetTrackFader (strip)))
            gMixerView->SetTrackFader (strip, value);
    }
    else if (action == 20)
    {
        // The ninth fader has two roles: in mute mode it drives the master strip, otherwise the
        // fader of the cursor's track. Both share one hold.
        if (gRemoteMuteMode.load())
        {
            if (gMixerInfo != nullptr && TakeOver (gRemoteFaderHold[kMasterFader], value, gMixerView->GetMasterFader()))
                gMixerInfo->m_masterStrip.SetFaderFromRemote (value);
        }
        else if (gActiveScore != nullptr)
        {
            const int track = gActiveScore->GetCursor().m_track;
            if (TakeOver (gRemoteFaderHold[kMasterFader], value, gMixerView->GetTrackFader (track)))
                gMixerView->SetTrackFader (track, value);
        }
    }
    else if (action >= 21 && action <= 28)
    {
        CScore* score = gActiveScore;
        // In bank 1, action 23 addresses track 8 + 23 - 21 = 10.
        const int t = 8 * bank + action - 21;
        // the last bank's buttons beyond the last track have no track
        if (score == nullptr || t >= score->GetNumTracks())
            return;
        const CTrack* track = score->GetTrack (t);
        if (track == nullptr)
            return;
        // The same buttons toggle mute or solo according to the mode; the new state is the inverse
        // of the track's present one.
        if (gRemoteMuteMode.load())
            gDocManager.SetTrackMute (t, -1, ! track->IsMuted (-1), false, score);
        else
            gDocManager.SetTrackSolo (t, -1, ! track->IsSoloed (-1), false, score);
    }
}
} // namespace

bool RunRemoteControl()
{
    // Aged on each call, even without an action, and before the action runs, so a control moved in
    // this tick keeps its full hold. At 20 ms per tick, 50 ticks let go about one second after the
    // last message.
    for (auto* holds : { gRemoteFaderHold, gRemoteKnobHold })
        for (int i = 0; i < 9; ++i)
            if (holds[i] > 0)
                --holds[i];
    // Reading and clearing in one atomic step makes a posted action run once, even if another
    // thread posts a new one meanwhile.
    const int action = gRemoteAction.exchange (0);
    if (action == 0)
        return false;
    const int value = gRemoteValue.load();
    if (gRemoteShift.load())
    {
        ShiftedAction (action);
        return true;
    }
    PlainAction (action, value);
    return false;
}
