// The transport's commands, loop and replay, the record-mode and play-mode menus and the
// 20 ms tick.
#include <atomic>
#include "app/CommandIds.h"
#include "commands/CurrentRecords.h"
#include "views/PageViewGlobals.h"
#include "views/CTransport.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "playback/CTapeDeck.h"
#include "score/TTimeRange.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "views/CMainView.h"
#include "views/CTimePane.h"
#include "views/RemoteControl.h"

namespace
{
// One pending request of the MIDI thread; the timer takes it with exchange, so a post made
// while it is being taken is kept for the next tick.
std::atomic<int> sTransportRequest { 0 };

// An empty score counts as unusable here. DoCommand tests only for a null score, so its commands
// also run on an empty one.
bool ScoreUsable() { return gActiveScore != nullptr && ! gActiveScore->IsEmpty(); }

// Asked at the first start of playback of a run while no audio output is open; afterwards the
// time display says it.
bool sNoAudioOutputTold = false;

// Playback without an audio device: told once, with the way to Audio Settings. False when the
// user dismissed the question (nothing plays).
bool ConfirmPlayWithoutAudioOutput()
{
    // an audio export renders into its file and needs no device
    if (gAudioEngine == nullptr || ! gAudioEngine->HasNoAudioOutput() || sNoAudioOutputTold || gFlags[kFlagExporting] != 0)
        return true;
    // Set before the box opens, so any answer counts as told: after Cancel the next start plays
    // without asking.
    sNoAudioOutputTold = true;
    const int answer = CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("No audio output is open"),
                                               TRANS ("The built-in players are silent; the score plays on its MIDI outputs only.\n"
                                                      "Choose an audio device in Audio Settings."),
                                               TRANS ("Play"), TRANS ("Audio Settings"), TRANS ("Cancel"));
    if (answer == 2)
        gAudioEngine->ShowAudioSettings();
    // Both Play and Audio Settings let the start go on; the score plays after the settings call
    // returns. Any other answer stops it.
    return answer == 1 || answer == 2;
}
} // namespace

void ResetNoAudioOutputNotice() { sNoAudioOutputTold = false; }

void PostTransportRequest (int request) { sTransportRequest.store (request); }
// A plain load, so looking at the request leaves it in place for Tick to take.
int PeekTransportRequest() { return sTransportRequest.load(); }

// Works through the ids in three groups. Those in the switch need only the bar, the cursor tools
// follow, and what is left goes to the tape deck after the range to play has been set. A null
// gTransport skips just the button work, so the deck still obeys without a bar.
void CTransport::DoCommand (int id)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    CTransport* bar = gTransport;
    switch (id)
    {
        case kCmdRecordButtonOff:
        case kCmdRecordButtonOn:
        case kCmdRecordButtonToggle:
            // These three ids change only the light of the record button. dontSendNotification
            // keeps the change from coming back as a click.
            if (bar != nullptr)
                bar->m_recordBtn.setToggleState (id == kCmdRecordButtonToggle ? ! bar->m_recordBtn.getToggleState() : id == kCmdRecordButtonOn,
                                                 juce::dontSendNotification);
            return;
        case kCmdSetReplay:
            if (bar != nullptr)
                bar->SetReplay();
            return;
        case kCmdSetLoop:
            if (bar != nullptr)
                bar->SetLoop();
            return;
        case kCmdTransportQuantize:
            if (bar != nullptr)
                bar->PickQuantizeValue();
            return;
        default: break;
    }
    if (id >= kCmdSelectionTool && id <= kCmdZoomTool)
    {
        // Maps the tool commands, in id order, to cursor modes. The fourth one, 12419, has index 3
        // and gives mode 4, so a new tool id needs its entry here.
        static const int kModes[6] = { 0, 1, 2, 4, 3, 5 };
        const int mode = kModes[id - kCmdSelectionTool];
        // Choosing the active tool again goes back to the one before. From mode 0 the pencil
        // command sets mode 1 and remembers 0; the same command then sets mode 0 and remembers 1.
        if (bar != nullptr)
            bar->SetCursorMode (gCursorMode == mode ? gPrevCursorMode : mode, -1);
        return;
    }
    if (id < kCmdRewind || id > kCmdRecord || gTapeDeck == nullptr)
        return;

    // The range is set only from a stopped transport; commands given while it runs leave the
    // deck's range alone.
    if (gTransportState == 0)
    {
        // every track, the whole score unless the loop says otherwise
        TTimeRange range;
        range.endTrack = 127;
        range.endBar = range.endTick = TTimeRange::kEnd;
        // the count-in of this run only; the user's count-in preference stays as it is
        gTapeDeck->m_countBars = 1;
        if (gFlags[kFlagLoop] != 0)
        {
            GetLoopRange (&range);
            // A loop that is empty or ends before it starts plays on to the end of the score.
            // SetReplay relies on this: it stores the same point as start and end, so bar 4, tick
            // 480 to bar 4, tick 480 becomes bar 4, tick 480 to kEnd.
            if (range.endBar < range.startBar
                || (range.endBar == range.startBar && range.endTick <= range.startTick))
                range.endBar = range.endTick = TTimeRange::kEnd;
            const auto& c = score->GetCursor();
            score->SetCurrent (c.m_track, c.m_staffRow, juce::jmax (0, range.startBar), -1);
            // Read again after SetCurrent so that the copy holds the new bar. A copy taken earlier
            // would put the old bar back when SetCursor writes the whole cursor.
            TScoreCursor moved = score->GetCursor();
            moved.m_clock = range.startTick;
            score->SetCursor (moved);
        }
        gTapeDeck->SetRange (range);
    }
    // Play doubles as stop while the sequencer runs. The later tests use the replaced command, so
    // this stop neither asks about audio nor counts as a start for full screen.
    const int command = id == kCmdPlay && gFlags[kFlagSeqRunning] != 0 ? kCmdStop : id;
    // Asked only when a stopped transport is about to start. Returning here leaves the full-screen
    // state and the deck's command untouched.
    if ((command == kCmdPlayFromStart || command == kCmdPlay || command == kCmdRecord) && gTransportState == 0
        && ! ConfirmPlayWithoutAudioOutput())
        return;
    if (gPrefs.m_bPlayInFullScreen != 0)
    {
        // Only the two play commands turn full screen on. Under this preference every other
        // command that gets here, recording and rewinding included, turns it off.
        gFlags[kFlagFullScreenPlay] = command == kCmdPlayFromStart || command == kCmdPlay ? 1 : 0;
        if (gMainView != nullptr)
            gMainView->SetPlaybackFullScreen (gFlags[kFlagFullScreenPlay] != 0);
    }
    gTapeDeck->DoCommand (command);
    // Comes after the deck's command because the buttons are drawn from gTransportState, which has
    // to be current by then.
    if (bar != nullptr)
        bar->UpdatePlayButtons();
}

// Stop and play-from-start are shown in turn, one hidden whenever the other is visible. States 1
// and 2 set only what differs from the stopped look, and the default branch puts all of it back.
void CTransport::UpdatePlayButtons()
{
    switch (gTransportState)
    {
        case 1:
            m_playBtn.setToggleState (true, juce::dontSendNotification);
            m_recordBtn.setEnabled (false);
            m_stopBtn.setVisible (true);
            m_playFromStartBtn.setVisible (false);
            break;
        case 2:
            m_playBtn.setEnabled (false);
            m_recordBtn.setToggleState (true, juce::dontSendNotification);
            m_stopBtn.setVisible (true);
            m_playFromStartBtn.setVisible (false);
            m_rewindBtn.setEnabled (false);
            break;
        default:
            for (auto* b : { &m_playBtn, &m_recordBtn })
            {
                b->setEnabled (true);
                b->setToggleState (false, juce::dontSendNotification);
            }
            m_stopBtn.setVisible (false);
            m_playFromStartBtn.setVisible (true);
            m_rewindBtn.setEnabled (true);
            break;
    }
}

// Fills only the four bar and tick fields. DoCommand depends on that, since it sets endTrack
// before calling. Without a score the range keeps what it held.
void CTransport::GetLoopRange (TTimeRange* out)
{
    if (gActiveScore == nullptr || out == nullptr)
        return;
    out->startBar = gActiveScore->m_loopStartBar;
    out->startTick = gActiveScore->m_loopStartTick;
    out->endBar = gActiveScore->m_loopEndBar;
    out->endTick = gActiveScore->m_loopEndTick;
}

// Stores the four values unchecked and ignores the track fields. A reversed or empty range is
// dealt with when playback starts.
void CTransport::SetLoopRange (const TTimeRange* range)
{
    if (gActiveScore == nullptr || range == nullptr)
        return;
    gActiveScore->m_loopStartBar = range->startBar;
    gActiveScore->m_loopStartTick = range->startTick;
    gActiveScore->m_loopEndBar = range->endBar;
    gActiveScore->m_loopEndTick = range->endTick;
}

void CTransport::SetLoop()
{
    if (! ScoreUsable())
        return;
    // While replay is on, the loop button ends it and clears both flags; a second press is needed
    // to start an ordinary loop.
    if (gFlags[kFlagReplay] != 0)
    {
        gFlags[kFlagReplay] = gFlags[kFlagLoop] = 0;
        m_loopBtn.setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        // The button is flipped first and its new state then decides the branch, so the light and
        // kFlagLoop change together.
        m_loopBtn.setToggleState (! m_loopBtn.getToggleState(), juce::dontSendNotification);
        if (m_loopBtn.getToggleState())
        {
            gFlags[kFlagLoop] = 1;
            TTimeRange range;
            int first = -1, last = -1;
            CSelect* sel = gActiveScore->GetSelection();
            if (sel != nullptr && sel->GetSelectedBarRange (&first, &last) && first >= 0 && last >= first)
            {
                range.startBar = first;
                // The end is the first tick of the bar after the selection, so the last selected
                // bar is played in full: bars 2 to 4 give 2/0 to 5/0. Without a selection the
                // cursor's bar is used, bar 3 giving 3/0 to 4/0.
                range.endBar = last + 1;
            }
            else
            {
                range.startBar = gActiveScore->GetCursor().m_bar;
                range.endBar = range.startBar + 1;
            }
            range.startTick = range.endTick = 0;
            SetLoopRange (&range);
        }
        else
            gFlags[kFlagLoop] = 0;
    }
    gDocManager.Repaint (false);
}

void CTransport::SetReplay()
{
    if (! ScoreUsable())
        return;
    // Decided by the replay flag, not by the button's light. An ordinary loop therefore turns into
    // a replay with the button still lit, instead of being switched off.
    m_loopBtn.setToggleState (gFlags[kFlagReplay] == 0, juce::dontSendNotification);
    if (m_loopBtn.getToggleState())
    {
        // Replay needs the loop flag too, because DoCommand reads the stored range and moves the
        // cursor back only when kFlagLoop is set.
        gFlags[kFlagLoop] = gFlags[kFlagReplay] = 1;
        const auto& c = gActiveScore->GetCursor();
        TTimeRange range;
        // Start and end are both the cursor position. DoCommand reads that as open-ended, so each
        // start from stop begins here and runs to the end of the score.
        range.startBar = range.endBar = c.m_bar;
        range.startTick = range.endTick = (int) c.m_clock;
        SetLoopRange (&range);
    }
    else
        gFlags[kFlagLoop] = gFlags[kFlagReplay] = 0;
    gDocManager.Repaint (false);
}

void CTransport::ShowRecordMenu()
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    // Items 1 to 3 are the filter type plus one, and just one of them is ticked. Item 4 is a
    // switch of its own, beside whichever filter is chosen.
    menu.addItem (1, TRANS ("Record All"), true, gPrefs.m_filterType == 0);
    menu.addItem (2, TRANS ("Record Only Notes"), true, gPrefs.m_filterType == 1);
    menu.addItem (3, TRANS ("Record All Except Notes"), true, gPrefs.m_filterType == 2);
    menu.addItem (4, TRANS ("Record Both Hands"), true, gFlags[kFlagRecordBothHands] != 0);
    TransportMenuCallback (CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (&m_recordBtn)),
                           this, 4);
}

void CTransport::ShowPlayMenu()
{
    if (gMainScore == nullptr)
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    static const char* const kItems[] = { "Play As Recorded", "Play in Swing", "Play As Written" };
    // The item id is the play style plus one, which TransportMenuCallback takes off again. The
    // style belongs to the main score, also while a part is shown.
    for (int i = 0; i < 3; ++i)
        menu.addItem (i + 1, TRANS (kItems[i]), true, gMainScore->m_playStyle == i);
    TransportMenuCallback (CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (&m_recordBtn)),
                           this, 5);
}

void CTransport::Tick()
{
    // Returns before the request is taken, so one posted during a save waits for the first tick
    // after it.
    if (gFlags[kFlagSaving] != 0 || gActiveScore == nullptr)
        return;
    switch (sTransportRequest.exchange (0))
    {
        case 1:
        case 7: DoCommand (kCmdStop); break;
        case 2: DoCommand (kCmdPlay); break;
        // Fast forward and rewind step one bar from the cursor: from bar 7 they ask for bar 8 or
        // bar 6. They move the cursor directly, without the tape deck.
        case 4: gActiveScore->SetCurrentBar (gActiveScore->GetCursor().m_bar + 1, -1); break;
        case 5: gActiveScore->SetCurrentBar (gActiveScore->GetCursor().m_bar - 1, 0); break;
        case 6: DoCommand (kCmdRecord); break;
        default: break;
    }
    // The score is tested again because the request just carried out may have changed it. When
    // RunRemoteControl returns true the tick ends here, and the time display and buttons wait for
    // a later one.
    if (gActiveScore == nullptr || RunRemoteControl())
        return;
    if (m_timePane != nullptr)
        m_timePane->Update();
    const bool enable = ScoreUsable();
    // The transpose and quantize buttons are cast because a braced list in a range-for needs one
    // pointer type throughout.
    for (auto* b : { &m_playBtn, &m_rewindBtn, &m_mixerBtn, &m_inspectorBtn, &m_layoutBtn, &m_loopBtn, &m_linearViewBtn,
                     &m_dataViewBtn, &m_scoreViewBtn, &m_toolPanelBtn, &m_partsViewBtn, &m_recordBtn,
                     static_cast<CFontCharBtn*> (&m_transposeBtn), static_cast<CFontCharBtn*> (&m_quantizeBtn),
                     &m_metronomeBtn })
        b->setEnabled (enable);
}
