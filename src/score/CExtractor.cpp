/*
 * Builds a part score from chosen tracks of a main score, lays it out and then applies the layout
 * changes recorded for the part. ExtractPart drives the steps: it maps the part record's entries
 * to main tracks, creates the score, copies tracks, systems and measures, formats, and places
 * endings and jumpers once the systems are known. The helpers share m_pPartScore, m_pMainScore,
 * m_trackMap and the global unison state, so they work only within a running extraction and in its
 * order. The new score passes to the main score only at the very end.
 */
#include "score/CExtractor.h"
#include <algorithm>
#include <memory>
#include <vector>
#include "app/TEngraverSettings.h"
#include "drawing/MeasureGraphics.h"
#include "items/CBarNumber.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CItemAltered.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CLineBreak.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TVoiceRange.h"
#include "score/TRecordChain.h"
#include "score/TLayoutContext.h"

CExtractor gExtractor;
// The unison type in force while a divisi track is thinned. CopyTrackBars sets it from expressions
// and KeepHead reads it for the notes that follow, in later measures too. 0 means no unison;
// CopyMeasures clears it before each track.
int gUnisonCount = 0;

namespace
{
constexpr int kMaxAttached = 1204;

// The lowest alteration id (1-15) no other item of the same status in the buffer uses; 0 when
// all are taken.
template <typename Walk>
void AssignAlterIds (Walk walk)
{
    // Two walks over the same items: the first collects the ids already given, the second fills
    // the gaps. If a status has 1 and 3 in use, its next two items get 2 and 4. Handing out ids in
    // a single walk could give an id that a later item already has.
    std::vector<std::pair<int, int>> used; // (status, id)
    walk ([&] (CBarItem* bi) {
        if (bi->GetAlterId() != 0)
            used.emplace_back (bi->GetStatus(), bi->GetAlterId());
    });
    walk ([&] (CBarItem* bi) {
        if (bi->GetAlterId() != 0)
            return;
        // When the 15 ids of a status are used up, the item keeps id 0.
        for (int id = 1; id <= 15; ++id)
            if (std::find (used.begin(), used.end(), std::make_pair (bi->GetStatus(), id)) == used.end())
            {
                bi->SetAlterId (id);
                used.emplace_back (bi->GetStatus(), id);
                return;
            }
    });
}

// The items hanging on a note (slurs, bends, hairpins, tuplets, beams), at most kMaxAttached.
std::vector<CBarItem*> AttachedItems (CTrkBar* tb, CRawNote* note)
{
    // The pointers are gathered into a list of their own because the caller goes on to delete
    // heads or the whole note, after which the links could no longer be followed from it.
    std::vector<CBarItem*> out;
    for (int mode = 0; mode <= 9 && (int) out.size() < kMaxAttached; ++mode)
        for (CBarItem* linked : tb->GetLinkedItems (note, mode))
            if ((int) out.size() < kMaxAttached)
                out.push_back (linked);
    return out;
}

// Copies the display options that a part shares with its main score. Some are only a start value:
// ExtractPart sets the font type again from the part record, and FinishPart turns m_bTransposed
// on. Page format and print size are not copied here.
void CopyScoreSettings (const CScore& m, CScore& s)
{
    s.m_bFilledRests = m.m_bFilledRests;
    s.m_bRightJustifyTrackNames = m.m_bRightJustifyTrackNames;
    s.m_bWingedRepeats = m.m_bWingedRepeats;
    s.m_bShowVoiceColors = m.m_bShowVoiceColors;
    s.m_bDoubleBarAtEnd = m.m_bDoubleBarAtEnd;
    s.m_bCenterSingleNotes = m.m_bCenterSingleNotes;
    s.m_bPrintCueNotes = m.m_bPrintCueNotes;
    s.m_capoPos = m.m_capoPos;
    s.m_capoTextPos = m.m_capoTextPos;
    s.m_numberSystem = m.m_numberSystem;
    s.m_bShowFrames = m.m_bShowFrames;
    s.m_bBassBelow = m.m_bBassBelow;
    s.m_bReplaceOmit = m.m_bReplaceOmit;
    s.m_bLargeChords = m.m_bLargeChords;
    s.m_bSolidBarre = m.m_bSolidBarre;
    s.m_bNashville = m.m_bNashville;
    s.m_bHalfDim = m.m_bHalfDim;
    s.m_bOmitMaj7 = m.m_bOmitMaj7;
    s.m_bOmitSus4 = m.m_bOmitSus4;
    s.m_bGrooveSymbols = m.m_bGrooveSymbols;
    s.m_bLoweredAccidentals = m.m_bLoweredAccidentals;
    std::copy (std::begin (m.m_chordSpelling), std::end (m.m_chordSpelling), std::begin (s.m_chordSpelling));
    std::copy (std::begin (m.m_chordBaseline), std::end (m.m_chordBaseline), std::begin (s.m_chordBaseline));
    std::copy (std::begin (m.m_chordScale), std::end (m.m_chordScale), std::begin (s.m_chordScale));
    std::copy (std::begin (m.m_chordParentheses), std::end (m.m_chordParentheses), std::begin (s.m_chordParentheses));
    s.m_belowStyle = m.m_belowStyle;
    s.m_multiRestPct = m.m_multiRestPct;
    s.m_viewType = m.m_viewType;
    s.m_viewFitType = m.m_viewFitType;
    s.m_fontType = m.m_fontType;
    std::copy (std::begin (m.m_voiceColors), std::end (m.m_voiceColors), std::begin (s.m_voiceColors));
    s.m_bTransposed = m.m_bTransposed;
}

void SetBit (uint16_t& flags, uint16_t bit, bool on) { flags = (uint16_t) (on ? (flags | bit) : (flags & ~bit)); }

// Every plain item of a buffer keeps its main-score layout and turns its curves the way the
// part recorded them, measured in at (the buffer's track bar; a measure's own items have none).
// Runs before the records apply: an item after its record would otherwise take the altered
// layout as its main one.
template <typename Buffer>
void KeepMainLayout (Buffer& items, const TItemPlace& at)
{
    // The alteration records sit in the same buffer as the items they change, so they are passed
    // over. Only items attached to a bar are cast and have their direction synchronised.
    for (CScoreItem* it = nullptr; items.GetNextItem (it, 0);)
        if (it->GetStatus() != PARTALTER_OBJ)
        {
            it->ApplyPartAlter (nullptr);
            if (it->IsBarAttached())
                static_cast<CBarItem*> (it)->SyncDirection (at);
        }
}

// The item is null when FirstLinked found no partner, for instance because the item was thinned
// out of the part. The record then has no effect, and the caller deletes it all the same.
void ApplyItemAlter (CScoreItem* item, const CItemAltered* alt)
{
    if (item != nullptr)
        item->ApplyPartAlter (alt);
}

// The first item of a status in a measure's or track bar's buffer linked like the alteration.
template <typename Buffer>
CScoreItem* FirstLinked (Buffer& items, int status, const CItemAltered* alt)
{
    // The first match in buffer order wins. This relies on the alteration ids given to the main
    // score's items before they were copied, which tell apart several items of one status.
    for (CScoreItem* it = nullptr; items.GetNextItem (it, status);)
        if (static_cast<CBarItem*> (it)->IsSameVoiceAndAlter (alt))
            return it;
    return nullptr;
}

void ApplyStyle (CBarNumber& n, const TBarNumberStyle& style)
{
    n.m_font = style.font;
    n.m_type = (uint8_t) style.type;
    // An interval of 0 or less becomes 1, so the spacing between numbers stays positive.
    n.m_interval = (int16_t) std::max (1, style.interval);
    n.m_hOffset = (int16_t) style.hOffset;
    n.m_vOffset = (int16_t) style.vOffset;
    // Changes the enclosure bit alone; the number's other flags stay as they were copied.
    n.m_flags2 = (uint8_t) (style.showEnclosure ? (n.m_flags2 | CBarNumber::kShowEnclosure) : (n.m_flags2 & ~CBarNumber::kShowEnclosure));
}
} // namespace

// ---- naming

void CExtractor::NameTracks (const juce::String& partName, const char (*trackNames)[64], int numTracks,
                             juce::StringArray& out)
{
    out.clearQuick();
    // One empty entry per track comes first, so the caller can read a name for each track even
    // where the part name yields none.
    for (int i = 0; i < numTracks; ++i)
        out.add ({});
    // The fields are 64 bytes and may be full without a terminating zero, hence the bounded
    // length. An entry of its own beats the name derived from the part name.
    auto entry = [&] (int k) {
        return trackNames != nullptr ? juce::String::fromUTF8 (trackNames[k], (int) strnlen (trackNames[k], 64))
                                     : juce::String();
    };
    // Splits the part name over the tracks. "Flute 1&2" gives "Flute 1" at the separator, then
    // loses its last character and goes on as "Flute " plus "2", so the second track is "Flute 2".
    // A line break or backslash starts an empty segment instead: "Oboe" and "Horn" on two lines
    // name two tracks independently.
    juce::String segment;
    int k = 0;
    for (auto p = partName.getCharPointer(); ! p.isEmpty() && k < numTracks; ++p)
    {
        const juce::juce_wchar c = *p;
        if (c == '\n' || c == '&' || c == ',' || c == '\\')
        {
            segment = segment.trimEnd();
            out.set (k, entry (k).isNotEmpty() ? entry (k) : segment);
            if (c == '&' || c == ',')
                segment = segment.dropLastCharacters (1);
            else
                segment.clear();
            ++k;
        }
        else
            segment += juce::String::charToString (c);
    }
    // The last segment has no separator after it and serves the remaining tracks too: with three
    // tracks "Flute 1&2" also names the third one "Flute 2".
    if (segment.isNotEmpty())
        for (; k < numTracks; ++k)
            out.set (k, entry (k).isNotEmpty() ? entry (k) : segment);
}

// ---- the whole extraction

bool CExtractor::ExtractPart (const TLayoutContext& given, int part)
{
    TMeasuring measuring (given.artist);
    // A part score may be passed in; the extraction still reads from the main score behind it.
    CScore* main = given.score != nullptr ? given.score->MainOrSelf() : nullptr;
    m_formatSystemsCalls = 0;
    if (main == nullptr)
        return false;
    m_pPart = main->GetPart (part);
    if (m_pPart == nullptr)
        return false;
    // A record without a size of its own (0) prints at 100 percent.
    m_printPct = m_pPart->m_scoreSize != 0 ? m_pPart->m_scoreSize : 100;
    m_leftEdge = m_pPart->m_leftEdge != 0;
    m_multiRests = m_pPart->m_multiRests != 0;
    m_minMulti = m_pPart->m_minMulti;
    m_maxMulti = m_pPart->m_maxMulti;
    m_pMainScore = main;
    m_numTracks = 0;
    m_voiceMode = 0;

    // Entries whose track is gone would read as "the cursor's track" (-1): they are skipped.
    for (int n = 0; n < std::min (m_pPart->m_numTracks, TPartInfo::kMaxTracks); ++n)
    {
        const TPartTrack& e = m_pPart->m_tracks[n];
        const int mainTrack = main->FindMainTrackIndex (e.trackId);
        if (mainTrack < 0)
            continue;
        // The map is packed: entries skipped above leave no hole. If the second of three entries
        // has no track, part track 1 comes from the third entry, so a part track number must not
        // be used as an index into the record's entries.
        TExtractTrack& t = m_trackMap[m_numTracks];
        t.mainTrack = (int16_t) mainTrack;
        t.divisi = (int16_t) (e.divisiType != 0);
        t.splitVoices = (int16_t) std::clamp (e.splitVoices, 0, 8);
        t.showClefs = (int16_t) (m_pPart->m_showClefs & 0xffff);
        // A voice mapped to -1 is dropped, one mapped to 0 stays. With splitVoices 0 the eight
        // voices stay; with splitVoices 3 only index 2 does.
        for (int v = 0; v < 8; ++v)
            t.voiceMap[v] = (int16_t) (t.splitVoices == 0 || v == t.splitVoices - 1 ? 0 : -1);
        // 8 stands for keeping the eight voices, 1 for a single picked one. CopyMeasures sets this
        // again for each track, so the value left by the last entry does not matter there.
        m_voiceMode = t.splitVoices == 0 ? 8 : 1;
        ++m_numTracks;
    }
    if (m_numTracks == 0)
        return false; // nothing of the main score left to build from

    // The checks that can reject the record come before this call, so a wrong part number or a
    // record without a living track leaves the existing part scores alone.
    main->DestroyPartScores();
    // Owned locally until the extraction has succeeded. An early return frees the score, and the
    // main score does not get to hold a half-built part.
    auto owned = std::make_unique<CScore> (main->m_defaults);
    CScore* s = owned.get();
    main->CopyFontSetsTo (s);
    CopyScoreSettings (*main, *s);
    s->m_paperWidth = main->m_paperWidth;
    s->m_paperHeight = main->m_paperHeight;
    s->m_pMainScore = main;
    s->m_audioGraphSlot = main->m_audioGraphSlot;

    s->SetFontType (m_pPart->m_fontType, given.artist);
    // The page format of the record replaces what was just taken from the main score. It is set
    // before SetupNewScore, which is given the track and measure counts, so no layout is needed
    // for these changes.
    s->SetPaperWidth (m_pPart->m_paperWidth, nullptr);
    s->SetPaperHeight (m_pPart->m_paperHeight, nullptr);
    s->SetLeftMargin (m_pPart->m_leftMargin, nullptr);
    s->SetTopMargin (m_pPart->m_topMargin, nullptr);
    s->SetRightMargin (m_pPart->m_rightMargin, nullptr);
    s->SetBottomMargin (m_pPart->m_bottomMargin, nullptr);
    s->SetLandscape (m_pPart->m_landScape != 0, nullptr);
    s->m_marginType = m_pPart->m_marginType;
    s->SetPrintPct (m_printPct, nullptr);
    const int mainSet = std::clamp<int> (main->m_fontType, 0, 2);
    const int partSet = std::clamp<int> (s->m_fontType, 0, 2);
    // The two scores may use different font sets: with main type 0 and part type 2, the alternate
    // meter font of set 0 goes into set 2. The meters flagged in CopyMeasures then look the same
    // in the part.
    s->m_fontSets[partSet].fonts[TScoreFontSet::kAltMeter] = main->m_fontSets[mainSet].fonts[TScoreFontSet::kAltMeter];
    s->SetNoteSpacingTable (given, m_pPart->m_noteSpacing, false); // stored only: nothing is laid out yet
    s->SetEngraver (m_pPart->m_engraver, nullptr);
    // Separations and time code belong to the main score's view; a part starts with them switched
    // off.
    s->m_bSeparations = s->m_separationsRight = false;
    s->m_timeCodePos = 0;
    s->m_bTimeCodeAtEnd = s->m_bTimeCodeHideFirst = s->m_bTimeCodeCenterText = false;
    s->m_bTimeCodeDrawGrid = s->m_bTimeCodeDrawTempo = false;
    s->m_timeCodeType = 0;
    s->m_fontMap = main->m_fontMap;

    if (! s->SetupNewScore (LayoutContextOf (s, given), m_numTracks, main->GetNumBars(), false))
        return false;
    s->m_background = main->m_partBackground;
    // the part score keeps its record's measure and page layout for later passes too
    s->m_barsPerSystem = m_pPart->m_barsPerSystem;
    s->m_barsEvenly = m_pPart->m_barsEvenly;
    s->m_minBarsPerSystem = (int16_t) m_pPart->m_minBarsPerSystem;
    s->m_maxBarsPerSystem = (int16_t) m_pPart->m_maxBarsPerSystem;
    s->m_systemsPerPage = m_pPart->m_systemsPerPage;
    s->m_minSystemsPerPage = (int16_t) m_pPart->m_minSystemsPerPage;
    s->m_maxSystemsPerPage = (int16_t) m_pPart->m_maxSystemsPerPage;

    juce::StringArray names;
    NameTracks (juce::String::fromUTF8 (m_pPart->m_name, (int) strnlen (m_pPart->m_name, 64)), m_pPart->m_trackNames,
                m_numTracks, names);

    for (int k = 0; k < 4; ++k)
    {
        TTitleItem item;
        // Starts from the main score's title, then lays the part's changes over it. The offsets
        // are differences: 100 in the main score and 20 in the record give 120. A title hidden in
        // the main score is not passed on, whatever the record holds for it.
        main->GetTitleItem (k, &item);
        // a part font never set (size 0) keeps the main score's
        for (int n = 0; n < 4; ++n)
            if (m_pPart->m_titleItems[k].fonts[n].size != 0)
                item.fonts[n] = m_pPart->m_titleItems[k].fonts[n];
        if (item.bShow != 0)
        {
            item.allPages = m_pPart->m_titleItems[k].allPages;
            item.xOffset += m_pPart->m_titleItems[k].x;
            item.yOffset += m_pPart->m_titleItems[k].y;
            s->SetTitleItem (k, item);
        }
    }
    for (int k = 0; k < 4; ++k)
    {
        THeaderItem item;
        main->GetHeaderFooter (k, &item);
        item.xOffset += m_pPart->m_headerItems[k].x;
        item.yOffset += m_pPart->m_headerItems[k].y;
        s->SetHeaderFooter (k, item);
    }
    TInstrumentNameItem inst;
    main->GetInstrumentNameItem (&inst);
    // the text is cut at a character boundary inside its 127 bytes
    TInstrumentNameItem::SetText (inst, juce::String::fromUTF8 (m_pPart->m_name, (int) strnlen (m_pPart->m_name, 64)));
    inst.xOffset += m_pPart->m_instrumentItems[0].x;
    inst.yOffset += m_pPart->m_instrumentItems[0].y;
    s->SetInstrumentNameItem (inst);

    m_pPartScore = s;
    // the record's handle; the main score owns the score once it is complete
    m_pPart->m_pScore = s;
    // Later failures must clear both raw pointers, because `owned` frees the score on return and
    // the record would otherwise keep a handle to a destroyed object.
    auto fail = [&] {
        m_pPart->m_pScore = nullptr;
        owned->Release();
        m_pPartScore = nullptr;
        return false;
    };
    if (! CopyTracks())
        return fail();
    // Comes after CopyTracks, which puts back the names the new tracks had before. A track for
    // which NameTracks found nothing keeps that name.
    for (int n = 0; n < m_numTracks; ++n)
        if (! names[n].isEmpty())
            s->GetTrack (n)->SetName (names[n]);
    // Needs the tracks already copied: clefs, staff flags and point sizes of the systems are read
    // from the part's own tracks.
    SetupSystems();
    if (! CopyMeasures (given))
        return fail();
    if (! main->PageItems().GetBuffer().CopyTo (s->PageItems().GetBuffer()))
        return fail();

    s->Renumber (false);
    const TLayoutContext lc = LayoutContextOf (s, given);
    // A multi-measure rest covers at least 2 measures, even if the record's minimum is 0 or 1.
    // CopyMeasures has cleared the main score's hidden and combined measures, so the grouping
    // starts from single ones.
    if (m_multiRests)
        s->MakeMultiRests (lc, 0, s->GetNumBars(), std::max (2, m_minMulti), m_maxMulti, nullptr);
    for (auto& page : s->Pages())
        page.ResetStaffSpacing (lc);
    // With several tracks the track names and a bracket from the first to the last one tell the
    // staves apart. A single track shows the part name instead, as set in CopyTracks.
    if (m_numTracks >= 2)
    {
        for (int t = 0; t < m_numTracks; ++t)
            s->GetTrack (t)->m_flags |= CTrack::kShowName;
        for (auto& line : s->Lines())
            line.SetBracket (lc, 2, 0, m_numTracks - 1);
    }
    ++m_formatSystemsCalls;
    s->FormatSystems (lc, false, false, 0, m_pPart);
    // Has to follow FormatSystems: the distances are looked up by the first measure of each part
    // system, which is settled only by the formatting.
    CopyStaffDistances();
    for (auto& bar : s->Bars())
        for (CScoreItem* it = nullptr; bar.GetNextItem (it, 0);)
            if (it->IsRehearsal())
                it->SetVOffset (-700);
    for (auto& line : s->Lines())
        for (int t = 0; t < m_numTracks; ++t)
            line.SpreadCollidingItems (lc, t);
    for (auto& page : s->Pages())
        page.ResetStaffSpacing (lc);
    s->FormatPages (lc, false, false, m_pPart);

    // a start repeat (or an end repeat just before) at the end of a full system moves on
    bool moved = false;
    // Starts at 1 because the measure before is examined and changed.
    for (int i = 1; i < s->GetNumBars(); ++i)
    {
        CBar* bar = s->GetBar (i);
        const CLine* line = bar->GetLine();
        // Systems of fewer than three physical measures are left as they are, so moving one
        // measure on does not leave a single measure behind.
        if (! bar->IsLastInLine() || line == nullptr || line->m_numPhysicalBars < 3)
            continue;
        if (bar->HasStartRepeat() || s->GetBar (i - 1)->HasEndRepeat())
        {
            // The break is set on the measure before, so that measure i opens the next system. If
            // measure 8 ends its system and starts a repeat, measure 7 gets the break.
            s->GetBar (i - 1)->m_lineBreak = 2;
            s->GetBar (i - 1)->m_makeSystem = 0;
            moved = true;
        }
    }
    if (moved)
    {
        // The breaks just set take effect only through another formatting pass. The counter
        // therefore ends at 1 or 2.
        ++m_formatSystemsCalls;
        s->FormatSystems (lc, false, true, 0, nullptr);
    }
    for (auto& bar : s->Bars())
        if (! bar.BuildBeatChart (lc, true))
            return fail();
    // The order matters. The jumpers first get their base offsets, then endings and jumpers are
    // lifted clear of the notes, then neighbours are levelled. The recorded alterations come last,
    // since an automatic step after them would move what was placed by hand.
    SetJumperOffsets();
    PlaceEndings (lc);
    PlaceJumpers (lc);
    AlignEndings();
    ApplyAlterations (lc);
    // Alterations can move items and systems, so the pages lay out their systems once more.
    for (auto& page : s->Pages())
        page.LayoutLines (lc);
    s->SetName (main->GetName() + " - " + juce::String::fromUTF8 (m_pPart->m_name, (int) strnlen (m_pPart->m_name, 64)));
    // Ownership passes here, when nothing can fail any more. m_pPartScore and the record's handle
    // stay valid as plain pointers to the score the main score now owns.
    main->m_pPartScore = std::move (owned);
    return true;
}

// Makes each part track a copy of its main track, then adjusts what differs in a part. A missing
// main track or a failed copy ends the extraction through the caller's fail path.
bool CExtractor::CopyTracks()
{
    CScore* s = m_pPartScore;
    for (int n = 0; n < m_numTracks; ++n)
    {
        CTrack* dst = s->GetTrack (n);
        const CTrack* src = m_pMainScore->GetTrack (m_trackMap[n].mainTrack);
        // CopyTo brings the main track's name and abbreviation along, so the part's own are kept
        // aside here and put back after the copy.
        const juce::String name = dst->GetName (false), abbr = dst->GetAbbr (false);
        // the part's own track bars are replaced measure by measure in CopyTrackBars
        for (int b = 0; b < dst->GetNumTrkBars(); ++b)
            dst->GetTrkBar (b)->DetachItems (true);
        if (src == nullptr || ! src->CopyTo (dst))
            return false;
        // The copy may have brought track bars that still name the main score and the main track's
        // index; they are tied to the part before anything walks them.
        for (int b = 0; b < dst->GetNumTrkBars(); ++b)
        {
            CTrkBar* tb = dst->GetTrkBar (b);
            tb->m_pScore = s;
            tb->m_track = n;
        }
        dst->SetName (name);
        dst->SetAbbr (abbr);
        dst->m_pScore = s;
        dst->m_staffFlags |= CTrack::kDrawMeters;
        dst->SetStaffSize (m_pPart->m_staffSize, true);
        // The record's clef choice applies to a single-track part only. In a part with several
        // tracks the clefs are not suppressed this way.
        if (m_numTracks == 1)
        {
            dst->m_flags &= (uint16_t) ~CTrack::kShowName;
            dst->m_flags |= CTrack::kShowPartName;
            SetBit (dst->m_staffFlags, CTrack::kHideSingleClefs, m_trackMap[n].showClefs == 0);
        }
        else
        {
            dst->m_flags &= (uint16_t) ~CTrack::kShowPartName;
            dst->m_staffFlags &= (uint16_t) ~CTrack::kHideSingleClefs;
        }
        // A track hidden in the main score is still wanted in its part.
        dst->m_flags &= (uint16_t) ~CTrack::kHiddenInScore;
        SetBit (dst->m_flags, CTrack::kHideKeySigs, m_pPart->m_showKeySigs == 0);
    }
    return true;
}

// Gives the part's systems their starting key, clefs, indents and staff flags. Key and clefs are
// read from the main score's first system and written to the part's first system, while the staff
// flags go to each system present.
void CExtractor::SetupSystems()
{
    CScore* s = m_pPartScore;
    CScore* m = m_pMainScore;
    // The line at the left edge is needed as soon as a system has more than one staff; for a
    // single staff the record decides.
    s->m_bLeftEdge = m_numTracks > 1 || m_leftEdge || s->GetTrack (0)->GetNumStaves() > 1;
    CLine* first = s->GetLine (0);
    CLine* mainFirst = m->GetLine (0);
    for (int n = 0; first != nullptr && mainFirst != nullptr && n < m_numTracks; ++n)
    {
        CStaff* ps = first->GetStaff (n);
        const CStaff* ms = mainFirst->GetStaff (m_trackMap[n].mainTrack);
        const CTrack* t = s->GetTrack (n);
        if (ps == nullptr || ms == nullptr)
            continue;
        ps->SetKey (ms->GetKey());
        SetBit (ps->m_flags, CStaff::kAtonal, (ms->m_flags & CStaff::kAtonal) != 0);
        // With equal clefs the main staff's current clefs are taken for each staff of the track.
        // If the transposed part is read in another clef, that one replaces the clef of the first
        // staff and the others are left alone.
        if (t->GetTransposedClef() == t->GetClef())
            for (int k = 0; k < t->GetNumStaves(); ++k)
                ps->SetClef (ms->GetClef (k), k);
        else
            ps->SetClef (t->GetTransposedClef(), 0);
    }
    const CTrack* firstTrack = s->GetTrack (0);
    for (auto& line : s->Lines())
    {
        line.m_nameOffset = 0;
        line.m_endHOffset = 0;
        // Only the first system of a single-track part is indented, by 300.
        line.SetHOffset (line.m_number == 0 && m_numTracks == 1 ? 300 : 0);
        // A part of one or two tracks whose first track has two or three staves gets extra room
        // before its later systems. The first system keeps its place.
        if (m_numTracks <= 2 && line.m_number > 0 && (firstTrack->m_trackType == CTrack::kTwoStaves || firstTrack->m_trackType == CTrack::kThreeStaves))
            line.SetVOffset (1400);
        for (int n = 0; n < m_numTracks; ++n)
        {
            CStaff* st = line.GetStaff (n);
            const CTrack* t = s->GetTrack (n);
            if (st == nullptr)
                continue;
            st->m_flags |= CStaff::kVisible;
            st->m_lineMap = t->m_lineMap;
            // The polarity differs: kHideClef and kHideMeter are set when the track's drawing flag
            // is off, the other bits when it is on.
            SetBit (st->m_flags, CStaff::kDrawBarline, (t->m_staffFlags & CTrack::kDrawBarline) != 0);
            SetBit (st->m_flags, CStaff::kShowLegers, (t->m_staffFlags & CTrack::kDrawLegers) != 0);
            SetBit (st->m_flags, CStaff::kHideClef, (t->m_staffFlags & CTrack::kDrawClefs) == 0);
            SetBit (st->m_flags, CStaff::kHideMeter, (t->m_staffFlags & CTrack::kDrawMeters) == 0);
            SetBit (st->m_flags, CStaff::kShowKeySig, (t->m_staffFlags & CTrack::kDrawKeySigs) != 0);
            st->SetPointSize (t->m_staffSize);
        }
    }
}

// Copies the measures first and the tracks' contents second, then finishes the part. The measures
// must come first, because CopyTrackBars writes line breaks into them that this loop would
// otherwise clear again.
bool CExtractor::CopyMeasures (const TLayoutContext& given)
{
    CScore* s = m_pPartScore;
    CScore* m = m_pMainScore;
    TBarNumberStyle style;
    m->GetPartBarNumbers (&style);
    for (int i = 0; i < m->GetNumBars(); ++i)
    {
        CBar* mi = m->GetBar (i);
        CBar* si = s->GetBar (i);
        // The ids are given to the main score's items before the copy, so that the copies carry
        // the same ids and ApplyAlterations can find its targets. This changes the main score, but
        // an item that has an id keeps it. Beat charts take no part.
        AssignAlterIds ([mi] (auto&& f) {
            for (CScoreItem* it = nullptr; mi->GetNextItem (it, 0);)
                if (! it->IsBeatChart())
                    f (static_cast<CBarItem*> (it));
        });
        // CopyTo would leave the measure pointing at the main score's system, so the part's own
        // line pointer is saved and put back.
        CLine* line = si->m_pLine;
        if (! mi->CopyTo (si))
            return false;
        si->m_pLine = line;
        si->m_pScore = s;
        // Widths and combined-measure counts were worked out for the main score's systems and
        // would distort the part's spacing.
        si->m_bcWidth = 0;
        si->m_userWidth = 0;
        si->m_multiBarAmount = 0;
        si->m_flags &= (uint16_t) ~CBar::kHidden; // the part makes its own multi-measure rests
        si->m_measureNumber.bar = -1;
        if (si->m_pBarNumber == nullptr && style.always)
        {
            // The first measure gets a real number item even when it is not to be shown, and is
            // then hidden. Later measures without an item are marked through m_measureNumber
            // instead.
            if (i == 0)
            {
                CBarNumber number (s->m_defaults.fonts[kFontBarNumber]);
                number.SetHidden (! style.showAtStart);
                si->SetBarNumberItem (&number);
            }
            else
                si->m_measureNumber.bar = 0;
        }
        // A style type of -1 leaves copied number items looking as they did in the main score.
        if (si->m_pBarNumber != nullptr && style.type != -1)
            ApplyStyle (*static_cast<CBarNumber*> (si->m_pBarNumber), style);
        SetBit (si->m_meter.flags, TMeter::kAlternateFont, m->m_bUseAlternateMeterOnParts);
        si->LinkItems();
        // The main score's system breaks do not fit the part. Breaks meant for it come from
        // line-break items in its tracks, read in CopyTrackBars.
        si->m_lineBreak = 0;
        si->m_makeSystem = 0;
    }
    s->Renumber (false);
    const TLayoutContext lc = LayoutContextOf (s, given);
    for (int n = 0; n < m_numTracks; ++n)
    {
        // A unison still open at the end of one track must not reach into the first measures of
        // the next.
        gUnisonCount = 0;
        m_voiceMode = m_trackMap[n].splitVoices != 0 ? 1 : 8;
        if (! CopyTrackBars (lc, m_trackMap[n].mainTrack, n))
            return false;
    }
    // Waits until each track has been copied: CopyTrackBars empties the track bars first, so
    // expressions spread earlier would be lost.
    SpreadTrackExpressions();
    return FinishPart (given);
}

// Works in three passes over the measures: copy the whole track, thin it to the wanted voices and
// heads, then renew the links. Thinning works on the copies, so the main score keeps its notes; it
// receives only alteration ids.
bool CExtractor::CopyTrackBars (const TLayoutContext& lc, int mainTrack, int partTrack)
{
    CScore* s = m_pPartScore;
    CScore* m = m_pMainScore;
    m_curTrack = partTrack;
    m_curEntry = m_pPart->m_tracks[0];
    // the map holds only the entries whose track exists: find the record entry of this one
    for (int e = 0, k = 0; e < std::min (m_pPart->m_numTracks, TPartInfo::kMaxTracks); ++e)
        if (m->FindMainTrackIndex (m_pPart->m_tracks[e].trackId) >= 0 && k++ == partTrack)
        {
            m_curEntry = m_pPart->m_tracks[e];
            break;
        }
    // Turns the record's 1-based voice into an index; no split (0) becomes -1.
    m_splitVoice = m_curEntry.splitVoices - 1;
    m_divisiType = m_curEntry.divisiType;
    m_divisi = m_divisiType != 0;
    const TExtractTrack& map = m_trackMap[partTrack];
    const int numBars = std::min (m->GetNumBars(), s->GetNumBars());

    for (int i = 0; i < numBars; ++i)
    {
        CTrkBar* mi = m->GetTrkBar (mainTrack, i);
        CTrkBar* pi = s->GetTrkBar (partTrack, i);
        if (mi == nullptr || pi == nullptr)
            return false;
        for (CScoreItem* it = nullptr; mi->GetNextItem (it, LINEBREAK_OBJ);)
        {
            auto* lb = static_cast<CLineBreak*> (it);
            // A break item in a track becomes a property of the measure. If several tracks of the
            // part have one in the same measure, the last track copied decides. The clamps keep
            // the values within what the narrow fields hold.
            s->GetBar (i)->m_lineBreak = (uint8_t) std::clamp (lb->m_type, 0, 3);
            s->GetBar (i)->m_makeSystem = (uint8_t) std::clamp (lb->m_numBars, 0, 255);
        }
        // Like the measures' own items, the track's items get their ids before copying, so that
        // recorded alterations can be matched to the copies.
        for (CScoreItem* it = nullptr; mi->GetNextItem (it, 0);)
            if (! it->IsLineBreak())
                mi->AssignAlterId (static_cast<CBarItem*> (it));
        pi->DetachItems (true);
        if (! mi->CopyInto (pi))
            return false;
        pi->m_track = partTrack;
        pi->m_number = (int16_t) i;
        // The breaks have been moved to the measure above, so their copies in the track bar are
        // removed.
        for (CScoreItem* it = nullptr; pi->GetNextItem (it, LINEBREAK_OBJ);)
            static_cast<CBarItem*> (it)->Delete (lc, pi);
        pi->m_pScore = s;
        // Packed after the loop, not within it, since the loop steps on from the item it has just
        // deleted.
        pi->PackItems();
    }
    s->Renumber (false);

    bool ranPass = false;
    for (int i = 0; i < numBars; ++i)
    {
        CTrkBar* pi = s->GetTrkBar (partTrack, i);
        if (m_divisi)
        {
            ranPass = true;
            // Reset for each measure: a unison closed by a second voice stays closed to the end of
            // that measure, and an expression in the next one can open it again.
            bool unisonOpen = true;
            for (CScoreItem* it = nullptr; pi->GetNextItem (it, 0);)
            {
                auto* x = static_cast<CBarItem*> (it);
                // A unison ends where two voices sound together. If a later entry of the buffer
                // has the same clock but another voice, the players have separate parts again, and
                // KeepHead must judge this item without the unison.
                if (gUnisonCount != 0)
                    for (CScoreItem* later = it; pi->GetNextNoteRestAll (later);)
                        if (later->GetClock() == x->GetClock() && static_cast<CBarItem*> (later)->GetVoice() != x->GetVoice())
                        {
                            gUnisonCount = 0;
                            unisonOpen = false;
                            break;
                        }
                if (x->IsAnyNote())
                {
                    auto* note = static_cast<CRawNote*> (x);
                    const auto attached = AttachedItems (pi, note);
                    const int heads = note->IsNote() ? note->GetNumParts() : 1;
                    std::vector<bool> keep ((size_t) heads);
                    // Decided for the whole chord before a head is removed, because KeepHead
                    // depends on the number of heads and the stem direction, and both can change
                    // with a deletion.
                    for (int h = 0; h < heads; ++h)
                        keep[(size_t) h] = KeepHead (note, h);
                    // Goes from the highest index down, so the heads still to be checked keep
                    // their numbers. In a chord of three of which head 2 stays, head 1 goes first,
                    // then head 0. Removing the last remaining head can delete the note itself,
                    // which ends the loop.
                    for (int h = heads - 1; h >= 0 && ! note->IsDeleted(); --h)
                        if (! keep[(size_t) h])
                            note->DeletePart (pi, h);
                    if (! note->IsDeleted())
                    {
                        // A unison note may come from another voice; moved to the split voice it
                        // belongs with the rest of the part.
                        if (m_splitVoice != -1)
                            note->SetVoice (m_splitVoice);
                        // Slurs, beams and the like follow the voice of their note. Left in the
                        // old voice, they would be deleted by the voice filter further down.
                        for (CBarItem* a : attached)
                        {
                            a->SetVoice (note->GetVoice());
                            a->SetRepairMark (true);
                        }
                    }
                }
                else if (x->IsExpression())
                {
                    // An expression for the whole track group is kept, another one is deleted. Its
                    // unison type is still read after the deletion, so a direction that no longer
                    // shows in the part still governs the notes after it.
                    auto* e = static_cast<CExpression*> (x);
                    if (! e->Has (CExpression::kAllTracks))
                        e->Delete (pi);
                    if (unisonOpen)
                        gUnisonCount = e->m_unisonType;
                }
            }
        }
        else if (m_voiceMode == 1)
        {
            ranPass = true;
            // Without divisi, chords are not split: a note stays or goes whole, according to its
            // voice.
            for (CScoreItem* it = nullptr; pi->GetNextAnyNote (it);)
            {
                auto* note = static_cast<CRawNote*> (it);
                const auto attached = AttachedItems (pi, note);
                if (map.voiceMap[note->GetVoice()] < 0 && gUnisonCount <= 0)
                    note->Delete (pi);
                else
                    for (CBarItem* a : attached)
                    {
                        a->SetVoice (note->GetVoice());
                        a->SetRepairMark (true);
                    }
            }
        }

        // Clears what the note passes left in unwanted voices, such as rests and items of deleted
        // notes. Rehearsal marks, system texts and tempos go from the track bars too; the part
        // uses those held by its measures.
        for (CScoreItem* it = nullptr; pi->GetNextItem (it, 0);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            if (bi->IsVoiceItem() && map.voiceMap[bi->GetVoice()] < 0 && ! bi->IsNote())
                bi->Delete (lc, pi);
            else if (bi->IsRehearsal() || bi->IsSystemText() || bi->IsTempo())
                bi->Delete (lc, pi);
        }

        // A divisi track is treated as a single voice, even when the record asks for no voice
        // split.
        const int mode = m_divisi ? 1 : m_voiceMode;
        if (ranPass && mode != 8)
        {
            CTrack* t = s->GetTrack (partTrack);
            // With one voice left, stems no longer need to point apart to separate the voices. The
            // fixed stem direction is dropped, marks lose their flip, and directions are worked
            // out again for the remaining notes.
            t->m_staffFlags |= CTrack::kDrawFillRests;
            t->SetStemDir (-1, 0);
            for (CScoreItem* it = nullptr; pi->GetNextItem (it, 0);)
            {
                auto* bi = static_cast<CBarItem*> (it);
                if (bi->IsNote())
                {
                    auto* note = static_cast<CRawNote*> (bi);
                    for (int k = 0; k < note->GetNumMarks(); ++k)
                        if (TMark* mark = note->GetMark (k))
                            mark->flags = (uint8_t) (mark->flags & ~TMark::kFlip);
                    note->SetStemDir (ChainOf (*pi), 0, true);
                }
                else if (bi->IsRest() && m_voiceMode == 1)
                    bi->SetSPos (0);
            }
        }
        pi->PackItems();
        if (ranPass)
        {
            // Beams and rests are repaired after packing, so they see just the notes that stayed.
            // Gaps are filled for the voices still used, and only in tracks that were thinned.
            pi->RepairBeams (lc, 1);
            const CTrack* t = s->GetTrack (partTrack);
            for (int staff = 0; staff < t->GetNumStaves(); ++staff)
            {
                TVoiceRange ranges {};
                pi->GetVoiceRanges (staff, &ranges, false);
                for (int v = 0; v < 8; ++v)
                    if (pi->m_voiceUsed[v] != 0)
                        pi->FillGaps (lc, TItemSV { staff, v }, -1, false, true, 0x7fff);
            }
        }
        // Chord symbols from the part's chord track are added to the track. The index is tested
        // for 0 and up as well, because -1 would read as the cursor's track and bring in the
        // chords of an unrelated one.
        if (m_pPart->m_trackChords != 0 && m_pPart->m_chordTrack != -1)
            if (CTrkBar* chords = m->GetTrkBar (m->FindMainTrackIndex (m_pPart->m_chordTrack), i);
                chords != nullptr && m->FindMainTrackIndex (m_pPart->m_chordTrack) >= 0)
                for (CScoreItem* it = nullptr; chords->GetNextItem (it, GUITARFRAME_OBJ);)
                    pi->InsertItem (it, false);
    }
    // A pass of its own: ties reach into the next measure, so they can be linked again only when
    // the neighbouring measures have been thinned too.
    for (int i = 0; i < numBars; ++i)
    {
        CTrkBar* pi = s->GetTrkBar (partTrack, i);
        for (CScoreItem* it = nullptr; pi->GetNextNoteRestAll (it);)
            pi->RepairLinks (static_cast<CBarItem*> (it));
        pi->RelinkTieNotes();
    }
    return true;
}

// Tells whether one head of a note, or a rest taken as a single head, belongs to the current
// record entry. The answer depends on gUnisonCount, so CopyTrackBars has to ask in buffer order,
// after it has updated the unison.
bool CExtractor::KeepHead (CRawNote* note, int head) const
{
    const int heads = note->IsNote() ? note->GetNumParts() : 1;
    // A single note or rest of another voice is dropped, unless a unison is in force. A chord
    // passes this test in whatever voice it stands and is then judged by its heads.
    if (m_curEntry.splitVoices != 0 && note->GetVoice() != m_curEntry.splitVoices - 1 && gUnisonCount == 0 && heads == 1)
        return false;
    if (! note->IsNote() || m_curEntry.divisiType == 0)
        return true;
    if (heads > 1)
    {
        // Heads are counted from opposite ends for the two stem directions. In a chord of three
        // with the stem up, type 1 keeps head 2 and type 2 keeps head 0; with the stem down it is
        // the other way round.
        const bool up = note->StemIsUp();
        switch (m_curEntry.divisiType)
        {
            case 1: return up ? head == heads - 1 : head == 0;
            case 2: return up ? head == 0 : head == heads - 1;
            case 3:
            {
                // f counts from the end that type 1 would keep, so diviSelection[0] stands for
                // that head. In a chord of four with the stem up, head 1 gives f = 2. Heads past
                // the sixth have no selection and are dropped.
                const int f = up ? heads - 1 - head : head;
                return f >= 0 && f <= 5 && m_curEntry.diviSelection[f] != 0;
            }
            default: return false;
        }
    }
    // A single note in a unison stays if the record lists that unison type: type 3 is looked up at
    // index 2. Outside a unison it stays, as the divided players share it.
    if (gUnisonCount >= 1 && gUnisonCount <= 10)
        return m_curEntry.unisonType[gUnisonCount - 1] != 0;
    return gUnisonCount == 0;
}

// Moves measure expressions meant for the whole score into the part's tracks. Once inserted in
// each track bar, the measure's own one is deleted, so it is not there twice.
void CExtractor::SpreadTrackExpressions()
{
    CScore* s = m_pPartScore;
    for (auto& bar : s->Bars())
        for (CScoreItem* it = nullptr; bar.GetNextItem (it, EXPRESSION_OBJ);)
        {
            auto* e = static_cast<CExpression*> (it);
            if (! e->Has (CExpression::kAllTracks))
                continue;
            for (int t = 0; t < m_numTracks; ++t)
                if (CTrkBar* tb = s->GetTrkBar (t, bar.m_number))
                    tb->InsertItem (e, false);
            e->Delete (nullptr);
        }
}

// Brings the copied notes into a consistent state before ExtractPart formats them: numbering,
// accidentals, beams, written pitch, beat charts, brackets and spacing, in that order.
bool CExtractor::FinishPart (const TLayoutContext& given)
{
    CScore* s = m_pPartScore;
    s->Renumber (false);
    const TLayoutContext lc = LayoutContextOf (s, given);
    s->Recalc (lc);
    for (int t = 0; t < s->GetNumTracks(); ++t)
        for (int b = 0; b < s->GetNumBars(); ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            // These items describe the main score's multi-measure rests. The part makes its own
            // later, in ExtractPart.
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, MULTIREST_OBJ);)
                static_cast<CBarItem*> (it)->Delete (tb);
            // Notes that earlier carried or cancelled an accidental may have been thinned out, so
            // the accidentals are worked out again.
            tb->RedoAccidentals();
            tb->RepairBeams (lc, 3);
        }
    // Takes the main score's state first, as it tells how the copied notes stand. Only notes
    // copied from an untransposed score are switched to written pitch; the others already are.
    s->m_bTransposed = m_pMainScore->m_bTransposed;
    if (! s->m_bTransposed)
    {
        // parts always show written pitch
        s->m_bTransposed = true;
        for (int t = 0; t < s->GetNumTracks(); ++t)
            s->SetTrackTransposed (lc, t, true);
    }
    for (auto& bar : s->Bars())
        if (! bar.BuildBeatChart (lc, true))
            return false;
    for (int j = 0; j < s->GetNumTracks(); ++j)
    {
        s->GetTrack (j)->m_flags &= (uint16_t) ~CTrack::kShowAbbr;
        const CStaff* first = s->GetLine (0) != nullptr ? s->GetLine (0)->GetStaff (j) : nullptr;
        int last = 0;
        if (first == nullptr || ! first->GetBracketEnd (&last))
            continue;
        // Brackets were copied for the main score's track order and can reach past the part's last
        // track.
        for (int k = 0; k < 4; ++k)
        {
            const int type = first->m_brackets[k].type;
            if (type == 0 || type == 7)
                continue;
            for (auto& line : s->Lines())
                if (CStaff* st = line.GetStaff (j))
                {
                    // A bracket over a single track has no purpose and is removed. Otherwise its
                    // span is cut at the last track: in a part of three tracks, a span of 4
                    // starting at track 1 becomes 1.
                    if (m_numTracks == 1)
                        st->m_brackets[k].type = 0;
                    else if (j + st->m_brackets[k].staffSpan > m_numTracks - 1)
                        st->m_brackets[k].staffSpan = (uint8_t) (m_numTracks - 1 - j);
                }
        }
    }
    for (auto& line : s->Lines())
    {
        // Spacing comes last, since it depends on the accidentals, beams and pitches settled
        // above.
        line.Respace (lc, true, false);
        line.CalcNameWidth (lc);
    }
    return true;
}

// Takes the distances between the staves of a track from the main system that holds the first
// measure of each part system. Nothing is done when the track that -1 stands for has fewer than
// two staves, as there is no such distance then.
void CExtractor::CopyStaffDistances()
{
    CScore* s = m_pPartScore;
    const CTrack* current = s->GetTrack (-1);
    const int n = current != nullptr ? current->GetNumStaves() : 0;
    if (n < 2)
        return;
    for (auto& line : s->Lines())
    {
        const CBar* first = m_pMainScore->GetBar (line.m_firstBar);
        const CLine* mainLine = first != nullptr ? first->GetLine() : nullptr;
        if (mainLine == nullptr)
            continue;
        for (int k = 0; k < m_numTracks; ++k)
        {
            CStaff* ps = line.GetStaff (k);
            const CStaff* ms = mainLine->GetStaff (m_trackMap[k].mainTrack);
            if (ps != nullptr && ms != nullptr)
                for (int d = 0; d < n; ++d)
                    ps->SetDistance (d, ms->GetDistance (d));
        }
    }
}

// Sets the base heights of jumpers and endings. The placement steps that follow add to them when
// something is in the way, so running this later would undo their work. Kinds outside the two
// ranges keep their offset.
void CExtractor::SetJumperOffsets()
{
    for (auto& bar : m_pPartScore->Bars())
        for (int j = 0; j < bar.CountJumpers(); ++j)
            if (CScoreItem* jumper = bar.GetJumper (j))
            {
                const int kind = jumper->GetSubType();
                if (kind == 9 || kind == 10)
                    jumper->SetVOffset (300);
                else if (kind >= 0 && kind <= 7)
                    jumper->SetVOffset (100);
            }
}

namespace
{
// Screen rectangles of the visible items of the system's first shown staff in measures
// [first, last] that endings and jumpers keep clear of, measured with artist.
std::vector<TRect> CollisionRects (CArtist* artist, CScore& s, const CLine& line, int first, int last)
{
    std::vector<TRect> out;
    const CStaff* staff = line.GetStaff (-0x7fff);
    if (staff == nullptr)
        return out;
    for (int b = first; b <= last; ++b)
    {
        const CBar* bar = s.GetBar (b);
        CTrkBar* tb = s.GetTrkBar (staff->m_number, b);
        // Measures hidden by a multi-measure rest have no items on the page to keep clear of.
        if (bar == nullptr || tb == nullptr || (bar->m_flags & CBar::kHidden) != 0)
            continue;
        const TItemPlace place = PlaceOf (ChainOf (*tb), artist);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            // Other items, such as expressions that print no text, do not push endings and jumpers
            // up.
            const bool kind = bi->IsVoiceItem() || bi->IsText() || bi->IsDynamic() || bi->IsTempo() || bi->IsGuitarFrame()
                              || bi->IsOttava() || bi->IsHairpin()
                              || (bi->IsExpression() && static_cast<CExpression*> (bi)->Has (CExpression::kPrintText));
            if (kind && bi->IsVisible (place))
                out.push_back (bi->GetRect (place));
        }
    }
    return out;
}
} // namespace

// Lifts endings off the items below them, system by system. The first system moves the ending
// itself; continuations on later systems have their own entries in m_lineVOffsets. Positions are
// compared in screen pixels and converted back to page units before they are stored.
void CExtractor::PlaceEndings (const TLayoutContext& lc)
{
    CScore* s = m_pPartScore;
    const int numBars = s->GetNumBars();
    for (int i = 0; i < numBars; ++i)
    {
        CBar* bar = s->GetBar (i);
        CScoreItem* item = bar->GetEnding();
        if (item == nullptr || item->GetStatus() != ENDING_OBJ || (item->GetSubType() != 9 && item->GetSubType() != 10))
            continue;
        auto* ending = static_cast<CEnding*> (item);
        const int count = ending->GetEndBar();
        if (i + count >= numBars)
            return; // the ending runs past the score: no further placement
        const int e = i + count;
        const CLine* firstLine = bar->GetLine();
        const CLine* endLine = s->GetBar (e)->GetLine();
        if (firstLine == nullptr || endLine == nullptr)
            continue;
        for (int ln = firstLine->m_number, j = 0; ln <= endLine->m_number && ln < s->GetLineCount(); ++ln, ++j)
        {
            const CLine* line = s->GetLine (ln);
            const CStaff* staff = line->GetStaff (-0x7fff);
            if (staff == nullptr)
                continue;
            // The first system starts at the ending's own measure, later ones at their first
            // measure. An ending in measure 4 with a count of 3 looks at measures 4 to 6, or stops
            // earlier at the end of the system.
            const int from = j == 0 ? i : line->m_firstBar;
            const int to = std::min (line->m_firstBar + line->m_numBars - 1, i + count - 1);
            const auto rects = CollisionRects (lc.artist, *s, *line, from, to);
            const int space = staff->UnitsToScreen (s, 100, 0);
            const float sp = staff->GetSpaceSize (s, 0);
            int best = 0;
            if (j == 0)
            {
                TRect r = ending->GetRect (PlaceOf (*bar, lc.artist));
                // An ending that goes on to the next system is measured only up to the right edge
                // of this one.
                r.w = std::min (r.w, line->GetRight() - r.x);
                // The first four staff spaces are kept clear down to the full height of the ending
                // plus a margin; the remainder only needs clearance to one space below its top.
                // With y 100, height 40 and margin 5, the first limit is 145, so an item whose top
                // is at 120 lifts the ending by 25. With a space of 10, the second limit is 110
                // and the same item does not matter.
                const int a0 = r.x - space, a1 = r.x - space + (int) (4 * sp);
                const int lineA = r.y - space + std::max (0, r.h + 2 * space);
                const int lineB = r.y + (int) sp;
                for (const TRect& k : rects)
                {
                    auto inside = [&] (int lo, int hi) { return (k.x >= lo && k.x <= hi) || (k.x + k.w >= lo && k.x + k.w <= hi); };
                    if (inside (a0, a1))
                        best = std::max (best, lineA - k.y);
                    else if (inside (r.x, r.x + r.w))
                        best = std::max (best, lineB - k.y);
                }
                if (best > 0)
                    ending->SetVOffset (ending->GetVOffset() + CScoreItem::PixelsToPage16 (s, best));
            }
            else
            {
                // There are 16 entries for continuation lines; an ending over still more systems
                // uses the last one for the rest.
                const int k15 = std::min (j, 15);
                const int left = line->GetLeft();
                // If measure e lies on this system, the line is checked up to its left edge,
                // otherwise to the end of the system.
                const int right = e >= line->m_firstBar && e < line->m_firstBar + line->m_numBars ? s->GetBar (e)->GetLeft()
                                                                                                   : line->GetRight();
                const int top = line->GetTopY() - staff->UnitsToScreen (s, ending->m_lineVOffsets[k15] + 400, 0) + (int) sp;
                for (const TRect& k : rects)
                    if ((k.x >= left && k.x <= right) || (k.x + k.w >= left && k.x + k.w <= right))
                        best = std::max (best, top - k.y);
                if (best > 0)
                    ending->m_lineVOffsets[k15] = (int16_t) CScoreItem::PixelsToPage16 (s, best);
            }
        }
    }
}

// Lifts jumpers other than endings clear of the items in their own measure. Hidden measures are
// passed over, since nothing shows there.
void CExtractor::PlaceJumpers (const TLayoutContext& lc)
{
    CScore* s = m_pPartScore;
    for (int i = 0; i < s->GetNumBars(); ++i)
    {
        CBar* bar = s->GetBar (i);
        const CLine* line = bar->GetLine();
        if (bar->CountJumpers() == 0 || line == nullptr || (bar->m_flags & CBar::kHidden) != 0)
            continue;
        const CStaff* staff = line->GetStaff (-0x7fff);
        if (staff == nullptr)
            continue;
        const auto rects = CollisionRects (lc.artist, *s, *line, i, i);
        const int space = staff->UnitsToScreen (s, 100, 0), half = staff->UnitsToScreen (s, 50, 0);
        for (int j = 0; j < bar->CountJumpers(); ++j)
        {
            CScoreItem* jumper = bar->GetJumper (j);
            if (jumper == nullptr || jumper->GetSubType() == 9 || jumper->GetSubType() == 10)
                continue;
            // Kind 1 sits at the start of its measure, without a sideways shift, except in the
            // first measure of a system, where its offset is kept.
            if (jumper->GetSubType() == 1 && ! bar->IsFirstInLine())
                jumper->SetHOffset (0);
            TRect r = jumper->GetRect (PlaceOf (*bar, lc.artist));
            // The jumper's rectangle is widened by 100 units at each side and by 50 above and
            // below, so that items coming close count as touching.
            r.x -= space;
            r.w = std::max (0, r.w + 2 * space);
            r.y -= half;
            r.h = std::max (0, r.h + 2 * half);
            int best = 0;
            // An overlap test that passes over empty rectangles. The lift needed is the distance
            // from the item's top to the jumper's lower edge: an edge at 100 and a top at 92 give
            // 8. The largest one clears them together.
            for (const TRect& k : rects)
                if (k.w > 0 && k.h > 0 && r.w > 0 && r.h > 0 && k.x < r.x + r.w && k.y < r.y + r.h && r.x < k.x + k.w
                    && r.y < k.y + k.h)
                    best = std::max (best, r.y + r.h - k.y);
            if (best > 0)
                jumper->SetVOffset (jumper->GetVOffset() + CScoreItem::PixelsToPage16 (s, best));
        }
    }
}

// Levels marks that stand side by side. It only raises offsets of marks on the same system, so the
// clearance won in PlaceEndings and PlaceJumpers is not lost. Endings come first, because the
// second loop reads their final heights.
void CExtractor::AlignEndings()
{
    CScore* s = m_pPartScore;
    const int numBars = s->GetNumBars();
    for (int q = 0; q < numBars; ++q)
    {
        CBar* bar = s->GetBar (q);
        for (int j = 0; j < bar->CountJumpers(); ++j)
        {
            CScoreItem* e1 = bar->GetJumper (j);
            if (e1 == nullptr || e1->GetSubType() != 9)
                continue;
            // The partner is sought one measure beyond the end bar: an ending in measure 4 with an
            // end bar of 1 looks at measure 6.
            const int p2 = q + e1->GetEndBar() + 1;
            CBar* next = s->GetBar (p2);
            CScoreItem* e2 = next != nullptr && p2 < numBars ? next->GetEnding() : nullptr;
            if (e2 == nullptr)
                continue;
            if (next->GetLine() == bar->GetLine())
            {
                const int v = std::max (e1->GetVOffset(), e2->GetVOffset());
                e1->SetVOffset (v);
                e2->SetVOffset (v);
            }
            else if (! next->IsFirstInLine() && e1->GetStatus() == ENDING_OBJ && next->GetLine() != nullptr
                     && bar->GetLine() != nullptr)
            {
                const int k = std::clamp (next->GetLine()->m_number - bar->GetLine()->m_number, 0, 15);
                static_cast<CEnding*> (e1)->m_lineVOffsets[k] = (int16_t) (e2->GetVOffset() - 400);
            }
        }
    }
    // Brings jumpers of kinds 2 to 6 up to the mark that follows in the next measure. The last
    // measure of a system has no neighbour beside it and is skipped.
    for (int p = 0; p + 1 < numBars; ++p)
    {
        CBar* bar = s->GetBar (p);
        if (bar->IsLastInLine())
            continue;
        CBar* next = s->GetBar (p + 1);
        for (int j = 0; j < bar->CountJumpers(); ++j)
        {
            CScoreItem* sj = bar->GetJumper (j);
            if (sj == nullptr || sj->GetSubType() < 2 || sj->GetSubType() > 6)
                continue;
            for (int k = 0; k < next->CountJumpers(); ++k)
                if (CScoreItem* nj = next->GetJumper (k))
                {
                    int b = 0;
                    // A kind 9 ending may stand 200 higher than the mark before it: an ending at
                    // 600 asks for at least 400. Kind 1 asks for the same height, and a mark
                    // already higher stays.
                    if (nj->GetSubType() == 9)
                        b = nj->GetVOffset() - 200;
                    else if (nj->GetSubType() == 1)
                        b = nj->GetVOffset();
                    else
                        continue;
                    if (sj->GetVOffset() < b)
                        sj->SetVOffset (b);
                }
        }
    }
}

// Applies the part's recorded changes to the finished layout and uses up the records. In each
// measure, the measure's own items are handled before those of its tracks, since a record kept in
// a track may also alter a measure item that must have its main layout by then.
void CExtractor::ApplyAlterations (const TLayoutContext& lc)
{
    CScore* s = m_pPartScore;
    for (int i = 0; i < s->GetNumBars(); ++i)
    {
        CBar* bar = s->GetBar (i);
        KeepMainLayout (*bar, TItemPlace {});
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, PARTALTER_OBJ);)
        {
            auto* a = static_cast<CItemAltered*> (it);
            // Type 1 means a whole system, found by its index. Its page is laid out at once, so
            // later items are measured against the new position. In the general case below, the
            // type is the status of the item to change.
            if (a->m_type == 1)
            {
                if (CLine* line = s->GetLine (a->m_index); line != nullptr && a->m_index >= 0)
                {
                    line->ApplyPartAlter (a);
                    if (CPage* page = line->GetPage())
                        page->LayoutLines (lc);
                }
            }
            else
                ApplyItemAlter (FirstLinked (*bar, a->m_type, a), a);
            // The record has done its work; deleting it here keeps it from being applied a second
            // time.
            a->Delete (nullptr);
        }
        for (int t = 0; t < s->GetNumTracks(); ++t)
        {
            CTrkBar* tb = s->GetTrkBar (t, i);
            KeepMainLayout (*tb, PlaceOf (ChainOf (*tb), lc));
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, PARTALTER_OBJ);)
            {
                auto* a = static_cast<CItemAltered*> (it);
                // Some records kept in a track bar concern the measure: type 8 the measure itself,
                // type 10 its bar number, if it has one.
                if (a->m_type == 8)
                    bar->ApplyPartAlter (a);
                else if (a->m_type == 10)
                {
                    if (a->m_index < s->GetNumBars() && bar->m_pBarNumber != nullptr)
                        static_cast<CBarNumber*> (bar->m_pBarNumber)->ApplyPartAlter (a, *bar);
                }
                else if (a->m_type == TEMPO_OBJ)
                    ApplyItemAlter (FirstLinked (*bar, TEMPO_OBJ, a), a);
                else
                    ApplyItemAlter (FirstLinked (*tb, a->m_type, a), a);
                a->Delete (lc, tb);
            }
        }
    }
}
