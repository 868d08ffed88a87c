// Item records of the PC version-2 score document as today's items.
#include "formats/ConvertOldRecord.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "formats/OldScoreSupport.h"
#include "items/CDynamic.h"
#include "items/CLyric.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/CText.h"
#include "items/TMark.h"
#include "score/CBarItem.h"
#include "score/ScoreTypes.h"

namespace
{

// Turns one little-endian score record into the item already constructed in the caller's scratch
// room. ConvertOldRecord sets the common head first, then branches on the item's status: notes,
// rests and texts are built field by field, while the beam, tie, slur and similar classes copy the
// record whole, run ConvertOld2 over it and patch single fields afterwards. Offsets on rec are
// positions in the old record; offsets on b, which starts 8 bytes into the item, are positions in
// the new one, and the two often differ. A false result means the record was too short or the item
// would not fit.
int16_t PcShort (const uint8_t* p) { return (int16_t) (p[0] | (p[1] << 8)); }
// Not inlined: the marks it writes lie past the item's own header, in the record room after it,
// which an optimiser tracking the item object takes for an overflow.
[[gnu::noinline]] void PutShort (uint8_t* p, int v)
{
    // The cast keeps the low 16 bits, and memcpy lets p be an odd address.
    const auto s = (int16_t) v;
    std::memcpy (p, &s, 2);
}
// Reads in the machine's own byte order, so it suits fields already in the item; record fields go
// through PcShort, which fixes the order as little-endian.
int16_t GetItemShort (const uint8_t* p)
{
    int16_t s;
    std::memcpy (&s, p, 2);
    return s;
}

// The common head: mute, hidden, voice, clock and slot.
void ConvertPcHead (CBarItem& item, const uint8_t* rec)
{
    // Without the unsigned cast a set top bit would make the voice negative: 0xA000 must give 5,
    // not -3.
    const int w = (uint16_t) PcShort (rec + 4);
    item.SetMute ((w & 2) != 0);
    item.SetHidden ((rec[5] & 16) != 0);
    item.SetVoice (w >> 13);
    item.SetClock (PcShort (rec + 6), false);
    item.SetSlot (PcShort (rec + 8));
}

// Shared by notes and rests. From here on the item's positions run two above the record's, so
// rec[10] lands in b[12].
void ConvertPcValueHead (CBarItem& item, const uint8_t* rec)
{
    uint8_t* b = item.Bytes() + 8; // item positions
    b[12] = rec[10];
    b[13] = rec[11];
    b[14] = (uint8_t) ((b[14] & 3) | (rec[12] & 0xfc));
    const int tremolo = rec[13] & 1;
    // The single low bit is doubled into bits 0 and 1, so 0x31 becomes 0x33. Bit 1 is the one
    // ConvertPcNote tests for a mark, and the upper four bits are read again in AdjustPcMark.
    b[15] = (uint8_t) (tremolo | (tremolo << 1) | (rec[13] & 0xf0));
}

// Moves a copied mark by the rules of its (remapped) type.
void AdjustPcMark (TMark& m, const CRawHead& note)
{
    const uint8_t* b = note.Bytes() + 8;
    const int index = b[15] >> 4;
    const bool beam = (b[14] & 8) != 0;
    // Asked before the type can be renumbered below. For the same reason t keeps the incoming type
    // for the later tests.
    const bool above = m.DrawsAbove();
    const int t = m.type;
    if (t >= 32 && t <= 35)
    {
        if (index >= 2)
        {
            // Types 32, 33 and 34 move by 72, 36 and 24; type 35 stays where it is.
            if (t <= 34)
                m.vOffset = (int16_t) (m.vOffset - 72 / (t - 31));
        }
        else if (above)
            m.vOffset = (int16_t) (m.vOffset + (t >= 34 ? 12 : -12));
        else
            m.vOffset = (int16_t) (m.vOffset + (t == 35 ? 36 : t == 34 ? 25 : t == 33 ? 12 : 0));
    }
    else if (t >= 70 && t <= 89)
    {
        uint8_t* mb = reinterpret_cast<uint8_t*> (&m);
        PutShort (mb + 42, (int) ScaleOldCoord (GetItemShort (mb + 42)));
        PutShort (mb + 44, (int) ScaleOldCoord (GetItemShort (mb + 44)));
        struct TJazz { int to, dh; };
        // Indexed by type less 70, giving the new type and a horizontal shift: 73 becomes 75 and
        // moves by -100. Types 82 to 89 get the scaling above and nothing else.
        static const TJazz jazz[12] = { { 71, 0 }, { 73, 0 }, { 72, 0 }, { 75, -100 }, { 76, -100 }, { 77, -100 },
                                        { 78, 0 }, { 79, 0 }, { 80, 0 }, { 74, -150 }, { 70, 25 }, { 82, 0 } };
        if (t <= 81)
        {
            const TJazz j = jazz[t - 70];
            m.type = (uint8_t) j.to;
            m.hOffset = (int16_t) (m.hOffset + j.dh);
            if (t == 81)
            {
                static const uint8_t choices[10] = { 1, 0, 1, 0, 4, 5, 6, 7, 8, 8 };
                // An index of 10 or more lies outside the table and becomes 0.
                mb[41] = mb[41] < 10 ? choices[mb[41]] : 0;
            }
        }
    }
    else if ((t >= 100 && t <= 115) || t == 240 || t == 250)
    {
        // Types 240 and 250 leave unchanged here; otherwise they would reach the last branch,
        // which zeroes the vertical offset.
        if (t > 115)
            return;
        uint8_t* mb = reinterpret_cast<uint8_t*> (&m);
        PutShort (mb + 40, gGuitarMarkGlyphs[t - 100]);
        m.hOffset = (int16_t) (m.hOffset + 100);
        if (t > 107)
        {
            // Takes back the 100 just added, so types 108 to 115 keep their horizontal offset.
            m.hOffset = (int16_t) (m.hOffset - 100);
            m.vOffset = (int16_t) (m.vOffset - 50);
        }
        else if (note.StemIsUp())
            m.vOffset = (int16_t) (m.vOffset + (t == 100 ? 570 : 300));
        else
            m.vOffset = (int16_t) (m.vOffset + (t == 100 ? 310 : 50));
    }
    else if (t <= 2)
        m.vOffset = (int16_t) (m.vOffset + (above ? 75 : -25));
    else if (t == 7)
    {
        m.hOffset = (int16_t) (m.hOffset - 12);
        m.vOffset = (int16_t) (m.vOffset + (! beam ? (above ? -25 : -100) : (above ? 50 : -50)));
    }
    else if (t >= 8 && t <= 12)
    {
        m.hOffset = (int16_t) (m.hOffset - 12);
        if (! beam)
            m.vOffset = (int16_t) (above ? m.vOffset - 25 : 100);
        else if (! above)
            m.vOffset = (int16_t) (m.vOffset - 12);
    }
    else if (t >= 3 && t <= 6)
        m.vOffset = (int16_t) (m.vOffset + (above ? 50 : -25));
    else
        m.vOffset = 0;
}

bool ConvertPcNote (CBarItem& item, const uint8_t* rec, int len, int room)
{
    auto& note = static_cast<CRawNote&> (item);
    uint8_t* b = item.Bytes() + 8;
    ConvertPcValueHead (item, rec);
    b[16] = rec[14];
    b[17] = (uint8_t) (rec[15] & ~1);
    // The low four bits stay and bits 4 to 6 move up by one, leaving bit 4 clear: 0x35 becomes
    // 0x65.
    b[18] = (uint8_t) ((rec[16] & 15) | ((rec[16] & 0x70) << 1));
    const int heads = rec[17];
    const int marks = (b[15] >> 1) & 1;
    // Checked before a head is written. Three heads need a record of at least 66 bytes. The room
    // must also hold a mark of the greatest length, even if the note has none.
    if (18 + 16 * heads > len || 8 + CRawNote::kFixedLength + 16 * heads + TMark::kMaxLength > room)
        return false;
    b[19] = (uint8_t) heads;
    for (int i = 0; i < heads; ++i)
    {
        const uint8_t* src = rec + 18 + 16 * i;
        uint8_t* dst = b + 20 + 16 * i;
        uint32_t flags;
        std::memcpy (&flags, src, 4);
        // Clears bits 16 to 20 of the head's flags.
        flags &= ~0x001f0000u;
        std::memcpy (dst, &flags, 4);
        std::memcpy (dst + 4, src + 4, 6);
        dst[10] = 0;
        // Heads are 16 bytes on both sides, but the fields from record byte 10 on sit two bytes
        // later in the item.
        std::memcpy (dst + 12, src + 10, 2);
        std::memcpy (dst + 14, src + 12, 2);
    }
    item.SetLength (CRawNote::kFixedLength + 16 * heads);
    if (marks != 0)
    {
        const uint8_t* src = rec + 18 + 16 * heads;
        // A mark begins with its own length. If fewer than 8 bytes are left the length counts as
        // 0, which the next test rejects.
        const int stored = src + 8 <= rec + len ? PcShort (src) : 0;
        if (stored < 8 || src + stored > rec + len || stored > TMark::kMaxLength)
        {
            b[15] = (uint8_t) (b[15] & ~2); // no room for the mark the head promises
        }
        else
        {
            const int at = note.GetMarksOffset();
            uint8_t* mark = item.Bytes() + at;
            std::memset (mark, 0, TMark::kMaxLength);
            std::memcpy (mark, src, (size_t) stored);
            auto* m = reinterpret_cast<TMark*> (mark);
            // Types 7 to 48 rotate by one place: 48 becomes 7, and 31 becomes 32. This has to come
            // before LengthForType and AdjustPcMark, which are given the new number.
            if (m->type == 48)
                m->type = 7;
            else if (m->type >= 7 && m->type <= 47)
                m->type = (uint8_t) (m->type + 1);
            const int need = std::max (TMark::LengthForType (m->type), stored);
            // the bytes after the first eight move back by the growth
            if (need > stored)
            {
                // The ranges may overlap, hence memmove. With 20 bytes stored and 28 needed, 12
                // bytes move from position 8 to 16 and positions 8 to 15 are cleared.
                std::memmove (mark + 8 + (need - stored), mark + 8, (size_t) (stored - 8));
                std::memset (mark + 8, 0, (size_t) (need - stored));
            }
            m->length = (int16_t) need;
            item.SetLength (at + need);
            AdjustPcMark (*m, note);
        }
    }
    item.SetLength (item.CalcLength());
    return item.GetLength() <= room;
}

bool ConvertPcRest (CBarItem& item, const uint8_t* rec)
{
    uint8_t* b = item.Bytes() + 8;
    ConvertPcValueHead (item, rec);
    // ConvertPcValueHead may have set this bit from the record.
    b[15] = (uint8_t) (b[15] & ~2); // a rest keeps no mark of the PC record
    b[16] = rec[14];
    b[17] = (uint8_t) (rec[15] & 0x1f);
    // The top three bits are a signed staff and the low five went to b[17]: 0xE5 gives staff -1
    // and 5. The cast binds before the shift, which keeps the sign.
    item.SetStaff ((int8_t) rec[15] >> 5);
    item.SetLength (26);
    return true;
}

void ConvertPcText (CText& text, const uint8_t* rec, int len)
{
    const int w = (uint16_t) PcShort (rec + 10);
    text.m_showEnclosure = (uint8_t) (w & 1);
    text.m_opaque = (uint8_t) ((w >> 1) & 1);
    const bool oneFont = (w & 4) != 0;
    text.m_inConductor = (uint8_t) ((w >> 8) & 1);
    text.m_align = (int16_t) ((w >> 3) & 3);
    text.m_type = (int16_t) ((w >> 5) & 7);
    const int loc = (w >> 11) & 7;
    // Stored 0, 1 and 2 become 1, 2 and 3; 3 to 7 become 0.
    text.m_location = (int16_t) (loc == 1 ? 2 : loc == 0 ? 1 : loc == 2 ? 3 : 0);
    text.m_pageAlign = (int16_t) ((w >> 14) & 3);
    if (text.m_type == 3)
        text.m_align = text.m_pageAlign;
    text.m_hOffset = PcShort (rec + 12);
    text.m_vOffset = (int16_t) (PcShort (rec + 20) + 150);
    text.m_boxWidth = text.m_boxHeight = 0;
    text.m_pageNumber = PcShort (rec + 56);
    // A negative count becomes 0 and a large one stops at the record's end: 50 in a 70-byte record
    // gives 10.
    const int n = std::clamp<int> (PcShort (rec + 58), 0, std::max (0, len - 60));
    uint8_t* b = text.Bytes() + 8;
    std::memcpy (b + 52, rec + 44, 8);
    std::memcpy (b + 60, rec + 52, 2);
    // Multiplying first keeps the precision: 10 becomes 17.
    PutShort (b + 62, PcShort (rec + 54) * 16 / 9);
    text.m_sequenceStart = -1;
    TFontInfo font = gDefaultTextFont;
    // The font follows the text, four bytes further on when the one-font bit is clear. It is
    // located by n, not by the capped count given to SetText. If its six bytes do not fit in the
    // record, the default font stays.
    const int fontAt = 60 + n + (oneFont ? 0 : 4);
    if (fontAt + 6 <= len)
    {
        font.index = PcShort (rec + fontAt);
        font.size = PcShort (rec + fontAt + 2);
        font.style = rec[fontAt + 4];
    }
    text.m_noStyles = 1;
    text.m_dataLength = 0;
    text.SetText (OldBytesToString (reinterpret_cast<const char*> (rec + 60), std::min (n, kOldMaxTextBytes)));
    text.SetTextFont (&font);
    text.SetLength (text.CalcLength());
}

// The classes that take the whole record over as their own fields.
bool ConvertPcCopy (CBarItem& item, const uint8_t* rec, int len, int room)
{
    const int status = item.GetStatus();
    // the record must hold the fields the class takes from it
    const int need = status == TIE_OBJ ? 30 : status == SLUR_OBJ ? 36 : status == LYRIC_OBJ ? 24 : status == DYNAMIC_OBJ ? 14 : 10;
    if (len < need || len + 8 + 32 > room)
        return false;
    uint8_t* b = item.Bytes() + 8;
    std::memcpy (b, rec, (size_t) len);
    // The copy has just overwritten the item's status, so the value read at the top is put back.
    b[2] = (uint8_t) status;
    int grow = 0;
    switch (status)
    {
        case BEAM_OBJ: case GLISSANDO_OBJ: case PEDAL_OBJ: case EXPRESSION_OBJ: case LYRIC_OBJ: grow = 8; break;
        default: break;
    }
    item.SetLength (len + grow);
    item.ConvertOld2 (512, nullptr); // no chord or frame record comes this way
    b[4] = b[5] = 0; // the PC flag word; its bits are taken by ConvertPcHead below
    switch (status)
    {
        case BEAM_OBJ:
            // Three parts give 82 bytes. The count is read after ConvertOld2 has run.
            item.SetLength (item.GetNumParts() * 16 + 34);
            break;
        case TIE_OBJ:
        {
            std::memcpy (b + 32, rec + 28, 2);
            const int src = (uint16_t) PcShort (rec + 10);
            int dst = (uint16_t) GetItemShort (b + 12);
            // Bits 1 and 8 come from the record; the others stay as ConvertOld2 left them.
            dst = (dst & ~0x102) | (src & 0x102);
            PutShort (b + 12, dst);
            std::memcpy (b + 28, b + 24, 2);
            PutShort (b + 30, 4096);
            item.SetLength (52);
            break;
        }
        case SLUR_OBJ:
            std::memcpy (b + 32, rec + 28, 8);
            item.SetLength (106);
            break;
        case DYNAMIC_OBJ:
        {
            PutShort (b + 22, PcShort (rec + 10) - 400);
            // One word holds two fields: 0x5230 gives 3 from bits 4 to 7 and 82 from the high
            // byte.
            const int w = (uint16_t) PcShort (rec + 12);
            PutShort (b + 18, (w >> 4) & 15);
            PutShort (b + 20, (w >> 8) & 255);
            // ConvertOld2 ran before the kind was in place: its kind correction is made here
            static_cast<CDynamic&> (item).CorrectOldKind();
            item.SetLength (46);
            break;
        }
        case GLISSANDO_OBJ:
            item.SetHOffset (200);
            item.SetVOffset (50);
            item.SetEndHOffset (-50);
            item.SetEndVOffset (50);
            item.SetLength (102);
            break;
        case OTTAVA_OBJ:
        {
            // Must be read before b + 18 is overwritten two lines down. It is then split by 1024,
            // so 2060 gives 2 and 12.
            const int a = GetItemShort (b + 18);
            const int kind = (b[12] >> 6) & 3;
            PutShort (b + 18, kind == 0 ? 12 : kind == 1 ? -12 : 24);
            PutShort (b + 14, GetItemShort (b + 14) - 100);
            PutShort (b + 24, a / 1024);
            PutShort (b + 20, a % 1024);
            item.SetLength (98);
            break;
        }
        case PEDAL_OBJ:
            item.SetLength (90);
            break;
        case EXPRESSION_OBJ:
        {
            // No length is set in this case, so it stays as it stands after ConvertOld2.
            const int v = GetItemShort (b + 14);
            PutShort (b + 14, v >= 0 ? v - 100 : v + 100);
            break;
        }
        case LYRIC_OBJ:
        {
            auto& lyric = static_cast<CLyric&> (item);
            // These fields are read from rec rather than b, so changes ConvertOld2 made to the
            // copy do not affect them.
            lyric.m_flags2 = (uint8_t) (rec[10] & 7);
            lyric.m_hOffset = PcShort (rec + 12);
            lyric.m_vOffset = PcShort (rec + 14);
            lyric.m_dashOffset = PcShort (rec + 16);
            lyric.m_endBar = PcShort (rec + 18);
            lyric.m_dataLength = PcShort (rec + 20);
            lyric.m_verse = PcShort (rec + 22);
            lyric.m_numNotes = 0;
            lyric.m_font = gDefaultTextFont;
            item.SetLength (CLyric::kFixedLength);
            break;
        }
        default:
            return false;
    }
    // Needed a second time, because the whole-record copy replaced the head that ConvertOldRecord
    // had set.
    ConvertPcHead (item, rec);
    return item.GetLength() >= 20 && item.GetLength() + 8 <= room;
}

} // namespace

bool ConvertOldRecord (CBarItem& item, const uint8_t* rec, int len, int room)
{
    // The common head reads up to byte 9, the end of the slot.
    if (len < 10)
        return false;
    ConvertPcHead (item, rec);
    switch (item.GetStatus())
    {
        case NOTE_OBJ:
            // The heads begin at byte 18, so everything before them must be present.
            return len >= 18 && ConvertPcNote (item, rec, len, room);
        case REST_OBJ:
            return len >= 16 && ConvertPcRest (item, rec);
        case TEXT_OBJ: case PAGETEXT_OBJ:
            if (len < 60 || len + 8 + 32 > room)
                return false;
            ConvertPcText (static_cast<CText&> (item), rec, len);
            return item.GetLength() + 8 <= room;
        case BEAM_OBJ: case TIE_OBJ: case SLUR_OBJ: case DYNAMIC_OBJ: case GLISSANDO_OBJ: case OTTAVA_OBJ:
        case PEDAL_OBJ: case EXPRESSION_OBJ: case LYRIC_OBJ:
            // a record too short for its class's conversion is dropped: the document still opens
            try
            {
                return ConvertPcCopy (item, rec, len, room);
            }
            catch (TError)
            {
                return false;
            }
        default:
            // A status with no conversion of its own still succeeds, as an item of 20 bytes
            // carrying just the common head.
            item.SetLength (20);
            return true;
    }
}
