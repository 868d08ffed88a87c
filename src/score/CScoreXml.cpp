// Writing the score document's root element "Score".
#include "app/AppGlobals.h"
#include <algorithm>
#include "app/TPreferences.h"
#include "app/TXmlAppender.h"
#include "app/XmlHelpers.h"
#include "libraries/CSoundMaps.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CDocumentHost.h"
#include "items/CGraphicImage.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CTrkBarXmlDeferral.h"

int16_t gReadVersion = 0;
int16_t gReadRelease = 0;

namespace
{
// The high byte is the major number and the low byte the minor, without padding: 0x0105 gives
// "1.5" and 0x010A gives "1.10", so the text can't be compared as a decimal number.
juce::String VersionText (int v) { return juce::String ((v >> 8) & 0xff) + "." + juce::String (v & 0xff); }

// Flags go out as 1 or 0, so the file holds digits rather than the words true and false.
void SetFlag (juce::XmlElement& e, const char* name, bool b) { e.setAttribute (name, b ? 1 : 0); }

// Fills the Settings element from the score's fields, with sub-elements for printer, chords,
// layout, time code, paper and fonts. The score can't be const here because the tool panel step
// stores a layout back into it.
void WriteSettings (CScore& s, juce::XmlElement& root)
{
    auto* e = root.createNewChildElement ("Settings");
    SetFlag (*e, "showMargins", s.m_bShowMargins);
    SetFlag (*e, "leftEdge", s.m_bLeftEdge);
    SetFlag (*e, "transposed", s.m_bTransposed);
    SetFlag (*e, "playRepeats", s.m_bPlayRepeats);
    e->setAttribute ("playStyle", s.m_playStyle);
    SetFlag (*e, "separations", s.m_bSeparations);
    SetFlag (*e, "separationsRight", s.m_separationsRight);
    SetFlag (*e, "filledRests", s.m_bFilledRests);
    SetFlag (*e, "showRulers", s.m_bShowRulers);
    SetFlag (*e, "showGrid", s.m_bShowGrid);
    SetFlag (*e, "showVoiceColors", s.m_bShowVoiceColors);
    SetFlag (*e, "centerSingleNotes", s.m_bCenterSingleNotes);
    SetFlag (*e, "doubleBarAtEnd", s.m_bDoubleBarAtEnd);
    e->setAttribute ("multiRestPct", s.m_multiRestPct);
    e->setAttribute ("fontType", s.m_fontType);
    e->setAttribute ("capoPos", s.m_capoPos);
    e->setAttribute ("capoTextPos", s.m_capoTextPos);
    SetFlag (*e, "rightJustifyTrackNames", s.m_bRightJustifyTrackNames);
    SetFlag (*e, "showGroupNames", s.m_bShowGroupNames);
    SetFlag (*e, "showGroupAbbr", s.m_bShowGroupAbbr);
    e->setAttribute ("zoomPct", s.m_zoomPct);
    e->setAttribute ("viewType", s.m_viewType);
    e->setAttribute ("viewFitType", s.m_viewFitType);
    e->setAttribute ("printPct", s.m_printPct);
    SetFlag (*e, "showAsBooklet", s.m_bShowAsBooklet);
    SetFlag (*e, "showInvisibles", s.m_bShowInvisibles);
    SetFlag (*e, "wingedRepeats", s.m_bWingedRepeats);
    SetFlag (*e, "printCueNotes", s.m_bPrintCueNotes);
    // Written just when on, unlike the flags above, so a missing attribute has to be read as off.
    // The same goes for the alternate meter flag.
    if (s.m_bLoweredAccidentals)
        SetFlag (*e, "loweredAccidentals", true);
    if (s.m_bUseAlternateMeterOnParts)
        SetFlag (*e, "useAlternateMeterOnParts", true);
    e->setAttribute ("background", s.m_background);
    e->setAttribute ("partBackground", s.m_partBackground);
    e->setAttribute ("trackHeight", s.m_trackHeight);
    // Eight values are read, so the array must hold at least that many.
    SetXmlIntArray (*e, "voiceColors", s.m_voiceColors, 8);

    TPrintSettings::WriteXml (s.m_printer, *e->createNewChildElement ("Printer"));

    auto* chords = e->createNewChildElement ("Chords");
    SetFlag (*chords, "replaceOmit", s.m_bReplaceOmit);
    SetFlag (*chords, "bassBelow", s.m_bBassBelow);
    chords->setAttribute ("belowStyle", s.m_belowStyle);
    SetFlag (*chords, "largeChords", s.m_bLargeChords);
    SetFlag (*chords, "showFrames", s.m_bShowFrames);
    SetFlag (*chords, "solidBarre", s.m_bSolidBarre);
    SetFlag (*chords, "nashville", s.m_bNashville);
    SetFlag (*chords, "showLegend", s.m_bShowLegend);
    SetFlag (*chords, "halfDim", s.m_bHalfDim);
    SetFlag (*chords, "omitMaj7", s.m_bOmitMaj7);
    SetFlag (*chords, "omitSus4", s.m_bOmitSus4);
    SetFlag (*chords, "grooveSymbols", s.m_bGrooveSymbols);
    // The position in this list is the index into the three chord style arrays, so kinds[2] names
    // the spelling, baseline and scale stored at 2. Reordering the names would attach the values
    // to the wrong kind.
    static const char* const kinds[6] = { "major", "minor", "major7", "sus", "aug", "alterations" };
    for (int k = 0; k < 6; ++k)
    {
        auto* c = chords->createNewChildElement (kinds[k]);
        c->setAttribute ("spelling", s.m_chordSpelling[k]);
        c->setAttribute ("baseline", s.m_chordBaseline[k]);
        c->setAttribute ("scale", s.m_chordScale[k]);
    }
    // Here the meaning lies in the index: 0 for alterations, 1 for modifiers, 2 for the major
    // seventh.
    auto* par = chords->createNewChildElement ("Parentheses");
    par->setAttribute ("alterations", s.m_chordParentheses[0]);
    par->setAttribute ("modifiers", s.m_chordParentheses[1]);
    par->setAttribute ("major7th", s.m_chordParentheses[2]);

    auto* layout = e->createNewChildElement ("Layout");
    SetFlag (*layout, "multiRests", s.m_bMultiRests);
    SetFlag (*layout, "showMRRange", s.m_bShowMRRange);
    SetFlag (*layout, "showMRBelow", s.m_bShowMRBelow);
    layout->setAttribute ("minMulti", s.m_minMulti);
    layout->setAttribute ("maxMulti", s.m_maxMulti);
    // The field is a number, but goes out as a flag saying that it isn't zero; the actual bounds
    // follow in their own attributes.
    SetFlag (*layout, "barsPerSystem", s.m_barsPerSystem != 0);
    SetFlag (*layout, "barsEvenly", s.m_barsEvenly != 0);
    // the minimum rides along: older readers take both bounds from "maxBarsPerSystem"
    layout->setAttribute ("minBarsPerSystem", s.m_minBarsPerSystem);
    layout->setAttribute ("maxBarsPerSystem", s.m_maxBarsPerSystem);
    SetFlag (*layout, "systemsPerPage", s.m_systemsPerPage != 0);
    layout->setAttribute ("minSystemsPerPage", s.m_minSystemsPerPage);
    layout->setAttribute ("maxSystemsPerPage", s.m_maxSystemsPerPage);

    auto* tc = e->createNewChildElement ("TimeCode");
    tc->setAttribute ("pos", s.m_timeCodePos);
    SetFlag (*tc, "atEnd", s.m_bTimeCodeAtEnd);
    tc->setAttribute ("type", s.m_timeCodeType);
    SetFlag (*tc, "hideFirst", s.m_bTimeCodeHideFirst);
    SetFlag (*tc, "drawGrid", s.m_bTimeCodeDrawGrid);
    SetFlag (*tc, "drawTempo", s.m_bTimeCodeDrawTempo);
    SetFlag (*tc, "centerText", s.m_bTimeCodeCenterText);
    tc->setAttribute ("frames", s.m_timeCodeFrames);
    tc->setAttribute ("start", s.m_timeCodeStart);
    tc->setAttribute ("videoAtTime", s.m_videoAtTime);
    tc->setAttribute ("videoFromTime", s.m_videoFromTime);

    if (DocumentHost().PalettesWithScore())
    {
        // the tool panel's layout; without a tool panel the layout the score holds is kept
        auto* tp = e->createNewChildElement ("ToolPanel");
        // The host gets the first try at filling the element. If it reports false, the layout held
        // by the score is copied in, provided there is one.
        if (! DocumentHost().SavePaletteLayout (*tp) && s.m_pToolPanelXml != nullptr)
        {
            // a copy takes the attributes in one pass (one by one, each would search the others)
            *tp = *s.m_pToolPanelXml;
            // Assigning one XmlElement to another copies the tag name too, so the name is set
            // again in case the held element had a different one.
            tp->setTagName ("ToolPanel");
        }
        // What was just written becomes the held layout, so a later save without a tool panel
        // repeats it. The copy is separate from the tree being written, so the two can go their
        // own ways.
        s.m_pToolPanelXml = std::make_unique<juce::XmlElement> (*tp);
    }

    auto* paper = e->createNewChildElement ("Paper");
    paper->setAttribute ("width", s.m_paperWidth);
    paper->setAttribute ("height", s.m_paperHeight);
    // Left, top, right and bottom share one attribute, separated by spaces, as in "50 40 50 60".
    // The order is all that tells them apart.
    paper->setAttribute ("margin", juce::String (s.m_marginLeft) + " " + juce::String (s.m_marginTop) + " "
                                       + juce::String (s.m_marginRight) + " " + juce::String (s.m_marginBottom));
    paper->setAttribute ("marginType", s.m_marginType);
    SetFlag (*paper, "landScape", s.m_bLandscape);
    paper->setAttribute ("numberSystem", s.m_numberSystem);

    auto* hl = e->createNewChildElement ("HollywoodLines");
    hl->setAttribute ("lineWidth", s.m_hollywoodLineWidth);
    hl->setAttribute ("lineXOffset", s.m_hollywoodLineXOffset);
    hl->setAttribute ("lineYOffset", s.m_hollywoodLineYOffset);
    hl->setAttribute ("topGap", s.m_hollywoodTopGap);
    hl->setAttribute ("bottomGap", s.m_hollywoodBottomGap);

    // Order matters: each name goes with the font set at the same index.
    static const char* const setNames[3] = { "Fonts", "GrooveFonts", "BravuraFonts" };
    for (int i = 0; i < 3; ++i)
        TScoreFontSet::WriteXml (s.m_fontSets[i], *e->createNewChildElement (setNames[i]));
    WriteFontMap (s.m_fontMap, *e->createNewChildElement ("FontMap"));
}

void WriteTitlePage (const CScore& s, juce::XmlElement& root)
{
    auto* tp = root.createNewChildElement ("TitlePage");
    // The four title items have a fixed name by index. Headers and footers can be any number and
    // repeat one tag, so their order in the file is the order of the list.
    static const char* const names[4] = { "Title", "Instructions", "Composer", "Copyright" };
    for (int k = 0; k < 4; ++k)
        TTitleItem::WriteXml (s.m_titleItems[k], *tp->createNewChildElement (names[k]));
    for (const auto& h : s.m_headers)
        THeaderItem::WriteXml (h, *tp->createNewChildElement ("Header"));
    for (const auto& f : s.m_footers)
        THeaderItem::WriteXml (f, *tp->createNewChildElement ("Footer"));
}

// Writes the score from the large parts down: tracks, pages, systems, measures, then each track's
// own measure contents.
void WriteStructure (CScore& s, juce::XmlElement& root)
{
    auto* tracks = root.createNewChildElement ("Tracks");
    for (const auto& t : s.Tracks())
        t.WriteXML (*tracks);
    TXmlAppender pages (*root.createNewChildElement ("Pages"));
    // In scroll mode the single scroll page stands in for the page list and writes straight into
    // the container. WriteXml reports one page and one line in that case, which matches.
    if (s.m_bScrollMode)
        s.m_scrollPage.WriteXML (pages.Parent());
    else
        for (const auto& p : s.Pages())
            pages.Write ([&p] (juce::XmlElement& e) { p.WriteXML (e); });
    TXmlAppender systems (*root.createNewChildElement ("Systems"));
    if (s.m_bScrollMode)
        s.m_scrollLine.WriteXML (systems.Parent());
    else
        for (const auto& l : s.Lines())
            systems.Write ([&l] (juce::XmlElement& e) { l.WriteXML (e); });
    TXmlAppender measures (*root.createNewChildElement ("Measures"));
    for (const auto& b : s.Bars())
        measures.Write ([&b] (juce::XmlElement& e) { b.WriteXML (e); });
    auto* data = root.createNewChildElement ("TrackData");
    // Fetched once for the whole walk. With a deferral in force, a track bar is handed over
    // together with its track element instead of being written here; otherwise it is written at
    // once.
    CTrkBarXmlDeferral* deferral = CTrkBarXmlDeferral::Current();
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        auto* te = data->createNewChildElement ("Track");
        te->setAttribute ("number", t);
        TXmlAppender bars (*te);
        for (const auto& tb : s.Tracks()[t].m_trkBars)
            if (deferral != nullptr)
                deferral->Defer (*te, tb);
            else
                bars.Write ([&tb] (juce::XmlElement& e) { tb.WriteXMLTo (e); });
    }
}

void WritePageItems (CScore& s, juce::XmlElement& root)
{
    if (s.GetNumPageItems() == 0)
        return;
    auto* e = root.createNewChildElement ("PageItems");
    // A placeholder, as skipped items leave the true number open until the end. With 5 items, one
    // deleted and one without an XML name, 3 replaces it.
    e->setAttribute ("numItems", 0);
    int written = 0;
    for (int i = 0; i < s.GetNumPageItems(); ++i)
    {
        const CScoreItem* item = s.GetPageItem (i);
        if (item == nullptr || item->IsDeleted())
            continue;
        // The name becomes the tag, and an empty string can't be one.
        const juce::String name = item->GetXMLName();
        if (name.isEmpty())
            continue;
        item->WriteXML (*e->createNewChildElement (name));
        ++written;
    }
    e->setAttribute ("numItems", written);
}

void WriteDevices (CScore& s, juce::XmlElement& root)
{
    // Device ids are gathered from the first voice of each track, each id once and in order of
    // first use: tracks on 3, 1 and 3 give 3 and 1, with numItems 2.
    juce::Array<int> ids;
    for (const auto& t : s.Tracks())
        ids.addIfNotAlreadyThere (t.m_voices[0].deviceId);
    auto* e = root.createNewChildElement ("Devices");
    e->setAttribute ("numItems", ids.size());
    for (int id : ids)
    {
        auto* d = e->createNewChildElement ("Device");
        d->setAttribute ("Name", DocumentHost().DeviceName (id, false));
        d->setAttribute ("ID", id);
        const int n = gSoundMaps.CountLibraries (id);
        for (int i = 0; i < n; ++i)
            d->createNewChildElement ("Library")->setAttribute ("name", gSoundMaps.GetLibraryName (id, i));
    }
}

// The four lists are independent of each other; a list that is empty leaves no element at all.
void WriteLists (CScore& s, juce::XmlElement& root)
{
    if (! s.m_images.empty())
    {
        auto* e = root.createNewChildElement ("Images");
        int written = 0;
        for (const auto& img : s.m_images)
        {
            // Images that nothing refers to are dropped from the file, though they stay in
            // m_images. IsImageUsed scans the score anew for each image.
            if (! s.IsImageUsed (img.uniqueId))
                continue;
            juce::MemoryOutputStream png;
            // An invalid image leaves the stream empty but still gets its element, so its id
            // survives.
            if (img.image.isValid())
                juce::PNGImageFormat().writeImageToStream (img.image, png);
            auto* c = e->createNewChildElement ("Image");
            c->setAttribute ("uniqueId", img.uniqueId);
            // This is JUCE's own text form: the byte count, a dot, then characters from its own
            // alphabet. Standard base64 decoders can't read it; MemoryBlock::fromBase64Encoding
            // can.
            c->setAttribute ("data", png.getMemoryBlock().toBase64Encoding());
            ++written;
        }
        e->setAttribute ("numItems", written);
    }
    if (s.GetNumHitPoints() > 0)
    {
        auto* e = root.createNewChildElement ("HitPoints");
        e->setAttribute ("numItems", s.GetNumHitPoints());
        for (const auto& hp : s.m_hitPoints)
        {
            // The entry is const in this loop, so a copy does the writing and the score's own hit
            // point stays untouched.
            CHitPoint copy (hp);
            copy.WriteXML (*e->createNewChildElement ("Hit"));
        }
    }
    if (! s.m_groupNames.empty())
    {
        auto* e = root.createNewChildElement ("GroupNames");
        e->setAttribute ("numItems", (int) s.m_groupNames.size());
        for (const auto& g : s.m_groupNames)
        {
            auto* c = e->createNewChildElement ("GroupName");
            c->setAttribute ("topTrack", g.topTrack);
            c->setAttribute ("bottomTrack", g.bottomTrack);
            // Offsets of zero are left out, so a reader must take a missing one as 0.
            if (g.nameHOffset != 0)
                c->setAttribute ("nameHOffset", g.nameHOffset);
            if (g.nameVOffset != 0)
                c->setAttribute ("nameVOffset", g.nameVOffset);
            if (g.abbrHOffset != 0)
                c->setAttribute ("abbrHOffset", g.abbrHOffset);
            if (g.abbrVOffset != 0)
                c->setAttribute ("abbrVOffset", g.abbrVOffset);
            c->setAttribute ("name", g.name);
            c->setAttribute ("abbr", g.abbr);
        }
    }
    if (! s.m_trackSets.empty())
    {
        auto* e = root.createNewChildElement ("TrackSets");
        for (const auto& set : s.m_trackSets)
        {
            // The cap applies to both the count and the ids, so the two agree: a set longer than
            // kMaxIds is cut to its first kMaxIds ids. Sets without ids are left out.
            const int n = std::min (set.trackIds.size(), TTrackSet::kMaxIds);
            if (n == 0)
                continue;
            auto* c = e->createNewChildElement ("Set");
            c->setAttribute ("name", set.name);
            c->setAttribute ("count", n);
            SetXmlIntArray (*c, "trackIDs", set.trackIds.begin(), n);
        }
    }
}
} // namespace

void CScore::WriteXml (juce::XmlElement& root)
{
    // Saving stamps the score itself with the running program's numbers, so these fields no longer
    // show what they held before.
    m_version = gProgramVersion;
    m_minVersion = gMinFileVersion;
    m_release = gReleaseNumber;
    root.setAttribute ("version", VersionText (m_version));
    root.setAttribute ("minVersion", VersionText (m_minVersion));
    root.setAttribute ("release", m_release);
    root.setAttribute ("fileType", m_fileType);
    root.setAttribute ("numTracks", GetNumTracks());
    root.setAttribute ("numPages", m_bScrollMode ? 1 : Pages().size());
    root.setAttribute ("numLines", m_bScrollMode ? 1 : Lines().size());
    root.setAttribute ("numBars", GetNumBars());
    if (m_extractPath.isNotEmpty())
        root.setAttribute ("extractPath", m_extractPath);
    if (m_extractNames.isNotEmpty())
        root.setAttribute ("extractNames", m_extractNames);

    WriteSettings (*this, root);
    m_engraver.WriteXml (*root.createNewChildElement ("Engraver"));
    WriteTitlePage (*this, root);
    WriteStructure (*this, root);
    WritePageItems (*this, root);
    TInstrumentNameItem::WriteXml (m_instrumentName, *root.createNewChildElement ("InstrumentName"));
    WriteActiveParts (root);
    WriteDevices (*this, root);
    // The video belongs to the host, not to the score; without a path no element is written.
    const juce::String videoPath = DocumentHost().VideoPath();
    if (videoPath.isNotEmpty())
    {
        auto* video = root.createNewChildElement ("Video");
        video->setAttribute ("path", videoPath);
        video->setAttribute ("volume", DocumentHost().VideoVolume());
    }
    WriteLists (*this, root);
    WriteNoteSpacing (m_noteSpacing, *root.createNewChildElement ("NoteSpacing"));
    auto* engine = root.createNewChildElement ("AudioEngine");
    DocumentHost().SaveScoreGraph (m_audioGraphSlot, *engine, *this);
}

bool CScore::IsImageUsed (int uniqueId) const
{
    // The cast is there to reach the track and page item accessors from a const method; the scan
    // itself changes nothing.
    auto* self = const_cast<CScore*> (this);
    for (auto& track : self->Tracks())
        for (auto& tb : track.m_trkBars)
            for (CScoreItem* it = nullptr; tb.GetNextItem (it, GRAPHICIMAGE_OBJ);)
                if (static_cast<const CGraphicImage*> (it)->m_uniqueID == uniqueId)
                    return true;
    // page items count even when deleted: undo may bring them back
    for (int i = 0; i < self->GetNumPageItems(); ++i)
        if (CScoreItem* it = self->GetPageItem (i))
            if (it->IsGraphicImage() && static_cast<const CGraphicImage*> (it)->m_uniqueID == uniqueId)
                return true;
    return false;
}

const TScoreImage* CScore::GetImage (int uniqueId) const
{
    // Gives the first image with this id, or null. The pointer goes straight into m_images, so it
    // holds just as long as that entry isn't moved or removed.
    for (const TScoreImage& img : m_images)
        if (img.uniqueId == uniqueId)
            return &img;
    return nullptr;
}
