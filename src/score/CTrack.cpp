/*
 * Holds a track's settings, names, measures and sound setup, and converts between pitches, staff
 * positions and note heads for pitched, percussion and tablature staves. Much of the object is
 * handled as raw bytes up to kTrkBarsOffset, while the measure list is copied as an object.
 * Setters store the track's value and, when asked to update, pass it through ForEachStaff to the
 * staff with the track's number in each line of the score. m_trackType chooses the conversion
 * rules, and for tablature m_lineMap determines the strings and their positions. Changes to type,
 * clef, line map, tunings and capo therefore depend on one another and on the order in which they
 * are made.
 */
#include "score/CTrack.h"
#include "score/ApplyItemFontMap.h"
#include <cstring>
#include <vector>
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMapEntry.h"
#include "drawing/CArtist.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include <set>
#include "libraries/CExpressionLib.h"
#include "libraries/InstrumentTable.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/ScoreGlobals.h"

// Shared by all tracks: each Reset takes the next entry of kColorCycle and wraps after twelve, so
// the colour a track gets depends on how many resets came before.
int gTrackColorCycle = 0;

namespace
{
constexpr int kColorCycle[12] = { 64, 66, 67, 68, 69, 70, 72, 73, 75, 76, 77, 78 };
// The sequence is significant: SortDrumMap lists matching drum parts in exactly this order.
constexpr int kStandardKit[21] = { 44, 35, 36, 41, 43, 45, 54, 38, 40, 77, 37, 47, 76, 48, 56, 50, 51, 42, 46, 49, 81 };
// Indexed by string count, and each map has that many bits set: entry 5 is 1984, bits 10 to 6, and
// entry 6 is 2016, which adds bit 5.
constexpr uint16_t kLineMapForStrings[9] = { 0, 256, 384, 896, 960, 1984, 2016, 4064, 4080 };
const char* const kArticulationNames[6] = { "marcato", "staccato", "arco", "pizz", "legato", "slur" };

// The field must be 64 bytes, since the pointer carries no size. Clearing it first keeps the tail
// of a longer earlier text out of the record.
void SetText (char* field, const juce::String& s)
{
    std::memset (field, 0, 64);
    StringCopyStr (field, s, 64);
}

// The length is capped at 64, so a field with no terminating zero is not read past its end.
juce::String Text (const char* field) { return juce::String::fromUTF8 (field, (int) strnlen (field, 64)); }

// Raw clears and copies stop at this byte, where the measure list needs proper object handling. A
// change to the fields before that list must be matched here.
constexpr int kTrkBarsOffset = 7088;
} // namespace

// Does nothing without a score, and skips lines that have no staff array or too few staves for
// this track's number. The staff pointer is passed on unchecked, so a callback that uses it must
// test for null.
template <typename F>
void CTrack::ForEachStaff (F&& f)
{
    if (m_pScore == nullptr)
        return;
    const int n = m_pScore->GetLineCount();
    for (int i = 0; i < n; ++i)
        if (CLine* line = m_pScore->GetLine (i))
            if (line->m_pStaves != nullptr && m_number < line->m_pStaves->size())
                f (*line, line->GetStaff (m_number));
}

CTrack::CTrack()
{
    // Two clears are needed, because the measure list between them has already been constructed
    // and must not be overwritten. The second one covers m_keySwitches and m_reserved in one run,
    // which relies on their being adjacent.
    std::memset (Bytes() + 12, 0, kTrkBarsOffset - 12);
    std::memset ((void*) m_keySwitches, 0, sizeof (m_keySwitches) + sizeof (m_reserved));
    SetHeader (TRACK_OBJ, kLength);
}

CTrack::CTrack (const CTrack& other) : CArrayItem (kNoInit), m_trkBars (other.m_trkBars)
{
    // The copy starts at byte 8, leaving the first bytes of this object as constructed. The
    // measure list was already copied in the initializer list.
    std::memcpy (Bytes() + 8, other.Bytes() + 8, kTrkBarsOffset - 8);
    std::memcpy ((void*) m_keySwitches, (const void*) other.m_keySwitches, sizeof (m_keySwitches) + sizeof (m_reserved));
}

CTrack::~CTrack() = default;

void CTrack::Reset (CScore* score)
{
    SetHeader (TRACK_OBJ, kLength);
    // Starts at byte 12, so the header set just above survives. The measure list and the key
    // switches lie outside this range and keep their contents.
    std::memset (Bytes() + 12, 0, kTrkBarsOffset - 12);
    m_pScore = score;
    m_rangeHigh = 127;
    m_flags = kShowName | kPlay;
    m_color = kColorCycle[gTrackColorCycle % 12];
    gTrackColorCycle = (gTrackColorCycle + 1) % 12;
    m_flags = (uint16_t) ((m_flags & ~kHiddenInScore) | kShowImage);
    m_lineMap = 1984;
    m_staffSize = 24;
    m_staffFlags = 0x043F; // fret numbers knock their string out
    for (auto& v : m_voices)
    {
        v.instrumentId = -1;
        v.patchId = -1;
        v.pan = 64;
        v.port = 0;
    }
    // Entries 0 to 9 rise from 30 to 120 in steps of 10; entries 10 to 15 are all 110.
    for (int i = 0; i < 16; ++i)
        m_dynamics[i] = i < 10 ? 30 + 10 * i : 110;
    m_volumeController = -1;
    m_numVoices = 4;
    for (auto& v : m_voices)
    {
        v.volume = v.reverb = v.chorus = v.modulation = v.expression = -1;
        // program byte 255: nothing is sent for it
        v.patchId = (int32_t) (((uint32_t) v.patchId & 0xffffff00u) | 0xffu);
    }
    // Looks the kit up with the sound ids of voice 0, so it has to follow the clear above.
    LoadDefaultDrumMap();
    m_sourceBus = 0;
    m_groupBus = -1;
    m_engineSlot = -1;
    m_uniqueId = -1;
    m_tabFont.size = 0;
    m_secondFont.size = 0;
    m_viewHeight = score != nullptr ? score->m_trackHeight : 44;
    InitPlaybackTable (m_articulations.entries, false);
    InitPlaybackTable (m_expressions.entries, true);
    for (int i = 0; i < 16; ++i)
    {
        // the first six take the library's fonts; the program's default text font stands in
        // for its default expression font
        m_expressionFonts[i] = gDefaultTextFont;
        // Six is also the length of kArticulationNames, so this test keeps the index below within
        // that table.
        if (i < 6)
        {
            TExpressionDef def;
            GetExpressionDef (def, gExpressionLib, i);
            m_expressionFonts[i] = def.font;
            StringCopy (m_expressionNames[i], kArticulationNames[i], 64);
        }
    }
}

void CTrack::Init (CScore* score, int number)
{
    // Must come first, because it clears the bytes that hold the number set next. It also moves
    // the shared colour cycle on by one.
    Reset (score);
    m_number = (int16_t) number;
    m_imageIndex = 0;
    m_voices[0].deviceId = 0;
    SetText (m_voiceNames[0], {});
    SetName ({});
    SetAbbr ({});
}

// Overwrites a track that must already be constructed, since its measure list is assigned to. The
// destination keeps its own number and its last-item flag, which belong to its place in the array;
// both are saved before the raw copy and put back at the end.
bool CTrack::CopyTo (void* dstRecord) const
{
    auto* dst = static_cast<CTrack*> (dstRecord);
    const int16_t number = dst->m_number;
    const uint8_t last = dst->CArrayItem::m_flags & kLastFlag;
    std::memcpy (dst->Bytes() + 8, Bytes() + 8, kTrkBarsOffset - 8);
    dst->m_trkBars = m_trkBars;
    std::memcpy ((void*) dst->m_keySwitches, (const void*) m_keySwitches, sizeof (m_keySwitches));
    for (int i = 0; i < m_trkBars.size(); ++i)
    {
        // The list assignment comes before this loop; each destination measure then lets go of the
        // items it holds and is filled from the matching source measure. Detaching after the copy
        // would drop the new items.
        dst->m_trkBars[i].DetachItems (false);
        m_trkBars[i].CopyItemsTo (&dst->m_trkBars[i]);
    }
    dst->m_number = number;
    dst->CArrayItem::m_flags = (uint8_t) ((dst->CArrayItem::m_flags & ~kLastFlag) | last);
    return true;
}

// ---- names

int CTrack::GetProgram (int voice) const
{
    // The program is the low byte of patchId read as signed, so the 255 that Reset stores comes
    // back as -1. A negative voice reads voice 0, and 8 or more gives -1.
    if (voice >= 8)
        return -1;
    return (int8_t) (m_voices[std::max (voice, 0)].patchId & 0xff);
}

juce::String CTrack::GetVoiceName (int voice) const { return voice < 8 ? Text (m_voiceNames[std::max (voice, 0)]) : juce::String(); }

// Here voice -1 means voice 0, unlike SetSoundId and SetStemDir, where it means all eight. Other
// values out of range are ignored.
void CTrack::SetVoiceName (int voice, const juce::String& name)
{
    if (voice >= -1 && voice < 8)
        SetText (m_voiceNames[std::max (voice, 0)], name);
}

void CTrack::SetSoundId (int voice, const int16_t ids[8])
{
    for (int v = 0; v < 8; ++v)
        if (voice == -1 || voice == v)
            std::memcpy (m_soundIds[v], ids, sizeof m_soundIds[v]);
}

// Eight zero words mean that no sound is assigned; a single nonzero word is enough to count as
// one.
bool CTrack::HasSoundId (int voice) const
{
    if (voice < 0 || voice >= 8)
        return false;
    for (int16_t w : m_soundIds[voice])
        if (w != 0)
            return true;
    return false;
}

void CTrack::SetName (const juce::String& s) { SetText (m_name, s); }
void CTrack::SetAbbr (const juce::String& s) { SetText (m_abbr, s); }
void CTrack::SetShortName (const juce::String& s) { SetText (m_shortName, s); }

// The fallback counts from one: unique id 2 gives Track 3, and the -1 set by Reset gives Track 0.
// Pass true to learn whether a name is really stored.
juce::String CTrack::GetName (bool bNoDefault) const
{
    const auto s = Text (m_name);
    if (s.isEmpty() && ! bNoDefault)
        return "Track " + juce::String (m_uniqueId + 1);
    return s;
}

juce::String CTrack::GetAbbr (bool bNoDefault) const
{
    const auto s = Text (m_abbr);
    if (s.isEmpty() && ! bNoDefault)
        return "Track " + juce::String (m_uniqueId + 1);
    return s;
}

// Falls back to the stored full name, not to the numbered default, so the result can still be
// empty.
juce::String CTrack::GetShortName (bool bFallback) const
{
    const auto s = Text (m_shortName);
    return s.isEmpty() && bFallback ? Text (m_name) : s;
}

// ---- measures

CTrkBar* CTrack::GetTrkBar (int bar) { return m_trkBars.Get (bar); }

void CTrack::SetNumBars (int n)
{
    if (n < 0)
        n = 0;
    m_trkBars.Resize (n);
}

void CTrack::InsertTrkBar (int index, CScore* score)
{
    // The current size is a valid index and appends; anything beyond it is clamped to that, and
    // negatives go to the front.
    index = std::clamp (index, 0, m_trkBars.size());
    m_trkBars.InsertAt (index, CTrkBar());
    m_trkBars[index].Init (score, m_number, index);
}

void CTrack::RemoveTrkBar (int index)
{
    if (index < 0 || index >= m_trkBars.size())
        return;
    // The measure's data is released before its entry leaves the list, as it cannot be reached
    // afterwards.
    m_trkBars[index].FreeData();
    m_trkBars.RemoveRange (index, 1);
}

// ---- staff, clef, key, transposition

int CTrack::GetTransposedClef() const { return m_trackType >= CTrack::kPercussion ? m_clef : m_transposeClef; }

// While the track is transposed its staves show the transposing clef, so only the stored value
// changes and the score is left alone.
void CTrack::SetClef (int clef, bool bUpdate)
{
    m_clef = (uint8_t) clef;
    if (bUpdate && ! (m_flags & kTransposed))
        ForEachStaff ([&] (CLine& line, CStaff*) { line.SetStaffClef (m_number, clef); });
}

// The mirror of SetClef: the staves are touched only while the track is transposed, since
// otherwise this clef is not the one on show.
void CTrack::SetTransposeClef (int clef, bool bUpdate)
{
    if (! (m_flags & kTransposed))
    {
        m_transposeClef = (uint8_t) clef;
        return;
    }
    // The flag is lowered during the update and raised again after it, so anything reached from
    // SetStaffClef that tests it sees an untransposed track. An early exit between the two would
    // leave the track in the wrong state.
    m_flags &= (uint16_t) ~kTransposed;
    m_transposeClef = (uint8_t) clef;
    if (bUpdate)
        ForEachStaff ([&] (CLine& line, CStaff*) { line.SetStaffClef (m_number, clef); });
    m_flags |= kTransposed;
}

void CTrack::SetLineMap (uint16_t map, bool bUpdate)
{
    m_lineMap = map;
    if (bUpdate)
        ForEachStaff ([&] (CLine& line, CStaff*) { line.SetStaffLineMap (m_number, map); });
}

// Types from kPercussion up do not transpose. This and similar tests compare by size, so the order
// of the type values matters.
int CTrack::GetTransposeSteps() const { return m_trackType >= CTrack::kPercussion ? 0 : m_transposeSteps; }

int CTrack::GetTransposedKey() const
{
    if (m_transposeSteps != 0 && m_trackType < CTrack::kPercussion)
        return gPitchUtil.TransposeKey (m_key, m_transposeSteps);
    return m_key;
}

juce::Colour CTrack::GetPaletteColour() const
{
    return (m_color >= 0 && m_color < kPaletteSize) ? gPalette[m_color] : gPalette[0];
}

juce::Image CTrack::GetImage() const
{
    if (m_imageIndex < 0)
        return {};
    return GetInstrumentImage (m_imageIndex);
}

bool CTrack::IsTransposing() const
{
    return m_trackType < CTrack::kPercussion && (m_clef != m_transposeClef || m_transposeSteps != 0);
}

// Takes the written shift back out for playback: with 2 transpose steps and the transposed flag
// set the result is -2, otherwise 0.
int CTrack::GetPlaybackTranspose() const
{
    return ((m_flags & kTransposed) && m_trackType < CTrack::kPercussion) ? -m_transposeSteps : 0;
}

// Moves the limit along with the written notes, the opposite sign to GetPlaybackTranspose. A
// stored high of 80 with 2 steps reads 82 while transposed.
int CTrack::GetRangeHigh() const
{
    return m_rangeHigh + (((m_flags & kTransposed) && m_trackType < CTrack::kPercussion) ? m_transposeSteps : 0);
}

int CTrack::GetRangeLow() const
{
    return m_rangeLow + (((m_flags & kTransposed) && m_trackType < CTrack::kPercussion) ? m_transposeSteps : 0);
}

namespace
{
// which -> staff-flag bit; -1 for the options stored elsewhere
constexpr int kStaffOptionBit[12] = { 4, 1, 0, 3, 2, 5, 6, -1, -1, -1, -1, 8 };
} // namespace

// Options 7 to 10 are answered in the switch, so their -1 table entries never reach the shift.
// Options 7 and 8 are stored as hide bits and are returned inverted. The rest are looked up:
// option 0 uses bit 4, mask 16.
bool CTrack::GetStaffOption (int which) const
{
    switch (which)
    {
        case 7: return ! (m_staffFlags & kHideSingleClefs);
        case 8: return ! (m_flags & kHideKeySigs);
        case 9: return GetKsEnharmonic (0);
        case 10: return GetKsEnharmonic (1);
        default: break;
    }
    if (which < 0 || which > 11)
        return false;
    return (m_staffFlags & (1 << kStaffOptionBit[which])) != 0;
}

void CTrack::SetStaffOption (int which, bool on)
{
    // The lambda captures the parameter by reference, so inverting it in cases 7 and 8 before the
    // call changes what is stored. Captured by value, those two options would be saved the wrong
    // way round.
    auto set = [&on] (auto& word, int bit) { word = (std::remove_reference_t<decltype (word)>) (on ? (word | bit) : (word & ~bit)); };
    switch (which)
    {
        case 7: on = ! on; set (m_staffFlags, kHideSingleClefs); return;
        case 8: on = ! on; set (m_flags, kHideKeySigs); return;
        case 9: SetKsEnharmonic (0, on); return;
        case 10: SetKsEnharmonic (1, on); return;
        default: break;
    }
    if (which < 0 || which > 11)
        return;
    set (m_staffFlags, 1 << kStaffOptionBit[which]);
}

bool CTrack::GetKsEnharmonic (int which) const
{
    return (which == 0 || which == 1) && (m_ksEnharmonic & (1 << which)) != 0;
}

void CTrack::SetKsEnharmonic (int which, bool on)
{
    if (which == 0 || which == 1)
        m_ksEnharmonic = (uint8_t) (on ? (m_ksEnharmonic | (1 << which)) : (m_ksEnharmonic & ~(1 << which)));
}

// Copies the entry out, so the caller may change it freely. On false the output is left untouched.
bool CTrack::GetExpression (int index, TPlayback* out) const
{
    if (index < 0 || index > 15 || out == nullptr)
        return false;
    std::memcpy ((void*) out, &m_expressions.entries[index], sizeof (TPlayback));
    return true;
}

// A voice out of range reads voice 0, whereas SetStemDir ignores it, apart from -1, which sets
// every voice.
int CTrack::GetStemDir (int voice) const { return m_stemDirs[voice < 0 || voice > 7 ? 0 : voice]; }

void CTrack::SetStemDir (int voice, int dir)
{
    if (voice == -1)
        for (auto& d : m_stemDirs)
            d = dir;
    else if (voice >= 0 && voice < 8)
        m_stemDirs[voice] = dir;
}

void CTrack::SetNumVoices (int n) { m_numVoices = (uint8_t) std::clamp (n, 1, 8); }

// ---- staff type and size

void CTrack::SetStaffType (int type, int clef, int transposeClef, bool bUpdate)
{
    // Stored before anything else because SetDefaultTunings, called further down, branches on it.
    m_trackType = type;
    if (bUpdate)
    {
        UpdateStaffType (type, true);
        SetClef (clef, true);
    }
    else
        m_clef = (uint8_t) clef;
    // SetClef leaves the staves alone while the track is transposed, so the clef on show is sent
    // from here, with the flag lowered as in SetTransposeClef.
    if (m_flags & kTransposed)
    {
        m_flags &= (uint16_t) ~kTransposed;
        m_transposeClef = (uint8_t) transposeClef;
        if (bUpdate)
            ForEachStaff ([&] (CLine& line, CStaff*) { line.SetStaffClef (m_number, transposeClef); });
        m_flags |= kTransposed;
    }
    else
        m_transposeClef = (uint8_t) transposeClef;
    // Needs the new clef, which it branches on, and must precede the type branches below, because
    // their line map and meter flags override what it sets.
    ApplyClefStyle();
    if (type == 4)
    {
        // A first tuning of 0 is taken to mean that none has been set; existing tunings survive a
        // change of type.
        if (m_tunings[0] == 0)
        {
            int count = 0;
            for (int bit = 15; bit >= 0 && count < 8; --bit)
                if (m_lineMap & (1 << bit))
                    ++count;
            m_numStrings = (uint8_t) count;
            SetDefaultTunings();
        }
        SetLineMap (2016, bUpdate);
        m_staffFlags &= (uint16_t) ~(kDrawMeters | kDrawFillRests);
    }
    else
    {
        SetLineMap (1984, bUpdate);
        m_staffFlags |= kDrawMeters | kDrawFillRests;
    }
}

// Changes only the track's own fields and reaches no staff in the score. SetStaffType sends a line
// map to the staves afterwards.
void CTrack::ApplyClefStyle()
{
    if (m_clef == 11 || m_clef == 12)
    {
        m_flags |= kHideKeySigs;
        m_staffFlags |= kDrawLegers | kDrawFlatBeams;
        m_staffFlags &= (uint16_t) ~(kDrawKeySigs | kStemsOutsideStaff);
        m_stemDirs[0] = 1;
        m_stemDirs[1] = 2;
    }
    else if (m_clef == 13)
    {
        m_flags |= kHideKeySigs;
        m_lineMap = 2016;
        m_staffFlags &= (uint16_t) ~(kDrawMeters | kDrawKeySigs | kDrawFillRests);
        m_staffFlags |= kHideSingleClefs | kStemsOutsideStaff;
    }
    else
    {
        m_flags &= (uint16_t) ~kHideKeySigs;
        m_lineMap = 1984;
        m_staffFlags |= kDrawLegers | kDrawKeySigs | kDrawFillRests;
        m_staffFlags &= (uint16_t) ~(kDrawFlatBeams | kHideSingleClefs | kStemsOutsideStaff);
    }
}

void CTrack::UpdateStaffType (int type, bool bUpdate)
{
    if (bUpdate)
        ForEachStaff ([&] (CLine&, CStaff* s) {
            if (s != nullptr)
                s->SetStaffType (type);
        });
}

void CTrack::SetStaffSize (int size, bool bUpdate)
{
    m_staffSize = (uint8_t) size;
    if (bUpdate)
        ForEachStaff ([&] (CLine&, CStaff* s) {
            if (s != nullptr)
                s->SetPointSize (size);
        });
}

// There is one saved state per track, so a second save before RestoreMuteSolo replaces the first.
void CTrack::SaveMuteSolo()
{
    m_savedMute = (m_flags & kMute) ? 1 : 0;
    m_savedSolo = (m_flags & kSolo) ? 1 : 0;
    for (int i = 0; i < 8; ++i)
        m_savedVoiceStates[i] = m_voices[i].voiceSoloMute;
}

void CTrack::RestoreMuteSolo()
{
    // Both bits are cleared before the saved ones are added, so a mute or solo switched on since
    // the save goes off again.
    m_flags = (uint16_t) ((m_flags & ~(kMute | kSolo)) | (m_savedMute ? kMute : 0) | (m_savedSolo ? kSolo : 0));
    for (int i = 0; i < 8; ++i)
        m_voices[i].voiceSoloMute = (uint8_t) (m_savedVoiceStates[i] & 0xff);
}

void CTrack::ConvertOldArticulations()
{
    TPlayback* t = m_articulations.entries;
    // Entries 16 to 19 move to 19 to 22. Source and target overlap at 19, hence memmove. Entry 15
    // must then reach 23 before it is overwritten below. Running the conversion twice would shift
    // the entries again.
    std::memmove (&t[19], &t[16], 4 * sizeof (TPlayback));
    t[23] = t[15];
    for (int i = 16; i <= 18; ++i)
    {
        t[i].flags = 0;
        t[i].tremolo = 0;
    }
    t[15].flags = 2;
    t[15].attackFromValue = 0;
    t[15].attackToValue = 0;
    t[15].durValue = 25;
}

// ---- percussion

namespace
{
bool ValidPart (int part) { return part >= 0 && part < CTrack::kNumDrumParts; }
} // namespace

int CTrack::GetDrumPitch (int part) const { return ValidPart (part) ? m_drumParts[part].pitch : 0; }
int CTrack::GetDrumHead (int part) const { return ValidPart (part) ? m_drumParts[part].head : 0; }
int CTrack::GetDrumStaffPos (int part) const { return ValidPart (part) ? m_drumParts[part].staffPos : 0; }
int CTrack::GetDrumPartVoice (int part) const { return ValidPart (part) ? m_drumParts[part].voice : 0; }

// Pitch and voice must both match, and the first match wins. The -1 for no match lets callers try
// a fallback, as GetHeadForPitch does with voice 0.
int CTrack::FindDrumPart (int pitch, int voice) const
{
    for (int i = 0; i < kNumDrumParts; ++i)
        if (m_drumParts[i].pitch == pitch && m_drumParts[i].voice == voice)
            return i;
    return -1;
}

int CTrack::GetDrumVoice (int pitch) const
{
    for (const auto& d : m_drumParts)
        if (d.pitch == pitch)
            return d.voice;
    return 0;
}

// Reports -1 when nothing sits at the position, while GetDrumVoice gives 0, which is also a real
// voice.
int CTrack::GetDrumVoiceAt (int staffPos) const
{
    for (const auto& d : m_drumParts)
        if (d.staffPos == staffPos)
            return d.voice;
    return -1;
}

int CTrack::GetDrumPitchAt (int staffPos, int voice) const
{
    for (const auto& d : m_drumParts)
        if (d.staffPos == staffPos && d.voice == voice)
            return d.pitch;
    // With no part in the requested voice, the voices are tried in ascending order, so the lowest
    // one wins wherever it stands in the table.
    for (int v = 0; v < 8; ++v)
        for (const auto& d : m_drumParts)
            if (d.staffPos == staffPos && d.voice == v)
                return d.pitch;
    return 0;
}

int CTrack::GetHeadForPitch (int pitch, int voice, int string) const
{
    if (m_trackType == CTrack::kTablature)
    {
        // frets count from the capo, which raises each open string by its fret
        const int fret = pitch - GetTuning (string) - m_capo;
        // Head codes are 32 plus the fret. Pitch 60 on a string tuned to 55 with capo 2 is fret 3,
        // code 35. Frets outside 0 to 26 give 0.
        return (fret >= 0 && fret <= 26) ? 32 + fret : 0;
    }
    if (m_trackType == CTrack::kPercussion)
    {
        int part = FindDrumPart (pitch, voice);
        if (part < 0)
            part = FindDrumPart (pitch, 0);
        return part >= 0 ? m_drumParts[part].head : 0;
    }
    return 0;
}

int CTrack::PitchToSPos (int pitch, int voice, int clef, int key) const
{
    if (m_trackType == CTrack::kTablature)
    {
        int8_t pos[8];
        const int n = GetStringSPositions (pos);
        // For tablature a value below the string count is taken as a string index, not a pitch:
        // with six strings, 0 to 5 return string positions. Larger values are converted as
        // ordinary pitches.
        if (pitch >= 0 && pitch < n)
            return pos[pitch];
        return gPitchUtil.PitchToSPos (pitch, clef, key);
    }
    if (m_trackType == CTrack::kPercussion)
    {
        const int part = FindDrumPart (pitch, voice);
        if (part >= 0)
            return m_drumParts[part].staffPos;
        // With no part for this voice, the first part with the same pitch in any voice supplies
        // the position.
        for (const auto& d : m_drumParts)
            if (d.pitch == pitch)
                return d.staffPos;
        return 0;
    }
    return gPitchUtil.PitchToSPos (pitch, clef, key);
}

// For tablature the third argument is a fret when the position lies on a string: tuning 55, fret 3
// and capo 2 give 60, the reverse of GetHeadForPitch. Off the strings it is passed on as a clef.
int CTrack::SPosToPitch (int sPos, int voice, int clefOrFret, int key) const
{
    if (m_trackType == CTrack::kTablature)
    {
        int8_t pos[8];
        const int n = GetStringSPositions (pos);
        for (int i = 0; i < n; ++i)
            if (pos[i] == sPos)
                return m_tunings[i] + clefOrFret + m_capo;
        return gPitchUtil.SPosToPitch (sPos, clefOrFret, key);
    }
    if (m_trackType == CTrack::kPercussion)
    {
        // The requested voice is searched first, then voice 0; if neither has a part here, the
        // clef conversion below decides.
        for (int v : { voice, 0 })
            for (const auto& d : m_drumParts)
                if (d.staffPos == sPos && d.voice == v)
                    return d.pitch;
    }
    return gPitchUtil.SPosToPitch (sPos, clefOrFret, key);
}

// ---- tablature

int CTrack::GetStringSPositions (int8_t* out) const
{
    // Each set bit is a string, taken from bit 15 down, and bit b lies at 14 - 2 * (15 - b). Map
    // 2016 has bits 10 to 5, giving 4, 2, 0, -2, -4 and -6. The caller's array needs room for
    // eight entries.
    int n = 0;
    for (int bit = 15; bit >= 0 && n < 8; --bit)
        if (m_lineMap & (1 << bit))
            out[n++] = (int8_t) (14 - 2 * (15 - bit));
    // Despite the const signature, every call refreshes the stored string count, so it follows the
    // line map.
    const_cast<CTrack*> (this)->m_numStrings = (uint8_t) n;
    return n;
}

int CTrack::GetStringPitch (int string) const { return GetTuning (string) + m_capo; }

int CTrack::GetTabStemEndSPos (bool up) const
{
    int8_t pos[8];
    const int n = GetStringSPositions (pos);
    if (n == 0)
        return up ? 10 : -10;
    // The stem ends five positions beyond the outer string. For map 2016 that is 9 going up and
    // -11 going down.
    return up ? pos[0] + 5 : pos[n - 1] - 5;
}

int CTrack::GetStringForSPos (int sPos) const
{
    int8_t pos[8];
    const int n = GetStringSPositions (pos);
    for (int i = 0; i < n; ++i)
        if (pos[i] == sPos)
            return i;
    // No match also gives 0, so a caller cannot tell it from the first string.
    return 0;
}

void CTrack::SetTuning (int string, int pitch)
{
    if (string >= 0 && string < 8)
        m_tunings[string] = (uint8_t) pitch;
}

void CTrack::LoadDefaultDrumMap()
{
    // Without the sound maps' "Standard Kit" the map is the standard kit order over an empty list.
    std::vector<TNoteName> kit;
    int n = 0;
    // If the kit is not found n stays 0, and SortDrumMap then fills the whole table with its
    // default part.
    if (gSoundMaps.GetNoteNames (0, 0, "Standard Kit", m_soundIds[0], kit))
    {
        n = std::min<int> ((int) kit.size(), kNumDrumParts);
        for (int i = 0; i < n; ++i)
        {
            // the channel of an entry stays as it was
            m_drumParts[i].pitch = kit[(size_t) i].pitch;
            m_drumParts[i].head = kit[(size_t) i].head;
            m_drumParts[i].staffPos = kit[(size_t) i].staffPos;
            m_drumParts[i].voice = kit[(size_t) i].voice;
        }
    }
    SortDrumMap (n);
}

// Reorders the first count parts: standard kit pitches in kit order, then other pitches in their
// existing order, then defaults with pitch 60 in the remaining slots. Pitches 60, 38, 36 become
// 36, 38, 60. The result is built in a separate list because the table is both source and target.
void CTrack::SortDrumMap (int count)
{
    count = std::clamp (count, 0, kNumDrumParts);
    std::vector<TDrumPart> list;
    for (int key : kStandardKit)
        for (int i = 0; i < count; ++i)
            if (m_drumParts[i].pitch == key)
            {
                list.push_back (m_drumParts[i]);
                // Takes only the first part for each kit pitch. The second pass leaves kit pitches
                // out, so a further part with the same one is not carried over.
                break;
            }
    for (int i = 0; i < count; ++i)
        if (std::find (std::begin (kStandardKit), std::end (kStandardKit), m_drumParts[i].pitch) == std::end (kStandardKit))
            list.push_back (m_drumParts[i]);
    for (int i = 0; i < kNumDrumParts; ++i)
    {
        if (i < (int) list.size())
            m_drumParts[i] = list[(size_t) i];
        else
        {
            m_drumParts[i].pitch = 60;
            m_drumParts[i].head = 0;
            m_drumParts[i].staffPos = 0;
            m_drumParts[i].voice = 0;
        }
    }
}

void CTrack::SetNumStrings (int n)
{
    n = std::clamp (n, 0, 8);
    m_numStrings = (uint8_t) n;
    // Only tablature ties the line map to the string count; other types just store the number.
    if (m_trackType == CTrack::kTablature)
        SetLineMap (kLineMapForStrings[n], true);
}

// Tablature counts its strings from the line map, so that map must be set beforehand. Other types
// use four strings for clef 1 and six otherwise. A count without a table sets all eight tunings to
// 60.
void CTrack::SetDefaultTunings()
{
    static const uint8_t four[4] = { 55, 50, 45, 40 };
    static const uint8_t five[5] = { 55, 50, 45, 40, 35 };
    static const uint8_t six[6] = { 76, 71, 67, 62, 57, 52 };
    int count;
    if (m_trackType == CTrack::kTablature)
    {
        int8_t pos[8];
        count = GetStringSPositions (pos);
    }
    else
    {
        count = m_clef == 1 ? 4 : 6;
        m_numStrings = (uint8_t) count;
    }
    if (count == 4)
        std::memcpy (m_tunings, four, 4);
    else if (count == 5)
        std::memcpy (m_tunings, five, 5);
    else if (count == 6)
        std::memcpy (m_tunings, six, 6);
    else
        std::memset (m_tunings, 60, 8);
}

// Refits fretted heads to a new capo. It takes m_capo as the old value, so the caller must not
// store the new one before the walk. Returns false at the first head that fits no string. With
// bApply false nothing in the notes changes.
bool CTrack::WalkCapo (int capo, bool bApply)
{
    const int old = m_capo;
    int8_t pos[8];
    const int n = GetStringSPositions (pos);
    for (auto& tb : m_trkBars)
    {
        CScoreItem* item = nullptr;
        while (tb.GetNextItem (item, NOTE_OBJ))
        {
            auto* note = static_cast<CRawNote*> (item);
            for (int part = 0; part < note->GetNumParts(); ++part)
            {
                CHead* h = note->GetHead (part);
                const int code = h != nullptr ? h->GetHeadType() : 0;
                if (code < 32)
                    continue;
                // The fret changes by as much as the capo moves, which keeps the pitch: code 35
                // with the capo going from 0 to 2 becomes 33. Below 32 the fret would lie behind
                // the capo, and another string is needed.
                const int shifted = code + old - capo;
                if (shifted >= 32)
                {
                    if (bApply)
                        h->SetHeadTypeBits (std::min (shifted, 58));
                    continue;
                }
                int string = -1, value = 0;
                for (int k = 0; k < n && string < 0; ++k)
                {
                    // The same sum as in GetHeadForPitch: pitch 60, capo 2 and tuning 55 give 35.
                    // Strings are tried in order and the first that fits is used.
                    value = h->pitch + 32 - capo - m_tunings[k];
                    // a fret head code is 32-58; larger ones do not fit its six bits
                    if (value >= 32 && value <= 58)
                        string = k;
                }
                if (string < 0)
                    return false;
                if (bApply)
                {
                    // Position and fret code change together, because the position tells which
                    // string the fret belongs to.
                    h->sPos = pos[string];
                    h->SetHeadTypeBits (value);
                }
            }
        }
    }
    return true;
}

// Runs the walk without writing, which lets a caller test a capo before SetCapo alters any notes.
bool CTrack::CanSetCapo (int capo)
{
    return m_trackType == CTrack::kTablature && WalkCapo (capo, false);
}

void CTrack::SetCapo (int capo, bool bUpdateNotes)
{
    // The walk comes before the assignment because it needs the old capo. If it fails the old
    // value stays. Without bUpdateNotes the capo is stored and the notes keep their codes.
    if (bUpdateNotes && m_trackType == CTrack::kTablature && ! WalkCapo (capo, true))
        return;
    m_capo = (uint8_t) capo;
}

void CTrack::ClearHeadBits()
{
    for (auto& tb : m_trkBars)
    {
        CScoreItem* item = nullptr;
        while (tb.GetNextAnyNote (item))
        {
            auto* note = static_cast<CRawNote*> (item);
            for (int part = 0; part < note->GetNumParts(); ++part)
                if (CHead* h = note->GetHead (part))
                    h->flags &= ~0xfcu;
        }
    }
}

void CTrack::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    for (auto& tb : m_trkBars)
        tb.ApplyFontMap (table);
}

void CTrack::CopySettings (CTrack* dst) const
{
    if (dst == nullptr || dst == this)
        return;
    // These fields lie in the block about to be overwritten or belong to the target itself, so
    // they are saved here and put back afterwards.
    const int32_t uniqueId = dst->m_uniqueId, engineSlot = dst->m_engineSlot, sourceBus = dst->m_sourceBus;
    const int32_t tablatureSize = dst->m_tablatureSize;
    const uint8_t aTonal = dst->m_aTonal;
    const uint16_t highFlags = (uint16_t) (dst->m_flags & 0xf800);
    int32_t channels[8];
    std::memcpy (channels, dst->m_channels, sizeof channels);
    CScore* score = dst->m_pScore;

    // every field from the view height through the dynamics, byte for byte
    const auto* src = reinterpret_cast<const uint8_t*> (&m_viewHeight);
    // Points just past the last of the 16 dynamics, so that entry is included. The copied range
    // follows declaration order: a field added between the two ends is copied as well, unless it
    // is saved and restored here.
    const auto* end = reinterpret_cast<const uint8_t*> (&m_dynamics[16]);
    std::memcpy (&dst->m_viewHeight, src, (size_t) (end - src));

    dst->m_uniqueId = uniqueId;
    dst->m_engineSlot = engineSlot;
    dst->m_sourceBus = sourceBus;
    dst->m_tablatureSize = tablatureSize;
    dst->m_aTonal = aTonal;
    // The low 11 bits come from the source and the top five stay with the target: source 0xF803
    // and target 0x0800 give 0x0803.
    dst->m_flags = (uint16_t) ((m_flags & 0x07ff) | highFlags);
    std::memcpy (dst->m_channels, channels, sizeof channels);
    dst->m_pScore = score;
}

TFontInfo CTrack::GetTabFont() const
{
    // Size 0, which Reset sets, means the track has no font of its own. The default text font is
    // then offered to the score, which may change it.
    if (m_tabFont.size != 0)
        return m_tabFont;
    TFontInfo font = gDefaultTextFont;
    if (m_pScore != nullptr)
        m_pScore->GetTablatureFont (&font);
    return font;
}
