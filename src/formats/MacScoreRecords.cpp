// Tracks, pages, systems with their staves, measures with their items, page texts and lyric
// lines of the old Mac score document.
#include "formats/MacScoreRecords.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "app/FontSizes.h"
#include "formats/CChunkFile.h"
#include "formats/OldScoreSupport.h"
#include "items/CBarNumber.h"
#include "items/CDynamic.h"
#include "items/CGuitarFrame.h"
#include "libraries/CGuitarLib.h"
#include "items/CEnding.h"
#include "items/CJumper.h"
#include "items/CTextJumper.h"
#include "items/CHairpin.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/CMultiRest.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"

namespace
{

// The stream readers below take fields through CChunkFile, while records already held in memory
// are read at fixed offsets through these two helpers. The Mac stores the high byte first, and the
// cast to int16_t brings back the sign: bytes 0xFF 0x38 make 0xFF38, which is -200.
int16_t MacShortAt (const uint8_t* p) { return (int16_t) (((unsigned) p[0] << 8) | p[1]); }
// For fields that are coordinates; counts, slots and bar numbers go through MacShortAt unscaled.
int16_t MacCoordAt (const uint8_t* p) { return ScaleOldCoord16 (MacShortAt (p)); }

// Consumes the head shared by the record kinds and keeps the scale percentage alone. The dropped
// reads still matter, since they bring the file to the first field of the record itself. Tracks,
// pages and staves pass longHead for one more leading int16; systems and measures do not.
void ReadMacHead (CScoreItem& rec, CChunkFile& file, bool longHead)
{
    if (longHead)
        file.GetShort();
    file.GetShort();
    file.GetByte();
    rec.SetScalePct (file.GetByte());
    file.GetShort(); // the record number: records are renumbered after reading
    file.GetByte();
    file.GetByte();
}

// The reads must stay in file order, dropped ones included, as nothing else positions the file
// inside a track record.
void ReadMacVoice (TTrackVoice& v, CChunkFile& file)
{
    file.GetShort();
    v.deviceId = file.GetShort() & 0xff;
    file.GetByte();
    v.channel = file.GetByte();
    file.GetByte();
    v.volume = (int8_t) file.GetByte();
    v.pitch = (int8_t) file.GetByte();
    // The stored pan is centred on 0 and the field on 64. The cast wraps a negative byte
    // correctly: 0xF0 (-16) gives 240 + 64 = 304, which becomes 48.
    v.pan = (int8_t) (file.GetByte() + 64);
    // Only the low byte of the stored number survives; the upper 24 bits are forced to ones, so
    // 0x00000119 becomes 0xffffff19.
    v.patchId = (int32_t) ((uint32_t) file.GetLong() | 0xffffff00u);
}

void ReadMacBracket (TBracket& b, CChunkFile& file)
{
    b.type = file.GetByte();
    b.staffSpan = file.GetByte();
    b.width = file.GetByte();
    b.topVOffset = file.GetChar();
    b.botVOffset = file.GetChar();
    file.GetByte();
    b.hOffset = (int16_t) (file.GetCoord() + 75);
}

// Init comes first so that the fields without a counterpart in the record start from the engraver
// defaults; the reads then overwrite the rest in file order.
void ReadMacStaff (CStaff& staff, CChunkFile& file, const TEngraverSettings& engraver)
{
    staff.Init (0, 0, engraver);
    ReadMacHead (staff, file, true);
    file.GetShort();
    file.GetByte();
    staff.m_fontSize = file.GetByte();
    file.GetByte();
    const int clef = file.GetByte();
    // The record has a single clef, so it fills the whole clef table as well as the starting clef.
    for (auto& c : staff.m_clefs)
        c = clef;
    staff.m_startClef = (int16_t) clef;
    staff.m_key = file.GetChar();
    staff.m_slashSPos = file.GetChar();
    staff.m_lineMap = (uint16_t) file.GetShort();
    // The two flag bytes have their bits in different Mac orders, so each needs its own
    // rearrangement before they are joined, the first as the low byte and the second as the high
    // one.
    const uint8_t f0 = FlipBits11114 (file.GetByte());
    const uint8_t f1 = ReverseBits (file.GetByte());
    staff.m_flags = (uint16_t) (f0 | (f1 << 8));
    staff.m_vOffset = file.GetCoord();
    staff.m_yPos = file.GetShort();
    for (int i = 0; i < 4; ++i)
        file.GetShort();
    for (auto& b : staff.m_brackets)
        ReadMacBracket (b, file);
    for (auto& o : staff.m_lyricOffsets)
        o = file.GetCoord();
    const int c = file.GetCoord();
    // The record has one chord offset; the four rows are spread from it in steps of 600, so 1000
    // gives 1000, 400, -200 and -800.
    for (int i = 0; i < 4; ++i)
        staff.m_chordVOffsets[i] = (int16_t) (c - 600 * i);
    staff.m_numChordRows = 1;
    file.GetLong();
    std::fill (std::begin (staff.m_repel), std::end (staff.m_repel), 0);
}

juce::String FixedText (const char* bytes, int size)
{
    // the field may fill all its bytes without a terminator
    const int n = (int) (std::find (bytes, bytes + size, 0) - bytes);
    return OldBytesToString (bytes, n);
}

// Places a converted measure item: measure-wide items into the measure, the rest into the
// track bar of its track; anything else is dropped.
void PlaceMacItem (CScore& score, CBar& bar, int measure, int track, CBarItem* item)
{
    // These tests come before the status switch, so an item that passes one of them goes into the
    // measure even when its status is listed below. The item lies in the caller's scratch memory,
    // which the next record clears, so this pointer must not be kept after the call.
    if (item->IsTempo() || item->IsSystemText() || item->IsRehearsal())
    {
        bar.AddItem (item);
        return;
    }
    switch (item->GetStatus())
    {
        case GUITARFRAME_OBJ: case LYRIC_OBJ: case CLEF_OBJ: case DYNAMIC_OBJ: case EXPRESSION_OBJ:
        case GLISSANDO_OBJ: case HAIRPIN_OBJ: case KEYSIG_OBJ: case REST_OBJ: case TIE_OBJ:
        case TUPLET_OBJ: case NOTE_OBJ: case BEAM_OBJ: case SLUR_OBJ: case SYMBOL_OBJ: case TEXT_OBJ:
        // the ottava lines of these files are segments, one per measure, joined after reading
        case OTTAVA_OBJ:
            // The track number comes from the file and can be as high as 63, so a score with fewer
            // tracks may have no track bar for it; the item is then dropped.
            if (CTrkBar* tb = score.GetTrkBar (track, measure))
                tb->InsertItem (item, true);
            break;
        default:
            break;
    }
}

// Offsets count from the start of the record, head included. The last field read ends at byte 26,
// which is why ReadMacItems checks for that length before calling.
void ConvertMacLyric (CLyric& lyric, const uint8_t* rec)
{
    const uint8_t f = FlipBits1115 (rec[12]);
    lyric.m_flags2 = (uint8_t) (f & 7);
    // The same bit also stays inside m_flags2: a rearranged byte of 3 gives flags 3 and a note
    // count of 1.
    lyric.m_numNotes = (uint8_t) ((f >> 1) & 1);
    lyric.m_hOffset = MacCoordAt (rec + 14);
    lyric.m_vOffset = MacCoordAt (rec + 16);
    lyric.m_dashOffset = MacCoordAt (rec + 18);
    lyric.m_endBar = MacShortAt (rec + 20);
    lyric.m_dataLength = MacShortAt (rec + 22);
    lyric.m_verse = MacShortAt (rec + 24);
    lyric.m_font = gDefaultTextFont;
    lyric.SetLength (CLyric::kFixedLength);
}

// A frame of the chord library for the chord: of tuning 0 and the kind, the one with the same
// root and bass, else one with the same root, else the first; null when the kind has none.
const CGuitarFrame* FindLibraryFrame (int root, int bass, int kind)
{
    // One pass finds all three candidates: an exact match returns at once, while the two fallbacks
    // keep their first hit, so library order decides between equals.
    const CGuitarFrame* sameRoot = nullptr;
    const CGuitarFrame* first = nullptr;
    for (int i = 0; i < gGuitarLib.GetCount(); ++i)
    {
        const CGuitarFrame* f = gGuitarLib.GetFrame (i);
        if (f == nullptr || f->tuning != 0 || f->type != kind)
            continue;
        if (f->root == root && f->bass == bass)
            return f;
        if (sameRoot == nullptr && f->root == root)
            sameRoot = f;
        if (first == nullptr)
            first = f;
    }
    return sameRoot != nullptr ? sameRoot : first;
}

// A Mac chord symbol becomes a guitar frame of the chord library; false when the library has
// no chord of its kind.
bool ConvertMacChord (CBar& bar, CBarItem*& item, const uint8_t* rec, int len, uint8_t* scratch)
{
    // The bass step at byte 19 is the last one read. Returning false here or below makes
    // ReadMacItems drop the record.
    if (len < 20)
        return false;
    // Both flag bytes are joined into one word: bit 1 puts the bass below, bits 2 to 4 hold the
    // root's accidental, bits 5 to 7 the bass's, and bit 8 the parentheses. Only the first byte
    // needs its bits rearranged.
    const int w = FlipBits1133 (rec[12]) | (rec[13] << 8);
    const int vOffset = MacCoordAt (rec + 14);
    const int kind = MacShortAt (rec + 16);
    static const int kSemitones[7] = { 0, 2, 4, 5, 7, 9, 11 };
    // The steps of the scale index the semitone table; the remainder keeps a damaged step inside
    // its seven entries.
    int root = kSemitones[rec[18] % 7];
    bool flat = false;
    const int rootAcc = (w >> 2) & 7;
    if (rootAcc == 2)
    {
        --root;
        flat = true;
    }
    else if (rootAcc == 1)
        ++root;
    // Without a bass of its own (255) the chord takes the root as bass, with the root's accidental
    // already applied.
    int bass = root;
    if (rec[19] != 255)
    {
        bass = kSemitones[rec[19] % 7];
        const int acc = (w >> 5) & 7;
        bass += acc == 2 ? -1 : acc == 1 ? 1 : 0;
    }
    // Accidentals can leave the octave at either end: step 0 lowered is -1 and wraps to 11, step 6
    // raised is 12 and wraps to 0.
    root = (root + 12) % 12;
    bass = (bass + 12) % 12;
    // The slot is turned into a clock and back through the measure, so that the frame's clock and
    // slot agree with each other.
    const int clock = bar.SlotToClock (item->GetSlot());
    const int slot = bar.ClockToSlot (clock, true);
    const CGuitarFrame* model = FindLibraryFrame (root, bass, kind);
    if (model == nullptr || model->GetLength() > kMacScratchSize / 2)
        return false;
    // The item being replaced lies in scratch, so its state has to be read before the memset below
    // wipes it.
    const bool mute = item->IsMute(), hidden = item->IsHidden();
    const int voice = item->GetVoice();
    std::memset (scratch, 0, kMacScratchSize);
    // The library frame's bytes go in first and the object is then made over them. The chord shape
    // thus comes from the library, and the assignments that follow replace just what the record or
    // this measure decides.
    std::memcpy (scratch, model->Bytes(), (size_t) model->GetLength());
    auto* frame = static_cast<CGuitarFrame*> (ConstructItem (GUITARFRAME_OBJ, scratch));
    // The model may be a fallback with another root or bass, so the chord's own values are written
    // over it. With root 1 asked for and only root 0 in the library, the frame keeps the shape of
    // root 0 but is marked 1.
    frame->root = (uint8_t) root;
    frame->bass = (uint8_t) bass;
    frame->alwaysShow = 0;
    frame->frameOnly = 0;
    frame->SetSelected (false);
    frame->SetMute (mute);
    frame->SetHidden (hidden);
    frame->SetVoice (voice);
    frame->SetClock (clock, false);
    frame->ChangeSlot (nullptr, slot);
    frame->bassBelow = (uint8_t) ((w >> 1) & 1);
    frame->vOffset = (int16_t) vOffset;
    frame->flags = (uint8_t) ((frame->flags & ~CGuitarFrame::kShowParen) | ((w & 0x100) != 0 ? CGuitarFrame::kShowParen : 0));
    // Only a lowered root sets this; a lowered bass does not.
    frame->enharmonic = flat ? 1 : 0;
    // The caller's pointer is moved to the frame, so PlaceMacItem sees the guitar frame status,
    // which it accepts, instead of the chord status, which it would drop.
    item = frame;
    return true;
}

// Fills the dynamic from the record and sets the remaining fields to fixed values. The kind is
// corrected only after index, value and play type are in place.
void ConvertMacDynamic (CDynamic& d, const uint8_t* rec, int len)
{
    if (len < 18)
        return;
    const uint8_t f = FlipBits11114 (rec[14]);
    // The scaled offset is moved by a further 400, as for hairpins.
    d.m_vOffset = (int16_t) (MacCoordAt (rec + 12) - 400);
    d.m_hOffset = 0;
    d.m_flags1 = d.m_flags2 = 0;
    d.m_index = (int16_t) (f >> 4);
    d.m_value = rec[15];
    d.m_ctrl = 7;
    d.m_channelNum = 0;
    d.m_repelHOffset = d.m_repelVOffset = 0;
    // The stored bit has the opposite sense: when bit 2 is clear the play type is 1, when set it
    // is 0.
    d.m_playType = (f & 4) == 0 ? 1 : 0;
    d.CorrectOldKind();
    d.SetLength (46);
}

void ConvertMacHairpin (CScore& score, CHairpin& h, const uint8_t* rec, int len)
{
    if (len < 24)
        return;
    // One byte carries six settings: bits 0 and 1 the type, 2 text, 3 dash, 4 both, 5 and 6 the
    // play type, 7 the voices. A rearranged 0xA5 reads as type 1 with text, no dash, not both, old
    // play type 1 and all voices.
    const uint8_t f = FlipBits211121 (rec[12]);
    int playType = 1, controller = 7;
    MapOldPlayType ((f >> 5) & 3, playType, controller);
    h.m_type = (int16_t) (f & 3);
    h.m_useText = (uint8_t) ((f >> 2) & 1);
    h.m_hasDash = (uint8_t) ((f >> 3) & 1);
    h.m_isBoth = (uint8_t) ((f >> 4) & 1);
    h.m_allVoices = (uint8_t) ((f >> 7) & 1);
    h.m_playType = (int16_t) playType;
    h.m_controller = (int16_t) controller;
    h.m_vOffset = (int16_t) (MacCoordAt (rec + 14) - 400);
    h.m_topVOffset = MacCoordAt (rec + 16);
    h.m_botVOffset = MacCoordAt (rec + 18);
    h.m_endBar = MacShortAt (rec + 20);
    // The sign of the stored slot is dropped, so -40 and 40 both end at slot 40.
    h.m_endSlot = (int16_t) std::abs ((int) MacShortAt (rec + 22));
    h.m_startHOffset = 0;
    h.m_endHOffset = 100;
    std::memset (h.m_text, 0, sizeof h.m_text);
    if (h.m_useText)
        std::strcpy (h.m_text, h.GetSubType() != 0 ? "decresc." : "cresc.");
    h.SetDefaultVelocities();
    // A font type outside 0 to 2 would index past the three font sets, so set 0 stands in for it.
    const int set = score.m_fontType >= 0 && score.m_fontType < 3 ? score.m_fontType : 0;
    h.m_font = TFontInfo { score.m_fontSets[set].fonts[TScoreFontSet::kTempo].index, 14, 3, 0 };
    h.SetLength (h.GetSizeForStatus());
}

// The record past its common head, for the classes without a conversion of their own.
bool CopyMacBody (CScore& score, CBarItem*& item, const uint8_t* rec, int len, uint8_t* scratch)
{
    const int status = item->GetStatus();
    // The head was decoded into this same scratch memory, so its values are saved before the copy
    // overwrites them.
    const bool hidden = item->IsHidden();
    const bool mute = item->IsMute();
    const int voice = item->GetVoice(), clock = item->GetClock(), slot = item->GetSlot();
    std::memcpy (scratch + 8, rec + 2, (size_t) (len - 2));
    item = static_cast<CBarItem*> (ConstructItem (status, scratch));
    item->SetLength (len + 6);
    uint8_t* b = item->Bytes();
    // These two bytes now hold the record's staff and flag bytes in Mac bit order. They are
    // cleared, and their decoded meaning is set again further down.
    b[12] = 0;
    b[13] = 0;
    // The copy also brought in slot and clock with the high byte first. Both are replaced before
    // the conversions run, so that those work on usable values.
    item->ChangeSlot (nullptr, slot);
    item->SetClock (clock, false);
    item->ConvertOld();
    item->ConvertOld2 (512, &score);
    // the Mac head lacks the colour and play-offset bytes: open them when no conversion did
    if (item->GetLength() == len + 6)
        item->InsertBytes (item->Bytes() + 18, 2);
    // The head values are put in once more, so that nothing the conversions did to them remains.
    item->SetMute (mute);
    item->SetHidden (hidden);
    item->SetVoice (voice);
    item->SetClock (clock, false);
    item->ChangeSlot (nullptr, slot);
    // The item's computed length is raised to its class size at least, then checked against what
    // the record could supply. For a 30-byte record and a class size of 40 the limit is max(46,
    // 40) = 46.
    const int fixed = item->GetSizeForStatus();
    const int length = std::max (item->CalcLength(), fixed);
    // a count inside a damaged record must not make the item reach past what was read; the
    // fields a later version added (a slur's playback) make it up to its class's size
    if (length < 20 || length > std::max (len + 16, fixed) || length > kMacScratchSize / 2)
        return false;
    item->SetLength (length);
    return true;
}

// Walks the item records of one measure: the length lies at byte 2, the status at 4, the track at
// 6. An end record or an implausible length ends the walk, as the start of the next record is then
// unknown; a record that merely cannot be converted is skipped. One scratch buffer serves the
// whole walk.
void ReadMacItems (CScore& score, CBar& bar, int measure, const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> scratch (kMacScratchSize);
    size_t pos = 0;
    while (pos + 12 <= block.size())
    {
        const uint8_t* rec = block.data() + pos;
        const int len = MacShortAt (rec + 2);
        const int status = rec[4];
        if (status == EOB_OBJ || len <= 0 || (len & 1) != 0 || len > 4096 || len < 12 || pos + (size_t) len > block.size())
            break;
        // The position moves on before any conversion, so the skips below cannot read the same
        // record again.
        pos += (size_t) len;
        CBarItem* item = ConvertMacItemHead (rec, scratch.data(), false);
        if (item == nullptr)
            continue;
        // The upper six bits are the track and bit 1 is the mute flag that ConvertMacItemHead
        // reads: a rearranged 0x16 means track 5, muted.
        const int track = (FlipBits116 (rec[6]) >> 2) & 63;
        bool keep = true;
        switch (status)
        {
            case LYRIC_OBJ:
                keep = len >= 26;
                if (keep)
                    ConvertMacLyric (*static_cast<CLyric*> (item), rec);
                break;
            case TEXT_OBJ: case PAGETEXT_OBJ:
                // The text converter counts its offsets from the end of the 12-byte head.
                ConvertMacText (*static_cast<CText*> (item), rec + 12, len - 12);
                break;
            case DYNAMIC_OBJ:
                ConvertMacDynamic (*static_cast<CDynamic*> (item), rec, len);
                break;
            case HAIRPIN_OBJ:
                ConvertMacHairpin (score, *static_cast<CHairpin*> (item), rec, len);
                break;
            case CHORD_OBJ:
                // The chord and default cases take item by reference and may point it at a newly
                // built object, so it must be read again after the switch.
                keep = ConvertMacChord (bar, item, rec, len, scratch.data());
                break;
            case MULTIREST_OBJ: // made from the measure record
                keep = false;
                break;
            default:
                keep = CopyMacBody (score, item, rec, len, scratch.data());
                break;
        }
        if (keep)
            PlaceMacItem (score, bar, measure, track, item);
    }
}

// A Mac measure-number record: its bytes from the item's fields on, flag bits in the Mac
// order, int16 fields big-endian.
void ReadMacBarNumber (CBar& bar, const std::vector<uint8_t>& body)
{
    if (body.size() < 6)
        return;
    std::vector<uint8_t> mem (128, 0);
    auto* number = static_cast<CBarNumber*> (ConstructItem (BARNUMBER_OBJ, mem.data()));
    number->IBarItem (0, 0, 0);
    // The stored length counts 6 bytes that are not copied. The result is also held to the bytes
    // present past offset 4 and to the room in the item past its 20-byte head, so a false length
    // can neither read nor write too far.
    const int len = std::clamp<int> (MacShortAt (body.data() + 2) - 6, 0, std::min<int> ((int) body.size() - 4, CBarNumber::kLength - 20));
    std::memcpy (mem.data() + 20, body.data() + 4, (size_t) len);
    const uint8_t old = mem[20];
    auto bit = [old] (int b) { return (old >> b) & 1; };
    // Old bits 7, 6 and 5 move to 0, 1 and 2, bits 1 and 2 to 5 and 6, while 3, 4 and 7 stay in
    // place. For example 0xA2 becomes 0xA5.
    mem[20] = (uint8_t) (bit (7) | (bit (6) << 1) | (bit (5) << 2) | (old & 0x18) | (bit (1) << 5) | (bit (2) << 6) | (old & 0x80));
    // Turns the two-byte fields from Mac to little-endian order in place. The offsets follow the
    // layout of CBarNumber and must change with it.
    for (int at : { 24, 26, 28, 30, 32, 36, 38, 42, 44, 46, 48, 50 })
        std::swap (mem[(size_t) at], mem[(size_t) at + 1]);
    // The offset moves by 100 and then 200 further away from zero, where zero itself counts as
    // negative: 50 becomes 350, -150 becomes -250 and -100 becomes -200. The swap above must come
    // first.
    int v = number->m_vOffset + 100;
    v += v > 0 ? 200 : -200;
    number->m_vOffset = (int16_t) v;
    number->SetLength (CBarNumber::kLength);
    bar.SetBarNumberItem (number);
}

// Text of 32 bytes as stored, made UTF-8 in place (at most 32 bytes with its terminator).
void OldTextToUtf8 (char* text, int size)
{
    const int n = (int) (std::find (text, text + size, 0) - text);
    // The text is decoded before its buffer is cleared, as source and target are the same bytes.
    // UTF-8 can need more room: 20 letters of two bytes each would take 40, so only the first 15
    // fit before the terminator.
    const juce::String s = OldBytesToString (text, n);
    std::memset (text, 0, (size_t) size);
    s.copyToUTF8 (text, (size_t) size);
}

// A Mac repeat, ending or text jumper body (len bytes from record position 6) over item.
CBarItem* ConvertMacJumper (uint8_t* mem, const uint8_t* src, int len)
{
    std::memcpy (mem + 20, src, (size_t) std::clamp (len, 0, CEnding::kLength - 20));
    for (int at : { 24, 26, 28 })
        std::swap (mem[at], mem[at + 1]);
    // Swaps and scales n neighbouring coordinates in place. It must run once per field, since a
    // second pass would swap and scale them again.
    auto coords = [mem] (int from, int n) {
        for (int i = 0; i < n; ++i)
        {
            uint8_t* p = mem + from + 2 * i;
            const int16_t v = ScaleOldCoord16 (MacShortAt (p));
            std::memcpy (p, &v, 2);
        }
    };
    // Swaps the two int16 at the start of a font entry; the bytes after them need no change.
    auto font = [mem] (int at) {
        std::swap (mem[at], mem[at + 1]);
        std::swap (mem[at + 2], mem[at + 3]);
    };
    const int type = mem[20];
    if (type == 8)
    {
        auto* j = static_cast<CBarItem*> (ConstructItem (JUMPER_OBJ, mem));
        j->SetLength (CJumper::kLength);
        return j;
    }
    // Types 9 and 10 are endings: seven coordinates fill bytes 30 to 43 and the font follows at
    // 44. Other types apart from 8 become text jumpers, with six coordinates up to byte 41 and
    // fonts at 42 and 48.
    if (type == 9 || type == 10)
    {
        auto* e = static_cast<CEnding*> (ConstructItem (ENDING_OBJ, mem));
        coords (30, 7);
        font (44);
        OldTextToUtf8 (e->m_text, CEnding::kTextSize);
        std::memset (e->m_lineVOffsets, 0, sizeof e->m_lineVOffsets);
        e->m_textVOffset = (int16_t) (e->m_textVOffset - 500);
        e->SetLength (CEnding::kLength);
        return e;
    }
    auto* t = static_cast<CTextJumper*> (ConstructItem (TEXTJUMPER_OBJ, mem));
    coords (30, 6);
    font (42);
    font (48);
    OldTextToUtf8 (t->m_text, CTextJumper::kTextSize);
    t->SetLength (CTextJumper::kLength);
    return t;
}

void ReadMacJumpers (CBar& bar, const std::vector<uint8_t>& body)
{
    if (body.size() < 8)
        return;
    // The count is only an upper limit, as the loop also stops at the end of the body; a negative
    // count reads nothing.
    const int n = MacShortAt (body.data() + 2);
    std::vector<uint8_t> mem (256, 0);
    size_t pos = 8;
    for (int i = 0; i < n && pos + 6 <= body.size(); ++i)
    {
        const uint8_t* rec = body.data() + pos;
        const int len = MacShortAt (rec + 2);
        // a record of no length does not move on: it ends the list like any bad length
        if (len < 6 || pos + (size_t) len > body.size())
            break;
        pos += (size_t) len;
        const int status = rec[4];
        // The range test relies on the jumper statuses being numbered in a row from JUMPER_OBJ to
        // ENDING_OBJ.
        if (status < JUMPER_OBJ || status > ENDING_OBJ)
            continue;
        // The buffer is shared by the records, so it is cleared to keep a short record from
        // showing fields of the one before. Then a bare head is built and converted, and the body
        // goes in behind it.
        std::fill (mem.begin(), mem.end(), 0);
        mem[10] = (uint8_t) status;
        auto* item = static_cast<CBarItem*> (ConstructItem (status, mem.data()));
        item->SetLength (20);
        item->ConvertOld();
        bar.InsertItem (ConvertMacJumper (mem.data(), rec + 6, len - 6));
    }
}

// The body of the next chunk, whatever its tag; false when there is none.
bool ReadNextChunkBody (CChunkFile& file, std::vector<uint8_t>& body)
{
    int32_t head[2] = {};
    file.NextChunk (head);
    if (head[0] == 0)
        return false;
    body.assign ((size_t) std::max (0, file.GetWindowLeft()), 0);
    file.ReadBytes (body.data(), (int) body.size());
    file.EndChunk();
    return true;
}

// One rest is built and offered to the track bar of each track at this measure; tracks without one
// are passed over.
void AddMacMultiRest (CScore& score, int measure)
{
    std::vector<uint8_t> mem (128, 0);
    auto* rest = static_cast<CMultiRest*> (ConstructItem (MULTIREST_OBJ, mem.data()));
    rest->IBarItem (0, 0, 0);
    rest->m_flags2 = (uint8_t) (rest->m_flags2 & ~CMultiRest::kEndCapMask);
    rest->m_hOffset = 200;
    rest->m_pctWidth = (uint8_t) std::clamp<int> (score.m_multiRestPct, 0, 100);
    for (int t = 0; t < score.GetNumTracks(); ++t)
        if (CTrkBar* tb = score.GetTrkBar (t, measure))
            tb->InsertItem (rest, false);
}

} // namespace

// Looks ahead without consuming: the position is put back, so the caller can still open the chunk.
// The buffer starts as zeros, so a failed read leaves no chance match. The high byte comes first,
// which makes "BAR " 0x42415220.
bool NextTagIs (CChunkFile& file, int32_t tag)
{
    const int64_t at = file.GetPosition();
    uint8_t t[4] = {};
    file.ReadBytes (t, 4);
    file.Seek ((int) at, 0);
    const int32_t found = (int32_t) (((uint32_t) t[0] << 24) | ((uint32_t) t[1] << 16) | ((uint32_t) t[2] << 8) | t[3]);
    return found == tag;
}

// Reads one track in strict file order. The track's number is saved and handed back to Init, as
// the number in the record head is dropped.
void ReadMacTrack (CScore& score, CTrack& track, CChunkFile& file)
{
    const int number = track.m_number;
    track.Init (&score, number);
    ReadMacHead (track, file, true);
    char name[32], abbr[32];
    file.ReadBytes (name, 32);
    file.ReadBytes (abbr, 32);
    track.SetName (FixedText (name, 32));
    track.SetAbbr (FixedText (abbr, 32));
    track.m_nameHOffset = file.GetShort() + 25;
    track.m_nameVOffset = file.GetShort() - 75;
    track.m_abbrHOffset = file.GetShort() + 25;
    track.m_abbrVOffset = file.GetShort() - 75;
    file.GetByte();
    file.GetByte();
    const uint8_t flags = ReverseBits (file.GetByte());
    const uint8_t kind = file.GetByte();
    // The file supplies the low byte; of the flags Init has set, only those under 0x1900 survive.
    // With these set, file flags of 0x05 give 0x1905.
    track.m_flags = (uint16_t) ((track.m_flags & 0x1900) | flags);
    // The low three bits are the type, mapped 1 to 3, 2 to 4 and others to 0; the next four are
    // the voice count, held to the eight voices a track has. A kind of 0x21 gives type 3 with four
    // voices.
    const int type = kind & 7;
    track.m_trackType = type == 1 ? 3 : (type == 2 ? 4 : 0);
    track.m_numVoices = (uint8_t) std::min ((kind >> 3) & 15, 8);
    file.GetByte();
    track.m_transposeSteps = file.GetChar();
    track.m_rangeHigh = file.GetByte();
    track.m_rangeLow = file.GetByte();
    track.m_clef = file.GetByte();
    track.m_transposeClef = file.GetByte();
    track.m_key = file.GetChar();
    const int size = file.GetByte();
    track.SetScalePct (size);
    // The staff size is the percentage of 24, rounded down: 100 gives 24 and 75 gives 18.
    track.m_staffSize = (uint8_t) (size * 24 / 100);
    track.m_staffFlags = ReverseBits (file.GetByte());
    const uint8_t capo = FlipBits44 (file.GetByte());
    // One byte holds both numbers, the capo low and the strings high: a rearranged 0x63 is capo 3
    // on six strings.
    track.m_capo = capo & 15;
    track.m_numStrings = (uint8_t) (capo >> 4);
    track.m_lineMap = (uint16_t) file.GetShort();
    file.ReadBytes (track.m_tunings, 8);
    for (auto& v : track.m_voices)
        ReadMacVoice (v, file);
    // The volume is a signed byte, so a stored 255 reads as -1; the cast is needed for the
    // comparison to match. Only the first voice gets the default of 96.
    if ((uint8_t) track.m_voices[0].volume == 255)
        track.m_voices[0].volume = 96;
    for (int v = 0; v < 8; ++v)
        track.SetVoiceName (v, {});
    for (auto& d : track.m_stemDirs)
        d = file.GetByte();
    // The drum table is stored by column, 16 staff positions, then 16 heads, pitches and voices,
    // so the four loops cannot be merged.
    for (int i = 0; i < 16; ++i)
        track.m_drumParts[i].staffPos = file.GetChar();
    for (int i = 0; i < 16; ++i)
        track.m_drumParts[i].head = (int16_t) OldDrumHead (file.GetChar());
    for (int i = 0; i < 16; ++i)
        track.m_drumParts[i].pitch = file.GetChar();
    for (int i = 0; i < 16; ++i)
        track.m_drumParts[i].voice = file.GetChar();
    for (int i = 0; i < 4; ++i)
        file.GetLong();
}

// Keeps the page's line range and its layout counts; the 13 int16 between them are read only to
// reach the latter.
void ReadMacPage (CScore& score, CPage& page, CChunkFile& file)
{
    page.Init (&score, 0, 0, 0);
    ReadMacHead (page, file, true);
    page.m_topLine = file.GetShort();
    page.m_numLines = file.GetShort();
    for (int i = 0; i < 10 + 3; ++i)
        file.GetShort();
    page.m_barsPerLine = file.GetShort();
    page.m_linesPerPage = file.GetShort();
    file.GetShort();
    file.GetLong();
    page.m_isBlank = 0;
}

// A system is two chunks in a row, LINE and then STAF, and a missing one gives false. Init has to
// know the track count before the staves are filled, since they are reached by track index.
bool ReadMacSystem (CScore& score, CLine& line, CChunkFile& file)
{
    if (! NextTagIs (file, CChunkFile::MakeTag ("LINE")))
        return false;
    file.BeginChunk (CChunkFile::MakeTag ("LINE"));
    const int tracks = score.GetNumTracks();
    line.Init (&score, 0, 0, tracks);
    ReadMacHead (line, file, false);
    line.m_pageNumber = file.GetShort();
    line.m_firstBar = file.GetShort();
    line.m_numBars = file.GetShort();
    const int staves = file.GetShort();
    file.GetShort();
    file.GetShort();
    line.m_vOffset = file.GetCoord();
    file.GetCoord();
    line.m_hOffset = 0;
    line.m_endHOffset = std::abs ((int) file.GetCoord());
    for (int i = 0; i < 4; ++i)
        file.GetShort();
    line.m_rightEdgeGap = file.GetCoord();
    for (int i = 0; i < 7; ++i)
        file.GetShort();
    line.m_nameOffset = file.GetCoord();
    file.EndChunk();

    if (! NextTagIs (file, CChunkFile::MakeTag ("STAF")))
        return false;
    file.BeginChunk (CChunkFile::MakeTag ("STAF"));
    file.GetShort();
    file.GetShort();
    file.GetLong();
    // staff n belongs to track n: the system keeps one staff per track whatever the record says
    for (int i = 0; i < std::min (std::max (staves, 0), tracks); ++i)
        ReadMacStaff (*line.GetStaff (i), file, score.m_engraver);
    file.EndChunk();
    line.m_numStaves = tracks;
    line.m_repel = 0;
    line.m_vScale = 0; // the old drawing cache index (m_cacheIndex) is not kept: nothing reads it
    line.SetLength (CLine::kLength);
    return true;
}

// A measure is a BAR chunk, an item chunk and up to three optional ones, in the fixed order chart,
// number, jumpers. Three longs at the end of BAR tell which of them follow; skipping an announced
// one would make the next read take the wrong chunk. False means that an expected chunk was not
// found.
bool ReadMacMeasure (CScore& score, int index, CChunkFile& file)
{
    CBar& bar = *score.GetBar (index);
    if (! NextTagIs (file, CChunkFile::MakeTag ("BAR ")))
        return false;
    file.BeginChunk (CChunkFile::MakeTag ("BAR "));
    bar.ResetItems (true);
    bar.Init (&score, index, 0);
    ReadMacHead (bar, file, false);
    const uint8_t f0 = ReverseBits (file.GetByte());
    const uint8_t f1 = FlipBits44 (file.GetByte());
    bar.m_flags = (uint16_t) (f0 | (f1 << 8));
    bar.m_meter.ReadOldMac (file);
    // The stored tempo is multiplied by 100 and held between 100 and 65000 so that it fits 16
    // unsigned bits: 120 becomes 12000, while 700 would be 70000 and is cut to 65000.
    bar.m_tempo = (uint16_t) std::clamp (file.GetShort() * 100, 100, 65000);
    bar.m_actualClocks = std::max<int16_t> (file.GetShort(), 0);
    file.GetShort();
    bar.m_userWidth = (int16_t) std::clamp<int> (file.GetCoord(), 0, kOldMaxWidth);
    file.GetCoord();
    file.GetCoord();
    for (int i = 0; i < 6; ++i)
        file.GetShort();
    file.GetLong();
    bar.m_measureNumber.bar = file.GetShort();
    bar.m_measureNumber.hOffset = file.GetShort();
    bar.m_measureNumber.vOffset = file.GetShort();
    bar.m_measureNumber.actualNumber = file.GetShort();
    // A multi-bar rest cannot span more measures than the score has; a negative count becomes 0,
    // which means no rest is added below.
    bar.m_multiBarAmount = std::clamp<int16_t> (file.GetShort(), 0, (int16_t) score.GetNumBars());
    bar.m_underEndingBar = file.GetShort();
    bar.m_width = std::clamp<int> (file.GetShort(), 0, kOldMaxWidth);
    bar.m_bcStaff = file.GetByte();
    file.GetByte();
    bar.m_maxCrossBar = file.GetShort();
    file.GetShort();
    for (int i = 0; i < 3; ++i)
        file.GetLong();
    // These flags come in the order jumpers, chart, number, which is not the order of the chunks
    // themselves.
    const bool jumpers = file.GetLong() != 0;
    const bool chart = file.GetLong() != 0;
    const bool number = file.GetLong() != 0;
    file.EndChunk();

    // the item chunk, whatever its tag, read whole
    int32_t itemHead[2] = {};
    file.NextChunk (itemHead);
    std::vector<uint8_t> block ((size_t) std::max (0, file.GetWindowLeft()));
    file.ReadBytes (block.data(), (int) block.size());
    file.EndChunk();
    ReadMacItems (score, bar, index, block);
    if (bar.m_multiBarAmount > 0)
        AddMacMultiRest (score, index);

    std::vector<uint8_t> body;
    if (chart)
    {
        if (! ReadNextChunkBody (file, body))
            return false;
        // int16, int16 length, then the chart: count and entries of four int16; the chart
        // itself is built again from the measure, its widths are kept
        if (body.size() >= 6)
        {
            // The count is held to the entries that fit after the 6 leading bytes: a body of 46
            // bytes has room for (46 - 6) / 8 = 5, even if it claims 9.
            const int n = std::clamp<int> (MacShortAt (body.data() + 4), 0, (int) (body.size() - 6) / 8);
            int64_t width = 0; // thousands of slots of the largest width pass the int range
            for (int i = 0; i < n; ++i)
                width += (int64_t) ScaleOldCoord (MacShortAt (body.data() + 6 + 8 * i + 4));
            // The summed slot widths, taken from the third int16 of the entries, replace the user
            // width read from the BAR chunk. The limit is applied before the cast to 16 bits.
            bar.m_userWidth = bar.m_bcWidth = (int16_t) std::clamp<int64_t> (width, 0, kOldMaxWidth);
        }
    }
    if (number)
    {
        if (! ReadNextChunkBody (file, body))
            return false;
        ReadMacBarNumber (bar, body);
    }
    if (jumpers)
    {
        // Unlike the chart and number chunks, this one must also carry the expected tag.
        if (! NextTagIs (file, CChunkFile::MakeTag ("BJMP")) || ! ReadNextChunkBody (file, body))
            return false;
        ReadMacJumpers (bar, body);
    }
    bar.SetLength (CBar::kLength);
    return true;
}

// Decodes the 12-byte Mac head into a 20-byte item head built in scratch, which the next call
// overwrites. Null means the status is not accepted here, or bit 1 of the rearranged flags is set
// on an item that is not page text.
CBarItem* ConvertMacItemHead (const uint8_t* rec, uint8_t* scratch, bool pageText)
{
    const int status = rec[4];
    if (! (pageText ? (status == PAGETEXT_OBJ || status == TEXT_OBJ) : IsBarItemStatus (status)))
        return nullptr;
    const uint8_t staff = FlipBits116 (rec[6]);
    const uint8_t flags = FlipBits111113 (rec[7]);
    if ((flags & 2) != 0 && ! pageText)
        return nullptr;
    std::memset (scratch, 0, kMacScratchSize);
    // The status byte is stored before the object is made over the buffer, so the head already
    // names its own class.
    scratch[10] = (uint8_t) status;
    auto* item = static_cast<CBarItem*> (ConstructItem (status, scratch));
    item->SetLength (20);
    // only the head is here: a class's own conversion runs once, on its copied fields
    item->CBarItem::ConvertOld();
    item->SetMute ((staff & 2) != 0);
    // Bit 4 hides the item and the top three bits are the voice: flags of 0x50 mean hidden, voice
    // 2.
    item->SetHidden ((flags & 16) != 0);
    item->SetVoice (flags >> 5);
    item->SetClock (MacShortAt (rec + 8), false);
    item->ChangeSlot (nullptr, std::clamp<int> (MacShortAt (rec + 10), 0, 2047));
    // Sets the head length again, so that it is 20 whatever the conversion and setters above left.
    item->SetLength (20);
    return item;
}

// Here b starts after the 12-byte record head. The fixed part takes 30 bytes, followed by the
// characters, a count with style entries and a count with line breaks. A shorter record becomes an
// empty text in the default font.
void ConvertMacText (CText& text, const uint8_t* b, int len)
{
    text.SetLength (CText::kFixedLength);
    text.m_dataLength = 0;
    if (len > 0 && len >= 30)
    {
        const uint8_t a = FlipBits11123 (b[0]);
        const uint8_t bb = FlipBits21113 (b[1]);
        const int w = a + 256 * bb;
        text.m_showEnclosure = (uint8_t) (w & 1);
        text.m_opaque = (uint8_t) ((w >> 1) & 1);
        text.m_noStyles = 0;
        text.m_align = (int16_t) ((w >> 3) & 3);
        text.m_type = (int16_t) ((w >> 5) & 7);
        // The top three bits give the location: 0, 1 and 2 become 1, 2 and 3, and other values
        // become 0.
        const int loc = (w >> 13) & 7;
        text.m_location = (int16_t) (loc == 0 ? 1 : loc == 1 ? 2 : loc == 2 ? 3 : 0);
        text.m_pageAlign = (int16_t) ((w >> 8) & 1);
        // Page text takes its alignment from bit 8 instead of bits 3 and 4, so the type must be
        // known first.
        if (text.m_type == CText::kPageText)
            text.m_align = text.m_pageAlign;
        text.m_hOffset = MacCoordAt (b + 18);
        text.m_vOffset = MacCoordAt (b + 20);
        text.m_boxWidth = text.m_boxHeight = 0;
        text.m_baseLine = 0;
        text.m_lineSpacing = 100;
        text.m_pageNumber = MacShortAt (b + 22);
        // The character count may not pass the end of the record; the offsets of the styles and
        // breaks below build on the limited value.
        const int n = std::clamp<int> (MacShortAt (b + 28), 0, len - 30);
        const juce::String s = OldBytesToString (reinterpret_cast<const char*> (b + 30), std::min (n, kOldMaxTextBytes));
        text.SetText (s);
        text.m_enclosure = TEnclosure {};
        text.m_enclosure.enclType = (int8_t) b[6];
        text.m_enclosure.pad = b[7];
        // Scales by 16/144 in whole numbers, multiplying first: 36 becomes 4, whereas dividing
        // first would give 0.
        text.m_enclosure.enclThickness = (int16_t) (16 * MacShortAt (b + 16) / 144);
        // style entries of 20 bytes, then the line breaks of four int16
        const int stylesAt = 30 + n;
        // The style count is used only when its two bytes lie in the record, and is then held to
        // the entries that fit. With 10 characters the styles start at 40; two of them put the
        // break count at 40 + 2 + 40 = 82.
        const int k = stylesAt + 2 <= len ? std::clamp<int> (MacShortAt (b + stylesAt), 0, (len - stylesAt - 2) / 20) : 0;
        const int breaksAt = stylesAt + 2 + 20 * k;
        const int m = breaksAt + 2 <= len ? std::clamp<int> (MacShortAt (b + breaksAt), 0, (len - breaksAt - 2) / 8) : 0;
        auto style = [b, stylesAt] (int i) {
            const uint8_t* e = b + stylesAt + 2 + 20 * i;
            TTextStyle st {};
            st.startPosition = MacShortAt (e + 2);
            st.font.index = MacShortAt (e + 8);
            st.font.style = e[10];
            st.font.size = ClampFontSize (MacShortAt (e + 12));
            return st;
        };
        if (k <= 1 && m <= 1)
        {
            // one font for the whole text
            text.m_noStyles = 1;
            const TFontInfo font = k == 1 ? style (0).font : gDefaultTextFont;
            text.SetTextFont (&font);
        }
        else
        {
            std::vector<TTextStyle> styles;
            for (int i = 0; i < std::min (k, (int) CText::kMaxRuns); ++i)
                styles.push_back (style (i));
            std::vector<TTextBreak> breaks;
            for (int i = 0; i < std::min (m, (int) CText::kMaxRuns); ++i)
            {
                const uint8_t* e = b + breaksAt + 2 + 8 * i;
                const int position = MacShortAt (e);
                // Breaks must lie inside the text and rise strictly. The first that does not ends
                // the list, and the good ones before it are kept.
                if (position >= n || (! breaks.empty() && position <= breaks.back().position))
                    break;
                breaks.push_back (TTextBreak { (int16_t) position, (int16_t) (MacShortAt (e + 2) * 16), (int16_t) (MacShortAt (e + 4) * 16),
                                               (int16_t) (MacShortAt (e + 6) * 16) });
            }
            text.AddStyles (styles, breaks);
        }
    }
    else
    {
        text.m_noStyles = 1;
        text.SetTextFont (&gDefaultTextFont);
    }
    text.m_repelHOffset = text.m_repelVOffset = 0;
    text.m_sequenceStart = -1;
    text.m_sequenceType = 0;
    // The final length depends on the text, styles and breaks, so it is computed last.
    text.SetLength (text.CalcLength());
}

// Repacks one lyric line, stored as text, a style count, styles of 20 bytes and syllables of 6, so
// that the styles take 8 bytes. The caller supplies a rest that is not negative and a line whose
// memory can hold kMacScratchSize / 2 bytes. fontTaken carries over from call to call.
bool ConvertMacLyricLine (CLyricLine& line, CChunkFile& file, int rest, int numSyllables, int textLength, CScore& score,
                          bool& fontTaken)
{
    std::vector<uint8_t> data ((size_t) rest);
    file.ReadBytes (data.data(), rest);
    const int t = textLength, s = numSyllables;
    // The text and the style count after it must fit. Where they do not, only a line with neither
    // text nor syllables is accepted.
    if (t < 0 || s < 0 || t > rest || t + 2 > rest)
        return t == 0 && s == 0;
    // Carriage returns become spaces one for one, so the text keeps its length and the stored
    // positions still fit.
    for (int i = 0; i < t; ++i)
        if (data[(size_t) i] == 13)
            data[(size_t) i] = 32;
    const int c = MacShortAt (data.data() + t);
    // The sizes are checked before anything is written: 50 characters, one style and 12 syllables
    // need 50 + 2 + 20 + 72 = 144 bytes of input.
    if (c < 0 || c > CLyricLine::kMaxCount || s > CLyricLine::kMaxCount || t + 2 + 20 * c + 6 * s > rest)
        return false;
    // The same example takes 50 + 2 + 8 + 72 = 132 bytes behind the fixed part.
    const int total = CLyricLine::kFixedLength + t + 2 + 8 * c + 6 * s;
    if (total > kMacScratchSize / 2)
        return false;
    uint8_t* out = line.GetTextPtr();
    std::memcpy (out, data.data(), (size_t) t);
    // Copies the low two bytes of the int, which relies on a little-endian machine.
    std::memcpy (out + t, &c, 2);
    for (int i = 0; i < c; ++i)
    {
        const uint8_t* e = data.data() + t + 2 + 20 * i;
        TTextStyle run {};
        run.startPosition = MacShortAt (e + 2);
        run.font.index = MacShortAt (e + 8);
        // Lyric sizes grow by a quarter before the limit is applied, so 12 becomes 15.
        run.font.size = ClampFontSize ((int) (MacShortAt (e + 12) * 1.25));
        run.font.style = (uint8_t) MacShortAt (e + 10);
        std::memcpy (out + t + 2 + 8 * i, &run, sizeof run);
        // The first style met while the flag is still false also becomes font 15 of the score's
        // current set; later lines leave that font alone.
        if (! fontTaken)
        {
            score.m_fontSets[score.m_fontType >= 0 && score.m_fontType < 3 ? score.m_fontType : 0].fonts[15] = run.font;
            fontTaken = true;
        }
    }
    for (int i = 0; i < s; ++i)
    {
        const uint8_t* e = data.data() + t + 2 + 20 * c + 6 * i;
        TLyricSyllable syl {};
        syl.start = MacShortAt (e);
        syl.value = MacShortAt (e + 2);
        syl.length = e[4];
        syl.fontBits = FlipBits26 (e[5]);
        std::memcpy (out + t + 2 + 8 * c + 6 * i, &syl, sizeof syl);
    }
    line.m_textLength = (int16_t) t;
    line.m_numSyllables = (int16_t) s;
    line.SetLength (total);
    // Text length, syllable count and total length must be set before this check, which has the
    // last word on whether the line is accepted.
    return line.IsWellFormed();
}
