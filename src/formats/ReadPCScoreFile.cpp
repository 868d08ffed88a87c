// The PC version-2 score document: header, score record, five record arrays, data blocks and
// tagged chunks, little-endian throughout.
#include "formats/ReadPCScoreFile.h"
#include "formats/CLyricArray.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "formats/CChunkFile.h"
#include "formats/CDataFile.h"
#include "formats/ConvertOldRecord.h"
#include "formats/OldScoreSupport.h"
#include "formats/ReadMacScoreFile.h"
#include "items/CBarNumber.h"
#include "items/CEnding.h"
#include "items/CJumper.h"
#include "items/CLyricLine.h"
#include "items/CTextJumper.h"
#include "items/CText.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/THeaderItem.h"
#include "score/TLayoutContext.h"
#include "score/TTitleItem.h"

namespace
{

constexpr int kPcBlockLimit = 64000; // the shared scratch buffer of the data blocks
constexpr int kPcRecordRoom = 4096;  // a page text or lyric line with its dispatch pointer

// Bytes of one record of each array: counts beyond what is left of the file are damage.
constexpr int kPcTrackBytes = 300;
constexpr int kPcPageBytes = 64;
// A system's own fields alone: the staff records after it are checked against the file once their
// count is known.
constexpr int kPcSystemBytes = 90;
constexpr int kPcStaffBytes = 102;
constexpr int kPcMeasureBytes = 124;
constexpr int kPcTrkBarBytes = 6;

// Little-endian reads; past the end of the file they give 0.
class TPcIn
{
public:
    explicit TPcIn (CDataFile& in) : m_in (in), m_size (in.getTotalLength()) {}

    void Bytes (void* dst, int n)
    {
        if (n <= 0)
            return;
        // read may give fewer bytes than asked, or a negative result on failure; the rest of dst
        // is zeroed either way. A 4-byte value with two bytes left thus keeps its low half and
        // gets a zero high half.
        const int got = m_in.read (dst, n);
        if (got < n)
            std::memset (static_cast<uint8_t*> (dst) + std::max (got, 0), 0, (size_t) (n - std::max (got, 0)));
    }
    uint8_t U8()
    {
        uint8_t b = 0;
        Bytes (&b, 1);
        return b;
    }
    int8_t S8() { return (int8_t) U8(); }
    int16_t S16()
    {
        uint8_t b[2];
        Bytes (b, 2);
        return (int16_t) (b[0] | (b[1] << 8));
    }
    int32_t S32()
    {
        uint8_t b[4];
        Bytes (b, 4);
        return (int32_t) ((uint32_t) b[0] | ((uint32_t) b[1] << 8) | ((uint32_t) b[2] << 16) | ((uint32_t) b[3] << 24));
    }
    // A PC coordinate: old units to page units, then a fifth.
    int16_t Coord() { return (int16_t) ((int) ScaleOldCoord (S16()) / 5); }
    void Skip (int64_t n) { Seek (Pos() + std::max<int64_t> (n, 0)); }
    int64_t Pos() const { return m_in.getPosition(); }
    void Seek (int64_t p) { m_in.setPosition (std::clamp<int64_t> (p, 0, m_size)); }
    int64_t Left() const { return std::max<int64_t> (0, m_size - m_in.getPosition()); }

private:
    CDataFile& m_in;
    int64_t m_size;
};

// Array header: int32, int16 record size, int16 count, 8 bytes. The count must fit the array
// the score record sized and the bytes left of the file.
bool ReadArrayHeader (TPcIn& in, int arraySize, int recordBytes, int& count)
{
    // The record size in the file is read but not used: the readers below take fixed layouts, so
    // the count is multiplied by the size the code knows. A count below the array's size is
    // accepted, and the elements past it keep their earlier state.
    in.S32();
    in.S16();
    count = in.S16();
    in.Skip (8);
    return count >= 0 && count <= arraySize && (int64_t) count * recordBytes <= in.Left();
}

juce::String PcFixedText (TPcIn& in, int size)
{
    char buf[32] = {};
    in.Bytes (buf, size);
    // size may be at most 32, the length of buf. A field filled to its last byte has no zero, and
    // then its whole length is the text.
    const int n = (int) (std::find (buf, buf + size, 0) - buf);
    return OldBytesToString (buf, n);
}

void ReadPcTrack (CScore& score, CTrack& track, TPcIn& in)
{
    track.Init (&score, track.m_number);
    in.Skip (8);
    track.SetName (PcFixedText (in, 32));
    track.SetAbbr (PcFixedText (in, 32));
    track.m_nameHOffset = in.S16() + 25;
    track.m_nameVOffset = in.S16() - 75;
    track.m_abbrHOffset = in.S16() + 25;
    track.m_abbrVOffset = in.S16() - 75;
    in.U8();
    in.U8();
    // Bits 13-15 are the track type, bits 9-12 the number of voices, capped at 8: 0x2800 gives
    // type 1, kept as 3, and 4 voices. Going through uint16_t keeps a set top bit from shifting in
    // as a sign.
    const int kind = (uint16_t) in.S16();
    const int type = kind >> 13;
    track.m_trackType = type == 1 ? 3 : (type == 2 ? 4 : 0);
    track.m_numVoices = (uint8_t) std::min ((kind >> 9) & 15, 8);
    track.m_flags = (uint16_t) ((track.m_flags & 0x19ff));
    in.S8();
    track.m_transposeSteps = in.S8();
    track.m_rangeHigh = in.S8();
    track.m_rangeLow = in.S8();
    track.m_clef = in.U8();
    track.m_transposeClef = in.U8();
    track.m_key = (int8_t) in.U8();
    const int size = in.U8();
    track.SetScalePct (size);
    // Percent to a size on a base of 24: 100 gives 24, 75 gives 18.
    track.m_staffSize = (uint8_t) (size * 24 / 100);
    const int staff = (uint16_t) in.S16();
    // The low byte replaces the low flags while the high ones stay as Init set them; the next four
    // bits are the capo and the top four the strings. 0x6312 gives flags 0x12, capo 3 and 6
    // strings.
    track.m_staffFlags = (uint16_t) ((track.m_staffFlags & 0xff00) | (staff & 0xff));
    track.m_capo = (uint8_t) ((staff >> 8) & 15);
    track.m_numStrings = (uint8_t) (staff >> 12);
    track.m_lineMap = (uint16_t) in.S16();
    in.Bytes (track.m_tunings, 8);
    for (auto& v : track.m_voices)
    {
        in.S16();
        v.deviceId = in.S16() & 0xff;
        in.U8();
        v.channel = in.U8();
        in.U8();
        v.volume = in.S8();
        v.pitch = in.S8();
        // The file centres the pan on 0 and the track on 64, so -64 becomes 0 and 63 becomes 127.
        v.pan = (int8_t) (in.U8() + 64);
        // The upper 24 bits are forced to ones and just the low byte comes from the file: 5
        // becomes 0xffffff05.
        v.patchId = (int32_t) ((uint32_t) in.S32() | 0xffffff00u);
    }
    if ((uint8_t) track.m_voices[0].volume == 255)
        track.m_voices[0].volume = 96;
    for (auto& d : track.m_stemDirs)
        d = in.S8();
    // After the stem directions, the drum parts are stored by column: 16 positions, then 16 heads,
    // pitches and voices. The loops therefore cannot be joined into one per part.
    for (int i = 0; i < 16; ++i)
        track.m_drumParts[i].staffPos = in.S8();
    for (int i = 0; i < 16; ++i)
        track.m_drumParts[i].head = (int16_t) OldDrumHead (in.S8());
    for (int i = 0; i < 16; ++i)
        track.m_drumParts[i].pitch = in.S8();
    for (int i = 0; i < 16; ++i)
        track.m_drumParts[i].voice = in.S8();
    for (int v = 0; v < 8; ++v)
        track.SetVoiceName (v, {});
    in.S16();
    in.S16();
    track.m_ksEnharmonic = in.U8();
    in.Skip (3 + 4);
}

void ReadPcPage (CScore& score, CPage& page, TPcIn& in)
{
    page.Init (&score, 0, 0, 0);
    in.Skip (8);
    page.m_topLine = in.S16();
    page.m_numLines = in.S16();
    in.Skip (4 + 32 + 6);
    page.m_barsPerLine = in.S16();
    page.m_linesPerPage = in.S16();
    in.Skip (2 + 4);
    page.m_isBlank = 0;
}

void ReadPcStaff (CStaff& staff, TPcIn& in, const TEngraverSettings& engraver)
{
    staff.Init (0, 0, engraver);
    in.Skip (8 + 4);
    staff.m_key = (int8_t) in.U8();
    const int clef = in.U8();
    for (auto& c : staff.m_clefs)
        c = clef;
    staff.m_startClef = (int16_t) clef;
    staff.m_fontSize = in.S16();
    staff.m_lineMap = (uint16_t) in.S16();
    in.Skip (2);
    staff.m_vOffset = in.Coord();
    staff.m_yPos = in.S16();
    in.Skip (16);
    for (auto& b : staff.m_brackets)
    {
        b.type = in.U8();
        b.staffSpan = in.U8();
        b.topVOffset = in.Coord();
        b.botVOffset = in.Coord();
        b.width = in.Coord();
        b.hOffset = (int16_t) (in.Coord() + 75);
    }
    for (auto& o : staff.m_lyricOffsets)
        o = in.Coord();
    // One stored offset sets four chord rows, 600 apart: 1000 gives 1000, 400, -200 and -800. The
    // row count below puts just the first to use.
    const int c = in.Coord();
    for (int i = 0; i < 4; ++i)
        staff.m_chordVOffsets[i] = (int16_t) (c - 600 * i);
    staff.m_numChordRows = 1;
    in.Skip (4);
    std::fill (std::begin (staff.m_repel), std::end (staff.m_repel), 0);
}

bool ReadPcSystem (CScore& score, CLine& line, TPcIn& in)
{
    const int tracks = score.GetNumTracks();
    line.Init (&score, 0, 0, tracks);
    in.Skip (8);
    line.m_pageNumber = in.S16();
    line.m_firstBar = in.S16();
    line.m_numBars = in.S16();
    const int staves = in.S16();
    in.Skip (4);
    line.m_vOffset = in.Coord();
    in.Coord();
    line.m_hOffset = 0;
    line.m_endHOffset = std::abs ((int) in.Coord());
    in.Skip (8);
    line.m_rightEdgeGap = in.Coord();
    in.Skip (16 + 4 + 2);
    line.m_nameOffset = in.Coord();
    in.Skip (6 + 16 + 4 + 4);
    // The count comes from the file, so it is held against the bytes left before a record is read.
    // With 3 tracks and 5 staves, three records are read and 204 bytes skipped; with 2 staves, the
    // third keeps what Init gave it.
    if (staves < 0 || (int64_t) staves * kPcStaffBytes > in.Left())
        return false;
    // staff n belongs to track n: the system keeps one staff per track, further records are read past
    for (int i = 0; i < staves; ++i)
    {
        if (i < tracks)
            ReadPcStaff (*line.GetStaff (i), in, score.m_engraver);
        else
            in.Skip (kPcStaffBytes);
    }
    line.m_numStaves = tracks;
    line.m_repel = 0;
    line.m_vScale = 0;
    line.SetLength (CLine::kLength);
    return true;
}

int16_t PcShortAt (const uint8_t* p) { return (int16_t) (p[0] | (p[1] << 8)); }

// A text field of 32 bytes: up to its first zero byte, stored as UTF-8 of at most 32 bytes.
void PcTextField (char* dst, const uint8_t* src)
{
    const char* s = reinterpret_cast<const char*> (src);
    const int n = (int) (std::find (s, s + 32, 0) - s);
    // copyToUTF8 counts the terminating zero in its 32 bytes, so the field ends in a zero and the
    // text has 31 bytes at most. Characters outside ASCII take several bytes in UTF-8 and can
    // shorten it.
    std::memset (dst, 0, 32);
    OldBytesToString (s, n).copyToUTF8 (dst, 32);
}

void ReadPcBarNumber (CScore& score, CBar& bar, const uint8_t* rec)
{
    // The item is built in zeroed memory that lasts until this function returns. The raw copies
    // below place a field ten bytes further on in the item than in the record, which is why 32
    // goes to 42 and 34 to 44.
    std::vector<uint8_t> mem (128, 0);
    auto* number = static_cast<CBarNumber*> (ConstructItem (BARNUMBER_OBJ, mem.data()));
    number->IBarItem (0, 0, 0);
    number->m_flags2 = (uint8_t) (rec[10] & 0x7f);
    number->m_type = rec[12];
    number->m_startChar = rec[13];
    number->m_hOffset = PcShortAt (rec + 14);
    number->m_vOffset = PcShortAt (rec + 16);
    number->m_numberOffset = PcShortAt (rec + 18);
    number->m_textWidth = PcShortAt (rec + 20);
    number->m_interval = PcShortAt (rec + 22);
    number->m_prefix0 = (int8_t) rec[24];
    number->m_prefix1 = (int8_t) rec[25];
    number->m_font.index = PcShortAt (rec + 26);
    number->m_font.size = PcShortAt (rec + 28);
    std::memcpy (&number->m_font.style, rec + 30, 2);
    std::memcpy (mem.data() + 42, rec + 32, 2);
    std::memcpy (mem.data() + 44, rec + 34, 10);
    number->m_track = 0;
    number->SetLength (CBarNumber::kLength);
    bar.SetBarNumberItem (number);
    if (CTrack* t = score.GetTrack (0))
        t->m_staffFlags |= CTrack::kDrawBarNumbers;
}

void ReadPcJumper (CBar& bar, const uint8_t* rec)
{
    std::vector<uint8_t> mem (256, 0);
    std::memcpy (mem.data() + 20, rec + 10, 4);
    std::memcpy (mem.data() + 24, rec + 14, 6);
    // Byte 10 picks the class: 8 a plain jumper, 9 and 10 an ending, any other value a text
    // jumper. The raw copies follow the same shift by ten bytes, and the 32-byte text at 44 is why
    // the record must hold 76 bytes.
    const int type = rec[10];
    CBarItem* item = nullptr;
    if (type == 8)
    {
        item = static_cast<CBarItem*> (ConstructItem (JUMPER_OBJ, mem.data()));
        item->SetLength (CJumper::kLength);
    }
    else if (type == 9 || type == 10)
    {
        auto* e = static_cast<CEnding*> (ConstructItem (ENDING_OBJ, mem.data()));
        std::memcpy (mem.data() + 30, rec + 20, 14);
        std::memcpy (mem.data() + 44, rec + 34, 4);
        std::memcpy (mem.data() + 48, rec + 38, 2);
        PcTextField (e->m_text, rec + 44);
        e->SetLength (CEnding::kLength);
        item = e;
    }
    else
    {
        auto* t = static_cast<CTextJumper*> (ConstructItem (TEXTJUMPER_OBJ, mem.data()));
        std::memcpy (mem.data() + 30, rec + 20, 10);
        std::memcpy (mem.data() + 42, rec + 32, 4);
        std::memcpy (mem.data() + 46, rec + 36, 2);
        PcTextField (t->m_text, rec + 44);
        t->SetLength (CTextJumper::kLength);
        item = t;
    }
    bar.InsertItem (item);
}

// Bar-level items: measure numbers and jumpers are taken, beat charts are built again from
// the measure and everything else is dropped.
void ReadPcBarItems (CScore& score, CBar& bar, const std::vector<uint8_t>& block)
{
    size_t pos = 0;
    // Three bytes are needed to look at a record: its length and its status. A length that is
    // zero, negative, odd, above 4096 or past the block ends the walk, as the start of the next
    // record is then unknown; items already taken stay.
    while (pos + 3 <= block.size())
    {
        const uint8_t* rec = block.data() + pos;
        const int len = PcShortAt (rec);
        if (len <= 0 || (len & 1) != 0 || len > 4096 || pos + (size_t) len > block.size())
            break;
        pos += (size_t) len;
        const int status = rec[2];
        // 44 is the end of the last field ReadPcBarNumber copies, bytes 34 to 43; a shorter record
        // is dropped.
        if (status == BARNUMBER_OBJ && len >= 44)
            ReadPcBarNumber (score, bar, rec);
        else if (status >= JUMPER_OBJ && status <= ENDING_OBJ && len >= 20)
        {
            // the text and font fields lie at 32-75: a shorter record gives zeros there
            std::vector<uint8_t> padded (rec, rec + len);
            padded.resize (std::max<size_t> ((size_t) len, 76), 0);
            ReadPcJumper (bar, padded.data());
        }
    }
}

bool ReadPcMeasure (CScore& score, CBar& bar, int index, TPcIn& in)
{
    bar.ResetItems (true);
    bar.Init (&score, index, 0);
    in.Skip (8);
    in.Bytes (&bar.m_flags, 2);
    uint8_t meter[26];
    in.Bytes (meter, 26);
    std::memcpy (&bar.m_meter, meter, 26);
    // The 8 is added before Recalc here, so a stored 5 goes in as 28; ReadOldMeter adds its 8
    // after that call.
    bar.m_meter.unitSpace = (uint8_t) (bar.m_meter.unitSpace * 4 + 8);
    bar.m_meter.Recalc();
    // The tempo is kept in hundredths: 120 becomes 12000. The clamp keeps it above zero and inside
    // 16 bits, so 700 gives 65000 rather than a wrapped 70000.
    bar.m_tempo = (uint16_t) std::clamp (in.S16() * 100, 100, 65000);
    bar.m_actualClocks = std::max<int16_t> (in.S16(), 0);
    bar.m_bcWidth = (int16_t) std::clamp<int> (in.Coord(), 0, kOldMaxWidth);
    bar.m_userWidth = (int16_t) std::clamp<int> (in.Coord(), 0, kOldMaxWidth);
    in.Skip (4 + 12 + 4);
    bar.m_measureNumber.bar = in.S16();
    bar.m_measureNumber.hOffset = in.S16();
    bar.m_measureNumber.vOffset = in.S16();
    bar.m_measureNumber.actualNumber = in.S16();
    bar.m_multiBarAmount = std::clamp<int16_t> (in.S16(), 0, (int16_t) score.GetNumBars());
    bar.m_underEndingBar = in.S16();
    bar.m_width = std::clamp<int> (in.Coord(), 0, kOldMaxWidth);
    bar.m_bcStaff = in.U8();
    in.U8();
    bar.m_maxCrossBar = in.S16();
    in.Skip (2 + 24 + 4 + 2);
    in.S16(); // item count: the byte size bounds the list
    const int bytes = in.S32();
    if (bytes < 0 || bytes > in.Left())
        return false;
    std::vector<uint8_t> block ((size_t) bytes);
    in.Bytes (block.data(), bytes);
    ReadPcBarItems (score, bar, block);
    bar.SetLength (CBar::kLength);
    return true;
}

bool ReadPcTrkBar (CTrkBar& tb, TPcIn& in)
{
    // The head counts its own two bytes: 6 means four more to skip, while 2 or less means none.
    const int head = in.S16();
    if (head > 2)
        in.Skip (head - 2);
    const int bytes = in.S32();
    if (bytes < 0 || bytes > in.Left())
        return false;
    std::vector<uint8_t> block ((size_t) bytes);
    in.Bytes (block.data(), bytes);
    // at least room for the largest record a conversion makes (a chord becomes a 120-byte frame)
    const int room = std::clamp (4 * bytes + 64, 256, 8196);
    // 40 bytes of records work out at 224 and so get the least room, 256; 1000 give 4064; 3000
    // reach the upper bound of 8196.
    std::vector<uint8_t> scratch ((size_t) room);
    size_t pos = 0;
    while (pos + 3 <= block.size())
    {
        const uint8_t* rec = block.data() + pos;
        const int len = (int16_t) (rec[0] | (rec[1] << 8));
        const int status = rec[2];
        // The end mark stops the walk like a bad length does. pos moves on before the switch, so
        // the continue for an unwanted status goes to the next record.
        if (status == EOB_OBJ || len <= 0 || (len & 1) != 0 || len > 4096 || pos + (size_t) len > block.size())
            break;
        pos += (size_t) len;
        switch (status)
        {
            case NOTE_OBJ: case REST_OBJ: case BEAM_OBJ: case SLUR_OBJ: case TIE_OBJ: case DYNAMIC_OBJ:
            case GLISSANDO_OBJ: case OTTAVA_OBJ: case PEDAL_OBJ: case EXPRESSION_OBJ: case TEXT_OBJ:
            case PAGETEXT_OBJ: case LYRIC_OBJ:
                break;
            default:
                continue;
        }
        // The scratch is shared by the records of the track bar, so it is cleared to keep bytes of
        // the previous one out of the new item. ConvertOldRecord is told the room it has, and a
        // record for which it returns false is dropped.
        std::fill (scratch.begin(), scratch.end(), 0);
        scratch[10] = (uint8_t) status;
        auto* item = static_cast<CBarItem*> (ConstructItem (status, scratch.data()));
        item->SetLength (20);
        if (ConvertOldRecord (*item, rec, len, room))
            tb.InsertItem (item, false);
    }
    return true;
}

// Block of the data section: int32, int16, int16 count, int32 byte size, the bytes. A block
// above the shared buffer's size is read past; false for a damaged size.
bool ReadPcBlock (TPcIn& in, std::vector<uint8_t>& out)
{
    in.S32();
    in.S16();
    in.S16();
    int bytes = in.S32();
    out.clear();
    if (bytes < 0)
        return false;
    // a file that ends inside the block gives what is there
    bytes = (int) std::min<int64_t> (bytes, in.Left());
    // An oversized block counts as read but leaves out empty, so the caller finds no records in it
    // and goes on to the next block. The test comes after the cut to the bytes left, so it is the
    // size really present that decides.
    if (bytes > kPcBlockLimit)
    {
        in.Skip (bytes);
        return true;
    }
    out.resize ((size_t) bytes);
    in.Bytes (out.data(), bytes);
    return true;
}

// Walks the records of a block: int16 length at 0; a bad length ends the block.
template <typename Fn>
void ForEachPcRecord (const std::vector<uint8_t>& block, Fn fn)
{
    size_t pos = 0;
    while (pos + 3 <= block.size())
    {
        const uint8_t* rec = block.data() + pos;
        const int len = (int16_t) (rec[0] | (rec[1] << 8));
        if (len <= 0 || (len & 1) != 0 || len > 4096 || pos + (size_t) len > block.size())
            break;
        // fn returns true to go on, also for a record it passes over, and false to end the walk.
        // rec points into the block.
        if (! fn (rec, len))
            break;
        pos += (size_t) len;
    }
}

void ReadPcPageTexts (CScore& score, const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> scratch (kPcRecordRoom);
    ForEachPcRecord (block, [&] (const uint8_t* rec, int len) {
        const int status = rec[2];
        if (status != TEXT_OBJ && status != PAGETEXT_OBJ)
            return true; // only texts are kept on pages
        // The longest text taken is 4056 bytes; a longer one ends the walk, and the texts before
        // it stay. The status is tested first, so another kind of record of that length is simply
        // passed over.
        if (len > kPcRecordRoom - 8 - 32)
            return false;
        std::fill (scratch.begin(), scratch.end(), 0);
        scratch[10] = (uint8_t) status;
        auto* item = static_cast<CBarItem*> (ConstructItem (status, scratch.data()));
        item->SetLength (20);
        if (ConvertOldRecord (*item, rec, len, kPcRecordRoom))
            score.AddPageItem (item);
        return true;
    });
}

void ReadPcLyricLines (const std::vector<uint8_t>& block)
{
    CItemArray& lines = CLyricArray::Get();
    std::vector<uint8_t> scratch (kPcRecordRoom);
    ForEachPcRecord (block, [&] (const uint8_t* rec, int len) {
        // The record is copied to byte 8 of the scratch, so lengths in memory are 8 more than in
        // the block: it must fit with that shift, and it must cover the fixed fields, which are
        // read next.
        if (len > kPcRecordRoom - 8 || len < CLyricLine::kFixedLength - 8)
            return false;
        std::fill (scratch.begin(), scratch.end(), 0);
        std::memcpy (scratch.data() + 8, rec, (size_t) len);
        auto* line = static_cast<CLyricLine*> (ConstructItem (LYRICLINE_OBJ, scratch.data()));
        line->SetStatus (LYRICLINE_OBJ);
        // the run count after the text must lie inside the record before it is read
        if (line->m_textLength < 0 || line->m_numSyllables < 0
            || CLyricLine::kFixedLength + line->m_textLength + 2 > len + 8)
            return false;
        // CalcLength may be called from here on, after the test that the run count lies inside the
        // record. A line failing either test ends the walk, since false is returned; the lines
        // before it are kept.
        const int length = line->CalcLength();
        // the tables must lie inside the record as stored
        if (length > len + 8 || ! line->IsWellFormed())
            return false;
        line->SetLength (length);
        lines.InsertItem (lines.GetCount(), line);
        return true;
    });
}

void ReadPcFontNames (CStdArray<TFontStorage>& table, const std::vector<uint8_t>& block)
{
    // An entry is a 16-bit id and 32 name bytes; a tail of fewer than 34 bytes is ignored.
    for (size_t pos = 0; pos + 34 <= block.size(); pos += 34)
    {
        TFontStorage f {};
        f.id = (int16_t) (block[pos] | (block[pos + 1] << 8));
        std::memcpy (f.name, block.data() + pos + 2, 32);
        table.Add (f);
    }
}

void ReadPcFont (TPcIn& in, TFontInfo& font)
{
    font.index = in.S16();
    font.size = in.S16();
    font.style = in.U8();
    in.U8();
}

juce::String ReadPcLine (TPcIn& in, int64_t end)
{
    const int k = in.S16();
    // A length of zero or less, or one past the end of the chunk, gives an empty line, and just
    // its two bytes are consumed.
    if (k <= 0 || in.Pos() + k > end)
        return {};
    std::vector<char> text ((size_t) k);
    in.Bytes (text.data(), k);
    // at most 127 bytes are kept; the rest is read past
    return OldBytesToString (text.data(), std::min (k, 127));
}

void ReadPcTitles (CScore& score, TPcIn& in, int64_t end)
{
    for (int kind = 0; kind < 4; ++kind)
    {
        TTitleItem item;
        // The item is fetched, changed and put back, so fields the record lacks keep the values
        // the score had.
        score.GetTitleItem (kind, &item);
        in.U8();
        in.U8();
        in.S16();
        item.xOffset = in.S16();
        item.yOffset = in.S16();
        for (int l = 0; l < 4; ++l)
        {
            const juce::String s = ReadPcLine (in, end);
            // The text is cut at its first newline. For an empty one the line's first byte is
            // zeroed as well, after SetLines, so that no earlier text is left in it.
            TTitleItem::SetLines (item, l, s.upToFirstOccurrenceOf ("\n", false, false));
            if (s.isEmpty())
                item.lines[l][0] = 0;
            ReadPcFont (in, item.fonts[l]);
        }
        item.allPages = 0;
        score.SetTitleItem (kind, item);
    }
    for (int i = 0; i < 4; ++i)
    {
        THeaderItem h;
        if (i < 2)
            score.GetHeaderFooter (i, &h);
        else
            score.GetFooter (i - 2, &h);
        in.U8();
        in.U8();
        h.justification = in.S16();
        h.xOffset = in.S16();
        h.yOffset = in.S16();
        in.S16();
        h.startingPage = in.S16();
        h.pageOffset = in.S16();
        THeaderItem::SetText (h, ReadPcLine (in, end));
        ReadPcFont (in, h.font);
        h.allPages = 0;
        if (i < 2)
            score.SetHeaderFooter (i, h);
        else
            score.SetFooter (i - 2, h);
    }
}

} // namespace

// From the arrays to the data blocks nothing carries a tag, so the file is read strictly by
// position: arrays of tracks, pages, systems and measures, one array of track bars per track, then
// five blocks and the tagged chunks. A reader that takes a byte too many or too few shifts
// everything after it. A failure found past the setup returns at once with the score partly
// filled.
int ReadPCScoreFile (CScore& score, const juce::File& file, CArtist* measuring, TLayoutModes modes)
{
    CDataFile stream (file);
    if (stream.failedToOpen())
        return kErrUnknownFileType;
    TPcIn in (stream);
    in.Skip (4);
    const int headerSize = in.S32();
    if (headerSize < 0 || headerSize > in.Left())
        return kErrUnknownFileType;
    uint8_t header[128] = {};
    // A header shorter than 128 bytes leaves zeros in the rest of the buffer; the excess of a
    // longer one is read past. With 20 bytes, the height at 22 is 0 and the clamp below makes it
    // 1200.
    in.Bytes (header, std::min (headerSize, 128));
    in.Skip (headerSize - std::min (headerSize, 128));
    auto hs = [&header] (int at) { return (int16_t) (header[at] | (header[at + 1] << 8)); };
    auto hl = [&header] (int at) {
        return (int32_t) ((uint32_t) header[at] | ((uint32_t) header[at + 1] << 8) | ((uint32_t) header[at + 2] << 16)
                          | ((uint32_t) header[at + 3] << 24));
    };
    score.m_version = hs (0);
    gFileVersion = score.m_version;
    gOldFile = score.m_version < 1024 ? 1 : 0;
    score.m_minVersion = hs (2);
    gFileRelease = hs (4);
    score.m_zoomPct = OldZoom (hs (6));
    score.m_viewType = hs (8);
    // paper beyond about 8 m would only make page drawing overflow
    score.SetPaperWidth (std::clamp (hl (18), 1200, 320000), nullptr);
    score.SetPaperHeight (std::clamp (hl (22), 1200, 320000), nullptr);
    score.m_printPct = 100;
    gMacFile = 0;

    uint8_t tag[4] = {};
    in.Bytes (tag, 4);
    const int bodySize = in.S32();
    if (std::memcmp (tag, "SCOR", 4) != 0 || bodySize < 0 || bodySize > in.Left())
        return kErrUnknownFileType;
    uint8_t body[158] = {};
    // Just the first 24 bytes of the record are used; the rest is skipped so that the first array
    // header comes next.
    in.Bytes (body, std::min (bodySize, 24));
    in.Skip (bodySize - std::min (bodySize, 24));
    score.m_bShowMargins = (body[1] & 1) != 0;
    score.m_bLeftEdge = (body[2] & 1) == 0;
    score.m_bTransposed = (body[3] & 1) != 0;
    score.m_bPlayRepeats = body[4] != 0;
    score.m_playStyle = body[5];
    score.m_bSeparations = body[6] == 1;
    score.m_separationsRight = body[6] == 2;
    score.m_bFilledRests = (body[7] & 1) != 0;
    score.m_bShowRulers = (body[8] & 1) != 0;
    score.m_bShowVoiceColors = (body[9] & 1) != 0;
    score.m_bDoubleBarAtEnd = (body[10] & 1) == 0;
    score.m_multiRestPct = body[11];
    score.m_capoPos = body[12];
    score.m_capoTextPos = body[13];
    score.m_bRightJustifyTrackNames = body[14] != 0;
    const int tracks = (int16_t) (body[16] | (body[17] << 8));
    const int pages = (int16_t) (body[18] | (body[19] << 8));
    const int systems = (int16_t) (body[20] | (body[21] << 8));
    const int measures = (int16_t) (body[22] | (body[23] << 8));
    // The counts are held against the bytes left before SetupNewScore is asked for that size. This
    // is a first bound, with the arrays taken one by one; ReadArrayHeader repeats the test when
    // the arrays before it have been consumed.
    if (tracks < 1 || tracks > CScore::kMaxTracks || pages < 0 || systems < 0 || measures < 0
        || (int64_t) tracks * kPcTrackBytes > in.Left() || (int64_t) pages * kPcPageBytes > in.Left()
        || (int64_t) systems * kPcSystemBytes > in.Left() || (int64_t) measures * kPcMeasureBytes > in.Left())
        return kErrUnknownFileType;
    if (! score.SetupNewScore (LayoutContextOf (&score, measuring, modes), tracks, measures, false))
        return kErrOutOfMemory;
    ResizeOldPagesAndSystems (score, pages, systems);
    // Lives to the end of the function: the table is filled from the third block and still needed
    // by ApplyOldFontTable after the tagged chunks.
    TOldFontTableScope fonts (score);

    int n = 0;
    if (! ReadArrayHeader (in, score.GetNumTracks(), kPcTrackBytes, n))
        return kErrUnknownFileType;
    for (int i = 0; i < n; ++i)
        ReadPcTrack (score, *score.GetTrack (i), in);
    if (! ReadArrayHeader (in, score.Pages().size(), kPcPageBytes, n))
        return kErrUnknownFileType;
    for (int i = 0; i < n; ++i)
        ReadPcPage (score, score.Pages()[i], in);
    if (! ReadArrayHeader (in, score.Lines().size(), kPcSystemBytes, n))
        return kErrUnknownFileType;
    for (int i = 0; i < n; ++i)
        if (! ReadPcSystem (score, score.Lines()[i], in))
            return kErrUnknownFileType;
    if (! ReadArrayHeader (in, score.GetNumBars(), kPcMeasureBytes, n))
        return kErrUnknownFileType;
    for (int i = 0; i < n; ++i)
        if (! ReadPcMeasure (score, *score.GetBar (i), i, in))
            return kErrUnknownFileType;
    for (int t = 0; t < score.GetNumTracks(); ++t)
    {
        CTrack& track = *score.GetTrack (t);
        // Also reaches tracks past the count in the track array, which ReadPcTrack did not visit.
        for (int v = 0; v < 8; ++v)
            track.SetVoiceName (v, {});
        if (! ReadArrayHeader (in, score.GetNumBars(), kPcTrkBarBytes, n))
            return kErrUnknownFileType;
        for (int i = 0; i < n; ++i)
            if (! ReadPcTrkBar (*score.GetTrkBar (t, i), in))
                return kErrUnknownFileType;
    }

    RepairOldLayout (LayoutContextOf (&score, measuring, modes), score);
    score.Renumber (true);
    score.RepairOldSpanners (LayoutContextOf (&score, measuring, modes));
    score.MergeBracedStaves();
    score.ConvertOldStaffSizes();
    // the guitar marks took their glyphs and offsets in ConvertOldRecord: a second pass of
    // the binary document's guitar-mark repair would move them twice
    GrowOldSetFonts (score);

    std::vector<uint8_t> block;
    if (! ReadPcBlock (in, block))
        return kErrUnknownFileType;
    ReadPcPageTexts (score, block);
    // The lyric array is shared beyond this read, so lines of an earlier document are removed
    // before the new ones are added.
    CLyricArray::Get().Empty();
    if (! ReadPcBlock (in, block))
        return kErrUnknownFileType;
    ReadPcLyricLines (block);
    if (! ReadPcBlock (in, block))
        return kErrUnknownFileType;
    ReadPcFontNames (fonts.table, block);
    // The last two blocks are read just to move past them; the tagged chunks start behind the
    // fifth.
    for (int i = 0; i < 2; ++i)
        if (! ReadPcBlock (in, block))
            return kErrUnknownFileType;
    score.AttachOldLyrics (CLyricArray::Get());

    // A bad length ends the loop without an error, and the score is finished with what was read.
    // The seek goes to the chunk's end whatever ReadPcTitles consumed, which also passes over
    // other tags.
    while (in.Left() >= 8)
    {
        const int64_t at = in.Pos();
        uint8_t t[4];
        in.Bytes (t, 4);
        const int length = in.S32();
        if (length < 0 || length > in.Left())
            break;
        if (std::memcmp (t, "TITL", 4) == 0)
            ReadPcTitles (score, in, at + 8 + length);
        in.Seek (at + 8 + length);
    }

    // Comes after the title chunk, so the fonts read there are in the score when the table is
    // applied.
    score.ApplyOldFontTable();
    score.Recalc (LayoutContextOf (&score, measuring, modes));
    score.Relayout (LayoutContextOf (&score, measuring, modes));
    score.FormatPages (LayoutContextOf (&score, measuring, modes), false, false, nullptr);
    for (int t = 0; t < score.GetNumTracks(); ++t)
        score.AssignTrackId (t);
    if (! score.m_bPreviewOnly)
    {
        score.InitAudioEngine (false);
        score.ResolveOldDevices();
    }
    // Cleared after the repairs and the layout, so that the beat charts, and whatever runs after
    // this read, no longer see the flags of an old document.
    gMacFile = 0;
    gOldFile = 0;
    const TLayoutContext lc = LayoutContextOf (&score, measuring, modes);
    for (auto& bar : score.Bars())
        bar.BuildBeatChart (lc, true);
    return kErrNone;
}
