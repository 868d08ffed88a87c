/*
 * Writes notes, rests, ties and new pitches into the active score. Each entry takes a snapshot of
 * the tool panel's settings, turns the cursor's place into a clock and builds an insert record
 * from which the item is made. The main insertion saves track bars, measures and systems into a
 * task before changing them, then fills gaps, recomputes clocks, respaces, beams and groups
 * tuplets, in that order, since each step works on what the previous one left. The score cursor is
 * shared state: note entry moves it from staff to staff and at last to the end of the entry. The
 * timer makes the caret follow that cursor and hands MIDI chords to the selected notes.
 */
#include <algorithm>
#include "drawing/CArtist.h"
#include <cmath>
#include <vector>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "commands/TNoteEvents.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "items/CAutoBeam.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CTuplet.h"
#include "items/TMark.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "score/TScoreCursor.h"
#include "tasks/EditRequest.h"
#include "tasks/CAddTieTask.h"
#include "tasks/CNewPitchTask.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskFactory.h"
#include "tasks/TCruiseRange.h"
#include "playback/CQueue.h"
#include "views/PageViewGlobals.h"
#include "score/TRecordChain.h"
#include "score/TLayoutContext.h"

namespace
{
constexpr int kQuarter = 480;

// The note-entry settings of the tool panel: value, dots, tuplet, length and play length.
struct TEntrySettings
{
    // Higher indexes are shorter values: 3 is the quarter that the default length below matches, 4
    // the eighth.
    int index = 3;
    int dots = 0;
    int tupletTop = 0;
    int tupletBot = 0;
    int length = kQuarter; // clocks
    int play = kQuarter;   // clocks sounded
};

// Reads the globals once, so that one entry works with the same values throughout even if the
// panel changes. Tuplet lengths are rounded to whole clocks: a quarter in a 3:2 tuplet comes to
// 320.
TEntrySettings ReadSettings()
{
    TEntrySettings s;
    // Folds the tool number into 0 to 8. The added 9 handles negative numbers, for which C++ gives
    // a negative remainder: -1 becomes 8, and 12 becomes 3.
    s.index = ((gTool % 9) + 9) % 9;
    s.dots = gToolState.m_dots;
    s.tupletTop = gToolState.m_tupletTop;
    s.tupletBot = gToolState.m_tupletBottom;
    s.length = (int) std::lround (gDurationUtil.GetDuration (s.index, s.dots, s.tupletTop, s.tupletBot));
    // Taken from the rounded length, so a quarter at 50 percent sounds for 240 clocks while still
    // occupying 480.
    s.play = (int) std::lround (s.length * gToolState.m_stepDurationPct / 100.0);
    return s;
}

int SpellingOf (int accidentalMode) { return accidentalMode == 2 ? 1 : accidentalMode == 3 ? 2 : 0; }

// Fills the fields that note and rest entry share. It describes a note entered by pitch; callers
// add pitch, clef and key, and for a rest they change the value. The sounding length goes into
// headClocks, not the written one.
TInsertRecord RecordAt (const TEntrySettings& s, int voice, int clock, int slot, int row)
{
    TInsertRecord rec;
    rec.voice = voice;
    rec.clock = clock;
    rec.slot = slot;
    rec.staff = row;
    rec.value = s.index;
    rec.dots = s.dots;
    rec.tupletTop = s.tupletTop;
    rec.tupletBot = s.tupletBot;
    rec.headClocks = s.play;
    rec.bByPitch = true;
    rec.stemDir = 0;
    return rec;
}

// Before the system of `bar` is respaced: its track bars, the systems and pages, and its
// measures, whose places and widths the spacing sets.
void SaveRespacedSystem (CScoreTask& task, CScore& score, int bar)
{
    // A measure that is missing or has no system falls back to saving system 0, and no measures
    // are saved.
    const CBar* measure = score.GetBar (bar);
    const CLine* line = measure != nullptr ? measure->GetLine() : nullptr;
    task.SaveLine (line != nullptr ? line->m_number : 0);
    if (line != nullptr)
        task.SaveBars (line->m_firstBar, line->m_firstBar + line->m_numBars - 1);
}

// A measure appended at the score's end, saved so that undo takes it out again.
CBar* AppendMeasure (CScoreTask& task, CScore& score)
{
    const CLine* last = score.GetLine (score.GetLineCount() - 1);
    // Saving starts at the first measure of the last system, because a measure joining that system
    // can move everything in it.
    task.SaveAllTrkBars (last != nullptr ? (int) last->m_firstBar : 0, score.GetNumBars() - 1);
    task.SaveBars (0, score.GetNumBars() - 1);
    // the last system takes the new measure (or a new system follows)
    task.SaveLine (score.GetLineCount() - 1);
    // The array is saved as well as the measures, since appending changes how many there are. All
    // of these saves must come before AppendBar.
    task.SaveBarArray();
    return score.AppendBar (ProgramLayoutContext (&score));
}

// Fills head h of note n from one key: the first head's shape, play length, staff row,
// velocities, pitch (written transposed when asked), then spells it in the key.
void FillHead (const TRecordChain& chain, CRawNote* n, CHead* h, const TChordNote& e, TInsertRecord& rec, const CScore& score,
               const CTrack* transposeFor)
{
    const CHead* first = n->GetHead (0);
    // A head added to a chord copies the shape of head 0, so head 0 has to be filled first. Head 0
    // itself keeps the type it has.
    h->SetHeadTypeBits (first != nullptr && first != h ? first->GetHeadType() : h->GetHeadType());
    // Clamped before the cast, since a value over 16 bits would wrap round: 70000 would become
    // 4464.
    h->clocks = (uint16_t) juce::jlimit (0, 65535, rec.headClocks);
    h->SetStaff (rec.staff);
    const bool played = gToolState.m_bStepVelocityAsPlayed != 0;
    // The floor is 1 because MIDI treats a note-on with velocity 0 as a note-off.
    h->onVelocity = (uint8_t) juce::jlimit (1, 127, played ? (int) e.velocity : gToolState.m_stepVelocity);
    h->offVelocity = (uint8_t) (played ? e.release : 64);
    int key = e.note;
    // A null transposeFor marks a pitch that is already the written one, so it goes in unshifted.
    if (gToolState.m_bStepTranspose != 0 && score.m_bTransposed && transposeFor != nullptr)
        key += transposeFor->GetTransposeSteps();
    // Clamped after the transposition, which can push a key out of the MIDI range. The caller's
    // record is overwritten for each head, so InitHead sees this head's pitch and not that of the
    // previous key.
    rec.pitch = juce::jlimit (0, 127, key);
    h->pitch = (uint8_t) rec.pitch;
    h->SetSelected (gPrefs.m_bLeaveHilighted != 0);
    n->InitHead (chain, h, rec);
}

// Nominal length of a measure (its meter).
int Nominal (CScore& s, int bar)
{
    CBar* b = s.GetBar (bar);
    // At least 1, so that a loop subtracting measure lengths always moves on. A missing measure
    // counts as 1920 clocks, four quarters of 480.
    return b != nullptr ? std::max (1, b->GetBarClocks()) : 1920;
}

// Groups the run of the entry's tuplet that ends with the item at clock into one tuplet once the
// run is complete (its length is tupletBot of its shortest value: a quarter-note triplet fills a
// half); false when the tuplet cannot be made.
bool GroupTuplet (CTrkBar& tb, TItemSV sv, int clock, const TEntrySettings& s)
{
    // The run being measured, and the tuplet objects met on the way. A restart empties the run but
    // keeps the tuplets, which are sorted out by clock later.
    std::vector<CBarItem*> group, tuplets;
    double length = 0;
    int shortest = 0;
    bool build = false;
    const auto restart = [&] {
        group.clear();
        length = 0;
        shortest = 0;
        build = false;
    };
    for (CScoreItem* it = nullptr; tb.GetNextInSV (it, sv);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        // Items after the entry play no part; the walk relies on the items coming in clock order.
        if (bi->m_clock > clock)
            break;
        if (bi->GetStatus() == TUPLET_OBJ)
        {
            tuplets.push_back (bi);
            continue;
        }
        if (! bi->IsNoteOrRest() || bi->IsDeleted())
            continue;
        auto* r = static_cast<CRawHead*> (bi);
        // Grace notes take no time, so they neither count towards the run nor interrupt it.
        if (r->IsGrace())
            continue;
        // A note or rest with another ratio ends the run, so only neighbours of the same tuplet
        // are added together.
        if (r->m_tupletTop != s.tupletTop || r->m_tupletBot != s.tupletBot)
        {
            restart();
            continue;
        }
        group.push_back (r);
        length += r->GetDuration();
        // The largest index is the shortest value, and it sets the unit of the tuplet. A 3:2
        // quarter followed by an eighth moves the unit from 480 to 240, so the run is full at 480
        // clocks: 320 + 160.
        shortest = std::max (shortest, r->GetNoteIndex());
        // Needs at least one value of a quarter or longer; a run of eighths and shorter alone gets
        // no tuplet here.
        build = build || r->GetNoteIndex() < 4;
        // The half clock of tolerance absorbs fractional durations, such as those of a 7:4 tuplet.
        const double full = (double) s.tupletBot * gDurationUtil.GetClocks (shortest);
        if (length >= full - 0.5 && r->m_clock < clock)
            restart(); // a complete run before the entry: the entry starts the next one
    }
    const double full = (double) s.tupletBot * gDurationUtil.GetClocks (shortest);
    // An unfinished run is no failure. With 3:2 quarters at 0, 320 and 640, the second entry has
    // 640 of 960 clocks and returns true unchanged; the third reaches 960 and goes on to build the
    // tuplet.
    if (group.size() < 2 || ! build || group.back()->m_clock != clock || std::abs (length - full) > 0.5)
        return true;
    // a bracket made over part of the run gives way to the whole run's
    for (CBarItem* t : tuplets)
        if (! t->IsDeleted() && t->m_clock >= group.front()->m_clock)
            t->Delete (ProgramLayoutContext (tb.m_pScore), &tb);
    // Works on a copy, so the shared tuplet settings keep their own style and ratio.
    TTupletInfo info = gTupletInfo;
    info.style = 3;
    info.tupletTop = s.tupletTop;
    info.tupletBot = s.tupletBot;
    const TRecordChain chain = ChainOf (tb);
    FillTupletInfo (chain.staff, TrackTypeOf (chain), chain.trkBar, group.data(), (int) group.size(), info);
    if (tb.AddTuplet (ProgramLayoutContext (tb.m_pScore), &info) == nullptr)
        return false;
    tb.RedoClocks (ProgramLayoutContext (tb.m_pScore), nullptr, nullptr);
    return true;
}
} // namespace

// Enters the chord in events, or a rest, at the cursor and moves the cursor to its end. forceNew
// replaces what stands there instead of adding heads to it. The checks for a score, track and
// track bar come before the task is created, so failing them leaves no undo step behind.
bool CDocManager::InsertNoteOrRest (const TNoteEvents& events, bool isNote, bool forceNew)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return false;
    DeselectAll();
    TScoreCursor* c = score->ValidateCurrent();
    if (c->m_pTrkBar == nullptr || c->m_pTrack == nullptr)
        return false;
    const int track = c->m_track;
    const int startBar = c->m_bar;
    const int cursorRow = c->m_staffRow;
    const int voice = c->m_voice;
    const TEntrySettings s = ReadSettings();
    // From here on the place is held as a clock; slots are worked out again from it when needed,
    // as spacing and new items can shift them.
    const int clock = score->GetTrkBar (track, startBar)->SlotToClock ({ cursorRow, voice }, c->m_slot, true);
    // a grace note (the Notes palette's grace cell) takes no time: it leads into the note
    // entered next at the same place, and the cursor stays
    const bool grace = isNote && gToolState.m_bGrace != 0;

    // Decides whether the keys join an existing chord. A rest at the clock does not count, so it
    // is replaced.
    bool merge = false;
    if (isNote && ! forceNew && ! grace)
        if (CBarItem* at = score->GetTrkBar (track, startBar)->FindNoteAtClock ({ cursorRow, voice }, false, clock))
            merge = at->GetStatus() == NOTE_OBJ;

    auto* task = new CScoreTask();
    task->Begin (score, isNote ? "Insert Note" : "Insert Rest");
    task->SetAutoDeselect (false);
    // The first measure is saved before anything in it changes. Later measures are saved as the
    // loop below reaches them.
    task->SaveTrkBar (track, startBar);
    task->SaveBar (startBar);
    score->AddTask (task);
    CTrack* trackRec = score->GetTrack (track);
    // a played key sounds: the track's transposition writes it; a typed pitch is the written one
    const CTrack* transposeFor = events.written ? nullptr : trackRec;

    // where the entry ends: the cursor moves there, appending measures at the score's end
    int endBar = startBar, endClock = clock + (grace ? 0 : s.length);
    // An entry that ends exactly on the bar line moves on: a quarter at 1440 in a measure of 1920
    // ends at clock 0 of the next. A half there ends at 480. A long entry can cross several
    // measures.
    while (endClock >= Nominal (*score, endBar))
    {
        endClock -= Nominal (*score, endBar);
        if (endBar == score->GetNumBars() - 1)
        {
            if (AppendMeasure (*task, *score) == nullptr)
                return false;
        }
        else
        {
            // Saved because the tied continuation of a long note may be written there.
            task->SaveTrkBar (track, endBar + 1);
            task->SaveBar (endBar + 1);
        }
        ++endBar;
    }

    if (isNote)
    {
        // Each key's flag names its staff row, so one chord can be split over two staves, with one
        // note item for each.
        for (int row = 0; row < 2; ++row)
        {
            std::vector<TChordNote> keys;
            for (int i = 0; i < std::min (events.count, TNoteEvents::kMaxEvents); ++i)
                if (events.events[i].flag == row)
                    keys.push_back (events.events[i]);
            if (keys.empty() || row >= trackRec->GetNumStaves())
                continue;
            const TItemSV sv { row, voice };
            // The cursor goes to the row being written and is put back after the loop, so the
            // user's own row survives.
            c->m_staffRow = row;
            c->m_itemSV = sv;
            CTrkBar* tb = score->GetTrkBar (track, startBar);
            TInsertRecord rec = RecordAt (s, voice, clock, tb->ClockToSlotOf (clock), row);
            rec.spelling = SpellingOf (events.accidentalMode);
            if (grace)
            {
                rec.bGrace = true;
                rec.headClocks = s.play / 2; // sounds half its value, as a grace put in with the pencil
            }
            tb->FindClefAndKey (rec.slot, row, &rec.clef, &rec.key, nullptr);
            // Settings 0 and 3 leave the direction to the track's rule for this voice; other
            // values override it.
            const int stem = gToolState.m_stepStemDir != 0 && gToolState.m_stepStemDir != 3 ? gToolState.m_stepStemDir
                                                                                                 : trackRec->GetStemDir (voice);
            rec.stemDir = stem;

            // Clears the time the new note will fill. A chord being extended keeps its notes, and
            // a grace note takes no time from its neighbours.
            if (! merge && ! grace)
                tb->DeleteRange (ProgramLayoutContext (tb->m_pScore), task, track, clock, s.length, sv, true);
            CRawNote* n = nullptr;
            CBarItem* at = merge ? tb->FindNoteAtClock (sv, false, clock) : nullptr;
            if (at != nullptr && at->GetStatus() == NOTE_OBJ)
            {
                n = static_cast<CRawNote*> (at);
                // New keys are gathered before any head is added, because adding heads replaces n
                // and changes the part count being looped over.
                std::vector<TChordNote> fresh;
                for (const TChordNote& e : keys)
                {
                    bool present = false;
                    for (int p = 0; p < n->m_numParts; ++p)
                        if (CHead* h = n->GetHead (p); h->pitch == e.note)
                        {
                            present = true;
                            if (gPrefs.m_bLeaveHilighted)
                            {
                                h->SetSelected (true);
                                tb->MarkSelected();
                            }
                        }
                    if (! present)
                        fresh.push_back (e);
                }
                for (const TChordNote& e : fresh)
                {
                    // The returned pointer replaces n each time; the new head is the last part.
                    n = tb->AddNoteParts (n, nullptr, 1);
                    if (n == nullptr)
                        return false;
                    FillHead (ChainOf (*tb), n, n->GetHead (n->m_numParts - 1), e, rec, *score, transposeFor);
                }
                // Every key was already in the chord, so the stem, spacing and beam work below is
                // skipped.
                if (fresh.empty())
                    n = nullptr;
            }
            else if (! merge || at != nullptr)
            {
                if (at != nullptr)
                    at->Delete (ProgramLayoutContext (tb->m_pScore), tb); // a rest at the clock gives way
                // The first key places the item; FillHead then writes the final pitch, transposed
                // if asked.
                rec.pitch = keys[0].note;
                rec.sPos = 0;
                // the notes at one clock keep their order: the grace notes entered first, then the
                // note they lead into (a grace before a note already there goes before it)
                bool graceThere = false, noteThere = false;
                for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv);)
                    if (auto* r = static_cast<CRawHead*> (it); ! r->IsDeleted() && r->GetClock() == clock && r->IsNote())
                        (r->IsGrace() ? graceThere : noteThere) = true;
                // The flag is true when a grace note is already here, so the new item follows it.
                // The exception is another grace note when the main note is here too: that one
                // must not land behind the main note.
                auto* note = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock, graceThere && ! (grace && noteThere)));
                if (note == nullptr)
                    return false;
                note->IBarItemAt (ChainOf (*tb), rec);
                note->ChangeSlot (tb, tb->ClockToSlotOf (clock));
                n = note;
                // Head 0 comes first because the heads added after it copy its shape.
                FillHead (ChainOf (*tb), n, n->GetHead (0), keys[0], rec, *score, transposeFor);
                for (size_t k = 1; k < keys.size(); ++k)
                {
                    n = tb->AddNoteParts (n, nullptr, 1);
                    if (n == nullptr)
                        return false;
                    FillHead (ChainOf (*tb), n, n->GetHead (n->m_numParts - 1), keys[k], rec, *score, transposeFor);
                }
                // the Notes palette's articulation mode marks every new note as it is written
                if (gToolState.m_bArticulationMode != 0 && gToolState.m_articulation >= 0)
                {
                    // The mark is built in this aligned stack buffer, so the mark pointer must not
                    // be used beyond this block.
                    alignas (8) uint8_t room[1024] {};
                    auto* mark = reinterpret_cast<TMark*> (room);
                    n->InitMark (trackRec, mark, gToolState.m_articulation, 0, false, TEditRequest {});
                    n = static_cast<CRawNote*> (n->AddMark (*tb, mark));
                    if (n == nullptr)
                        return false;
                }
            }
            if (n == nullptr)
                continue;
            // FillHead has set the flags on the heads; this adds them to the selection list. It
            // waits until heads and marks are in, as both can replace n.
            if (gPrefs.m_bLeaveHilighted)
                for (int p = 0; p < n->m_numParts; ++p)
                    if (n->GetHead (p)->IsSelected())
                        if (CSelect* sel = score->GetSelection())
                            sel->AddItem (n, p, tb, gArtist);
            // Set once the chord is complete.
            n->SetStemDir (ChainOf (*tb), stem, false);
            // every voice on the staff: a second voice parts the stems of the first
            if (gToolState.m_stepStemDir == 0)
                tb->RedoStems (ProgramLayoutContext (tb->m_pScore), row, true);

            tb->FillGaps (ProgramLayoutContext (tb->m_pScore), sv, clock, false, true, 0x7fff);
            tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
            tb->RedoAccidentals();
            if (gPrefs.m_bAutoSpace)
            {
                // The save must come before the respacing, which changes places and widths across
                // the whole system, not just in this measure.
                SaveRespacedSystem (*task, *score, startBar);
                score->RespaceBar (ProgramLayoutContext (score), startBar);
            }
            if (gPrefs.m_bAutoBeam)
            {
                // AutoBeam takes no stem direction, so the chosen one is lent to the track for the
                // call and then put back. Without the restore, one entry would change the track's
                // setting.
                const int keep = trackRec->GetStemDir (voice);
                if (stem != 0)
                    trackRec->SetStemDir (voice, stem);
                tb->AutoBeam (ProgramLayoutContext (tb->m_pScore), sv, clock);
                trackRec->SetStemDir (voice, keep);
            }
            else
                tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 0);
            if (s.tupletTop != 0 && s.tupletBot != 0 && ! GroupTuplet (*tb, sv, clock, s))
                return false;

            // a note past the bar line goes on, tied, into the following measures
            CBarItem* placed = grace ? nullptr : tb->FindNoteAtClock (sv, false, clock);
            if (placed != nullptr && placed->GetStatus() == NOTE_OBJ
                && static_cast<CRawHead*> (placed)->GetEndClock() > Nominal (*score, startBar))
            {
                // The measure is held to its meter before the split. A half at 1440 in a measure
                // of 1920 ends at 2400, so 480 clocks go over to the next one.
                score->GetBar (startBar)->m_actualClocks = (int16_t) Nominal (*score, startBar);
                if (! tb->AddNoteAcrossBars (ProgramLayoutContext (tb->m_pScore), placed))
                    return false;
                // The measures that received a continuation need their own gap filling and
                // beaming; the work above covered only the first one.
                for (int b = startBar + 1; b <= endBar; ++b)
                {
                    CTrkBar* next = score->GetTrkBar (track, b);
                    next->FillGaps (ProgramLayoutContext (next->m_pScore), sv, 0x7fff, false, true, 0x7fff);
                    CAutoBeam beamer;
                    beamer.Init (ProgramLayoutContext (score), next, true, 0, false);
                    beamer.BeamVoice (track, sv, 0, 32767);
                    task->AddTrkBarRect (next);
                }
            }
            task->AddTrkBarRect (tb);
        }
        c->m_staffRow = cursorRow;
        c->m_itemSV = { cursorRow, voice };
    }
    else
    {
        CTrkBar* tb = score->GetTrkBar (track, startBar);
        const TItemSV sv { cursorRow, voice };
        // A rest never merges, so this clears the full length for it.
        if (! merge)
            tb->DeleteRange (ProgramLayoutContext (tb->m_pScore), task, track, clock, s.length, sv);
        TInsertRecord rec = RecordAt (s, voice, clock, tb->ClockToSlotOf (clock), cursorRow);
        // Rest values sit nine above note values: index 3 becomes 12.
        rec.value = s.index + 9;
        rec.bByPitch = false;
        // A copy, so the offset set below does not reach the real cursor.
        TScoreCursor at = *c;
        at.m_hOffset = 1000; // a new rest: never the item at the slot
        // the range was cleared above: the rest fills it alone, and the cursor is placed below
        TEditRequest req = InputEditRequest();
        req.autoRests = req.advanceCursor = false;
        const bool ok = EnterNoteOrRest (*score, *tb, &at, rec, true, false, req);
        if (! ok)
            return false;
        task->AddTrkBarRect (tb);
    }

    // The cursor is validated again after the move because its measure has changed and c is
    // written to below.
    score->SetCurrentBar (endBar, -1);
    c = score->ValidateCurrent();
    CTrkBar* tb = score->GetTrkBar (track, endBar);
    if (tb != nullptr && tb->HasOtherVoices ({ cursorRow, voice }))
        tb->RedoStems (ProgramLayoutContext (tb->m_pScore), cursorRow, false);
    // Note entry has already respaced the first measure, so only a different end measure is
    // handled here.
    if (gPrefs.m_bAutoSpace && endBar != startBar)
    {
        SaveRespacedSystem (*task, *score, endBar);
        score->RespaceBar (ProgramLayoutContext (score), endBar);
    }
    // Clock and slot are set together, last, so that nothing above moves the cursor away from the
    // end of the entry.
    c->m_clock = endClock;
    c->m_slot = score->GetBar (endBar)->ClockToSlot (endClock, false);
    task->Update();
    RepaintLinearViews();
    return true;
}

// Enters one note or rest from the tool panel's pitch, accidental and velocity. A negative clock
// means the cursor's place; a clock of zero or more is used as given. The task may be null, and
// then nothing is saved here.
bool CDocManager::InsertAtCursor (bool isNote, int clock, CScoreTask* task)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return false;
    TScoreCursor* c = score->ValidateCurrent();
    CTrkBar* tb = c->m_pTrkBar;
    if (tb == nullptr)
        return false;
    const TEntrySettings s = ReadSettings();
    const TItemSV sv { c->m_staffRow, c->m_voice };
    if (clock < 0)
    {
        clock = tb->SlotToClock (sv, c->m_slot, true);
        // Rounds down to a multiple of the entry's length: clock 700 with a quarter becomes 480.
        // The max keeps a zero length from dividing by zero.
        clock -= clock % std::max (1, s.length);
    }
    TInsertRecord rec = RecordAt (s, c->m_voice, clock, tb->ClockToSlotOf (clock), c->m_staffRow);
    rec.pitch = juce::jlimit (0, 127, gToolState.m_stepPitch);
    rec.accidental = gToolState.m_accidental % 6; // the tool's waiting accidental
    rec.bCautionary = gToolState.m_bCautionAcci != 0;
    rec.onVelocity = gToolState.m_stepVelocity;
    rec.offVelocity = 64;
    rec.bByPitch = true;
    // Needs the record's slot and staff, so it comes after RecordAt.
    tb->FindClefAndKey (rec.slot, rec.staff, &rec.clef, &rec.key, nullptr);

    // a click between a long note and a rest snaps to the half of that note
    if (clock != 0 && s.index <= 4)
    {
        // After the walk, prev is the last item before the slot and next the first one after it.
        // An item exactly at the slot is neither.
        CRawHead* prev = nullptr;
        CBarItem* next = nullptr;
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv);)
        {
            auto* r = static_cast<CRawHead*> (it);
            if (r->m_slot < rec.slot)
                prev = r;
            else if (r->m_slot > rec.slot && next == nullptr)
                next = r;
        }
        if (prev != nullptr && (next == nullptr || next->GetStatus() == REST_OBJ) && prev->GetNoteIndex() >= 3)
        {
            const int from = prev->m_slot, to = next != nullptr ? next->m_slot : 1024;
            // Only the middle half of the gap snaps: between slots 200 and 600 that is above 300
            // and below 500. With no next item, 1024 stands for the right edge.
            const int lo = from + (to - from) / 4, hi = from + 3 * (to - from) / 4;
            if (rec.slot > lo && rec.slot < hi)
            {
                const double half = prev->GetDuration() / 2;
                rec.clock = (prev->GetStatus() == NOTE_OBJ ? prev->GetEndClock() : prev->m_clock) + half;
                rec.slot = tb->ClockToSlotOf ((int) std::lround (rec.clock));
            }
        }
    }
    if (task != nullptr)
        if (CBar* bar = score->GetBar (c->m_bar); bar != nullptr && bar->GetLine() != nullptr)
            SaveRespacedSystem (*task, *score, c->m_bar);

    if (! isNote)
        rec.value = s.index + 9;
    const bool ok = EnterNoteOrRest (*score, *tb, c, rec, ! isNote, false, InputEditRequest());
    RepaintLinearViews();
    return ok;
}

// Ties the notes in the range as part of the step already under way: the saves go into the current
// task, so one undo takes back both.
void CDocManager::TieNote (const TCruiseRange& range)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    CScoreTask* host = score->GetCurrentTask();
    CAddTieTask tie;
    tie.Begin (score, "Tie Note");
    tie.m_cmd = CAddTieTask::kTie;
    tie.SaveInto (host);
    // The range has to be set before Reset and the walk over the tracks, and Convert comes last.
    tie.m_start = range.start;
    tie.m_end = range.end;
    tie.Reset();
    tie.CruiseTracks();
    tie.Convert();
    // The tie task is a local that ends with this method, so the score must be pointed back at the
    // host before returning.
    score->SetCurrentTask (host);
}

void CDocManager::OnTimer()
{
    CScore* score = gActiveScore;
    // Nothing is repainted or edited while a save is under way.
    if (score == nullptr || gFlags[kFlagSaving] != 0)
        return;
    // the caret follows the cursor
    const TScoreCursor& c = score->GetCursor();
    const TCaretPos now { c.m_track, c.m_staffRow, c.m_bar, c.m_slot };
    if (! (now == m_caret))
    {
        // Repainted on both sides of the change: first where the caret was, then where it is now.
        RepaintCaret();
        m_caret = now;
        RepaintCaret();
    }
    // During playback the caret still follows the cursor, but MIDI chords and the mouse hover are
    // left alone.
    if (gFlags[kFlagSeqRunning] != 0)
        return;
    if (! RedoPitchesFromMidi (*score))
        HoverAtMouse();
}

// Returns true when a chord was used, which makes the timer skip the hover for that tick.
bool CDocManager::RedoPitchesFromMidi (CScore& score)
{
    // MIDI chords re-pitch the selected notes, one chord per step
    if (gFlags[kFlagRedoPitches] == 0 || gCurMidiQueue == nullptr)
        return false;
    CSelect* sel = score.GetSelection();
    if (sel == nullptr)
        return false;
    // Brings the counts up to date before they are read. A chord is taken from the queue only once
    // there are notes to receive it.
    sel->Recount();
    if (sel->m_numNotes <= 0)
        return false;
    TChordNote chord[CQueue::kMaxChord];
    const int n = gCurMidiQueue->GetChord (chord);
    if (n <= 0)
        return false;
    // Noted before the task runs, as the task works on the selection.
    const bool single = sel->m_numSelected == 1;
    auto* task = new CNewPitchTask();
    task->BeginCruise (&score, "Redo Pitch", CNewPitchTask::kRedoPitch, n);
    task->SetChord (chord, n);
    // The selection must outlive the task, because the step to the next note starts from it.
    task->SetAutoDeselect (false);
    RunTask (CNewPitchTask::kRedoPitch, task);
    // With several items selected, the selection stays put, so the next chord changes the same
    // notes again.
    if (! single)
        return true;
    // one note at a time: the selection moves on to the next note, past rests
    for (CScoreItem* next = score.SelectNeighbourNote (true, false, true, gArtist); next != nullptr;
         next = score.SelectNeighbourNote (true, false, true, gArtist))
        if (next->GetStatus() == NOTE_OBJ)
            break;
    return true;
}
