/*
 * Stores a guitar chord diagram as a fixed-layout record and copies, compares, transposes,
 * upgrades and serialises it. Several methods treat runs of fields as raw bytes, so the field
 * order and array sizes must not change without them. Both transpositions work on local copies,
 * store the new spelling columns and hand root and bass to RefetchShape. An old record needs
 * ConvertOld for byte order and bounds before ConvertOld2 translates old field meanings.
 */
#include "items/CGuitarFrame.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include "app/Helpers.h"
#include "app/XmlHelpers.h"
#include "items/CPitchUtil.h"
#include "items/ItemXml.h"
#include "libraries/CGuitarLib.h"
#include "score/CDocumentHost.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"

namespace
{
constexpr int kChordBytes = 40; // root .. the end of fretPos

// Key in force at the frame: the key of its staff.
int KeyAtFrame (const CStaff* staff)
{
    // No staff, or a key outside 0 to 15, counts as key 0.
    const int key = staff != nullptr ? staff->GetKey() : 0;
    return key >= 0 && key <= 15 ? key : 0;
}

void WriteSigned (juce::XmlElement& e, const char* name, const int8_t* values, int n)
{
    // Widened because the XML helper takes 32-bit values. The buffer limits n to 16, the size of
    // the per-string arrays.
    int32_t v[16];
    for (int i = 0; i < n; ++i)
        v[i] = values[i];
    SetXmlIntArray (e, name, v, n);
}

void ReadSigned (const juce::XmlElement& e, const char* name, int8_t* values, int n)
{
    int32_t v[16];
    GetXmlIntArray (e, name, v, n);
    // -1 is the lowest value kept, so -5 becomes -1 and 300 becomes 127 instead of wrapping in the
    // cast.
    for (int i = 0; i < n; ++i)
        values[i] = (int8_t) std::clamp (v[i], -1, 127);
}
} // namespace

CGuitarFrame::CGuitarFrame()
{
    // The order is free of conflict because SetDefaults clears from the end of the bar-item header
    // onwards and leaves status and length alone.
    SetHeader (GUITARFRAME_OBJ, kLength);
    SetDefaults();
}

CGuitarFrame::CGuitarFrame (const CGuitarFrame& other) : CBarItem (kNoInit)
{
    // Copying starts at byte 8, past the object's virtual table pointer, which the constructor has
    // already set. The rest of the header is copied along with the frame's fields.
    std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
}

CGuitarFrame& CGuitarFrame::operator= (const CGuitarFrame& other)
{
    // memcpy must not be given overlapping memory, so self-assignment is skipped.
    if (this != &other)
        std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
    return *this;
}

void CGuitarFrame::SetDefaults()
{
    // Everything behind the header becomes 0 first; the lines below set just the fields whose
    // default is something else.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    numStrings = 6;
    numFrets = 4;
    minNumFrets = 4;
    pageNumber = -1;
    velocity = 80;
    duration = 480;
}

void CGuitarFrame::SetText (const juce::String& s)
{
    // Clearing the whole array ends the string with a zero and leaves no tail of a longer, earlier
    // text for CopyChord to carry along.
    std::memset (text, 0, sizeof (text));
    const char* utf8 = s.toRawUTF8();
    size_t n = std::strlen (utf8);
    if (n > sizeof (text) - 1)
    {
        n = sizeof (text) - 1;
        // Steps back to the start of a UTF-8 character so that none is cut in half. If 10 bytes
        // fit and a two-byte character occupies bytes 9 and 10, byte 10 is a continuation byte, n
        // drops to 9 and the character is left out whole.
        while (n > 0 && (static_cast<unsigned char> (utf8[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy (text, utf8, n);
}

juce::String CGuitarFrame::GetText() const
{
    // The length is bounded by the array, so a text without a terminating zero is not read past
    // its end.
    return juce::String::fromUTF8 (text, (int) strnlen (text, sizeof (text)));
}

bool CGuitarFrame::IsSameFrame (const CGuitarFrame& o) const
{
    // Compares 8 single-byte fields, 16 barre bytes and 16 fret bytes as one run. Fingering, text
    // and placement lie outside it and may differ.
    return std::memcmp (&root, &o.root, (size_t) kChordBytes) == 0;
}

bool CGuitarFrame::IsSameShape (const CGuitarFrame& o) const
{
    // Root, kind and start fret are not compared, so the same pattern further up the neck counts
    // as the same shape.
    return std::memcmp (barre, o.barre, sizeof (barre)) == 0 && std::memcmp (fretPos, o.fretPos, sizeof (fretPos)) == 0;
}

// Copies what defines the chord and its diagram. Placement, capo, flags, spelling columns,
// duration and velocity stay those of this frame.
void CGuitarFrame::CopyChord (const CGuitarFrame& o)
{
    std::memcpy (&root, &o.root, 8); // root .. bassBelow
    std::memcpy (barre, o.barre, sizeof barre);
    std::memcpy (fretPos, o.fretPos, sizeof fretPos);
    alwaysShow = o.alwaysShow;
    frameOnly = o.frameOnly;
    std::memcpy (text, o.text, sizeof text);
    std::memcpy (fingerPos, o.fingerPos, sizeof fingerPos);
    uniqueID = o.uniqueID;
}

// out needs room for up to kMaxStrings values; the return value tells how many were written. The
// library's pitches come without the capo, which is added here: 40 with capo 2 gives 42.
int CGuitarFrame::GetPitches (int* out) const
{
    int pitches[kMaxStrings];
    const int n = gGuitarLib.GetFramePitches (*this, pitches);
    for (int i = 0; i < n; ++i)
        out[i] = pitches[i] + capo;
    return n;
}

void CGuitarFrame::RespellInKey (const TRecordChain&)
{
    CycleSpelling (true);
    // A bass equal to the root is not a separate note, so its spelling is left alone.
    if (bass != root)
        CycleSpelling (false);
}

void CGuitarFrame::TransposeBy (const CStaff* staff, int amount, int kind)
{
    // The helper changes ints through pointers, while the fields are bytes. Root and bass are not
    // stored here but passed on to RefetchShape, after the spelling columns are in place.
    int r = root, b = bass, e = enharmonic, be = bassEnharmonic;
    TransposeFrameNotes (&r, &b, &e, &be, amount, KeyAtFrame (staff), kind);
    enharmonic = (uint8_t) e;
    bassEnharmonic = (uint8_t) be;
    RefetchShape (r, b);
}

void CGuitarFrame::TransposeSteps (int fromKey, int toKey, int, bool bApply)
{
    // Without bApply the frame stays untouched.
    if (! bApply)
        return;
    int notes[2] = { root, bass };
    int columns[2] = { enharmonic, bassEnharmonic };
    for (int i = 0; i < 2; ++i)
    {
        int step, alter;
        ParseSpelledNote (notes[i], columns[i], &step, &alter);
        // The pitch helper has its own accidental codes: 1 sharp, 2 flat, 3 natural, 4 double
        // sharp, 5 double flat. A B flat goes in with alter -1 as code 2; if code 3 comes back,
        // the line after the call makes it alter 0.
        int code = alter == 1 ? 1 : alter == 2 ? 4 : alter == -1 ? 2 : alter == -2 ? 5 : 3;
        gPitchUtil.TransposeRootToKey (&step, &code, fromKey, toKey);
        alter = code == 1 ? 1 : code == 2 ? -1 : code == 4 ? 2 : code == 5 ? -2 : 0;
        // Turns step and accidental back into a note number and spelling column; index 0 is the
        // root, 1 the bass.
        FindSpelledNote (step, alter, &notes[i], &columns[i]);
    }
    enharmonic = (uint8_t) columns[0];
    bassEnharmonic = (uint8_t) columns[1];
    RefetchShape (notes[0], notes[1]);
}

// Takes just the two child offsets from the linked frame. A missing link or an item of another
// status resets them to 0.
void CGuitarFrame::CopyLinkedData (const CBarItem* linked)
{
    if (linked == nullptr || linked->GetStatus() != GUITARFRAME_OBJ)
    {
        childOffset[0] = childOffset[1] = 0;
        return;
    }
    const auto* f = static_cast<const CGuitarFrame*> (linked);
    childOffset[0] = f->childOffset[0];
    childOffset[1] = f->childOffset[1];
}

void CGuitarFrame::ConvertOld()
{
    CBarItem::ConvertOld();
    // Only the 16-bit fields need their bytes exchanged; the single-byte fields and arrays read
    // the same in either order.
    for (int16_t* v : { &uniqueID, &duration, &pageNumber, &childOffset[0], &childOffset[1] })
        Swap16 (*v);
    Swap16Units (hOffset);
    Swap16Units (vOffset);
    // The bounds the document reader keeps: per-string arrays and the row. Root and bass are
    // still spelled pitches here (ConvertOld2 makes them pitch classes).
    numStrings = std::min<uint8_t> (numStrings, kMaxStrings);
    enharmonic = std::min<uint8_t> (enharmonic, 2);
    bassEnharmonic = std::min<uint8_t> (bassEnharmonic, 2);
    velocity = std::min<uint8_t> (velocity, 127);
    row = std::min<uint8_t> (row, 3);
    for (auto& f : fingerPos)
        f = std::min<uint8_t> (f, 6);
    // Old text may fill the array completely, so the last byte is forced to zero.
    text[sizeof (text) - 1] = 0;
}

void CGuitarFrame::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    // Such a record also passes the next test, so it goes through both steps, in this order.
    if (version <= 1023)
    {
        // the kinds of the first versions, as indices of today's kind table
        static constexpr uint8_t kKinds[13] = { 0, 1, 5, 6, 14, 40, 16, 42, 51, 26, 9, 2, 3 };
        // Kind 5 becomes 40, for example; a value above 12 has no entry and stays as it is.
        if (type <= 12)
            SetSubType (kKinds[type]);
        // the record had 84 bytes: what follows is not the frame's
        std::memset (Bytes() + 84, 0, (size_t) (kLength - 84));
        // Set after the clearing above, with the same value SetDefaults uses.
        duration = 480;
        SetLength (kLength);
    }
    if (version <= 1279)
    {
        // Saved because flags is modified below, while the old bits are still needed. The top two
        // bits held the spelling column; 3 is not a valid column and becomes 2.
        const uint8_t oldFlags = flags;
        enharmonic = (uint8_t) std::min (oldFlags >> 6, 2);
        flags = (uint8_t) (flags & ~kDigitsInDots);
        pageNumber = -1;
        // The field had the opposite sense in these versions, so it is inverted.
        alwaysShow = alwaysShow != 0 ? 0 : 1;
        // root and bass were spelled pitches C, C#, Db, D, D#, Eb, E, F, F#, Gb, G, G#, Ab, A,
        // A#, Bb, B, Cb; anything past them reads as C
        static constexpr uint8_t kPitchClass[18] = { 0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11, 11 };
        // The old index is kept because root is overwritten by its pitch class, which no longer
        // tells C# from Db.
        const int oldRoot = root < 18 ? root : 0;
        root = kPitchClass[oldRoot];
        bass = bass < 18 ? kPitchClass[bass] : 0;
        const bool flat = oldRoot == 2 || oldRoot == 5 || oldRoot == 9 || oldRoot == 12 || oldRoot == 15 || oldRoot == 17;
        const bool sharp = oldRoot == 1 || oldRoot == 4 || oldRoot == 8 || oldRoot == 11 || oldRoot == 14 || oldRoot == 16;
        // The text can overrule a sharp root: index 4 (D#) with the text "Eb7" becomes pitch class
        // 3 in column 1. A sharp root without that "b" keeps the column from the flags.
        if (flat || (sharp && text[1] == 'b'))
            enharmonic = 1;
        if ((oldFlags & kBassOnly) == 0 && text[0] == '/')
            SetUseInternalText (true);
        else if (score != nullptr)
            score->m_bShowFrames = false; // older scores showed chord names, not diagrams
        for (int i = 0; i < kMaxStrings; ++i)
            fretPos[i] = (int8_t) (i < numStrings ? fretPos[i] - 4 : 0);
        minNumFrets = 4;
    }
}

void CGuitarFrame::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("root", root);
    e.setAttribute ("type", type);
    e.setAttribute ("bass", bass);
    e.setAttribute ("tuning", tuning);
    e.setAttribute ("numStrings", numStrings);
    e.setAttribute ("numFrets", numFrets);
    e.setAttribute ("startFret", startFret);
    SetNonZeroAttribute (e, "bassBelow", bassBelow);
    SetNonZeroAttribute (e, "alwaysShow", alwaysShow);
    SetNonZeroAttribute (e, "frameOnly", frameOnly);
    e.setAttribute ("uniqueID", uniqueID);
    SetNonZeroAttribute (e, "hOffset", hOffset);
    SetNonZeroAttribute (e, "vOffset", vOffset);
    SetNonZeroAttribute (e, "capo", capo);
    // The flags byte is split up: its low two bits form a number and three other bits get
    // attributes of their own. kDigitsInDots is not written.
    SetNonZeroAttribute (e, "showCapo", flags & 3);
    SetFlagAttribute (e, "showParen", (flags & kShowParen) != 0);
    SetFlagAttribute (e, "useInternalText", (flags & kUseInternalText) != 0);
    SetFlagAttribute (e, "bassOnly", (flags & kBassOnly) != 0);
    SetNonZeroAttribute (e, "enharmonic", enharmonic);
    SetNonZeroAttribute (e, "bassEnharmonic", bassEnharmonic);
    e.setAttribute ("pageNumber", pageNumber);
    e.setAttribute ("duration", duration);
    e.setAttribute ("rollStartClock", rollStartClock);
    e.setAttribute ("rollEndClock", rollEndClock);
    e.setAttribute ("velocity", velocity);
    e.setAttribute ("minNumFrets", minNumFrets);
    e.setAttribute ("row", row);
    SetXmlByteArray (e, "barre", barre, kMaxStrings);
    WriteSigned (e, "fretPos", fretPos, kMaxStrings);
    SetXmlByteArray (e, "fingerPos", fingerPos, kMaxStrings);
    e.setAttribute ("text", GetText());
    SetXmlShortArray (e, "childOffset", childOffset, 2);
}

void CGuitarFrame::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // The default is 0 and the range ends at hi, which is at most 255, so the cast to a byte loses
    // nothing.
    auto byte = [&e] (const char* name, int hi) { return (uint8_t) GetXmlIntInRange (e, name, 0, 0, hi); };
    // A pitch class or spelling column outside its table would index past gNoteNames.
    root = (uint8_t) (byte ("root", 255) % 12);
    type = byte ("type", 255);
    bass = (uint8_t) (byte ("bass", 255) % 12);
    tuning = byte ("tuning", 255);
    numStrings = byte ("numStrings", kMaxStrings); // the per-string arrays hold 16
    numFrets = byte ("numFrets", 255);
    startFret = byte ("startFret", 255);
    bassBelow = byte ("bassBelow", 255);
    alwaysShow = byte ("alwaysShow", 255);
    frameOnly = byte ("frameOnly", 255);
    uniqueID = GetShortAttribute (e, "uniqueID", 0);
    hOffset = GetShortAttribute (e, "hOffset", 0);
    vOffset = GetShortAttribute (e, "vOffset", 0);
    capo = byte ("capo", 255);
    // Keeps the one bit that has no attribute and rebuilds the others, so flags set before reading
    // do not survive.
    flags = (uint8_t) (flags & kDigitsInDots);
    flags |= (uint8_t) (GetXmlIntInRange (e, "showCapo", 0, 0, 255) & 3);
    if (e.getBoolAttribute ("showParen"))
        flags |= kShowParen;
    if (e.getBoolAttribute ("useInternalText"))
        flags |= kUseInternalText;
    if (e.getBoolAttribute ("bassOnly"))
        flags |= kBassOnly;
    enharmonic = byte ("enharmonic", 2);
    bassEnharmonic = byte ("bassEnharmonic", 2);
    // A missing attribute gives 0 here, not the -1 of SetDefaults, which is why WriteXML writes
    // the page number unconditionally.
    pageNumber = GetShortAttribute (e, "pageNumber", 0);
    duration = GetShortAttribute (e, "duration", 0);
    rollStartClock = (int8_t) GetXmlIntInRange (e, "rollStartClock", 0, -128, 127);
    rollEndClock = (int8_t) GetXmlIntInRange (e, "rollEndClock", 0, -128, 127);
    velocity = byte ("velocity", 127);
    minNumFrets = byte ("minNumFrets", 255);
    // Unlike the other fields, a missing row keeps the value the frame already has.
    row = (uint8_t) GetXmlIntInRange (e, "row", row, 0, 3); // the staff keeps four chord rows
    GetXmlByteArray (e, "barre", barre, kMaxStrings);
    ReadSigned (e, "fretPos", fretPos, kMaxStrings);
    GetXmlByteArray (e, "fingerPos", fingerPos, kMaxStrings);
    for (auto& f : fingerPos)
        f = std::min<uint8_t> (f, 6);
    // Going through SetText gives long texts the same cut at a character boundary.
    SetText (e.getStringAttribute ("text"));
    GetXmlShortArray (e, "childOffset", childOffset, 2);
}
