/*
 * Creates, places, draws and stores tuplets, the number with an optional bracket or slur over the
 * notes and rests between two slots of one staff and voice. FillTupletInfo stamps the ratio on the
 * notes and gathers what FillIn copies into the record. FitToNotes then picks the side and the end
 * positions from the stems, and CalcShape turns them into the five points that drawing, hit
 * testing and the bounding rectangle share. The sign of m_height holds the side, with negative
 * meaning below. In a linked part the child offsets adjust the ends and can replace the height, so
 * dragging there leaves the score's own values alone.
 */
#include "items/CTuplet.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "app/XmlHelpers.h"
#include "drawing/CArtist.h"
#include "items/CBeam.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

TTupletInfo gTupletInfo { 1, 0, 1, 0, 100, 4, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 };

namespace
{
// SMuFL code points for tuplet digits. The ten digits follow one another, so a digit's value is
// simply added to the base.
constexpr int kDigit0 = 0xE880;
constexpr int kColon = 0xE88A;

// Puts a tens glyph in front only from 10 up: 12 gives 0xE881 then 0xE882, while 3 gives 0xE883
// alone.
juce::String Digits (int n)
{
    juce::String s;
    if (n > 9)
        s += juce::String::charToString ((juce::juce_wchar) (kDigit0 + (n / 10) % 10));
    s += juce::String::charToString ((juce::juce_wchar) (kDigit0 + n % 10));
    return s;
}

// WriteXML and ReadXML both walk the table below, so changing a name there changes the file format
// in both directions.
struct TFlagAttr
{
    uint8_t bit;
    const char* name;
};
// "manualFilp" is the stored spelling.
constexpr TFlagAttr kFlagAttrs[] = {
    { CTuplet::kHasBracket, "hasBracket" },   { CTuplet::kHasSlur, "hasSlur" },
    { CTuplet::kBreakIt, "breakIt" },         { CTuplet::kShowSecond, "showSecond" },
    { CTuplet::kManualFlip, "manualFilp" },   { CTuplet::kForceBracket, "forceBracket" },
    { CTuplet::kAlwaysAbove, "alwaysAbove" }, { CTuplet::kAlwaysBelow, "alwaysBelow" },
};

// All five entries count, the height in the last one included.
bool ChildOffsetsSet (const int16_t* v) { return std::any_of (v, v + 5, [] (int16_t x) { return x != 0; }); }

// Attach position of a note or rest on one side, for the straightening and the ends.
int ItemAttach (const TItemPlace& at, CBarItem* item, bool above, bool atHead)
{
    if (item->IsNote())
        return static_cast<CNote*> (item)->GetAttachSPos (at.staff, TrackTypeOf (at), above, atHead, at.trkBar);
    return item->GetSPos (at);
}
} // namespace

// Not a mere query: besides filling info it marks each note and rest as belonging to a tuplet and
// stamps the ratio on it. The ratio must therefore be in info already. Null entries and other
// items are passed over.
void FillTupletInfo (const CStaff* staff, int trackType, CTrkBar* trkBar, CBarItem** items, int count, TTupletInfo& info)
{
    // Stands for no position yet. The first note replaces it, unless a leading rest has already
    // set a start.
    info.startSPos = -32767;
    info.endSPos = 0;
    info.endStaff = 0;
    info.height = 100;
    info.stemUp = 1;
    info.startStaff = 0;
    int top = -32767, sum = 0, present = 0;
    bool first = true;
    for (int i = 0; i < count; ++i)
    {
        CBarItem* item = items[i];
        if (item == nullptr || ! item->IsNoteOrRest())
            continue;
        auto* rh = static_cast<CRawHead*> (item);
        const int d = gDurationUtil.GetClocks (rh->GetNoteIndex());
        if (item->IsNote())
        {
            auto* n = static_cast<CNote*> (item);
            if (info.startSPos == -32767)
            {
                info.stemUp = n->StemIsUp() ? 1 : 0;
                info.startSPos = n->GetAttachSPos (staff, trackType, true, false, trkBar);
            }
            info.endStaff = n->GetStaff();
            info.endSPos = n->GetAttachSPos (staff, trackType, true, false, trkBar);
            top = std::max (top, (int) info.endSPos);
        }
        else if (! first)
            info.endSPos = std::max ((int) info.endSPos, rh->GetScalePos (staff, 0) + 3);
        else
        {
            // A leading rest has no stem, so the tuplet is taken as stem up and starts 3 positions
            // over the rest. A later note then leaves both the start and the stem direction alone.
            info.stemUp = 1;
            info.startSPos = info.endSPos = std::max ((int) info.startSPos, rh->GetScalePos (staff, 0) + 3);
        }
        if (first)
        {
            info.clock = item->m_clock;
            info.slot = item->m_slot;
            info.startStaff = item->GetStaff();
        }
        info.voice = item->GetVoice();
        rh->SetValueFlag (CRawHead::kTuplet, true);
        rh->m_tupletTop = (uint8_t) info.tupletTop;
        rh->m_tupletBot = (uint8_t) info.tupletBot;
        info.endSlot = item->m_slot;
        sum += d;
        ++present;
        first = false;
    }
    // If the end lies lower than the highest note, the line is laid flat at that note. Positions
    // 4, 9, 6 give 9 and 9, while 4, 6, 9 keep their slope from 4 to 9.
    if (info.endSPos < top)
        info.startSPos = info.endSPos = top;
    if (info.startSPos == 2 && info.endSPos == 2)
        info.startSPos = info.endSPos = 3;
    // Only the items present count: null entries would shrink the average.
    info.unitIndex = (uint8_t) (present > 0 ? gDurationUtil.GetIndex (sum / present) : 0);
}

CTuplet::CTuplet() : CTieType (kNoInit)
{
    // Clearing starts at byte 8 to spare the dispatch pointer at the front. Length and status are
    // set afterwards, or they would be wiped.
    std::memset (Bytes() + 8, 0, kLength - 8);
    m_length = kLength;
    m_status = TUPLET_OBJ;
}

// The length test keeps a shorter record from being read past its end; such a record yields 0.
// RatioBot does the same.
int CTuplet::RatioTop (const CBarItem* i) { return i->GetLength() >= kLength ? static_cast<const CTuplet*> (i)->m_tupletTop : 0; }
int CTuplet::RatioBot (const CBarItem* i) { return i->GetLength() >= kLength ? static_cast<const CTuplet*> (i)->m_tupletBot : 0; }

// Copies the gathered info into the record. Styles 1 and 2 give a slur, 3 and 4 a bracket, and the
// even ones break it for the number; any other style leaves the number alone.
void CTuplet::FillIn (const TTupletInfo& info)
{
    IBarItem (info.voice, info.clock, info.slot);
    m_endSlot = (int16_t) info.endSlot;
    SetStaff (info.startStaff);
    m_height = (int16_t) info.height;
    m_startVOffset = m_endVOffset = (int16_t) (info.height < 0 ? 200 : -100);
    m_endHOffset = 104;
    SetStartStaff (info.startStaff);
    SetEndStaff (info.endStaff);
    m_startSPos = (int16_t) info.startSPos;
    m_endSPos = (int16_t) info.endSPos;
    m_tupletTop = (uint8_t) info.tupletTop;
    m_tupletBot = (uint8_t) info.tupletBot;
    m_tupletFlags &= 0xf0;
    Set (kHasSlur, info.style == 1 || info.style == 2);
    Set (kHasBracket, info.style == 3 || info.style == 4);
    Set (kBreakIt, info.style == 2 || info.style == 4);
    Set (kShowSecond, info.showSecond != 0);
    m_numberVOffset = 0;
    m_spare = 0;
    m_repelH = m_repelV = 0;
}

// A ratio of 3 to 2 reads as 3, or as 3:2 when the second number is shown.
juce::String CTuplet::GetNumberText() const
{
    juce::String s = Digits (m_tupletTop);
    if (Has (kShowSecond))
        s += juce::String::charToString ((juce::juce_wchar) kColon) + Digits (m_tupletBot);
    return s;
}

// Sums the stored, repel and, in a linked part, child offsets for both ends. The fifth child entry
// is left out because it holds a height, which CalcShape handles.
void CTuplet::GetOffsets (CScore* score, int* startH, int* startV, int* endH, int* endV) const
{
    *startH = m_startHOffset + m_repelH;
    *startV = m_startVOffset + m_repelV;
    *endH = m_endHOffset + m_repelH;
    *endV = m_endVOffset + m_repelV;
    if (InLinkedPart (score))
    {
        *startH += m_childOffsets[0];
        *startV += m_childOffsets[1];
        *endH += m_childOffsets[2];
        *endV += m_childOffsets[3];
    }
}

// ---- placement
void CTuplet::FitToNotes (const TItemPlace& at, int mode)
{
    CTrkBar* const tb = at.trkBar;
    // Without a track bar and engraver settings nothing is changed.
    if (tb == nullptr || at.engraver == nullptr)
        return;
    const TItemPlace own = PlaceOf (ChainOf (*tb), at);
    const CStaff* const staff = own.staff;
    const int trackType = TrackTypeOf (own);
    std::vector<CBarItem*> items;
    int up = 0, down = 0, nested = 0;
    bool beamed = false, beamAbove = false;
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, GetItemSV());)
    {
        auto* item = static_cast<CBarItem*> (it);
        // Both end slots belong to the tuplet.
        if (item->m_slot < m_slot || item->m_slot > m_endSlot)
            continue;
        items.push_back (item);
        if (! item->IsNote())
            continue;
        auto* n = static_cast<CNote*> (item);
        (n->StemIsUp() ? up : down) += 1;
        if (n->HasBeam())
        {
            beamed = true;
            if (auto* beam = static_cast<CBeam*> (tb->FindBeam (n)))
                beamAbove = beam->IsLeftUp();
        }
    }
    for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, TUPLET_OBJ, GetItemSV());)
    {
        auto* other = static_cast<CTuplet*> (it);
        if (other == this)
            continue;
        // Another tuplet in the same voice counts as nested if it lies within this range and is
        // shorter at one end at least. Two with identical ranges don't count, so they never push
        // each other away.
        if ((other->m_slot >= m_slot && other->m_endSlot < m_endSlot) || (other->m_slot > m_slot && other->m_endSlot <= m_endSlot))
            nested = 160;
    }
    // A tuplet with no notes or rests left has nothing to stand on and is marked deleted.
    if (items.empty())
    {
        m_flags |= kDeleted;
        return;
    }
    bool above;
    // Mode -1 keeps the present side, 0 follows the majority of stems, 1 takes the opposite, 2 is
    // above and the rest below. With two stems up and one down, mode 0 gives above and mode 1
    // below. A tuplet across two staves goes above in mode 0 whatever its stems do.
    if (mode == 0 && GetStartStaff() != GetEndStaff())
        above = true;
    else
        switch (mode)
        {
            case -1: above = m_height >= 0; break;
            case 0: above = up >= down; break;
            case 1: above = up < down; break;
            case 2: above = true; break;
            default: above = false; break;
        }
    // The size of the height survives a change of side; only the sign is set anew.
    const int magnitude = std::abs ((int) m_height);
    m_height = (int16_t) (above ? magnitude : -magnitude);

    // Returns where the line should end at an item, and through pHead the position on the head
    // side, used later to decide on a flat line. Marks on the note are cleared through its extra
    // rectangle. A stem pointing away from the tuplet adds 2 positions of distance: above a
    // stem-down note attached at 3 the result is 5.
    auto endPos = [&] (CBarItem* item, int* pHead) {
        int p;
        if (item->IsNote())
        {
            auto* n = static_cast<CNote*> (item);
            if (n->GetNumMarks() > 0 && staff != nullptr)
            {
                const TRect r = n->GetExtraRect (own, ALL_PARTS);
                p = staff->YToSPos (own.page, r.y, n->GetStaff());
            }
            else
                p = n->GetAttachSPos (staff, trackType, above, false, own.trkBar);
            *pHead = n->GetAttachSPos (staff, trackType, above, true, own.trkBar);
            if (above)
                return n->StemIsUp() ? p : p + 2;
            return n->StemIsUp() ? p - 2 : p;
        }
        *pHead = item->GetSPos (own);
        return item->GetSPos (own);
    };
    CBarItem* firstNote = items.front();
    // A leading rest gives a poor starting height, so the first real note supplies it. Only a
    // tuplet made of rests starts from the rest itself.
    if (! firstNote->IsNote())
        for (CBarItem* i : items)
            if (i->IsNote())
            {
                firstNote = i;
                break;
            }
    int headFirst = 0, headLast = 0;
    int s = items.front()->IsNote() ? endPos (items.front(), &headFirst) : items.front()->GetSPos (own);
    if (! items.front()->IsNote())
    {
        headFirst = s;
        if (firstNote->IsNote())
            s = endPos (firstNote, &headFirst);
    }
    const int e = endPos (items.back(), &headLast);

    const bool bracket = Has (kHasBracket) || Has (kForceBracket);
    // The gap to the notes, in staff positions away from them. It is widest where a beam lies on
    // the same side, and larger than 1 where stems meet a broken bracket.
    int k;
    if (above)
        k = (beamed && beamAbove) ? 2 : (up > 0 && bracket && Has (kBreakIt)) ? 2 : 1;
    else
        k = (beamed && ! beamAbove) ? -3 : (down > 0 && bracket && Has (kBreakIt)) ? -2 : -1;
    m_startSPos = (int16_t) (s + k);
    m_endSPos = (int16_t) (e + k);
    // Page coordinates grow downwards, so an outer tuplet moves away from its inner one with a
    // negative offset above and a positive one below.
    m_startVOffset = m_endVOffset = (int16_t) (nested == 0 ? 0 : above ? -nested : nested);

    if (Has (kHasBracket))
    {
        // The bracket is forced when most stems point away from its side, for instance above with
        // one stem up and three down. On a tie the first note's stem decides.
        bool force = above ? down > up : up > down;
        if (up == down && items.front()->IsNote())
            force = static_cast<CNote*> (items.front())->StemIsUp() != above;
        Set (kForceBracket, force);
    }

    // Both ends move one step at a time, which keeps the slope, until no inner item sticks out
    // past the line. With ends at 5 and an inner note at 7, two passes raise the line to 7 and a
    // third finds nothing to do. It stops because each step brings the line nearer to the item.
    for (bool changed = true; changed && items.size() > 2;)
    {
        changed = false;
        for (size_t i = 1; i + 1 < items.size(); ++i)
        {
            const int line = YOnLine (m_slot, m_startSPos, m_endSlot, m_endSPos, items[i]->m_slot);
            const int p = ItemAttach (own, items[i], above, false);
            if (above && p > line)
            {
                ++m_startSPos;
                ++m_endSPos;
                changed = true;
            }
            else if (! above && p < line)
            {
                --m_startSPos;
                --m_endSPos;
                changed = true;
            }
        }
    }

    // Even positions from -4 to 4 are the staff lines, where a level bracket would be hard to see.
    // It moves one step outwards into the space: 2 becomes 3 above, -2 becomes -3 below.
    if (at.engraver->tupletAvoidStaff == 0 && m_startSPos == m_endSPos && m_startSPos >= -4 && m_startSPos <= 4
        && (m_startSPos & 1) == 0)
    {
        const int step = above ? 1 : -1;
        m_startSPos = m_endSPos = (int16_t) (m_startSPos + step);
    }
    const bool mixed = up > 0 && down > 0;
    // A slope is kept only if the stems agree, both ends are notes and their heads differ in
    // height. Otherwise the line goes flat at the outer end, so ends of 5 and 8 above become 8 and
    // 8. Tuplets across staves keep their slope.
    if ((mixed || headFirst == headLast || ! items.front()->IsNote() || ! items.back()->IsNote())
        && GetStartStaff() == GetEndStaff())
    {
        const int level = above ? std::max (m_startSPos, m_endSPos) : std::min (m_startSPos, m_endSPos);
        m_startSPos = m_endSPos = (int16_t) level;
    }
    // Comes last so that no earlier adjustment can pull an end back into the staff.
    if (at.engraver->tupletAvoidStaff != 0)
    {
        auto outside = [above] (int16_t& p) {
            if (above && p <= 6)
                p = 7;
            else if (! above && p >= -6)
                p = -7;
        };
        outside (m_startSPos);
        outside (m_endSPos);
    }
}

// With -1 the side stays and only the fit is renewed; any other value changes sides by the sign of
// the height. In a linked part the new height also becomes the part's own.
void CTuplet::Flip (const TItemPlace& at, int arg)
{
    FitToNotes (at, arg == -1 ? -1 : (m_height < 1 ? 2 : 3));
    if (InLinkedPart (at.score))
        m_childOffsets[4] = m_height;
}

// ---- shape and drawing
int CTuplet::CalcShape (const TItemPlace& at, TPoint* pts)
{
    // Callers check for a result below 5, which means the points were not filled in.
    if (at.staff == nullptr || at.bar == nullptr)
        return 0;
    CTieType::GetEndPoints (at, pts[1], pts[2]);
    int h = m_height;
    // A part's own height replaces the stored one instead of adding to it, and 0 means the part
    // has none.
    if (InLinkedPart (at.score) && m_childOffsets[4] != 0)
        h = m_childOffsets[4];
    const int g = at.staff->UnitsToScreen (at.score, h, GetStaff());
    // Points 1 and 2 are the corners of the line; 0 and 3 are the tips of the hooks, which lie
    // towards the notes.
    pts[0] = TPoint { pts[1].x, pts[1].y + g };
    pts[3] = TPoint { pts[2].x, pts[2].y + g };
    TPoint& p4 = pts[4];
    p4.x = pts[1].x + (pts[2].x - pts[1].x) / 2 + PageToPixels16 (at.score, m_numberHOffset);
    // A slur turns the same points into a Bezier curve. The inner two move in by a quarter of the
    // width and out by the height: ends at 100 and 300 put the control points at 150 and 250.
    if (Has (kHasSlur))
    {
        const int q = (pts[2].x - pts[1].x) / 4;
        pts[1].x += q;
        pts[2].x -= q;
        pts[1].y -= g;
        pts[2].y -= g;
    }
    p4.y = YOnLinePts (pts[1], pts[2], p4.x);
    const bool above = IsAbove();
    auto u = [&at] (int units) { return PageToPixels16 (at.score, units); };
    if (Has (kHasBracket) || Has (kHasSlur) || Has (kForceBracket))
    {
        // The curve doesn't reach its control points, so the number is drawn back towards it.
        if (Has (kHasSlur))
            p4.y += above ? u (50) : -u (50);
        if (Has (kBreakIt))
            p4.y += u (75);
        else if (above)
            p4.y -= u (25);
        else
            p4.y += u (175);
    }
    else if (above)
    {
        p4.y += u (85);
        p4.x += u (50);
    }
    else
        p4.y += u (14);
    p4.y += u (m_numberVOffset);
    return 5;
}

void CTuplet::DrawShape (const TDrawContext& dc, TPoint* p, int n)
{
    if (n < 5 || dc.artist == nullptr || dc.staff == nullptr)
        return;
    const float half = std::max (1.0f, dc.staff->GetSpaceSize (dc.score, GetStaff()) / 2.0f);
    // A part's own adjustments are tinted on screen to tell them from the score's layout; printing
    // leaves the tint out.
    const bool tinted = InLinkedPart (dc.score) && ! dc.IsPrinting() && ChildOffsetsSet (m_childOffsets);
    dc.artist->SaveState();
    if (tinted)
        dc.artist->SetColour (juce::Colours::steelblue);
    const float jazz = dc.score != nullptr && dc.score->m_fontType == 1 ? 1.3f : 1.0f;
    if (Has (kHasSlur))
    {
        int curve[8] = { p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y };
        dc.artist->DrawCurve (curve, 0, 1.5f * dc.staff->PageToPixelsF (dc.score, dc.engraver->slurThickness, GetStaff()) * jazz,
                              dc.staff->GetSpaceSize (dc.score, 0));
    }
    else if (Has (kHasBracket) || Has (kForceBracket))
    {
        const float pen = dc.staff->PageToPixelsF (dc.score, dc.engraver->tupletThickness, GetStaff()) * jazz;
        dc.artist->DrawLine ((float) p[0].x, (float) p[0].y, (float) p[0].x, (float) p[1].y, pen);
        dc.artist->DrawLine ((float) p[1].x, (float) p[1].y, (float) p[2].x + pen / 2.0f, (float) p[2].y, pen);
        dc.artist->DrawLine ((float) p[2].x, (float) p[2].y, (float) p[2].x, (float) p[3].y, pen);
    }
    dc.artist->UseMusicFont (-1, dc.staff->GetMusicFontSize (dc.score, GetStaff()));
    const juce::String text = GetNumberText();
    // The gap is erased from the line already drawn and the number is then set into it, so the
    // order bracket, erase, text has to stay.
    if (Has (kBreakIt) || Has (kForceBracket))
    {
        const float w = half + (float) dc.artist->GetStrWidth (text);
        const int bottom = p[4].y + (int) (half / 8.0f);
        // Kept from falling below bottom, so the erased rectangle can't get a negative height.
        const int top = std::min (bottom, p[4].y - (int) half - (int) dc.staff->GetSpaceSize (dc.score, GetStaff()));
        const int r[4] = { p[4].x - (int) (w / 2.0f), top, (int) w, bottom - top };
        dc.artist->ErasePageRect (r);
    }
    dc.artist->TextCenter (text, (float) p[4].x, (float) p[4].y);
    dc.artist->RestoreState();
}

// The kinds reported are the cases DragBy expects: 0 to 3 for the points of the shape, 4 for the
// number, -32767 for the line as a whole. Points are tried first, then the number, so the line
// can't hide these smaller targets. A hidden tuplet can still be hit while selected.
bool CTuplet::HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    if (! IsVisible (at) && ! IsSelected())
        return false;
    TPoint p[8];
    if (CalcShape (at, p) < 5)
        return false;
    const int tol = Tolerance (at, 2);
    for (int i = 0; i < 4; ++i)
        if (PointsNear (pt, p[i], tol))
        {
            hit.kind = hit.part = i;
            return true;
        }
    const int space = at.staff != nullptr ? (int) at.staff->GetSpaceSize (at.score, GetStaff()) : 0;
    // The text stands on the point, so the box reaches one space up from it and half a space to
    // each side.
    if (pt.x >= p[4].x - space / 2 && pt.x < p[4].x + space / 2 && pt.y >= p[4].y - space && pt.y <= p[4].y)
    {
        hit.kind = hit.part = 4;
        return true;
    }
    if (pt.x < std::min (p[0].x, p[3].x) || pt.x > std::max (p[0].x, p[3].x))
        return false;
    if (Has (kHasSlur))
    {
        const TPoint ctrl[4] = { p[0], p[1], p[2], p[3] };
        TPoint flat[11];
        const int m = BezierToPoints (ctrl, flat, 10);
        // The curve is tested as a chain of short straight pieces, with one unit of vertical play.
        for (int i = 1; i < m; ++i)
            if (pt.x >= std::min (flat[i - 1].x, flat[i].x) && pt.x <= std::max (flat[i - 1].x, flat[i].x)
                && std::abs (YOnLinePts (flat[i - 1], flat[i], pt.x) - pt.y) <= 1)
            {
                hit.kind = hit.part = -32767;
                return true;
            }
    }
    else if (Has (kHasBracket) && std::abs (YOnLinePts (p[1], p[2], pt.x) - pt.y) <= 1)
    {
        hit.kind = hit.part = -32767;
        return true;
    }
    return false;
}

// Widens the inherited rectangle so that the number fits in. With a space of 10 and the number at
// y 50 above the notes, the top is no lower than 50 - 15 = 35. A ratio of 0 returns the inherited
// rectangle.
TRect CTuplet::GetRect (const TItemPlace& at)
{
    TRect r = CTieType::GetRect (at);
    TPoint p[8];
    if (m_tupletTop == 0 || CalcShape (at, p) < 5 || at.staff == nullptr)
        return r;
    const int space = (int) at.staff->GetSpaceSize (at.score, GetStaff());
    const int top = IsAbove() ? std::min (r.y, p[4].y - 3 * space / 2) : r.y;
    const int bottom = IsAbove() ? r.y + r.h : std::max (r.y + r.h, p[4].y + space);
    const int left = std::min (r.x, p[4].x - space / 2), right = std::max (r.x + r.w, p[4].x + space / 2);
    return TRect { left, top, right - left, bottom - top };
}

// The references choose once whether the drag changes the score's offsets or the part's, so the
// cases below serve both.
void CTuplet::DragBy (TDragInfo& drag)
{
    const bool part = InLinkedPart (drag.score);
    int16_t& sh = part ? m_childOffsets[0] : m_startHOffset;
    int16_t& sv = part ? m_childOffsets[1] : m_startVOffset;
    int16_t& eh = part ? m_childOffsets[2] : m_endHOffset;
    int16_t& ev = part ? m_childOffsets[3] : m_endVOffset;
    auto addHeight = [&] (int dy) {
        // A part without its own height starts from the score's: at height 100 a first drag of 10
        // stores 110, not 10.
        if (part)
            m_childOffsets[4] = (int16_t) ((m_childOffsets[4] != 0 ? m_childOffsets[4] : m_height) + dy);
        else
            m_height = (int16_t) (m_height + dy);
    };
    switch (drag.hit.kind)
    {
        case 0:
            // Dragging a hook tip sideways moves its end of the tuplet, while dragging it up or
            // down changes the height that both hooks share.
            sh = (int16_t) (sh + drag.dx);
            addHeight (drag.dy);
            break;
        case 1:
            sh = (int16_t) (sh + drag.dx);
            sv = (int16_t) (sv + drag.dy);
            break;
        case 2:
            eh = (int16_t) (eh + drag.dx);
            ev = (int16_t) (ev + drag.dy);
            break;
        case 3:
            eh = (int16_t) (eh + drag.dx);
            addHeight (drag.dy);
            break;
        case 4:
            // The child offsets have no entry for the number, so in a part it stays where the
            // score puts it.
            if (! part)
            {
                m_numberHOffset = (int16_t) (m_numberHOffset + drag.dx);
                m_numberVOffset = (int16_t) (m_numberVOffset + drag.dy);
            }
            break;
        case -32767:
            sh = (int16_t) (sh + drag.dx);
            eh = (int16_t) (eh + drag.dx);
            sv = (int16_t) (sv + drag.dy);
            ev = (int16_t) (ev + drag.dy);
            break;
        default: break;
    }
}

// Takes the ratio off the notes and marks their beams for repair, then flags the record as deleted
// without removing it. Without a track bar only the flag is set.
void CTuplet::Delete (CTrkBar* tb)
{
    if (tb != nullptr)
    {
        int otherEnd = -1;
        for (CScoreItem* it = nullptr; tb->GetNextInSV (it, GetItemSV());)
        {
            auto* item = static_cast<CBarItem*> (it);
            // Remembers how far other tuplets starting in this range reach, so their notes keep
            // their marks. With this one on slots 0 to 8 and another on 3 to 5, notes at 0 to 2
            // and 6 to 8 are cleared. This relies on a tuplet coming before its notes in the walk.
            if (item->IsTuplet() && item != this && item->m_slot >= m_slot && item->m_slot <= m_endSlot)
                otherEnd = std::max (otherEnd, (int) static_cast<CTuplet*> (item)->m_endSlot);
            if (! item->IsNoteOrRest() || item->m_slot < m_slot || item->m_slot > m_endSlot)
                continue;
            if (item->m_slot <= otherEnd)
                continue;
            auto* rh = static_cast<CRawHead*> (item);
            rh->SetValueFlag (CRawHead::kTuplet, false);
            rh->m_tupletTop = rh->m_tupletBot = 0;
            if (rh->HasBeam())
                if (auto* beam = static_cast<CBeam*> (tb->FindBeam (rh)))
                    beam->SetRepairMark (true);
        }
    }
    m_flags |= kDeleted;
}

// Anything but a tuplet, null included, clears the child offsets, so the part falls back to the
// score's placement.
void CTuplet::CopyLinkedData (const CBarItem* other)
{
    if (other != nullptr && other->IsTuplet())
        std::memcpy (m_childOffsets, static_cast<const CTuplet*> (other)->m_childOffsets, sizeof m_childOffsets);
    else
        std::memset (m_childOffsets, 0, sizeof m_childOffsets);
}

void CTuplet::SyncDirection (const TItemPlace& at)
{
    // A part height of 0 has no side of its own, so it passes both tests and nothing is flipped.
    if ((m_childOffsets[4] < 0 && m_height >= 0) || (m_childOffsets[4] > 0 && m_height < 0))
    {
        m_childOffsets[4] = (int16_t) -m_childOffsets[4];
        Flip (at, 0);
    }
}

// ---- files
void CTuplet::WriteXML (juce::XmlElement& e) const
{
    CTieType::WriteXML (e);
    // Flags that are off and offsets of zero are left out; ReadXML takes the same defaults for
    // them, so nothing is lost.
    for (const TFlagAttr& f : kFlagAttrs)
        if (Has (f.bit))
            e.setAttribute (f.name, 1);
    e.setAttribute ("height", m_height);
    e.setAttribute ("tupletTop", m_tupletTop);
    e.setAttribute ("tupletBot", m_tupletBot);
    if (m_numberHOffset != 0)
        e.setAttribute ("numberHOffset", m_numberHOffset);
    if (m_numberVOffset != 0)
        e.setAttribute ("numberVOffset", m_numberVOffset);
    if (ChildOffsetsSet (m_childOffsets))
        SetXmlShortArray (e, "childOffsets", m_childOffsets, 5);
}

void CTuplet::ReadXML (const juce::XmlElement& e)
{
    CTieType::ReadXML (e);
    m_tupletFlags = 0;
    for (const TFlagAttr& f : kFlagAttrs)
        Set (f.bit, e.getBoolAttribute (f.name, false));
    m_spare = 0;
    m_height = (int16_t) e.getIntAttribute ("height", 0);
    // The ratio is stored in bytes, so values from a file are clamped before the cast; 300 becomes
    // 255 instead of wrapping to 44.
    m_tupletTop = (uint8_t) std::clamp (e.getIntAttribute ("tupletTop", 0), 0, 255);
    m_tupletBot = (uint8_t) std::clamp (e.getIntAttribute ("tupletBot", 0), 0, 255);
    m_numberHOffset = (int16_t) e.getIntAttribute ("numberHOffset", 0);
    m_numberVOffset = (int16_t) e.getIntAttribute ("numberVOffset", 0);
    // The repel offsets aren't written to the file, so they start from zero after reading.
    m_repelH = m_repelV = 0;
    GetXmlShortArray (e, "childOffsets", m_childOffsets, 5);
    SetLength (kLength);
}

// A record under 50 bytes can't hold the fields converted here, so it is rejected as corrupted
// before they are touched. The later fields start at zero.
void CTuplet::ConvertOld()
{
    CTieType::ConvertOld();
    // Older tuplets end after the number offsets: repel and part offsets came later.
    if (GetLength() < 50)
        ThrowOnError (kErrCorrupted);
    Swap16Units (m_height);
    Swap16Units (m_numberHOffset);
    Swap16Units (m_numberVOffset);
    m_repelH = m_repelV = 0;
    std::memset (m_childOffsets, 0, sizeof m_childOffsets);
}

void CTuplet::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    // RatioTop and RatioBot return 0 for records shorter than kLength, so an old one gets the full
    // length here to have its ratio read.
    SetLength (kLength);
}

