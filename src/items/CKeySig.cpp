/*
 * Counts, places, draws, stores and deletes a key signature held as an item of a track bar. The
 * sign counts come from the key, the previous key and the cancel type. Draw and GetRect both take
 * their left edge from GetLeftX, one for the signs shown and the other for the stored width.
 * Records are filled by ConvertOld or ReadXML, and Delete clears the whole slot before the track
 * bar redoes what depends on the key.
 */
#include "items/CKeySig.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cstdlib>
#include "score/CTrkBar.h"
#include "items/CPitchUtil.h"
#include "formats/CChunkFile.h"
#include "drawing/CArtist.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

CKeySig::CKeySig()
    : m_key (0), m_prevKey (0), m_concertKey (0), m_keyFlags (0), m_clef (0), m_numSpaces (0), m_hOffset (0),
      m_hOffset2 (0), m_atonal (0)
{
    m_status = KEYSIG_OBJ;
    m_length = kLength;
}

namespace
{
bool IsFlatKey (int k) { return k >= 1 && k <= 7; }
bool IsSharpKey (int k) { return k >= 8 && k <= 14; }
} // namespace

// An atonal signature counts as key 0. It leaves prev at 0, as do cancel type 0 and an unchanged
// key, so no naturals are added. Type 1 is summed here; for the other types the pitch utilities
// count the change.
int CKeySig::GetNumAccidentals() const
{
    const int key = IsAtonal() ? 0 : m_key;
    int prev = 0;
    if (! IsAtonal() && GetCancelType() != 0 && m_prevKey != key)
        prev = m_prevKey;
    if (GetCancelType() == 1)
    {
        const int n = gPitchUtil.GetNumAccidentals (key);
        const int p = gPitchUtil.GetNumAccidentals (prev);
        // With type 1 the old signs are added in full when the key crosses between flats and
        // sharps or loses signs. With p = 4 and n = 2 the result is 6; with p = 2 and n = 4 on the
        // same side it is 4.
        const bool opposite = (IsFlatKey (prev) && IsSharpKey (key)) || (IsSharpKey (prev) && IsFlatKey (key));
        if (prev != 0 && (opposite || n < p))
            return p + n;
        return n;
    }
    return gPitchUtil.GetKeyChangeCount (prev, key);
}

int CKeySig::GetNumCancels() const
{
    if (GetCancelType() == 0 || m_prevKey == 0 || m_prevKey == m_key || IsAtonal())
        return 0;
    // The naturals are what is left of the whole change once the new key's own signs are taken
    // off: a change of 5 signs to a key of 2 leaves 3.
    if (GetCancelType() == 2)
        return gPitchUtil.GetKeyChangeCount (m_prevKey, m_key) - gPitchUtil.GetKeyChangeCount (0, m_key);
    return gPitchUtil.GetKeyChangeCount (0, m_prevKey);
}

void CKeySig::ConvertOld()
{
    CBarItem::ConvertOld();
    // Older records hold the flags in the opposite bit order, so 0x80 becomes 0x01, kDontShow. The
    // two cancel bits swap places within their field, which turns type 2 into type 1 and back.
    m_keyFlags = ReverseBits (m_keyFlags);
    // The count of 2 also covers m_hOffset2, so the two fields must stay next to each other.
    Swap16ArrayUnits (&m_hOffset, 2);
    if (m_key > 7)
        ++m_key;
    if (m_concertKey > 7)
        ++m_concertKey;
    // Whatever the older record holds in these bytes is dropped: a converted signature starts as
    // not atonal.
    m_atonal = 0;
    SetLength (CalcLength());
}

void CKeySig::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("key", (int) m_key);
    e.setAttribute ("prevKey", (int) m_prevKey);
    e.setAttribute ("concertKey", (int) m_concertKey);
    e.setAttribute ("clef", (int) m_clef);
    e.setAttribute ("numSpaces", (int) m_numSpaces);
    auto flag = [&] (const char* name, uint8_t bit) {
        if ((m_keyFlags & bit) != 0)
            e.setAttribute (name, 1);
    };
    flag ("dontShow", kDontShow);
    flag ("warning", kWarning);
    flag ("beforeBar", kBeforeBar);
    // Zero values and cleared flags are left out, and ReadXML falls back to the same zeros for a
    // missing attribute.
    if (GetCancelType() != 0)
        e.setAttribute ("cancelType", GetCancelType());
    flag ("opaque", kOpaque);
    flag ("courtesy", kCourtesy);
    flag ("minor", kMinor);
    if (IsAtonal())
        e.setAttribute ("atonal", 1);
    if (m_hOffset != 0)
        e.setAttribute ("hOffset", (int) m_hOffset);
}

void CKeySig::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_key = (int8_t) e.getIntAttribute ("key", 0);
    m_prevKey = (int8_t) e.getIntAttribute ("prevKey", 0);
    m_concertKey = (int8_t) e.getIntAttribute ("concertKey", 0);
    m_clef = (uint8_t) e.getIntAttribute ("clef", 0);
    m_numSpaces = (uint8_t) e.getIntAttribute ("numSpaces", 0);
    // The helper below only sets bits, so flags from an earlier use of the record must be cleared
    // first.
    m_keyFlags = 0;
    auto flag = [&] (const char* name, uint8_t bit) {
        if (e.getBoolAttribute (name, false))
            m_keyFlags |= bit;
    };
    flag ("dontShow", kDontShow);
    flag ("warning", kWarning);
    flag ("beforeBar", kBeforeBar);
    // The mask keeps the value inside its two-bit field; a stored 5 is read as 1.
    SetCancelType (e.getIntAttribute ("cancelType", 0) & 3);
    flag ("opaque", kOpaque);
    flag ("courtesy", kCourtesy);
    flag ("minor", kMinor);
    m_atonal = e.getBoolAttribute ("atonal", false) ? 1 : 0;
    m_hOffset = (int16_t) e.getIntAttribute ("hOffset", 0);
}

// A courtesy copy is placed back from the measure's right edge, so its width must be known first;
// any other signature starts from the left edge plus m_hOffset and a gap.
int CKeySig::GetLeftX (const CBar& bar, const CStaff& staffRec, bool forRect)
{
    const int staff = GetStaff();
    if (IsCourtesy())
    {
        // at the end of the measure before the change, clear of its end repeat
        const int signs = forRect ? m_numSpaces : GetNumAccidentals();
        // Each sign takes 100 units, one staff space. Three signs start 400 units before the right
        // edge, or 600 when an end repeat needs the wider gap.
        return bar.GetRight() - staffRec.UnitsToScreen (bar.m_pScore, signs * 100, staff)
               - staffRec.UnitsToScreen (bar.m_pScore, bar.HasEndRepeat() ? 300 : 100, staff);
    }
    const int gap = forRect ? (int) staffRec.GetSpaceSize (bar.m_pScore, staff) : bar.GetStartGapWidth();
    return bar.GetLeft() + PageToPixels16 (bar.m_pScore, m_hOffset) + gap;
}

void CKeySig::Draw (const TDrawContext& dc)
{
    if (dc.artist == nullptr || dc.bar == nullptr || dc.staff == nullptr || dc.trkBar == nullptr)
        return;
    if ((dc.staff->m_flags & CStaff::kShowKeySig) == 0 || DontShow())
        return;
    // Drawing changes the record here. It has to happen before the mode is chosen, since both the
    // mode and DrawKeySig depend on IsBeforeBar.
    if (IsCourtesy())
        SetKeyFlag (kBeforeBar, false);
    const int x = GetLeftX (*dc.bar, *dc.staff, false);
    const int staff = GetStaff();
    if (IsOpaque() && m_key != 0)
    {
        // erase what lies behind the signature, then put the staff lines back
        const int top = dc.staff->GetTopLineY (dc.page, staff) - 2 * (int) dc.staff->GetSpaceSize (dc.score, staff);
        const int bottom = dc.staff->GetBottomLineY (dc.page, staff);
        const int w = dc.staff->UnitsToScreen (dc.score, dc.bar->m_keyArea, staff);
        // The rectangle is x, y, width and height. It reaches two staff spaces above the top line
        // and is as wide as the measure's key area, and it must be erased before any sign is
        // drawn.
        const int r[4] = { x, std::min (top, bottom), w, std::abs (bottom - top) };
        dc.artist->ErasePageRect (r);
        dc.staff->DrawStaffLines (dc, x, x + w);
    }
    bool atonal = dc.trkBar->m_bAtonal != 0;
    // The first measure has no predecessor, so only later ones look back; an atonal measure on
    // either side counts.
    if (dc.trkBar->m_number > 0 && dc.score != nullptr)
        if (CTrkBar* prev = dc.score->GetTrkBar (dc.trkBar->m_track, dc.trkBar->m_number - 1))
            atonal = atonal || prev->m_bAtonal != 0;
    // naturals alone before the barline or next to an atonal measure; else naturals and key
    const int mode = IsBeforeBar() || atonal ? 1 : 2;
    for (int sub = 0; sub < dc.staff->GetNumStaves(); ++sub)
    {
        if (dc.staff->m_staffHidden[sub] != 0)
            continue;
        int clef = 0, key = 0;
        // The clef is looked up for each staff, as the staves of one track may differ. The key
        // found is not passed on: the signs drawn come from m_key and m_prevKey.
        dc.trkBar->FindClefAndKey (m_slot, sub, &clef, &key, nullptr);
        dc.staff->DrawKeySig (dc, dc.bar->GetLeft(), x, m_key, m_prevKey, clef, GetCancelType(), mode, IsBeforeBar(), sub,
                              ColourWith (dc.prefs.voiceColours));
    }
}

TRect CKeySig::GetRect (const TItemPlace& at)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    const int staff = GetStaff();
    const int x = GetLeftX (*at.bar, *at.staff, true);
    const int top = std::min (at.staff->GetTopLineY (at.page, staff), at.staff->GetBottomLineY (at.page, staff));
    // The width relies on m_numSpaces, not on the signs counted for drawing, so a zero there gives
    // an empty box.
    return { x, top, (int) at.staff->GetSpaceSize (at.score, staff) * m_numSpaces, at.staff->GetBottomLineY (at.page, staff) - top };
}

void CKeySig::Delete (CTrkBar* tb)
{
    if (tb == nullptr)
        CBarItem::Delete (nullptr);
    else
        Delete (LayoutContextOf (tb->m_pScore, &gScreenArtist, {}), tb);
}

// Without a track bar only this item is deleted and nothing is laid out again.
void CKeySig::Delete (const TLayoutContext& lc, CTrkBar* tb)
{
    if (tb == nullptr)
    {
        CBarItem::Delete (nullptr);
        return;
    }
    const int slot = m_slot;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, KEYSIG_OBJ);)
        if (it->GetSlot() == slot)
            static_cast<CBarItem*> (it)->CBarItem::Delete (nullptr);
    CBarItem::Delete (nullptr);
    // This runs last, once the slot's signatures are deleted, so that they no longer count when
    // the key in force is worked out.
    tb->RedoAfterKeyChange (lc);
}
