/*
 * Gives notes and rests a new value, or swaps them between note and rest, then repairs the stream
 * they belong to. BeginCruise chooses the mode, DoItem changes one item at a time, and EndVoice
 * does the work that needs the whole stream: gaps, clocks, beams and tuplets. The two halves share
 * m_fromClock, the clock of the first note or rest met, and the repair marks set on tuplets and
 * beams. EndVoice resets m_fromClock, so each stream starts afresh.
 */
#include "tasks/CDurationTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "drawing/CArtist.h"
#include "app/CommandIds.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "items/CBeam.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"
#include "panels/tools/TToolState.h"
#include "score/TRecordChain.h"
#include "score/TLayoutContext.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"

namespace
{
constexpr int kConvertToRest = kCmdToggleRest;
constexpr int kRestLength = 26;
constexpr int kOneHeadNoteLength = 44;
} // namespace

void CDurationTask::BeginCruise (CScore* score, const juce::String& name, int cmd, int param)
{
    CCruise::BeginCruise (score, name, cmd, param);
    m_fromClock = -1;
    m_respace = gPrefs.m_bAutoSpace != 0 ? ERespace::kMeasures : ERespace::kNone;
    // The conversion command is no value index: SetValues would clamp it to 8, so this mode leaves
    // m_valueIndex and m_playDuration alone.
    if (cmd != kConvertToRest)
        SetValues (cmd);
    else
        SetAutoDeselect (false);
}

void CDurationTask::SetValues (int valueIndex)
{
    m_valueIndex = std::clamp (valueIndex, 0, 8);
    // The played length is a percentage of the written one: 480 clocks at 90 percent give 432, and
    // a fraction is dropped by the cast.
    m_playDuration = (int16_t) (gDurationUtil.GetClocks (m_valueIndex) * gToolState.m_stepDurationPct / 100);
    m_fromClock = -1;
    SetAutoDeselect (false);
    m_bUpdateLinear = true;
}

void CDurationTask::DoItem()
{
    CScoreItem* item = m_pCurItem;
    if (item == nullptr)
        return;
    // Only the first note or rest sets the clock, and it is read before the item changes, because
    // EndVoice fills gaps from this point on.
    if (m_fromClock == -1 && item->IsNoteOrRest())
        m_fromClock = item->GetClock();
    if (m_cmd == kConvertToRest)
    {
        ConvertNoteRest();
        return;
    }
    CSelect* sel = m_pScore->GetSelection();
    if (item->IsAnyNote())
    {
        auto* raw = static_cast<CRawNote*> (item);
        // The tuplet is looked up and marked before the note's own ratio and tuplet flag are
        // cleared below. EndVoice refits the tuplets that carry the mark.
        if (raw->HasTuplet())
            if (CBarItem* tuplet = m_pTrkBar->FindTuplet (raw, false))
                tuplet->SetRepairMark (true);
        auto* note = static_cast<CNote*> (ConstructItem (NOTE_OBJ, raw));
        note->m_tupletTop = note->m_tupletBot = 0;
        note->SetValueFlag (CRawHead::kTuplet, false);
        note->SetNoteIndex (m_valueIndex);
        note->SetNumDots (0);
        note->SetValueFlag (CRawHead::kShiftDotsRight, false);
        // Only the written value changes when values are held, or when the note was recorded or is
        // a grace note; its heads then keep the length they play.
        const bool keepPlayed = gFlags[kFlagHoldNoteValues] != 0 || note->WasRecorded() || note->IsGrace();
        for (int p = 0; p < note->GetNumParts(); ++p)
        {
            CHead* h = note->GetHead (p);
            // The new value applies to the whole note, but the played length and the dot offset
            // change only on selected heads.
            if (! h->IsSelected())
                continue;
            if (! keepPlayed)
                h->clocks = (uint16_t) m_playDuration;
            h->SetDotVOffset (0);
        }
        note->RedoHeads();
        // The beam goes as a whole, for its other notes too. EndVoice calls AutoBeam afterwards
        // only if that preference is on.
        if (note->HasBeam())
            if (CBarItem* beam = m_pTrkBar->FindBeam (note))
                beam->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
        if (sel != nullptr)
            sel->AddItem (note, CSelect::kAllParts, m_pTrkBar, nullptr);
        SetChanged (true);
    }
    else if (item->IsRest())
    {
        auto* rest = static_cast<CRest*> (item);
        rest->SetNoteIndex (m_valueIndex);
        rest->SetNumDots (0);
        if (sel != nullptr)
            sel->AddItem (rest, CSelect::kAllParts, m_pTrkBar, nullptr);
        m_pTrkBar->PlaceRest (rest);
        SetChanged (true);
    }
}

void CDurationTask::ConvertNoteRest()
{
    if (m_pCurItem->IsNote())
        NoteToRest();
    else if (m_pCurItem->IsRest())
        RestToNote();
}

void CDurationTask::NoteToRest()
{
    auto* note = static_cast<CNote*> (m_pCurItem);
    // what hangs on the note: ties, glissandi and bends go, tuplets and beams are rebuilt
    struct TAttached
    {
        CBarItem* item;
        CTrkBar* trkBar;
    };
    // Everything is gathered before anything is deleted, and add skips repeats, so an item found
    // from two heads is saved and deleted once.
    std::vector<TAttached> attached;
    auto add = [&] (CBarItem* found, CTrkBar* where)
    {
        if (found == nullptr)
            return;
        for (const TAttached& a : attached)
            if (a.item == found)
                return;
        attached.push_back ({ found, where });
    };
    for (int p = 0; p < note->GetNumParts(); ++p)
    {
        add (m_pTrkBar->FindTieFrom (note, p, false), m_pTrkBar);
        // A tie into this note can begin in an earlier measure. FindTieTo reports the track bar
        // that holds it, and that bar is the one saved and edited below.
        CTrkBar* tieInBar = m_pTrkBar;
        CBarItem* tieIn = m_pTrkBar->FindTieTo (note, p, &tieInBar);
        add (tieIn, tieInBar);
        for (CBarItem* g : { m_pTrkBar->FindGlissandoFrom (note, p), m_pTrkBar->FindGlissandoTo (note, p),
                             m_pTrkBar->FindBendFrom (note, p), m_pTrkBar->FindBendTo (note, p) })
            add (g, m_pTrkBar);
    }
    if (note->HasTuplet())
        add (m_pTrkBar->FindTuplet (note, false), m_pTrkBar);
    if (note->HasBeam())
        add (m_pTrkBar->FindBeam (note), m_pTrkBar);
    for (const TAttached& a : attached)
    {
        // The owner's track bar and measure are saved before the item is touched, so that undo
        // also covers a tie held in another measure.
        SaveTrkBar (a.trkBar->m_track, a.trkBar->m_number);
        SaveBar (a.trkBar->m_number);
        a.item->AddUpdateRect (ProgramPlace (*a.trkBar, gArtist));
        if (a.item->IsTuplet() || a.item->IsBeam())
            a.item->SetRepairMark (true);
        else
            a.item->Delete (ProgramLayoutContext (a.trkBar->m_pScore), a.trkBar);
    }

    const int staff = note->GetPartStaff (0);
    // A one-head note of 44 bytes gives 26 - 44 = -18, and more heads give a larger cut. The staff
    // is read first because a rest has no heads to ask afterwards.
    const int delta = kRestLength - note->GetLength();
    auto* shrunk = m_pTrkBar->ResizeItem (note, delta);
    if (shrunk == nullptr)
        ThrowMemError();
    auto* rest = static_cast<CRest*> (ConstructItem (REST_OBJ, shrunk));
    // Clears the low four bits and keeps the high four, so 0x35 becomes 0x30.
    rest->m_valueByte &= 0xf0;
    rest->SetValueFlag (CRawHead::kRhythmic | CRawHead::kGrace, false);
    rest->CBarItem::SetStaff (staff);
    rest->m_sPos = 0;
    rest->m_linkFlags = 0;
    m_pTrkBar->PlaceRest (rest);
    // The record may have moved when it was resized, so the task must go on with the returned item
    // and not with the old note pointer.
    m_pCurItem = rest;
    SetChanged (true);
}

void CDurationTask::RestToNote()
{
    auto* rest = static_cast<CRest*> (m_pCurItem);
    // Position, staff and duration are read now because the resize may move the record and the
    // memset below wipes the bytes from 24 on.
    const int sPos = rest->m_sPos;
    const int staff = rest->GetStaff();
    const double duration = rest->GetDuration();
    // A rest of 26 bytes grows by 18 to the 44 bytes of a note with one head.
    auto* grown = m_pTrkBar->ResizeItem (rest, kOneHeadNoteLength - rest->GetLength());
    if (grown == nullptr)
        ThrowMemError();
    auto* note = static_cast<CNote*> (ConstructItem (NOTE_OBJ, grown));
    // the rest's marks and link bits do not fit a note's layout
    std::memset (note->Bytes() + 24, 0, (size_t) (kOneHeadNoteLength - 24));
    note->m_valueByte &= 0xf0;
    note->m_numParts = 1;
    note->SetValueFlag (CRawHead::kRhythmic, false);
    CHead* h = note->GetHead (0);
    h->SetStaff (staff);
    h->sPos = (int8_t) sPos;
    // The head plays for 90 percent of the rest's length: a rest of 480 clocks gives 432.
    h->clocks = (uint16_t) (duration * 90 / 100);
    int clef = 0, key = 0;
    // The pitch depends on the clef and key in force at the note's slot on this staff, so they
    // must be found before SPosToPitch is called.
    m_pTrkBar->FindClefAndKey (note->GetSlot(), staff, &clef, &key, nullptr);
    h->pitch = (uint8_t) std::clamp (m_pTrack->SPosToPitch (sPos, note->GetVoice(), clef, key), 0, 127);
    const TScoreCursor& cursor = m_pScore->GetCursor();
    // The lower limit is 1 here because in MIDI a note-on with velocity 0 means note-off; the
    // release velocity below may be 0.
    h->onVelocity = (uint8_t) std::clamp ((int) cursor.m_velocity, 1, 127);
    h->offVelocity = (uint8_t) std::clamp ((int) cursor.m_velocity2, 0, 127);
    // With two or more voices the stems of the staff are redone together; with one voice only this
    // note's stem is set.
    if (m_pTrkBar->CountVoices() >= 2)
        m_pTrkBar->RedoStems (ProgramLayoutContext (m_pTrkBar->m_pScore), staff, false);
    else
        note->SetStemDir (ChainOf (*m_pTrkBar), 3, false);
    note->RedoHeads();
    m_pCurItem = note;
    SetChanged (true);
}

void CDurationTask::EndVoice()
{
    // a pass that met no note or rest leaves its stream alone
    if (m_fromClock == -1)
        return;
    // The flag stays at 1 through all the repairs below and returns to 0 at the end. The early
    // return above comes before it is set.
    gFlags[kFlagKeepStems] = 1;
    AddTrkBarRect (m_pTrkBar);

    // a rest left with a ratio but outside every tuplet gets a tuplet of its group back
    std::vector<int> handled;
    // MakeTupletAt changes the stream, so the walk starts over after each new tuplet. The loop
    // still ends, because a clock goes into handled before its tuplet is tried and is skipped from
    // then on.
    for (bool again = true; again;)
    {
        again = false;
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextRestSV (it, m_sv);)
        {
            auto* rest = static_cast<CRest*> (it);
            if (rest->m_tupletTop == 0 || rest->m_tupletBot == 0
                || std::find (handled.begin(), handled.end(), (int) rest->m_clock) != handled.end())
                continue;
            handled.push_back (rest->m_clock);
            if (m_pTrkBar->FindTuplet (rest, false) != nullptr)
                continue;
            // The group is the rest's length times the upper ratio number, and its start is
            // rounded down to a multiple of that. A rest of 160 clocks in a 3-ratio at clock 640
            // gives a group of 480 that starts at 640 - 160 = 480.
            const int group = (int) (rest->GetDuration() * rest->m_tupletTop);
            // A group of 0 would divide by zero in the remainder below.
            if (group <= 0)
                continue;
            m_pTrkBar->MakeTupletAt (ProgramLayoutContext (m_pScore), m_sv, rest->m_clock - rest->m_clock % group, group, rest->m_tupletTop,
                                     rest->m_tupletBot);
            again = true;
            break;
        }
    }

    if (m_pBar != nullptr)
        m_pBar->RepairBeams (ProgramLayoutContext (m_pBar->m_pScore), 1);
    if (gPrefs.m_bAutoRests != 0)
    {
        if (! m_pTrkBar->FillGaps (ProgramLayoutContext (m_pTrkBar->m_pScore), m_sv, m_fromClock, false, true, 0x7fff))
            ThrowMemError();
    }
    else
        m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
    // Reset for the next stream, whose first note or rest must set its own start; until then a
    // further EndVoice returns at once.
    m_fromClock = -1;
    if (m_pBar != nullptr)
        m_pBar->CalcActualClocks();

    // Tuplets are fitted only after the gaps are filled and the clocks redone, since they follow
    // the notes' final places. The mark is cleared so that a later pass does not fit them again.
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItemSV (it, TUPLET_OBJ, m_sv);)
    {
        auto* tuplet = static_cast<CTuplet*> (it);
        if (! tuplet->HasRepairMark())
            continue;
        tuplet->SetRepairMark (false);
        tuplet->FitToNotes (PlaceOf (ChainOf (*m_pTrkBar), gArtist), -1);
    }

    // A conversion keeps its beams, which NoteToRest only marks for repair, so automatic beaming
    // is limited to value changes.
    if (gPrefs.m_bAutoBeam != 0 && m_cmd != kConvertToRest)
        m_pTrkBar->AutoBeam (ProgramLayoutContext (m_pTrkBar->m_pScore), m_sv, 0);
    if (gPrefs.m_bAutoSpace != 0 && m_pBar != nullptr)
        m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true);
    m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
    gFlags[kFlagKeepStems] = 0;
    SetChanged (false);
}
