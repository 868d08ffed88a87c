/*
 * Turns transport commands into passes of the sequencer and writes what is played in back into the
 * score. DoCommand sets gPlayState and the cursor, then Begin copies both into the deck's members,
 * which describe the pass until Finish sets m_mode back to 0. While recording, the timer and
 * finally Finish call DrainBars, which resumes at m_drainBar. gLastError links them: Begin clears
 * it, a failed drain sets it, the timer then drains no more, and Finish undoes the take. Begin
 * must run before the timer starts, and Finish stops the timer before it touches the score.
 */
#include "playback/CTapeDeck.h"
#include "app/CommandIds.h"
#include <algorithm>
#include "app/Flags.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CDurationUtil.h"
#include "items/CRawNote.h"
#include "items/CTranscriber.h"
#include "platform/CModalSeam.h"
#include "playback/CMidi.h"
#include "playback/CQueue.h"
#include "playback/Sequencer.h"
#include "playback/TMetronome.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/CNotateAsTask.h"
#include "tasks/CNoteToRawTask.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "views/CVideo.h"
#include "views/CTransport.h"

CTapeDeck* gTapeDeck = nullptr;
int32_t gRecordStartBar = 0;
int32_t& gTransportState = gPlayState;

namespace
{
bool BothHands() { return gFlags[kFlagRecordBothHands] != 0; }

// The item as a note record (raw or notated); null for other items.
CRawNote* AsNote (CScoreItem* item)
{
    return item->GetStatus() == RAWNOTE_OBJ || item->IsNote() ? static_cast<CRawNote*> (item) : nullptr;
}

// Tells the running take's notes from older ones; Finish clears the mark at the end of a
// successful take.
bool IsFromTake (CScoreItem* item)
{
    const CRawNote* n = AsNote (item);
    return n != nullptr && n->WasRecorded();
}

} // namespace

CTapeDeck::~CTapeDeck() { stopTimer(); }

void CTapeDeck::DoCommand (int command)
{
    CScore* score = gActiveScore;
    // The range test needs the five transport ids to stay consecutive, with rewind first and
    // record last.
    if (score == nullptr || command < kCmdRewind || command > kCmdRecord)
        return;
    // A rewind during a pass is therefore just a stop: the cursor stays where the sequencer was,
    // and a second rewind goes to the start.
    if (gPlayState != 0)
        command = kCmdStop;
    // A copy: the rewind below still scrolls to the track and staff row the cursor had before it
    // moved.
    TScoreCursor c = score->GetCursor();
    switch (command)
    {
        case kCmdRewind:
            if (score->IsEmpty())
                return;
            score->SetCurrentClock (0, score->GetBar (0)->GetPickupOffset());
            gPlayState = 0;
            gDocManager.ScrollToPosition (c.m_track, 0, c.m_staffRow, 0);
            gDocManager.RepaintLinearViews();
            return;
        case kCmdStop:
            if (gPlayState != 0)
            {
                Finish();
                gPlayState = 0;
            }
            break;
        default:
            if (score->IsEmpty())
                break;
            if (command == kCmdRecord)
            {
                // Recording starts at the beginning of the cursor's bar, whatever clock the cursor
                // had in it.
                gPlayState = 2;
                gRecordStartBar = c.m_bar;
                c.m_clock = 0.0;
                score->SetCursor (c);
            }
            else if (command == kCmdPlay)
                gPlayState = 1;
            else
            {
                score->SetCurrentClock (0, score->GetBar (0)->GetPickupOffset());
                gPlayState = 1;
            }
            c = score->GetCursor();
            // The empty beats of a pickup bar are skipped: with an offset of 1440, a cursor at
            // clock 0 moves to 1440.
            if (const CBar* bar = score->GetBar (c.m_bar); bar != nullptr && c.m_clock < bar->GetPickupOffset())
            {
                c.m_clock = bar->GetPickupOffset();
                score->SetCursor (c);
            }
            // Begin loads the sequencer and gives the hub its count-in, so it comes before
            // Restart; the timer follows once the pass's members are set.
            Begin();
            if (gCurMidi != nullptr)
                gCurMidi->Restart();
            startTimer (100);
            break;
    }
    gDocManager.Repaint (true);
}

// Expects an active score and gPlayState already at 1 or 2. Sound comes from the main score when
// the active one has one, while recorded notes go into the active score.
void CTapeDeck::Begin()
{
    CScore& score = *gActiveScore;
    CScore& main = score.GetMainScore() != nullptr ? *score.GetMainScore() : score;
    gLastError = 0;
    m_mode = gPlayState;
    m_replaceDrums = false;
    // Taken before the count-in can move the cursor; Transcribe later reads the voice and the
    // all-voices setting from this copy.
    m_cursor = *score.ValidateCurrent();

    int countIn = 0;
    if (m_mode == 2)
    {
        // With this flag the bars before the cursor serve as run-up, and count-in makes up for
        // those the score lacks. For n = 2, bar 5 starts at bar 3 after one counted bar, while bar
        // 0 stays and counts two.
        if (gFlags[kFlagLoop] != 0)
        {
            const int n = m_countBars;
            countIn = 1;
            if (n > 0)
            {
                const int bar = m_cursor.m_bar;
                if (bar < n)
                    countIn = n - bar;
                TScoreCursor moved = score.GetCursor();
                moved.m_bar = std::max (0, bar - n);
                score.SetCursor (moved);
            }
        }
        else if (gPrefs.m_bClickInRecord != 0 || gPrefs.m_bClickInCountoff != 0)
            countIn = m_countBars;
    }
    const TScoreCursor& c = score.GetCursor();
    m_track = c.m_track;
    m_staffRow = c.m_staffRow;
    m_voice = c.m_voice;
    m_startBar = c.m_bar;
    m_startClock = (int) c.m_clock;

    // A cursor standing at the end of a bar starts the pass in the next one. In the last bar it
    // stays inside: with 1920 clocks, 1920 becomes 1919, which the rounding below takes to 1800.
    if (const CBar* bar = score.GetBar (m_startBar); bar != nullptr && bar->GetPickupOffset() == 0 && m_startClock > 0
        && m_startClock >= bar->GetTotalClocks())
    {
        if (m_startBar + 1 < score.GetNumBars())
        {
            ++m_startBar;
            m_startClock = 0;
        }
        else
            m_startClock = bar->GetTotalClocks() - 1;
    }
    // Rounds down to a multiple of 120 clocks, so 500 starts at 480.
    m_startClock -= m_startClock % 120;
    // the picture waits where the pass starts, count-in bars included
    gVideo.SeekVideo ((long) (score.GetTimeAt (m_startBar, m_startClock) - score.m_videoAtTime));

    CTrack* track = score.GetTrack (m_track);
    if (m_mode == 2)
    {
        m_drainBar = m_startBar;
        m_splitPitch = gPrefs.m_bSplitEnabled != 0 ? gPrefs.m_splitPitch : -1;
        // The undo step opens with the start bar alone; DrainBars saves further bars as it reaches
        // them. Without a step DrainBars refuses to run, and nothing is recorded.
        m_task = gDocManager.BeginTaskRange ("Record", m_track, m_startBar, m_track, m_startBar);
        if (m_task != nullptr)
        {
            m_task->SaveAll();
            m_task->SetUpdateAll (true);
            // the take goes on writing into the step until Finish
            m_task->SetEditUnderWay (true);
        }
        if (track != nullptr)
            track->m_flags |= CTrack::kRecord;
        RecordInit (m_recorder, &score, m_range, m_track, m_voice, m_startBar, m_splitPitch);
        if (! BothHands() && m_staffRow == 1)
            m_recorder.staff = 1;
    }

    // The sequencer gets its own copy, as its range may differ from the recorded one. A bar
    // selection replaces its bars; otherwise a nonzero end bar is lowered by one, so 8 plays
    // through bar 7.
    TTimeRange play = m_range;
    int first = -1, last = -1;
    CSelect* sel = score.GetSelection();
    if (sel != nullptr && sel->GetSelectedBarRange (&first, &last) && first >= 0 && last >= first)
    {
        play.startBar = first;
        play.endBar = last;
        if (m_startBar != first)
            m_startClock = 0;
        m_startBar = first;
        // Only the selected bars are recorded, after one bar of run-up: a selection of bars 4 to 6
        // starts at bar 3. One that begins at bar 0 has no run-up.
        if (m_mode == 2 && gFlags[kFlagLoop] == 0)
        {
            m_range.startBar = first;
            m_range.endBar = last;
            m_startBar = std::max (0, first - 1);
            m_drainBar = m_startBar;
            gFlags[kFlagRangeFromSelection] = 1;
        }
        if (m_mode == 2)
        {
            // The range and the start bar may have changed since the first call, so the recorder
            // is set up again, and its staff has to be chosen again after that.
            RecordInit (m_recorder, &score, m_range, m_track, m_voice, m_startBar, m_splitPitch);
            if (! BothHands() && m_staffRow == 1)
                m_recorder.staff = 1;
        }
    }
    else if (m_range.endBar != 0)
        play.endBar = m_range.endBar - 1;

    main.ApplySoloMute();
    // Only a pass from the very start of the piece gets extra time for grace notes before the
    // first beat.
    const int leadIn = m_startBar == 0 && m_startClock == 0 ? SeqGraceLeadIn (main, 0) : 0;
    StartPlay (gSeqState, main, play, m_startBar, m_startClock, leadIn, true, true);
    const CBar* cursorBar = score.GetBar (c.m_bar);
    // The count-in is passed in clocks, measured by the cursor's bar: two bars of 1920 give 3840.
    // Zero is passed too, so no count-in is left from an earlier pass.
    if (gCurMidi != nullptr)
        gCurMidi->SetCountIn (countIn * (cursorBar != nullptr ? cursorBar->GetBarClocks() : 1920));
    if (const CBar* bar = score.GetBar (m_startBar))
        MetronomeSetupBar (gMetronome, *bar, m_startClock);

    m_drumPitches.clear();
    if (m_mode == 2 && track != nullptr && track->m_trackType == CTrack::kPercussion && gFlags[kFlagReplay] != 0)
    {
        // Only with all voices chosen does the take replace single drums; DrainBars then removes
        // just the heads whose pitch is in this list.
        m_replaceDrums = c.m_bAllVoices != 0;
        if (m_replaceDrums)
            m_drumPitches = SeqSelectedDrumPitches (score);
    }
}

void CTapeDeck::timerCallback()
{
    if (m_mode != 2)
        return;
    // Stops one bar short of the one playing, whose notes are still arriving; Finish drains that
    // one. Nothing is drained during the count-in or after an error.
    if (gLastError == 0 && gCurMidi != nullptr && gCurMidi->m_countIn == 0)
        DrainBars (SeqLoad (gSeqState.currentBar) - 1);
    if (gFlags[kFlagLoop] != 0)
    {
        const int bar = SeqLoad (gSeqState.currentBar), tick = SeqLoad (gSeqState.tickInBar);
        // Switches recording on inside the range and off past its end. The command goes out again
        // on each callback there, not just at the crossing, and before the range none is sent.
        if (m_range.Contains (bar, tick))
            CTransport::DoCommand (kCmdRecordButtonOn);
        else if (m_range.IsAtOrAfterEnd (bar, tick))
            CTransport::DoCommand (kCmdRecordButtonOff);
    }
}

// Can be called repeatedly: a bar counts as done only after its input is in, and a lastBar before
// m_drainBar changes nothing and returns true.
bool CTapeDeck::DrainBars (int lastBar)
{
    CScore* score = gActiveScore;
    if (m_task == nullptr || score == nullptr)
        return false;
    for (int n = m_drainBar; n <= lastBar; ++n)
    {
        // The take has run past the end of the score. The bar array is saved first so that undo
        // can take the new bar away again.
        if (n >= score->GetNumBars())
        {
            m_task->SaveBarArray();
            if (score->AppendBar (ProgramLayoutContext (score)) == nullptr)
            {
                gLastError = kErrOutOfMemory;
                return false;
            }
        }
        score->SetCurrentBar (n, 0);
        if (n == m_range.endBar + 1)
            m_task->SaveTrkBar (m_track, n);
        if (n >= m_range.startBar && n <= m_range.endBar)
        {
            m_task->SaveTrkBar (m_track, n);
            CTrkBar* tb = score->GetTrkBar (m_track, n);
            for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                const int clock = item->GetClock();
                // What stays: voices that are not active, notes this take has already written, and
                // items outside the range, which may begin or end in mid-bar.
                if (! score->IsActiveVoice (item->GetVoice()) || IsFromTake (item)
                    || m_range.IsBeforeStart (n, clock) || m_range.IsAtOrAfterEnd (n, clock))
                    continue;
                // An item reaching into later bars changes them too when it goes, so they are
                // saved first: a span of 2 from bar 5 saves bars 6 and 7.
                const int span = item->GetEndBar (ProgramPlace (*tb, gArtist));
                for (int k = 1; k <= span; ++k)
                    m_task->SaveTrkBar (m_track, n + k);
                if (m_replaceDrums && item->IsNote())
                {
                    auto* note = static_cast<CRawNote*> (item);
                    // Runs from the last head down, so a deletion does not shift the heads still
                    // to be checked.
                    for (int h = note->GetNumParts() - 1; h >= 0; --h)
                        if (std::find (m_drumPitches.begin(), m_drumPitches.end(), note->GetHead (h)->pitch) != m_drumPitches.end())
                            note->DeletePart (tb, h);
                }
                else if (IsRecordedKind (item) && (BothHands() || item->GetStaff() == m_staffRow))
                    item->Delete (ProgramLayoutContext (tb->m_pScore), tb);
            }
        }
        // Comes after the removal above, so the bar's new notes are not taken for old ones.
        if (! RecordDrain (m_recorder, n))
        {
            gLastError = kErrOutOfMemory;
            return false;
        }
        m_drainBar = n + 1;
    }
    return true;
}

// Ends a pass of either kind. Timer and hub stop first, so the position read next is final; the
// cursor is then left there if that bar exists.
void CTapeDeck::Finish()
{
    gFlags[kFlagRangeFromSelection] = 0;
    stopTimer();
    if (gCurMidi != nullptr)
        gCurMidi->Stop();
    CScore* score = gActiveScore;
    const int stopBar = std::max (0, (int) SeqLoad (gSeqState.currentBar));
    if (score != nullptr && stopBar < score->GetNumBars())
        score->SetCurrentClock (stopBar, std::max (0, (int) SeqLoad (gSeqState.tickInBar)));
    if (m_mode == 2 && score != nullptr)
    {
        if (CTrack* track = score->GetTrack (m_track))
            track->m_flags = (uint16_t) (track->m_flags & ~CTrack::kRecord);
        // This last drain includes the bar where the pass stopped. After any failure the whole
        // take is undone and its step deleted, so no half-recorded take remains.
        if (gLastError != 0 || ! DrainBars (stopBar))
        {
            if (m_task != nullptr)
            {
                CTaskRunner::Undo (*score);
                score->DeleteLastTask();
            }
        }
        else
        {
            // Needed only when both hands were recorded from the upper staff with a split pitch
            // set; -1 means no split.
            if (m_splitPitch != -1 && BothHands() && m_staffRow == 0)
                for (int b = m_startBar; b <= stopBar; ++b)
                    if (CTrkBar* tb = score->GetTrkBar (m_track, b))
                    {
                        tb->SplitStaves (m_splitPitch);
                        tb->SortItems();
                    }
            if (IsRecordedMessage (0x90, 0) && gPrefs.m_bAutoTranscribe != 0)
                Transcribe (stopBar);
            // With the marks gone, the next recording sees these notes as old ones that it may
            // replace.
            for (int b = m_startBar; b <= stopBar; ++b)
                if (CTrkBar* tb = score->GetTrkBar (m_track, b))
                    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                        if (CRawNote* n = AsNote (it))
                            n->m_shapeByte &= (uint8_t) ~CRawNote::kWasRecorded;
            if (m_task != nullptr)
                m_task->SetEditUnderWay (false);
        }
        // A full input queue drops what comes after: say so once the take is in.
        if (gCurMidiQueue != nullptr)
            if (const int lost = gCurMidiQueue->TakeDropped(); lost > 0)
                CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Record"),
                                        juce::String (lost) + " " + TRANS ("MIDI events came faster than they could be recorded and were lost."));
        // Cleared on success and failure alike, since the step may just have been deleted;
        // DrainBars returns false until Begin opens another.
        m_task = nullptr;
    }
    m_mode = 0;
}

void CTapeDeck::Transcribe (int stopBar)
{
    CScore& score = *gActiveScore;
    CTrack* track = score.GetTrack (m_track);
    if (track == nullptr)
        return;
    // The quantize value is kept at 2 clocks or more, whatever the preference gives.
    gTranscriber.Init (ProgramLayoutContext (&score), std::max (2, gDurationUtil.GetClocks (gPrefs.m_quantizeIndex)), true, gPrefs.m_bAutoBeam != 0,
                       gPrefs.m_bOneVoice == 0);
    // Both hands cover the rows from the cursor's staff to the track's last; a single hand covers
    // its own row only.
    const int lastRow = BothHands() ? track->GetNumStaves() - 1 : (m_staffRow == 1 ? 1 : 0);
    if (track->m_trackType == CTrack::kPercussion && gFlags[kFlagReplay] != 0 && m_cursor.m_bAllVoices != 0)
    {
        // What the pass held turns into played notes first, so that every drum voice is
        // notated afresh with the new take; the take's notes are then re-notated with rests
        // folded in. The take's undo step holds what both change.
        CSelect* sel = score.GetSelection();
        const auto selectTake = [&] {
            sel->DeselectAll (gArtist);
            for (int b = m_startBar; b <= stopBar; ++b)
                sel->SelectTrkBar (m_track, -32767, b);
            sel->Recount();
        };
        if (sel != nullptr)
        {
            selectTake();
            CNoteToRawTask toRaw;
            toRaw.BeginCruise (&score, TRANS ("Notes to Raw"), kCmdNotesToRaw, 0);
            toRaw.SaveInto (m_task);
            toRaw.Execute();
            sel->DeselectAll (gArtist);
        }
        // Without a selection object the steps around this loop are skipped, and the eight voices
        // are still notated.
        for (int v = 0; v < 8; ++v)
            gTranscriber.Notate (m_track, m_startBar, stopBar, m_staffRow, lastRow, v);
        if (sel != nullptr)
        {
            selectTake();
            CNotateAsTask::ReduceRests (&score, TRANS ("Notate As"), m_task);
            sel->DeselectAll (gArtist);
        }
    }
    else
        gTranscriber.Notate (m_track, m_startBar, stopBar, m_staffRow, lastRow, m_cursor.m_voice);
    // Bars get their new beat charts before the lines holding them are spaced again.
    for (int b = m_startBar; b <= stopBar; ++b)
        if (CBar* bar = score.GetBar (b))
            bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true);
    for (int l = 0; l < score.GetLineCount(); ++l)
        if (CLine* line = score.GetLine (l))
            if (line->m_firstBar <= stopBar && line->m_firstBar + line->m_numBars > m_startBar)
                line->Respace (ProgramLayoutContext (line->m_pScore), false, true);
}
