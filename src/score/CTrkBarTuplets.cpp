// Track-bar creation of tuplets and growth of chords.
#include <cstring>
#include <vector>
#include "app/TEngraverSettings.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "items/CTuplet.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

// Finds the members by walking the tuplet's own stream: notes and rests from info->slot to
// info->endSlot, both ends included, get the flag and the ratio. Null means there was no info or
// no item could be created, and then nothing has been marked.
CTuplet* CTrkBar::AddTuplet (const TLayoutContext& lc, const TTupletInfo* info)
{
    if (info == nullptr)
        return nullptr;
    auto* tuplet = static_cast<CTuplet*> (CreateItem (TUPLET_OBJ, info->clock));
    if (tuplet == nullptr)
        return nullptr;
    tuplet->FillIn (*info);
    tuplet->SetSlot (info->slot);
    tuplet->m_endSlot = (int16_t) info->endSlot;
    tuplet->SetStaff (info->startStaff);
    tuplet->SetVoice (info->voice);
    // Read only after staff and voice are set, since the walk below follows this stream.
    const TItemSV sv = tuplet->GetItemSV();
    for (CScoreItem* p = nullptr; GetNextNoteRest (p, sv);)
    {
        auto* r = static_cast<CRawHead*> (p);
        // grace notes between the tuplet's notes are not counted in its time
        if (r->m_slot < tuplet->m_slot || r->m_slot > tuplet->m_endSlot || r->IsGrace())
            continue;
        r->SetValueFlag (CRawHead::kTuplet, true);
        r->m_tupletTop = (uint8_t) info->tupletTop;
        r->m_tupletBot = (uint8_t) info->tupletBot;
    }
    // the records do not move from here on: the tuplet pointer stays good
    tuplet->FitToNotes (PlaceOf (ChainOf (*this), lc), lc.engraver->tupletSide);
    return tuplet;
}

// Takes the stream's non-grace items that start in the half-open span from clock to clock +
// length: with 480 and 480, a note at 959 is in and one at 960 is out. Null when the span holds
// none.
CTuplet* CTrkBar::MakeTupletAt (const TLayoutContext& lc, TItemSV sv, int clock, int length, int top, int bot)
{
    std::vector<CBarItem*> items;
    for (CScoreItem* p = nullptr; GetNextNoteRest (p, sv);)
        if (p->GetClock() >= clock && p->GetClock() < clock + length && ! static_cast<CBarItem*> (p)->IsGrace())
            items.push_back (static_cast<CBarItem*> (p));
    if (items.empty())
        return nullptr;
    TTupletInfo info = gTupletInfo;
    info.tupletTop = top;
    info.tupletBot = bot;
    const TRecordChain chain = ChainOf (*this);
    // The collected pointers are used up here, before AddTuplet creates a record and may move the
    // others.
    FillTupletInfo (chain.staff, TrackTypeOf (chain), chain.trkBar, items.data(), (int) items.size(), info);
    return AddTuplet (lc, &info);
}

// Past kMaxHeads the answer is null and note is left as it was. After a success, go on with the
// returned pointer, as the resize may have moved the record.
CRawNote* CTrkBar::AddNoteParts (CRawNote* note, const CHead* heads, int n)
{
    if (note == nullptr || n <= 0)
        return note;
    if (note->m_numParts + n > CRawNote::kMaxHeads)
        return nullptr;
    // Measured before the resize, which changes the length this is computed from.
    const int marks = note->GetNumMarks() > 0 ? note->GetLength() - note->GetMarksOffset() : 0;
    auto* grown = static_cast<CRawNote*> (ResizeItem (note, 16 * n));
    if (grown == nullptr)
        return nullptr;
    uint8_t* headsEnd = grown->Bytes() + grown->GetMarksOffset();
    // The two ranges can overlap, hence memmove: one new head shifts 24 bytes of marks by 16, onto
    // their own last 8.
    if (marks > 0)
        std::memmove (headsEnd + 16 * n, headsEnd, (size_t) marks);
    if (heads != nullptr)
        std::memcpy (headsEnd, heads, (size_t) (16 * n));
    else
        std::memset (headsEnd, 0, (size_t) (16 * n));
    grown->m_numParts = (uint8_t) (grown->m_numParts + n);
    return grown;
}
