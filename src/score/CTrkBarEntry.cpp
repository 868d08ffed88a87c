/*
 * Enters notes and rests into one measure of a track, with values and place taken from a
 * TInsertRecord. InsertNote looks for an item near the click, adds a head to its chord or makes a
 * new note, then has rests, tuplets, clocks, accidentals, beams and stems brought up to date.
 * Those passes can move records, so the new head is marked and looked up again after them instead
 * of keeping a pointer. InsertRest follows a shorter path of the same kind, and both share
 * FitClock, PushLater and AttachTuplet. The insert record and the cursor carry voice, clock and
 * slot between the steps and must be changed together.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include "score/CTrkBar.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "items/CAutoBeam.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CBeatChart.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "score/TEditRequest.h"
#include "score/TInsertRecord.h"
#include "score/TLayoutContext.h"
#include "score/TScoreCursor.h"
#include "score/TRecordChain.h"

namespace
{
constexpr int kClickReach = 49; // page units between a click and a slot that still hit its item

// A tuplet bracket's look when the request names none: the tuplet dialog's start settings
// (3:2, broken bracket, hooks 100 units above).
constexpr TTupletInfo kStartTuplet { 1, 0, 1, 0, 100, 4, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 };

// Below, type 3 takes the drum path and type 4 the tablature path. A chain without a track gives 0
// and is treated as neither.
int TrackType (const TRecordChain& c) { return c.track != nullptr ? c.track->m_trackType : 0; }

// Grace notes are drawn at the score's own grace size.
int GracePct (const CTrkBar& tb)
{
    if (tb.m_pScore != nullptr)
        return tb.m_pScore->m_engraver.gracePct;
    // Without a score the size comes from freshly defaulted settings, so callers get a usable
    // percentage either way.
    TEngraverSettings defaults;
    defaults.SetDefaults();
    return defaults.gracePct;
}

// The entered value's length with the dots and ratio the entry asked for.
double EntryDuration (int index, const TInsertRecord& rec)
{
    // The result stays a double because a ratio need not give whole clocks: 240 clocks in 7:4 last
    // about 137.14. Callers round it where they need a clock.
    return gDurationUtil.GetDuration (index, rec.dots, rec.tupletTop, rec.tupletBot);
}

// An entry without a cursor counts as being on the slot, so it still looks for an item to join or
// replace.
bool ClickOnSlot (const TScoreCursor* cursor) { return cursor == nullptr || std::abs (cursor->m_hOffset) <= kClickReach; }

// The inserted head carries a run-time mark while the passes move records, so that it can be
// found again wherever the buffer put it.
constexpr uint32_t kInsertedHead = CHead::kDragHeld;

// Searches the notes of all staves and voices, since the caller's pointer may no longer hold. When
// nothing is marked pPart keeps its old value, so the result must be tested first.
CRawNote* FindMarked (CTrkBar& tb, int* pPart)
{
    for (CScoreItem* it = nullptr; tb.GetNextAnyNote (it);)
    {
        auto* n = static_cast<CRawNote*> (it);
        for (int i = 0; i < n->m_numParts; ++i)
            if (n->GetHead (i)->Has (kInsertedHead))
            {
                if (pPart != nullptr)
                    *pPart = i;
                return n;
            }
    }
    return nullptr;
}

void Unmark (CTrkBar& tb)
{
    // Clearing one head is enough, as an entry marks a single one. A mark left behind would make
    // the next entry find the wrong head.
    int part = 0;
    if (CRawNote* n = FindMarked (tb, &part))
        n->GetHead (part)->Set (kInsertedHead, false);
}

// The stream's note or rest within the slot window of FindNoteAtSlot whose grace state is grace.
CBarItem* NoteRestNear (CTrkBar& tb, TItemSV sv, int slot, int tolerance, bool grace)
{
    // The window reaches further to the right than to the left: slot 100 with tolerance 16 accepts
    // 92 to 132. The first match in stream order wins, not the nearest one.
    const int lo = slot - tolerance / 2, hi = slot + 2 * tolerance;
    for (CScoreItem* it = nullptr; tb.GetNextNoteRest (it, sv);)
        if (auto* r = static_cast<CRawHead*> (it); r->IsGrace() == grace && r->m_slot >= lo && r->m_slot <= hi)
            return r;
    return nullptr;
}

int ToSlot (CBar* bar, int clock, CTrkBar& tb)
{
    return bar != nullptr ? bar->ClockToSlot (clock, false) : tb.ClockToSlotOf (clock);
}

// Moves the stream's voice items at or after clock (and rests covering it) later by shift; with
// the automatic rests the rests go instead. Slots follow the clocks.
void PushLater (CTrkBar& tb, CBar* bar, TItemSV sv, int clock, int shift, bool deleteRests)
{
    // Run this before the new item is created, or that item would be moved or deleted along with
    // the others. Raw notes and items outside the voice stay where they are.
    for (CScoreItem* it = nullptr; tb.GetNextInSV (it, sv);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (! bi->IsVoiceItem() || bi->IsRawNote())
            continue;
        const bool isRest = bi->GetStatus() == REST_OBJ;
        // A rest that starts earlier but sounds past the clock is in the way as well: for clock
        // 480, a rest from 0 to 960 is moved or deleted too.
        const bool covers = isRest && bi->m_clock < clock && static_cast<CRawHead*> (bi)->GetEndClock() > clock;
        if (bi->m_clock < clock && ! covers)
            continue;
        if (isRest && deleteRests)
        {
            // The walk continues from the deleted item, so that record must stay readable after
            // Delete.
            bi->Delete (&tb);
            continue;
        }
        const int oldSlot = bi->m_slot;
        bi->m_clock = (int16_t) (bi->m_clock + shift);
        // A negative slot is left alone, only the clock moves.
        if (bi->m_slot >= 0)
            bi->SetSlot (ToSlot (bar, bi->m_clock, tb));
        // A tie-like item ending in this measure keeps its width: moved from slot 256 to 512, an
        // end slot of 600 becomes 856. An end slot of 900 would give 1156 and is held at 1023.
        if (bi->IsTieType() && bi->GetEndBar() == 0)
            bi->SetEndSlot (std::min (1023, bi->GetEndSlot() + bi->m_slot - oldSlot));
    }
}

// End of the stream's last note: the durations of its notes and rests up to that note added up.
// -1 when the stream holds no note.
int StreamEnd (CTrkBar& tb, TItemSV sv)
{
    // Rests add to the sum but only a note moves the end: note, rest, note, rest of 480 each gives
    // 1440, not 1920. Grace notes take no time here. Durations are added up instead of clocks
    // being read, so a gap without a rest is not counted.
    double sum = 0, end = -1;
    for (CScoreItem* it = nullptr; tb.GetNextNoteRest (it, sv);)
    {
        auto* r = static_cast<CRawHead*> (it);
        if (r->IsGrace())
            continue;
        sum += r->GetDuration();
        if (r->GetStatus() == NOTE_OBJ)
            end = sum;
    }
    return end < 0 ? -1 : (int) std::lround (end);
}

// The clock rules for a new item without a target (or replacing a rest): a whole note in an
// empty stream starts the measure, an item that would pass the bar line is pulled back.
void FitClock (CTrkBar& tb, CBar* bar, TInsertRecord& rec, int index, double duration, bool autoRests, bool autoSpace)
{
    const TItemSV sv { rec.staff, rec.voice };
    const int barClocks = tb.GetBarClocks();
    // A grace note takes the empty-stream value, whatever the stream holds.
    const int end = rec.bGrace ? -1 : StreamEnd (tb, sv);
    const bool empty = end < 0;
    const int dur = (int) std::lround (duration);
    int clock = (int) std::lround (rec.clock);
    // True when the new length still fits between the last note and the bar line: an end of 960
    // and a length of 480 fit in 1920, because 960 <= 1440.
    if (std::max (end, 0) <= barClocks - dur)
    {
        if (empty && index <= 1)
            clock = 0;
        else if (empty && index == 2)
        {
            // For example, length 960 at clock 1440 in a measure of 1920 is pulled back to 960.
            if (clock + dur > barClocks)
                clock = barClocks - dur;
        }
        else if (! empty && autoRests && clock + dur > barClocks && clock >= end)
        {
            // The item is made to end at the bar line. The outer test ensures that this is not
            // before the end of the last note.
            clock = barClocks - dur;
            if (clock < 1)
                clock = 0;
            const int beat = bar != nullptr ? bar->GetBeatClocks() : 480;
            // A tuplet entry is moved back to the start of its beat: length 320 in 1920 gives
            // clock 1600, and with beats of 480 that becomes 1440.
            if (rec.tupletTop != 0 && beat > 0)
                clock -= clock % beat;
        }
    }
    else if (empty && ! rec.bGrace && bar != nullptr)
    {
        // Reached when the value is longer than the whole measure. The clock then follows the beat
        // chart, but no later than its last pulse.
        if (CBeatChart* chart = bar->GetBeatChart(); chart != nullptr && chart->GetNumPulses() > 0)
            clock = std::min (chart->SlotToClock (rec.slot, barClocks, true), (int) chart->Pulses()[chart->GetNumPulses() - 1].clock);
    }
    rec.clock = clock;
    // Without automatic spacing the slot stays as entered, even when the clock was changed.
    if (autoSpace && ! rec.bGrace)
        rec.slot = ToSlot (bar, clock, tb);
}

// Length by which later items of the stream make room: a tuplet item takes its whole group.
int RoomFor (int index, double duration, int tupletBot, bool hasRatio)
{
    // In 3:2 a value of 480 clocks makes room for 480 * 2 = 960, although one member lasts just
    // 320. The other members then have their place already.
    return hasRatio ? gDurationUtil.GetClocks (index) * tupletBot : (int) std::lround (duration);
}

struct TVoiceState
{
    int voice;
    bool allVoices;
    TItemSV sv;
};

TVoiceState SaveVoice (const TScoreCursor* cursor, const TInsertRecord& rec)
{
    // Take this before the voice is switched, since RestoreVoice puts back exactly what is stored
    // here. Without a cursor the all-voices state is saved as false.
    return { rec.voice, cursor != nullptr && cursor->m_bAllVoices != 0, { rec.staff, rec.voice } };
}

void RestoreVoice (TScoreCursor* cursor, TInsertRecord& rec, const TVoiceState& s)
{
    rec.voice = s.voice;
    if (cursor != nullptr)
    {
        cursor->m_voice = s.voice;
        cursor->m_bAllVoices = s.allVoices ? 1 : 0;
        cursor->m_itemSV.voice = s.voice;
    }
}

void SetVoice (TScoreCursor* cursor, TInsertRecord& rec, int voice)
{
    // The all-voices state is not touched, so a caller that wants a single voice must clear it
    // separately.
    rec.voice = voice;
    if (cursor != nullptr)
    {
        cursor->m_voice = voice;
        cursor->m_itemSV.voice = voice;
    }
}

// With the command key held the entry goes into the other of voices 1 and 2.
void ToggleVoiceByKey (TScoreCursor* cursor, TInsertRecord& rec, const TEditRequest& req)
{
    // Voice 0 goes to 1, and any other voice goes to 0, so voice 3 also ends in 0.
    if (req.command)
        SetVoice (cursor, rec, rec.voice == 0 ? 1 : 0);
}

// Codes other than 1 and 2 become 0.
int StemCode (int code) { return code == 1 || code == 2 ? code : 0; }

void AdvanceCursor (TScoreCursor* cursor, CBar* bar, CTrkBar& tb, TInsertRecord& rec, double duration, bool advance)
{
    if (! advance)
        return;
    // The clock is not held at the bar line: after an entry that fills the measure it equals the
    // measure's length.
    rec.clock += duration;
    rec.slot = ToSlot (bar, (int) std::lround (rec.clock), tb);
    if (cursor != nullptr)
    {
        cursor->m_clock = rec.clock;
        cursor->m_slot = rec.slot;
    }
}

// Beaming unit for re-beaming after an insertion (see InsertNote).
int BeamUnit (CTrkBar& tb, CBar* bar, TItemSV sv, int clock, const TInsertRecord& rec)
{
    if (bar == nullptr)
        return 480;
    // Without a beam pattern the beat is the unit, and the max keeps it from being 0, as the
    // caller divides by it.
    int u = std::max (1, bar->GetBeatClocks());
    if (bar->m_meter.beamPat[0] == 0)
        return u;
    // A first pattern entry of 4 gives a unit of 960 clocks.
    u = bar->m_meter.beamPat[0] * 240;
    for (CScoreItem* it = nullptr; tb.GetNextNote (it, sv);)
    {
        auto* n = static_cast<CRawHead*> (it);
        // Only notes before the entry can break the pattern. A dotted one, a tuplet member or
        // another value among them drops the unit to 480, with the last two ignored when a grace
        // note is entered.
        if (n->m_clock >= clock || n->IsGrace())
            continue;
        if (n->GetNumDots() > 0 || (n->m_tupletTop != 0 && ! rec.bGrace) || (n->GetNoteIndex() != rec.value && ! rec.bGrace)
            || (bar->m_meter.botNum == 4 && n->GetNoteIndex() != EIGHTH_NOTE_INDEX))
            return 480;
    }
    return u;
}

// Where a tuplet's group ends: the end of the note or rest at its end slot. The clock at that
// slot is where its last member starts, so a note entered on the last member would seem to run
// past the group and take the bracket away.
int TupletEndClock (CTrkBar& tb, TItemSV sv, const CBarItem& tuplet)
{
    const int endSlot = tuplet.GetEndSlot();
    // For a triplet with members at 0, 320 and 640 the end slot stands at clock 640, but the group
    // ends at 960. The slot's own clock is used only when no such member is found.
    for (CScoreItem* it = nullptr; tb.GetNextNoteRest (it, sv);)
        if (auto* r = static_cast<CRawHead*> (it); ! r->IsDeleted() && ! r->IsGrace() && r->m_slot == endSlot)
            return (int) std::lround (r->GetEndClock());
    return tb.SlotToClock (sv, endSlot, true);
}
} // namespace

// ---- notes

bool CTrkBar::InsertNote (const TLayoutContext& lc, TScoreCursor* cursor, TInsertRecord& rec, bool bSelect, const TEditRequest& req)
{
    // Returns false when the entry is refused or a step fails. On success rec, and the cursor if
    // there is one, stand at the new note, or just after it when the request advances the cursor.
    // The voice is put back as it was, except on a drum track.
    const TRecordChain chain = ChainOf (*this);
    CBar* bar = chain.bar;
    // Saved before the command key can switch the voice, so the switch lasts for this entry alone.
    TVoiceState saved = SaveVoice (cursor, rec);
    FindClefAndKey (rec.slot, rec.staff, &rec.clef, &rec.key, nullptr);
    ToggleVoiceByKey (cursor, rec, req);

    if (CTrack* track = chain.track; TrackType (chain) == 3)
    {
        for (int i = 0; i < 16; ++i)
            if (track->GetDrumStaffPos (i) == rec.sPos)
            {
                // With all voices active the drum part decides the voice. With a single active
                // voice the user's choice stands.
                if (saved.allVoices)
                    SetVoice (cursor, rec, track->GetDrumPartVoice (i));
                break;
            }
        rec.stemDir = track->GetStemDir (rec.voice);
        // the drum part chose the voice: it stays after the insertion
        saved.voice = rec.voice;
        saved.allVoices = false;
        if (cursor != nullptr)
            cursor->m_bAllVoices = 0;
        rec.bRedrawAll = true;
    }

    // This clears the mark and restores the voice but takes back no items already inserted.
    auto fail = [&] {
        Unmark (*this);
        RestoreVoice (cursor, rec, saved);
        return false;
    };

    const double newDuration = EntryDuration (rec.value, rec);
    // Each round marks its voice as tried and a retry takes an untried one, so the loop ends after
    // at most eight voices.
    bool tried[8] = {};
    bool merged = false;
    CRawNote* n = nullptr;
    for (;;)
    {
        const TItemSV sv { rec.staff, rec.voice };
        const float space = chain.staff != nullptr ? chain.staff->GetSpaceSize (chain.score, std::min (rec.staff, 2)) : 8.0f;
        int tolerance = bar != nullptr ? bar->DistanceToSlots ((int) (space / 2), chain.staff) : 8;
        // Grace notes stand close to their main notes, so their reach is a quarter: 16 slots
        // become 4.
        if (rec.bGrace)
            tolerance /= 4;
        tried[rec.voice & 7] = true;

        CBarItem* target = nullptr;
        if (ClickOnSlot (cursor))
            if (CBarItem* cand = NoteRestNear (*this, sv, rec.slot, tolerance, rec.bGrace))
            {
                // The entry takes over the clock and slot of the item it hit, so a slightly missed
                // click still lands in the same chord.
                rec.clock = cand->m_clock;
                rec.slot = cand->m_slot;
                target = cand;
            }
        if (target != nullptr && target->GetStatus() == NOTE_OBJ)
        {
            auto* tn = static_cast<CRawNote*> (target);
            // Tuplet and plain notes cannot share a chord. No head is marked yet, so this exit
            // needs no Unmark.
            if ((tn->m_tupletTop != 0) != (rec.tupletTop != 0))
            {
                Beep();
                RestoreVoice (cursor, rec, saved);
                return false;
            }
            // The head joins the chord unless the request replaces other values and the value
            // differs. A grace note joins in either case.
            if (! req.replaceOtherValue || tn->GetNoteIndex() == rec.value || rec.bGrace)
            {
                n = AddChordHead (tn, cursor, rec, bSelect);
                merged = true;
                break;
            }
        }

        bool covered = false;
        if (! rec.bGrace)
        {
            // Covered means that a note of this voice is still sounding at the clock: it starts at
            // or before it and ends after it.
            for (CScoreItem* it = nullptr; ! covered && GetNextNote (it, sv);)
                if (auto* r = static_cast<CRawHead*> (it); ! r->IsGrace() && r->m_clock <= rec.clock && r->GetEndClock() > rec.clock)
                    covered = true;
            if (! covered && target != nullptr && target->GetStatus() == REST_OBJ)
            {
                auto* rest = static_cast<CRawHead*> (target);
                // A rest may be too short for the new value: with a rest at 0 lasting 480, a new
                // length of 960 and the next note at 480, the voice counts as covered.
                if (rest->GetDuration() < newDuration)
                    if (CBarItem* next = FindNextNote (sv, rest->m_slot, nullptr))
                        covered = next->m_clock < rest->m_clock + newDuration;
            }
        }
        if (req.newVoiceWhenCovered && covered)
        {
            int v = 0;
            // Takes the lowest voice not yet tried. When none is left, the note is entered in the
            // last one anyway.
            while (v < 8 && tried[v])
                ++v;
            if (v < 8)
            {
                SetVoice (cursor, rec, v);
                if (cursor != nullptr)
                    cursor->m_bAllVoices = 0;
                continue;
            }
        }
        n = NewNote (target, cursor, rec, bSelect, req);
        break;
    }
    if (n == nullptr)
        return fail();

    const TItemSV sv { rec.staff, rec.voice };
    n->m_flags |= CBarItem::kPartMark;
    if (CBarItem* beam = FindBeam (n))
    {
        // Value indexes up to 3 carry no beam, so such a note cannot stay under one and the beam
        // goes.
        if (n->GetNoteIndex() <= 3)
            beam->Delete (lc, this);
        else
            beam->SetRepairMark (true);
    }
    int tupletSlot = -1;
    if (! merged && ! rec.bGrace)
        if (CBarItem* tup = FindTuplet (n, false))
        {
            // The slot is read before the tuplet may be deleted, and serves later to find the
            // group again from a member in its middle.
            tupletSlot = tup->m_slot;
            const int tupletEnd = TupletEndClock (*this, sv, *tup);
            // A note that runs past the group's end breaks the group: with an end at 960, a note
            // ending at 1200 removes the bracket if automatic beaming is on.
            if (req.autoBeam && n->GetNoteIndex() > 3 && tupletEnd < (int) std::lround (n->GetEndClock()))
                tup->Delete (this);
            else
                tup->SetRepairMark (true);
        }
    // A pickup measure is meant to be short, so it is not padded with rests.
    const bool pickup = bar != nullptr && (bar->m_flags & CBar::kPickup) != 0;
    if (! rec.bGrace && req.autoRests && ! pickup && TrackType (chain) != 4)
        if (! FillGaps (lc, sv, (int) std::lround (rec.clock), false, true, 32767))
            return fail();
    // Filling gaps can move records, so n is looked up again here and after each later group of
    // passes.
    n = FindMarked (*this, nullptr);
    if (n == nullptr)
        return fail();
    if (! rec.bGrace && rec.tupletTop != 0)
    {
        auto* existing = static_cast<CTuplet*> (FindTupletAtSlot (tupletSlot >= 0 ? tupletSlot : n->m_slot, sv));
        if (! AttachTuplet (lc, rec, existing, rec.tupletTop, rec.tupletBot, req))
            return fail();
    }
    RedoClocks (lc, nullptr, nullptr);
    RedoAccidentals();

    n = FindMarked (*this, nullptr);
    if (n == nullptr)
        return fail();
    const bool underBeam = FindBeam (n) != nullptr;
    if (req.autoBeam || underBeam)
    {
        const int clock = n->m_clock;
        const int u = std::max (1, BeamUnit (*this, bar, sv, clock, rec));
        CAutoBeam beams;
        beams.Init (lc, this, true, 0, rec.bGrace);
        // Beaming restarts at the unit holding the note and runs to the end: clock 1200 with a
        // unit of 960 starts at 960. Earlier groups are left as they are.
        beams.BeamVoice (m_track, sv, clock - clock % u, 32767);
        if (! merged || tupletSlot >= 0)
            RepairBeams (lc, 0);
    }
    else
        RepairBeams (lc, 0);

    n = FindMarked (*this, nullptr);
    if (n == nullptr)
        return fail();
    // A note without a beam gets its stem redone here.
    if (FindBeam (n) == nullptr)
        RedoStems (lc, rec.staff, false);
    n = FindMarked (*this, nullptr);
    const double duration = n != nullptr ? n->GetDuration() : newDuration;
    if (n != nullptr)
    {
        // The passes may have shifted the note, so the cursor advances from its final clock and
        // not from the one entered.
        rec.clock = n->m_clock;
        rec.slot = n->m_slot;
    }
    Unmark (*this);
    RestoreVoice (cursor, rec, saved);
    AdvanceCursor (cursor, bar, *this, rec, duration, req.advanceCursor);
    return true;
}

CRawNote* CTrkBar::AddChordHead (CRawNote* note, TScoreCursor* cursor, TInsertRecord& rec, bool bSelect)
{
    (void) cursor;
    rec.clock = note->m_clock;
    // The head type is read before AddNoteParts, whose result replaces note. Pointers taken before
    // that call must not be used after it.
    CHead* first = note->GetHead (0);
    const uint32_t firstType = first != nullptr ? (uint32_t) first->GetHeadType() : 0;
    note = AddNoteParts (note, nullptr, 1);
    if (note == nullptr)
        return nullptr;
    int part = note->m_numParts - 1;
    CHead* h = note->GetHead (part);
    h->Set (kInsertedHead, true);
    if (bSelect)
    {
        h->SetSelected (true);
        note->SetSelected (true);
        MarkSelected();
    }
    h->SetStaff (rec.staff);
    // Limiting comes before the cast, which would otherwise wrap 300 to 44 instead of giving 127.
    h->onVelocity = (uint8_t) juce::jlimit (0, 127, rec.onVelocity);
    h->offVelocity = (uint8_t) juce::jlimit (0, 127, rec.offVelocity);
    h->sPos = (int8_t) rec.sPos;
    h->clocks = (uint16_t) juce::jlimit (0, 65535, rec.headClocks);
    // If the chord's first head has a type from 32 to 58, the new one keeps its own type and
    // pitch. Otherwise it takes the type of the first head, so the chord looks alike.
    if (firstType >= 32 && firstType <= 58)
    {
        h->SetHeadTypeBits (rec.headType);
        h->pitch = (uint8_t) juce::jlimit (0, 127, rec.pitch);
    }
    else
        h->SetHeadTypeBits ((int) firstType);

    // both re-lay the heads, which may reorder them
    // an accidental given to a head added to a chord stays where it was put
    if (rec.accidental != 0)
        note->SetHeadAccidental (ChainOf (*this), part, rec.accidental % 6, rec.bCautionary, true);
    else
        note->InitHead (ChainOf (*this), h, rec);
    // The part index is looked up again by the mark, since the heads may have changed places.
    // Everything below must use the new h.
    for (int i = 0; i < note->m_numParts; ++i)
        if (note->GetHead (i)->Has (kInsertedHead))
            part = i;
    h = note->GetHead (part);

    const int grace = GracePct (*this);
    note->SetValueFlag (CRawHead::kGrace, rec.bGrace);
    if (rec.bGrace)
    {
        note->SetStemUp (note->GetVoice() < 4);
        note->CScoreItem::SetScalePct (grace);
        h->scalePct = (uint8_t) grace;
        // The offset is the head's length plus one, negated, so a length of 120 gives -121 and the
        // grace note sounds ahead of its time.
        h->offsetTime = (int16_t) -(h->clocks + 1);
    }
    else
    {
        h->scalePct = 0;
        h->offsetTime = 0;
    }
    h->Set (CHead::kShowAcc, h->GetAccidental() != 0);
    note->SetStemDir (ChainOf (*this), StemCode (rec.stemDir), false);

    rec.slot = note->m_slot;
    rec.clock = note->m_clock;
    note->m_flags |= CBarItem::kPartMark;
    note->RedoHeads();
    RedoAccidentals();
    if (note->GetStatus() == NOTE_OBJ)
        static_cast<CNote*> (note)->AlignTies (*this, true);
    if (CBarItem* tup = FindTuplet (note, false))
        tup->SetRepairMark (true);
    return note;
}

CNote* CTrkBar::NewNote (CScoreItem* target, TScoreCursor* cursor, TInsertRecord& rec, bool bSelect, const TEditRequest& req)
{
    (void) cursor;
    // A target note is turned into rests and a target rest is replaced. With the new-voice option,
    // or for a grace note, the target is left alone. Returns null if no record could be created.
    const TRecordChain chain = ChainOf (*this);
    CBar* bar = chain.bar;
    const int index = juce::jlimit (0, 8, rec.value);
    double duration = EntryDuration (index, rec);
    const TItemSV sv { rec.staff, rec.voice };
    const bool newVoice = req.newVoiceWhenCovered;

    // FitClock runs only without a target or after a rest was replaced. Over a note, the clock
    // taken from that note stands.
    bool fit = target == nullptr;
    if (target != nullptr && ! newVoice && ! rec.bGrace)
    {
        auto* t = static_cast<CRawHead*> (target);
        if (t->GetStatus() == NOTE_OBJ)
        {
            // PushLater below then deletes these rests, or moves them later when automatic rests
            // are off.
            NotesToRests (static_cast<CNote*> (t), (int) std::lround (duration));
            rec.bRedrawTrkBar = true;
        }
        else
        {
            rec.clock = t->m_clock;
            // A replaced rest passes its ratio on to an entry that has none, so its tuplet group
            // keeps its member. All its fields are read before Delete.
            if (rec.tupletTop == 0)
            {
                rec.tupletTop = t->m_tupletTop;
                rec.tupletBot = t->m_tupletBot;
                duration = gDurationUtil.GetDuration (index, t->GetNumDots(), t->m_tupletTop, t->m_tupletBot);
            }
            t->Delete (this);
            fit = true;
        }
    }
    if (fit)
        FitClock (*this, bar, rec, index, duration, req.autoRests, req.autoSpace);

    // Room is made before CreateItem, so that the new note is not shifted by its own entry. A
    // grace note takes no time and moves nothing.
    if (! rec.bGrace)
        PushLater (*this, bar, sv, (int) std::lround (rec.clock), RoomFor (index, duration, rec.tupletBot, rec.tupletTop != 0),
                   req.autoRests);

    auto* n = static_cast<CNote*> (CreateItem (NOTE_OBJ, (int) std::lround (rec.clock)));
    if (n == nullptr)
        return nullptr;
    n->IBarItemAt (chain, rec);
    n->m_tupletTop = (uint8_t) rec.tupletTop;
    n->m_tupletBot = (uint8_t) rec.tupletBot;
    n->m_flags |= CBarItem::kPartMark;
    n->SetStartSlur (false);
    n->SetEndSlur (false);
    if (rec.staff > 2)
        n->SetMute (true);
    if (bSelect)
    {
        n->SetSelectBit (true);
        MarkSelected();
    }

    CHead* h = n->GetHead (0);
    if (TrackType (chain) != 3)
        n->InitHead (chain, h, rec);
    if (rec.accidental != 0)
        n->SetHeadAccidental (chain, 0, rec.accidental % 6, rec.bCautionary, req.option);
    n->SetStemDir (chain, StemCode (rec.stemDir), false);
    // a tablature head sounds its string at its fret, as the cursor gives it, not the pitch a
    // clef would give its line
    if (TrackType (chain) == 4 && (rec.headType == 0 || (rec.headType >= 32 && rec.headType <= 58)))
    {
        h->pitch = (uint8_t) juce::jlimit (0, 127, rec.pitch);
        if (rec.headType == 0)
            h->flags &= 3u;
    }
    h->Set (kInsertedHead, true);

    if (! rec.bGrace)
    {
        if (CBarItem* tup = FindTuplet (n, false))
            tup->SetRepairMark (true);
        return n;
    }
    const int grace = GracePct (*this);
    n->CScoreItem::SetScalePct (grace);
    h->scalePct = (uint8_t) grace;
    h->offsetTime = (int16_t) -(h->clocks + 1);
    n->SetStemUp (n->GetVoice() < 4);
    // A grace note with value index 0 or 1 is raised to 2.
    n->SetNoteIndex (std::max (n->GetNoteIndex(), 2));
    if (n->m_clock == 0 && n->m_slot == 0)
    {
        // At the very start of the measure the new grace note goes 10 slots before the next one at
        // clock 0: with that one at 30, it lands at 20.
        for (CScoreItem* it = n; GetNextNote (it, sv);)
            if (auto* other = static_cast<CRawHead*> (it); other->IsGrace() && other->m_clock == 0)
            {
                n->ChangeSlot (this, other->m_slot - 10);
                break;
            }
    }
    return n;
}

CScoreItem* CTrkBar::NotesToRests (CNote* note, int length)
{
    // Turns the notes from this one on into rests, in place, until one reaches the end of the
    // span. Grace and normal notes are not mixed. Links that hung on the notes are deleted,
    // shortened or marked for repair. Returns the first rest made.
    const TItemSV sv = note->GetItemSV();
    const int from = note->m_clock, to = from + length;
    CBar* bar = m_pScore != nullptr ? m_pScore->GetBar (m_number) : nullptr;
    CScoreItem* first = nullptr;

    // The notes are gathered first, because converting a record changes the status that the note
    // walk goes by.
    std::vector<CNote*> notes;
    for (CScoreItem* it = nullptr; GetNextNote (it, sv);)
    {
        auto* n = static_cast<CNote*> (it);
        if (n->m_clock < from || n->IsGrace() != note->IsGrace())
            continue;
        notes.push_back (n);
        // With from 0 and length 960, notes at 0 and 480 lasting 480 each are taken, and the
        // second ends the search, as it reaches 960.
        if (n->GetEndClock() >= to)
            break;
    }
    for (CNote* n : notes)
    {
        uint8_t links = 0;
        if (n->HasEndSlur() && n->GetDuration() <= length)
            links |= CRest::kSlurOut;

        // slurs ending inside the converted span now end here
        for (CScoreItem* it = nullptr; GetNextItemSV (it, SLUR_OBJ, sv);)
        {
            auto* s = static_cast<CBarItem*> (it);
            // Only slurs that begin before the note and end in this measure can be shortened here.
            // The conversion to a clock also needs the measure.
            if (s->GetEndBar() != 0 || s->m_slot >= n->m_slot || bar == nullptr)
                continue;
            const int endClock = bar->GetClockAtSlot (m_track, sv, s->GetEndSlot());
            if (endClock >= n->m_clock && endClock <= n->m_clock + length)
            {
                s->SetEndSlot (n->m_slot);
                s->SetRepairMark (true);
                // The flag is stored in the rest below, so it still knows that a slur ended on it.
                links |= CRest::kSlurIn;
            }
        }
        if (CBarItem* beam = FindBeam (n))
            beam->SetRepairMark (true);
        if (CBarItem* tup = FindTuplet (n, false))
            tup->SetRepairMark (true);
        std::vector<CBarItem*> slurs;
        CollectSlursOver (n, slurs);
        for (CBarItem* s : slurs)
            s->SetRepairMark (true);
        for (int p = 0; p < n->m_numParts; ++p)
        {
            if (CBarItem* tie = FindTieFrom (n, p, false))
                tie->Delete (this);
            // a tie from an earlier note of this measure goes too, with that note's tie-out
            CTrkBar* tieBar = nullptr;
            // A tie held by another measure's record is left alone, because this method may delete
            // only its own items.
            if (CBarItem* tie = FindTieTo (n, p, &tieBar); tie != nullptr && tieBar == this)
            {
                int part = p;
                CTrkBar* prevBar = nullptr;
                if (CRawNote* prev = GetTiedNoteBefore (n, &part, &prevBar); prev != nullptr && prevBar == this)
                    if (CHead* ph = prev->GetHead (part))
                        ph->Set (CHead::kTieOut, false);
                tie->Delete (this);
            }
            // only those of this measure
            using TFinder = CBarItem* (CTrkBar::*) (const CRawNote*, int, CTrkBar**);
            // The six finders share one signature, so a single loop covers both ends of glissandi,
            // bends and slides.
            for (TFinder find : { &CTrkBar::FindGlissandoFrom, &CTrkBar::FindGlissandoTo, &CTrkBar::FindBendFrom, &CTrkBar::FindBendTo,
                                  &CTrkBar::FindSlideFrom, &CTrkBar::FindSlideTo })
            {
                CTrkBar* where = nullptr;
                if (CBarItem* g = (this->*find) (n, p, &where); g != nullptr && where == this)
                    g->Delete (this);
            }
        }
        // The rest is built over the note's own record, so staff and length are read first and put
        // back afterwards. From here on n must no longer be used as a note.
        const int staff = n->GetHead (0) != nullptr ? n->GetHead (0)->GetStaff() : n->GetStaff();
        const int16_t len = n->GetLength();
        ConstructItem (REST_OBJ, n);
        auto* r = reinterpret_cast<CRest*> (n);
        r->SetStatus (REST_OBJ);
        r->SetLength (len);
        r->SetNumMarks (0);
        r->SetValueFlag (CRawHead::kRhythmic, false);
        r->SetValueFlag (CRawHead::kGrace, false);
        r->CBarItem::SetStaff (staff);
        r->m_sPos = 0;
        r->m_linkFlags = links;
        if (first == nullptr)
            first = r;
    }
    return first;
}

// ---- rests

bool CTrkBar::InsertRest (const TLayoutContext& lc, TScoreCursor* cursor, TInsertRecord& rec, bool bSelect, const TEditRequest& req)
{
    // Unlike a note, a rest replaces whatever note or rest it hits, so there is no chord and no
    // search for another voice.
    const TRecordChain chain = ChainOf (*this);
    CBar* bar = chain.bar;
    const TVoiceState saved = SaveVoice (cursor, rec);
    ToggleVoiceByKey (cursor, rec, req);
    // The value wraps into 0 to 8: 10 becomes 1, and -1 becomes 8 thanks to the added 9. NewNote
    // limits its value instead.
    const int index = ((rec.value % 9) + 9) % 9;
    const TItemSV sv { rec.staff, rec.voice };
    auto fail = [&] {
        RestoreVoice (cursor, rec, saved);
        return false;
    };

    CBarItem* target = nullptr;
    if (ClickOnSlot (cursor))
    {
        const float space = chain.staff != nullptr ? chain.staff->GetSpaceSize (chain.score, std::min (rec.staff, 2)) : 8.0f;
        // The reach is a whole staff space, against half a space for notes.
        const int tolerance = bar != nullptr ? bar->DistanceToSlots ((int) space, chain.staff) : 16;
        target = FindNoteAtSlot (sv, rec.slot, tolerance, false);
    }
    double duration = EntryDuration (index, rec);
    if (target != nullptr)
    {
        auto* t = static_cast<CRawHead*> (target);
        // Replacing a tuplet note with a plain rest keeps the note's ratio, so the group stays
        // complete. These fields must be read before the Delete below.
        if (t->GetStatus() == NOTE_OBJ && rec.tupletTop == 0)
        {
            rec.tupletTop = t->m_tupletTop;
            rec.tupletBot = t->m_tupletBot;
            duration = gDurationUtil.GetDuration (index, t->GetNumDots(), t->m_tupletTop, t->m_tupletBot);
        }
        rec.clock = t->m_clock;
        rec.slot = t->m_slot;
        t->Delete (this);
    }
    else
        FitClock (*this, bar, rec, index, duration, req.autoRests, req.autoSpace);

    const int clock = (int) std::lround (rec.clock);
    // Later rests are deleted whatever the request says, and later notes move by the rest's own
    // length. The new rest is created afterwards and so survives.
    PushLater (*this, bar, sv, clock, (int) std::lround (duration), true);

    auto* rest = static_cast<CRest*> (CreateItem (REST_OBJ, clock));
    if (rest == nullptr)
        return fail();
    rest->IBarItemAt (rec);
    rest->SetNoteIndex (index);
    rest->m_tupletTop = (uint8_t) rec.tupletTop;
    rest->m_tupletBot = (uint8_t) rec.tupletBot;
    if (bSelect)
    {
        rest->SetSelectBit (true);
        MarkSelected();
    }
    if (TrackType (chain) == 4)
        rest->SetHidden (true);
    bool marked = false;
    if (! rec.bGrace)
        if (CBarItem* tup = FindTuplet (rest, false))
        {
            // A tuplet at clock 0 in 3:2 with a value of 240 clocks ends at 240 * 2 = 480. A rest
            // reaching that point takes the bracket away if automatic beaming is on.
            const int groupEnd = tup->m_clock + gDurationUtil.GetClocks (index) * CTuplet::RatioBot (tup);
            if (req.autoBeam && index > 3 && rest->GetEndClock() >= groupEnd)
                tup->Delete (this);
            else
            {
                tup->SetRepairMark (true);
                marked = true;
            }
        }
    if (req.autoRests && TrackType (chain) != 4)
        if (! FillGaps (lc, sv, clock, false, true, 32767))
            return fail();
    if (! rec.bGrace && rec.tupletTop != 0)
        if (! AttachTuplet (lc, rec, static_cast<CTuplet*> (FindTupletAtSlot (rec.slot, sv)), rec.tupletTop, rec.tupletBot, req))
            return fail();
    RedoClocks (lc, nullptr, nullptr);
    // Manual spacing is respected: slots are laid out anew only when the request asks for it.
    if (req.autoSpace)
        RedoSlots (0, 32767);
    if (marked)
        RepairBeams (lc, 0);
    AdvanceCursor (cursor, bar, *this, rec, duration, req.advanceCursor);
    // Only the command key could have changed the voice, so only then is there one to put back.
    if (req.command)
    {
        RedoStems (lc, rec.staff, false);
        RestoreVoice (cursor, rec, saved);
    }
    return true;
}

// ---- tuplets

bool CTrkBar::AttachTuplet (const TLayoutContext& lc, const TInsertRecord& rec, CTuplet* existing, int tupletTop, int tupletBot,
                            const TEditRequest& req)
{
    // Returns true when there is nothing to group, and false only if a new tuplet could not be
    // added. The callers pass a tupletTop other than 0.
    const TItemSV sv { rec.staff, rec.voice };
    // With an existing tuplet the group is measured from its start, not from the entered item,
    // which may be a later member.
    const int at = existing != nullptr ? existing->m_clock : (int) std::lround (rec.clock);
    CRawHead* item = nullptr;
    for (CScoreItem* it = nullptr; item == nullptr && GetNextNoteRest (it, sv);)
        if (auto* r = static_cast<CRawHead*> (it); r->m_tupletTop == tupletTop && r->m_clock == at && ! r->IsGrace())
            item = r;
    if (item == nullptr)
        return true; // nothing to group: an existing tuplet is left as it is

    const double duration = item->GetDuration();
    // Three members of 320 from clock 0 end at 960.
    const int groupEnd = item->m_clock + (int) std::lround (tupletTop * duration);
    const int grid = gDurationUtil.GetClocks (item->GetNoteIndex()) * std::max (1, tupletBot);
    // A group may start on a multiple of its full length or of half of it. For 480 clocks in 3:2
    // the grid is 960, so clock 480 passes and 240 does not.
    const bool onGrid = grid > 0 && (item->m_clock % grid == 0 || (grid / 2 > 0 && item->m_clock % (grid / 2) == 0));
    if (! onGrid)
    {
        if (existing != nullptr && ! req.autoRests)
            existing->SetEndSlot (ClockToSlotOf (groupEnd));
        return true;
    }

    std::vector<CBarItem*> group;
    for (CScoreItem* it = item; it != nullptr;)
    {
        auto* r = static_cast<CRawHead*> (it);
        // The half clock allows for rounded starts: in 7:4 with a length of 137.14, a last member
        // stored at 823 ends at 960.14, just past the group end of 960. The first item itself
        // passes this test, so the group is never empty.
        if (! r->IsGrace() && r->m_clock >= item->m_clock && r->GetEndClock() <= groupEnd + 0.5)
            group.push_back (r);
        if (! GetNextNoteRest (it, sv))
            break;
    }
    if (existing != nullptr)
    {
        existing->SetEndSlot (group.back()->m_slot);
        return true;
    }
    // The settings are copied, so writing the entry's ratio into them leaves the request
    // unchanged.
    TTupletInfo info = req.tuplet != nullptr ? *req.tuplet : kStartTuplet;
    info.tupletTop = tupletTop;
    info.tupletBot = tupletBot;
    const TRecordChain chain = ChainOf (*this);
    FillTupletInfo (chain.staff, TrackTypeOf (chain), chain.trkBar, group.data(), (int) group.size(), info);
    // A group of one has no later member to mark its end, so the end slot comes from the computed
    // end clock.
    if (group.size() == 1)
        info.endSlot = ClockToSlotOf (groupEnd);
    return AddTuplet (lc, &info) != nullptr;
}
