/*
 * Fills, edits, converts and stores a text expression whose variable text sits directly behind its
 * 84 fixed bytes. The text is valid only while kHasText is set and only as far as the record
 * length reaches, so the code that installs a text sets the flag and the length together with the
 * bytes. Type, line type and end cap share m_flags2 with the k* bits, and the type decides whether
 * the tempos or the MIDI fields of m_playback carry meaning. Old binary records pass through
 * ConvertOld for byte order and then ConvertOld2 for layout. Track lookups go by the text, so they
 * need it in place first.
 */
#include "items/CExpression.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "app/XmlHelpers.h"
#include "items/ItemXml.h"
#include "formats/CChunkFile.h"
#include "items/CTempo.h"
#include "libraries/TExpressionDef.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "score/CItemAltered.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrackExpressions.h"
#include "score/TPlayback.h"

CExpression::CExpression()
{
    // Clears from the end of the common header to byte 84; SetHeader then supplies status and
    // length. Text bytes behind the fixed part are not touched.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kFixedLength - kBarItemHeaderSize);
    SetHeader (EXPRESSION_OBJ, kFixedLength);
}

// Offsets, m_endBar and the tempos are not set here, so they keep what the record held; after the
// constructor they are 0.
void CExpression::Init (int type, const TExprPlayback& playback)
{
    SetSubType (type);
    m_playback = playback;
    for (uint16_t bit : { kShowEnclosure, kPlayAllVoices, kBarLevel, kHasText, kAllTracks })
        Set (bit, false);
    Set (kPrintText, true);
    m_flags3 = 0;
    m_unisonType = 0;
    std::memset (&m_enclosure, 0, sizeof m_enclosure);
    m_enclosure.enclThickness = 16;
    m_font = gDefaultTextFont;
    m_font.size = 9;
    m_vOffset = -300;
    // m_slot must be final before Init. An end equal to the start, with m_endBar 0, is what
    // AddTempoPoints takes as an immediate change.
    m_endSlot = m_slot;
    SetLineType (0);
    SetEndCap (0);
}

void CExpression::CopyFromLibrary (const TExpressionDef& def)
{
    SetSubType (def.type);
    m_playback = def.playback;
    SetOpaque (def.opaque != 0);
    Set (kAllTracks, def.extract != 0);
    Set (kPrintText, def.printText != 0);
    SetLineType (def.lineType);
    SetEndCap (def.endCap);
    Set (kPlayAllVoices, def.playAllVoices != 0);
    m_unisonType = (int8_t) def.unisonType;
    m_endBar = def.numBars;
    // The library entry holds tempos as signed 16-bit values. The cast brings back those above
    // 32767: 400 beats per minute is 40000, held there as -25536, and becomes 40000 again.
    m_startTempo = (uint16_t) def.tempos[0];
    m_endTempo = (uint16_t) def.tempos[1];
    m_font = def.font;
    const juce::String name = def.GetName();
    if (name.isNotEmpty())
    {
        // The flag comes first because SetText does nothing without it. A name of 5 bytes gets an
        // area of (5 + 2) & ~1 = 6 and a record length of 90; from 255 bytes on the area stays at
        // 256.
        Set (kHasText, true);
        SetLength (kFixedLength + TextArea ((int) std::strlen (name.toRawUTF8())));
        SetText (name);
    }
    else
        Set (kHasText, false);
}

void CExpression::CopyToLibrary (TExpressionDef* out) const
{
    if (out == nullptr)
        return;
    out->type = (uint8_t) GetType();
    out->playback = m_playback;
    out->opaque = IsOpaque() ? 1 : 0;
    out->extract = Has (kAllTracks) ? 1 : 0;
    out->printText = Has (kPrintText) ? 1 : 0;
    out->lineType = (uint8_t) GetLineType();
    out->endCap = (uint8_t) GetEndCap();
    out->playAllVoices = Has (kPlayAllVoices) ? 1 : 0;
    out->unisonType = (uint8_t) m_unisonType;
    out->numBars = m_endBar;
    out->tempos[0] = (int16_t) m_startTempo;
    out->tempos[1] = (int16_t) m_endTempo;
    out->font = m_font;
    out->hasText = Has (kHasText) ? 1 : 0;
    if (Has (kHasText))
        out->SetName (GetText());
    else
        std::memset (out->name, 0, sizeof out->name);
}

juce::String CExpression::GetText() const
{
    if (! Has (kHasText))
        return {};
    // The record length bounds the search for the terminator, so a text lacking one ends with the
    // record. A length of 84 or less gives an empty string.
    const int room = std::clamp (GetLength() - kFixedLength, 0, kMaxText);
    const auto* p = (const char*) GetTextPtr();
    return juce::String::fromUTF8 (p, (int) strnlen (p, (size_t) room));
}

void CExpression::SetText (const juce::String& s)
{
    if (! Has (kHasText))
        return;
    char buf[kMaxText] = {};
    StringCopyStr (buf, s, kMaxText);
    const int n = (int) std::strlen (buf);
    std::memcpy (GetTextPtr(), buf, (size_t) n + 1);
    // Zeroes the padding byte so that the whole even-sized area is defined: 4 text bytes and the
    // terminator make 5, and byte 5 completes the area of 6. At 255 bytes the area is already full
    // and nothing more is written.
    if ((n + 1) % 2 != 0)
        GetTextPtr()[n + 1] = 0;
}

// Measures the text as it stands, so after SetText has put in a shorter one the result is smaller
// than GetLength(). The record itself is not changed.
int CExpression::CalcLength() const
{
    if (! Has (kHasText))
        return kFixedLength;
    const int room = std::clamp (GetLength() - kFixedLength, 0, kMaxText);
    return kFixedLength + TextArea ((int) strnlen ((const char*) GetTextPtr(), (size_t) room));
}

void CExpression::SetCtrlNum (int v)
{
    // Other types report -1 from GetCtrlNum, and setting a number on them is ignored, not turned
    // into a type change.
    if (GetType() == 2)
        m_playback.ctrlNum = (uint8_t) v;
}

void CExpression::SetCtrlValue (int v)
{
    if (GetType() == 2)
        m_playback.ctrlValue = (uint8_t) v;
}

void CExpression::Repel (int dx, int dy)
{
    // Moves add up over successive calls until ClearRepel; the user's own offsets stay apart from
    // them.
    m_repelHOffset = (int16_t) (m_repelHOffset + dx);
    m_repelVOffset = (int16_t) (m_repelVOffset + dy);
}

void CExpression::ApplyPartAlter (const CItemAltered* alt)
{
    // The main values are saved before the alteration replaces them, and also when there is none.
    // A second call on an already altered record would save the part's offsets as the main ones.
    m_mainHOffset = m_hOffset;
    m_mainVOffset = m_vOffset;
    m_mainEndHOffset = m_endHOffset;
    if (alt == nullptr)
        return;
    m_hOffset = (int16_t) alt->GetValue (0);
    m_vOffset = (int16_t) alt->GetValue (1);
    m_endHOffset = (int16_t) alt->GetValue (2);
}

void CExpression::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    ConvertStoredFont (table, m_font);
    if (gFileVersion <= 1279)
        ShrinkFont (m_font);
}

// ---- tempo
bool CExpression::AddTempoPoints (CBuffer* map, CBar* bar, int beatIndex, bool bDotted) const
{
    // False is kept for a map that cannot grow, so having no measure counts as success.
    if (bar == nullptr)
        return true;
    const int measure = bar->m_number;
    const int startClock = bar->m_scoreTime + m_clock;
    // An end in the same measure at or before the start slot means no ramp: one point with the
    // start tempo, and m_endTempo is not used.
    if (m_endBar <= 0 && m_endSlot <= m_slot)
        return AddTempoPoint (map, measure, startClock, CalcQuarterTempo (m_startTempo, beatIndex, bDotted), m_startTempo);

    CScore* score = bar->m_pScore;
    const int numBars = score != nullptr ? score->GetNumBars() : measure + 1;
    int clocks = 0;
    int index = measure;
    const int endIndex = measure + std::max<int> (0, m_endBar);
    CBar* endBar = bar;
    // Adds up the lengths of the measures before the end measure. The walk stops at the score's
    // last measure: with 10 measures, a start at index 8 and m_endBar 5, it ends at index 9 and
    // m_endSlot is applied there. Without a score numBars is measure + 1, so the loop does not
    // run.
    while (index < endIndex && index < numBars - 1)
    {
        CBar* b = score != nullptr ? score->GetBar (index) : bar;
        clocks += b->GetTotalClocks();
        ++index;
        endBar = score != nullptr ? score->GetBar (index) : bar;
    }
    const int endClock = bar->m_scoreTime + clocks + endBar->SlotToClock (m_endSlot);
    const int span = endClock - startClock;
    // A span of 500 clocks gives n = 4 and points at 0, 125, 250, 375 and 500 after the start, so
    // the last one lies exactly on the end. The test for n < 1 also keeps zero out of the
    // divisions below.
    const int n = span / 120;
    if (n < 1)
        return true;
    int previous = -1;
    for (int i = 0; i <= n; ++i)
    {
        // scaled by the size of the change so that a slowing ramp ends on its end tempo
        // as a rising one does (rounding a negative product is off by one)
        const int change = m_endTempo - m_startTempo;
        // From 12000 to 10000 in 4 steps, i = 1 gives 12000 - 500 = 11500 and i = 4 gives 10000.
        const int tempo = m_startTempo + (change < 0 ? -MulDiv (i, -change, n) : MulDiv (i, change, n));
        // Small changes over a long span repeat a rounded tempo, and repeats add no point. The
        // initial -1 matches no tempo, so the first point is always written.
        if (tempo == previous)
            continue;
        previous = tempo;
        const int clock = startClock + MulDiv (i, span, n);
        if (! AddTempoPoint (map, measure, clock, CalcQuarterTempo (tempo, beatIndex, bDotted), tempo))
            return false;
    }
    return true;
}

// ---- playback
void CExpression::UpdateChannel (const CTrack& track)
{
    const int index = FindTrackExpression (track, GetText());
    TPlayback pb {};
    if (index < 0 || ! GetTrackExpression (track, index, &pb))
        return;
    // One MIDI setting is enough to make this type 2, whatever type it was. Channel and key switch
    // are then overwritten even with 0, while program and controller keep their old values unless
    // the track supplies new ones.
    if (pb.channelNumber != 0 || pb.keySwitch0 != 0 || pb.prgSwitch0 != 0 || pb.ctrlNum0 != 0)
    {
        SetSubType (2);
        m_playback.channelNum = (uint8_t) pb.channelNumber;
        if (pb.prgSwitch0 != 0)
            m_playback.prgChg = (uint8_t) pb.prgSwitch0;
        if (pb.ctrlNum0 != 0)
        {
            m_playback.ctrlNum = (uint8_t) pb.ctrlNum0;
            m_playback.ctrlValue = pb.ctrlValue0;
        }
        m_playback.ksPitch = (uint8_t) pb.keySwitch0;
    }
    // The velocity type is stored one higher so that 0 can mean no velocity change. This and the
    // lines below also apply when the track's expression has no MIDI setting, and the type then
    // stays as it was.
    m_playback.velType = (uint8_t) ((pb.flags & 4) != 0 ? pb.velocityType + 1 : 0);
    m_playback.velValue = (int8_t) std::clamp<int> (pb.velValue, -128, 127);
    m_playback.durType = (uint8_t) ((pb.flags & 2) != 0 ? 1 : 0);
    m_playback.durValue = (uint8_t) std::clamp<int> (pb.durValue, 0, 255);
    m_playback.ksVelocity = pb.keySwitchVel0;
}

void CExpression::RemapChannels (const CTrack& track)
{
    // channelNum counts from 1, with 0 for none, while GetTrackChannel works from 0. A stored 3
    // asks for voice 2; if that voice has channel 4, 5 is stored. A second call would map the
    // result again.
    if (m_playback.channelNum > 0)
        m_playback.channelNum = (uint8_t) (GetTrackChannel (track, m_playback.channelNum - 1) + 1);
}

bool CExpression::GetPlayback (TPlayback* out) const
{
    m_playback.ToPlayback (out);
    return true;
}

void ApplyTrackExpression (CExpression& item, const CTrack& track)
{
    // Narrower than UpdateChannel: a channel takes precedence over a program, and controller,
    // velocity and duration are left alone.
    const int index = FindTrackExpression (track, item.GetText());
    TPlayback pb {};
    if (index < 0 || ! GetTrackExpression (track, index, &pb))
        return;
    TExprPlayback& p = item.m_playback;
    if (pb.channelNumber != 0)
    {
        item.SetSubType (2);
        p.channelNum = (uint8_t) pb.channelNumber;
    }
    else if (pb.prgSwitch0 != 0)
    {
        item.SetSubType (2);
        p.prgChg = (uint8_t) pb.prgSwitch0;
    }
    else if (pb.keySwitch0 != 0)
        p.channelNum = 0;
    // Outside the chain above, so a key switch is taken along with a channel or a program; when it
    // stands alone the chain has already cleared the channel.
    if (pb.keySwitch0 != 0)
    {
        item.SetSubType (2);
        p.ksPitch = (uint8_t) pb.keySwitch0;
    }
}

// ---- older binary files
void CExpression::ConvertOld()
{
    CBarItem::ConvertOld();
    for (int16_t* v : { &m_hOffset, &m_vOffset, &m_endHOffset, &m_endVOffset })
        Swap16Units (*v);
    Swap16 (m_endBar);
    Swap16 (m_endSlot);
    uint8_t* b = Bytes();
    // m_flags2 is handled as two separate bytes with their bits rearranged, so it must not be
    // swapped as a 16-bit field as well.
    b[32] = FlipBits2114 (b[32]);
    b[33] = FlipBits1133 (b[33]);
    // Puts the low byte first, as ConvertOld2 expects: a long of 00 00 2E E0 becomes E0 2E 00 00,
    // and q * 256 + p gives 12000.
    std::reverse (b + 36, b + 40); // four playback bytes stored as one big-endian long
    Swap16 (m_font.index);
    Swap16 (m_font.size);
}

void CExpression::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    // The stored record: 35 the key-switch pitch - 1, 36-39 four playback bytes, 46 the text.
    constexpr int kOldText = 46;
    uint8_t* b = Bytes();
    if (GetLength() < kOldText)
        ThrowOnError (kErrCorrupted);
    // The text is copied out first because its old place from byte 46 on is now occupied by the
    // tempos, playback, enclosure and main offsets written below.
    char text[kMaxText] = {};
    const bool hasText = Has (kHasText);
    if (hasText)
    {
        // a text without its terminator ends with the record (or at 255 bytes)
        const int room = std::min (GetLength() - kOldText, kMaxText - 1);
        std::memcpy (text, b + kOldText, strnlen ((const char*) b + kOldText, (size_t) room));
    }
    const int type = GetType();
    // These bytes are held in locals since 36-39 are the repel offsets in today's layout and get
    // cleared further down.
    uint8_t p = b[36], q = b[37], r = b[38], s = b[39];
    // The PC edition before 849 stored these bytes one by one, not as a long. The file's own
    // version decides: the argument only tells the readers apart (512, 768 or 1024).
    if ((type == 3 || type == 5) && ! gMacFile && (gFileVersion < 849 || (gFileVersion == 849 && gFileRelease == 0)))
    {
        p = b[39];
        q = b[38];
        r = b[37];
        s = b[36];
    }
    if (version <= 1023)
    {
        m_flags3 = 0;
        if (type == 1)
        {
            // tempos were whole beats per minute
            const auto start = (uint16_t) ((q * 256 + p) * 100), end = (uint16_t) ((s * 256 + r) * 100);
            p = (uint8_t) start;
            q = (uint8_t) (start >> 8);
            r = (uint8_t) end;
            s = (uint8_t) (end >> 8);
        }
        // bit 2 was the line switch; today it marks an expression of a measure's own list
        SetLineType ((m_flags2 >> 2) & 1);
        Set (kBarLevel, false);
    }
    if (gFileVersion == 1024 && type == 5)
        ++r;
    // Read before m_unisonType, which now lives in byte 35, is reset. A stored 59 gives pitch 60,
    // and 255 wraps to 0, which means no key switch.
    const auto ksPitch = (uint8_t) (b[35] + 1);

    m_playback.Reset();
    m_startTempo = m_endTempo = 12000;
    // Old types 2, 3 and 5 all end as type 2; an unlisted type stays 0 and keeps only its text and
    // appearance.
    SetSubType (0);
    switch (type)
    {
        case 1: // tempo
            m_startTempo = (uint16_t) (q * 256 + p);
            m_endTempo = (uint16_t) (s * 256 + r);
            SetSubType (1);
            break;
        case 2: // program change
            m_playback.bank = q;
            m_playback.prgChg = p;
            m_playback.ctrlNum = s;
            m_playback.ctrlValue = r;
            m_playback.ksPitch = ksPitch;
            SetSubType (2);
            break;
        case 3: // controller
            m_playback.ctrlNum = (uint8_t) (s + 1);
            m_playback.ctrlValue = r;
            SetSubType (2);
            break;
        case 5: // channel
            m_playback.channelNum = r;
            m_playback.ksPitch = ksPitch;
            SetSubType (2);
            break;
        default:
            break;
    }
    m_repelHOffset = m_repelVOffset = 0;
    Set (kShowEnclosure, false);
    std::memset (&m_enclosure, 0, sizeof m_enclosure);
    m_enclosure.enclThickness = 16;
    m_unisonType = 0;
    m_playback.ksVelocity = 1;
    m_mainHOffset = m_mainVOffset = m_mainEndHOffset = 0;
    if (! hasText)
    {
        SetLength (kFixedLength);
        return;
    }
    const int n = (int) std::strlen (text);
    // Clearing the whole area first supplies both the terminator and any padding byte. The buffer
    // must already have room for the larger record, up to 84 + 256 bytes.
    std::memset (GetTextPtr(), 0, (size_t) TextArea (n));
    std::memcpy (GetTextPtr(), text, (size_t) n);
    SetLength (kFixedLength + TextArea (n));
}

// ---- XML
void CExpression::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    auto flag = [&e] (const char* name, bool b) { SetFlagAttribute (e, name, b); };
    // ReadXML takes 0 for these attributes when they are absent, except endCap, for which it keeps
    // the record's present value.
    auto nonZero = [&e] (const char* name, int v) { SetNonZeroAttribute (e, name, v); };
    e.setAttribute ("type", GetType());
    flag ("hasText", Has (kHasText));
    flag ("allTracks", Has (kAllTracks));
    flag ("printText", Has (kPrintText));
    flag ("opaque", IsOpaque());
    flag ("showEnclosure", Has (kShowEnclosure));
    e.setAttribute ("lineType", GetLineType());
    nonZero ("endCap", GetEndCap());
    e.setAttribute ("endSlot", m_endSlot);
    nonZero ("endBar", m_endBar);
    nonZero ("hOffset", m_hOffset);
    e.setAttribute ("startTempo", (int) m_startTempo);
    e.setAttribute ("endTempo", (int) m_endTempo);
    nonZero ("endHOffset", m_endHOffset);
    nonZero ("vOffset", m_vOffset);
    nonZero ("endVOffset", m_endVOffset);
    nonZero ("repelHOffset", m_repelHOffset);
    nonZero ("repelVOffset", m_repelVOffset);
    nonZero ("unisonType", m_unisonType);
    flag ("playAllVoices", Has (kPlayAllVoices));
    m_playback.WriteXML (*e.createNewChildElement ("Data"));
    SetFontAttribute (e, "font", m_font);
    if (Has (kHasText))
        e.setAttribute ("text", GetText());
    m_enclosure.WriteXML (e);
}

void CExpression::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // Limits instead of wrapping: 40000 is read as 32767, not as a negative offset.
    auto i16 = [] (int v) { return (int16_t) std::clamp (v, -32768, 32767); };
    // End cap and text are fetched before m_flags2 is cleared, since one is stored in it and the
    // other needs its kHasText bit. They serve as defaults for missing attributes.
    const int endCap = GetEndCap();
    const juce::String current = GetText();
    m_flags2 = 0;
    SetSubType (e.getIntAttribute ("type", 0));
    Set (kHasText, e.getBoolAttribute ("hasText", false));
    Set (kAllTracks, e.getBoolAttribute ("allTracks", false));
    Set (kPrintText, e.getBoolAttribute ("printText", false));
    SetOpaque (e.getBoolAttribute ("opaque", false));
    Set (kShowEnclosure, e.getBoolAttribute ("showEnclosure", false));
    // The field is three bits wide and its setter only masks, so without the clamp a 9 would be
    // stored as 1; here it becomes 3.
    SetLineType (std::clamp (e.getIntAttribute ("lineType", 0), 0, 3));
    SetEndCap (std::clamp (e.getIntAttribute ("endCap", endCap), 0, 3));
    m_endSlot = i16 (e.getIntAttribute ("endSlot", 0));
    m_endBar = i16 (e.getIntAttribute ("endBar", 0));
    m_hOffset = i16 (e.getIntAttribute ("hOffset", 0));
    m_startTempo = (uint16_t) std::clamp (e.getIntAttribute ("startTempo", 0), 0, 65535);
    m_endTempo = (uint16_t) std::clamp (e.getIntAttribute ("endTempo", 0), 0, 65535);
    m_endHOffset = i16 (e.getIntAttribute ("endHOffset", 0));
    m_vOffset = i16 (e.getIntAttribute ("vOffset", 0));
    m_endVOffset = i16 (e.getIntAttribute ("endVOffset", 0));
    m_repelHOffset = i16 (e.getIntAttribute ("repelHOffset", 0));
    m_repelVOffset = i16 (e.getIntAttribute ("repelVOffset", 0));
    m_unisonType = (int8_t) std::clamp (e.getIntAttribute ("unisonType", 0), -128, 127);
    Set (kPlayAllVoices, e.getBoolAttribute ("playAllVoices", false));
    if (const auto* data = e.getChildByName ("Data"))
        m_playback.ReadXML (*data);
    GetFontAttribute (e, "font", m_font);
    // The text area is sized from the text read, whatever "length" said.
    if (Has (kHasText))
    {
        const juce::String text = e.getStringAttribute ("text", current);
        // The length comes from the shortened copy, not from the full string, so it matches what
        // SetText stores when a long text is cut at a whole character.
        char buf[kMaxText] = {};
        StringCopyStr (buf, text, kMaxText);
        SetLength (kFixedLength + TextArea ((int) std::strlen (buf)));
        SetText (text);
    }
    else
        SetLength (kFixedLength);
    m_enclosure.ReadXML (e);
}

void CExpression::UpdateLinkedItem (const TItemPlace& at)
{
    // The order must match ApplyPartAlter, which reads value 0 as the horizontal, 1 as the
    // vertical and 2 as the end's horizontal offset.
    const int16_t values[3] = { m_hOffset, m_vOffset, m_endHOffset };
    RecordPartAlteration (at, EXPRESSION_OBJ, Has (kBarLevel) ? 1 : 0, 3, values);
}
