#include "formats/CMusicXMLWriter.h"
#include "items/CBarNumber.h"
#include <algorithm>
#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "formats/WriteMusicXMLFile.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "items/CLyric.h"
#include "items/CText.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TScoreFontSet.h"
#include "score/TTitleItem.h"
#include "score/TLayoutContext.h"

namespace
{
// The encoding's software: the program's own name.
constexpr const char* kWriterSoftware = "Kestrune 5";

} // namespace

CMusicXMLWriter::CMusicXMLWriter() = default;

juce::XmlElement& CMusicXMLWriter::TextChild (juce::XmlElement& parent, const char* name, const juce::String& text)
{
    juce::XmlElement* e = parent.createNewChildElement (name);
    e->addTextElement (text);
    return *e;
}
CMusicXMLWriter::~CMusicXMLWriter() = default;

juce::String CMusicXMLWriter::FormatTenths (int units, bool bWhole)
{
    // single precision, integer product first: 75 units are exactly 10 tenths
    const float v = (float) (units * kTenths) / kMillimeters * 25.4f / 1200.0f;
    if (! bWhole && v != std::trunc (v))
        return juce::String::formatted ("%.2f", (double) v);
    return juce::String ((int) v);
}

juce::XmlElement::TextFormat CMusicXMLWriter::DocumentFormat()
{
    juce::XmlElement::TextFormat format;
    format.dtd = "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
                 "\"http://www.musicxml.org/dtds/partwise.dtd\">";
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return format;
}

std::unique_ptr<juce::XmlElement> CMusicXMLWriter::BuildDocument (CScore* score, CArtist* measuring)
{
    m_pScore = score;
    m_measuring = measuring;
    const int fontSet = std::clamp<int> (score->m_fontType, 0, 2);
    m_wordFont = score->m_fontSets[fontSet].fonts[TScoreFontSet::kMeasure];
    m_lyricFont = score->m_fontSets[fontSet].fonts[TScoreFontSet::kLyric];
    m_musicFont = LayoutContextOf (score, measuring, {}).musicFont;
    m_millimeters = kMillimeters;
    m_tenths = kTenths;
    m_numVerses = 0;
    for (int t = 0; t < score->GetNumTracks(); ++t)
        for (int b = 0; b < score->GetNumBars(); ++b)
            if (CTrkBar* tb = score->GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
                    m_numVerses = std::max (m_numVerses, static_cast<CLyric*> (it)->GetVerse() + 1);

    auto root = std::make_unique<juce::XmlElement> ("score-partwise");
    root->setAttribute ("version", "3.0");
    WriteHeader (*root);
    WriteCredits (*root);
    WritePartList (*root);
    std::fill (std::begin (m_lastKey), std::end (m_lastKey), 0);
    std::fill (std::begin (m_lastClef), std::end (m_lastClef), 0);
    m_unpitchedKeys.assign ((size_t) score->GetNumTracks(), {});
    for (int p = 0; p < score->GetNumTracks(); ++p)
    {
        m_part = p;
        WritePart (*root);
    }
    WriteUnpitchedInstruments();
    return root;
}

int CMusicXMLWriter::WriteScore (CScore* score, CArtist* measuring, const juce::File& file)
{
    const std::unique_ptr<juce::XmlElement> root = BuildDocument (score, measuring);
    const juce::File folder = file.getParentDirectory();
    if (! folder.isDirectory() || file.isDirectory())
        return 1;
    // the text streams into a temporary file beside the target, renamed over it when complete
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        if (! out.openedOk())
            return 1;
        root->writeTo (out, DocumentFormat());
        out.flush();
        if (out.getStatus().failed())
            return 1;
    }
    return temp.overwriteTargetFileWithTemporary() ? 0 : 1;
}

void CMusicXMLWriter::WriteHeader (juce::XmlElement& root)
{
    TTitleItem title {};
    m_pScore->GetTitleItem (0, &title);
    const juce::String workTitle = TTitleItem::GetLine (title, 0);
    if (workTitle.isNotEmpty())
        TextChild (*root.createNewChildElement ("work"), "work-title", workTitle);

    juce::XmlElement& ident = *root.createNewChildElement ("identification");
    const std::pair<int, const char*> creators[] = { { 2, "composer" }, { 1, "lyricist" } };
    for (const auto& [kind, type] : creators)
    {
        TTitleItem item {};
        m_pScore->GetTitleItem (kind, &item);
        const juce::String line = TTitleItem::GetLine (item, 0);
        if (line.isNotEmpty())
            TextChild (ident, "creator", line).setAttribute ("type", type);
    }
    TTitleItem rights {};
    m_pScore->GetTitleItem (3, &rights);
    if (TTitleItem::GetLine (rights, 0).isNotEmpty())
        TextChild (ident, "rights", TTitleItem::GetLine (rights, 0));
    juce::XmlElement& encoding = *ident.createNewChildElement ("encoding");
    TextChild (encoding, "software", kWriterSoftware);
    TextChild (encoding, "encoding-date", GetDateString (1));
    for (const char* attribute : { "new-system", "new-page" })
    {
        juce::XmlElement* supports = encoding.createNewChildElement ("supports");
        supports->setAttribute ("element", "print");
        supports->setAttribute ("type", "yes");
        supports->setAttribute ("value", "yes");
        supports->setAttribute ("attribute", attribute);
    }

    juce::XmlElement& defaults = *root.createNewChildElement ("defaults");
    juce::XmlElement& scaling = *defaults.createNewChildElement ("scaling");
    TextChild (scaling, "millimeters", "6.35");
    TextChild (scaling, "tenths", "40");
    juce::XmlElement& page = *defaults.createNewChildElement ("page-layout");
    TextChild (page, "page-height", FormatTenths (m_pScore->GetPageHeight (true), true));
    TextChild (page, "page-width", FormatTenths (m_pScore->GetPageWidth (true), true));
    juce::XmlElement& margins = *page.createNewChildElement ("page-margins");
    TextChild (margins, "left-margin", FormatTenths (m_pScore->GetLeftMargin (true), true));
    TextChild (margins, "right-margin", FormatTenths (m_pScore->GetRightMargin (true), true));
    TextChild (margins, "top-margin", FormatTenths (m_pScore->GetTopMargin (true), true));
    TextChild (margins, "bottom-margin", FormatTenths (m_pScore->GetBottomMargin (true), true));
    WriteAppearance (defaults);
    WriteFont (*defaults.createNewChildElement ("music-font"), m_musicFont);
    WriteFont (*defaults.createNewChildElement ("word-font"), m_wordFont);
    WriteFont (*defaults.createNewChildElement ("lyric-font"), m_lyricFont);
}

void CMusicXMLWriter::WriteAppearance (juce::XmlElement& defaults)
{
    TEngraverSettings e {};
    m_pScore->GetEngraver (&e);
    juce::XmlElement& appearance = *defaults.createNewChildElement ("appearance");
    const std::pair<const char*, int> widths[] = {
        { "stem", e.stemLineUnits }, { "beam", e.beamLineUnits }, { "staff", e.staffLineUnits },
        { "leger", e.legerLineUnits }, { "light barline", e.barLineUnits }, { "wedge", e.hairpinThickness },
        { "tuplet bracket", e.tupletThickness },
    };
    for (const auto& [type, units] : widths)
        TextChild (appearance, "line-width", FormatTenths (units, false)).setAttribute ("type", type);
    TextChild (appearance, "note-size", juce::String (e.gracePct)).setAttribute ("type", "grace");
    TextChild (appearance, "distance", FormatTenths (e.beamGapUnits + e.beamLineUnits - 16, false)).setAttribute ("type", "beam");
}

void CMusicXMLWriter::WriteFont (juce::XmlElement& e, const TFontInfo& font)
{
    // an unknown face writes no family: the schema refuses an empty one
    const juce::String family = GetFontName (gFontNames, font.index);
    if (family.isNotEmpty())
        e.setAttribute ("font-family", family);
    e.setAttribute ("font-size", (int) font.size);
    // style bits: 1 bold, 2 italic, both for 3
    if ((font.style & 1) != 0)
        e.setAttribute ("font-weight", "bold");
    if ((font.style & 2) != 0)
        e.setAttribute ("font-style", "italic");
}

void CMusicXMLWriter::WriteCredits (juce::XmlElement& root)
{
    // The first page's texts (a title or composer placed on the page) at their place: the top
    // of the text, in tenths from the paper's left and bottom edges. The page lays them out in
    // units the print scale makes larger or smaller than the paper's.
    CScore& s = *m_pScore;
    const auto paper = [&s] (int layoutUnits) { return MulDiv (layoutUnits, s.m_printPct, 100); };
    const int paperH = s.GetPageHeight (false);
    const int printable = s.GetPageWidth (false) - s.GetLeftMargin (false) - s.GetRightMargin (false);
    static const char* const aligns[] = { "left", "center", "right" };
    // the page holds its texts last added first: written from the last, they keep their order
    for (int i = s.GetNumPageItems() - 1; i >= 0; --i)
    {
        CScoreItem* item = s.GetPageItem (i);
        if (item == nullptr || item->IsDeleted() || item->GetStatus() != PAGETEXT_OBJ)
            continue;
        auto* t = static_cast<CText*> (item);
        const juce::String text = t->GetText();
        if (! t->IsOnPage (0) || text.trim().isEmpty())
            continue;
        const TFontInfo font = t->m_noStyles != 0 ? *t->GetTextFontC() : t->GetNumStyles() > 0 ? t->GetStyle (0).font : TFontInfo {};
        // a text aligned to the page's middle or right side is placed from there
        const int pageAlign = std::clamp<int> (t->m_pageAlign, 0, 2);
        const int x = s.GetLeftMargin (false) + t->m_hOffset + printable * pageAlign / 2;
        const int top = s.GetTopMargin (false) + t->m_vOffset;
        juce::XmlElement& words = *root.createNewChildElement ("credit")->createNewChildElement ("credit-words");
        words.setAttribute ("default-x", FormatTenths (paper (x), false));
        words.setAttribute ("default-y", FormatTenths (paper (paperH - top), false));
        words.setAttribute ("justify", aligns[std::clamp<int> (t->m_align, 0, 2)]);
        words.setAttribute ("halign", aligns[pageAlign]);
        words.setAttribute ("valign", "top");
        // the size printed: a text is drawn 1.3 times its record's size, at the print scale
        if (font.size > 0)
        {
            TFontInfo printed = font;
            printed.size = (int16_t) std::clamp<long> (std::lround (font.size * kFontHeightFactor * s.m_printPct / 100.0), 1, 999);
            WriteFont (words, printed);
        }
        words.addTextElement (text);
    }
}

void CMusicXMLWriter::WritePartList (juce::XmlElement& root)
{
    juce::XmlElement& list = *root.createNewChildElement ("part-list");
    m_scoreParts.assign ((size_t) m_pScore->GetNumTracks(), nullptr);
    // the first system's braces and brackets as part groups, so a new import draws them again
    struct TGroup
    {
        int first, last, number;
        const char* symbol;
    };
    std::vector<TGroup> groups;
    const CLine* line = m_pScore->GetLineCount() > 0 ? m_pScore->GetLine (0) : nullptr;
    for (int i = 0; line != nullptr && i < line->m_numStaves; ++i)
        if (const CStaff* staff = line->GetStaff (i))
            for (const TBracket& b : staff->m_brackets)
                if (b.type == 1 || b.type == 2)
                    groups.push_back ({ i, std::min (i + b.staffSpan, line->m_numStaves - 1), (int) groups.size() + 1,
                                        b.type == 1 ? "brace" : "bracket" });
    for (int i = 0; i < m_pScore->GetNumTracks(); ++i)
    {
        const CTrack* track = m_pScore->GetTrack (i);
        if (track == nullptr)
            continue;
        for (const TGroup& g : groups)
            if (g.first == i)
            {
                juce::XmlElement& start = *list.createNewChildElement ("part-group");
                start.setAttribute ("type", "start");
                start.setAttribute ("number", g.number);
                TextChild (start, "group-symbol", g.symbol);
                TextChild (start, "group-barline", "yes");
            }
        const juce::String id = "P" + juce::String (i + 1);
        // a shown name is written as it shows (a track's default name too); a hidden one as stored
        const bool shown = (track->m_flags & CTrack::kShowName) != 0;
        const juce::String name = track->GetName (! shown);
        juce::XmlElement& part = *list.createNewChildElement ("score-part");
        m_scoreParts[(size_t) i] = &part;
        part.setAttribute ("id", id);
        juce::XmlElement& partName = TextChild (part, "part-name", name);
        if (! shown)
            partName.setAttribute ("print-object", "no");
        // the name the later systems show
        if (const juce::String abbreviation = track->GetAbbr (true); abbreviation.isNotEmpty())
        {
            juce::XmlElement& e = TextChild (part, "part-abbreviation", abbreviation);
            if ((track->m_flags & CTrack::kShowAbbr) == 0)
                e.setAttribute ("print-object", "no");
        }
        juce::XmlElement& instrument = *part.createNewChildElement ("score-instrument");
        instrument.setAttribute ("id", id + "-I1");
        TextChild (instrument, "instrument-name", name);
        juce::XmlElement& midi = *part.createNewChildElement ("midi-instrument");
        midi.setAttribute ("id", id + "-I1");
        // the schema's channels are 1-16
        TextChild (midi, "midi-channel", juce::String (std::clamp ((int) (uint8_t) track->GetChannel (0), 0, 15) + 1));
        const int program = (int8_t) track->GetProgram (0);
        if (program >= 0)
            TextChild (midi, "midi-program", juce::String (program + 1));
        const int volume = (int8_t) track->GetVolume (0);
        if (volume >= 0)
            TextChild (midi, "volume", juce::String (volume * 100 / 127));
        const int pan = (int8_t) track->GetPan (0);
        TextChild (midi, "pan", juce::String (pan * 90 / 64));
        for (auto g = groups.rbegin(); g != groups.rend(); ++g)
            if (g->last == i)
            {
                juce::XmlElement& stop = *list.createNewChildElement ("part-group");
                stop.setAttribute ("type", "stop");
                stop.setAttribute ("number", g->number);
            }
    }
}

void CMusicXMLWriter::WriteUnpitchedInstruments()
{
    for (size_t p = 0; p < m_scoreParts.size() && p < m_unpitchedKeys.size(); ++p)
    {
        juce::XmlElement* part = m_scoreParts[p];
        const CTrack* track = m_pScore->GetTrack ((int) p);
        if (part == nullptr || track == nullptr)
            continue;
        // the score instruments come before the MIDI ones
        int at = IndexOfFirst (*part, "midi-instrument");
        if (at < 0)
            at = part->getNumChildElements();
        const juce::String prefix = "P" + juce::String ((int) p + 1) + "-I";
        const juce::String channel (std::clamp ((int) (uint8_t) track->GetChannel (0), 0, 15) + 1);
        for (size_t k = 0; k < m_unpitchedKeys[p].size(); ++k)
        {
            const int key = m_unpitchedKeys[p][k];
            const juce::String id = prefix + juce::String ((int) k + 2);
            auto* instrument = new juce::XmlElement ("score-instrument");
            instrument->setAttribute ("id", id);
            const char* drum = juce::MidiMessage::getRhythmInstrumentName (key);
            TextChild (*instrument, "instrument-name", drum != nullptr ? juce::String (drum) : "Key " + juce::String (key));
            part->insertChildElement (instrument, at++);
            juce::XmlElement& midi = *part->createNewChildElement ("midi-instrument");
            midi.setAttribute ("id", id);
            TextChild (midi, "midi-channel", channel);
            TextChild (midi, "midi-unpitched", juce::String (std::clamp (key, 0, 127) + 1));
        }
    }
}

// A measure inside the piece whose number is the one before it again (the half of a measure
// split at a repeat) is not counted: it is written implicit, named "X1", "X2" ..., and the
// measures after it count on without it. A first measure is number 1; a pickup before it,
// which prints no number, is 0, as readers expect of an implicit first measure.
void CMusicXMLWriter::NameMeasures()
{
    const int numBars = m_pScore->GetNumBars();
    m_measureNames.assign ((size_t) numBars, {});
    m_uncounted.assign ((size_t) numBars, false);
    int uncounted = numBars > 0 && ! CBarNumber::IsShownAt (m_pScore->GetBar (0), nullptr) ? 1 : 0;
    int previous = 0, splits = 0;
    for (int b = 0; b < numBars; ++b)
    {
        CBar* bar = m_pScore->GetBar (b);
        const int shown = CBarNumber::GetDisplayNumber (bar);
        if (b > 0 && (bar->m_flags & CBar::kPickup) == 0 && shown == previous)
        {
            m_uncounted[(size_t) b] = true;
            m_measureNames[(size_t) b] = "X" + juce::String (++splits);
            ++uncounted;
        }
        else
            m_measureNames[(size_t) b] = juce::String (b + 1 - uncounted);
        previous = shown;
    }
}

void CMusicXMLWriter::WritePart (juce::XmlElement& root)
{
    m_pTrack = m_pScore->GetTrack (m_part);
    if (m_pTrack == nullptr)
        return;
    juce::XmlElement& part = *root.createNewChildElement ("part");
    part.setAttribute ("id", "P" + juce::String (m_part + 1));
    std::fill (std::begin (m_clefAhead), std::end (m_clefAhead), false);
    m_clockDivisions = ChooseDivisionsPerClock();
    NameMeasures();
    m_measure = 0;
    m_pBeam = m_pGraceBeam = nullptr;
    m_pEnding = nullptr;
    m_endingStop = -1;
    m_lyricStates.assign (8, {});
    m_extenders.clear();
    FindVoiceTies();
    for (int m = 0; m < m_pScore->GetNumBars(); ++m)
    {
        m_measure = m;
        WriteMeasure (part);
    }
    // spans a part never closed do not reach the next part, where their numbers would clash
    m_tuplets.clear();
    m_tupletNumbers.clear();
    m_slurs.clear();
    m_slurNumbers.clear();
    m_trillLines.clear();
    m_ties.clear();
    m_wedgeStops.clear();
    m_pedalStops.clear();
    m_octaveStops.clear();
    m_measureOctaves.clear();
    m_messaDiVoce.clear();
}

bool WriteMusicXMLFile (CScore* score, CArtist* measuring, const juce::File& path)
{
    if (score == nullptr)
        return false;
    auto writer = std::make_unique<CMusicXMLWriter>();
    return writer->WriteScore (score, measuring, path) == 0;
}
