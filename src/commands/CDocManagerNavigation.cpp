// The Navigation commands, the insertion point and the cursor queries of the shown score.
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "app/CommandIds.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "playback/TSeqState.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/CScoreViewPort.h"
#include "panels/tools/TToolState.h"

namespace
{
// The measure under the active score's cursor, or null without a score. The meter and tempo
// queries fall back to their defaults on null.
CBar* CursorBar()
{
    CScore* score = gActiveScore;
    return score != nullptr ? score->GetBar (score->GetCursor().m_bar) : nullptr;
}

// Cursor to (track, row 0, bar) with slot 0, the clock kept while it lies inside that measure
// (else its start: a clock at a measure's end stands for the next measure).
void MoveTo (CScore& score, int track, int bar)
{
    score.SetCurrent (track, 0, bar, -1);
    score.SetCurrentSlot (0);
    // The measure is read back from the cursor after the move. If it has 1920 clocks, a clock of
    // 1919 is kept and one of 1920 goes to 0. The -1 arguments leave track, row and measure as
    // they are.
    const CBar* b = score.GetBar (score.GetCursor().m_bar);
    if (b != nullptr && (score.GetCursor().m_clock < 0 || score.GetCursor().m_clock >= b->GetTotalClocks()))
        score.SetCurrent (-1, -1, -1, 0);
}
} // namespace

// Carries out one move, tells the views if track, measure or row changed, and repaints. Ids
// outside the navigation range and empty scores are ignored.
void CDocManager::DoNavigationCommand (int id, int)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->IsEmpty() || id < kCmdSelectPreviousNote || id > kCmdMoveToNextClock)
        return;
    const auto& c = *score->ValidateCurrent();
    const int lastBar = score->GetNumBars() - 1;
    // The position is copied before the switch because c is only a reference to the cursor, and
    // the comparison at the end needs the old values.
    const int track = c.m_track, bar = c.m_bar, row = c.m_staffRow;
    switch (id)
    {
        // The first argument picks the direction and the second the heads of a chord instead of
        // the neighbouring notes: forward within the chord means down.
        case kCmdSelectPreviousNote: score->SelectNeighbourNote (false, false, true, gArtist); break;
        case kCmdSelectNextNote: score->SelectNeighbourNote (true, false, true, gArtist); break;
        case kCmdSelectNoteAbove: score->SelectNeighbourNote (false, true, true, gArtist); break;
        case kCmdSelectNoteBelow: score->SelectNeighbourNote (true, true, true, gArtist); break;
        // In the first measure there is nothing before, so the cursor stays; the next case does
        // the same in the last measure.
        case kCmdSelectStartOfPreviousMeasure:
            if (c.m_bar > 0)
                score->SelectFirstInBar (c.m_track, c.m_bar - 1, gArtist);
            break;
        case kCmdSelectStartOfNextMeasure:
            if (c.m_bar < lastBar)
                score->SelectFirstInBar (c.m_track, c.m_bar + 1, gArtist);
            break;
        case kCmdMoveToStartOfScore:
            MoveTo (*score, 0, 0);
            if (gScoreViewPort != nullptr)
                gScoreViewPort->setViewPosition (0, 0);
            if (gMainView != nullptr)
                gMainView->ScrollToPosition (0, 0, 0, -1);
            break;
        case kCmdMoveToEndOfScore:
            MoveTo (*score, score->GetNumTracks() - 1, lastBar);
            // the far corner of the pages; the viewport clamps it to the last full view
            if (gScoreViewPort != nullptr && gScoreView != nullptr)
                gScoreViewPort->setViewPosition (gScoreView->getWidth(), gScoreView->getHeight());
            break;
        case kCmdMoveToPreviousPage:
        case kCmdMoveToNextPage:
        {
            const int page = c.m_page;
            const int lastPage = score->IsScrollMode() ? 0 : juce::jmax (0, score->GetPageCount() - 1);
            // Pages count from 0 and the target stays within the score: going back from page 1 or
            // 0 gives 0, and with three pages going on from page 2 gives 2. In scroll mode the
            // target is 0 in either direction.
            const int target = id == kCmdMoveToPreviousPage ? (page > 1 ? page - 1 : 0) : juce::jmin (page + 1, lastPage);
            MoveTo (*score, 0, score->GetFirstBarOfPage (target));
            // the page's top-left corner at the view's
            if (gScoreView != nullptr && gScoreViewPort != nullptr)
                if (const juce::Component* pane = gScoreView->GetPagePane (target))
                    gScoreViewPort->setViewPosition (pane->getPosition());
            break;
        }
        default:
        {
            // This pointer hides the outer bar, which is the old measure's number; the comparison
            // after the switch uses the outer one.
            CBar* bar = score->GetBar (c.m_bar);
            if (bar == nullptr)
                break;
            // One clock on or back, crossing into the neighbouring measure at the ends. Back from
            // clock 0 lands on the last clock of the measure before; going on past the end enters
            // the next one at its pickup offset, not at 0.
            const int clock = (int) c.m_clock + (id == kCmdMoveToNextClock ? 1 : -1);
            if (clock < 0)
            {
                if (c.m_bar > 0)
                    score->SetCurrentClock (c.m_bar - 1, score->GetBar (c.m_bar - 1)->GetTotalClocks() - 1);
            }
            else if (clock >= bar->GetTotalClocks())
            {
                if (c.m_bar < lastBar)
                    score->SetCurrentClock (c.m_bar + 1, score->GetBar (c.m_bar + 1)->GetPickupOffset());
            }
            else
                score->SetCurrentClock (c.m_bar, clock);
            break;
        }
    }
    // the views that follow the cursor (the inspector, the mixer, the track list) are told
    const auto& moved = *score->ValidateCurrent();
    // A move within the measure, such as a single clock, changes none of these three and ends with
    // just the repaint.
    if (moved.m_track != track || moved.m_bar != bar || moved.m_staffRow != row)
        SetCurrentPosition (true, moved.m_track, moved.m_bar, moved.m_staffRow);
    Repaint (false);
}

// The step duration set in the tool state, or 480 clocks while none is set.
int CDocManager::GetEntryLength() { return gToolState.m_stepDuration > 0 ? gToolState.m_stepDuration : 480; }

// Moves the cursor by one entry length, across as many measures as that takes. It works on a copy,
// which is written back once the new place is known.
void CDocManager::MoveInsertionPoint (bool forward)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->IsEmpty())
        return;
    TScoreCursor c = *score->ValidateCurrent();
    const int length = GetEntryLength();
    c.m_value60 = length;
    int bar = c.m_bar;
    double clock = c.m_clock;
    const int lastBar = score->GetNumBars() - 1;
    if (forward)
    {
        // In measures of 1920 clocks, 1680 plus 480 gives 2160, which becomes clock 240 of the
        // next measure. In the last measure the same step stops at 1919.
        clock += length;
        while (bar < lastBar && clock >= score->GetBar (bar)->GetBarClocks())
            clock -= score->GetBar (bar++)->GetBarClocks();
        // past the last measure the clock stays inside it
        clock = juce::jmin (clock, (double) juce::jmax (0, score->GetBar (bar)->GetBarClocks() - 1));
    }
    else
    {
        // Going back, 120 minus 480 gives -360, and adding the 1920 clocks of the measure before
        // makes it 1560 there. The index drops before the length is read, so it is the earlier
        // measure's length that counts.
        clock -= length;
        while (clock < 0)
        {
            if (bar == 0)
            {
                clock = 0;
                break;
            }
            clock += score->GetBar (--bar)->GetBarClocks();
        }
    }
    c.m_bar = bar;
    c.m_clock = clock;
    score->SetCursor (c);
    score->SetCurrentBar (bar, -1);
    if (CBar* b = score->GetBar (bar))
        score->SetCurrentSlot (b->ClockToSlot ((int) clock, false));
    if (gMainView != nullptr)
        gMainView->ScrollToPosition (c.m_track, bar, c.m_staffRow, -1);
}

int CDocManager::GetNumTracks() const { return gActiveScore != nullptr ? gActiveScore->GetNumTracks() : 0; }

// The result 0 stands for the first track and also for no score or no tracks, so a caller that
// must tell them apart has to check for itself.
int CDocManager::GetCurrentTrackIndex() const
{
    return gActiveScore != nullptr && gActiveScore->GetNumTracks() > 0 ? gActiveScore->GetCursor().m_track : 0;
}

int CDocManager::GetCurrentBarIndex() const
{
    return gActiveScore != nullptr && gActiveScore->GetNumBars() > 0 ? gActiveScore->GetCursor().m_bar : 0;
}

// The cursor keeps its clock as a fraction; the cast cuts it off, so 479.5 is reported as 479.
int CDocManager::GetCurrentClock() const
{
    return gActiveScore != nullptr && gActiveScore->GetNumBars() > 0 ? (int) gActiveScore->GetCursor().m_clock : 0;
}

// Both values are set to 4 first, so the caller gets 4/4 when there is no measure under the
// cursor.
void CDocManager::GetCurrentMeter (int& top, int& bottom) const
{
    top = bottom = 4;
    if (CBar* bar = CursorBar())
    {
        top = bar->m_meter.topNum;
        bottom = bar->m_meter.botNum;
    }
}

int CDocManager::GetCurrentTempo() const
{
    if (gActiveScore == nullptr)
        return 9600;
    // while playing, the tempo the hub last set (it changes inside measures)
    if (gFlags[kFlagSeqRunning] != 0)
    {
        // A tempo of 0 or less counts as not set, and the measure's own is used instead. The value
        // is 64 bits wide, so it is capped before it is narrowed to int.
        const int64_t playing = SeqLoad (gSeqState.tempo);
        if (playing > 0)
            return (int) std::min<int64_t> (playing, INT32_MAX);
    }
    CBar* bar = CursorBar();
    return bar != nullptr ? (int) bar->m_tempo : 9600;
}

int CDocManager::GetCurrentVoice() const { return gActiveScore != nullptr ? gActiveScore->GetCursor().m_voice : 0; }
// Without a score the answer is true, whereas the voice query above gives 0.
bool CDocManager::GetAllVoices() const { return gActiveScore == nullptr || gActiveScore->GetCursor().m_bAllVoices != 0; }
