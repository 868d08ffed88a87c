/*
 * Keeps a free symbol's record: its anchoring to notes and measures, its playback values, and its
 * passage through XML and older layouts. The bits in m_flags2 decide how m_data and the font are
 * understood, so the conversions look at them first. An older record goes through ConvertOld,
 * which makes room for the playback data, then ConvertOld2, which fills it and turns old codes
 * into glyphs, and then ApplyFontMap, which relies on those glyphs.
 */
#include "items/CSymbol.h"
#include "score/CTrkBar.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "formats/CChunkFile.h"
#include "app/XmlHelpers.h"
#include "drawing/SymbolTables.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrackExpressions.h"

CSymbol::CSymbol()
{
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (SYMBOL_OBJ, kLength);
}

bool CSymbol::IsPauseSymbol() const
{
    if (! Has (kIsMusicChar))
        return false;
    // A text character may have the same code, so the music flag is tested first.
    return m_data == 0xE4C0 || m_data == 0xE4C1 || m_data == 0xE4CE || m_data == 0xE4D1;
}

void CSymbol::AnchorFermata (CTrkBar& tb, TItemSV sv, int slot)
{
    // the glyph's baseline three quarters of a space off the staff: its dot clear of the line
    constexpr int kClear = 75, kNear = 64;
    // Stays only when the nearest note or rest is too far away; the other paths overwrite it.
    m_hOffset = -125;
    CBarItem* n = tb.FindNearestNoteRest (sv, slot, false, false);
    // A note or rest 64 slots away is still taken, one at 65 is not. A note ends the work with the
    // height untouched, while a rest goes on to be lifted clear of the staff.
    if (n != nullptr && std::abs (n->GetSlot() - slot) <= kNear)
    {
        m_slot = (int16_t) n->GetSlot();
        m_clock = (int16_t) n->GetClock();
        m_hOffset = -25;
        if (n->IsNote())
            return;
    }
    else if (n != nullptr)
        return; // free, beside the staff's notes and rests: where it was put
    else
        CentreOverMeasure (tb);
    const CTrack* track = tb.m_pScore != nullptr ? tb.m_pScore->GetTrack (tb.m_track) : nullptr;
    // The track bar's own line map wins when it is switched on and not zero, then the track's,
    // then a fixed one.
    const uint16_t map = tb.m_bUseStaffMap != 0 && tb.m_lineMap != 0 ? tb.m_lineMap : track != nullptr ? track->m_lineMap : 1984;
    // Offsets grow downwards, so the larger is the lower. With the bottom line at 200 the limit is
    // 275: a click at 230 moves to 275, one at 300 stays.
    if (m_data == 0xE4C1)
        m_vOffset = (int16_t) std::max<int> (m_vOffset, CStaff::BottomLineOffset (map) + kClear);
    else
        m_vOffset = (int16_t) std::min<int> (m_vOffset, CStaff::TopLineOffset (map) - kClear);
}

void CSymbol::CentreOverMeasure (CTrkBar& tb)
{
    // the filled rest of an empty measure is drawn at the measure's middle
    CBar* bar = tb.m_pScore != nullptr ? tb.m_pScore->GetBar (tb.m_number) : nullptr;
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    const CStaff* staff = line != nullptr ? line->GetStaff (tb.m_track) : nullptr;
    // Drawing pulls a centred glyph left by half its width, so the slot marks its middle and any
    // offset would push it off centre.
    Set (kIsCentered, true);
    m_hOffset = 0;
    // A measure not yet laid out has no width to take a middle from, hence the fixed slot.
    m_slot = staff != nullptr && bar->GetRight() > bar->GetLeft() ? (int16_t) bar->XToSlot (bar->GetCenterX(), true, staff) : 512;
}

int CSymbol::GetVelocity() const
{
    // The stored value counts only with flag bit 4 set and type 1; otherwise -1.
    return (m_playback.flags & 4) != 0 && m_playback.velocityType == 1 ? m_playback.velValue : -1;
}

void CSymbol::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    if (Has (kIsBarType) || Has (kIsMusicChar))
    {
        m_font.index = gDefaultMusicFont.index; // an old file's music font is the default one
    }
    else
    {
        ConvertStoredFont (table, m_font);
        // The mapped font shows that this was a music character, so flag and code change together.
        // Run before ConvertOld2, this would make it take the glyph's low byte for an old
        // character. A negative index is never a match.
        if (m_font.index == gDefaultMusicFont.index && m_font.index >= 0)
        {
            Set (kIsMusicChar, true);
            m_data = (uint16_t) LegacyCharToGlyph (m_data);
        }
    }
    ShrinkFont (m_font);
}

void CSymbol::RemapChannels (const CTrack& track)
{
    // Channels are stored from 1, with 0 or less left alone: a stored 3 looks up index 2 and
    // stores the result plus 1.
    if (m_playback.channelNumber > 0)
        m_playback.channelNumber = (int8_t) (GetTrackChannel (track, m_playback.channelNumber - 1) + 1);
}

void CSymbol::DragBy (int dx, int dy, bool linkedPart)
{
    // A part moves only its own offsets, so the symbol stays put in the main score.
    if (linkedPart)
    {
        m_childOffset[0] = (int16_t) (m_childOffset[0] + dx);
        m_childOffset[1] = (int16_t) (m_childOffset[1] + dy);
        return;
    }
    m_hOffset = (int16_t) (m_hOffset + dx);
    if (! Has (kIsBarType))
        m_vOffset = (int16_t) (m_vOffset + dy);
}

void CSymbol::CopyLinkedData (const CBarItem* other)
{
    if (other != nullptr && other->IsSymbol())
        std::memcpy (m_childOffset, static_cast<const CSymbol*> (other)->m_childOffset, sizeof m_childOffset);
    else
        m_childOffset[0] = m_childOffset[1] = 0;
}

void CSymbol::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    // Zero offsets and cleared flags are left out, and ReadXML keeps what it finds for them, so a
    // record is restored exactly only into a cleared one.
    if (m_hOffset != 0)
        e.setAttribute ("hOffset", m_hOffset);
    if (m_vOffset != 0)
        e.setAttribute ("vOffset", m_vOffset);
    const std::pair<uint8_t, const char*> flags[] = { { kIsBarType, "isBarType" }, { kIsMusicChar, "isMusicChar" },
                                                       { kIsCentered, "isCentered" }, { kIsMarkType, "isMarkType" },
                                                       { kIsFlipped, "isFlipped" }, { kAllVoices, "allVoices" } };
    for (const auto& [bit, name] : flags)
        if (Has (bit))
            e.setAttribute (name, 1);
    e.setAttribute ("data", (int) m_data);
    SetXmlFont (e, "font", m_font);
    m_playback.WriteXML (*e.createNewChildElement ("Playback"));
    SetXmlShortArray (e, "childOffset", m_childOffset, 2);
}

void CSymbol::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // Limits instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
    auto i16 = [] (int v) { return (int16_t) std::clamp (v, -32768, 32767); };
    m_hOffset = i16 (e.getIntAttribute ("hOffset", m_hOffset));
    m_vOffset = i16 (e.getIntAttribute ("vOffset", m_vOffset));
    const std::pair<uint8_t, const char*> flags[] = { { kIsBarType, "isBarType" }, { kIsMusicChar, "isMusicChar" },
                                                       { kIsCentered, "isCentered" }, { kIsMarkType, "isMarkType" },
                                                       { kIsFlipped, "isFlipped" }, { kAllVoices, "allVoices" } };
    for (const auto& [bit, name] : flags)
        Set (bit, e.getBoolAttribute (name, Has (bit)));
    m_data = (uint16_t) std::clamp (e.getIntAttribute ("data", m_data), 0, 65535);
    GetXmlFont (e, "font", m_font);
    if (const auto* pb = e.getChildByName ("Playback"))
        m_playback.ReadXML (*pb);
    GetXmlShortArray (e, "childOffset", m_childOffset, 2);
    // music characters live above U+25FF; a lower code cannot be drawn and is dropped here
    // rather than by drawing
    if (Has (kIsMusicChar) && m_data <= 0x25FF)
        Delete (nullptr);
    SetLength (kLength);
}

void CSymbol::ConvertOld()
{
    CBarItem::ConvertOld();
    Swap16Units (m_hOffset);
    Swap16Units (m_vOffset);
    m_flags2 = FlipBits11114 (m_flags2);
    Swap16 (m_font.index);
    Swap16 (m_font.size);
    // Records without playback data get 32 bytes at 34, where m_playback starts, which puts
    // m_childOffset at 66. Later ones have the data already and only need its 16-bit values
    // swapped.
    if (gFileVersion < 1024 || GetLength() <= 69)
        InsertBytes (Bytes() + 34, 32);
    else
        for (int16_t* v : { &m_playback.attackFromValue, &m_playback.attackToValue, &m_playback.durValue, &m_playback.velValue })
            Swap16 (*v);
    SetLength (kLength);
}

void CSymbol::ConvertOld2 (int version, CScore* score)
{
    // Saved first, because storing the glyph code in m_data overwrites both bytes, and the second
    // is needed below as the pause length.
    const uint8_t c = Bytes()[26], d = Bytes()[27];
    CBarItem::ConvertOld2 (version, score);
    if (Has (kIsMusicChar))
        m_data = (uint16_t) LegacyCharToGlyph (c);
    else
        Bytes()[27] = 0;
    if (version <= 767 && (m_data == 0xE650 || m_data == 0xE655))
        SetMute (true);
    if (version <= 1024)
    {
        Set (kIsFlipped, false);
        if (m_data == 0xE650 || m_data == 0xE655)
        {
            // Controller numbers are stored plus 1, so 65 is controller 64, the sustain pedal: 127
            // presses it, 0 releases it.
            m_playback.ctrlNum0 = 65;
            m_playback.ctrlValue0 = m_data == 0xE650 ? 127 : 0;
        }
        // Tests the converted glyph code, so it must follow the change of m_data above.
        if (IsPauseSymbol())
        {
            m_playback.flags = 0x20;
            m_byte25 = d != 0 ? d : 10;
            m_playback.pauseValue = d;
        }
    }
    SetLength (kLength);
}

int CSymbol::GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev)
{
    ev.playback = m_playback;
    // Without a track bar the event is put in bar 0.
    ev.startBar = trkBar != nullptr ? trkBar->m_number : 0;
    ev.startClock = ev.startTick = GetPlayClock();
    ev.startSlot = m_slot;
    ev.voice = GetVoice();
    ev.endBar = ev.endTick = ev.endSlot = 32767;
    return 1;
}

