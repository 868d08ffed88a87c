// A standard MIDI file dropped on a staff of the page view: its notes replace the staff's
// contents measure by measure from the measure under the drop point, transcribed into
// notation, as one undoable "Import Midi".
#include "playback/CMidiDrop.h"
#include <algorithm>
#include <limits>
#include "app/TError.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/CRest.h"
#include "items/CTranscriber.h"
#include "playback/CMidiFile.h"
#include "playback/ImportMidiFile.h"
#include "score/CScore.h"
#include "score/TPendingNote.h"
#include "score/AddRecordedNote.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
constexpr int kMinDuration = 16; // clocks: shorter notes cannot be notated
constexpr int kMinGrid = 120;
} // namespace

// The steps that can fail, which are loading, the pre-scan and the check for notes, come before
// SetCurrent, so a file that yields nothing leaves both score and cursor as they were.
void CMidiDrop::ImportDroppedMidi (CScore& score, TPoint pt, int page, const juce::File& file)
{
    if (score.IsEmpty())
        return;
    CMidiFile midi (&score);
    if (! midi.LoadFile (file))
        return;
    auto info = std::make_unique<TImportInfo>();
    info->notes.reserve (128);
    try
    {
        // the pre-scan alone: the options dialog would convert the file into whole tracks
        if (::ImportMidiFile (*info, midi, file.getFileName(), false) != 0)
            return;
    }
    catch (TError)
    {
        return;
    }
    if (info->notes.empty())
        return;
    TScoreCursor hit = *score.ValidateCurrent();
    // A copy of the cursor is the starting point for the hit test, and a negative page keeps the
    // cursor's own page.
    hit.m_page = page >= 0 ? page : hit.m_page;
    score.FindStaffAt (pt, &hit);
    // ImportDroppedNotes takes its target from ValidateCurrent, so the staff that was hit has to
    // become the cursor before the call.
    score.SetCurrent (hit.m_track, hit.m_staffRow, hit.m_bar, -1);
    ImportDroppedNotes (score, *info);
}

// Works in two phases. The loop over the notes finds each note's measure, clears that measure on
// its first note and adds the note; the rest then notates, tidies rests and lays out the span
// first..last that the loop recorded. An order change must keep Init before Notate, and the new
// notes in place before both.
void CMidiDrop::ImportDroppedNotes (CScore& score, const TImportInfo& info)
{
    const auto& notes = info.notes;
    if (notes.empty() || score.IsEmpty())
        return;
    const TScoreCursor c = *score.ValidateCurrent();
    const int track = c.m_track;
    const int startBar = c.m_bar;
    const int row = std::clamp<int> (c.m_staffRow, 0, 2);
    CScoreTask* task = DocumentHost().BeginScoreEdit (score, "CScoreTask", "Import Midi",
                                                      CDocumentHost::kSaveAll | CDocumentHost::kUpdateAll);

    // File tick 0 falls on the start of the cursor's measure: with that measure at 3840, a note at
    // tick 480 gets score clock 4320.
    const int64_t offset = score.GetBar (startBar)->m_scoreTime;
    std::vector<bool> touched ((size_t) score.GetNumBars(), false);
    int first = -1, last = -1;
    int64_t prevTick = 0, minDistance = std::numeric_limits<int64_t>::max();
    int b = startBar;
    for (const auto& n : notes)
    {
        const int64_t clock = n.event.tick + offset;
        // b normally only moves forward. A note that lies before the current measure restarts the
        // search at startBar, so small steps back in the list still find their measure.
        if (clock < score.GetBar (b)->m_scoreTime)
            b = startBar;
        // A measure's end belongs to the next one: with a start of 3840 and 1920 clocks, clock
        // 5759 is still inside and 5760 moves on.
        while (b < score.GetNumBars() && clock >= score.GetBar (b)->m_scoreTime + score.GetBar (b)->GetTotalClocks())
            ++b;
        if (b >= score.GetNumBars())
            break; // the score is not extended
        CTrkBar* tb = score.GetTrkBar (track, b);
        if (! touched[(size_t) b])
        {
            touched[(size_t) b] = true;
            // Done once per measure, guarded by touched; without that, a second note in the
            // measure would delete the first. The walk goes on from the item just deleted, so it
            // relies on Delete leaving that item reachable.
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                static_cast<CBarItem*> (it)->Delete (nullptr); // the whole bar goes: no partner lets go
        }
        TPendingNote rec {};
        rec.track = track;
        rec.bar = b;
        // From here on the position is relative to the measure, while startTick below keeps the
        // score-wide clock, capped to fit 32 bits.
        rec.clock = (int32_t) (clock - score.GetBar (b)->m_scoreTime);
        rec.startTick = (int32_t) std::min<int64_t> (clock, std::numeric_limits<int32_t>::max());
        // A length of 5 is raised to 16, and a huge one is capped so that the cast cannot wrap.
        rec.duration = (int32_t) std::clamp<int64_t> (n.length, kMinDuration, std::numeric_limits<int32_t>::max());
        rec.flags = TPendingNote::kUsed;
        rec.note = n.event.data1;
        rec.velocity = n.event.data2;
        rec.releaseVelocity = 64;
        rec.voice = (uint8_t) std::clamp (c.m_voice, 0, 7);
        // A refused note ends the loop, but the notes added before it are still notated below.
        if (! AddRecordedNote (*tb, &rec, row))
            break;
        tb->RedoStems (ProgramLayoutContext (tb->m_pScore), row, true);
        first = first < 0 ? b : std::min (first, b);
        last = std::max (last, b);
        // Tracks the smallest gap between neighbouring notes, which becomes the transcription
        // grid. Ticks 480, 720 and 1200 give gaps of 240 and 480, so 240 is kept.
        if (prevTick != 0)
            minDistance = std::min (minDistance, n.event.tick - prevTick);
        prevTick = n.event.tick;
    }
    if (first < 0)
        return;

    CTrack* target = score.GetTrack (track);
    // a percussion track: the notes take the voices of their drums, a single drum sits on a
    // one-line staff
    if (target->m_trackType == CTrack::kPercussion)
        target->AssignDrumVoices (ProgramLayoutContext (&score));
    // Notes of a chord have a gap of 0, which the clamp lifts to kMinGrid; with no gap measured at
    // all the grid is kMinGrid too. The upper bound keeps the value well within an int.
    const int grid = minDistance == std::numeric_limits<int64_t>::max()
                         ? kMinGrid
                         : (int) std::clamp<int64_t> (minDistance, kMinGrid, 1 << 20);
    {
        TMeasuring measuring (gArtist);
        gTranscriber.Init (ProgramLayoutContext (&score), grid, true, true, false);
        const int staves = std::max (1, target->GetNumStaves());
        gTranscriber.Notate (track, first, last, 0, staves - 1, 0);
        gTranscriber.Notate (track, first, last, 0, staves - 1, 1);
    }
    if (score.GetSelection() != nullptr)
    {
        score.GetSelection()->ClearRects();
        // The selection serves as the working range for ReduceRests, from clock 0 of the first
        // measure to the end of the last; it is cleared again after the layout.
        score.GetSelection()->SelectSpan (track, first, 0, track, last, score.GetBar (last)->GetTotalClocks());
        TMeasuring measuring (gArtist);
        DocumentHost().ReduceRests (&score, "Import", task);
    }
    // Covers the whole span, including measures between first and last that received no note.
    for (int m = first; m <= last; ++m)
    {
        CBar* bar = score.GetBar (m);
        bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true);
        if (CLine* line = score.IsScrollMode() ? score.GetLine (0) : bar->GetLine())
            line->Respace (ProgramLayoutContext (line->m_pScore), false, false);
        CTrkBar* tb = score.GetTrkBar (track, m);
        // Deleted items can still turn up in this walk, hence the IsLive test; PackItems runs only
        // after the walk is over.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, REST_OBJ);)
            if (it->IsLive())
                tb->PlaceRest (static_cast<CRest*> (it));
        tb->PackItems();
    }
    score.FormatSystems (ProgramLayoutContext (&score), true, false, 0, nullptr);
    if (score.GetSelection() != nullptr)
        score.GetSelection()->ClearRects();
    DocumentHost().Repaint (score, true);
}
