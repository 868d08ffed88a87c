/*
 * Handles notes as a row of 16-byte heads followed by the marks: selection, times and positions
 * over a chord, stems, creation, deletion, XML and older files. The head count drives the loops
 * and, with the marks' length, the extent of the record, so it must be right before heads or marks
 * are touched. Stem direction and stem adjustment share one byte, and their setters must not
 * disturb each other. Head order, stem direction and flags depend on one another, which is why
 * changes to heads or stems end in RedoHeads. New notes come in through IBarItemAt, stored ones
 * through ReadXML or ConvertOld.
 */
#include "items/CRawNote.h"
#include "items/CNote.h"
#include "score/TInsertRecord.h"
#include "score/TRecordChain.h"
#include "formats/CChunkFile.h"
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "score/ScoreGlobals.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrackExpressions.h"
#include "score/CTrkBar.h"
#include <cstring>
#include <algorithm>

namespace
{
// The types from 18 to 31 are a gap between the two valid ranges; ReadXML replaces such values
// with 0.
bool IsKnownHeadType (int t) { return (t >= 0 && t <= 17) || (t >= 32 && t <= 58); }

// A false flag is left out of the element, and ReadXML takes a missing one as false, so both sides
// must keep the same default.
void Flag (juce::XmlElement& e, const char* name, bool b)
{
    if (b)
        e.setAttribute (name, 1);
}

// As with Flag, a missing number is read back as 0. Values whose default is not 0 must not be
// written this way.
void NonZero (juce::XmlElement& e, const char* name, int v)
{
    if (v != 0)
        e.setAttribute (name, v);
}
} // namespace

// ---- selection
void CRawNote::SelectPart (int part)
{
    // An index outside the chord leaves even the item's own selection untouched.
    if (part != ALL_PARTS && (part < 0 || part >= m_numParts))
        return;
    CBarItem::SelectPart (part);
    for (int i = 0; i < m_numParts; ++i)
        if (part == ALL_PARTS || i == part)
            GetHead (i)->SetSelected (true);
}

// The item stays selected as long as one head is. With heads 0 and 2 selected, taking away 0 keeps
// the item selected, and taking away 2 as well clears it.
void CRawNote::DeSelectPart (int part)
{
    bool any = false;
    for (int i = 0; i < m_numParts; ++i)
    {
        CHead* h = GetHead (i);
        if (part == ALL_PARTS || i == part)
            h->SetSelected (false);
        any = any || h->IsSelected();
    }
    SetSelected (any);
}

// Asks the heads alone and ignores the item's own flag, unlike IsPartSelected, which needs both.
bool CRawNote::HasSelection() const
{
    for (int i = 0; i < m_numParts; ++i)
        if (GetHead (i)->IsSelected())
            return true;
    return false;
}

bool CRawNote::IsPartSelected (int part) const
{
    if (part == ALL_PARTS)
        return IsSelected();
    const CHead* h = GetHead (part);
    return IsSelected() && h != nullptr && h->IsSelected();
}

// ---- per-head values
int CRawNote::GetPartClock (int part) const
{
    if (part != ALL_PARTS)
        return GetHeadClock (part);
    if (m_numParts == 0)
        return GetClock();
    // The mean of the heads' start clocks, cut to a whole clock: at clock 100, offsets 0 and 5
    // give 205 / 2 = 102.
    int sum = 0;
    for (int i = 0; i < m_numParts; ++i)
        sum += GetClock() + GetHead (i)->offsetTime;
    return sum / m_numParts;
}

// A head ends at the item's clock plus its offset plus its length. For the whole chord this is the
// mean of those ends, not the latest one, and a head that does not exist answers the item's clock.
int CRawNote::GetPartEndClock (int part) const
{
    if (part != ALL_PARTS)
    {
        const CHead* h = GetHead (part);
        return h != nullptr ? GetClock() + h->offsetTime + h->clocks : GetClock();
    }
    if (m_numParts == 0)
        return GetClock();
    int sum = 0;
    for (int i = 0; i < m_numParts; ++i)
        sum += GetClock() + GetHead (i)->offsetTime + GetHead (i)->clocks;
    return sum / m_numParts;
}

int CRawNote::GetPartDuration (int part) const
{
    if (part != ALL_PARTS)
    {
        const CHead* h = GetHead (part);
        return h != nullptr ? h->clocks : 0;
    }
    if (m_numParts == 0)
        return 0;
    // The mean sounding length: heads of 480 and 240 clocks give 360.
    int sum = 0;
    for (int i = 0; i < m_numParts; ++i)
        sum += GetHead (i)->clocks;
    return sum / m_numParts;
}

int CRawNote::GetHeadClock (int part) const
{
    const CHead* h = GetHead (part);
    return GetClock() + (h != nullptr ? h->offsetTime : 0);
}

int CRawNote::GetScalePos (const CStaff* staff, int part) const
{
    // On a staff, a rhythmic note stands on the slash line whichever part is asked for. With no
    // staff the stored head positions count.
    if (IsRhythmic() && staff != nullptr)
        return staff->m_slashSPos;
    if (part != ALL_PARTS)
    {
        const CHead* h = GetHead (part);
        return h != nullptr ? h->sPos : 0;
    }
    if (m_numParts == 0)
        return 0;
    // The division cuts towards zero, so heads at -3 and 2 give -1 / 2 = 0.
    int sum = 0;
    for (int i = 0; i < m_numParts; ++i)
        sum += GetHead (i)->sPos;
    return sum / m_numParts;
}

int CRawNote::GetSPos (const CStaff* staff, int trackType) const
{
    // Head 0 stands for the note in the ordinary case; GetStemHeight measures the stem from this
    // position.
    const CHead* h = GetHead (0);
    if (h == nullptr)
        return 0;
    if (IsRhythmic() && staff != nullptr)
    {
        // The slash line, moved to the outermost ordinary head on the stem's side.
        int pos = staff->m_slashSPos;
        for (int i = 0; i < m_numParts; ++i)
        {
            const CHead* k = GetHead (i);
            const int t = k->GetHeadType();
            // Types 2 and 3 are the slash heads IBarItemAt sets; they lie on the slash line and
            // must not move the result. With the line at 0 and the stem up, an ordinary head at -4
            // gives -4.
            if (t == 2 || t == 3)
                continue;
            pos = StemIsUp() ? std::min (pos, (int) k->sPos) : std::max (pos, (int) k->sPos);
        }
        return pos;
    }
    // A percussion chord does not rely on head 0: it answers its lowest head when the stem is up
    // and its highest when it is down.
    if (trackType == CTrack::kPercussion && m_numParts > 1)
    {
        int pos = h->sPos;
        for (int i = 1; i < m_numParts; ++i)
            pos = StemIsUp() ? std::min (pos, (int) GetHead (i)->sPos) : std::max (pos, (int) GetHead (i)->sPos);
        return pos;
    }
    return h->sPos;
}

int CRawNote::GetOuterPos (const CStaff* staff, int trackType, CTrkBar*, bool bAbove, bool)
{
    // A position is 50 hundredths of a space, and half a space more reaches the edge of the head.
    // Position 2 gives 150 above and 50 below.
    return GetSPos (staff, trackType) * 50 + (bAbove ? 50 : -50);
}

int CRawNote::GetTopSPos()
{
    // With no heads this start value is returned, as is its opposite in GetBottomSPos, so callers
    // need at least one head for a usable answer.
    int top = -32767;
    for (int i = 0; i < m_numParts; ++i)
        top = std::max (top, (int) GetHead (i)->sPos);
    return top;
}

int CRawNote::GetBottomSPos()
{
    int bottom = 32767;
    for (int i = 0; i < m_numParts; ++i)
        bottom = std::min (bottom, (int) GetHead (i)->sPos);
    return bottom;
}

bool CRawNote::HasTie (bool bOut, int part) const
{
    const uint32_t bit = bOut ? CHead::kTieOut : CHead::kTieIn;
    for (int i = 0; i < m_numParts; ++i)
        if ((part == ALL_PARTS || part == i) && GetHead (i)->Has (bit))
            return true;
    return false;
}

bool CRawNote::IsShiftRight() const
{
    // The shift is either stored or follows from the layout: head 0 moved one place right under a
    // downward stem.
    if ((m_shapeByte & kShiftRight) != 0)
        return true;
    const CHead* h = GetHead (0);
    return h != nullptr && h->GetHOffset() == 1 && ! StemIsUp();
}

bool CRawNote::IsCrossStaff() const
{
    for (int i = 0; i < m_numParts; ++i)
        if (GetHead (i)->GetStaff() != 0)
            return true;
    return false;
}

// Every head goes along, so a chord spread over two staves comes together on one.
void CRawNote::SetStaff (int staff)
{
    CBarItem::SetStaff (staff);
    for (int i = 0; i < m_numParts; ++i)
        GetHead (i)->SetStaff (staff);
}

// Answers -1 when all heads are hidden or there are none; the deleting methods take that as the
// sign that the note is gone.
int CRawNote::GetLastVisibleHead() const
{
    for (int i = m_numParts - 1; i >= 0; --i)
        if (! GetHead (i)->IsHidden())
            return i;
    return -1;
}

int CRawNote::GetAccidentalWidth (const TEngraverSettings& engraver, int part) const
{
    const CHead* h = GetHead (part);
    if (h == nullptr || ! h->ShowsAccidental())
        return 0;
    // With accOffset 2 and accidental 1 this is 8 + 112.5, cut to 120. A courtesy accidental makes
    // it 270 before the engraver's distance is added.
    int w = (int) (h->accOffset * 4 + (h->GetAccidental() == 1 ? 112.5 : 95.0));
    if (h->Has (CHead::kCourtesy))
        w += 150;
    // Added before the scaling, so a grace note's distance shrinks with its accidental.
    w += engraver.accToNote;
    if (IsGrace() && GetScalePct() != 0)
        w = MulDiv (w, GetScalePct(), 100);
    return w;
}

// ---- stems
int CRawNote::GetStemHeight (const CStaff* staff, int trackType, bool bStored)
{
    // Reading the byte as signed brings back negative values: -3 is stored as 0xFA above the
    // direction bit, which is -6, and shifting gives -3.
    const int adjust = ((int8_t) m_stemByte) >> 1;
    if (bStored)
        return adjust;
    const int index = GetNoteIndex();
    if (index <= 1)
        return 0;
    int len;
    if (IsRhythmic())
    {
        len = 14;
    }
    else
    {
        // The stem spans from head 0 to the last visible head and then goes on by 14 quarter
        // spaces. A position is two quarter spaces: with the stem up, heads at -4 and 0 give 2 * 4
        // + 14 = 22.
        const int last = GetLastVisibleHead();
        // not rhythmic: the staff's slash line plays no part
        int e = last >= 0 ? GetHead (last)->sPos : GetSPos (nullptr, trackType);
        const int b = GetSPos (nullptr, trackType);
        const bool grace = IsGrace();
        bool toMiddle = false;
        if (StemIsUp())
        {
            // Notes far below the staff get a stem that reaches the middle line. A single head at
            // -10 counts as ending at -7, so the length is 2 * 3 + 14 = 20 quarter spaces, which
            // is 10 positions, up to 0. Grace notes keep their short stem.
            if (e < -7 && ! grace)
                e = -7, toMiddle = true;
            len = 2 * (e - b) + 14;
            if (e >= 1 && ! grace)
                --len;
        }
        else
        {
            // The mirror case: a head at 10 with the stem down also gets 20 quarter spaces and
            // ends at 0.
            if (e >= 8 && ! grace)
                e = 7, toMiddle = true;
            len = 2 * (b - e) + 14;
            if (e < 0 && ! grace)
                --len;
        }
        // From index 6 on there are three or more flags, which need a longer stem: index 6 adds 3,
        // 7 adds 6 and 8 adds 9. Stems already drawn out to the middle line are left alone.
        if (! toMiddle && index >= 6 && ! grace)
            len += 3 * index - 15;
        // a chord across two staves: the stem spans the gap between them
        if (staff != nullptr && last >= 0 && GetHead (0)->GetStaff() != GetHead (m_numParts - 1)->GetStaff())
            len += 4 * staff->GetSpacesBetween (GetHead (0)->GetStaff(), GetHead (last)->GetStaff());
    }
    const int scale = GetScalePct();
    if (scale != 0)
    {
        // A reduced ordinary note loses one fixed space instead of shrinking in proportion: 14
        // becomes 10 at any scale under 100. Grace notes and enlarged notes scale fully.
        if (scale >= 100 || IsGrace())
            len = MulDiv (len, scale, 100);
        else
            len -= 4;
    }
    // The user's adjustment is added last, so neither the scale nor the limits above change it.
    return len + adjust;
}

// Keeps bit 0, the stem's direction. Seven bits are left for the height, so values outside -64 to
// 63 wrap round; ReadXML limits them first.
void CRawNote::SetStemHeight (int h) { m_stemByte = (uint8_t) ((m_stemByte & 1) | ((h & 0x7f) << 1)); }

void CRawNote::SetStemDir (const TRecordChain& chain, int dir, bool bFixTies)
{
    if (IsRhythmic())
        return;
    const CTrack* track = chain.track;
    // Direction 3 asks for the track's default for this voice. Where other voices share the bar
    // the stem stays as it is, and without a track the value becomes 0, which lets the position
    // decide.
    if (dir == 3)
    {
        if (chain.trkBar != nullptr && chain.trkBar->HasOtherVoices (GetItemSV()))
            return;
        dir = track != nullptr ? track->GetStemDir (GetVoice()) : 0;
    }
    // Must be read before the direction is set, because the ties need to know whether the stem
    // really turned.
    const bool wasUp = StemIsUp();
    SetStemDirection (dir, track != nullptr ? track->m_trackType : 0);
    // the ties leaving a notated note turn with it; only in the track bar that holds it
    if (bFixTies && GetStatus() == NOTE_OBJ && chain.trkBar != nullptr && chain.trkBar->GetItems() != nullptr
        && chain.trkBar->GetItems()->Holds (this))
        static_cast<CNote*> (this)->FixTiesAfterStem (*chain.trkBar, track, wasUp != StemIsUp());
}

void CRawNote::SetStemDirection (int dir, int trackType)
{
    if (IsRhythmic())
        return;
    bool up;
    // Grace notes point up even when down is asked for. With no request, a single head below the
    // middle line gets an upward stem. In a chord the head farthest from the middle decides: -5
    // and 3 give up, while equal distances give down.
    if (dir == 1 || IsGrace())
        up = true;
    else if (dir == 2)
        up = false;
    else if (trackType == 3)
        up = GetSPos (nullptr, trackType) >= 0;
    else if (m_numParts <= 1)
        up = GetSPos (nullptr, trackType) < 0;
    else
        up = std::abs (GetBottomSPos()) > std::abs (GetTopSPos());
    SetStemUp (up);
    // The heads' arrangement depends on the stem's side, so it is redone even if the direction
    // came out the same.
    RedoHeads();
}

void CRawNote::SetHeadType (int part, int headType, int trackType)
{
    CHead* h = GetHead (part);
    if (h == nullptr)
        return;
    // Type 1 only hides the head: its type bits and the note's flags stay, so the former type is
    // still stored.
    if (headType == 1)
    {
        h->Set (CHead::kHidden, true);
        return;
    }
    // Both flags describe the whole note and are worked out anew from the heads after the change.
    // Tablature goes by head 0 alone, while a single head of type 2 makes the note rhythmic.
    SetValueFlag (kRhythmic, false);
    m_shapeByte &= (uint8_t) ~kIsTablature;
    h->SetHeadTypeBits (headType);
    h->Set (CHead::kHidden, false);
    const int t0 = GetHead (0)->GetHeadType();
    if (t0 >= 32 && t0 <= 58)
        m_shapeByte |= kIsTablature;
    // In a track of type 3 a head of type 2 does not make the note rhythmic.
    if (trackType != 3)
    {
        for (int i = 0; i < m_numParts; ++i)
            if (GetHead (i)->GetHeadType() == 2)
                SetValueFlag (kRhythmic, true);
        // Set directly, because SetStemDir and SetStemDirection ignore rhythmic notes.
        if (IsRhythmic())
            SetStemUp (false);
    }
}

// Builds a note with one head in a record whose former contents cannot be relied on. Fields are
// therefore cleared before their bits are set, and the steps that read head, flags or track come
// after those have been filled in.
void CRawNote::IBarItemAt (const TRecordChain& chain, const TInsertRecord& rec)
{
    IBarItem (rec.voice, (int) rec.clock, rec.slot);
    // The base class's version on purpose: CRawNote::SetStaff would walk over heads whose count is
    // not set yet.
    CBarItem::SetStaff (rec.staff);
    SetStatus (RAWNOTE_OBJ);
    // The length of a record with one head and no marks.
    SetLength (44);
    m_numParts = 1;
    CHead* h = GetHead (0);
    std::memset ((void*) h, 0, sizeof (CHead));
    h->sPos = (int8_t) rec.sPos;
    h->pitch = (uint8_t) juce::jlimit (0, 127, rec.pitch);
    h->SetAccidental (juce::jlimit (0, 5, rec.accidental));
    h->SetStaff (rec.staff);
    m_stemByte = 0;
    // Only these two bits survive from what the record held; the other shape bits start cleared.
    m_shapeByte &= (uint8_t) (kHideSlash | kWasRecorded);
    m_linkByte = 0;
    // This also sets the number of marks to 0, which the length above counts on.
    m_valueByte = 0;
    SetNoteIndex (juce::jlimit (0, 8, rec.value));
    m_valueFlags = 0;
    SetNumDots (rec.dots);
    SetValueFlag (kGrace, rec.bGrace);
    const CTrack* track = chain.track;
    const int trackType = track != nullptr ? track->m_trackType : 0;
    if (rec.bSlash || rec.bChordSlash)
    {
        SetHeadType (0, rec.bSlash ? 2 : 3, trackType);
        if (rec.bChordSlash)
            m_shapeByte |= kHideStem;
        // SetHeadType makes the note rhythmic only for type 2, and not in every track, so the flag
        // is set here for both kinds of slash.
        SetValueFlag (kRhythmic, true);
    }
    else if (track != nullptr)
    {
        int type;
        if (trackType == 4)
        {
            m_shapeByte |= kHideStem;
            // In a track of type 4 the pitch comes from the string at the staff position and
            // replaces the one in the insert record.
            const int string = track->GetStringForSPos (rec.sPos);
            h->pitch = (uint8_t) juce::jlimit (0, 127, track->GetStringPitch (string));
            type = track->GetHeadForPitch (h->pitch, rec.voice, string);
        }
        else
        {
            type = track->GetHeadForPitch (h->pitch, rec.voice, 0);
        }
        if (type == 1)
            h->Set (CHead::kHidden, true);
        else
            SetHeadType (0, type, trackType);
    }
    h = GetHead (0);
    // Even positions are staff lines. A dot there is moved by one to stand in a space: position 2
    // gives 1, position 3 gives 0. It follows SetHeadType because a rhythmic note answers with the
    // slash line.
    h->SetDotVOffset (GetNumDots() > 0 && (GetSPos (chain.staff, trackType) % 2) == 0 ? 1 : 0);
    m_tupletTop = (uint8_t) rec.tupletTop;
    m_tupletBot = (uint8_t) rec.tupletBot;
    h->onVelocity = (uint8_t) juce::jlimit (0, 127, rec.onVelocity);
    h->offVelocity = (uint8_t) juce::jlimit (0, 127, rec.offVelocity);
    h->clocks = (uint16_t) juce::jlimit (0, 65535, rec.headClocks);
    // Comes last because the choice reads the head's position and the grace and rhythmic flags.
    // The head has no tie bits yet, so no ties need fixing.
    SetStemDir (chain, rec.stemDir, false);
    SetStemHeight (0);
}

// ---- heads
void CRawNote::DeletePart (CTrkBar* trkBar, int part)
{
    (void) trkBar;
    CHead* h = GetHead (part);
    if (h == nullptr)
        return;
    h->SetSelected (false);
    // The last head stays in the record and the note is marked deleted instead, so head 0 can
    // still be read until the bar is packed.
    if (m_numParts <= 1)
    {
        m_flags |= kDeleted;
        return;
    }
    // Heads after it and the marks move down; the length stays until the bar is packed.
    const int at = kFixedLength + 16 * part;
    // Taken before the count drops, since the marks' offset depends on it. Removing head 1 of
    // three with 20 bytes of marks moves 16 + 20 = 36 bytes down.
    const int end = GetMarksOffset() + GetMarksLength();
    std::memmove (Bytes() + at, Bytes() + at + 16, (size_t) (end - at - 16));
    // Clears the 16 bytes that are now free at the end, so no copy of the old tail is left inside
    // the record's unchanged length.
    std::memset (Bytes() + end - 16, 0, 16);
    --m_numParts;
    // Hidden heads alone do not keep a note alive.
    if (GetLastVisibleHead() < 0)
        m_flags |= kDeleted;
    else
        RedoHeads();
}

// Removes the selected heads. It ends because each round either takes away a selected head or
// marks the note deleted.
void CRawNote::Erase (CTrkBar* trkBar)
{
    // a deletion re-sorts the heads: look again from the first after each one
    for (bool again = true; again && ! IsDeleted();)
    {
        again = false;
        for (int i = 0; i < m_numParts && ! again; ++i)
            if (GetHead (i)->IsSelected())
            {
                DeletePart (trkBar, i);
                again = true;
            }
    }
    // Runs even when nothing was selected, so a note with only hidden heads is marked deleted here
    // too.
    if (GetLastVisibleHead() < 0)
        m_flags |= kDeleted;
}

void CRawNote::Delete (CTrkBar* trkBar)
{
    // Going from the end keeps the index valid, as the count drops by one each time until a single
    // head is left.
    for (int i = m_numParts - 1; i >= 0; --i)
        DeletePart (trkBar, i);
    m_flags |= kDeleted;
}

void CRawNote::RemapChannels (const CTrack& track)
{
    for (int i = 0; i < m_numParts; ++i)
    {
        CHead* h = GetHead (i);
        // Stored channels count from 1 and 0 means none, while the track's table counts from 0.
        // Channel 3 looks up entry 2 and stores the answer plus 1. The result replaces the old
        // value, so a second call would map it again if it is still within 1 to 8.
        if (h != nullptr && h->channel != 0 && h->channel <= 8)
            h->channel = (uint8_t) (GetTrackChannel (track, h->channel - 1) + 1);
    }
    for (int i = 0; i < GetNumMarks(); ++i)
        if (TMark* m = GetMark (i); m != nullptr && m->playback.channelNumber > 0 && m->playback.channelNumber <= 8)
            m->playback.channelNumber = (int8_t) (GetTrackChannel (track, m->playback.channelNumber - 1) + 1);
}

// ---- XML
void CRawNote::WriteXML (juce::XmlElement& e) const
{
    // The base class writes the value, dots and tuplet first; the marks are left to WriteMarks at
    // the end, after the heads.
    CRawHead::WriteXML (e);
    Flag (e, "stemUp", StemIsUp());
    NonZero (e, "stemHeight", ((int8_t) m_stemByte) >> 1);
    Flag (e, "hideStem", (m_shapeByte & kHideStem) != 0);
    Flag (e, "shiftRight", IsShiftRight());
    Flag (e, "stemExtra", (m_shapeByte & kStemExtraMask) != 0);
    Flag (e, "wasRecorded", WasRecorded());
    Flag (e, "isTablature", IsTablature());
    Flag (e, "startSlur", HasStartSlur());
    Flag (e, "endSlur", HasEndSlur());
    Flag (e, "startBend", HasStartBend());
    Flag (e, "endBend", HasEndBend());
    Flag (e, "hideSlash", (m_shapeByte & kHideSlash) != 0);

    auto* parts = e.createNewChildElement ("Parts");
    // Heads go out in record order, and ReadXML gives them back the same indexes.
    for (int i = 0; i < m_numParts; ++i)
    {
        const CHead* h = GetHead (i);
        auto* x = parts->createNewChildElement ("Head");
        Flag (*x, "hidden", h->IsHidden());
        NonZero (*x, "headType", h->GetHeadType());
        Flag (*x, "glissIn", h->Has (CHead::kGlissIn));
        Flag (*x, "glissOut", h->Has (CHead::kGlissOut));
        Flag (*x, "slideIn", h->Has (CHead::kSlideIn));
        Flag (*x, "slideOut", h->Has (CHead::kSlideOut));
        Flag (*x, "tieIn", h->Has (CHead::kTieIn));
        Flag (*x, "tieOut", h->Has (CHead::kTieOut));
        NonZero (*x, "hOffset", h->GetHOffset());
        Flag (*x, "oppositeSide", h->Has (CHead::kOppositeSide));
        Flag (*x, "hasParen", h->Has (CHead::kParen));
        NonZero (*x, "staff", h->GetStaff());
        // Dots are placed only for a note that has them.
        NonZero (*x, "dotVOffset", GetNumDots() != 0 ? h->GetDotVOffset() : 0);
        // These three mean something only beside an accidental, so a head without one leaves them
        // out.
        if (h->GetAccidental() != 0)
        {
            Flag (*x, "showAcc", h->Has (CHead::kShowAcc));
            Flag (*x, "lockAcc", h->Has (CHead::kLockAcc));
            NonZero (*x, "accOffset", h->accOffset);
        }
        Flag (*x, "courtesy", h->Has (CHead::kCourtesy));
        NonZero (*x, "accidental", h->GetAccidental());
        x->setAttribute ("sPos", h->sPos);
        NonZero (*x, "scalePct", h->scalePct);
        x->setAttribute ("pitch", h->pitch);
        x->setAttribute ("onVelocity", h->onVelocity);
        x->setAttribute ("offVelocity", h->offVelocity);
        NonZero (*x, "channel", h->channel);
        x->setAttribute ("clocks", h->clocks);
        NonZero (*x, "offsetTime", h->offsetTime);
    }
    WriteMarks (e);
}

void CRawNote::ReadXML (const juce::XmlElement& e)
{
    CRawHead::ReadXML (e);
    // The setters change only their own bits, so each byte is cleared first or old contents would
    // show through.
    m_stemByte = 0;
    SetStemUp (e.getBoolAttribute ("stemUp", false));
    SetStemHeight (juce::jlimit (-64, 63, e.getIntAttribute ("stemHeight", 0)));
    m_shapeByte = 0;
    auto shape = [this, &e] (const char* name, uint8_t bit) {
        if (e.getBoolAttribute (name, false))
            m_shapeByte |= bit;
    };
    shape ("hideSlash", kHideSlash);
    shape ("hideStem", kHideStem);
    shape ("shiftRight", kShiftRight);
    shape ("stemExtra", 0x08);
    shape ("wasRecorded", kWasRecorded);
    shape ("isTablature", kIsTablature);
    m_linkByte = 0;
    SetStartSlur (e.getBoolAttribute ("startSlur", false));
    SetEndSlur (e.getBoolAttribute ("endSlur", false));
    SetStartBend (e.getBoolAttribute ("startBend", false));
    SetEndBend (e.getBoolAttribute ("endBend", false));

    // Both counts are 0 until the children have been checked, so an early exit leaves no heads or
    // marks claimed that were never read.
    m_numParts = 0;
    SetNumMarks (0);
    const auto* parts = e.getChildByName ("Parts");
    int count = 0;
    if (parts != nullptr)
        for (const auto* x : parts->getChildWithTagNameIterator ("Head"))
            ++count, (void) x;
    // Counted before anything is written: the record has room for 255 heads only.
    if (count > kMaxHeads)
        ThrowOnError (kErrCorrupted);
    // A note without heads cannot be shown or played, so it is kept as an empty record marked
    // deleted.
    if (count == 0)
    {
        m_flags |= kDeleted;
        SetLength (kFixedLength);
        return;
    }
    // Set before the loop, because the heads are reached through GetHead.
    m_numParts = (uint8_t) count;
    int i = 0;
    for (const auto* x : parts->getChildWithTagNameIterator ("Head"))
    {
        CHead* h = GetHead (i++);
        std::memset ((void*) h, 0, sizeof (CHead));
        auto bit = [h, x] (const char* name, uint32_t b) { h->Set (b, x->getBoolAttribute (name, false)); };
        bit ("hidden", CHead::kHidden);
        bit ("glissIn", CHead::kGlissIn);
        bit ("glissOut", CHead::kGlissOut);
        bit ("slideIn", CHead::kSlideIn);
        bit ("slideOut", CHead::kSlideOut);
        bit ("tieIn", CHead::kTieIn);
        bit ("tieOut", CHead::kTieOut);
        bit ("oppositeSide", CHead::kOppositeSide);
        bit ("hasParen", CHead::kParen);
        bit ("showAcc", CHead::kShowAcc);
        bit ("lockAcc", CHead::kLockAcc);
        bit ("courtesy", CHead::kCourtesy);
        // Values that pick table entries or staves are range-checked; unknown ones fall back.
        const int type = x->getIntAttribute ("headType", 0);
        h->SetHeadTypeBits (IsKnownHeadType (type) ? type : 0);
        h->SetHOffset (juce::jlimit (-1, 1, x->getIntAttribute ("hOffset", 0)));
        const int staff = x->getIntAttribute ("staff", 0);
        h->SetStaff (staff >= 0 && staff <= 2 ? staff : 0);
        h->SetDotVOffset (juce::jlimit (-1, 1, x->getIntAttribute ("dotVOffset", 0)));
        const int acc = x->getIntAttribute ("accidental", 0);
        // An unknown accidental becomes none instead of the nearest valid one, whereas plain
        // amounts such as pitch and velocity are limited to their range.
        h->SetAccidental (acc >= 0 && acc <= 5 ? acc : 0);
        h->accOffset = (uint8_t) juce::jlimit (0, 255, x->getIntAttribute ("accOffset", 0));
        h->sPos = (int8_t) juce::jlimit (-128, 127, x->getIntAttribute ("sPos", 0));
        h->scalePct = (uint8_t) juce::jlimit (0, 255, x->getIntAttribute ("scalePct", 0));
        h->pitch = (uint8_t) juce::jlimit (0, 127, x->getIntAttribute ("pitch", 0));
        h->onVelocity = (uint8_t) juce::jlimit (0, 127, x->getIntAttribute ("onVelocity", 0));
        h->offVelocity = (uint8_t) juce::jlimit (0, 127, x->getIntAttribute ("offVelocity", 0));
        // An attribute named divisi, when present, goes before channel and fills the same field.
        const int channel = x->hasAttribute ("divisi") ? x->getIntAttribute ("divisi") : x->getIntAttribute ("channel", 0);
        h->channel = (uint8_t) juce::jlimit (0, 255, channel);
        h->clocks = (uint16_t) juce::jlimit (0, 65535, x->getIntAttribute ("clocks", 0));
        h->offsetTime = (int16_t) juce::jlimit (-32768, 32767, x->getIntAttribute ("offsetTime", 0));
    }
    // The marks lie behind the heads, so they can be read only once the head count is final. The
    // length follows from both and is set last.
    ReadMarks (e);
    SetLength (CalcLength());
}

// ---- older files
bool CRawNote::TakeOldShiftRight()
{
    // Answers for a stored shift and for one that follows from the layout, but only the stored bit
    // can be cleared.
    const bool b = IsShiftRight();
    m_shapeByte &= (uint8_t) ~kShiftRight;
    return b;
}

int CRawNote::TakeOldTrillBits()
{
    // The count sits in the top three bits: 0x65 gives 3 and leaves 0x05. Only a notated note is
    // cleared; a raw note keeps the bits.
    const int n = (m_linkByte >> 5) & 7;
    if (IsNote())
        m_linkByte &= 0x1f;
    return n;
}

void CRawNote::ConvertOld()
{
    // The order matters: header first, then a head count that fits the record, then the heads, and
    // the marks last because their place depends on that count.
    ConvertOldHead();
    // The head count comes from the file: never more heads than the record holds.
    const int room = (GetLength() - kFixedLength) / 16;
    if (m_numParts > room)
        m_numParts = (uint8_t) std::max (0, room);
    if (gMacFile)
    {
        // These bytes are sets of bits, which Mac files hold in the opposite order. The head count
        // is a plain number and needs no such turn.
        m_stemByte = ReverseBits (m_stemByte);
        m_shapeByte = ReverseBits (m_shapeByte);
        m_linkByte = ReverseBits (m_linkByte);
    }
    static const int kOldHeadTypes[24] = { 0, 1, 2, 8, 4, 2, 3, 3, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18 };
    for (int i = 0; i < m_numParts; ++i)
    {
        CHead* h = GetHead (i);
        if (gMacFile)
        {
            // The head type is part of these flags, so they must be in order before it is
            // translated below.
            int32_t f = (int32_t) h->flags;
            h->flags = (uint32_t) Swap32 (f);
        }
        if (gFileVersion > 0x3FF)
        {
            if (gMacFile)
            {
                h->clocks = (uint16_t) ((h->clocks >> 8) | (h->clocks << 8));
                int16_t t = h->offsetTime;
                Swap16 (t);
                h->offsetTime = t;
            }
        }
        else
        {
            // Older heads kept their length in the 16-bit field before the clocks.
            h->clocks = (uint16_t) (h->channel | (h->reserved << 8));
            h->channel = 0;
            h->reserved = 0;
        }
        // Old types are translated through the table, and numbers beyond its 24 entries become 0.
        // Tablature heads keep their type as stored.
        if (! IsTablature())
        {
            const int t = h->GetHeadType();
            h->SetHeadTypeBits (t < 24 ? kOldHeadTypes[t] : 0);
        }
        // An off velocity of 0 counts as not set and becomes 64.
        if (h->offVelocity == 0)
            h->offVelocity = 64;
    }
    ConvertOldMarks();
    // Comes after the conversion, so that it checks lengths and fit on marks already in the
    // current form.
    NormalizeMarks();
}

bool CRawNote::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    // The right and bottom edges do not belong to the rectangle: x = 10 with width 5 holds 10 to
    // 14, and an empty rectangle holds nothing.
    auto inside = [&pt] (const TRect& r) { return pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h; };
    for (int i = 0; i < m_numParts; ++i)
    {
        const CHead* h = GetHead (i);
        // A hidden head can be hit only while it is selected.
        if (h->IsHidden() && ! h->IsSelected())
            continue;
        if (inside (GetExtraRect (at, i)))
        {
            hit.part = i;
            hit.kind = 0;
            return true;
        }
        // Tried only when the first rectangle misses and only for a head that shows its
        // accidental, so where the two overlap, kind 0 wins. Heads are taken in record order and
        // the first hit ends the search.
        if (h->ShowsAccidental() && inside (GetHeadRect (at, i)))
        {
            hit.part = i;
            hit.kind = 14;
            return true;
        }
    }
    return false;
}
