/*
 * Saves a track as a "Track" element and restores it from one. WriteXML and ReadXML mirror each
 * other over the same child elements for settings, staff, voices, drums, articulations,
 * expressions and dynamics, and they share the tables that tie attribute names to flag bits.
 * Reading works on top of the track's present state, so many absent attributes leave a field as it
 * is. The track type must be settled before the drum parts are read, and it is also needed for the
 * tablature size at the end. Playback records pass through local copies on their way into and out
 * of their tables.
 */
#include <cstring>
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/XmlHelpers.h"
#include "drawing/PaletteNames.h"
#include "drawing/SymbolTables.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
constexpr int kArticulationCommandBase = kArticulationsCommands;
constexpr int kOrnamentCommandBase = kOrnamentsCommands;

// Ties an attribute name to its flag bit. WriteXML and ReadXML both walk these tables, so a new
// row is saved and restored without further code, while renaming one makes existing documents lose
// that setting.
struct TBitName
{
    const char* name;
    uint16_t bit;
};
// Play, mute and solo are kept out of this table because ReadXML must skip them for a preset.
const TBitName kSettingsFlags[] = { { "showName", CTrack::kShowName }, { "showAbbr", CTrack::kShowAbbr },
                                    { "showVoices", CTrack::kShowVoices }, { "showImage", CTrack::kShowImage },
                                    { "transposed", CTrack::kTransposed } };
const TBitName kStaffFlags[] = { { "drawLegers", CTrack::kDrawLegers },
                                 { "drawClefs", CTrack::kDrawClefs },
                                 { "drawMeters", CTrack::kDrawMeters },
                                 { "drawKeySigs", CTrack::kDrawKeySigs },
                                 { "drawBarline", CTrack::kDrawBarline },
                                 { "drawFillRests", CTrack::kDrawFillRests },
                                 { "drawFlatBeams", CTrack::kDrawFlatBeams },
                                 { "drawBarNumbers", CTrack::kDrawBarNumbers },
                                 { "hideSingleClefs", CTrack::kHideSingleClefs },
                                 { "stemsOutsideStaff", CTrack::kStemsOutsideStaff },
                                 { "transparentTab", CTrack::kTransparentTab },
                                 { "tabRhythms", CTrack::kTabRhythms },
                                 { "showTuning", CTrack::kShowTuning } };

// Stops at 64 bytes, so a name that fills its field without a terminator is still read within
// bounds.
juce::String Text (const char* field) { return juce::String::fromUTF8 (field, (int) strnlen (field, 64)); }

void SetBit (uint16_t& flags, uint16_t bit, bool on) { flags = (uint16_t) (on ? (flags | bit) : (flags & ~bit)); }

juce::String Join (const int* v, int n)
{
    juce::StringArray parts;
    for (int i = 0; i < n; ++i)
        parts.add (juce::String (v[i]));
    return parts.joinIntoString (",");
}

// Cuts at each comma and converts each part as atoi does; missing parts give 0.
void Split (const juce::String& s, int* out, int n)
{
    // For example "55,50" read into four values gives 55, 50, 0, 0, and an empty string gives
    // zeros only.
    juce::StringArray parts;
    parts.addTokens (s, ",", "");
    for (int i = 0; i < n; ++i)
        out[i] = i < parts.size() ? std::atoi (parts[i].toRawUTF8()) : 0;
}

// Entries 0 to 23 are articulations, 24 to 35 jazz articulations, and from 40 on ornaments, with
// entry 40 as the first. Entries 36 to 39 have no name of their own, and WriteXML skips them
// before asking.
juce::String ArticulationName (int entry)
{
    if (entry < 24)
        return GetPaletteCommandName (kArticulationCommandBase + entry);
    if (entry < 36)
        return GetJazzArticulationName (entry - 24);
    return GetPaletteCommandName (kOrnamentCommandBase + entry - 40);
}

// The index only repeats the entry's place in the table, so it is cleared in a copy before the
// comparison with an all-zero record.
bool HasFieldsBesideIndex (const TPlayback& p)
{
    TPlayback q = p;
    q.index = 0;
    static const TPlayback zero {};
    return std::memcmp (&q, &zero, sizeof q) != 0;
}

// Hands out a copy; changes to it reach the table only through PutEntry.
TPlayback GetEntry (const TPlaybackTable& t, int i)
{
    TPlayback p;
    std::memcpy (&p, &t.entries[i], sizeof p);
    return p;
}

void PutEntry (TPlaybackTable& t, int i, const TPlayback& p) { std::memcpy (&t.entries[i], &p, sizeof p); }
} // namespace

// Builds the element in the order the reader looks for its parts. Flags are written as 0 or 1, and
// number attributes tell ReadXML how many children to take.
void CTrack::WriteXML (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("Track");
    CArrayItem::WriteXML (*e);
    e->setAttribute ("name", Text (m_name));
    e->setAttribute ("abbr", Text (m_abbr));
    e->setAttribute ("shortName", Text (m_shortName));
    e->setAttribute ("deviceId", m_voices[0].deviceId);
    e->setAttribute ("uniqueId", m_uniqueId);
    e->setAttribute ("trackType", m_trackType);
    // Only the first row of sound ids is saved, as eight 16-bit values.
    int16_t ids[8];
    std::memcpy (ids, m_soundIds[0], sizeof ids);
    SetXmlShortArray (*e, "soundId", ids, 8);
    e->setAttribute ("imageIndex", m_imageIndex);
    e->setAttribute ("color", m_color);
    e->setAttribute ("showPartName", (m_flags & kShowPartName) != 0 ? 1 : 0);

    auto* st = e->createNewChildElement ("Settings");
    st->setAttribute ("nameHOffset", m_nameHOffset);
    st->setAttribute ("nameVOffset", m_nameVOffset);
    st->setAttribute ("abbrHOffset", m_abbrHOffset);
    st->setAttribute ("abbrVOffset", m_abbrVOffset);
    for (const auto& f : kSettingsFlags)
        st->setAttribute (f.name, (m_flags & f.bit) != 0 ? 1 : 0);
    st->setAttribute ("play", (m_flags & kPlay) != 0 ? 1 : 0);
    st->setAttribute ("mute", (m_flags & kMute) != 0 ? 1 : 0);
    st->setAttribute ("solo", (m_flags & kSolo) != 0 ? 1 : 0);
    st->setAttribute ("sourceBus", m_sourceBus);
    st->setAttribute ("groupBus", m_groupBus);
    st->setAttribute ("hideKeySigs", (m_flags & kHideKeySigs) != 0 ? 1 : 0);
    st->setAttribute ("ksEnharmonic", m_ksEnharmonic);
    st->setAttribute ("transposeSteps", m_transposeSteps);
    st->setAttribute ("rangeHigh", m_rangeHigh);
    st->setAttribute ("rangeLow", m_rangeLow);

    auto* sf = e->createNewChildElement ("Staff");
    sf->setAttribute ("clef", m_clef);
    sf->setAttribute ("transposeClef", m_transposeClef);
    sf->setAttribute ("key", m_key);
    sf->setAttribute ("staffSize", m_staffSize);
    sf->setAttribute ("tablatureSize", m_tablatureSize);
    for (const auto& f : kStaffFlags)
        sf->setAttribute (f.name, (m_staffFlags & f.bit) != 0 ? 1 : 0);
    sf->setAttribute ("capo", m_capo);
    sf->setAttribute ("numStrings", m_numStrings);
    // The flag means hidden and the attribute means shown, so the value is inverted here and again
    // on reading.
    sf->setAttribute ("showGuitarFrames", (m_flags & kHideFrames) == 0 ? 1 : 0);
    sf->setAttribute ("lineMap", (int) m_lineMap);
    SetFontAttribute (*sf, "tabFont", m_tabFont);
    // Widened to int because Join takes an int array.
    int tunings[8];
    for (int i = 0; i < 8; ++i)
        tunings[i] = m_tunings[i];
    sf->setAttribute ("tunings", Join (tunings, 8));
    int32_t channels[8];
    std::memcpy (channels, m_channels, sizeof channels);
    sf->setAttribute ("channels", Join (channels, 8));

    auto* voices = e->createNewChildElement ("Voices");
    // The same limits as in ReadXML, so the number written always matches the voices that follow
    // and at least one is saved.
    const int numVoices = std::clamp<int> (m_numVoices, 1, 8);
    voices->setAttribute ("number", numVoices);
    for (int i = 0; i < numVoices; ++i)
    {
        const TTrackVoice& v = m_voices[i];
        auto* c = voices->createNewChildElement ("Voice");
        c->setAttribute ("deviceId", v.deviceId);
        c->setAttribute ("port", v.port);
        c->setAttribute ("libraryIndex", v.libraryIndex);
        c->setAttribute ("channel", v.channel);
        c->setAttribute ("volume", v.volume);
        c->setAttribute ("pitch", v.pitch);
        // A centred pan is left out, and ReadXML then leaves the voice's pan as it is.
        if (v.pan != 64)
            c->setAttribute ("pan", v.pan);
        // always written: a left-out 0 would read back as -1 (not sent), so a reverb turned
        // down to 0 would come back at the instrument's own reverb
        c->setAttribute ("reverb", v.reverb);
        c->setAttribute ("chorus", v.chorus);
        c->setAttribute ("expression", v.expression);
        c->setAttribute ("modulation", v.modulation);
        c->setAttribute ("patchId", v.patchId);
        c->setAttribute ("voiceSoloMute", v.voiceSoloMute);
        // Stem direction and name live in arrays of the track, not in TTrackVoice, but are saved
        // with the voice of the same index.
        c->setAttribute ("stemDirection", m_stemDirs[i]);
        c->setAttribute ("name", Text (m_voiceNames[i]));
    }

    // Other track types save no drum map; ReadXML makes the same test on the type.
    if (m_trackType == CTrack::kPercussion)
    {
        auto* drums = e->createNewChildElement ("DrumParts");
        drums->setAttribute ("number", kNumDrumParts);
        for (const auto& d : m_drumParts)
        {
            auto* c = drums->createNewChildElement ("Part");
            c->setAttribute ("staffPos", d.staffPos);
            c->setAttribute ("head", d.head);
            c->setAttribute ("pitch", d.pitch);
            c->setAttribute ("voice", d.voice);
            c->setAttribute ("channel", d.channel);
        }
    }

    // Built apart from the tree and attached only if a record remains, so a track without
    // articulation changes gets no empty element. The unique_ptr owns it until release hands it to
    // the parent.
    auto arts = std::make_unique<juce::XmlElement> ("Articulations");
    int numArts = 0;
    for (int entry = 0; entry < 42; ++entry)
    {
        if (entry >= 36 && entry < 40)
            continue;
        TPlayback p = GetEntry (m_articulations, entry);
        // Set on the copy, since ReadXML files a record by its index attribute and not by its name
        // or position.
        p.index = (uint8_t) entry;
        if (! HasFieldsBesideIndex (p))
            continue;
        auto* c = arts->createNewChildElement ("Playback");
        c->setAttribute ("name", ArticulationName (entry));
        p.WriteXML (*c);
        // A record that ends up with no more than two attributes is taken out again and not
        // counted.
        if (c->getNumAttributes() <= 2)
            arts->removeChildElement (c, true);
        else
            ++numArts;
    }
    if (numArts > 0)
    {
        arts->setAttribute ("number", numArts);
        e->addChildElement (arts.release());
    }

    auto* exprs = e->createNewChildElement ("Expressions");
    int numExprs = 0;
    for (int i = 0; i < 16; ++i)
    {
        const juce::String name = Text (m_expressionNames[i]);
        // Expressions whose name starts with "custom" are not saved, so the indexes written can
        // have gaps; number counts the records and not the highest index.
        if (name.startsWith ("custom"))
            continue;
        TPlayback p = GetEntry (m_expressions, i);
        p.index = (uint8_t) i;
        // Unlike articulations, an expression is written even if its record is empty, because its
        // name and font are saved here too.
        auto* c = exprs->createNewChildElement ("Playback");
        c->setAttribute ("index", i);
        c->setAttribute ("name", name);
        SetFontAttribute (*c, "font", m_expressionFonts[i]);
        p.WriteXML (*c);
        ++numExprs;
    }
    exprs->setAttribute ("number", numExprs);

    auto* dyn = e->createNewChildElement ("Dynamics");
    int32_t dynamics[16];
    // Copied into a local array of 32-bit values for Join, as is done for the channels above.
    std::memcpy (dynamics, m_dynamics, sizeof dynamics);
    dyn->setAttribute ("values", Join (dynamics, 16));
    dyn->setAttribute ("volumeController", m_volumeController);
}

// Applies the element over the current state. With bPreset the track keeps its array item data,
// unique id and play, mute and solo flags; a score opened for preview only also keeps its device
// ids at this level and its engine slot. Child elements that are absent leave their part of the
// track alone.
void CTrack::ReadXML (const juce::XmlElement& e, bool bPreset)
{
    const bool preview = m_pScore != nullptr && m_pScore->m_bPreviewOnly;
    if (! bPreset)
        CArrayItem::ReadXML (e);
    // The three names have no fallback: a missing attribute empties the field.
    StringCopyStr (m_name, e.getStringAttribute ("name"), 64);
    StringCopyStr (m_abbr, e.getStringAttribute ("abbr"), 64);
    StringCopyStr (m_shortName, e.getStringAttribute ("shortName"), 64);
    if (! bPreset && ! preview)
    {
        const int d = e.getIntAttribute ("deviceId", 0);
        m_uniqueId = e.getIntAttribute ("uniqueId", m_uniqueId);
        // every voice takes the device; a track that has an engine bus plays a General MIDI
        // player (0 or 1) through it
        SetDeviceId (d);
        for (auto& v : m_voices)
        {
            // The larger range is tested first, since 3000 and up would also pass the second test.
            // Device 3005 gives instrument 5, and 2007 gives instrument 7.
            if (d >= 3000)
                v.instrumentId = d - 3000;
            else if (d >= 2000)
                v.instrumentId = d - 2000;
        }
    }
    // 0-2 staves, 3 percussion, 4 tablature; staff arrays are indexed by it
    m_trackType = GetXmlIntInRange (e, "trackType", m_trackType, 0, 4);
    // Where staffType is present, it alone tells the number of staves, and the values of trackType
    // that now mean two or three staves stood for percussion and tablature. A trackType of
    // kThreeStaves with staffType 0 therefore becomes tablature. ReadOld makes the same shift for
    // the binary format.
    if (e.hasAttribute ("staffType"))
    {
        const int st = e.getIntAttribute ("staffType");
        if (st == 2)
            m_trackType = CTrack::kThreeStaves;
        else if (st == 1)
            m_trackType = CTrack::kTwoStaves;
        else if (m_trackType == CTrack::kThreeStaves)
            m_trackType = CTrack::kTablature;
        else if (m_trackType == CTrack::kTwoStaves)
            m_trackType = CTrack::kPercussion;
    }
    m_imageIndex = e.getIntAttribute ("imageIndex", m_imageIndex);
    m_color = e.getIntAttribute ("color", m_color);
    int16_t ids[8];
    GetXmlShortArray (e, "soundId", ids, 8);
    std::memcpy (m_soundIds[0], ids, sizeof ids);
    // Absent means off here, whereas the flags under Settings fall back to their present state.
    SetBit (m_flags, kShowPartName, e.getBoolAttribute ("showPartName", false));
    if (! preview)
        m_engineSlot = m_number;

    if (const auto* st = e.getChildByName ("Settings"))
    {
        // offsets on the page: bounded as the page is
        m_nameHOffset = GetXmlIntInRange (*st, "nameHOffset", m_nameHOffset, -kMaxPageUnits, kMaxPageUnits);
        m_nameVOffset = GetXmlIntInRange (*st, "nameVOffset", m_nameVOffset, -kMaxPageUnits, kMaxPageUnits);
        m_abbrHOffset = GetXmlIntInRange (*st, "abbrHOffset", m_abbrHOffset, -kMaxPageUnits, kMaxPageUnits);
        m_abbrVOffset = GetXmlIntInRange (*st, "abbrVOffset", m_abbrVOffset, -kMaxPageUnits, kMaxPageUnits);
        // Passing the present bit as the default keeps a flag whose attribute is missing.
        for (const auto& f : kSettingsFlags)
            SetBit (m_flags, f.bit, st->getBoolAttribute (f.name, (m_flags & f.bit) != 0));
        // Loading a preset must not start, mute or solo the track it is applied to.
        if (! bPreset)
        {
            SetBit (m_flags, kPlay, st->getBoolAttribute ("play", (m_flags & kPlay) != 0));
            SetBit (m_flags, kMute, st->getBoolAttribute ("mute", (m_flags & kMute) != 0));
            SetBit (m_flags, kSolo, st->getBoolAttribute ("solo", (m_flags & kSolo) != 0));
        }
        m_sourceBus = st->getIntAttribute ("sourceBus", m_sourceBus);
        m_groupBus = st->getIntAttribute ("groupBus", m_groupBus);
        // A track is never armed for recording by loading; WriteXML does not save this flag
        // either.
        SetBit (m_flags, kRecord, false);
        SetBit (m_flags, kHideKeySigs, st->getBoolAttribute ("hideKeySigs", (m_flags & kHideKeySigs) != 0));
        m_ksEnharmonic = (uint8_t) st->getIntAttribute ("ksEnharmonic", m_ksEnharmonic);
        // transposeInterval is another name for the same value and wins if both are present.
        m_transposeSteps = st->hasAttribute ("transposeInterval") ? st->getIntAttribute ("transposeInterval")
                                                                 : st->getIntAttribute ("transposeSteps", m_transposeSteps);
        m_rangeHigh = st->getIntAttribute ("rangeHigh", m_rangeHigh);
        m_rangeLow = st->getIntAttribute ("rangeLow", m_rangeLow);
        // labels of older documents were placed from another origin
        if (gReadVersion <= 1295)
        {
            // A stored offset of 0 across and 0 down becomes 25 and -75, the same shift as in
            // ReadOld.
            m_nameHOffset += 25;
            m_abbrHOffset += 25;
            m_nameVOffset -= 75;
            m_abbrVOffset -= 75;
        }
    }

    if (const auto* sf = e.getChildByName ("Staff"))
    {
        m_clef = (uint8_t) sf->getIntAttribute ("clef", m_clef);
        m_transposeClef = (uint8_t) sf->getIntAttribute ("transposeClef", m_transposeClef);
        m_key = (int8_t) sf->getIntAttribute ("key", m_key);
        m_staffSize = (uint8_t) sf->getIntAttribute ("staffSize", m_staffSize);
        m_tablatureSize = sf->getIntAttribute ("tablatureSize", m_tablatureSize);
        for (const auto& f : kStaffFlags)
            SetBit (m_staffFlags, f.bit, sf->getBoolAttribute (f.name, (m_staffFlags & f.bit) != 0));
        m_capo = (uint8_t) sf->getIntAttribute ("capo", m_capo);
        m_numStrings = (uint8_t) sf->getIntAttribute ("numStrings", m_numStrings);
        // Tested for presence because the inverted value has no simple default; without the
        // attribute the flag stays as it is.
        if (sf->hasAttribute ("showGuitarFrames"))
            SetBit (m_flags, kHideFrames, ! sf->getBoolAttribute ("showGuitarFrames"));
        m_lineMap = (uint16_t) sf->getIntAttribute ("lineMap", m_lineMap);
        // A missing attribute switches this off and does not keep the present value.
        m_aTonal = sf->getBoolAttribute ("aTonal", false) ? 1 : 0;
        GetFontAttribute (*sf, "tabFont", m_tabFont);
        int tunings[8];
        // Split fills missing parts with 0, so without the attribute all eight tunings become 0.
        Split (sf->getStringAttribute ("tunings"), tunings, 8);
        for (int i = 0; i < 8; ++i)
            m_tunings[i] = (uint8_t) tunings[i];
        // Guarded because Split would otherwise replace the present channels by zeros.
        if (sf->hasAttribute ("channels"))
        {
            int32_t channels[8];
            Split (sf->getStringAttribute ("channels"), channels, 8);
            std::memcpy (m_channels, channels, sizeof channels);
        }
    }

    if (const auto* voices = e.getChildByName ("Voices"))
    {
        // Without a number, eight voices are assumed. Extra Voice elements are ignored, and if
        // there are fewer, the remaining voices keep what they had.
        m_numVoices = (uint8_t) std::clamp (voices->getIntAttribute ("number", 8), 1, 8);
        int i = 0;
        for (const auto* c : voices->getChildIterator())
        {
            if (i >= m_numVoices)
                break;
            TTrackVoice& v = m_voices[i];
            // Replaces the device set from the track's own attribute, and does so for presets too;
            // ReadPatch therefore sets its device after this method has run.
            v.deviceId = c->getIntAttribute ("deviceId", 0);
            v.port = c->getIntAttribute ("port", v.port);
            v.libraryIndex = c->getIntAttribute ("libraryIndex", v.libraryIndex);
            v.channel = (uint8_t) c->getIntAttribute ("channel", v.channel);
            v.volume = (int8_t) c->getIntAttribute ("volume", v.volume);
            // A channel that is out of range after the cast to a byte falls back to 0: a stored -1
            // becomes 255 and then 0.
            if (v.channel > 15)
                v.channel = 0;
            // transpose is another name for pitch and is preferred when present.
            v.pitch = (int8_t) (c->hasAttribute ("transpose") ? c->getIntAttribute ("transpose")
                                                              : c->getIntAttribute ("pitch", v.pitch));
            v.pan = (int8_t) c->getIntAttribute ("pan", v.pan);
            v.reverb = (int8_t) c->getIntAttribute ("reverb", v.reverb);
            v.chorus = (int8_t) c->getIntAttribute ("chorus", v.chorus);
            v.expression = (int8_t) c->getIntAttribute ("expression", v.expression);
            v.modulation = (int8_t) c->getIntAttribute ("modulation", v.modulation);
            v.patchId = c->getIntAttribute ("patchId", v.patchId);
            v.voiceSoloMute = (uint8_t) c->getIntAttribute ("voiceSoloMute", v.voiceSoloMute);
            m_stemDirs[i] = c->getIntAttribute ("stemDirection", m_stemDirs[i]);
            StringCopyStr (m_voiceNames[i], c->getStringAttribute ("name"), 64);
            // Only negative indexes are corrected here; those above 1000 are treated as 0 when the
            // library is looked up.
            if (v.libraryIndex < 0)
                v.libraryIndex = 0;
            ++i;
        }
    }

    if (m_trackType == CTrack::kPercussion)
        if (const auto* drums = e.getChildByName ("DrumParts"))
        {
            // Limited to the size of the table. A missing number reads as 0, so no part is taken.
            const int n = std::min (drums->getIntAttribute ("number", 0), (int) kNumDrumParts);
            int i = 0;
            for (const auto* c : drums->getChildIterator())
            {
                if (i >= n)
                    break;
                TDrumPart& d = m_drumParts[i++];
                d.staffPos = (int16_t) c->getIntAttribute ("staffPos", d.staffPos);
                d.head = (int16_t) c->getIntAttribute ("head", d.head);
                d.pitch = (int16_t) c->getIntAttribute ("pitch", d.pitch);
                d.voice = (int16_t) c->getIntAttribute ("voice", d.voice);
                d.channel = (int16_t) c->getIntAttribute ("channel", d.channel);
            }
        }

    if (const auto* arts = e.getChildByName ("Articulations"))
    {
        const int n = arts->getIntAttribute ("number", 0);
        int i = 0;
        for (const auto* c : arts->getChildIterator())
        {
            // Counts children and not stored records, so one with a bad index still uses up a
            // place.
            if (i++ >= n)
                break;
            const int index = c->getIntAttribute ("index", -1);
            if (index < 0 || index >= TPlayback::kTableSize)
                continue;
            // Starts from the present entry, so ReadXML of the record works on top of what the
            // table already holds.
            TPlayback p = GetEntry (m_articulations, index);
            p.ReadXML (*c);
            PutEntry (m_articulations, index, p);
        }
        // The older order is recognised by content: entry 15 has attack values and entry 19 has a
        // tremolo of 4. Both are copied before entries are moved.
        TPlayback e15 = GetEntry (m_articulations, 15);
        const TPlayback e19 = GetEntry (m_articulations, 19);
        // documents of the older articulation order
        if ((e15.attackFromValue != 0 || e15.attackToValue != 0) && e19.tremolo == 4)
        {
            // The old entry 15 moves to 23, and slot 15 gets a plain record with a duration of 25
            // in its place.
            PutEntry (m_articulations, 23, e15);
            e15.flags = 2;
            e15.attackFromValue = 0;
            e15.attackToValue = 0;
            e15.durValue = 25;
            PutEntry (m_articulations, 15, e15);
            // Moves entries 16 to 19 up to 19 to 22. It must run downwards: entry 19 is both a
            // source and a target, and going upwards would overwrite it before it was copied to
            // 22.
            for (int k = 22; k >= 19; --k)
                PutEntry (m_articulations, k, GetEntry (m_articulations, k - 3));
            // The contents of 16 to 18 now live in 19 to 21, so the flags and the tremolo are
            // cleared in the old places.
            for (int k = 16; k <= 18; ++k)
            {
                TPlayback p = GetEntry (m_articulations, k);
                p.flags = 0;
                p.tremolo = 0;
                PutEntry (m_articulations, k, p);
            }
        }
    }

    if (const auto* exprs = e.getChildByName ("Expressions"))
    {
        const int n = std::min (exprs->getIntAttribute ("number", 0), 16);
        int i = 0;
        for (const auto* c : exprs->getChildIterator())
        {
            if (i++ >= n)
                break;
            const int index = c->getIntAttribute ("index", -1);
            if (index < 0 || index >= 16)
                continue;
            const juce::String name = c->getStringAttribute ("name");
            // An empty or missing name keeps the one the track already has.
            if (name.isNotEmpty())
                StringCopyStr (m_expressionNames[index], name, 64);
            GetFontAttribute (*c, "font", m_expressionFonts[index]);
            TPlayback p = GetEntry (m_expressions, index);
            p.ReadXML (*c);
            // For these fields 0 means none and a value is stored one higher than it is sent, so
            // negative values are brought to the same none.
            for (int8_t* f : { &p.keySwitch0, &p.keySwitch1, &p.ctrlNum0, &p.ctrlNum1, &p.prgSwitch0, &p.prgSwitch1 })
                if (*f < 0)
                    *f = 0;
            PutEntry (m_expressions, index, p);
        }
        // Entry 4 with no duration gets 99, so a document that left it empty still has a legato.
        TPlayback legato = GetEntry (m_expressions, 4);
        if (legato.durValue == 0)
        {
            legato.flags = 2;
            legato.durValue = 99;
            PutEntry (m_expressions, 4, legato);
        }
        if (GetEntry (m_expressions, 5).durValue == 0)
        {
            // Copies entry 4 as it stands after the step above. If 4 holds a duration of 80 and 5
            // holds none, 5 gets 80 as well; only the index differs.
            TPlayback slur = legato;
            slur.index = 5;
            PutEntry (m_expressions, 5, slur);
        }
    }

    if (const auto* dyn = e.getChildByName ("Dynamics"))
    {
        int32_t values[16];
        // Both spellings of the attribute are accepted, and the lower-case one that WriteXML uses
        // comes first.
        GetXmlIntArray (*dyn, dyn->hasAttribute ("values") ? "values" : "Values", values, 16);
        std::memcpy (m_dynamics, values, sizeof values);
        m_volumeController = dyn->getIntAttribute ("volumeController", m_volumeController);
    }

    // Runs after the type and the staff have been read. A tablature without a size of its own
    // takes that of the staff, so a staff size of 24 gives 24.
    if (m_trackType == CTrack::kTablature && m_tablatureSize == 0)
        m_tablatureSize = m_staffSize;
    SetLength (kLength);
}
