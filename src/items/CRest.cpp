/*
 * Places, drags, converts, draws and hit-tests a rest on a staff. Its position is a signed count
 * of half spaces from the middle line, kept in one byte, and dragging, drawing and the hit box all
 * start from it. Drawing takes x from the bar's slot and y from the rounded position, while the
 * box comes from a table in staff spaces, so a change to one needs a matching change to the other.
 * The XML and old-file readers fill the same fields.
 */
#include "items/CRest.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include "score/TDragInfo.h"
#include "score/TInsertRecord.h"
#include "app/Helpers.h"
#include "formats/CChunkFile.h"
#include "score/CStaff.h"
#include "score/CScore.h"
#include "score/CBar.h"
#include "score/ScoreGlobals.h"
#include "score/CTrkBar.h"
#include "items/CTieType.h"
#include "items/TAttachedItems.h"
#include "drawing/CArtist.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"

void CRest::IBarItemAt (const TInsertRecord& rec)
{
    IBarItem (rec.voice, (int) rec.clock, rec.slot);
    SetStaff (rec.staff);
    SetStatus (REST_OBJ);
    SetLength (26);
    m_tupletTop = (uint8_t) rec.tupletTop;
    m_tupletBot = (uint8_t) rec.tupletBot;
    m_valueFlags = 0;
    m_valueByte = 0;
    // Value 0 gives index 7 and value -6 gives index 1; anything outside 0 to 8 is clamped because
    // the index also selects a row of kRestBox.
    SetNoteIndex (juce::jlimit (0, 8, rec.value + 7));
    SetNumDots (rec.dots);
    m_linkFlags = 0;
    // Without a chosen position there are three outcomes: 3 becomes 0, 5 becomes 8 and -4 becomes
    // -8.
    if (rec.bSPosChosen)
        m_sPos = (int8_t) rec.sPos;
    else
        m_sPos = (int8_t) (rec.sPos >= 4 ? 8 : rec.sPos <= -4 ? -8 : 0);
    m_flags |= kPartMark;
}

void CRest::GetAttachedItems (CTrkBar* trkBar, TAttachedItems* list, int)
{
    if (trkBar == nullptr || list == nullptr || ! HasTuplet())
        return;
    for (CScoreItem* it = nullptr; trkBar->GetNextItemSV (it, TUPLET_OBJ, GetItemSV());)
    {
        auto* t = static_cast<CBarItem*> (it);
        // A tuplet that runs into a later bar covers this slot whatever its end slot is, since
        // that slot counts in the other bar.
        if (t->m_slot <= m_slot && (CTieType::EndSlotOf (t) >= m_slot || CTieType::EndBarOf (t) > 0))
            list->Add (trkBar, t, this, 0);
    }
}

void CRest::BeginDrag (TDragInfo& drag)
{
    drag.startSlot = GetSlot();
    drag.startSPos = m_sPos;
}

void CRest::DragBy (TDragInfo& drag)
{
    // The sideways lock wins if both are set, and the slot is held inside the bar's 0 to 1023
    // range.
    if (drag.hLock)
        SetSlot (std::clamp (GetSlot() + drag.slotDX, 0, 1023));
    else if (drag.vLock)
        DragStep (drag.pixelDY, drag.sPos);
}

int CRest::DragStep (int dyPixels, int targetSPos)
{
    const int step = dyPixels <= 0 ? 1 : -1;
    const int next = m_sPos + step;
    // From position 2 with target 5 an upward step lands on 3; with target 2 it would overshoot,
    // so nothing moves and 0 is returned.
    if ((step > 0 && targetSPos >= next) || (step < 0 && targetSPos <= next))
    {
        m_sPos = (int8_t) next;
        return step;
    }
    return 0;
}

int CRest::GetDrawSPos() const
{
    int p = m_sPos;
    // Rounds odd positions outward to an even one: 3 becomes 4 and -3 becomes -4. GetRectAt
    // repeats this rounding.
    if (p % 2 != 0)
        p += p > 0 ? 1 : -1;
    if (GetNoteIndex() == 1)
        p += 2;
    return p;
}

int CRest::GetRestGlyph (int index) { return 0xE4E2 + juce::jlimit (0, 8, index); }

void CRest::WriteXML (juce::XmlElement& e) const
{
    CRawHead::WriteXML (e);
    e.setAttribute ("sPos", m_sPos);
    auto flag = [&e] (const char* name, bool b) {
        if (b)
            e.setAttribute (name, 1);
    };
    flag ("slurIn", (m_linkFlags & kSlurIn) != 0);
    flag ("slurOut", (m_linkFlags & kSlurOut) != 0);
    flag ("bendIn", (m_linkFlags & kBendIn) != 0);
    flag ("bendOut", (m_linkFlags & kBendOut) != 0);
    WriteMarks (e);
}

void CRest::ReadXML (const juce::XmlElement& e)
{
    CRawHead::ReadXML (e);
    m_sPos = (int8_t) juce::jlimit (-128, 127, e.getIntAttribute ("sPos", 0));
    // Cleared first because the attributes below can only set bits, and WriteXML leaves out the
    // flags that are off.
    m_linkFlags = 0;
    if (e.getBoolAttribute ("slurIn", false))
        m_linkFlags |= kSlurIn;
    if (e.getBoolAttribute ("slurOut", false))
        m_linkFlags |= kSlurOut;
    if (e.getBoolAttribute ("bendIn", false))
        m_linkFlags |= kBendIn;
    if (e.getBoolAttribute ("bendOut", false))
        m_linkFlags |= kBendOut;
    ReadMarks (e);
    // Comes after ReadMarks, since CalcLength adds the length of the marks just read.
    SetLength (CalcLength());
}

void CRest::ConvertOld()
{
    ConvertOldHead();
    if (gMacFile)
    {
        // Mac files hold the flags from the top bit down: bit 7 moves to bit 0, bit 6 to bit 1 and
        // so on to bit 3. Thus 0x80 becomes kSlurIn. The low three bits move up as a group,
        // keeping their order.
        const uint8_t old = m_linkFlags;
        m_linkFlags = (uint8_t) (((old >> 7) & 1) | (((old >> 6) & 1) << 1) | (((old >> 5) & 1) << 2)
                                 | (((old >> 4) & 1) << 3) | (((old >> 3) & 1) << 4) | ((old & 7) << 5));
    }
    ConvertOldMarks();
    NormalizeMarks();
    // The old glyph origins sat differently.
    const int index = GetNoteIndex();
    if ((index == 6 && m_sPos < 0) || index == 5)
        ++m_sPos;
    else if (index == 4)
        --m_sPos;
}

// ---- drawing
namespace
{
// Box of each value in staff spaces: width, height, top above the position.
constexpr float kRestBox[9][3] = { { 0.7f, 1, 1 },       { 1, 0.5f, 1 },    { 1, 0.5f, 0.5f },
                                   { 1, 2.75f, 1.4f },   { 1, 1.5f, 0.5f }, { 1, 2.25f, 0.5f },
                                   { 1, 3.35f, 1.5f },   { 1.5f, 4.35f, 1.5f }, { 1.75f, 5, 2.25f } };
} // namespace

void CRest::DrawAt (const TDrawContext& dc, float x)
{
    if (dc.staff == nullptr)
        return;
    const int staff = GetStaff();
    const float staffSize = dc.staff->GetMusicFontSize (dc.score, 0);
    dc.artist->SaveState();
    // A scale of 0 means unscaled. The font must be chosen before any glyph width is measured, as
    // the widths depend on its size.
    dc.artist->UseMusicFont (-1, GetScalePct() != 0 ? staffSize * (float) GetScalePct() / 100.0f : staffSize);
    const float headWidth = dc.artist->GetGlyphWidthF (0xE0A4);
    const float stemWidth = dc.staff->PageToPixelsF (dc.score, dc.engraver->stemLineUnits, staff);
    // the print artist and the mark hit tests read the last drawn widths
    dc.artist->m_headWidth = headWidth;
    dc.artist->m_stemWidth = stemWidth;
    const int index = GetNoteIndex();
    const int glyph = GetRestGlyph (index);
    const float gw = dc.artist->GetGlyphWidthF (glyph);
    const int y = dc.staff->SPosToY (dc.page, GetDrawSPos(), staff, 0);
    SetDrawColor (dc, IsSelected() && ! dc.IsPrinting(), -1);
    dc.artist->DrawGlyph (glyph, x, (float) y);

    // Only the rests with index 1 and 2 need a leger line, from 6 half spaces out, the first line
    // position beyond a five-line staff.
    if ((index == 1 || index == 2) && std::abs ((int) m_sPos) >= 6 && (dc.staff->m_flags & CStaff::kShowLegers) != 0)
    {
        const int ly = dc.staff->SPosToY (dc.page, m_sPos + (index == 1 ? 2 : 0), staff, 0);
        const float two = dc.staff->PageToPixelsF (dc.score, 2, staff);
        dc.artist->DrawHLine (0, x - two, (float) ly, x + two + gw, dc.staff->PageToPixelsF (dc.score, dc.engraver->legerLineUnits, staff));
    }
    const float space = dc.staff->GetSpaceSize (dc.score, staff);
    // The first dot stands a quarter space after the glyph; each further one follows by a dot
    // width plus half a space.
    float dx = x + gw + space / 4.0f;
    const float dy = (float) y - dc.staff->PageToPixelsF (dc.score, 25, staff);
    for (int i = 0; i < GetNumDots(); ++i)
    {
        dc.artist->DrawGlyph (0xE4A2, dx, dy);
        dx += dc.artist->GetGlyphWidthF (0xE4A2) + space / 2.0f;
    }
    if (GetNumMarks() > 0)
        DrawMarks (dc, x, headWidth, stemWidth);
    // Returns to the unscaled staff size before the saved state is restored.
    dc.artist->UseMusicFont (-1, staffSize);
    dc.artist->RestoreState();
}

TRect CRest::GetRectAt (const CPage* page, const CStaff& staff, const CScore* score, float x) const
{
    float d = staff.GetSpaceSize (score, GetStaff());
    if (GetScalePct() != 0 && GetScalePct() != 100)
        d = d * (float) GetScalePct() / 100.0f;
    // Leaves out the two half spaces GetDrawSPos adds for index 1, because that row of kRestBox
    // already starts one space above the position.
    int p = m_sPos;
    if (p % 2 != 0)
        p += p > 0 ? 1 : -1;
    const int yc = staff.SPosToY (page, p, GetStaff(), 0);
    const auto& b = kRestBox[juce::jlimit (0, 8, GetNoteIndex())];
    auto units = [d] (float f) { return f == 0.5f ? (int) d / 2 : (int) (f * d); };
    const bool jazz = score != nullptr && score->m_fontType == 1;
    // With a space of 8 pixels, index 4 gives a box 8 wide and 12 high that starts 4 above the
    // position; one dot adds 6 to the width, or 4 in the jazz font after its own extra 4.
    int w = units (b[0]);
    if (jazz)
        w += (int) d / 2;
    w += (int) ((float) GetNumDots() * d * (jazz ? 0.6f : 0.75f));
    return { (int) x, yc - units (b[2]), w, units (b[1]) };
}

void CRest::Draw (const TDrawContext& dc)
{
    if (dc.bar != nullptr && dc.staff != nullptr)
        DrawAt (dc, (float) dc.bar->SlotToX (GetSlot(), dc.staff));
}

TRect CRest::GetRect (const TItemPlace& at)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    return GetRectAt (at.page, *at.staff, at.bar->m_pScore, (float) at.bar->SlotToX (GetSlot(), at.staff));
}

bool CRest::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    if (IsHidden() && ! IsSelected())
        return false;
    hit.kind = 0;
    // The box is tried before the marks, so a point inside both reports the rest.
    if (CRawHead::PtInItem (at, pt, hit))
        return true;
    return at.bar != nullptr && HitTestMarks (at, (float) at.bar->SlotToX (GetSlot(), at.staff), pt, hit);
}
