/*
 * Creates, draws, edits and stores tie records. MakeNoteTies turns a chord into records, one per
 * visible head. For display, GetEndPoints places the two ends, CalcShape turns them into start,
 * middle and end, and DrawShape and IsInRect work from those three points. The sign of m_height is
 * the side of the arc, which Flip and the middle handle in DragBy can change. In a linked part
 * m_childOffsets are added to the main values, so a part can differ without touching them. Delete
 * also clears the tie flags of the heads, which it finds through the track bar.
 */
#include "items/CTie.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/CBuffer.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "app/XmlHelpers.h"
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

namespace
{
constexpr int kBlackHead = 0xE0A4;

// A part without adjustments of its own is told by this: it is drawn untinted and writes no
// childOffsets attribute.
bool ChildOffsetsSet (const int16_t* v, int n)
{
    return std::any_of (v, v + n, [] (int16_t x) { return x != 0; });
}

// Width of a black notehead at the current staff's size.
int HeadWidthPx (const TItemPlace& at)
{
    // Without an artist the width counts as 0, so CalcShape then starts the arc at the note's
    // anchor instead of behind its head.
    if (at.artist == nullptr || at.staff == nullptr)
        return 0;
    // The music font is set only for the measurement; push and pop give the artist back the font
    // it had.
    at.artist->PushFont();
    at.artist->UseMusicFont (-1, at.staff->GetMusicFontSize (at.score, 0));
    const int w = (int) at.artist->GetGlyphWidthF (kBlackHead);
    at.artist->PopFont();
    return w;
}

// ALL_PARTS stands for head 0 here. Null or anything but a note gives null, which turns
// SetNoteStart and SetNoteEnd into no-ops.
CHead* HeadOf (CRawHead* note, int part)
{
    if (note == nullptr || note->GetStatus() != NOTE_OBJ)
        return nullptr;
    auto* n = static_cast<CRawNote*> (note);
    return n->GetHead (part == ALL_PARTS ? 0 : part);
}
} // namespace

CTie::CTie() : CTieType (kNoInit)
{
    // The base is built with kNoInit, so the fields are cleared here. The clear starts behind the
    // first 8 bytes, which hold the vtable pointer, and has to run before length and status are
    // set.
    std::memset (Bytes() + 8, 0, kLength - 8);
    m_length = kLength;
    m_status = TIE_OBJ;
}

// Writes neither the horizontal offsets nor the part offsets itself, and m_endBar only for a tie
// across the barline, so the record is expected to come in cleared.
void CTie::FillIn (int noteStaff, int headStaff, int clock, int startSlot, int endSlot, int sPos, int voice,
                   bool bCrossBar, bool bAbove, bool bSmall)
{
    SetStatus (TIE_OBJ);
    IBarItem (voice, clock, startSlot);
    SetStaff (noteStaff);
    // Clears bits 2 to 7 and keeps the two lowest bits and the high byte. It comes before the
    // staff setters so that what they store stays.
    m_tieFlags &= (uint16_t) 0xff03;
    SetStartStaff (headStaff);
    SetEndStaff (headStaff);
    m_endSlot = (int16_t) endSlot;
    m_startSPos = m_endSPos = (int16_t) sPos;
    m_style = 0;
    m_penWidth = 0;
    if (bCrossBar)
        m_endBar = 1;
    SetAbove (bAbove);
    // The sign carries the side: a small tie below the head gets 75 * -1 = -75.
    m_height = (int16_t) ((bSmall ? 75 : 100) * (bAbove ? 1 : -1));
    m_startVOffset = 0;
    m_endVOffset = 0;
}

// Works in two passes: the first finds the outermost pitches and the displaced heads among the
// visible ones, the second needs these to choose each tie's side and start.
bool CTie::MakeNoteTies (CNote* note, int endClock, int endSlot, int numVoices, CBuffer& buffer, bool bSelectedOnly)
{
    CTie tie;
    // Both limits lie outside the pitch range, so the first visible head replaces them.
    int highest = -1, lowest = 256, visible = 0, hShift = 0;
    for (int i = 0; i < note->m_numParts; ++i)
    {
        const CHead* h = note->GetHead (i);
        if (h->IsHidden())
            continue;
        ++visible;
        highest = std::max (highest, (int) h->pitch);
        lowest = std::min (lowest, (int) h->pitch);
        // One head displaced to the right moves the start of all ties of the chord, so that they
        // begin in line.
        if (h->GetHOffset() == 1)
            hShift = 100;
    }
    const int index = note->GetNoteIndex();
    // The start offset is shared by all heads. With index 2, two dots and a head displaced to the
    // right it is 100 + 0 + 25 + 100 = 225.
    int startH = hShift + (index <= 1 ? 50 : 0);
    if (note->GetNumDots() > 0)
        startH += 25 + 50 * note->GetNumDots();

    bool allBelow = false, allAbove = false;
    for (int i = 0; i < note->m_numParts; ++i)
    {
        CHead* h = note->GetHead (i);
        // Decided before the selection is cleared on the next line; the other way round no head
        // would count as selected. Hidden heads lose their selection too.
        const bool skip = h->IsHidden() || (bSelectedOnly && ! h->IsSelected());
        if (bSelectedOnly)
            h->SetSelected (false);
        if (skip)
            continue;
        tie.Clear();
        tie.m_flags |= kPartMark;

        // A lone head goes by its voice, or away from the stem when there is one voice. In a chord
        // the highest pitch goes up and the lowest down, and the heads between are decided one by
        // one. Highest is tested first, so heads doubling the top pitch all go up.
        bool above;
        if (visible <= 1)
            above = numVoices > 1 ? (note->GetVoice() == 0 || note->GetVoice() == 4) : ! note->StemIsUp();
        else if (h->pitch == highest)
            above = true;
        else if (h->pitch == lowest)
            above = false;
        else if (allBelow || allAbove)
            above = allAbove;
        else if (h->GetHOffset() < 0)
        {
            // A middle head displaced to the left ties below. If it also has sPos above 0, the
            // middle heads after it follow, whatever their own position.
            above = false;
            if (h->sPos > 0)
                allBelow = true;
        }
        else if (h->GetHOffset() == 0)
            above = h->sPos > 0;
        else
        {
            // The mirror case: a middle head displaced to the right at sPos -2 ties above and
            // takes the later middle heads with it.
            above = true;
            if (h->sPos <= 0)
                allAbove = true;
        }
        // Overrides the choice above, since the ties of a rhythmic note all go away from the stem.
        if (note->IsRhythmic())
            above = ! note->StemIsUp();

        tie.SetStatus (TIE_OBJ);
        tie.IBarItem (note->GetVoice(), note->m_clock, note->m_slot);
        tie.SetStaff (note->GetStaff());
        tie.SetStartStaff (h->GetStaff());
        tie.SetEndStaff (h->GetStaff());
        tie.m_endSlot = (int16_t) endSlot;
        tie.m_startSPos = tie.m_endSPos = h->sPos;
        tie.m_endBar = (int16_t) (endClock == 0 ? 1 : 0);
        tie.m_height = (int16_t) ((index >= 5 ? 75 : 100) * (above ? 1 : -1));
        tie.SetAbove (above);
        tie.m_startHOffset = (int16_t) startH;
        // A head one column to the left (-1) pulls the end back by 100 units; a displacement to
        // the right leaves it at 0.
        tie.m_endHOffset = (int16_t) (h->GetHOffset() < 0 ? 100 * h->GetHOffset() : 0);
        tie.SetPitch (h->pitch);
        // With this flag GetScalePos puts the tie at the staff's slash position instead of the
        // head's sPos.
        tie.SetIsRhythmic (note->IsRhythmic() && (h->GetHeadType() == 2 || h->GetHeadType() == 3));
        if (! buffer.AddScoreItem (&tie))
            return false;
    }
    return true;
}

// ---- geometry
void CTie::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    start = end = TPoint { 0, 0 };
    if (at.bar == nullptr || at.staff == nullptr)
        return;
    CScore* const score = at.bar->m_pScore;
    int endBar = m_endBar, endSlot = m_endSlot;
    // A tie that would run past the last bar ends in its own bar. In a score of 10 bars, bar
    // number 9 with endBar 1 gives 10 >= 10, so the end becomes slot 1023 there.
    if (endBar != 0 && score != nullptr && at.bar->m_number + endBar >= score->GetNumBars())
    {
        endBar = 0;
        endSlot = 1023;
    }
    int h0 = m_startHOffset, v = m_startVOffset, h1 = m_endHOffset;
    // Part offset 3, the end's vertical one, is not read: both ends take the start's vertical
    // offset.
    if (InLinkedPart (score))
    {
        h0 += m_childOffsets[0];
        v += m_childOffsets[1];
        h1 += m_childOffsets[2];
    }
    // The horizontal inset is added at the start and subtracted at the end, so a positive value
    // shortens the tie from both sides. A tie with a negative slot gets no inset.
    const int xOffset = at.engraver != nullptr ? at.engraver->tieXOffset : 0;
    const int yOffsetUnits = at.engraver != nullptr ? at.engraver->tieYOffset : 0;
    if (m_slot >= 0)
    {
        start.x = at.bar->SlotToXOffset (at.staff, m_slot, h0 + xOffset);
        end.x = at.bar->GetSpanX (at.staff, endBar, endSlot, h1 - xOffset, true);
    }
    else
    {
        // A tie arriving from the previous bar: its end slot is its note's, set when the score
        // is read or edited.
        start.x = at.bar->SlotToXOffset (at.staff, m_slot, h0);
        end.x = at.bar->GetSpanX (at.staff, endBar, endSlot, h1, true);
    }
    // The opposite signs make a flipped tie the mirror image: v 10 and inset 4 give 6 above, and
    // after Flip -10 + 4 = -6 below.
    const int yOffset = IsAbove() ? v - yOffsetUnits : v + yOffsetUnits;
    start.y = end.y = at.staff->SPosToY (at.page, GetScalePos (at, false), GetStartStaff(), yOffset);
}

int CTie::CalcShape (const TItemPlace& at, TPoint* pts)
{
    if (at.staff == nullptr)
        return 0;
    // At least 1, because it divides the width below.
    const int space = std::max (1, (int) at.staff->GetSpaceSize (at.score, 0));
    TPoint start, end;
    GetEndPoints (at, start, end);
    int h = m_height;
    if (InLinkedPart (at.bar != nullptr ? at.bar->m_pScore : nullptr) && m_childOffsets[4] != 0)
        h += m_childOffsets[4];
    // Arcs wider than 12 spaces grow with their width. With a space of 8 pixels and a width of
    // 128, extra is 128 * 25 / 64 = 50, so 100 becomes 150 and -100 becomes -150.
    if (end.x - start.x > 12 * space)
    {
        const int extra = MulDiv (end.x - start.x, 25, 8 * space);
        h += h >= 0 ? extra : -extra;
    }
    if (IsRhythmic())
    {
        const int half = space / 2;
        if (m_height > 0)
        {
            start.x += space;
            start.y -= half;
            end.y -= half;
        }
        else
        {
            start.x += half;
            end.x -= half;
        }
    }
    // Has to come before the width is taken, since the arc runs from behind the start head to the
    // end anchor.
    start.x += HeadWidthPx (at);
    int w = end.x - start.x;
    // Ends that touch or cross are pushed apart evenly, so the arc keeps a positive width. For w =
    // -10, o is (4 + 10 - 1) / 2 = 6, each end moves by 7 and w becomes 4.
    if (w <= 3)
    {
        const int o = (std::max (w + 2, 4) - w - 1) / 2;
        start.x -= o + 1;
        end.x += o + 1;
        w += 2 * o + 2;
    }
    const int staff = GetStaff();
    TPoint mid { start.x + w / 2, end.y - at.staff->UnitsToScreen (at.score, h, staff) - at.staff->UnitsToScreen (at.score, 16, staff) };
    // Follows the middle point, which is taken from end.y, so only the ends of an upper arc rise
    // by this pixel.
    if (m_height > 0)
    {
        start.y -= 1;
        end.y -= 1;
    }
    pts[0] = start;
    pts[1] = mid;
    pts[2] = end;
    return 3;
}

void CTie::DrawShape (const TDrawContext& dc, TPoint* pts, int n)
{
    if (n < 3 || dc.artist == nullptr || dc.staff == nullptr)
        return;
    // On screen, a tie adjusted in a linked part is tinted to set it apart; saving the state
    // brings back the colour DrawItem chose.
    const bool tinted = InLinkedPart (dc.score) && ! dc.IsPrinting() && ChildOffsetsSet (m_childOffsets, 5);
    if (tinted)
    {
        dc.artist->SaveState();
        dc.artist->SetColour (juce::Colours::steelblue);
    }
    // A stored thickness of 0 draws at the default; the engraver record is left alone.
    const int units = dc.engraver->tieThickness != 0 ? dc.engraver->tieThickness : 16;
    const float t = dc.staff->PageToPixelsF (dc.score, units, GetStaff());
    int p[6] = { pts[0].x, pts[0].y, pts[1].x, pts[1].y, pts[2].x, pts[2].y };
    dc.artist->DrawArc (p, m_style, t, dc.staff->GetSpaceSize (dc.score, 0));
    if (tinted)
        dc.artist->RestoreState();
}

bool CTie::IsInRect (const TItemPlace& at, const TRect& r)
{
    TPoint pts[kMaxShapePoints];
    if (CalcShape (at, pts) < 3)
        return false;
    // Rebuilds the arc as a cubic curve with its inner control points at the middle's height. For
    // x of 0, 50 and 100, d is 25 and they stand at 25 and 75.
    const int d = (pts[1].x - pts[0].x) / 2;
    const TPoint ctrl[4] = { pts[0], { pts[1].x - d, pts[1].y }, { pts[1].x + d, pts[1].y }, pts[2] };
    TPoint flat[21];
    const int n = BezierToPoints (ctrl, flat, 20);
    for (int i = 0; i < n; ++i)
        if (flat[i].x >= r.x && flat[i].y >= r.y && flat[i].x < r.x + r.w && flat[i].y < r.y + r.h)
            return true;
    return false;
}

// ---- editing
void CTie::Flip (CTrkBar* own)
{
    m_height = (int16_t) -m_height;
    m_startVOffset = (int16_t) -m_startVOffset;
    m_endVOffset = (int16_t) -m_endVOffset;
    // The drawn height in a part is the sum of both values, so both change sign: 100 and -30 draw
    // 70, then -100 and 30 draw -70.
    if (InLinkedPart (own != nullptr ? own->m_pScore : nullptr))
        m_childOffsets[4] = (int16_t) -m_childOffsets[4];
    if (own != nullptr)
    {
        int part = 0;
        if (CRawNote* n = own->FindTieNote (this, &part, true); n != nullptr && n->GetStatus() == NOTE_OBJ)
            static_cast<CNote*> (n)->AlignTies (*own, false);
    }
}

// The names cross over: SetNoteStart clears tieIn at the note where the tie ends, SetNoteEnd
// clears tieOut where it starts. FindTieNote fills in which head is meant. Without a track bar the
// heads keep their flags.
void CTie::Delete (CTrkBar* own)
{
    if (own != nullptr)
    {
        int part = 0;
        if (CRawNote* n = own->FindTieNote (this, &part, false))
            SetNoteStart (n, false, part);
        if (CRawNote* n = own->FindTieNote (this, &part, true))
            SetNoteEnd (n, false, part);
    }
    m_flags |= kDeleted;
}

void CTie::SetNoteStart (CRawHead* note, bool on, int part)
{
    if (CHead* h = HeadOf (note, part))
        h->Set (CHead::kTieIn, on);
}

void CTie::SetNoteEnd (CRawHead* note, bool on, int part)
{
    if (CHead* h = HeadOf (note, part))
        h->Set (CHead::kTieOut, on);
}

// Anything but a tie as source resets the offsets, so the part shows the main score's shape.
void CTie::CopyLinkedData (const CBarItem* other)
{
    if (other != nullptr && other->IsTie())
        std::memcpy (m_childOffsets, static_cast<const CTie*> (other)->m_childOffsets, sizeof m_childOffsets);
    else
        std::memset (m_childOffsets, 0, sizeof m_childOffsets);
}

// The part's side is taken without re-aligning the start note's ties, whatever at names.
void CTie::SyncDirection (const TItemPlace&)
{
    const int adj = m_childOffsets[4];
    if ((adj < 0 && m_height > 0) || (adj > 0 && m_height < 0))
    {
        // Flip without a track bar cannot tell that this is a part and leaves the offset alone, so
        // it is negated here.
        m_childOffsets[4] = (int16_t) -adj;
        Flip (nullptr);
    }
}

void CTie::DragBy (TDragInfo& drag)
{
    // The references choose where the drag is stored: in a part only its own offsets change, and
    // the main score's tie stays as it is.
    const bool part = InLinkedPart (drag.score);
    int16_t& sh = part ? m_childOffsets[0] : m_startHOffset;
    int16_t& sv = part ? m_childOffsets[1] : m_startVOffset;
    int16_t& eh = part ? m_childOffsets[2] : m_endHOffset;
    int16_t& ht = part ? m_childOffsets[4] : m_height;
    if (drag.option)
    {
        sh = (int16_t) (sh + drag.dx);
        sv = (int16_t) (sv + drag.dy);
        eh = (int16_t) (eh + drag.dx);
    }
    else
        switch (drag.hit.kind)
        {
            case 0:
                sh = (int16_t) (sh + drag.dx);
                sv = (int16_t) (sv + drag.dy);
                break;
            // Height counts upwards, so dy is subtracted: -20 turns 100 into 120. Dragged past
            // zero, the height changes sign and the arc changes sides.
            case 1: ht = (int16_t) (ht - drag.dy); break;
            case 2:
                eh = (int16_t) (eh + drag.dx);
                sv = (int16_t) (sv + drag.dy);
                break;
            default: break;
        }
    // A tie is level, so the end's vertical offset copies the start's, whichever handle was
    // dragged.
    m_endVOffset = m_startVOffset;
    m_childOffsets[3] = m_childOffsets[1];
}

// ---- files
void CTie::WriteXML (juce::XmlElement& e) const
{
    CTieType::WriteXML (e);
    e.setAttribute ("height", m_height);
    if (ChildOffsetsSet (m_childOffsets, 5))
        SetXmlShortArray (e, "childOffsets", m_childOffsets, 5);
}

void CTie::ReadXML (const juce::XmlElement& e)
{
    CTieType::ReadXML (e);
    // A missing height reads as 0, which IsAbove takes as above.
    m_height = (int16_t) e.getIntAttribute ("height", 0);
    GetXmlShortArray (e, "childOffsets", m_childOffsets, 5);
    SetLength (kLength);
}

void CTie::ConvertOld()
{
    CTieType::ConvertOld();
    // Older ties end after the height: part offsets came later.
    if (GetLength() < kBlockEnd + 2)
        ThrowOnError (kErrCorrupted);
    // The length check has made sure that the two height bytes belong to the record; the part
    // offsets behind them start at zero.
    Swap16Units (m_height);
    std::memset (m_childOffsets, 0, sizeof m_childOffsets);
}

void CTie::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    // Raised to the full size so that the part offsets cleared in ConvertOld count as part of the
    // record.
    SetLength (kLength);
}
