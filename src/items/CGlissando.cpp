/*
 * Computes, draws, hit tests and edits a line between two note heads, and reads and writes its
 * record. CalcShape turns the end points into start, middle, end and, with text, a text anchor.
 * DrawShape and HitTest both rely on that order, and DragBy acts on the kind that HitTest reports.
 * In a linked part, dragging the line changes the child offsets, which GetOffsets adds to the
 * stored ones. ConvertOld and ConvertOld2 bring older records to the present layout.
 */
#include "items/CGlissando.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "app/XmlHelpers.h"
#include "drawing/CArtist.h"
#include "formats/CChunkFile.h"
#include "items/CNote.h"
#include "items/ItemXml.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

namespace
{
constexpr int kWavyGlyph = 0xEAA9;
const char* const kDefaultText = "gliss.";

// Gives null for a null pointer or an item that is not a note, so the callers skip these quietly.
// ALL_PARTS selects head 0.
CHead* HeadOf (CRawHead* note, int part)
{
    if (note == nullptr || note->GetStatus() != NOTE_OBJ)
        return nullptr;
    return static_cast<CRawNote*> (note)->GetHead (part == ALL_PARTS ? 0 : part);
}

bool AnySet (const int16_t* v, int n)
{
    return std::any_of (v, v + n, [] (int16_t x) { return x != 0; });
}

// Unmutes every item of the track from (bar a, slot sa) to (bar b, slot sb), both inclusive.
void UnmuteBetween (CTrkBar* first, int bars, int startSlot, int endSlot)
{
    // With bars 2, start slot 512 and end slot 256, the first measure is taken from 512 on, the
    // second whole and the third up to 256. With bars 0 both limits apply to the same measure. The
    // walk stops early if the track runs out of measures.
    CTrkBar* tb = first;
    for (int b = 0; b <= bars && tb != nullptr; ++b, tb = tb->GetNextTrkBar())
    {
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if ((b == 0 && item->m_slot < startSlot) || (b == bars && item->m_slot > endSlot))
                continue;
            item->SetMute (false);
        }
    }
}
} // namespace

CGlissando::CGlissando() : CTieType (kNoInit)
{
    // The base is built without initialisation, so the record is cleared here from byte 8 on;
    // length and status are written after that.
    std::memset (Bytes() + 8, 0, kLength - 8);
    m_length = kLength;
    m_status = GLISSANDO_OBJ;
}

void CGlissando::SetWavy (int v)
{
    if (v == 0 || v == 1)
        m_style = (uint8_t) v;
}

void CGlissando::SetText (const juce::String& s)
{
    // Clearing the whole field first leaves no bytes of a longer earlier text behind the new
    // terminator.
    std::memset (m_text, 0, sizeof m_text);
    StringCopyStr (m_text, s, (int) sizeof m_text);
}

juce::String CGlissando::GetText() const
{
    // The length search stops at the field's 32 bytes, so a text without a terminator is not read
    // past its end.
    return juce::String::fromUTF8 (m_text, (int) strnlen (m_text, sizeof m_text));
}

juce::String CGlissando::GetShownText() const
{
    const juce::String t = GetText();
    return t.isEmpty() ? juce::String (kDefaultText) : t;
}

TFontInfo CGlissando::GetShownFont() const
{
    if (m_font.size != 0)
        return m_font;
    TFontInfo f = gDefaultTextFont;
    f.size = 9;
    return f;
}

// Adds the part's own movement on top of the base result. The fifth child offset has no share in
// the position.
void CGlissando::GetOffsets (CScore* score, int* startH, int* startV, int* endH, int* endV) const
{
    CTieType::GetOffsets (score, startH, startV, endH, endV);
    if (InLinkedPart (score))
    {
        *startH += m_childOffsets[0];
        *startV += m_childOffsets[1];
        *endH += m_childOffsets[2];
        *endV += m_childOffsets[3];
    }
}

// The caller must supply room for four points. Returns 3 without text and 4 with it; pts[3] is
// written only in the second case.
int CGlissando::CalcShape (const TItemPlace& at, TPoint* pts)
{
    GetEndPoints (at, pts[0], pts[2]);
    const double dx = pts[2].x - pts[0].x, dy = pts[2].y - pts[0].y;
    const double length = std::hypot (dx, dy);
    const int m = (int) length / 2;
    pts[1] = pts[0];
    if (length > 0)
        pts[1] = TPoint { pts[0].x + (int) (dx * m / length), pts[0].y + (int) (dy * m / length) };
    if ((m_hasText & 1) == 0)
        return 3;
    const double s = at.staff != nullptr ? at.staff->GetSpaceSize (at.score, GetStaff()) : 0.0;
    const double t = -1.1 * s;
    pts[3] = pts[0];
    if (length > 0)
        pts[3] = TPoint { pts[0].x + (int) ((dx * m - dy * t) / length), pts[0].y + (int) ((dx * t + dy * m) / length) };
    if (at.staff != nullptr)
    {
        pts[3].x += at.staff->UnitsToScreen (at.score, m_txHOffset, GetStaff());
        // The stored vertical text offset counts upwards while screen y counts downwards, hence
        // the subtraction.
        pts[3].y -= at.staff->UnitsToScreen (at.score, m_txVOffset, GetStaff());
    }
    return 4;
}

void CGlissando::DrawShape (const TDrawContext& dc, TPoint* pts, int n)
{
    // Steel blue and the guide line mark a glissando that was moved in a linked part. Neither
    // appears in print.
    const bool guide = InLinkedPart (dc.score) && ! dc.IsPrinting() && AnySet (m_childOffsets, 5);
    if (guide)
        dc.artist->SetColour (juce::Colours::steelblue);
    const int staff = GetStaff();
    // Without a staff the width is zero, and a straight line is then not drawn at all.
    const float pen = dc.staff != nullptr ? dc.staff->PageToPixelsF (dc.score, m_lineThickness, staff) : 0.0f;
    TPoint a = pts[0], b = pts[2];
    if (IsWavy())
    {
        dc.artist->PushFont();
        if (dc.staff != nullptr)
            dc.artist->UseMusicFont (-1, dc.staff->GetMusicFontSize (dc.score, staff));
        dc.artist->DrawGlyphLine (a, b, kWavyGlyph);
        dc.artist->PopFont();
    }
    else if (pen > 0.0f)
    {
        // The line is raised by its own thickness from the computed points.
        dc.artist->DrawLine ((float) a.x, (float) a.y - pen, (float) b.x, (float) b.y - pen, pen);
    }

    if (n >= 4 && (m_hasText & 1) != 0 && dc.staff != nullptr)
    {
        // The defaults are drawn, never stored: drawing must not change the document.
        const double dx = pts[2].x - pts[0].x, dy = pts[2].y - pts[0].y;
        const double r = std::hypot (dx, dy);
        const int degrees = (int) (std::atan2 (dy, dx) * 180.0 / juce::MathConstants<double>::pi);
        TFontInfo font = GetShownFont();
        if (dc.score != nullptr && dc.score->m_fontType == 1 && gGrooveTextFont.index >= 0)
        {
            font.index = gGrooveTextFont.index;
            font.size = (int16_t) (font.size + 1);
        }
        dc.artist->PushFont();
        // The one-point addition for the groove font comes before scaling, so it scales with the
        // score. The result is kept at 1 or more.
        font.size = (int16_t) std::max (1.0f, dc.score != nullptr ? dc.score->ScaleToScreenF (font.size) : (float) font.size);
        dc.artist->SetFontInfo (font);
        const juce::String text = GetShownText();
        const int w = dc.artist->GetStrWidth (text);
        const double space = dc.staff->GetSpaceSize (dc.score, staff);
        // Centres the text along the line. A length of 100 and a text 40 wide leave room 61, so it
        // starts 30 along, plus a sixth of a space. When the text hardly fits or is longer, it
        // starts 1 along instead.
        const int room = (int) r - w + 1;
        const double along = (room >= 4 ? room / 2 : 1) + space / 6.0;
        const double across = (int) (1.1 * space);
        double x = pts[0].x, y = pts[0].y;
        // With both ends on one point there is no direction to follow: the text stays at the start
        // and only its own offsets move it.
        if (r > 0)
        {
            x += (along * dx + across * dy) / r;
            y += (along * dy - across * dx) / r;
        }
        x += dc.staff->UnitsToScreen (dc.score, m_txHOffset, staff);
        y -= dc.staff->UnitsToScreen (dc.score, m_txVOffset, staff);
        dc.artist->TextRotated (text, (float) x, (float) y, degrees);
        dc.artist->PopFont();
    }

    // Joins the start as stored, without the child offsets, to the start as drawn, showing how far
    // the part has moved it.
    if (guide && dc.bar != nullptr && dc.staff != nullptr)
    {
        const float x0 = (float) dc.bar->SlotToXOffset (dc.staff, m_slot, m_startHOffset);
        const float y0 = (float) dc.staff->OffsetToY (dc.page, m_startVOffset, staff);
        dc.artist->DrawStyledLine (2, x0, y0, (float) pts[0].x, (float) pts[0].y, dc.staff->PageToPixelsF (dc.score, 16, staff));
    }
}

// Points are tried in the order start, middle, end, text. On a very short line where they overlap,
// the start wins.
bool CGlissando::HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    TPoint pts[4];
    const int n = CalcShape (at, pts);
    const int tol = Tolerance (at, 2);
    // These kinds run parallel to pts[0] to pts[2]; DragBy depends on the same numbers.
    const int kinds[3] = { 0, 1, 100 };
    for (int i = 0; i < 3; ++i)
        if (PointsNear (pt, pts[i], tol))
        {
            hit.kind = hit.part = kinds[i];
            return true;
        }
    if (n == 4)
    {
        // The text is hit by a square around its anchor, not by the extent of its letters, so the
        // width of the text has no influence.
        const int box = Tolerance (at, 4);
        if (std::abs (pt.x - pts[3].x) <= box && std::abs (pt.y - pts[3].y) <= box)
        {
            hit.kind = hit.part = 3;
            return true;
        }
    }
    return false;
}

void CGlissando::DragBy (TDragInfo& drag)
{
    const bool part = InLinkedPart (drag.score);
    const int kind = drag.hit.kind;
    if (kind == 3)
    {
        // The text has no offsets of its own per part, so dragging it in a linked part does
        // nothing.
        if (! part)
        {
            m_txHOffset = (int16_t) (m_txHOffset + drag.dx);
            m_txVOffset = (int16_t) (m_txVOffset - drag.dy);
        }
        return;
    }
    // In a part the movement goes to the child offsets, which leaves the offsets shared with the
    // score as they are.
    int16_t* sh = part ? &m_childOffsets[0] : &m_startHOffset;
    int16_t* sv = part ? &m_childOffsets[1] : &m_startVOffset;
    int16_t* eh = part ? &m_childOffsets[2] : &m_endHOffset;
    int16_t* ev = part ? &m_childOffsets[3] : &m_endVOffset;
    if (kind == 0 || kind == 1)
    {
        *sh = (int16_t) (*sh + drag.dx);
        *sv = (int16_t) (*sv + drag.dy);
    }
    // Kind 1 passes both this test and the one above, so start and end move by the same amount and
    // the line keeps its shape.
    if (kind == 1 || kind == 100)
    {
        *eh = (int16_t) (*eh + drag.dx);
        *ev = (int16_t) (*ev + drag.dy);
    }
}

// The head bits and mutes are undone while the track can still be searched for the two notes; each
// lookup also fills in the head to clear. Without a track the item is just marked as deleted.
void CGlissando::Delete (CTrkBar* own)
{
    if (own != nullptr)
    {
        int part = 0;
        if (CRawNote* n = own->FindTieNote (this, &part, true))
        {
            SetNoteEnd (n, false, part);
            n->SetMute (false);
        }
        if (CRawNote* n = own->FindTieNote (this, &part, false))
        {
            SetNoteStart (n, false, part);
            n->SetMute (false);
        }
        // A start stored after its end: the two notes exchange roles.
        if (m_endBar == 0 && m_endSlot < m_slot)
            UnmuteBetween (own, 0, m_endSlot, m_slot);
        else if (m_endBar >= 0)
            UnmuteBetween (own, m_endBar, m_slot, m_endSlot);
    }
    // The record is only marked here, not freed.
    m_flags |= kDeleted;
}

// Writes glissIn on the chosen head; Delete uses it with false to clear the bit. SetNoteEnd does
// the same for glissOut.
void CGlissando::SetNoteStart (CRawHead* note, bool on, int part)
{
    if (CHead* h = HeadOf (note, part))
        h->Set (CHead::kGlissIn, on);
}

void CGlissando::SetNoteEnd (CRawHead* note, bool on, int part)
{
    if (CHead* h = HeadOf (note, part))
        h->Set (CHead::kGlissOut, on);
}

// A missing item or one of another kind resets the part's offsets to zero instead of keeping the
// old ones.
void CGlissando::CopyLinkedData (const CBarItem* other)
{
    if (other != nullptr && other->GetStatus() == GLISSANDO_OBJ)
        std::memcpy (m_childOffsets, static_cast<const CGlissando*> (other)->m_childOffsets, sizeof m_childOffsets);
    else
        std::memset (m_childOffsets, 0, sizeof m_childOffsets);
}

void CGlissando::WriteXML (juce::XmlElement& e) const
{
    CTieType::WriteXML (e);
    SetFlagAttribute (e, "wavy", IsWavy());
    SetFlagAttribute (e, "hasText", (m_hasText & 1) != 0);
    e.setAttribute ("scaleType", m_scaleType);
    e.setAttribute ("lineThickness", m_lineThickness);
    SetNonZeroAttribute (e, "txHOffset", m_txHOffset);
    SetNonZeroAttribute (e, "txVOffset", m_txVOffset);
    SetFontAttribute (e, "font", m_font);
    e.setAttribute ("text", GetText());
    SetXmlShortArray (e, "childOffsets", m_childOffsets, 5);
}

void CGlissando::ReadXML (const juce::XmlElement& e)
{
    CTieType::ReadXML (e);
    if (e.getBoolAttribute ("wavy"))
        m_style = 1;
    m_hasText = e.getBoolAttribute ("hasText") ? 1 : 0;
    m_scaleType = (uint8_t) GetXmlIntInRange (e, "scaleType", 0, 0, 3);
    m_lineThickness = (uint8_t) GetXmlIntInRange (e, "lineThickness", 0, 0, 255);
    m_txHOffset = GetShortAttribute (e, "txHOffset", 0);
    m_txVOffset = GetShortAttribute (e, "txVOffset", 0);
    GetFontAttribute (e, "font", m_font);
    // Without the attribute the present text is kept. GetText returns a separate string, so
    // SetText may clear the field before copying.
    SetText (e.getStringAttribute ("text", GetText()));
    GetXmlShortArray (e, "childOffsets", m_childOffsets, 5);
    SetLength (kLength);
}

void CGlissando::ConvertOld()
{
    CTieType::ConvertOld();
    if (gFileVersion > 1023)
    {
        // The length is checked before the fields behind the old 40-byte block are touched; a
        // record too short to hold them is rejected as corrupted.
        if (GetLength() < kLength)
            ThrowOnError (kErrCorrupted);
        Swap16Units (m_txHOffset);
        Swap16Units (m_txVOffset);
        Swap16 (m_font.index);
        Swap16 (m_font.size);
        // the text is copied whole later: keep it terminated
        m_text[sizeof m_text - 1] = 0;
    }
    // Old thickness is scaled by four and must fit a byte: 4 becomes 16, while 100 would give 400
    // and stops at 255.
    m_lineThickness = (uint8_t) std::min (255, m_lineThickness * 4);
    m_style = m_style != 0 ? 1 : 0;
    // The text switch was kept in bit 8 of the tie flags and moves to its own field.
    m_hasText = (m_tieFlags >> 8) & 1;
    m_tieFlags &= (uint16_t) ~kRhythmic; // never rhythmic-positioned
    // Older records keep their length for now, because ConvertOld2 checks it and then adds the new
    // bytes.
    if (gFileVersion > 1023)
        SetLength (kLength);
}

void CGlissando::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    if (version <= 1023)
    {
        if (GetLength() < kOldLength)
            ThrowOnError (kErrCorrupted);
        // Cutting to 40 and inserting 62 bytes gives 102. The defaults below must come after the
        // insertion, since the text and font fields have no place in the record before it.
        SetLength (kOldLength);
        InsertBytes (Bytes() + kOldLength, kLength - kOldLength);
        m_lineThickness = 16;
        m_font = gDefaultTextFont;
        m_font.size = 9;
        SetText (kDefaultText);
        m_style = 0;
    }
    SetLength (kLength);
}
