/*
 * Places, draws, drags, loads and saves dynamic marks. The anchor is worked out in one place, and
 * both the box and the drawing start from it, so a new kind of offset belongs there. A drag keeps
 * its sideways movement in file-level state until the drop, while vertical movement goes straight
 * into the record; in a linked part both go into the part's own offsets instead. Old binary
 * records are unpacked or converted into the present layout and given its length.
 */
#include "items/CDynamic.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cstring>
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "formats/CChunkFile.h"
#include "score/CExtractor.h"
#include "items/ItemXml.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrackExpressions.h"
#include "score/ScoreGlobals.h"
#include "score/CTrkBar.h"
#include "score/TDragInfo.h"
#include "score/TRecordChain.h"

using namespace TextItemDraw;

const TDynamicGlyph gDynamicGlyphs[kNumDynamicKinds] = {
    { 0xE529, 11, 7 }, { 0xE52A, 11, 7 }, { 0xE52B, 11, 7 }, { 0xE520, 11, 7 }, { 0xE52C, 11, 7 },
    { 0xE52D, 17, 7 }, { 0xE522, 17, 7 }, { 0xE52F, 17, 7 }, { 0xE530, 17, 7 }, { 0xE531, 17, 7 },
    { 0xE536, 17, 7 }, { 0xE535, 17, 7 }, { 0xE539, 17, 7 }, { 0xE53B, 17, 7 }, { 0xE534, 17, 7 },
    { 0xE537, 17, 7 }
};

const char* const gDynamicNames[kNumDynamicKinds] = { "pppp", "ppp", "pp", "p", "mp", "mf", "f", "ff",
                                                  "fff", "ffff", "sf", "fz", "sfz", "sffz", "fp", "sfp" };

bool IsFShapedDynamic (int kind)
{
    return (kind >= 6 && kind <= 9) || kind == 11 || kind == 14;
}

namespace
{
constexpr int kLeftParen = 0xE092, kRightParen = 0xE093;

// The dynamic being dragged and its running horizontal movement (page units).
const CDynamic* sDraggedDynamic = nullptr;
int sDynamicDragDX = 0;

// Decides which pair of offsets a movement belongs to: the part's m_childOffset or the record's
// own. Placing, dragging and dropping all ask this, and must agree, or a movement would be stored
// in one pair and read from the other.
bool PartOffsetsApply (CScore* score) { return InLinkedPart (score) && ! gExtractor.m_bBuildingLinked; }

// The clamp keeps the glyph table look-ups in range whatever m_index holds.
int Kind (const CDynamic& d) { return std::clamp<int> (d.m_index, 0, kNumDynamicKinds - 1); }

// Room between the left parenthesis and the glyph, units: the glyph's own white space
// differs by kind.
int ParenGap (int kind)
{
    if (kind <= 3)
        return 50;
    if (kind <= 5)
        return 25;
    if (IsFShapedDynamic (kind))
        return 75;
    return 0;
}

void UseMusicFont (CArtist& artist, const CScore* score, const CStaff& staff, const CDynamic& d)
{
    artist.UseMusicFont (-1, staff.GetMusicFontSize (score, d.GetStaff()));
}

// The glyph's left edge, view pixels.
int GlyphX (const CScore* score, const CStaff& staff, const CDynamic& d, TPoint anchor, int glyphWidth)
{
    // The glyph is centred on the anchor, and moved 50 units right while the stem bit is clear.
    // GetRect applies the same shift, so the two have to change together.
    const int shift = (d.m_placement & 1) == 0 ? staff.UnitsToScreen (score, 50, d.GetStaff()) : 0;
    return anchor.x + shift - glyphWidth / 2;
}
} // namespace

CDynamic::CDynamic()
{
    // Only the bytes after the common header are cleared here; SetHeader then fills in status and
    // length. Controller 7 has to come after the clearing.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (DYNAMIC_OBJ, kLength);
    m_ctrl = 7;
}

void CDynamic::SetKind (int kind)
{
    if (kind >= 0 && kind < kNumDynamicKinds)
        m_index = (int16_t) kind;
}

TPoint CDynamic::GetAnchor (CBar& bar, const CStaff& staffRec) const
{
    // In a linked part the drag is already inside m_childOffset, so the running movement is added
    // only outside one. It has no vertical share because DragBy has already put that into
    // m_vOffset.
    int d = 0, e = 0;
    if (PartOffsetsApply (bar.m_pScore))
    {
        d = m_childOffset[0];
        e = m_childOffset[1];
    }
    else if (sDraggedDynamic == this)
        d = sDynamicDragDX;
    if (bar.m_pScore != nullptr)
    {
        const CPlacedOffsets::TOffset placed = bar.m_pScore->m_placed.Of (*this);
        d += placed.dx;
        e += placed.dy;
    }
    const int staff = GetStaff();
    // The dynamics line has four entries, so the staff number is clamped for this look-up only;
    // the conversion to y still gets the unclamped number.
    const int line = staffRec.m_dynamicOffsets[std::clamp (staff, 0, 3)];
    return { bar.SlotToXOffset (&staffRec, m_slot, m_hOffset + m_repelHOffset + d),
             staffRec.OffsetToY (bar.GetPage(), line + m_vOffset + m_repelVOffset + e, staff) };
}

int CDynamic::BoxMiddle() const
{
    const TDynamicGlyph& g = gDynamicGlyphs[Kind (*this)];
    // For f the table gives 17 above and 7 below: (7 - 17) * 8 / 2 = -40, a middle 40 hundredths
    // of a space over the baseline.
    return (g.below - g.above) * 8 / 2;
}

TRect CDynamic::GetRect (const TItemPlace& at)
{
    if (at.artist == nullptr || at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    return GetRect (*at.artist, *at.bar, *at.staff);
}

TRect CDynamic::GetRect (CArtist& artist, CBar& bar, const CStaff& staffRec)
{
    const TDynamicGlyph& g = gDynamicGlyphs[Kind (*this)];
    const TPoint a = GetAnchor (bar, staffRec);
    const int staff = GetStaff();
    // The width depends on the selected font, so it is measured between push and pop, which leaves
    // the caller's font as it was.
    artist.PushFont();
    UseMusicFont (artist, bar.m_pScore, staffRec, *this);
    int w = artist.GetGlyphWidth (g.code);
    artist.PopFont();
    int cx = a.x + ((m_placement & 1) == 0 ? staffRec.UnitsToScreen (bar.m_pScore, 50, staff) : 0);
    if (IsFShapedDynamic (Kind (*this)))
    {
        // Moving the centre as well as widening puts the extra room on the left. With centre 100,
        // width 40 and extra 4, the glyph spans 80 to 120 and the box 74 to 118.
        const int extra = staffRec.UnitsToScreen (bar.m_pScore, 25, staff);
        cx -= extra;
        w += extra;
    }
    const int bottom = a.y + staffRec.UnitsToScreen (bar.m_pScore, g.below * 8, staff);
    // The min keeps the height from going negative.
    const int top = std::min (bottom, a.y - staffRec.UnitsToScreen (bar.m_pScore, g.above * 8, staff));
    return { cx - w / 2, top, w, bottom - top };
}

void CDynamic::Draw (const TDrawContext& dc)
{
    if (dc.artist == nullptr || dc.bar == nullptr || dc.staff == nullptr)
        return;
    const int kind = Kind (*this);
    const int staff = GetStaff();
    // Erasing comes before any drawing, since it would wipe the glyph otherwise. The margin is at
    // least one pixel, even at small zoom.
    if (IsOpaque() && ! dc.dragging)
    {
        TRect r = GetRect (*dc.artist, *dc.bar, *dc.staff);
        const int g = std::max (1, (int) PageToPixels (dc.score, 1.0f));
        const int er[4] = { r.x - g, r.y - g, r.w + 2 * g, r.h + 2 * g };
        dc.artist->ErasePageRect (er);
    }
    const TPoint a = GetAnchor (*dc.bar, *dc.staff);
    SetItemColor (dc, *this);
    // On screen, a mark that the part has moved is drawn in steel blue. This is set after
    // SetItemColor and so replaces the colour chosen there.
    const bool moved = PartOffsetsApply (dc.score) && ! dc.OnPaper() && (m_childOffset[0] != 0 || m_childOffset[1] != 0);
    if (moved)
        SetSteelBlue (*dc.artist);
    dc.artist->PushFont();
    UseMusicFont (*dc.artist, dc.score, *dc.staff, *this);
    const int code = gDynamicGlyphs[kind].code;
    const int w = dc.artist->GetGlyphWidth (code);
    const int x = GlyphX (dc.score, *dc.staff, *this, a, w);
    dc.artist->DrawGlyph (code, (float) x, (float) a.y);
    if (m_parens == 1)
    {
        // The parentheses stand half a space over the baseline. For f the left one keeps 75 units
        // from the glyph, for p 50; the right gap is a third of 50 units for every kind.
        const int py = a.y - dc.staff->UnitsToScreen (dc.score, 50, staff);
        const int lw = dc.artist->GetGlyphWidth (kLeftParen);
        dc.artist->DrawGlyph (kLeftParen, (float) (x - lw - dc.staff->UnitsToScreen (dc.score, ParenGap (kind), staff)), (float) py);
        dc.artist->DrawGlyph (kRightParen, (float) (x + w + dc.staff->UnitsToScreen (dc.score, 50, staff) / 3), (float) py);
    }
    if (moved)
    {
        const int line = dc.staff->m_dynamicOffsets[std::clamp (staff, 0, 3)];
        // Repeats the anchor's sum without m_childOffset, so that the line below joins the mark to
        // the place it would have without the part's movement.
        const TPoint home { dc.bar->SlotToXOffset (dc.staff, m_slot, m_hOffset + m_repelHOffset),
                            dc.staff->OffsetToY (dc.page, line + m_vOffset + m_repelVOffset, staff) };
        dc.artist->DrawStyledLine (2, (float) home.x, (float) home.y, (float) a.x, (float) a.y,
                                 (float) std::max (1, dc.staff->UnitsToScreen (dc.score, 16, staff)));
    }
    dc.artist->PopFont();
    ResetColor (*dc.artist);
}

void CDynamic::Repel (int dx, int dy)
{
    // Calls add up until ClearRepel sets both offsets back to zero.
    m_repelHOffset = (int16_t) (m_repelHOffset + dx);
    m_repelVOffset = (int16_t) (m_repelVOffset + dy);
}

void CDynamic::CopyLinkedData (const CBarItem* other)
{
    if (other != nullptr && other->IsDynamic())
        std::memcpy (m_childOffset, static_cast<const CDynamic*> (other)->m_childOffset, sizeof m_childOffset);
    else
        m_childOffset[0] = m_childOffset[1] = 0;
}

void CDynamic::UpdateChannel (const CTrack& track)
{
    // A negative answer means that the voice has no volume controller, and the mark then plays as
    // a velocity.
    const int ctrl = GetTrackVolumeController (track, GetVoice());
    if (ctrl < 0)
    {
        m_ctrl = 7;
        m_playType = 0;
    }
    else
    {
        m_ctrl = (int16_t) ctrl;
        m_playType = 1;
    }
}

void CDynamic::RemapChannels (const CTrack& track)
{
    // The stored number is 1-based and the look-up 0-based: 3 asks for channel 2 and stores the
    // answer plus one. 0 means the voice's own channel and stays 0.
    if (m_channelNum > 0)
        m_channelNum = (int16_t) (GetTrackChannel (track, m_channelNum - 1) + 1);
}

void CDynamic::BeginDrag()
{
    sDraggedDynamic = this;
    sDynamicDragDX = 0;
}

void CDynamic::DragBy (CScore* score, int dx, int dy)
{
    if (PartOffsetsApply (score))
    {
        m_childOffset[0] = (int16_t) (m_childOffset[0] + dx);
        m_childOffset[1] = (int16_t) (m_childOffset[1] + dy);
        return;
    }
    // The sideways movement waits in the running sum, which GetAnchor adds for the dragged mark,
    // and reaches m_hOffset only in EndDrag.
    sDynamicDragDX += dx;
    m_vOffset = (int16_t) (m_vOffset + dy);
}

void CDynamic::EndDrag (CScore* score)
{
    // If DragTo has already cleared the running sum, this adds nothing, so the movement is not
    // counted twice. The sum is an int and is clamped to what the 16-bit field can hold.
    if (sDraggedDynamic == this && ! PartOffsetsApply (score))
        m_hOffset = (int16_t) std::clamp (m_hOffset + sDynamicDragDX, -32768, 32767);
    sDraggedDynamic = nullptr;
    sDynamicDragDX = 0;
}

void CDynamic::DragBy (TDragInfo& drag) { DragBy (drag.score, drag.dx, drag.dy); }

void CDynamic::EndDrag (TDragInfo& drag)
{
    if (PartOffsetsApply (drag.score))
    {
        m_flags &= (uint8_t) ~kDeleted;
        UpdateLinkedItem (drag.place);
    }
    else
        CBarItem::EndDrag (drag);
    // Comes last because it clears the running movement, which DragTo needs for its first
    // measurement.
    EndDrag (drag.score);
}

CBarItem* CDynamic::DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag)
{
    // The box is measured while the running movement still counts. That movement is then cleared,
    // so that the later measurements show only what the record itself holds.
    const TRect dragged = GetRect (drag.place);
    if (sDraggedDynamic == this)
        sDynamicDragDX = 0;
    // The base moves the record when the drop lands in another track bar than a's.
    const CTrkBar* from = a.m_pTrkBar;
    a.m_point.y += dragged.h / 2;
    auto* moved = static_cast<CDynamic*> (CBarItem::DragTo (a, b, drag));
    if (moved == nullptr)
        return nullptr;
    // measured where the drop put it
    const TItemPlace landed = a.m_pTrkBar != nullptr ? PlaceOf (ChainOf (*a.m_pTrkBar), drag.place) : drag.place;
    // One offset unit at a time toward the dragged edge (the first move that shows tells the
    // direction); a step that would pass it is taken back.
    auto approach = [moved, &landed] (int target, bool horizontal) {
        auto pos = [moved, horizontal, &landed] {
            const TRect r = moved->GetRect (landed);
            return horizontal ? r.x : r.y;
        };
        auto move = [moved, horizontal] (int d) { moved->MoveBy (horizontal ? d : 0, horizontal ? 0 : d); };
        int at = pos(), unit = 1;
        bool known = false;
        for (int guard = 0; guard < 20000 && at != target; ++guard)
        {
            move (unit);
            const int now = pos();
            // One offset unit can be less than a pixel, so a step may show no change; stepping
            // simply goes on. The guard ends the loop if the box never reaches the target.
            if (now == at)
                continue;
            if (! known)
            {
                known = true;
                // Opposite signs mean that the first visible change led away from the target.
                // Every step so far went the same way, so if the third one showed it (guard 2),
                // three are taken back before turning round.
                if ((now - at) * (target - at) < 0)
                {
                    // moved away: back to the start and the other way
                    move (-unit * (guard + 1));
                    unit = -unit;
                    at = pos();
                    continue;
                }
            }
            // With the target at 101, a step from 100 to 102 gives (-1) * 1, below zero, and is
            // undone; landing exactly on 101 gives 0 and ends the loop.
            if ((target - now) * (target - at) < 0)
            {
                move (-unit);
                return;
            }
            at = now;
        }
    };
    approach (dragged.x, true);
    approach (dragged.y, false);
    // Another track bar may belong to another track, whose voice may use a different volume
    // controller.
    if (a.m_pTrkBar != from && a.m_pTrkBar != nullptr)
        if (const CTrack* track = ChainOf (*a.m_pTrkBar).track)
            moved->UpdateChannel (*track);
    return moved;
}

int16_t OldBodyCoord (const uint8_t* p)
{
    return ScaleOldCoord16 (OldBodyShort (p));
}

// the whole stored body is read so that the next record starts where it should
void ReadCompactOldBody (CBarItem& item, CChunkFile& file, uint8_t* body, int need)
{
    // The length counts the 20 header bytes. A length of 28 leaves 8: with a need of 6, six are
    // stored and two read past.
    const int n = item.GetLength() - 20;
    if (n < need)
        ThrowOnError (kErrCorrupted);
    file.ReadBytes (body, need);
    for (int i = need; i < n; ++i)
        file.GetByte();
    item.SetStaff (0);
    // The qualified call runs the base conversion alone, even where the item's class overrides
    // ConvertOld.
    item.CBarItem::ConvertOld();
}

void CDynamic::ReadOldBody (CChunkFile& file)
{
    const bool old = gFileVersion <= 1023;
    uint8_t b[8] = {};
    ReadCompactOldBody (*this, file, b, old ? 6 : 8);
    // Once flipped, bit 0 is all voices, bits 1-2 the play type, bit 3 opaque and bits 4-7 the
    // kind. For example, 0x63 is kind 6, not opaque, play type bits 1, all voices.
    const uint8_t f = FlipBits11114 (b[2]);
    int p = (f >> 1) & 3, ctrl = b[6], channel = b[7];
    if (old)
    {
        // Only six bytes were read for these files, so the controller comes from the table instead
        // of the body.
        int playType = 1;
        MapOldPlayType (p, playType, ctrl);
        p = playType;
        channel = 0;
    }
    m_vOffset = (int16_t) (OldBodyCoord (b) - 400);
    m_hOffset = (int16_t) (OldBodyCoord (b + 4) + 75);
    m_playType = (int16_t) (p > 0 ? p - 1 : 0);
    m_flags1 = (uint8_t) (f & 1);
    m_flags2 = (uint8_t) ((f >> 3) & 1);
    m_index = (int16_t) (f >> 4);
    m_value = b[3];
    m_ctrl = (int16_t) ctrl;
    m_channelNum = (int16_t) channel;
    m_repelHOffset = m_repelVOffset = 0;
    m_childOffset[0] = m_childOffset[1] = 0;
    // Must follow the reading of the body, which takes its byte count from the old length.
    SetLength (kLength);
}

void MapOldPlayType (int stored, int& playType, int& controller)
{
    // Stored 3 gives play type 1 on controller 11, and stored 1 is the one value that gives
    // velocity.
    static const int ctrl[4] = { 7, 7, 1, 11 };
    playType = stored == 1 ? 0 : 1;
    controller = stored >= 0 && stored < 4 ? ctrl[stored] : controller;
}

void CDynamic::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    if (version <= 767)
    {
        // The mapping takes int references, which the 16-bit fields cannot bind to, hence the
        // local copies.
        int playType = 1, ctrl = m_ctrl;
        MapOldPlayType (m_playType, playType, ctrl);
        m_playType = (int16_t) playType;
        m_ctrl = (int16_t) ctrl;
    }
    CorrectOldKind();
    SetLength (kLength);
}

// Run this once per load: a second run would move kind 13 on from 14 to 15. It goes by the global
// file version, not by the version passed to ConvertOld2.
void CDynamic::CorrectOldKind()
{
    // the last kind has nowhere to go and stays the last
    if ((gFileVersion < 1026 || (gFileVersion == 1026 && gFileRelease <= 6)) && m_index >= 13)
        m_index = (int16_t) std::min (m_index + 1, kNumDynamicKinds - 1);
}

void CDynamic::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    // Zero offsets are left out, and ReadXML's default of 0 restores them.
    SetNonZeroAttribute (e, "hOffset", m_hOffset);
    SetNonZeroAttribute (e, "vOffset", m_vOffset);
    SetNonZeroAttribute (e, "repelHOffset", m_repelHOffset);
    SetNonZeroAttribute (e, "repelVOffset", m_repelVOffset);
    SetFlagAttribute (e, "allVoices", IsAllVoices());
    SetFlagAttribute (e, "opaque", IsOpaque());
    // kept so that a reopened score draws as it was saved
    SetFlagAttribute (e, "parens", m_parens != 0);
    SetFlagAttribute (e, "placement", (m_placement & 1) != 0);
    e.setAttribute ("playType", m_playType);
    e.setAttribute ("index", m_index);
    e.setAttribute ("value", m_value);
    e.setAttribute ("ctrl", m_ctrl);
    e.setAttribute ("channelNum", m_channelNum);
    e.setAttribute ("childOffset", juce::String (m_childOffset[0]) + "," + juce::String (m_childOffset[1]));
}

void CDynamic::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_hOffset = GetShortAttribute (e, "hOffset", 0);
    m_vOffset = GetShortAttribute (e, "vOffset", 0);
    m_repelHOffset = GetShortAttribute (e, "repelHOffset", 0);
    m_repelVOffset = GetShortAttribute (e, "repelVOffset", 0);
    m_flags1 = e.getBoolAttribute ("allVoices", false) ? 1 : 0;
    SetOpaque (e.getBoolAttribute ("opaque", false));
    m_parens = e.getBoolAttribute ("parens", false) ? 1 : 0;
    m_placement = e.getBoolAttribute ("placement", false) ? 1 : 0;
    m_playType = (int16_t) std::clamp (e.getIntAttribute ("playType", 0), 0, 1);
    // The raw index is kept beside the clamped one, because the check at the end needs to see the
    // value as it was stored. A missing index reads as 0 and keeps the record.
    const int index = e.getIntAttribute ("index", 0);
    m_index = (int16_t) std::clamp (index, 0, kNumDynamicKinds - 1);
    m_value = (int16_t) std::clamp (e.getIntAttribute ("value", 0), 0, 127);
    SetCtrlNum (e.getIntAttribute ("ctrl", 7));
    // When both names are present, "voiceNum" wins.
    m_channelNum = GetShortAttribute (e, e.hasAttribute ("voiceNum") ? "voiceNum" : "channelNum", 0);
    // Missing numbers become 0: "12" alone gives 12 and 0.
    const juce::StringArray child = juce::StringArray::fromTokens (e.getStringAttribute ("childOffset"), ",", "");
    for (int i = 0; i < 2; ++i)
        m_childOffset[i] = (int16_t) std::clamp (i < child.size() ? child[i].getIntValue() : 0, -32768, 32767);
    // the staff's dynamics line has four entries
    if (GetStaff() > 3)
        SetStaff (3);
    if (index < 0 || index >= kNumDynamicKinds)
        Delete (nullptr);
}
