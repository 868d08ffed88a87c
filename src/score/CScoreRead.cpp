// Reading the score document's root element "Score" (the .kstx reader): the sections in
// their fixed order, device remapping and the conversions of older documents.
#include <algorithm>
#include <cstring>
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "app/XmlHelpers.h"
#include "libraries/CSoundMaps.h"
#include "drawing/PictureDecoder.h"
#include "items/CExpression.h"
#include "items/CKeySig.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/CSlur.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CDocumentHost.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/RelinkTies.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
// Limits the library names kept per device; a library index beyond the kept names reads as an
// empty name in RemapDevices.
constexpr int kMaxSavedLibraries = 256;
constexpr int kPageItemScratch = kMaxXmlRecordSize; // the size the item readers are bounded by

// One "Device" of the document and the device of this machine it maps to.
struct TDeviceMapEntry
{
    // The "ID" written in the document, matched against the device id of a track's first voice.
    int oldId = 0;
    // Below 2000 an output index, from 2000 a plugin index plus 2000. From 3000 only the range
    // counts, as RemapDevices builds the final id from the track's instrument id.
    int newId = 0;
    // Names in document order, so a voice's saved libraryIndex is a position in this list.
    juce::StringArray libraries;
};

// "5.82" -> 0x552; text that is no number reads as 0, so does a missing attribute. Both parts
// are bounded before they are combined, so any text gives a version a record can hold.
int ParseVersion (const juce::String& s)
{
    // The low byte holds the minor part as a whole number, not as a fraction: "5.16" gives 5 * 256
    // + 16 = 0x510, while "5.2" gives 0x502 and so counts as older. The bounds keep the result
    // between -32768 and 32767, the range of int16_t.
    const int major = std::clamp (s.upToFirstOccurrenceOf (".", false, false).getIntValue(), -128, 127);
    const int minor = s.containsChar ('.') ? std::clamp (s.fromFirstOccurrenceOf (".", false, false).getIntValue(), 0, 255) : 0;
    return major * 256 + minor;
}

// A missing section counts as 0, which lets ReadXml clamp its record count to 0 without a special
// case.
int CountChildren (const juce::XmlElement* e) { return e != nullptr ? e->getNumChildElements() : 0; }

// The field's present value is the default, so a missing attribute leaves it alone. Defaults must
// therefore be in place before reading.
void ReadFlag (const juce::XmlElement& e, const char* name, bool& field) { field = e.getBoolAttribute (name, field); }
void ReadFlag (const juce::XmlElement& e, const char* name, uint8_t& field)
{
    // The result is stored as 0 or 1, so another nonzero value becomes 1 even when the attribute
    // is missing.
    field = e.getBoolAttribute (name, field != 0) ? 1 : 0;
}
template <typename T>
void ReadInt (const juce::XmlElement& e, const char* name, T& field)
{
    // Keeps the present value when the attribute is missing. Limits are left to the caller, as
    // with the zoom and print percentages.
    field = (T) e.getIntAttribute (name, (int) field);
}

// Calls f(i, child) for the first n children, in order (children beyond n are ignored).
template <typename F>
void ForChildren (const juce::XmlElement* section, int n, F&& f)
{
    // A missing section makes no calls, so callers can pass the result of getChildByName directly.
    if (section == nullptr)
        return;
    int i = 0;
    for (const auto* c : section->getChildIterator())
    {
        if (i >= n)
            break;
        // The index advances for each child passed on, so a callback that returns early skips its
        // child without shifting those that follow.
        f (i++, *c);
    }
}

std::vector<TDeviceMapEntry> ReadDevices (const juce::XmlElement& root)
{
    // Looks up each saved device by name on this machine. A document without devices gives an
    // empty map, and ReadXml then leaves the track ids as they are.
    std::vector<TDeviceMapEntry> map;
    const auto* devices = root.getChildByName ("Devices");
    if (devices == nullptr)
        return map;
    ForChildren (devices, devices->getIntAttribute ("numItems", 0), [&] (int, const juce::XmlElement& d) {
        TDeviceMapEntry entry;
        entry.oldId = d.getIntAttribute ("ID", 0);
        const juce::String name = d.getStringAttribute ("Name");
        int found = -1;
        // The old id tells the kind of device. A plugin saved as 2004 and found here at index 1
        // becomes 2001; a shared one saved as 3004 becomes 3001, which marks it as shared until
        // RemapDevices sets the real id.
        if (entry.oldId >= 2000)
        {
            const int k = DocumentHost().FindInstrumentPlugin (name);
            if (k >= 0)
                found = k + (entry.oldId >= 3000 ? 3000 : 2000);
        }
        else if (name.isEmpty())
            found = 0;
        else
        {
            // an index of the engine's output list, which begins with the two GM Players
            found = DocumentHost().FindMidiOutput (name);
        }
        // Nothing found by name: ids 0 and 1 keep their meaning on every machine, and other
        // devices fall back to the default one.
        if (found < 0)
            found = (entry.oldId == 0 || entry.oldId == 1) ? entry.oldId : DocumentHost().DefaultDevice();
        entry.newId = found;
        for (const auto* lib : d.getChildIterator())
        {
            if (entry.libraries.size() >= kMaxSavedLibraries)
                break;
            entry.libraries.add (lib->getStringAttribute ("name"));
        }
        map.push_back (entry);
    });
    return map;
}

void RemapDevices (CScore& s, const std::vector<TDeviceMapEntry>& map)
{
    // The first voice's device decides for the whole track, and all its voices receive the same
    // new id.
    for (auto& t : s.Tracks())
    {
        const int d = t.m_voices[0].deviceId;
        // The instrument id comes from the node of the track's bus, so the audio graph must exist
        // by now. It is set before the new device id is worked out, since shared ids are built
        // from it. Tracks on ids below 2000 get -1.
        t.SetInstrumentId (d >= 2000 ? DocumentHost().BusSourceNode (t.GetEngineInstrument()) : -1);
        const TDeviceMapEntry* entry = nullptr;
        // If two entries have the same old id, the first one is used.
        for (const auto& m : map)
            if (m.oldId == d)
            {
                entry = &m;
                break;
            }
        // A device the document does not list keeps its id and its library indexes.
        if (entry == nullptr)
            continue;
        // A shared device is named by the track's own instrument, so instrument id 7 gives 3007,
        // the form that ResolveDeviceId takes apart again.
        const int newId = entry->newId < 3000 ? entry->newId : t.m_voices[0].instrumentId + 3000;
        for (auto& v : t.m_voices)
        {
            v.deviceId = newId;
            // Library positions differ between machines, so the index goes through the name: index
            // 2 picks the third saved name, which is then looked up for the new device. An index
            // past the list searches for an empty name, and a negative result becomes library 0.
            const int i = std::clamp<int> (v.libraryIndex, 0, 1000);
            const juce::String name = i < entry->libraries.size() ? entry->libraries[i] : juce::String();
            v.libraryIndex = std::max (0, gSoundMaps.FindLibrary (newId, name));
        }
    }
}

// Marks flagged deleted go; older documents' mark types are renumbered.
CScoreItem* ConvertMarks (CTrkBar& tb, CRawHead* item)
{
    // Deleting a mark can replace the item's record and shifts the marks behind it. The scan
    // therefore takes the returned pointer and starts again from mark 0, until a pass finds none
    // to delete. Callers must go on with the pointer returned at the end.
    bool restart = true;
    while (restart)
    {
        restart = false;
        for (int i = 0; i < item->GetNumMarks(); ++i)
        {
            TMark* m = item->GetMark (i);
            if (m == nullptr)
                break;
            if (m->IsDeleted())
            {
                item = item->DeleteMark (tb, i);
                restart = true;
                break;
            }
        }
    }
    // For documents up to 5.16, type 49 becomes 22, while the old 22 and 23 become 19 and 20 with
    // the flip flag. The else keeps a fresh 22 from being changed again, and a second run over the
    // same marks would turn it into 19.
    if (gReadVersion <= 0x510)
        for (int i = 0; i < item->GetNumMarks(); ++i)
            if (TMark* m = item->GetMark (i))
            {
                if (m->type == 49)
                    m->type = 22;
                else if (m->type == 23 || m->type == 22)
                {
                    m->type = (uint8_t) (m->type == 23 ? 20 : 19);
                    m->SetFlag (TMark::kFlip, true);
                }
            }
    return item;
}

void ConvertItems (CScore& s, const TLayoutContext& lc, int numTracks, int numBars)
{
    // Visits each item of each track bar once, converting old forms and moving out what belongs to
    // the measure or the score. Both the document's counts and the real array sizes limit the
    // loops.
    for (int t = 0; t < numTracks && t < s.GetNumTracks(); ++t)
    {
        CTrack& track = s.Tracks()[t];
        for (int b = 0; b < numBars && b < track.GetNumTrkBars(); ++b)
        {
            CTrkBar& tb = track.m_trkBars[b];
            CScoreItem* item = nullptr;
            // The walk continues from the item pointer, so the conversions below must leave it on
            // a record that is still in place.
            while (tb.GetNextItem (item, 0))
            {
                // Applies to documents up to 5.79, as 0x4F is 79.
                if (gReadVersion <= 0x54F)
                    static_cast<CBarItem*> (item)->RemapChannels (track);
                // Up to version 5.63, a note whose first head has the outgoing glissando flag is
                // unmuted.
                if (gReadVersion <= 0x53F && item->IsNote())
                    if (const CHead* head = static_cast<CRawNote*> (item)->GetHead (0); head != nullptr && head->Has (CHead::kGlissOut))
                        static_cast<CBarItem*> (item)->SetMute (false);
                // The pointer is taken back because removing marks may have moved the record; the
                // old one could be stale.
                if (item->IsNoteOrRest())
                    item = ConvertMarks (tb, static_cast<CRawHead*> (item));
                if (item->IsExpression()
                    && (static_cast<CExpression*> (item)->GetType() == 1 || static_cast<CExpression*> (item)->Has (CExpression::kAllTracks)))
                {
                    // tempo changes and expressions for all tracks belong to the measure
                    if (CBar* bar = s.GetBar (b))
                        bar->AddItem (item);
                    // Deleted from the track bar only after it was added to the measure. The loop
                    // still reads this record and steps on from it, so the bar is packed only when
                    // the walk is over.
                    static_cast<CBarItem*> (item)->Delete (&tb);
                }
                else if (item->IsKeySig() && track.m_aTonal != 0)
                {
                    // Only the lowest bit is set and the other bits of the key signature are kept.
                    // The bar gets its own atonal flag as well.
                    static_cast<CKeySig*> (item)->m_atonal |= 1;
                    tb.m_bAtonal = 1;
                }
                else if (gReadVersion <= 0x50F && item->IsSlur())
                {
                    // these documents kept the slur's stem and head corrections in its offsets
                    static_cast<CSlur*> (item)->FixEndOffsets (PlaceOf (ChainOf (tb), lc), gReadVersion);
                }
                if (item->IsHitPoint())
                {
                    // the record may be built as a plain bar item: take its bytes into a hit point
                    CHitPoint hp;
                    // The length is held between the item header and the full hit point, so a
                    // short record leaves the later fields at their constructed values and a long
                    // one cannot overrun hp. The first 8 bytes are not copied and stay as
                    // constructed.
                    const int len = std::clamp (item->GetLength(), (int) kBarItemHeaderSize, (int) CHitPoint::kLength);
                    std::memcpy (hp.Bytes() + 8, item->Bytes() + 8, (size_t) len - 8);
                    hp.SetLength (CHitPoint::kLength);
                    // The copied bytes may fill the whole title, so its last character is forced
                    // to 0 before the text is read.
                    hp.m_title[sizeof hp.m_title - 1] = 0;
                    // The position is worked out from the measure and clock, replacing whatever
                    // the record held.
                    hp.m_videoPosition = s.GetTimeAt (b, hp.GetClock());
                    // An unnamed hit point is numbered after those already in the score: with two
                    // present it becomes "Hit 3".
                    if (hp.GetText().isEmpty())
                        hp.SetText (TRANS ("Hit") + " " + juce::String (s.GetNumHitPoints() + 1));
                    s.AddHitPoint (hp);
                    static_cast<CBarItem*> (item)->Delete (&tb);
                }
            }
            // All bars of an atonal track are marked, including those without a key signature, and
            // their accidentals are worked out again.
            if (track.m_aTonal != 0)
            {
                tb.m_bAtonal = 1;
                tb.RedoAccidentals();
            }
            // Done after the walk, since packing earlier could move records under the item
            // pointer.
            tb.PackItems();
        }
    }
}
} // namespace

// ---------------------------------------------------------------- settings sections

void CScore::ReadSettingsXml (const juce::XmlElement& root)
{
    // Missing elements and attributes leave the score's present values, so defaults must be set
    // beforehand. gReadVersion must be set too, because the chord settings depend on it.
    const auto* e = root.getChildByName ("Settings");
    if (e == nullptr)
        return;
    ReadFlag (*e, "showMargins", m_bShowMargins);
    ReadFlag (*e, "leftEdge", m_bLeftEdge);
    ReadFlag (*e, "transposed", m_bTransposed);
    ReadFlag (*e, "playRepeats", m_bPlayRepeats);
    ReadInt (*e, "playStyle", m_playStyle);
    ReadFlag (*e, "separations", m_bSeparations);
    ReadFlag (*e, "separationsRight", m_separationsRight);
    ReadFlag (*e, "filledRests", m_bFilledRests);
    ReadFlag (*e, "showRulers", m_bShowRulers);
    ReadFlag (*e, "showGrid", m_bShowGrid);
    ReadFlag (*e, "showVoiceColors", m_bShowVoiceColors);
    ReadFlag (*e, "centerSingleNotes", m_bCenterSingleNotes);
    ReadFlag (*e, "doubleBarAtEnd", m_bDoubleBarAtEnd);
    ReadInt (*e, "multiRestPct", m_multiRestPct);
    ReadInt (*e, "fontType", m_fontType);
    // a font type names one of the three sets
    if (m_fontType < 0 || m_fontType > 2)
        m_fontType = 0;
    ReadInt (*e, "capoPos", m_capoPos);
    ReadInt (*e, "capoTextPos", m_capoTextPos);
    ReadFlag (*e, "rightJustifyTrackNames", m_bRightJustifyTrackNames);
    ReadFlag (*e, "showGroupNames", m_bShowGroupNames);
    ReadFlag (*e, "showGroupAbbr", m_bShowGroupAbbr);
    ReadInt (*e, "zoomPct", m_zoomPct);
    // A zoom of zero or less is unusable as a scale and becomes 100.
    if (m_zoomPct <= 0)
        m_zoomPct = 100;
    ReadInt (*e, "viewType", m_viewType);
    ReadInt (*e, "viewFitType", m_viewFitType);
    ReadInt (*e, "printPct", m_printPct);
    // the print scale divides every layout conversion
    if (m_printPct <= 0)
        m_printPct = 100;
    ReadFlag (*e, "showAsBooklet", m_bShowAsBooklet);
    ReadFlag (*e, "showInvisibles", m_bShowInvisibles);
    ReadFlag (*e, "wingedRepeats", m_bWingedRepeats);
    ReadFlag (*e, "printCueNotes", m_bPrintCueNotes);
    ReadFlag (*e, "loweredAccidentals", m_bLoweredAccidentals);
    ReadFlag (*e, "useAlternateMeterOnParts", m_bUseAlternateMeterOnParts);
    ReadInt (*e, "background", m_background);
    ReadInt (*e, "partBackground", m_partBackground);
    ReadInt (*e, "trackHeight", m_trackHeight);
    GetXmlIntArray (*e, "voiceColors", m_voiceColors, 8);

    if (const auto* p = e->getChildByName ("Printer"))
        TPrintSettings::ReadXml (m_printer, *p);

    if (const auto* c = e->getChildByName ("Chords"))
    {
        ReadFlag (*c, "replaceOmit", m_bReplaceOmit);
        ReadFlag (*c, "bassBelow", m_bBassBelow);
        ReadInt (*c, "belowStyle", m_belowStyle);
        ReadFlag (*c, "largeChords", m_bLargeChords);
        if (e->hasAttribute ("framesOff"))
            m_bShowFrames = ! e->getBoolAttribute ("framesOff");
        ReadFlag (*c, "showFrames", m_bShowFrames);
        ReadFlag (*c, "solidBarre", m_bSolidBarre);
        ReadFlag (*c, "nashville", m_bNashville);
        ReadFlag (*c, "showLegend", m_bShowLegend);
        ReadFlag (*c, "halfDim", m_bHalfDim);
        ReadFlag (*c, "omitMaj7", m_bOmitMaj7);
        ReadFlag (*c, "omitSus4", m_bOmitSus4);
        // Unlike the flags around it, this one is switched off when the attribute is missing.
        m_bGrooveSymbols = c->getBoolAttribute ("grooveSymbols", false);
        // The order fixes the index in the spelling, baseline and scale arrays: "sus" is 3 and
        // "alterations" is 5.
        static const char* const kinds[6] = { "major", "minor", "major7", "sus", "aug", "alterations" };
        for (int k = 0; k < 6; ++k)
            if (const auto* kind = c->getChildByName (kinds[k]))
            {
                ReadInt (*kind, "spelling", m_chordSpelling[k]);
                ReadInt (*kind, "baseline", m_chordBaseline[k]);
                ReadInt (*kind, "scale", m_chordScale[k]);
            }
        if (const auto* par = c->getChildByName ("Parentheses"))
        {
            ReadInt (*par, "alterations", m_chordParentheses[0]);
            ReadInt (*par, "modifiers", m_chordParentheses[1]);
            ReadInt (*par, "major7th", m_chordParentheses[2]);
        }
    }
    // In documents up to 5.15 a baseline of 0 in the first five chord kinds becomes 1 with a scale
    // of 80. The sixth kind, alterations, is left alone.
    if (gReadVersion <= 0x50F)
        for (int k = 0; k < 5; ++k)
            if (m_chordBaseline[k] == 0)
            {
                m_chordBaseline[k] = 1;
                m_chordScale[k] = 80;
            }

    // Dropped first, so a panel from an earlier read does not remain when this document has none.
    // A preview keeps none. The element is copied because the document's tree belongs to the
    // caller.
    m_pToolPanelXml.reset();
    if (! m_bPreviewOnly)
        if (const auto* tp = e->getChildByName ("ToolPanel"))
            m_pToolPanelXml = std::make_unique<juce::XmlElement> (*tp);

    if (const auto* p = e->getChildByName ("Paper"))
    {
        m_paperWidth = GetXmlIntInRange (*p, "width", m_paperWidth, 1200, kMaxPageUnits);
        m_paperHeight = GetXmlIntInRange (*p, "height", m_paperHeight, 1200, kMaxPageUnits);
        // The present margins, written as text in the order left, top, right, bottom, serve as the
        // default, so a missing attribute keeps all four.
        const juce::String current = juce::String (m_marginLeft) + " " + juce::String (m_marginTop) + " "
                                     + juce::String (m_marginRight) + " " + juce::String (m_marginBottom);
        juce::StringArray tokens;
        tokens.addTokens (p->getStringAttribute ("margin", current), ",; \t\r\n", "");
        tokens.removeEmptyStrings();
        int v[4];
        // Values missing from a shorter list become 0: "100 50" gives left 100, top 50, and right
        // and bottom 0. Each number is read in 64 bits and then limited, so a large one is clamped
        // before it is narrowed to int.
        for (int i = 0; i < 4; ++i)
            v[i] = i < tokens.size() ? (int) std::clamp<int64_t> (tokens[i].getLargeIntValue(), 0, kMaxPageUnits) : 0;
        m_marginLeft = v[0];
        m_marginTop = v[1];
        m_marginRight = v[2];
        m_marginBottom = v[3];
        ReadInt (*p, "marginType", m_marginType);
        ReadFlag (*p, "landScape", m_bLandscape);
        ReadInt (*p, "numberSystem", m_numberSystem);
    }

    if (const auto* h = e->getChildByName ("HollywoodLines"))
    {
        ReadInt (*h, "lineWidth", m_hollywoodLineWidth);
        ReadInt (*h, "lineXOffset", m_hollywoodLineXOffset);
        ReadInt (*h, "lineYOffset", m_hollywoodLineYOffset);
        ReadInt (*h, "topGap", m_hollywoodTopGap);
        ReadInt (*h, "bottomGap", m_hollywoodBottomGap);
        // A width of 0 becomes 12, but only when the document has this element.
        if (m_hollywoodLineWidth == 0)
            m_hollywoodLineWidth = 12;
    }

    // These readers take their own child elements of "Settings". The fonts must be loaded here
    // because ReadTitlePageXml later writes into the selected set.
    ReadTimeCodeXml (*e);
    ReadLayoutXml (*e);
    ReadFontsXml (*e);
}

void CScore::ReadTimeCodeXml (const juce::XmlElement& settings)
{
    const auto* tc = settings.getChildByName ("TimeCode");
    if (tc == nullptr)
        return;
    // Each value falls back to the score's present one, so a partial element changes only what it
    // names.
    ReadInt (*tc, "pos", m_timeCodePos);
    ReadFlag (*tc, "atEnd", m_bTimeCodeAtEnd);
    ReadInt (*tc, "type", m_timeCodeType);
    ReadFlag (*tc, "hideFirst", m_bTimeCodeHideFirst);
    ReadFlag (*tc, "drawGrid", m_bTimeCodeDrawGrid);
    ReadFlag (*tc, "drawTempo", m_bTimeCodeDrawTempo);
    ReadFlag (*tc, "centerText", m_bTimeCodeCenterText);
    ReadInt (*tc, "frames", m_timeCodeFrames);
    ReadInt (*tc, "start", m_timeCodeStart);
    ReadInt (*tc, "videoAtTime", m_videoAtTime);
    ReadInt (*tc, "videoFromTime", m_videoFromTime);
}

void CScore::ReadLayoutXml (const juce::XmlElement& settings)
{
    const auto* l = settings.getChildByName ("Layout");
    // XML names are case-sensitive, so both spellings are tried, the capitalized one first.
    if (l == nullptr)
        l = settings.getChildByName ("layout");
    if (l == nullptr)
        return;
    ReadFlag (*l, "multiRests", m_bMultiRests);
    ReadFlag (*l, "showMRRange", m_bShowMRRange);
    ReadFlag (*l, "showMRBelow", m_bShowMRBelow);
    ReadInt (*l, "minMulti", m_minMulti);
    ReadInt (*l, "maxMulti", m_maxMulti);
    ReadFlag (*l, "barsPerSystem", m_barsPerSystem);
    ReadFlag (*l, "barsEvenly", m_barsEvenly);
    // One attribute sets both limits, and the minimum is read afterwards so that it can lower its
    // own side. A maximum of 6 alone gives 6 and 6; with a minimum of 4 it gives 4 and 6. Swapping
    // the two reads would lose the saved minimum.
    if (l->hasAttribute ("maxBarsPerSystem"))
        m_minBarsPerSystem = m_maxBarsPerSystem = (int16_t) l->getIntAttribute ("maxBarsPerSystem");
    ReadInt (*l, "minBarsPerSystem", m_minBarsPerSystem);
    ReadFlag (*l, "systemsPerPage", m_systemsPerPage);
    ReadInt (*l, "minSystemsPerPage", m_minSystemsPerPage);
    ReadInt (*l, "maxSystemsPerPage", m_maxSystemsPerPage);
}

void CScore::ReadFontsXml (const juce::XmlElement& settings)
{
    // The order matches the indexes of m_fontSets, which m_fontType selects from 0 to 2.
    static const char* const names[3] = { "Fonts", "GrooveFonts", "BravuraFonts" };
    for (int i = 0; i < 3; ++i)
        if (const auto* f = settings.getChildByName (names[i]))
            TScoreFontSet::ReadXml (m_fontSets[i], *f);
    if (const auto* m = settings.getChildByName ("FontMap"))
        ReadFontMap (m_fontMap, *m);
}

void CScore::ReadTitlePageXml (const juce::XmlElement& root)
{
    // Reads the title items, headers and footers, then copies their fonts into the selected font
    // set. It must run after ReadSettingsXml, which sets m_fontType and loads the sets; in the
    // other order the loaded sets would overwrite these fonts.
    if (const auto* tp = root.getChildByName ("TitlePage"))
    {
        static const char* const names[4] = { "Title", "Instructions", "Composer", "Copyright" };
        for (int k = 0; k < 4; ++k)
            if (const auto* e = tp->getChildByName (names[k]))
                TTitleItem::ReadXml (m_titleItems[k], *e);
        int headers = 0, footers = 0;
        for (const auto* c : tp->getChildIterator())
        {
            // The first two headers and the first two footers are used, counted separately so they
            // may be mixed in any order; further ones are ignored.
            if (c->hasTagName ("Header") && headers < 2)
                THeaderItem::ReadXml (m_headers[headers++], *c);
            else if (c->hasTagName ("Footer") && footers < 2)
                THeaderItem::ReadXml (m_footers[footers++], *c);
        }
    }
    TScoreFontSet& set = m_fontSets[std::clamp<int> (m_fontType, 0, 2)];
    // Four fonts for each of the four items lie in a row, so font 1 of the composer, item 2, goes
    // to kTitle + 9. This runs without a "TitlePage" element too, which keeps the set in step with
    // the items.
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < 4; ++n)
            set.fonts[TScoreFontSet::kTitle + 4 * k + n] = m_titleItems[k].fonts[n];
    for (int i = 0; i < 2; ++i)
    {
        set.fonts[TScoreFontSet::kHeader + i] = m_headers[i].font;
        set.fonts[TScoreFontSet::kFooter + i] = m_footers[i].font;
    }
}

// ---------------------------------------------------------------- structure sections

void CScore::ReadTracksXml (const juce::XmlElement& root, int numTracks)
{
    // Resizes the array and resets all tracks before reading any. A track count above the number
    // of saved elements therefore leaves the extra tracks at their defaults.
    const auto* section = root.getChildByName ("Tracks");
    numTracks = std::max (0, numTracks);
    Tracks().Resize (numTracks);
    for (int i = 0; i < numTracks; ++i)
        Tracks()[i].Reset (this);
    ForChildren (section, numTracks, [&] (int i, const juce::XmlElement& c) { Tracks()[i].ReadXML (c, false); });
}

void CScore::ReadPagesXml (const juce::XmlElement& root, int numPages)
{
    const auto* section = root.getChildByName ("Pages");
    numPages = std::max (0, numPages);
    Pages().Resize (numPages);
    // The reset links each page to this score before its element is read.
    for (int i = 0; i < numPages; ++i)
        Pages()[i].Reset (this);
    ForChildren (section, numPages, [&] (int i, const juce::XmlElement& c) { Pages()[i].ReadXML (c); });
}

void CScore::ReadSystemsXml (const juce::XmlElement& root, int numLines, int numTracks)
{
    const auto* section = root.getChildByName ("Systems");
    numLines = std::max (0, numLines);
    Lines().Resize (numLines);
    // Each system is reset with the track count, so its per-track data is set up before ReadXML
    // fills it.
    for (int i = 0; i < numLines; ++i)
        Lines()[i].Reset (this, numTracks);
    ForChildren (section, numLines, [&] (int i, const juce::XmlElement& c) { Lines()[i].ReadXML (c); });
}

void CScore::ReadMeasuresXml (const juce::XmlElement& root, int numBars)
{
    const auto* section = root.getChildByName ("Measures");
    numBars = std::max (0, numBars);
    Bars().Resize (numBars);
    // All measures are reset first, then filled in document order.
    for (int i = 0; i < numBars; ++i)
        Bars()[i].Reset (this);
    ForChildren (section, numBars, [&] (int i, const juce::XmlElement& c) { Bars()[i].ReadXML (c); });
    // a multi-measure rest ends with the score; its saved system length is a measure count
    for (int i = 0; i < numBars; ++i)
    {
        CBar& bar = Bars()[i];
        // The limit is the number of measures from this one to the end: in a score of 10, the
        // measure at index 7 can cover at most 3.
        bar.m_multiBarAmount = (int16_t) std::clamp<int> (bar.m_multiBarAmount, 0, numBars - i);
        bar.m_numMBLineBars = (int16_t) std::clamp<int> (bar.m_numMBLineBars, 0, numBars);
    }
}

void CScore::ReadTrackDataXml (const juce::XmlElement& root, int numTracks, int numBars)
{
    const auto* section = root.getChildByName ("TrackData");
    numBars = std::max (0, numBars);
    // Elements are gathered by track first, because tracks without one still need their bars set
    // up. Their entry stays null and ForChildren then reads nothing.
    std::vector<const juce::XmlElement*> trackElements ((size_t) std::max (0, numTracks), nullptr);
    ForChildren (section, numTracks, [&] (int t, const juce::XmlElement& c) { trackElements[(size_t) t] = &c; });
    // The tracks must already exist, so ReadTracksXml has to run before this.
    for (int t = 0; t < numTracks && t < GetNumTracks(); ++t)
    {
        CTrack& track = Tracks()[t];
        track.SetNumBars (numBars);
        for (int b = 0; b < numBars; ++b)
        {
            CTrkBar& tb = track.m_trkBars[b];
            // Each bar gets an empty item list, its track and its number before reading, so bars
            // without an element are valid too.
            tb.InitItems (this);
            tb.m_track = t;
            tb.m_number = (int16_t) b;
        }
        ForChildren (trackElements[(size_t) t], numBars, [&] (int b, const juce::XmlElement& c) {
            track.m_trkBars[b].ReadXML (c);
            // Set again after ReadXML, so that the position in the document decides the track and
            // number whatever the element contained.
            track.m_trkBars[b].m_track = t;
            track.m_trkBars[b].m_number = (int16_t) b;
        });
    }
}

// ---------------------------------------------------------------- the whole document

int CScore::ReadXml (const juce::XmlElement& root, CArtist* measuring, TLayoutModes modes)
{
    // Rebuilds the score in a fixed order: version, settings, structure, page items, audio graph
    // and devices, then conversion, ties and layout. Later steps rely on earlier ones. A preview
    // leaves out the audio graph, video, pictures, device remapping and lyric snapping. The result
    // is 0 in all cases.
    const bool preview = m_bPreviewOnly;
    m_version = (int16_t) ParseVersion (root.getStringAttribute ("version"));
    // The readers and converters below test this global, so it is set before any section is read.
    gReadVersion = m_version;
    m_minVersion = (int16_t) ParseVersion (root.getStringAttribute ("minVersion"));
    m_extractPath = root.getStringAttribute ("extractPath");
    m_extractNames = root.getStringAttribute ("extractNames");
    m_release = (int16_t) root.getIntAttribute ("release", m_release);
    gReadRelease = m_release;
    // Track counts are kept (missing tracks read as defaults); the other counts cannot exceed
    // the records the document holds.
    const int numTracks = std::clamp (root.getIntAttribute ("numTracks", 0), 0, kMaxTracks);
    // The stated count cannot exceed the elements present: numPages 500 with 12 page elements
    // gives 12, and a missing section gives 0.
    const int numPages = std::clamp (root.getIntAttribute ("numPages", 0), 0, CountChildren (root.getChildByName ("Pages")));
    const int numLines = std::clamp (root.getIntAttribute ("numLines", 0), 0, CountChildren (root.getChildByName ("Systems")));
    const int numBars = std::clamp (root.getIntAttribute ("numBars", 0), 0, CountChildren (root.getChildByName ("Measures")));

    if (! preview)
    {
        // The score's graph is created and selected before the tracks are read; the stored mixer,
        // if there is one, is loaded into the same slot later.
        m_audioGraphSlot = DocumentHost().CreateScoreGraph();
        DocumentHost().SelectScoreGraph (m_audioGraphSlot);
    }
    ReadSettingsXml (root);
    if (const auto* eng = root.getChildByName ("Engraver"))
    {
        m_engraver.ReadXml (*eng);
        // In documents up to 5.4 a tie offset of 0 is replaced by 20, each direction on its own.
        if (gReadVersion <= 0x504)
        {
            if (m_engraver.tieXOffset == 0)
                m_engraver.tieXOffset = 20;
            if (m_engraver.tieYOffset == 0)
                m_engraver.tieYOffset = 20;
        }
    }
    // Must follow the settings, since it copies the title fonts into the font set chosen there.
    ReadTitlePageXml (root);

    ReadTracksXml (root, numTracks);
    ReadPagesXml (root, numPages);
    // systems check their measure range against the measures, so these come first
    ReadMeasuresXml (root, numBars);
    ReadSystemsXml (root, numLines, numTracks);
    // Needs the tracks and the measure count from above, as it sizes each track's bars.
    ReadTrackDataXml (root, numTracks, numBars);

    // page items
    *m_pPageItems = CPageItemArray();
    if (const auto* items = root.getChildByName ("PageItems"))
    {
        // One buffer serves all page items. It is zeroed before each, so no bytes of the last item
        // show in fields the next one does not set.
        std::vector<uint8_t> scratch ((size_t) kPageItemScratch);
        ForChildren (items, items->getIntAttribute ("numItems", 0), [&] (int, const juce::XmlElement& c) {
            const int status = c.getIntAttribute ("status", 0);
            if (status == EOB_OBJ)
                return;
            const int length = CScoreItem::SizeForStatus (status, 0);
            // only item classes fit a page-item record
            if (! IsBarItemStatus (status) || length < kBarItemHeaderSize || length > kPageItemScratch)
                return;
            std::fill (scratch.begin(), scratch.end(), (uint8_t) 0);
            new (scratch.data()) CBarItem();
            // ConstructItem builds the class that belongs to the status in the buffer. The length
            // is set before reading, then calculated and checked again, because the contents just
            // read can change it.
            CScoreItem* rec = ConstructItem (status, scratch.data());
            rec->SetLength (length);
            rec->ReadXML (c);
            const int len = rec->CalcLength();
            if (len < kBarItemHeaderSize || len > kPageItemScratch)
                return;
            rec->SetLength (len);
            // Appended: inserting each at the front would flip the order (and the drawing order of
            // overlapping items) on every save and open.
            m_pPageItems->InsertItem (m_pPageItems->GetCount(), rec);
        });
    }
    if (const auto* in = root.getChildByName ("InstrumentName"))
        TInstrumentNameItem::ReadXml (m_instrumentName, *in);
    ReadActiveParts (root);

    // Only read here. The map is applied after the audio graph is in place, because remapping asks
    // for the tracks' bus nodes.
    const auto deviceMap = ReadDevices (root);

    if (! preview)
    {
        if (const auto* video = root.getChildByName ("Video"))
        {
            const juce::String path = video->getStringAttribute ("path");
            if (path.isNotEmpty())
                DocumentHost().LoadVideo (path);
            DocumentHost().SetVideoVolume (video->getIntAttribute ("volume", 0));
        }
        m_images.clear();
        // A running total for all pictures. One that would pass the limit is emptied but keeps its
        // entry and id, and smaller ones after it may still fit. Data that is not valid base64
        // gets no entry at all.
        int64_t pixels = 0;
        if (const auto* images = root.getChildByName ("Images"))
            ForChildren (images, images->getIntAttribute ("numItems", 0), [&] (int, const juce::XmlElement& c) {
                TScoreImage img;
                img.uniqueId = (int16_t) c.getIntAttribute ("uniqueId", 0);
                juce::MemoryBlock bytes;
                if (! DecodeCountedBase64 (c.getStringAttribute ("data"), bytes))
                    return;
                // stored as PNG, though other files may hold JPEG or GIF; a damaged or
                // unknown picture, or one past what the score's pictures may take together,
                // stays an empty image
                img.image = DecodePicture (bytes.getData(), bytes.getSize());
                if (pixels + PicturePixels (img.image) > kMaxScorePicturePixels)
                    img.image = {};
                pixels += PicturePixels (img.image);
                m_images.push_back (img);
            });
    }

    // Read before ConvertItems adds hit points found in the bars, so the default names given there
    // continue from this count.
    if (const auto* hits = root.getChildByName ("HitPoints"))
        ForChildren (hits, hits->getIntAttribute ("numItems", 0), [&] (int, const juce::XmlElement& c) {
            CHitPoint hp;
            hp.ReadXML (c);
            // The fixed length is restored after reading, as hit points all have the same record
            // size.
            hp.SetLength (CHitPoint::kLength);
            AddHitPoint (hp);
        });
    if (const auto* groups = root.getChildByName ("GroupNames"))
        ForChildren (groups, groups->getIntAttribute ("numItems", 0), [&] (int, const juce::XmlElement& c) {
            TGroupName g;
            g.topTrack = c.getIntAttribute ("topTrack", 0);
            g.bottomTrack = c.getIntAttribute ("bottomTrack", 0);
            g.nameHOffset = GetXmlIntInRange (c, "nameHOffset", 0, -kMaxPageUnits, kMaxPageUnits);
            g.nameVOffset = GetXmlIntInRange (c, "nameVOffset", 0, -kMaxPageUnits, kMaxPageUnits);
            g.abbrHOffset = GetXmlIntInRange (c, "abbrHOffset", 0, -kMaxPageUnits, kMaxPageUnits);
            g.abbrVOffset = GetXmlIntInRange (c, "abbrVOffset", 0, -kMaxPageUnits, kMaxPageUnits);
            g.name = c.getStringAttribute ("name");
            g.abbr = c.getStringAttribute ("abbr");
            m_groupNames.push_back (g);
        });
    if (const auto* sets = root.getChildByName ("TrackSets"))
    {
        // Counts skipped sets as well, so a default name shows the position in the document: the
        // third set is "Track Set 3" even if the second was empty.
        int i = 0;
        for (const auto* c : sets->getChildIterator())
        {
            ++i;
            const int count = std::min (c->getIntAttribute ("count", 0), TTrackSet::kMaxIds);
            if (count <= 0)
                continue;
            TTrackSet set;
            set.name = c->hasAttribute ("name") ? c->getStringAttribute ("name") : "Track Set " + juce::String (i);
            std::vector<int32_t> ids ((size_t) count);
            GetXmlIntArray (*c, "trackIDs", ids.data(), count);
            for (int id : ids)
                set.trackIds.add (id);
            m_trackSets.push_back (set);
        }
    }

    m_numTracks = numTracks;
    // The old data is released before Init sets the scroll line up again for the new track count.
    m_scrollLine.FreeData();
    m_scrollLine.Init (this, 0, 0, numTracks);
    m_scrollPage.Init (this, 0, 0, 1);
    if (const auto* ns = root.getChildByName ("NoteSpacing"))
        ReadNoteSpacing (m_noteSpacing, *ns);

    if (! preview)
    {
        // A stored mixer graph rebuilds the score's graph; a document without one (or with the
        // empty element older files carry) keeps the fresh graph, a new bus per track.
        const auto* engine = root.getChildByName ("AudioEngine");
        // The tests run from left to right, so loading is tried only with stored nodes and a valid
        // slot. If loading fails, the else branch builds the fresh graph as well.
        if (engine != nullptr && engine->getChildByName ("NODES") != nullptr && m_audioGraphSlot != -1
            && DocumentHost().LoadScoreGraph (m_audioGraphSlot, *engine))
        {
            // Tracks the document kept no bus for get one.
            for (auto& t : Tracks())
                if (t.GetEngineInstrument() == nullptr)
                    t.CreateEngineBus();
        }
        else
        {
            InitAudioEngine (false);
        }
        // Devices 0 and 1 are set again through SetDeviceId once the graph is ready, and before
        // the remapping reads the ids.
        for (auto& t : Tracks())
            if (t.m_voices[0].deviceId == 0 || t.m_voices[0].deviceId == 1)
                t.SetDeviceId (t.m_voices[0].deviceId);
    }
    // Follows the graph setup, because each track's instrument id is taken from its bus.
    if (! preview && ! deviceMap.empty())
        RemapDevices (*this, deviceMap);

    // Numbers and actual clocks are settled before ConvertItems, which works with measure
    // positions and times.
    Renumber (true);
    for (auto& bar : Bars())
        bar.CalcActualClocks();
    ConvertItems (*this, LayoutContextOf (this, measuring, modes), numTracks, numBars);
    // before the layout moves notes by their tie bits
    RelinkTies (*this);
    // Lays out the score after the conversions, which may have removed, moved or changed items.
    Recalc (LayoutContextOf (this, measuring, modes));
    // ConvertItems has by now moved tempo changes into the measures, so the map is built from
    // their final place.
    BuildTempoMap();

    // If no track draws measure numbers, the first one is given the flag, so that the score shows
    // them somewhere. A document that sets it on any track is left as it is.
    bool anyNumbers = false;
    for (const auto& t : Tracks())
        anyNumbers = anyNumbers || (t.m_staffFlags & CTrack::kDrawBarNumbers) != 0;
    if (! anyNumbers && GetNumTracks() > 0)
        Tracks()[0].m_staffFlags |= CTrack::kDrawBarNumbers;
    // Comes after Recalc, so lyrics are matched to notes that already have their final layout.
    if (! preview)
        SnapLyricsToNotes (LayoutContextOf (this, measuring, modes));
    return 0;
}
