/*
 * Saves a staff as XML attributes and loads it from that XML or from the older binary record.
 * WriteXML and ReadXML use the same attribute names and share kFlags, so a name changed on one
 * side must change on the other. For most scalar fields ReadXML passes the current member value as
 * the default, so what the staff held before the call matters when an attribute is absent. ReadOld
 * instead runs Init first and then takes the fields in strict stream order between BeginChunk and
 * EndChunk, so its calls cannot be reordered.
 */
#include <cstring>
#include "app/XmlHelpers.h"
#include "formats/CChunkFile.h"
#include "score/CStaff.h"
#include "app/TEngraverSettings.h"
#include "score/CScore.h"

namespace
{
// Largest staff size in points; the reference staff is 24.
constexpr int kMaxStaffPoints = 400;

// Ties an attribute name to its bit in m_flags. Writing and reading walk the same table, so one
// new row covers both directions.
struct TFlagName
{
    const char* name;
    uint16_t bit;
};
const TFlagName kFlags[] = { { "bVisible", CStaff::kVisible },     { "connected", CStaff::kConnected },
                             { "drawBarline", CStaff::kDrawBarline }, { "bLocked", CStaff::kLocked },
                             { "atonal", CStaff::kAtonal },       { "hideClef", CStaff::kHideClef },
                             { "hideMeter", CStaff::kHideMeter }, { "showLegers", CStaff::kShowLegers },
                             { "showClef", CStaff::kShowClef },   { "showMeter", CStaff::kShowMeter },
                             { "showKeySig", CStaff::kShowKeySig } };

// Packed record arrays go through aligned copies.
template <typename T, size_t N>
void WriteInts (juce::XmlElement& e, const char* name, const T (&field)[N])
{
    T tmp[N];
    std::memcpy (tmp, field, sizeof tmp);
    int32_t v[N];
    // Each element is widened to 32 bits because the XML helper takes an int32_t array whatever
    // the field's own element type is.
    for (size_t i = 0; i < N; ++i)
        v[i] = (int32_t) tmp[i];
    SetXmlIntArray (e, name, v, (int) N);
}

template <typename T, size_t N>
void ReadInts (const juce::XmlElement& e, const char* name, T (&field)[N])
{
    int32_t v[N];
    GetXmlIntArray (e, name, v, (int) N);
    T tmp[N];
    for (size_t i = 0; i < N; ++i)
        tmp[i] = (T) v[i];
    std::memcpy (field, tmp, sizeof tmp);
}

// A slot counts as empty only when all six fields are zero. WriteXML uses this test both to count
// and to skip, which keeps the stored number equal to the children written.
bool BracketEmpty (const TBracket& b)
{
    return b.type == 0 && b.staffSpan == 0 && b.topVOffset == 0 && b.botVOffset == 0 && b.width == 0 && b.hOffset == 0;
}
} // namespace

void CStaff::WriteXML (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("Staff");
    CArrayItem::WriteXML (*e);
    e->setAttribute ("fontSize", m_fontSize);
    e->setAttribute ("pointSize", m_pointSize);
    e->setAttribute ("spaceSize", m_spaceSize);
    e->setAttribute ("key", m_key);
    WriteInts (*e, "clefs", m_clefs);
    for (const auto& f : kFlags)
        e->setAttribute (f.name, (m_flags & f.bit) != 0 ? 1 : 0);
    e->setAttribute ("keySigColor", m_keySigColor);
    e->setAttribute ("lineMap", (int) m_lineMap);
    e->setAttribute ("vOffset", m_vOffset);
    e->setAttribute ("barNumOffset", m_barNumOffset);
    WriteInts (*e, "distance", m_distance);
    WriteInts (*e, "repel", m_repel);
    WriteInts (*e, "staffHidden", m_staffHidden);
    e->setAttribute ("slashSPos", m_slashSPos);
    e->setAttribute ("timeCodeVOffset", m_timeCodeVOffset);
    e->setAttribute ("numChordRows", m_numChordRows);
    WriteInts (*e, "chordVOffsets", m_chordVOffsets);
    WriteInts (*e, "dynamicOffsets", m_dynamicOffsets);
    WriteInts (*e, "lyricOffsets", m_lyricOffsets);

    // Counting comes first because a staff without brackets gets no Brackets element at all, and
    // otherwise the count is stored ahead of the children.
    int used = 0;
    for (const auto& b : m_brackets)
        used += BracketEmpty (b) ? 0 : 1;
    if (used == 0)
        return;
    auto* brackets = e->createNewChildElement ("Brackets");
    brackets->setAttribute ("number", used);
    for (int i = 0; i < 4; ++i)
    {
        const TBracket& b = m_brackets[i];
        if (BracketEmpty (b))
            continue;
        auto* c = brackets->createNewChildElement ("Bracket");
        // Empty slots are skipped, so the slot number has to be stored. With slots 0 and 2 in use,
        // number is 2 and the children carry index 0 and 2.
        c->setAttribute ("index", i);
        c->setAttribute ("type", b.type);
        c->setAttribute ("staffSpan", b.staffSpan);
        c->setAttribute ("topVOffset", b.topVOffset);
        c->setAttribute ("botVOffset", b.botVOffset);
        c->setAttribute ("width", b.width);
        c->setAttribute ("hOffset", b.hOffset);
    }
}

void CStaff::ReadXML (const juce::XmlElement& e)
{
    CArrayItem::ReadXML (e);
    // sizes in points (24 the reference) and page units; font size 0 is repaired below
    m_fontSize = GetXmlIntInRange (e, "fontSize", m_fontSize, 0, kMaxStaffPoints);
    m_pointSize = GetXmlIntInRange (e, "pointSize", m_pointSize, 1, kMaxStaffPoints);
    // The default is four times the point size just read, so pointSize must be read first: 24
    // points gives 96. The upper limit scales the same way, 400 * 4 = 1600.
    m_spaceSize = GetXmlIntInRange (e, "spaceSize", m_pointSize * 4, 1, kMaxStaffPoints * 4);
    m_key = (int16_t) e.getIntAttribute ("key", m_key);
    ReadInts (e, "clefs", m_clefs);
    for (const auto& f : kFlags)
    {
        // The default is the bit's present state, so a missing attribute leaves that flag alone,
        // while a present one sets or clears only its own bit.
        const bool on = e.getBoolAttribute (f.name, (m_flags & f.bit) != 0);
        m_flags = (uint16_t) (on ? (m_flags | f.bit) : (m_flags & ~f.bit));
    }
    m_keySigColor = (int16_t) e.getIntAttribute ("keySigColor", m_keySigColor);
    m_lineMap = (uint16_t) e.getIntAttribute ("lineMap", m_lineMap);
    // Must be read before the point size test below, which shifts this value. Without a pointSize
    // attribute, a stored -100 ends as -500.
    m_vOffset = GetXmlIntInRange (e, "vOffset", m_vOffset, -kMaxPageUnits, kMaxPageUnits);
    m_barNumOffset = (int16_t) e.getIntAttribute ("barNumOffset", m_barNumOffset);
    // staves of documents that predate the point size sat 400 units lower
    if (! e.hasAttribute ("pointSize"))
        m_vOffset -= 400;
    ReadInts (e, "distance", m_distance);
    ReadInts (e, "repel", m_repel);
    ReadInts (e, "staffHidden", m_staffHidden);
    m_slashSPos = (int16_t) e.getIntAttribute ("slashSPos", m_slashSPos);
    m_timeCodeVOffset = (int16_t) e.getIntAttribute ("timeCodeVOffset", m_timeCodeVOffset);
    m_numChordRows = e.getIntAttribute ("numChordRows", m_numChordRows);
    ReadInts (e, "chordVOffsets", m_chordVOffsets);
    ReadInts (e, "dynamicOffsets", m_dynamicOffsets);
    ReadInts (e, "lyricOffsets", m_lyricOffsets);

    if (const auto* brackets = e.getChildByName ("Brackets"))
    {
        // A missing number reads as 0, and then no bracket child is taken.
        const int n = brackets->getIntAttribute ("number", 0);
        int i = 0;
        // the children present bound the count; an index outside the four slots is skipped
        for (const auto* c : brackets->getChildIterator())
        {
            if (i >= n)
                break;
            // A child without an index takes its running position, so unnumbered children fill the
            // slots in order. The counter moves on before the range check, so a skipped child
            // still counts towards n.
            const int index = c->getIntAttribute ("index", i);
            ++i;
            if (index < 0 || index >= 4)
                continue;
            // Fields whose attributes are missing keep their values, and so does any slot that no
            // child names.
            TBracket& b = m_brackets[index];
            b.type = (uint8_t) c->getIntAttribute ("type", b.type);
            b.staffSpan = (uint8_t) c->getIntAttribute ("staffSpan", b.staffSpan);
            b.topVOffset = (int16_t) c->getIntAttribute ("topVOffset", b.topVOffset);
            b.botVOffset = (int16_t) c->getIntAttribute ("botVOffset", b.botVOffset);
            b.width = (int16_t) c->getIntAttribute ("width", b.width);
            b.hOffset = (int16_t) c->getIntAttribute ("hOffset", b.hOffset);
        }
    }
    SetLength (kLength);
}

void CStaff::ReadOld (CScore* score, CChunkFile& file)
{
    // the record gives the spacing itself
    TEngraverSettings defaults;
    // These settings are handed to Init only when there is no score; otherwise the score's own are
    // used.
    defaults.SetDefaults();
    Init (0, 0, score != nullptr ? score->m_engraver : defaults);
    file.BeginChunk (CChunkFile::MakeTag ("STAF"));
    // Here and below, a Get call whose result is dropped still moves the read position past a
    // field the staff does not keep. Removing one would shift every later field.
    file.GetShort();
    file.GetByte();
    SetScalePct (file.GetByte());
    file.GetByte();
    m_fontSize = file.GetByte();
    file.GetByte();
    const int clef = file.GetByte();
    m_startClef = (int16_t) clef;
    // The old record has a single clef, which becomes the start clef and is repeated through the
    // clef array: a byte of 3 gives 3, 3, 3, 3.
    int32_t clefs[4] = { clef, clef, clef, clef };
    std::memcpy (m_clefs, clefs, sizeof clefs);
    m_key = file.GetByte();
    m_slashSPos = file.GetChar();
    // The array order is the order of the booleans in the record. One is read per entry, so moving
    // an entry would attach a stored value to the wrong flag.
    static const uint16_t bits[10] = { kNoName,    kVisible,   kConnected, kDrawBarline, kHideClef,
                                       kHideMeter, kShowLegers, kShowClef, kShowMeter,   kShowKeySig };
    for (uint16_t bit : bits)
        m_flags = (uint16_t) (file.GetBool() ? (m_flags | bit) : (m_flags & ~bit));
    file.GetShort();
    m_lineMap = (uint16_t) file.GetShort();
    m_vOffset = file.GetCoord();
    for (int i = 0; i < 8; ++i)
        m_lyricOffsets[i] = file.GetCoord();
    // Only one chord offset is stored; the four rows are spaced 600 units apart below it. A value
    // of 1000 gives 1000, 400, -200 and -800.
    const int chord = file.GetCoord();
    for (int i = 0; i < 4; ++i)
        m_chordVOffsets[i] = (int16_t) (chord - 600 * i);
    m_numChordRows = 1;
    // These fields exist only in records from version 0x400 on. Reading them from an older file
    // would use up bracket bytes, so older files keep what Init set.
    if (gFileVersion >= 0x400)
    {
        const int16_t dyn = file.GetCoord();
        for (auto& d : m_dynamicOffsets)
            d = dyn;
        file.GetCoord();
        m_timeCodeVOffset = file.GetCoord();
        file.GetShort();
    }
    for (auto& b : m_brackets)
    {
        b.type = file.GetByte();
        b.staffSpan = file.GetByte();
        b.topVOffset = file.GetCoord();
        b.botVOffset = file.GetCoord();
        b.width = file.GetCoord();
        b.hOffset = file.GetCoord();
    }
    file.EndChunk();
    // No repel values are taken from the record, so the array is set to zeros.
    int32_t repel[8] {};
    std::memcpy (m_repel, repel, sizeof repel);
    SetLength (kLength);
}
