// A track record of an older binary document.
#include <algorithm>
#include <cstring>
#include "app/Helpers.h"
#include "libraries/CSoundMaps.h"
#include "libraries/InstrumentTable.h"
#include "drawing/SymbolTables.h"
#include "formats/CChunkFile.h"
#include "formats/OldScoreSupport.h"
#include "score/CTrack.h"

namespace
{
// A 32-byte name field of 8-bit text; commas were the old line break of names.
juce::String OldTrackName (CChunkFile& file)
{
    // Each 8-bit character can grow to two UTF-8 bytes, so 32 characters need up to 64 bytes and a
    // terminator; 80 leaves room for the conversion in place.
    char text[80] = {};
    file.ReadChars (text, 32);
    // A name that fills the whole field has no terminator of its own.
    text[32] = 0;
    for (char* c = text; *c != 0; ++c)
        if (*c == ',')
            *c = '\\';
    Latin1ToUtf8 (text, (int) sizeof text);
    return juce::String::fromUTF8 (text);
}

void ReadOldPlayback (CChunkFile& file, TPlayback& pb)
{
    // The first 24 bytes of TPlayback are filled straight from the file, so the order and sizes of
    // its leading members are part of the format. The four values after them are read one by one.
    file.ReadBytes (&pb, 24);
    pb.attackFromValue = file.GetShort();
    pb.attackToValue = file.GetShort();
    pb.durValue = file.GetShort();
    pb.velValue = file.GetShort();
}
} // namespace

// Reads the fields strictly in file order; calls whose result is dropped step over values that
// have no use here and must stay, or every later field would shift. What is derived from the
// record, such as the image, the drum map and the expressions, is worked out after the chunk has
// ended.
void CTrack::ReadOld (CScore* score, CChunkFile& file)
{
    Init (score, 0);
    const int version = gFileVersion;
    const bool chunk = version > 1023 || version == 921;
    if (chunk)
        file.BeginChunk (CChunkFile::MakeTag ("TRAK"));

    SetName (OldTrackName (file));
    SetAbbr (OldTrackName (file));
    // Moves the label origin by the same 25 and -75 that ReadXML applies to documents up to
    // version 1295.
    m_nameHOffset = file.GetCoord() + 25;
    m_nameVOffset = file.GetCoord() - 75;
    m_abbrHOffset = file.GetCoord() + 25;
    m_abbrVOffset = file.GetCoord() - 75;
    file.GetByte();
    file.GetChar();
    // The low seven flag bits are stored as one boolean each, bit 0 first.
    for (int bit = 0; bit < 7; ++bit)
        m_flags = (uint16_t) (file.GetBool() ? (m_flags | (1 << bit)) : (m_flags & ~(1 << bit)));
    file.GetBool();
    m_flags &= (uint16_t) ~kRecord;
    m_sourceBus = 0;
    m_groupBus = -1;
    m_flags = (uint16_t) (file.GetBool() ? (m_flags | kHideKeySigs) : (m_flags & ~kHideKeySigs));
    m_numVoices = (uint8_t) std::clamp<int> (file.GetByte(), 1, 8);
    const int type = file.GetByte();
    // The record numbers percussion 1 and tablature 2; these become 3 and 4, and other values pass
    // unchanged.
    m_trackType = type == 1 ? 3 : type == 2 ? 4 : type;
    m_ksEnharmonic = file.GetByte();
    file.GetChar();
    m_transposeSteps = file.GetChar();
    m_rangeHigh = file.GetByte();
    m_rangeLow = file.GetByte();
    m_clef = file.GetByte();
    m_transposeClef = file.GetByte();
    m_key = file.GetChar();
    const int scale = file.GetByte();
    SetScalePct (scale);
    // The size is a percentage of 24, cut to a whole number: 100 gives 24 and 75 gives 18.
    m_staffSize = (uint8_t) (scale * 24 / 100);
    for (int bit = 0; bit < 8; ++bit)
        m_staffFlags = (uint16_t) (file.GetBool() ? (m_staffFlags | (1 << bit)) : (m_staffFlags & ~(1 << bit)));
    m_capo = file.GetByte();
    // Capped at 8 because m_tunings holds eight strings; the eight tuning bytes are read whatever
    // the count.
    m_numStrings = (uint8_t) std::min<int> (file.GetByte(), 8);
    m_lineMap = (uint16_t) file.GetShort();
    file.ReadBytes (m_tunings, 8);
    for (int i = 0; i < 8; ++i)
    {
        TTrackVoice& v = m_voices[i];
        file.GetShort();
        v.deviceId = file.GetShort();
        file.GetByte();
        v.channel = file.GetByte();
        const int volume = file.GetByte();
        // A stored 255 becomes 96 on the first voice. On the others it turns into -1 as a signed
        // byte, which SendSetup replaces by 100 when it sends.
        v.volume = (int8_t) (i == 0 && volume == 255 ? 96 : volume);
        v.pitch = file.GetChar();
        // Pan is stored as an offset from the centre and kept as 0 to 127 with 64 in the middle.
        // An offset of -10 is the byte 246; 246 + 64 wraps to 54.
        v.pan = (int8_t) (uint8_t) (file.GetByte() + 64);
        for (int k = 0; k < 3; ++k)
            file.GetByte();
        v.patchId = file.GetLong();
    }
    for (auto& d : m_stemDirs)
        d = file.GetByte();
    // The drum map is stored by column: 16 staff positions, then 16 heads, 16 pitches and 16
    // voices.
    for (int i = 0; i < 16; ++i)
        m_drumParts[i].staffPos = file.GetChar();
    for (int i = 0; i < 16; ++i)
    {
        const int head = file.GetChar();
        m_drumParts[i].head = (int16_t) OldDrumHead (head);
    }
    for (int i = 0; i < 16; ++i)
        m_drumParts[i].pitch = file.GetChar();
    for (int i = 0; i < 16; ++i)
        m_drumParts[i].voice = file.GetChar();
    // In documents up to version 1040 release 20, bit 0 also implies bit 1.
    if ((version < 1040 || (version == 1040 && gFileRelease <= 20)) && (m_ksEnharmonic & 1) != 0)
        m_ksEnharmonic |= 2;

    for (auto& name : m_voiceNames)
        std::memset (name, 0, sizeof name);
    // Both tables get their defaults first, because records below version 1024 carry no playback
    // data and later ones may fill only some entries.
    InitPlaybackTable (m_articulations.entries, false);
    InitPlaybackTable (m_expressions.entries, true);
    if (version >= 1024)
    {
        for (auto& name : m_voiceNames)
        {
            file.ReadPString (name, 64);
            Latin1ToUtf8 (name, 64);
        }
        file.GetShort();
        file.GetShort();
        if (version > 1025)
        {
            m_articulations.word = (uint16_t) file.GetShort();
            const int n = file.GetShort();
            const bool byIndex = version > 1026 || gFileRelease >= 6;
            // The window check ends the loop when the chunk runs out, even if the stored count is
            // larger.
            for (int i = 0; i < n && file.GetWindowLeft() > 0; ++i)
            {
                TPlayback pb {};
                ReadOldPlayback (file, pb);
                // Later records name their own slot; earlier ones go by position. A slot outside
                // the table is dropped, but its bytes have been consumed.
                const int at = byIndex ? pb.index : i;
                if (at >= 0 && at < TPlayback::kTableSize)
                    m_articulations.entries[at] = pb;
                if (i < TPlayback::kTableSize)
                    m_articulations.entries[i].keySwitchVel0 = m_articulations.entries[i].keySwitchVel1 = 0;
            }
            ConvertOldArticulations();
        }
        else
        {
            // Versions 1024 and 1025 hold no articulation table, so marks 0 to 22 are looked up by
            // name in the sound map of the first voice.
            for (int i = 0; i <= 22; ++i)
            {
                juce::String name;
                if (GetMarkName (i, name, true))
                    gSoundMaps.FindArticulation (m_voices[0].deviceId, GetLibraryIndex (0), GetVoiceNameForLookup (0),
                                                 m_soundIds[0], name, &m_articulations.entries[i]);
            }
        }
        if (version >= 1280)
        {
            m_flags = (uint16_t) (file.GetBool() ? (m_flags | kHideFrames) : (m_flags & ~kHideFrames));
            file.GetByte();
            m_uniqueId = file.GetShort();
        }
    }
    if (chunk)
        file.EndChunk();

    // Needs the name and the program of voice 0, so it cannot run before both have been read.
    m_imageIndex = FindInstrumentByName (GetName (true), GetProgram (0), -1);
    if (m_trackType == CTrack::kPercussion)
        SortDrumMap (16);
    else
        LoadDefaultDrumMap();
    SetLength (kLength);
    // Expressions 0 to 4 start as copies of these articulations, without their clock offsets. This
    // must follow the loading and conversion of the articulation table.
    static const int fromArticulation[5] = { 3, 9, 21, 20, 22 };
    for (int i = 0; i < 5; ++i)
    {
        m_expressions.entries[i] = m_articulations.entries[fromArticulation[i]];
        m_expressions.entries[i].offsetClock0 = 0;
        m_expressions.entries[i].offsetClock1 = 0;
    }
}
