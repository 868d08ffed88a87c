/*
 * Lays a slur, or the line of a derived class, over the selected notes of each voice.
 * CruiseVoiceTrack resets the prototype in m_proto and runs the walk, whose DoItem collects the
 * end notes, their bars and the reach above and below; BuildItem then sets start, end and shape
 * and inserts the result in the first bar. The collected note pointers hold only until that
 * insertion. ShapeSlur fits an existing slur to a list of notes by the same height rule, and
 * ExtendSlur adds a slur at a note or moves a slur's end to the next note.
 */
#include "tasks/CAddSlurTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "app/Flags.h"
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "drawing/CArtist.h"
#include "items/CBeam.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CSlur.h"
#include "items/TAttachedItems.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"
#include "score/ScoreTypes.h"
#include "score/TInsertRecord.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"
#include "tasks/CTaskRunner.h"

namespace
{
bool IsNote (const CScoreItem* item) { return item != nullptr && item->GetStatus() == NOTE_OBJ; }

CNote* AsNote (CRawHead* head) { return IsNote (head) ? static_cast<CNote*> (head) : nullptr; }

// Staff position of the first head (a rest: its own position; a note without heads 0).
int FirstHeadSPos (CRawHead* item)
{
    if (CNote* n = AsNote (item))
        if (const CHead* h = n->GetHead (0))
            return h->sPos;
    return item->GetScalePos (nullptr, 0);
}

// Where a spanner attaches to the note held in trkBar on one side; a rest gives its own position.
int AttachSPos (CRawHead* item, CTrkBar& trkBar, bool above)
{
    const TItemPlace place = PlaceOf (ChainOf (trkBar), nullptr);
    if (CNote* n = AsNote (item))
        return n->GetAttachSPos (place.staff, TrackTypeOf (place), above, false, &trkBar);
    return item->GetSPos (place);
}

bool Modifier (int flag) { return gFlags[flag] != 0; }

// The stem side of `note`'s voice in the first bar from `first` to `last` where another voice
// shares its staff: 1 up, 0 down; -1 when no other voice stands on that staff (a voice of the
// other staff of a piano does not share the room above and below this one).
int SharedStaffStemUp (CTrkBar* first, CTrkBar* last, const CRawHead* note)
{
    const int staff = note->GetStaff(), voice = note->GetVoice();
    int bars = 0;
    // The walk includes `last` and stops after 1024 bars if `last` never turns up in the chain.
    for (CTrkBar* tb = first; tb != nullptr && bars < 1024; tb = tb == last ? nullptr : tb->GetNextTrkBar(), ++bars)
    {
        bool shared = false;
        const CRawHead* own = nullptr;
        for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
        {
            const auto* h = static_cast<const CRawHead*> (it);
            if (h->IsDeleted() || h->GetStaff() != staff)
                continue;
            if (h->GetVoice() != voice)
                shared = true;
            else if (own == nullptr && IsNote (h))
                own = h;
        }
        // The voice's first live note in the bar gives the stem. A shared bar where this voice has
        // only rests decides nothing, and the next bar is tried.
        if (shared && own != nullptr)
            return own->StemIsUp() ? 1 : 0;
    }
    return -1;
}

// Both pairs lie evenly about the middle of 1024 slots; the long pair sits nearer to the ends.
constexpr int kCtrlXNear = 256, kCtrlXFar = 768;
constexpr int kCtrlXNearLong = 204, kCtrlXFarLong = 819;
constexpr int kLongSpan = 1536; // slots: a slur this long gets flatter control points
} // namespace

TInsertRecord CAddSlurTask::CursorRecord() const { return InsertRecordAt (m_pScore->GetCursor()); }

// Valid only once InitItem has put a tie-like item in m_proto: the bare CBarItem placed there
// before it is no CTieType.
CTieType* CAddSlurTask::Proto() const { return static_cast<CTieType*> (m_pProtoItem); }

void CAddSlurTask::Execute()
{
    std::memset (m_proto, 0, sizeof (m_proto));
    m_pProtoItem = new (m_proto) CBarItem();
    InitItem();
    SetAutoRepair (false);
    // The selection must last through the walk, because BuildItem still asks which heads are
    // selected; it is cleared once at the end.
    SetAutoDeselect (false);
    // Notes are collected for one voice over the whole range, so the voice has to be the outer
    // loop and the bars the inner one.
    m_bVoiceMajor = true;
    Cruise();
    if (CSelect* sel = m_pScore->GetSelection())
        sel->DeselectAll (gArtist);
}

void CAddSlurTask::InitItem()
{
    auto* slur = new (m_proto) CSlur();
    m_pProtoItem = slur;
    const TScoreCursor& c = m_pScore->GetCursor();
    slur->IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
    slur->SetLength (CSlur::kLength);
    slur->SetStaff (c.m_staffRow);
    slur->SetStyle (m_cmd == kDashedSlur ? 1 : 0);
    ApplySlurPlayback (slur, m_pScore->GetTrack (m_curTrack));
    // The clock offsets are set after the track's playback is copied in, so these values stand
    // whatever the copy brought.
    slur->SetOffsetClock (10);
    slur->SetEndOffsetClock (0);
}

void CAddSlurTask::ClearCollection()
{
    m_pFirstNote = m_pLastNote = nullptr;
    m_pFirstTrkBar = m_pLastTrkBar = nullptr;
    m_numNotes = m_numStemUp = m_numStemDown = 0;
    // The limits start inverted, so the first note collected replaces both through max and min.
    m_maxAbove = -32767;
    m_minBelow = 32767;
    m_lastSPos = 0;
    m_bLyricsInBar = false;
}

void CAddSlurTask::CruiseVoiceTrack()
{
    // the walk hands over one voice at a time, whatever the cursor shows
    const TScoreCursor saved = m_pScore->GetCursor();
    TScoreCursor oneVoice = saved;
    oneVoice.m_bAllVoices = 0;
    m_pScore->SetCursor (oneVoice);

    // SetStart, SetEnd and Finish write one voice's place and shape into the prototype, so each
    // voice starts from a fresh one.
    std::memset (m_proto, 0, sizeof (m_proto));
    m_pProtoItem = new (m_proto) CBarItem();
    InitItem();
    ClearCollection();
    CCruise::CruiseVoiceTrack();
    if (m_pFirstNote != nullptr)
    {
        if (m_numNotes == 1 && IsNote (m_pFirstNote) && ! m_bIsGroup)
        {
            // a lone note may reach the first note of the next bar (a group stays on its note)
            int endBar = m_pFirstTrkBar->m_number;
            CBarItem* next = m_pFirstTrkBar->FindNextNote (m_pFirstNote->GetItemSV(), m_pFirstNote->m_slot, &endBar);
            // Only a note at clock 0 of the very next bar will do: from bar 3 the search must come
            // back with bar 4. A later note of that bar, or one in bar 5, is not taken. A
            // following note in the same bar is left to BuildItem.
            if (next != nullptr && endBar == m_pFirstTrkBar->m_number + 1 && next->GetClock() == 0)
            {
                m_pLastNote = static_cast<CRawHead*> (next);
                m_pLastTrkBar = m_pFirstTrkBar->GetNextTrkBar();
                // the note there gets the end mark: its bar lies outside the saved range
                SaveTrkBar (m_pLastTrkBar);
                AddTrkBarRect (m_pLastTrkBar);
            }
        }
        BuildItem();
    }
    m_pScore->SetCursor (saved);
}

void CAddSlurTask::DoItem()
{
    if (IsNote (m_pCurItem) && static_cast<CBarItem*> (m_pCurItem)->GetVoice() == m_curVoice)
        AddNote (static_cast<CRawHead*> (m_pCurItem), m_pTrkBar);
}

// The first item never becomes the last one as well: with a single item m_pLastNote stays null,
// and that is how later steps tell a lone note from a span. The last bar is set in both cases, so
// it is valid as soon as there is a first note.
void CAddSlurTask::TakeItem (CRawHead* item, CTrkBar* trkBar)
{
    if (m_pFirstNote == nullptr)
    {
        m_pFirstNote = item;
        m_pFirstTrkBar = trkBar;
    }
    else
        m_pLastNote = item;
    m_pLastTrkBar = trkBar;
    m_lastSPos = item->GetSPos (PlaceOf (ChainOf (*trkBar), nullptr));
    ++m_numNotes;
}

void CAddSlurTask::AddNote (CRawHead* note, CTrkBar* trkBar)
{
    TakeItem (note, trkBar);
    if (note->StemIsUp())
        ++m_numStemUp;
    else
        ++m_numStemDown;
    if (CNote* n = AsNote (note))
    {
        // The first note's grace state rules the reach of every note collected, main notes
        // included. TakeItem must have run before this, since it sets m_pFirstNote.
        const bool grace = m_pFirstNote->IsGrace();
        const TItemPlace at = PlaceOf (ChainOf (*trkBar), gArtist);
        m_maxAbove = std::max (m_maxAbove, n->GetMarkAttachSPos (at, true, grace));
        m_minBelow = std::min (m_minBelow, n->GetMarkAttachSPos (at, false, grace));
    }
}

// The first rule that answers wins, in the order lyrics, group, shared staff, grace note, Alt,
// Shift, stems. In the last rule a span goes below only when both end stems point up; one up and
// one down gives above.
bool CAddSlurTask::ChooseAbove() const
{
    if (m_bLyricsInBar)
        return true;
    if (m_bIsGroup)
        return Proto()->IsAbove();
    const bool firstUp = m_pFirstNote->StemIsUp();
    // Where voices share the staff the line goes to the stem side of its own voice, and the
    // modifier keys are not asked.
    if (const int up = SharedStaffStemUp (m_pFirstTrkBar, m_pLastTrkBar, m_pFirstNote); up >= 0)
        return up == 1;
    if (m_pFirstNote->IsGrace())
    {
        if (Modifier (kFlagShift))
            return false;
        // A grace note's line goes opposite to its stem: stem down gives above, stem up gives
        // below unless Alt is held. Shift has already forced below.
        return firstUp ? Modifier (kFlagOption) : true;
    }
    if (Modifier (kFlagOption))
        return true;
    if (Modifier (kFlagShift))
        return false;
    const bool lastUp = m_pLastNote != nullptr && m_pLastNote->StemIsUp();
    return ! (firstUp && lastUp);
}

void CAddSlurTask::BuildItem()
{
    // A lone note takes the next item of its voice in the same bar as its end, provided that is a
    // note. A rest there leaves it alone, or leaves the end already found in the next bar.
    if (! m_bIsGroup && m_numNotes == 1)
    {
        CScoreItem* it = m_pFirstNote;
        if (m_pFirstTrkBar->GetNextNoteRest (it, m_pFirstNote->GetItemSV()) && IsNote (it))
            AddNote (static_cast<CRawHead*> (it), m_pFirstTrkBar);
    }
    m_bLyricsInBar = false;
    // Only the first bar is searched, and one lyric is enough. This must come before SetStart,
    // which chooses the side.
    for (CScoreItem* it = nullptr; m_pFirstTrkBar->GetNextItem (it, LYRIC_OBJ);)
        m_bLyricsInBar = true;

    // The order matters: SetStart chooses the side and puts the item at the first note's slot, and
    // Finish reads both to work out the span and the curve.
    SetStart();
    SetEnd();
    Finish();

    CTieType* proto = Proto();
    // Holding Command keeps the parentheses as an item of their own even around one note.
    // Otherwise each selected head is toggled, so a second run takes them off again, and nothing
    // is inserted.
    if (m_bIsGroup && proto->GetSubType() == 0 && m_numNotes == 1 && ! Modifier (kFlagCommand))
    {
        // parentheses around one note go on its selected heads instead
        if (CNote* n = AsNote (m_pFirstNote))
        {
            for (int i = 0; i < n->GetNumParts(); ++i)
                if (CHead* h = n->GetHead (i); h->IsSelected())
                    h->Set (CHead::kParen, ! h->Has (CHead::kParen));
            // no item leaves the note
            proto->SetNoteEnd (n, false, 0);
            AddItemRect (n, m_pFirstTrkBar);
        }
        return;
    }

    // Read before the insertion because applying the track's playback to the inserted slur may
    // change them; they are written back after it.
    const int offset0 = proto->GetOffsetClock(), offset1 = proto->GetEndOffsetClock();
    m_pInserted = static_cast<CBarItem*> (m_pFirstTrkBar->InsertItem (proto, false));
    if (m_pInserted == nullptr)
        ThrowMemError(); // the run puts the notes' marks back with the saved bars
    // Only the first insertion is reported, so a run over several voices hands back the item of
    // the first voice that made one.
    if (m_pReportInserted != nullptr && *m_pReportInserted == nullptr)
        *m_pReportInserted = m_pInserted;
    // the notes of the first bar moved with the insertion
    m_pFirstNote = m_pLastNote = nullptr;
    // Derived classes insert other kinds of item through this same path, so the slur-only steps
    // depend on the status.
    if (m_pInserted->GetStatus() == SLUR_OBJ)
    {
        auto* slur = static_cast<CSlur*> (m_pInserted);
        slur->Flip (PlaceOf (ChainOf (*m_pFirstTrkBar), gArtist), true);
        ApplySlurPlayback (slur, m_pTrack);
        slur->SetOffsetClock (offset0);
        slur->SetEndOffsetClock (offset1);
    }
    AddItemRect (m_pInserted, m_pFirstTrkBar);
    m_pFirstTrkBar->m_bPlacePending = 1;
    m_pFirstTrkBar->AutoPlaceItems (ProgramLayoutContext (m_pFirstTrkBar->m_pScore));
    // A line that ends in a later bar has marked a note there, so that bar is placed as well; the
    // test keeps a single bar from being placed twice.
    if (m_pLastTrkBar != nullptr && m_pLastTrkBar != m_pFirstTrkBar)
        m_pLastTrkBar->AutoPlaceItems (ProgramLayoutContext (m_pLastTrkBar->m_pScore));
}

void CAddSlurTask::SetStart()
{
    if (m_pFirstNote == nullptr)
        return;
    CTieType* item = Proto();
    item->SetAbove (ChooseAbove());
    // IBarItem below sets the item up anew at the first note's place. Side, length, flags and
    // clock offsets are therefore read first and written back after it, or the settings made in
    // InitItem would be lost.
    const int length = item->GetLength();
    const int offset0 = item->GetOffsetClock(), offset1 = item->GetEndOffsetClock();
    const bool above = item->IsAbove();
    const uint16_t tieFlags = item->m_tieFlags;
    item->IBarItem (m_pFirstNote->GetVoice(), m_pFirstNote->GetClock(), m_pFirstNote->m_slot);
    item->SetLength (length);
    item->m_tieFlags = tieFlags;
    item->SetAbove (above);
    item->SetStaff (m_pFirstNote->GetStaff());
    item->SetOffsetClock (offset0);
    item->SetEndOffsetClock (offset1);
    if (CNote* n = AsNote (m_pFirstNote))
        if (const CHead* h = n->GetHead (0))
            item->SetPitch (h->pitch);
    item->SetStartStaff (m_pFirstNote->GetStaff());
    item->m_startSPos = (int16_t) AttachSPos (m_pFirstNote, *m_pFirstTrkBar, above);
    item->SetNoteEnd (m_pFirstNote, true, 0); // the note the item leaves
}

void CAddSlurTask::SetEnd()
{
    // A lone note leaves the prototype's end untouched here; for a slur, Finish gives it an end of
    // its own.
    if (m_pLastNote == nullptr)
        return;
    CTieType* item = Proto();
    item->SetEndStaff (m_pLastNote->GetStaff());
    item->m_endSPos = (int16_t) AttachSPos (m_pLastNote, *m_pLastTrkBar, true);
    // The end bar is relative to the start bar: notes in bars 5 and 7 give 2, and notes in one bar
    // give 0.
    item->m_endBar = (int16_t) (m_pLastTrkBar->m_number - m_pFirstTrkBar->m_number);
    item->m_endSlot = (int16_t) m_pLastNote->m_slot;
    item->SetNoteStart (m_pLastNote, true, 0); // the note the item reaches
}

int CAddSlurTask::SlurHeight (CRawHead* first, CRawHead* last, bool above, int span, int maxAbove, int minBelow,
                              int* pStartPos, int* pEndPos)
{
    // Both ends stand two staff steps off head 0 on the slur's side. Without a last note the end
    // takes the start's position.
    const int side = above ? 2 : -2;
    *pStartPos = FirstHeadSPos (first) + side;
    *pEndPos = last != nullptr ? FirstHeadSPos (last) + side : *pStartPos;
    // A grace note with its slur above skips the span rule: start 6 and reach 8 give (6 - 8) * 50
    // - 25 = -125.
    if (first->IsGrace() && above)
        return (*pStartPos - maxAbove) * 50 - 25;
    // Below a grace note with its stem up, the ends move to one step under the heads and the curve
    // gets a fixed small height.
    if (first->IsGrace() && first->StemIsUp())
    {
        *pStartPos = FirstHeadSPos (first) - 1;
        *pEndPos = (last != nullptr ? FirstHeadSPos (last) : FirstHeadSPos (first)) - 1;
        return 12;
    }
    // The height grows with the notes' reach beyond the start, negative above and positive below.
    // Above with start 6 and reach 8, t is 6 - 5 - 8 = -7; a span under 1024 slots flattens it to
    // -5, so the result is -250. Below with start 2 and reach 0, t is 7, then 5, giving 250.
    int t = above ? *pStartPos - 5 - maxAbove : *pStartPos + 5 - minBelow;
    if (span < 1024)
        t += above ? 2 : -2;
    return t * 50;
}

void CAddSlurTask::Finish()
{
    if (m_pFirstNote == nullptr)
        return;
    auto* slur = static_cast<CSlur*> (Proto());
    const bool above = slur->IsAbove();
    int h = -100;
    int startPos = 0, endPos = 0;
    if (m_pLastNote != nullptr)
    {
        slur->m_startHOffset = 0;
        if (CNote* n = AsNote (m_pLastNote))
            if (const CHead* head = n->GetHead (0))
                slur->SetEndStaff (head->GetStaff());
        slur->m_endBar = (int16_t) (m_pLastTrkBar->m_number - m_pFirstTrkBar->m_number);
        slur->m_endSlot = (int16_t) m_pLastNote->m_slot;
        slur->m_endVOffset = 0;
        slur->SetNoteStart (m_pLastNote, true, 0);
        const bool lastUp = m_pLastNote->StemIsUp();
        // When the last note is beamed and its stem points away from the slur's side, the end
        // staff comes from the beam instead of the head. If no beam is found, the head's staff
        // stands.
        if (m_pLastNote->HasBeam() && lastUp != above)
        {
            if (CBarItem* beam = m_pLastTrkBar->FindBeam (m_pLastNote))
                slur->SetEndStaff (beam->GetEndStaff());
        }
        // A bar counts 1024 slots: from slot 768 to slot 256 of the next bar the span is 256 - 768
        // + 1024 = 512.
        const int span = slur->m_endSlot - slur->m_slot + 1024 * slur->m_endBar;
        h = SlurHeight (m_pFirstNote, m_pLastNote, above, span, m_maxAbove, m_minBelow, &startPos, &endPos);
    }
    else
    {
        startPos = FirstHeadSPos (m_pFirstNote) + (above ? 2 : -2);
        endPos = startPos;
        slur->m_endBar = 0;
        // With no note to reach, the slur gets a width of 256 slots, a quarter of a bar.
        slur->m_endSlot = (int16_t) (slur->m_slot + 256);
        slur->SetEndStaff (0);
        slur->m_endHOffset = slur->m_endVOffset = 0;
    }
    slur->m_startSPos = (int16_t) startPos;
    slur->m_endSPos = (int16_t) endPos;
    const int span = slur->m_endSlot - slur->m_slot + 1024 * slur->m_endBar;
    slur->m_ctrlY0 = slur->m_ctrlY1 = (int16_t) h;
    // From slot 0 to slot 512 of the next bar is 1536 slots, which already counts as long.
    const bool flat = span >= kLongSpan;
    slur->m_ctrlX0 = (int16_t) (flat ? kCtrlXNearLong : kCtrlXNear);
    slur->m_ctrlX1 = (int16_t) (flat ? kCtrlXFarLong : kCtrlXFar);
}

// A null item or track, or an item that is not a slur, is left alone, and so is the slur when the
// track has no such expression to give.
void CAddSlurTask::ApplySlurPlayback (CBarItem* item, CTrack* track)
{
    if (item == nullptr || track == nullptr || item->GetStatus() != SLUR_OBJ)
        return;
    TPlayback p {};
    if (track->GetExpression (5, &p))
        static_cast<CSlur*> (item)->CopyPlayback (p);
}

void CAddSlurTask::ShapeSlur (CSlur* slur, const TAttachedItems& notes)
{
    if (slur == nullptr || notes.GetCount() == 0)
        return;
    const TAttachedItems::TEntry& firstEntry = notes[0];
    const TAttachedItems::TEntry& lastEntry = notes[notes.GetCount() - 1];
    CRawHead* first = firstEntry.note;
    CRawHead* last = notes.GetCount() > 1 ? lastEntry.note : nullptr;
    if (first == nullptr)
        return;
    // The reach here is two steps beyond head 0 of each note, while the walk asks each note where
    // marks attach, so the same notes can give another height than a newly added slur has.
    int maxAbove = -32767, minBelow = 32767;
    for (const TAttachedItems::TEntry& e : notes.entries)
        if (e.note != nullptr)
        {
            maxAbove = std::max (maxAbove, FirstHeadSPos (e.note) + 2);
            minBelow = std::min (minBelow, FirstHeadSPos (e.note) - 2);
        }
    const bool above = slur->IsAbove();
    // Offsets from an earlier shape are cleared first, so the result depends only on the notes and
    // the side.
    slur->m_startHOffset = slur->m_startVOffset = 0;
    slur->m_endHOffset = slur->m_endVOffset = 0;
    int startPos = FirstHeadSPos (first) + (above ? 2 : -2), endPos = startPos;
    int h = -100;
    // A missing bar on either end note is treated like a lone note, since the end bar cannot be
    // counted without both.
    if (last != nullptr && firstEntry.trkBar != nullptr && lastEntry.trkBar != nullptr)
    {
        if (CNote* n = AsNote (last))
            if (const CHead* head = n->GetHead (0))
                slur->SetEndStaff (head->GetStaff());
        slur->m_endBar = (int16_t) (lastEntry.trkBar->m_number - firstEntry.trkBar->m_number);
        slur->m_endSlot = (int16_t) last->m_slot;
        slur->SetNoteStart (last, true, 0);
        if (last->HasBeam() && last->StemIsUp() != above)
        {
            if (CBarItem* beam = lastEntry.trkBar->FindBeam (last))
                slur->SetEndStaff (beam->GetEndStaff());
        }
        const int span = slur->m_endSlot - slur->m_slot + 1024 * slur->m_endBar;
        h = SlurHeight (first, last, above, span, maxAbove, minBelow, &startPos, &endPos);
        // Slurs from a grace note get a small extra shift. Above, both ends move by 25. Below,
        // only the end moves, by -25, and only when it stands level with or higher than the start:
        // start 3 and end 5 shift it, start 5 and end 3 do not.
        if (first->IsGrace())
        {
            if (above)
            {
                slur->m_startVOffset = (int16_t) (slur->m_startVOffset + 25);
                slur->m_endVOffset = (int16_t) (slur->m_endVOffset + 25);
            }
            else if (endPos >= startPos)
                slur->m_endVOffset = -25;
        }
    }
    else
    {
        slur->m_endBar = 0;
        slur->m_endSlot = (int16_t) (slur->m_slot + 256);
        slur->SetEndStaff (0);
    }
    slur->m_startSPos = (int16_t) startPos;
    slur->m_endSPos = (int16_t) endPos;
    slur->m_ctrlY0 = slur->m_ctrlY1 = (int16_t) h;
    // The control points keep the normal spread whatever the span; the long pair is used in Finish
    // only.
    slur->m_ctrlX0 = kCtrlXNear;
    slur->m_ctrlX1 = kCtrlXFar;
}

// The result says whether the item was of a kind handled here, not whether the score changed: a
// slur with no further note in its voice also gives true. Null arguments, no active score or
// another kind of item give false.
bool CAddSlurTask::ExtendSlur (TScoreCursor* cursor, CScoreItem* item)
{
    CScore* score = gActiveScore;
    if (score == nullptr || cursor == nullptr || item == nullptr)
        return false;
    if (IsNote (item))
    {
        auto* task = new CAddSlurTask();
        task->BeginCruise (score, "Add Slur", kSlur, 0);
        CBarItem* inserted = nullptr;
        CTrkBar* tb = cursor->m_pTrkBar;
        // The task writes the new slur's address into this local, which must outlive DoTask; it
        // stays null when nothing was inserted.
        task->m_pReportInserted = &inserted;
        CTaskRunner::DoTask (*score, task);
        if (inserted != nullptr && tb != nullptr)
        {
            // the pointer is trusted only while it still names a slur of the cursor's bar
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, SLUR_OBJ);)
                if (it == inserted)
                {
                    score->GetSelection()->DeselectAll (gArtist);
                    score->GetSelection()->AddItem (it, 0, tb, nullptr);
                    break;
                }
        }
        gDocManager.Repaint (false);
        return true;
    }
    if (item->GetStatus() != SLUR_OBJ || cursor->m_pTrkBar == nullptr)
        return false;
    // The range covers only the slur's own bar at first, because the bars of the old and new end
    // notes are known only after the searches below.
    CScoreTask* task = gDocManager.BeginTaskRange ("Extend slur", cursor->m_track, cursor->m_bar, cursor->m_track,
                                                   cursor->m_bar);
    if (task == nullptr)
        return false;
    const TScoreCursor saved = *cursor;
    CTrkBar* tb = cursor->m_pTrkBar;
    auto* slur = static_cast<CSlur*> (item);
    CTrkBar* endBar = tb;
    auto* endNote = static_cast<CRawHead*> (tb->FindEndNote (slur, &endBar));
    if (endNote == nullptr || endBar == nullptr || endNote->GetVoice() != slur->GetVoice())
        return true;
    int nextBarNumber = endBar->m_number;
    auto* next = static_cast<CRawHead*> (endBar->FindNextNote (endNote->GetItemSV(), endNote->m_slot, &nextBarNumber));
    CTrkBar* nextBar = score->GetTrkBar (tb->m_track, nextBarNumber);
    if (next == nullptr || nextBar == nullptr)
        return true;
    // both end notes change their marks: their bars are saved with the slur's
    task->SaveTrkBar (endBar);
    task->SaveTrkBar (nextBar);
    // The end mark moves from the old end note to the new one; both calls are needed, or the old
    // note would still count as the slur's end.
    slur->SetNoteStart (endNote, false, 0);
    slur->SetNoteStart (next, true, 0);
    slur->m_endSlot = (int16_t) next->m_slot;
    // Counted from the cursor's bar, where the slur starts: a slur in bar 4 whose next note is in
    // bar 6 gets 2. Slot and bar are set before FitToNotes so that it works on the new end.
    slur->m_endBar = (int16_t) (nextBarNumber - cursor->m_bar);
    task->AddTrkBarRect (endBar);
    task->AddTrkBarRect (nextBar);
    slur->FitToNotes (PlaceOf (ChainOf (*tb), gArtist), true, true);
    *cursor = saved;
    task->Update();
    return true;
}
