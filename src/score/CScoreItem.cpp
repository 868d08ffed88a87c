/*
 * Supplies the default behaviour of a score record, a byte image whose header gives its length and
 * type code. Tables keyed by that code and, for some codes, a subtype yield the record's size and
 * element name. Copying moves raw bytes, so a clone must pass through ConstructItem before any
 * virtual call. Reading an older file follows a fixed order: header, dispatch pointer, length
 * checks, body, then the length the record needs now. The hit tests and repaint requests all start
 * from the virtual GetRect, so a class that overrides it gets them too.
 */
#include "score/CScoreItem.h"
#include "score/CDocumentHost.h"
#include "score/ConstructItem.h"
#include "score/CScore.h"
#include "score/CPage.h"
#include "score/TItemPlace.h"
#include "score/ScoreGlobals.h"
#include "formats/CChunkFile.h"
#include "app/TError.h"
#include <algorithm>
#include "app/XmlHelpers.h"
#include <cstring>
#include <cstdlib>
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "score/PageDrawState.h"


namespace
{
struct TCodeInfo
{
    // Counts the 8-byte dispatch pointer, as m_length does.
    int length;
    const char* xmlName;
};

// Default length and element name of each type code; codes not listed have neither.
TCodeInfo LookUp (int status)
{
    switch (status)
    {
        case PAGE_OBJ: return { 200, "CPage" };
        case LINE_OBJ: return { 140, "System" };
        case STAFF_OBJ: return { 320, "CStaff" };
        case TRACK_OBJ: return { 11488, "CTrack" };
        case TRKBAR_OBJ: return { 84, "CTrkBar" };
        case BAR_OBJ: return { 236, "Bar" };
        case BEATCHART_OBJ: return { 30, "BeatChart" };
        case BARNUMBER_OBJ: return { 56, "BarNumber" };
        case PAGETEXT_OBJ: return { 80, "PageText" };
        case LYRICLINE_OBJ: return { 54, "" };
        case SUFFIX_OBJ: return { 70, "CSuffix" };
        case METER_OBJ: return { 28, "Meter" };
        case BEAM_OBJ: return { 50, "Beam" };
        case CHORD_OBJ: return { 36, "Chord" };
        case CLEF_OBJ: return { 24, "Clef" };
        case HAIRPIN_OBJ: return { 132, "Crescendo" };
        case DYNAMIC_OBJ: return { 46, "Dynamic" };
        case GLISSANDO_OBJ: return { 102, "Glissando" };
        case SYMBOL_OBJ: return { 70, "Symbol" };
        case KEYSIG_OBJ: return { 32, "KeySignature" };
        case LYRIC_OBJ: return { 44, "Lyric" };
        case OTTAVA_OBJ: return { 98, "Ottava" };
        case PICTURE_OBJ: return { 0, "Picture" };
        case SLUR_OBJ: return { 106, "Slur" };
        case TEMPO_OBJ: return { 122, "Tempo" };
        case TEXT_OBJ: return { 80, "Text" };
        case TIE_OBJ: return { 52, "Tie" };
        case TUPLET_OBJ: return { 64, "Tuplet" };
        case BEND_OBJ: return { 90, "Bend" };
        case BARRE_OBJ: return { 92, "Barre" };
        case PEDAL_OBJ: return { 90, "Pedal" };
        case GROUP_OBJ: return { 90, "Group" };
        case EXPRESSION_OBJ: return { 84, "Expression" };
        case HARPPED_OBJ: return { 50, "HarpPedal" };
        case MULTIREST_OBJ: return { 26, "MultiRest" };
        case GUITARFRAME_OBJ: return { 120, "GuitarFrame" };
        case JUMPER_OBJ: return { 30, "Jumper" };
        case TEXTJUMPER_OBJ: return { 86, "TextJumper" };
        case ENDING_OBJ: return { 114, "Ending" };
        case HITPOINT_OBJ: return { 120, "HitPoint" };
        case GRAPHIC_OBJ: return { 76, "Graphic" };
        case GRRECT_OBJ: return { 76, "GraphicRect" };
        case GRRNDRECT_OBJ: return { 78, "GraphicRoundRect" };
        case GROVAL_OBJ: return { 76, "GraphicOval" };
        case GRLINE_OBJ: return { 76, "GraphicLine" };
        case GRCURVE_OBJ: return { 84, "GraphicCurve" };
        case GRWEDGE_OBJ: return { 76, "GraphicWedge" };
        case GRAPHICIMAGE_OBJ: return { 36, "GraphicImage" };
        case RAWNOTE_OBJ: return { 44, "RawNote" };
        case REST_OBJ: return { 26, "Rest" };
        case NOTE_OBJ: return { 44, "Note" };
        case AFTERTOUCH_OBJ: return { 20, "AfterTouch" };
        case CONTROLLER_OBJ: return { 20, "Controller" };
        case PATCHCHANGE_OBJ: return { 20, "PatchChange" };
        case CHANPRESSURE_OBJ: return { 20, "ChannelPressure" };
        case PITCHBEND_OBJ: return { 20, "PitchBend" };
        case 175: return { 20, "" };
        case PARTALTER_OBJ: return { 58, "PartAlter" };
        case LINEBREAK_OBJ: return { 28, "LineBreak" };
        case EOB_OBJ: return { 20, "EOB" };
        default: return { 0, "" };
    }
}

// The entries follow the order of the codes GRRECT_OBJ to GRWEDGE_OBJ, so subtype 1 gives 78 and
// subtype 4 gives 84. A subtype outside 0 to 5 gets 76, the table's length for GRAPHIC_OBJ.
int GraphicLength (int subType)
{
    static const int lengths[6] = { 76, 78, 76, 76, 84, 76 };
    return subType >= 0 && subType < 6 ? lengths[subType] : 76;
}

// Rectangles that merely touch do not intersect: one at x 0 with width 10 misses one at x 10. A
// zero or negative size on either side also gives false.
bool Intersects (const TRect& own, const TRect& o)
{
    return o.x < own.x + own.w && o.y < own.y + own.h && own.x < o.x + o.w && own.y < o.y + o.h
           && own.w > 0 && own.h > 0 && o.w > 0 && o.h > 0;
}
} // namespace

// Only the two old codes and GRAPHIC_OBJ look at subType. The old jumper lengths are those of the
// codes that stand for each kind now: 30 as JUMPER_OBJ, 114 as ENDING_OBJ, 86 as TEXTJUMPER_OBJ.
int CScoreItem::SizeForStatus (int status, int subType)
{
    switch (status)
    {
        case OLDJUMPER_OBJ: return subType == 8 ? 30 : (subType == 9 || subType == 10) ? 114 : 86;
        case OLDGRAPHIC_OBJ:
        case GRAPHIC_OBJ: return GraphicLength (subType);
        default: return LookUp (status).length;
    }
}

juce::String CScoreItem::XMLNameForStatus (int status, int subType)
{
    switch (status)
    {
        case OLDJUMPER_OBJ:
            return subType == 9 ? "FirstEnding" : subType == 10 ? "FinalEnding" : subType == 8 ? "Repeat" : "Jumper";
        case OLDGRAPHIC_OBJ:
        {
            static const char* names[5] = { "GraphicRect", "GraphicRndRect", "GraphicOval", "GraphicLine", "GraphicCurve" };
            return subType >= 0 && subType < 5 ? names[subType] : "Graphic";
        }
        default: return LookUp (status).xmlName;
    }
}

int CScoreItem::GetSizeForStatus() const
{
    // Codes 11 and 32 are read from older records whose subtype already sits at byte 20.
    const int sub = (m_status == OLDJUMPER_OBJ || m_status == OLDGRAPHIC_OBJ) && m_length > 20 ? Bytes()[20] : 0;
    // GetSubType is virtual, so a graphic needs its live dispatch pointer here. Every other code
    // but the two old ones passes 0, which SizeForStatus ignores.
    return SizeForStatus (m_status, m_status == GRAPHIC_OBJ ? GetSubType() : sub);
}

int CScoreItem::CalcLength() const { return GetSizeForStatus(); }

juce::String CScoreItem::GetXMLName() const
{
    switch (m_status)
    {
        case OLDJUMPER_OBJ: return XMLNameForStatus (m_status, m_length > 20 ? Bytes()[20] : 0);
        case OLDGRAPHIC_OBJ: return XMLNameForStatus (m_status, GetSubType());
        case HAIRPIN_OBJ:
            // The direction field follows the tie-type fields; a hairpin record always has it.
            return m_length > 20 && GetSubType() != 0 ? "Decrescendo" : "Crescendo";
        default: return XMLNameForStatus (m_status, 0);
    }
}

// Both values are narrowed by the setters, status to 8 bits and length to 16. No bytes are
// allocated or cleared.
void CScoreItem::SetHeader (int status, int length)
{
    SetStatus (status);
    SetLength (length);
}

void CScoreItem::Clear()
{
    // The memset covers the header as well, so both values are saved first. The scale percentage
    // is not put back and becomes 0, which means 100.
    const int len = m_length;
    const int status = m_status;
    if (len > 8)
        std::memset ((uint8_t*) this + 8, 0, (size_t) len - 8);
    m_length = (int16_t) len;
    m_status = (uint8_t) status;
}

int CScoreItem::AddLength (int n)
{
    // Only the stored number changes. NextRecord steps by it, so the caller must move the bytes
    // that follow to match.
    m_length = (int16_t) (m_length + n);
    return m_length;
}

bool CScoreItem::CopyTo (void* dst) const
{
    // memmove allows the two ranges to overlap, as when a record shifts within its own buffer. The
    // destination needs room for GetLength bytes.
    std::memmove (dst, (const void*) this, (size_t) GetLength());
    return true;
}

CScoreItem* CScoreItem::Clone() const
{
    const int len = GetLength();
    // At least the 12 bytes of the base class are allocated, so a shorter stated length still
    // leaves room for the header.
    void* mem = std::malloc ((size_t) std::max (len, (int) sizeof (CScoreItem)));
    if (mem == nullptr)
        return nullptr;
    CopyTo (mem);
    return ConstructItem (GetStatus(), mem);
}

void CScoreItem::FreeClone (CScoreItem* item)
{
    if (item == nullptr)
        return;
    // FreeData is a virtual call on the record, so it must run before its memory goes. The block
    // came from malloc, hence free and not delete.
    item->FreeData();
    std::free ((void*) item);
}

bool CScoreItem::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    const TRect r = GetRect (at);
    // The left and top edges count as inside, the right and bottom ones do not: x 10 with width 5
    // is hit from 10 up to, but not at, 15. The rectangle is not normalised, so a negative size is
    // never hit.
    return pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h;
}

void CScoreItem::AddUpdateRect (const TItemPlace& at)
{
    if (at.page == nullptr)
        return;
    TRect r = GetRect (at);
    NormalizeRect (r);
    DocumentHost().AddUpdateRect (r, at.page->m_number);
}

bool CScoreItem::IntersectsRect (const TItemPlace& at, const TRect& r)
{
    TRect own = GetRect (at);
    // Intersects rejects negative sizes, so a rectangle drawn backwards has to be normalised
    // first. IsInRect skips this step and answers false for such an item.
    NormalizeRect (own);
    return Intersects (own, r);
}

bool CScoreItem::IsInRect (const TItemPlace& at, const TRect& r) { return Intersects (GetRect (at), r); }

int CScoreItem::GetCorners (const TItemPlace& at, TPoint out[4])
{
    // The corners run around the rectangle from its x, y origin, so neighbours in the array share
    // an edge.
    const TRect r = GetRect (at);
    out[0] = TPoint { r.x, r.y };
    out[1] = TPoint { r.x + r.w, r.y };
    out[2] = TPoint { r.x + r.w, r.y + r.h };
    out[3] = TPoint { r.x, r.y + r.h };
    return 4;
}

bool CScoreItem::IsVoiceItem() const
{
    switch (m_status)
    {
        case BEAM_OBJ: case HAIRPIN_OBJ: case GLISSANDO_OBJ: case LYRIC_OBJ: case SLUR_OBJ:
        case TIE_OBJ: case TUPLET_OBJ: case RAWNOTE_OBJ: case REST_OBJ: case NOTE_OBJ:
            return true;
        default: return false;
    }
}

bool CScoreItem::IsKeySigChange() const
{
    // The length test keeps a record too short to hold byte 23 from being read past its end.
    return m_status == KEYSIG_OBJ && m_length > 23 && (Bytes()[23] & 0x40) == 0;
}

void CScoreItem::WriteXML (juce::XmlElement& e) const
{
    // A 44-byte record is written as 36, and ReadXML adds the 8 back.
    e.setAttribute ("length", GetLength() - 8);
    e.setAttribute ("status", GetStatus());
    if (GetScalePct() != 0)
        e.setAttribute ("scalePct", GetScalePct());
}

void CScoreItem::ReadXML (const juce::XmlElement& e)
{
    // stored without the dispatch pointer; a record is at most an int16 of bytes
    SetLength (GetXmlIntInRange (e, "length", GetLength() - 8, 0, INT16_MAX - 8) + 8);
    SetStatus (e.getIntAttribute ("status", GetStatus()));
    // WriteXML leaves out a zero, so a missing attribute must read as 0 and not keep the record's
    // earlier value.
    SetScalePct (e.getIntAttribute ("scalePct", 0));
}

// ---- older binary files
void CScoreItem::ReadOldHeader (CChunkFile& file)
{
    // Fills bytes 8 to 11, the length, status and scale percentage. Only the length spans two
    // bytes and needs swapping.
    file.ReadBytes (Bytes() + 8, 4);
    int16_t len = m_length;
    Swap16 (len);
    const int status = m_status;
    // The old length counts 4 bytes ahead of the header where memory now has 8. A stored 40
    // becomes 44: 4 header bytes are read here and 32 by ReadOldBody.
    m_length = (int16_t) (len + 4);
    // From here virtual calls reach the class of the status just read, which ReadOld relies on for
    // the body.
    ConstructItem (status, this);
    if (status == EOB_OBJ)
        m_length = 20;
}

void CScoreItem::ReadOldBody (CChunkFile& file)
{
    if (m_length > 12)
        file.ReadBytes (Bytes() + 12, m_length - 12);
}

void CScoreItem::ReadOld (CScore*, CChunkFile& file)
{
    ReadOldHeader (file);
    if (m_length <= 0)
        ThrowOnError (kErrUnknownFileType);
    // Must come before the body is read, since ReadOldBody writes as many bytes as the length asks
    // for.
    if (m_length > kMaxOldRecordSize)
        ThrowOnError (kErrCorrupted);
    ReadOldBody (file);
    // The length from the file has done its work once the body is in. The record then takes its
    // present size, and a class with a variable length can raise it through CalcLength.
    m_length = (int16_t) std::max (GetSizeForStatus(), CalcLength());
}

// ---- page units
float CScoreItem::PageToPixels (const CScore* score, float units)
{
    return score != nullptr ? score->ScaleToScreenF (units) : units;
}

float CScoreItem::PixelsToPage (const CScore* score, float pixels)
{
    return score != nullptr ? score->ScreenToScaleF (pixels) : pixels;
}

// v is in sixteenths of a page unit, and the cast drops the fraction of a pixel. PageToPixelsF
// keeps it.
int CScoreItem::PageToPixels16 (const CScore* score, int v) { return (int) PageToPixels (score, (float) v / 16.0f); }

float CScoreItem::PageToPixelsF (const CScore* score, int v) { return PageToPixels (score, (float) v) / 16.0f; }

int CScoreItem::PixelsToPage16 (const CScore* score, int pixels)
{
    // The float result is only a first guess, as truncation can leave it a pixel off. The loops
    // step it until PageToPixels16 no longer falls short of or exceeds the wanted pixel. Without a
    // score, pixel 5 gives 80, which converts straight back to 5.
    int f = (int) (PixelsToPage (score, (float) pixels) * 16.0f);
    while (PageToPixels16 (score, f) < pixels)
        ++f;
    while (f > -32768 * 16 && PageToPixels16 (score, f) > pixels)
        --f;
    return f;
}

// The first case that applies wins, so a selected hidden item shows the selection colour. Voices
// other than -1 are clamped to the eight entries: voice 9 takes the last one.
void CScoreItem::SetDrawColor (const TDrawContext& dc, bool selected, int voice)
{
    // The preferences keep the selection colour (default 1) in their highlight field and the
    // colour of shown hidden items (default 12) in their select field.
    int colour = 0;
    if (selected)
        colour = dc.prefs.hiliteColour;
    else if (dc.drawHidden)
        colour = dc.prefs.selectColour;
    else if (dc.score != nullptr && dc.score->m_bShowVoiceColors)
        colour = voice == -1 ? ColourWith (dc.prefs.voiceColours) : dc.prefs.voiceColours[std::clamp (voice, 0, 7)];
    dc.artist->SetColorIndex (colour);
}

// Index 0 is also what SetDrawColor picks when no special case applies.
void CScoreItem::ResetDrawColor (const TDrawContext& dc) { dc.artist->SetColorIndex (0); }

