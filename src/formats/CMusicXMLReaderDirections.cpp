// The MusicXML importer's directions (words, tempo, dynamics, wedges, octave shifts, pedals,
// coda), lyrics, endings and harmony. The items are collected while the measures are read and
// made once every measure's slots are settled.
#include "formats/CMusicXMLReader.h"
#include "layout/PlaceSystem.h"
#include "layout/PlaceTexts.h"
#include "layout/PlaceWordsBelow.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "drawing/MeasureGraphics.h"
#include "formats/MusicXMLValues.h"
#include "formats/ReadMusicXMLFile.h"
#include "items/CDurationUtil.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CGuitarFrame.h"
#include "items/CHairpin.h"
#include "items/CLyric.h"
#include "items/COttava.h"
#include "items/CPedal.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTextJumper.h"
#include "items/TExprPlayback.h"
#include "items/TextItemDraw.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordKinds.h"
#include "libraries/ChordNameLookup.h"
#include "libraries/ChordNames.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"
#include "score/TScoreFontSet.h"
#include "score/TLayoutContext.h"

using namespace MusicXMLValues;

namespace
{
constexpr int kPedalDown = 0xE650, kPedalUp = 0xE655, kSegnoGlyph = 0xE047, kCodaGlyph = 0xE048;

// A pedal change point's slot, kept relative to the pedal's own slot (1024 a measure): the
// clock's slot in measure `at`, `bars` measures after the pedal's.
int ChangePointSlot (CBar& at, int clock, int bars, int pedalSlot) { return at.ClockToSlot (clock, false) + 1024 * bars - pedalSlot; }
// Tenths the pedal-up sign and a gap take before a pedal-down sign at the same note.
constexpr int kPedalUpRoom = 22;

int BeatUnitIndex (const juce::String& t, int current)
{
    static const std::pair<const char*, int> names[] = {
        { "breve", 0 }, { "whole", 1 }, { "half", 2 }, { "quarter", 3 }, { "eighth", 4 }, { "16th", 5 }, { "sixteenth", 5 },
        { "32nd", 6 }, { "thirtysecond", 6 }, { "64th", 7 }, { "sixtyFourth", 7 }, { "sixty-fourth", 7 },
    };
    for (const auto& [name, index] : names)
        if (t == name)
            return index;
    return current;
}

// Index of a dynamic name; -1 for names that are not one of the sixteen.
int DynamicKind (const juce::String& name)
{
    for (int i = 0; i < kNumDynamicKinds; ++i)
        if (name == gDynamicNames[i])
            return i;
    return -1;
}

int16_t Short (int64_t v) { return (int16_t) std::clamp<int64_t> (v, -32000, 32000); }

// A position attribute in tenths, kept where the arithmetic on it cannot overflow.
int Tenths (const juce::XmlElement& e, const char* name, int def = 0) { return ClampInt (AttrInt (e, name, def), -100000, 100000); }
// A dynamic or wedge under the staff, in 1/100 space from the staff's dynamics line (two spaces
// under the bottom line): default-y is the height over the top line, relative-y the shift from
// where it would stand, both in tenths, ten to a staff space at any page scaling. Without either
// it stands on the line, as one entered here does.
int BelowDynamicsLine (const juce::XmlElement& e)
{
    if (e.hasAttribute ("default-y"))
        return -10 * Tenths (e, "default-y") - 600;
    return -10 * Tenths (e, "relative-y");
}
// The same over the staff: the file's default-y measured alike, else where one entered over
// the staff stands (two spaces over the top line, a wedge's middle clear of the lines).
int AboveDynamicsLine (const juce::XmlElement& e)
{
    if (e.hasAttribute ("default-y"))
        return -10 * Tenths (e, "default-y") - 600;
    return CDynamic::EnteredVOffset (true) - 10 * Tenths (e, "relative-y");
}
// Letter index 0-6 (C-B) of a step text; 0 for anything else.
int StepOf (const juce::String& step)
{
    const int i = juce::String ("CDEFGAB").indexOfChar (juce::CharacterFunctions::toUpperCase (step[0]));
    return std::max (0, i);
}
// Baseline to baseline of lyric lines the file does not place (1/100 space), as the staff's own.
constexpr int kLyricLineSpacing = 200;
// An octave line's end slot: at its last clock, but before the slot of the clock after it,
// where the first note it no longer covers may stand. Playback shifts the notes of its staff
// up to that slot: one that starts by the last clock is kept under it, and one after it left
// out, where a clock and the next share a slot or the spacing put the note off its clock's.
int OttavaEndSlot (CBar& bar, CTrkBar* tb, int staff, int endClock)
{
    const int at = bar.ClockToSlot (endClock, false);
    const int after = bar.ClockToSlot (endClock + 1, false);
    int slot = std::max (0, std::min (at, after - 1));
    int lastIn = -1, firstOut = 1024;
    for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextAnyNote (it);)
    {
        auto* n = static_cast<CRawNote*> (it);
        bool onStaff = false;
        for (int h = 0; h < n->GetNumParts() && ! onStaff; ++h)
            onStaff = n->GetHead (h)->GetStaff() == staff;
        // grace notes are left to the clock's slot: they are read at clocks before the note
        // they lead into, and stored at its clock
        if (! onStaff || n->IsGrace())
            continue;
        if (n->GetClock() <= endClock)
            lastIn = std::max (lastIn, (int) n->GetSlot());
        else
            firstOut = std::min (firstOut, (int) n->GetSlot());
    }
    if (lastIn >= firstOut)
        return slot; // notes on both sides share a slot: no end parts them
    return std::clamp (slot, std::max (lastIn, 0), std::max (firstOut - 1, 0));
}

// The frame a text item draws for a MusicXML enclosure, -1 for none. Shapes the items have no
// frame for (triangles, diamonds, polygons) take a rectangle: the text still shows enclosed.
int EnclosureKind (const juce::String& shape)
{
    if (shape == "none" || shape.isEmpty())
        return -1;
    if (shape == "oval" || shape == "circle")
        return 2;
    if (shape == "bracket")
        return 7; // a line over the text with its ends turned down
    if (shape == "inverted-bracket")
        return 10;
    return 0;
}

// The kind of a harmony as the chord library names kinds: its kind value's text, and its shown
// degrees ("7" and "sus4", "7" and "#5#9", "minor7" and "add11"). Kind values the library names
// otherwise or does not hold keep their usual symbols.
struct THarmonyKind
{
    juce::String base, degrees;
    juce::String Text() const { return (base + " " + degrees).trim(); }
};
THarmonyKind HarmonyKindOf (const juce::XmlElement& harmony, const juce::XmlElement* kind)
{
    juce::String base;
    if (kind != nullptr && kind->hasAttribute ("text"))
        base = kind->getStringAttribute ("text");
    else if (kind != nullptr)
    {
        static const std::pair<const char*, const char*> others[] = {
            { "major-minor", "minor maj7" }, { "major-11th", "maj11" }, { "Neapolitan", "N6" }, { "Italian", "It+6" },
            { "French", "Fr+6" },            { "German", "Ger+6" },     { "Tristan", "Tristan" }, { "pedal", "pedal" },
        };
        const juce::String value = kind->getAllSubText().trim();
        // the major triad's name is no text of its own: its degrees stand alone ("add9")
        base = value == "major" ? juce::String() : ChordKindTextOf (value);
        for (const auto& [from, to] : others)
            if (base.isEmpty() && value == from)
                base = to;
    }
    juce::String words;
    for (const auto* d : harmony.getChildWithTagNameIterator ("degree"))
    {
        if (d->getStringAttribute ("print-object") == "no")
            continue;
        const int64_t value = ChildInt (*d, "degree-value", 0);
        const int64_t alter = ChildInt (*d, "degree-alter", 0);
        const juce::String type = ChildText (*d, "degree-type").trim();
        if (value < 1 || value > 13)
            continue;
        const juce::String number (value);
        if (type == "subtract")
            words << " omit" << number;
        else if (type == "suspend")
            words << " sus" << number;
        else if (alter != 0)
            words << juce::String::repeatedString (alter < 0 ? "b" : "#", (int) std::min<int64_t> (std::abs (alter), 2)) << number;
        else if ((base == "sus4" || base == "sus2") && words.isEmpty() && (value == 7 || value == 9 || value == 13))
            base = number + " " + base; // a seventh, ninth or thirteenth over the suspension
        else if ((base == "6" || base == "minor6") && value == 9)
            base += "/9";
        else
            words << " add" << number;
    }
    words = words.trim();
    // an alteration right after the root would read as the root's own ("C" "b5" as "Cb5", B5)
    if (base.isEmpty() && (words.startsWithChar ('b') || words.startsWithChar ('#')))
        words = "(" + words + ")";
    return { base, words };
}

// The text of a chord the library does not hold: its kind in the words the library shows its own
// kind of that name in by `score`'s options ("m" for "minor", "ma" for "maj"), then its degrees,
// within the bytes the chord's text holds.
juce::String ShownKindText (const CScore* score, const THarmonyKind& k, const juce::String& root, const juce::String& bass)
{
    juce::String base = k.base;
    for (int i = 0; i < kNumChordKinds && base.isNotEmpty(); ++i)
        if (GetChordTypeName (i) == base)
        {
            CGuitarFrame f;
            f.type = (uint8_t) i;
            juce::String name;
            BuildChordName (name, gGuitarLib, f, score, nullptr, &base, nullptr);
            break;
        }
    // a major triad's degrees follow the root ("Cadd9"), any other's stand apart from the kind
    juce::String degrees = k.degrees;
    const auto text = [&] { return base + (base.isNotEmpty() && degrees.isNotEmpty() ? " " : "") + degrees; };
    const auto fits = [&] { return (int) std::strlen ((root + text() + bass).toRawUTF8()) < (int) sizeof (CGuitarFrame::text); };
    if (! fits())
        degrees = degrees.removeCharacters (" ");
    if (! fits())
        degrees = degrees.replace ("omit", "no");
    if (! fits())
        return base.removeCharacters (" ") + degrees;
    return text();
}
// The voice of the stream a line, pedal or dynamic of staff starting at clock goes in: one whose
// note or rest starts there (voice 0 first). In another stream the item would move on to that stream's
// next note, and a staff's voice 0 may have no notes at all (a piano's left hand in voice 5).
int OnsetVoice (CTrkBar* tb, int staff, int clock)
{
    const CBarItem* first = tb->FindNoteAtClock (TItemSV { staff, 0 }, false, clock);
    if (first == nullptr)
        first = tb->FindNoteAtClock (TItemSV { staff, -1 }, false, clock);
    return first != nullptr ? first->GetVoice() : 0;
}
} // namespace

int CMusicXMLReader::DirectionClock (const TXmlDirection& d) const
{
    return std::clamp (m_clock + d.offset - m_graceOffset, 0, kMaxClock);
}

TXmlItem CMusicXMLReader::DirectionItem (TXmlItem::EKind kind, const TXmlDirection& d, int clock) const
{
    TXmlItem r;
    r.kind = kind;
    r.track = m_partIndex;
    r.measure = m_measure;
    r.clock = clock;
    r.staff = d.staff;
    r.playOffset = d.playOffset;
    return r;
}

int CMusicXMLReader::ConvertY (const juce::XmlElement& e, int def) const
{
    const char* attr = e.hasAttribute ("default-y") ? "default-y" : e.hasAttribute ("relative-y") ? "relative-y" : nullptr;
    if (attr == nullptr)
        return def;
    return (int) std::clamp (AttrReal (e, attr) * m_millimeters / m_tenths / 25.4 * 100, -100000.0, 100000.0);
}

int CMusicXMLReader::MeasureWidth (const TXmlItem& r) const
{
    const std::vector<TXmlMeasure>& measures = m_parts[(size_t) r.track].measures;
    return r.measure < (int) measures.size() ? measures[(size_t) r.measure].width : 0;
}

bool CMusicXMLReader::IsPlacedOnStaff (const TXmlItem& r) const
{
    return r.kind == TXmlItem::kText && r.hasX && MeasureWidth (r) <= 0 && (r.text.startsWith ("pizz") || r.text.startsWith ("Pizz"));
}

int CMusicXMLReader::PlaceSlot (const TXmlItem& r, CBar* bar) const
{
    const int width = MeasureWidth (r);
    if (! r.hasX || width <= 0)
        return bar->ClockToSlot (r.clock, false);
    int x = r.x;
    if (bar->GetLine() != nullptr && bar->GetLine()->m_firstBar == r.measure)
        x -= 60;
    // a default-x outside the measure stays at its edge
    return std::clamp ((int) ((double) x / width * 1024), 0, 1023);
}

bool CMusicXMLReader::AnchorAtNote (const TXmlItem& r, CBar* bar, int& slot, int& clock, int& hOffset) const
{
    slot = PlaceSlot (r, bar);
    clock = r.clock;
    hOffset = 0;
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    const int width = MeasureWidth (r);
    if (! r.hasX || width <= 0 || tb == nullptr)
        return false;
    // places on the file's measure as slots: a note the file does not place stands where its
    // time in the measure falls
    const bool systemStart = bar->GetLine() != nullptr && bar->GetLine()->m_firstBar == r.measure;
    const auto fileSlot = [&] (int x) { return (int) ((double) (x - (systemStart ? 60 : 0)) / width * 1024); };
    const int total = std::max (1, bar->GetTotalClocks());
    const CBarItem* best = nullptr;
    const CBarItem* last = nullptr;
    int bestDistance = 0, bestX = 0;
    bool placed = false;
    for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
    {
        const auto* item = static_cast<const CBarItem*> (it);
        if (item->GetStaff() != r.staff || item->IsGrace())
            continue;
        const auto x = m_noteXs.find (std::make_tuple (r.track, r.measure, r.staff, item->GetClock()));
        const int place = x != m_noteXs.end() ? fileSlot (x->second) : (int) ((int64_t) item->GetClock() * 1024 / total);
        const int distance = std::abs (place - slot);
        if (best == nullptr || distance < bestDistance)
        {
            best = item;
            bestDistance = distance;
            placed = x != m_noteXs.end();
            bestX = placed ? x->second : 0;
        }
        if (last == nullptr || item->GetClock() > last->GetClock())
            last = item;
    }
    // nearer the measure's end than any note: by its x, but not before the last note
    if (best == nullptr || bestDistance > 1024 - slot)
    {
        if (last != nullptr)
            slot = std::max<int> (slot, last->m_slot);
        return false;
    }
    slot = best->m_slot;
    clock = best->GetClock();
    if (! placed)
        return true;
    hOffset = (int) std::clamp<int64_t> ((int64_t) (r.x - bestX) * 10, -30000, 30000);
    const CStaff* staff = bar->GetStaff (r.track);
    // the unrounded space, then as the drawing converts the offset: a small staff's whole
    // pixels would reach past the content's start
    const float space = staff != nullptr ? staff->GetSpaceSize (m_pScore, r.staff) : 0.0f;
    if (hOffset < 0 && space > 0.0f)
    {
        const int room = std::max (0, bar->SlotToX (slot, staff) - bar->GetContentLeft());
        hOffset = std::max (hOffset, -(int) std::floor (100.0f * (float) room / space));
        for (int k = 0; k < 100 && hOffset < 0 && staff->UnitsToScreen (m_pScore, hOffset, r.staff) < -room; ++k)
            ++hOffset;
    }
    return true;
}

// ---- reading

int CMusicXMLReader::ReadDirection (const juce::XmlElement& e)
{
    TXmlDirection d;
    d.placement = Placement (e.getStringAttribute ("placement"));
    d.above = d.placement != -1;
    const int64_t staff = ChildInt (e, "staff", 1) - 1;
    d.staff = staff >= 0 && staff < std::min (m_pTrack->GetNumStaves(), kMaxClefStaves) ? (int) staff : 0;
    if (const auto* offset = e.getChildByName ("offset"))
    {
        d.offset = std::clamp (DurationToClocks (std::abs (ParseInt (offset->getAllSubText(), 0))), 0, kMaxClock);
        if (ParseInt (offset->getAllSubText(), 0) < 0)
            d.offset = -d.offset;
        if (offset->getStringAttribute ("sound") == "no")
            d.playOffset = -d.offset;
        d.offsetHeard = offset->getStringAttribute ("sound") == "yes";
    }
    if (const auto* sound = e.getChildByName ("sound"))
        if (sound->hasAttribute ("tempo"))
        {
            // a sound without a tempo sets none (words under it stay words)
            const double tempo = AttrReal (*sound, "tempo", 0);
            if (tempo >= 1)
            {
                d.hasSoundTempo = true;
                d.soundTempo = (int) std::lround (std::min (tempo, 1000.0));
            }
        }
    bool markedDynamic = false, markedTempo = false;
    // the words and dynamics of the direction, in order: the items each made, its height, its x
    struct TTypeRead
    {
        bool dynamics = false;
        size_t item = 0, end = 0;
        juce::String y;
        bool hasX = false;
    };
    std::vector<TTypeRead> read;
    for (const auto* type : e.getChildWithTagNameIterator ("direction-type"))
    {
        const juce::XmlElement* c = type->getFirstChildElement();
        if (c == nullptr)
            continue;
        const juce::String tag = c->getTagName();
        if (tag == "words" || tag == "dynamics")
            read.push_back ({ tag == "dynamics", m_items.size(), m_items.size(), c->getStringAttribute ("default-y"), c->hasAttribute ("default-x") });
        int err = 0;
        if (tag == "wedge")
            err = ReadWedge (*c, d);
        else if (tag == "dashes")
            ReadDashes (*c, d, read.empty() ? m_items.size() : read.front().item);
        else if (tag == "words")
            err = ReadWords (*c, d);
        else if (tag == "rehearsal")
            ReadRehearsal (*c, d);
        else if (tag == "dynamics")
            err = ReadDynamics (*c, d, std::max (0, m_clock - m_graceOffset));
        else if (tag == "octave-shift")
            err = ReadOctaveShift (*c, d);
        else if (tag == "metronome")
            err = ReadMetronome (*c, d);
        else if (tag == "pedal")
            err = ReadPedal (*c, d);
        else if (tag == "segno" || tag == "coda")
            err = ReadSegnoCoda (*c, d);
        if (err != 0)
            return err;
        if (tag == "words" || tag == "dynamics")
            read.back().end = m_items.size();
        m_lastDirectionType = tag;
        markedDynamic = markedDynamic || tag == "dynamics";
        markedTempo = markedTempo || tag == "metronome" || (tag == "words" && d.hasSoundTempo);
    }
    // words on the line of the direction's dynamic stand beside it, before or after it as written
    // (the layout sets them there)
    const auto dynamic = std::find_if (read.begin(), read.end(), [this] (const TTypeRead& t) {
        return t.dynamics && t.end == t.item + 1 && m_items[t.item].kind == TXmlItem::kDynamic;
    });
    for (const TTypeRead& t : read)
        if (dynamic != read.end() && ! t.dynamics && t.end == t.item + 1 && m_items[t.item].kind == TXmlItem::kText
            && (t.y.isEmpty() || t.y == dynamic->y) && m_dynamicWords.size() < kMaxItems)
        {
            const TXmlItem& dyn = m_items[dynamic->item];
            m_dynamicWords.push_back ({ dyn.track, dyn.measure, dyn.staff, dyn.value, m_items[t.item].text, t.item > dynamic->item, t.hasX });
            // their height is the dynamic's: they start on its side where entered words do
            m_items[t.item].hasY = false;
            // the direction's offset moves its words with its dynamic, which stands at its note:
            // they stand at the dynamic's time (words the file places across go by their x)
            if (! t.hasX)
                m_items[t.item].clock = dyn.clock;
        }
    if (d.hasSoundTempo && ! markedTempo)
        SoundTempo (d.soundTempo, DirectionClock (d));
    if (const auto* sound = e.getChildByName ("sound"))
    {
        // the words beside a jump are its text
        int words = -1;
        for (const TTypeRead& t : read)
            if (words < 0 && ! t.dynamics && t.end == t.item + 1 && m_items[t.item].kind == TXmlItem::kText)
                words = (int) t.item;
        ReadSoundJumps (*sound, words);
    }
    // a sound's dynamics with no mark plays as the nearest level of the track's table, unseen
    if (const auto* sound = e.getChildByName ("sound"); sound != nullptr && ! markedDynamic && sound->hasAttribute ("dynamics")
                                                        && m_items.size() < kMaxItems)
    {
        // a percentage of the forte velocity 90
        const double velocity = std::clamp (AttrReal (*sound, "dynamics", 0) * 0.9, 0.0, 127.0);
        int kind = 0;
        for (int k = 1; k < 10; ++k)
            if (std::abs (m_pTrack->m_dynamics[k] - velocity) < std::abs (m_pTrack->m_dynamics[kind] - velocity))
                kind = k;
        TXmlItem r = DirectionItem (TXmlItem::kDynamic, d, DirectionClock (d));
        r.value = kind;
        r.hidden = true;
        r.text = gDynamicNames[kind];
        m_items.push_back (r);
    }
    return 0;
}

int CMusicXMLReader::ReadSegnoCoda (const juce::XmlElement& e, const TXmlDirection& d)
{
    const bool segno = e.hasTagName ("segno");
    const int clock = DirectionClock (d);
    if (clock > 0)
    {
        // further into the measure the sign stands at its note, over the staff unless the file
        // puts it under; the first part's serves every part, as a measure's mark does
        const int glyph = segno ? kSegnoGlyph : kCodaGlyph;
        if (m_items.size() >= kMaxItems || std::any_of (m_items.begin(), m_items.end(), [&] (const TXmlItem& o) {
                return o.kind == TXmlItem::kSymbol && o.value == glyph && o.measure == m_measure && o.clock == clock && o.track != m_partIndex;
            }))
            return 0;
        TXmlItem r = DirectionItem (TXmlItem::kSymbol, d, clock);
        r.value = glyph;
        r.x = Tenths (e, "relative-x");
        // the coda's circle reaches under its baseline, the segno's ends at it
        r.y = d.placement == -1 ? 950 : segno ? -50 : -200;
        m_items.push_back (r);
        return 0;
    }
    // at its start it is the measure's mark, as a barline's segno is; one serves every part
    const int kind = segno ? CJumper::kSegno : CJumper::kCoda;
    for (CScoreItem* it = nullptr; m_pBar->GetNextItem (it, TEXTJUMPER_OBJ);)
        if (static_cast<const CJumper*> (it)->m_kind == kind)
            return 0;
    CTextJumper j;
    j.IBarItem (0, 0, 0);
    j.InitJumper (kind, Layout());
    // the sign alone, as the file writes it, at the size of the staff's signs
    j.SetText (segno ? "#1" : "#2");
    if (CStaff* st = m_pBar->GetStaff (0); st != nullptr && st->UnitsToScreen16 (m_pScore, 0, 100.0f) > 0.0f)
        j.m_charFont.size = (decltype (j.m_charFont.size)) std::clamp (std::lround (100.0f * st->GetMusicFontSize (m_pScore, 0) / st->UnitsToScreen16 (m_pScore, 0, 100.0f)), 4L, 200L);
    j.m_textHOffset = Short (AttrInt (e, "relative-x") * 1000);
    return m_pBar->InsertItem (&j) == nullptr ? kMusicXmlNotBuilt : 0;
}

// A sound's jumps become the measure's navigation marks, as the program's own D.S., D.C., Fine
// and To Coda; its segno and coda mark the measure a jump goes to. `words` is the index of the
// direction's words item, which becomes the first mark's text (-1: none; the mark shows nothing,
// as in the file).
void CMusicXMLReader::ReadSoundJumps (const juce::XmlElement& sound, int words)
{
    static constexpr struct
    {
        const char* attribute;
        int kind;
    } kJumps[] = { { "segno", CJumper::kSegno },       { "coda", CJumper::kCoda },       { "tocoda", CJumper::kToCoda },
                   { "dalsegno", CJumper::kDSFine }, { "dacapo", CJumper::kDCFine }, { "fine", CJumper::kFine } };
    for (const auto& jump : kJumps)
    {
        const juce::String value = sound.getStringAttribute (jump.attribute).trim();
        if (value.isEmpty() || (jump.kind == CJumper::kDCFine && value != "yes") || m_items.size() >= kMaxItems)
            continue;
        const bool shown = jump.kind >= CJumper::kToCoda && words >= 0;
        TXmlItem r;
        if (shown)
            r = m_items[(size_t) words];
        r.kind = TXmlItem::kJump;
        r.track = m_partIndex;
        r.measure = m_measure;
        r.value = jump.kind;
        // al Coda or al Fine as the words say; else decided once the piece is read
        r.number = -1;
        if (jump.kind == CJumper::kDSFine || jump.kind == CJumper::kDCFine)
        {
            const juce::String lower = r.text.toLowerCase();
            r.number = lower.contains ("coda") ? 1 : lower.contains ("fine") ? 0 : -1;
        }
        if (shown)
        {
            m_items[(size_t) words] = r;
            words = -1;
        }
        else
            m_items.push_back (r);
    }
}

bool CMusicXMLReader::MakeJump (const TXmlItem& r)
{
    CBar* bar = m_pScore->GetBar (r.measure);
    if (bar == nullptr)
        return true;
    int kind = r.value;
    if (kind == CJumper::kDSFine || kind == CJumper::kDCFine)
    {
        // a D.S. or D.C. that names neither goes on to the coda of a piece that has a To Coda
        const bool coda = r.number == 1
                          || (r.number < 0 && std::any_of (m_items.begin(), m_items.end(), [] (const TXmlItem& o) {
                                  return o.kind == TXmlItem::kJump && o.value == CJumper::kToCoda;
                              }));
        if (coda)
            kind = kind == CJumper::kDSFine ? CJumper::kDSCoda : CJumper::kDCCoda;
    }
    // one mark of a kind serves the measure in every part
    for (CScoreItem* it = nullptr; bar->GetNextItem (it, TEXTJUMPER_OBJ);)
        if (static_cast<const CJumper*> (it)->m_kind == kind)
            return true;
    CTextJumper j;
    j.IBarItem (0, 0, 0);
    j.InitJumper (kind, Layout());
    j.SetText (r.text);
    if (r.text.isNotEmpty() && r.font.size > 0)
        j.m_font = r.font;
    // its words' baseline where the file puts it, else on the side it names (the placement
    // then keeps it clear of the staff); a mark the file places nowhere stands as entered
    if (r.text.isNotEmpty() && r.hasY)
        j.m_textVOffset = Short (10 * (r.above ? r.y : -r.y));
    else if (r.text.isNotEmpty() && r.placement != 0)
        j.m_textVOffset = (int16_t) (r.placement > 0 ? CTextJumper::kVOffsetAbove : CTextJumper::kVOffsetBelow);
    return bar->InsertItem (&j) != nullptr;
}

void CMusicXMLReader::SoundTempo (int quarterTempo, int clock)
{
    if (m_items.size() >= kMaxItems || quarterTempo < 1)
        return;
    TXmlItem r;
    r.kind = TXmlItem::kTempo;
    r.track = m_partIndex;
    r.measure = m_measure;
    r.clock = clock;
    r.beatUnit = 3;
    r.perMinute = quarterTempo;
    r.hidden = true;
    m_items.push_back (r);
}

int CMusicXMLReader::ReadWedge (const juce::XmlElement& e, const TXmlDirection& d)
{
    const int number = (int) AttrInt (e, "number", 1) - 1;
    const int defaultX = Tenths (e, "default-x");
    const juce::String type = e.getStringAttribute ("type");
    if (type == "stop")
        StopWedge (number, d, defaultX);
    else if ((type == "crescendo" || type == "diminuendo") && m_pendingWedges.size() < kMaxPending)
    {
        TXmlItem w = DirectionItem (TXmlItem::kHairpin, d, DirectionClock (d));
        w.hairpinKind = type == "crescendo" ? 0 : 1;
        w.hasX = e.hasAttribute ("default-x");
        w.x = defaultX + (m_lastDirectionType == "dynamics" ? 20 : 0);
        // one the file places nowhere stands as the file's height says, else two spaces under
        // the dynamics line
        if (d.placement == 1)
            w.y = AboveDynamicsLine (e);
        else if (d.placement == -1)
            w.y = BelowDynamicsLine (e);
        else
            w.y = -10 * ConvertY (e, -60) - 400;
        w.relX = Tenths (e, "relative-x");
        w.number = number;
        m_pendingWedges.push_back (w);
    }
    return 0;
}

void CMusicXMLReader::StopWedge (int number, const TXmlDirection& d, int defaultX)
{
    const auto it = std::find_if (m_pendingWedges.begin(), m_pendingWedges.end(), [number] (const TXmlItem& w) { return w.number == number; });
    if (it == m_pendingWedges.end())
        return;
    TXmlItem w = *it;
    m_pendingWedges.erase (it);
    w.endMeasure = m_measure;
    w.endClock = DirectionClock (d);
    w.endPlayOffset = d.playOffset;
    if (w.measure == w.endMeasure && w.clock == w.endClock)
        w.clock = m_lastNoteClock;
    else if (w.measure == w.endMeasure && w.endClock < w.clock)
    {
        // a stop the file writes after its start but places before it (after a backup): the
        // wedge runs between the two places, the way it opens or closes kept
        std::swap (w.clock, w.endClock);
        w.hasX = false;
        w.relX = 0;
        w.endX = 0;
        w.endPlayOffset = w.playOffset;
        if (m_items.size() < kMaxItems)
            m_items.push_back (w);
        return;
    }
    if (m_lastDirectionType == "dynamics")
        w.endX = defaultX != 0 ? defaultX : w.endX - 10;
    if (m_items.size() < kMaxItems)
        m_items.push_back (w);
}

// Dashes after a written crescendo ("cresc. - - -") carry it on to where they stop, as a wedge
// lasts to its stop; after other words ("ritard. - - -") they draw the words' dashed line there.
void CMusicXMLReader::ReadDashes (const juce::XmlElement& e, const TXmlDirection& d, size_t firstOfDirection)
{
    // numbered apart from the wedges, which the file counts on their own
    const int number = (int) kMaxPending + (int) std::clamp<int64_t> (AttrInt (e, "number", 1), 1, 16) - 1;
    const juce::String type = e.getStringAttribute ("type");
    if (type == "stop")
        StopWedge (number, d, 0);
    else if (type == "start" && m_items.size() > firstOfDirection && m_pendingWedges.size() < kMaxPending
             && ((m_items.back().kind == TXmlItem::kHairpin && m_items.back().text.isNotEmpty()) || m_items.back().kind == TXmlItem::kText))
    {
        TXmlItem w = m_items.back();
        m_items.pop_back();
        w.number = number;
        w.dashes = w.kind == TXmlItem::kText;
        m_pendingWedges.push_back (w);
    }
}

int CMusicXMLReader::ReadWords (const juce::XmlElement& e, const TXmlDirection& d)
{
    TXmlItem r;
    r.track = m_partIndex;
    r.above = d.above;
    r.placement = d.placement;
    r.measure = m_measure;
    r.clock = DirectionClock (d);
    r.staff = d.staff;
    r.font = d.hasSoundTempo ? m_tempoFont : m_wordFont;
    ReadFont (e, r.font);
    // an expression holds one line: the file's line breaks become spaces
    r.text = e.getAllSubText().trim().replace ("\r\n", " ").replaceCharacters ("\r\n", "  ");
    r.enclosure = EnclosureKind (e.getStringAttribute ("enclosure", "none"));
    r.hasX = e.hasAttribute ("default-x");
    r.x = Tenths (e, "default-x");
    // relative-y moves the words from where default-y (else the staff's edge on their side)
    // puts them, up when positive
    const int relY = Tenths (e, "relative-y");
    // with neither, plain words start where entered words do (MakeText); tempo words under the
    // staff hang from a space below its bottom line: their offset is taken from their top less 16
    // units a point and a margin, and their letters rise a little higher than that in large sizes
    r.hasY = e.hasAttribute ("relative-y") || e.hasAttribute ("default-y");
    if (! r.hasY)
    {
        // a point is a larger share of a smaller staff's space
        const int staffSize = m_pTrack != nullptr ? std::max (8, (int) m_pTrack->m_staffSize) : 21;
        r.y = d.above ? 0 : (700 + 20 * std::max (1, (int) r.font.size) * 21 / staffSize) / 10;
    }
    else if (! e.hasAttribute ("relative-y"))
        r.y = d.above ? Tenths (e, "default-y") : std::abs (Tenths (e, "default-y"));
    else if (e.hasAttribute ("default-y"))
        r.y = d.above ? Tenths (e, "default-y") + relY : -(Tenths (e, "default-y") + relY);
    else
        r.y = d.above ? relY : 40 - relY;
    if (r.text.isEmpty() || m_items.size() >= kMaxItems)
        return 0;
    const juce::String lower = r.text.toLowerCase();
    if (lower.contains ("cresc") || lower.contains ("diminuendo"))
    {
        // a written crescendo: the text is drawn in place of a wedge
        r.kind = TXmlItem::kHairpin;
        r.endMeasure = r.measure;
        r.endClock = std::min (kMaxClock, r.clock + 1);
        r.playOffset = d.playOffset;
        r.hairpinKind = lower.contains ("decresc") || lower.contains ("dim") ? 1 : 0;
        // its baseline from the dynamics line, as a wedge's middle: at the file's height, else
        // on the line, or a space and a half over the top line when the file puts it above
        if (e.hasAttribute ("default-y") || d.placement != 1)
            r.y = BelowDynamicsLine (e);
        else
            r.y = -750 - 10 * Tenths (e, "relative-y");
    }
    else if (d.hasSoundTempo)
    {
        r.kind = TXmlItem::kTempo;
        r.beatUnit = 3;
        r.perMinute = d.soundTempo;
    }
    else
    {
        r.kind = TXmlItem::kText;
        r.relX = Tenths (e, "relative-x");
        // words at the very place of earlier words of the measure stand a line further out
        size_t first = m_items.size();
        while (first > 0 && m_items[first - 1].track == r.track && m_items[first - 1].measure == r.measure)
            --first;
        for (size_t i = first; i < m_items.size(); ++i)
        {
            const TXmlItem& o = m_items[i];
            if (o.kind == TXmlItem::kText && o.clock == r.clock && o.staff == r.staff && o.above == r.above && o.hasX == r.hasX && o.x == r.x
                && o.relX == r.relX && o.y == r.y)
                r.y += 2 * std::max<int> (o.font.size, 1);
        }
    }
    m_items.push_back (r);
    return 0;
}

void CMusicXMLReader::ReadRehearsal (const juce::XmlElement& e, const TXmlDirection& d)
{
    TXmlItem r;
    r.kind = TXmlItem::kRehearsal;
    r.track = m_partIndex;
    r.measure = m_measure;
    r.clock = DirectionClock (d);
    r.above = d.above;
    r.text = e.getAllSubText().trim();
    TScoreFontSet sets[3];
    m_pScore->GetFontSets (sets);
    r.font = sets[std::clamp<int> (m_pScore->m_fontType, 0, 2)].fonts[TScoreFontSet::kRehearsal];
    const int style = r.font.style;
    ReadFont (e, r.font);
    if (! e.hasAttribute ("font-weight") && ! e.hasAttribute ("font-style"))
        r.font.style = (decltype (r.font.style)) style;
    if (r.font.size <= 0)
        r.font.size = 12;
    // a rehearsal mark stands in a box unless the file asks for another enclosure
    r.enclosure = EnclosureKind (e.getStringAttribute ("enclosure", "square"));
    if (r.text.isNotEmpty() && m_items.size() < kMaxItems)
        m_items.push_back (r);
}

int CMusicXMLReader::ReadDynamics (const juce::XmlElement& e, const TXmlDirection& d, int clock)
{
    const juce::XmlElement* child = e.getFirstChildElement();
    if (child == nullptr || m_items.size() >= kMaxItems)
        return 0;
    // words where the dynamics element puts them (else on the line given), in the dynamics' italics
    const auto asWords = [&] (const juce::String& text, bool bold, const TXmlDirection& where, int lineY) {
        // a copy takes the attributes in one pass (one by one, each would search the others)
        juce::XmlElement words (e);
        words.setTagName ("words");
        words.deleteAllChildElements();
        if (lineY != 0 && ! e.hasAttribute ("default-y") && ! e.hasAttribute ("relative-y"))
            words.setAttribute ("default-y", lineY);
        if (! words.hasAttribute ("font-style"))
            words.setAttribute ("font-style", "italic");
        if (bold && ! words.hasAttribute ("font-weight"))
            words.setAttribute ("font-weight", "bold");
        words.addTextElement (text);
        return ReadWords (words, where);
    };
    // words of their own ("marcato", "mf espr.")
    if (child->hasTagName ("other-dynamics"))
        return asWords (child->getAllSubText(), false, d, 0);
    const int kind = DynamicKind (child->getTagName());
    // a dynamic the item has no sign for ("ppppp", "rfz") keeps its letters, on the side and
    // line the signs take where the file gives none: under the staff
    if (kind < 0)
    {
        TXmlDirection where = d;
        where.above = d.placement == 1;
        return asWords (child->getTagName(), true, where, where.above ? 0 : -70);
    }
    TXmlItem r = DirectionItem (TXmlItem::kDynamic, d, clock);
    // it stands at its note, without the offset: it sounds there too unless the file says the
    // offset is heard
    r.playOffset = d.offsetHeard ? d.offset : 0;
    r.above = d.above;
    r.value = kind;
    const int y = ConvertY (e, -60) * -10 - 600;
    // one the file puts over the staff without a height stands where one entered there does:
    // the height the file gives by default is under the staff
    if (! d.above)
        r.y = BelowDynamicsLine (e);
    else if (d.placement == 1 && ! e.hasAttribute ("default-y"))
        r.y = AboveDynamicsLine (e);
    else
        r.y = y < -400 ? y - 150 : y + 150;
    r.hasX = e.hasAttribute ("default-x");
    r.x = Tenths (e, "default-x");
    r.relX = Tenths (e, "relative-x") * 10 + (e.getStringAttribute ("halign") != "left" ? 100 : 0);
    r.text = child->getTagName();
    m_items.push_back (r);
    return 0;
}

int CMusicXMLReader::ReadMetronome (const juce::XmlElement& e, const TXmlDirection& d)
{
    TXmlItem r;
    r.kind = TXmlItem::kTempo;
    r.track = m_partIndex;
    r.above = d.above;
    r.measure = m_measure;
    r.clock = std::clamp (m_clock, 0, kMaxClock);
    r.font = m_pScore->m_defaults.fonts[kFontMetronome];
    ReadFont (e, r.font);
    r.showMetro = true;
    r.parens = e.getStringAttribute ("parentheses") == "yes";
    int perMinute = 0;
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("beat-unit"))
            r.beatUnit = BeatUnitIndex (c->getAllSubText().trim(), r.beatUnit);
        else if (c->hasTagName ("beat-unit-dot"))
            r.dotted = true;
        else if (c->hasTagName ("per-minute"))
            perMinute = (int) std::clamp<int64_t> (ParseInt (c->getAllSubText(), 0), 0, 1000);
    }
    if (r.beatUnit < 0)
        r.beatUnit = 3;
    // without its own figure the mark shows the sound's quarter tempo in its beat unit
    if (perMinute <= 0 && d.hasSoundTempo)
    {
        const int beatClocks = gDurationUtil.GetClocks (r.beatUnit) * (r.dotted ? 3 : 2) / 2;
        perMinute = beatClocks > 0 ? d.soundTempo * 480 / beatClocks : 0;
    }
    if (perMinute <= 0 || m_items.size() >= kMaxItems)
        return 0;
    r.perMinute = perMinute;
    if (e.hasAttribute ("default-y"))
        r.y = Tenths (e, "default-y");
    m_items.push_back (r);
    return 0;
}

int CMusicXMLReader::ReadOctaveShift (const juce::XmlElement& e, const TXmlDirection& d)
{
    TXmlPart& part = m_parts[(size_t) m_partIndex];
    const int number = (int) AttrInt (e, "number", 1) - 1;
    const juce::String type = e.getStringAttribute ("type");
    if (type == "stop")
    {
        part.octaveShift = 0;
        const auto it = std::find_if (m_pendingOctaves.begin(), m_pendingOctaves.end(), [number] (const TXmlItem& o) { return o.number == number; });
        if (it == m_pendingOctaves.end())
        {
            // a stop written before its start (one voice stops, another starts after a
            // backup) waits in its measure for that start; it shifts no note (no staff)
            TXmlItem early;
            early.kind = TXmlItem::kOttava;
            early.number = number;
            early.staff = -1;
            early.measure = m_measure;
            early.endMeasure = m_measure;
            early.endClock = DirectionClock (d) - 1;
            if (m_stoppedOctaves.size() < kMaxPending)
                m_stoppedOctaves.push_back (early);
            return 0;
        }
        TXmlItem o = *it;
        m_pendingOctaves.erase (it);
        // the line ends before the stop: a note standing at the stop is not under it
        o.endMeasure = m_measure;
        o.endClock = DirectionClock (d) - 1;
        if (o.endClock < 0 && m_measure > o.measure)
        {
            o.endMeasure = m_measure - 1;
            o.endClock = std::max (0, m_pScore->GetBar (o.endMeasure)->GetBarClocks() - 1);
        }
        o.endClock = std::max (o.endClock, o.endMeasure == o.measure ? o.clock : 0);
        if (m_items.size() < kMaxItems)
            m_items.push_back (o);
        if (o.endMeasure == m_measure && m_stoppedOctaves.size() < kMaxPending)
            m_stoppedOctaves.push_back (o);
    }
    else if (type == "up" || type == "down")
    {
        const int64_t size = AttrInt (e, "size", 8);
        if (size != 8 && size != 15 && size != 22)
            return 0; // no sign for other sizes
        part.octaveShift = (int) (type == "up" ? -size : size);
        if (m_pendingOctaves.size() >= kMaxPending)
            return 0;
        TXmlItem o;
        o.kind = TXmlItem::kOttava;
        o.track = m_partIndex;
        o.number = number;
        o.measure = m_measure;
        o.clock = DirectionClock (d);
        o.staff = d.staff;
        o.size = part.octaveShift;
        const auto early = std::find_if (m_stoppedOctaves.begin(), m_stoppedOctaves.end(), [&o] (const TXmlItem& x) {
            return x.staff < 0 && x.number == o.number && x.endClock >= o.clock;
        });
        if (early == m_stoppedOctaves.end())
        {
            m_pendingOctaves.push_back (o);
            return 0;
        }
        o.endMeasure = m_measure;
        o.endClock = early->endClock;
        *early = o;
        part.octaveShift = 0;
        if (m_items.size() < kMaxItems)
            m_items.push_back (o);
    }
    return 0;
}

int CMusicXMLReader::OctaveShiftAt (int staff, int clock) const
{
    // Which notes a line shifts follows from where they stand, not from where the file writes
    // them: a stop may come before the last notes it covers (another voice after a backup,
    // or a stop with an offset).
    const auto covers = [this, staff, clock] (const TXmlItem& o, bool stopped) {
        return o.staff == staff && (o.measure < m_measure || o.clock <= clock) && (! stopped || clock <= o.endClock);
    };
    for (const TXmlItem& o : m_pendingOctaves)
        if (covers (o, false))
            return o.size;
    for (const TXmlItem& o : m_stoppedOctaves)
        if (covers (o, true))
            return o.size;
    return 0;
}

int CMusicXMLReader::OctaveShiftOfGrace (int staff, int clock, bool bChord)
{
    // Grace notes the file writes after a line's start, before the note it starts on, stand
    // under the line: the line is made to start at them.
    for (TXmlItem& o : m_pendingOctaves)
        if (o.staff == staff && o.measure == m_measure && o.clock == m_clock)
        {
            o.gracesIn += bChord ? 0 : 1;
            return o.size;
        }
    return OctaveShiftAt (staff, clock);
}

int CMusicXMLReader::ReadPedal (const juce::XmlElement& e, const TXmlDirection& d)
{
    const juce::String type = e.getStringAttribute ("type");
    const bool idle = m_pedal.value < 0;
    if (type == "start" && idle)
    {
        m_pedal = TXmlItem {};
        m_pedal.kind = TXmlItem::kSymbol;
        m_pedal.track = m_partIndex;
        m_pedal.measure = m_measure;
        m_pedal.clock = DirectionClock (d);
        m_pedal.playOffset = d.playOffset;
        m_pedal.staff = d.staff;
        m_pedal.x = e.hasAttribute ("default-x") ? 0 : Tenths (e, "relative-x");
        if (e.hasAttribute ("default-y"))
            m_pedal.y = Tenths (e, "default-y") * -100 / 10;
        else
        {
            const int r = Tenths (e, "relative-y") * -100 / 10;
            // pedal marks stand under the staff unless the file places them above (y counts
            // hundredths of a space down from the top line); a sign or line the file does not
            // place stands where the pedal tool puts one, so that a pedal entered and one
            // imported print alike
            if (d.placement == 1)
                m_pedal.y = r != 0 ? -r : -400;
            else
                m_pedal.y = r != 0 ? r + 400 : 200 - 50 * CPedal::kToolSPos;
        }
        // a line unless the file says "no" (as the program's own export writes a sign alone)
        m_pedal.value = e.hasAttribute ("line") && e.getStringAttribute ("line") != "no" ? 2 : 0;
        if (m_pedal.value == 2)
        {
            // a pedal line, ended (and given its change points) by the elements that follow
            TXmlItem line = m_pedal;
            line.kind = TXmlItem::kPedal;
            line.above = d.placement == 1;
            line.endMeasure = line.measure;
            line.endClock = line.clock;
            if (m_items.size() < kMaxItems)
            {
                m_pedalLine = (int) m_items.size();
                m_items.push_back (line);
            }
            return 0;
        }
        // pedal down at the start; the pedal up follows at the stop
        TXmlItem down = m_pedal;
        down.value = kPedalDown;
        if (m_items.size() < kMaxItems)
        {
            // the pedal let up at this note stands before the sign that presses it again
            if (! m_items.empty())
                if (TXmlItem& up = m_items.back(); up.kind == TXmlItem::kSymbol && up.value == kPedalUp && up.track == down.track && up.staff == down.staff
                                                    && up.measure == down.measure && up.clock == down.clock)
                    up.x = down.x - kPedalUpRoom;
            m_items.push_back (down);
        }
    }
    else if (! idle && m_pedal.value == 2 && (type == "stop" || type == "change"))
    {
        if (m_pedalLine >= 0 && m_pedalLine < (int) m_items.size())
        {
            TXmlItem& line = m_items[(size_t) m_pedalLine];
            if (type == "stop")
            {
                line.endMeasure = m_measure;
                line.endClock = DirectionClock (d);
            }
            else if ((int) line.changes.size() < CBend::kMaxMidPoints)
                line.changes.emplace_back (m_measure, DirectionClock (d));
        }
        if (type == "stop")
        {
            m_pedal.value = -1;
            m_pedalLine = -1;
        }
    }
    else if (type == "stop" && ! idle)
    {
        TXmlItem up = m_pedal;
        up.measure = m_measure;
        up.clock = DirectionClock (d);
        up.value = kPedalUp;
        if (m_items.size() < kMaxItems)
            m_items.push_back (up);
        m_pedal.value = -1;
    }
    else if (type == "change" && ! idle)
    {
        TXmlItem up = m_pedal;
        up.measure = m_measure;
        up.clock = DirectionClock (d);
        up.value = kPedalUp;
        TXmlItem down = up;
        down.value = kPedalDown;
        up.x -= kPedalUpRoom;
        if (m_items.size() + 2 <= kMaxItems)
        {
            m_items.push_back (up);
            m_items.push_back (down);
        }
    }
    return 0;
}

int CMusicXMLReader::KnownLyricLine (int number, const juce::String& name) const
{
    // a line is known by its number and name; a lyric without a name (or a name on a line
    // that had none) joins its number's line, the one of that number first of all
    int verse = -1;
    for (const auto& [key, line] : m_lyricLines)
        if (key.first == number && key.second == name)
            verse = line;
    for (const auto& [key, line] : m_lyricLines)
        if (verse < 0 && key.first == number && (key.second.isEmpty() || name.isEmpty()))
            verse = line;
    for (const auto& [key, line] : m_lyricLines)
        if (key.first == number && name.isEmpty() && line == number - 1)
            verse = line;
    return verse;
}

int CMusicXMLReader::LyricVerse (int number, const juce::String& name)
{
    int verse = KnownLyricLine (number, name);
    if (verse < 0)
    {
        uint32_t held = 0;
        for (const auto& entry : m_lyricLines)
            held |= 1u << entry.second;
        const int wanted = (number > kWordLyricLines ? number - kWordLyricLines : number) - 1;
        verse = (held & (1u << wanted)) == 0 ? wanted : -1;
        for (int v = 0; v < CLyric::kNumVerses && verse < 0; ++v)
            if ((held & (1u << v)) == 0)
                verse = v;
        if (verse < 0)
            return -1;
        m_lyricLines[{ number, name }] = verse;
    }
    // a second lyric of one note on the same line takes the first line the note leaves free
    if ((m_noteVerses & (1u << verse)) != 0)
    {
        verse = -1;
        for (int v = 0; v < CLyric::kNumVerses && verse < 0; ++v)
            if ((m_noteVerses & (1u << v)) == 0)
                verse = v;
        if (verse < 0)
            return -1;
    }
    m_noteVerses |= 1u << verse;
    return verse;
}

void CMusicXMLReader::ReadLyric (const TXmlNote& n, const juce::XmlElement& e)
{
    const juce::String token = e.getStringAttribute ("number", "1").trim();
    int64_t number = ParseInt (token, -1);
    juce::String name = e.getStringAttribute ("name").trim();
    // A number that is a word ("chorus", "part1verse2": the format allows any token) names a
    // line of its own, which wants the verse its last digits give.
    if (number < 0 && token.isNotEmpty())
    {
        int end = token.length();
        while (end > 0 && ! juce::CharacterFunctions::isDigit (token[end - 1]))
            --end;
        int start = end;
        while (start > 0 && juce::CharacterFunctions::isDigit (token[start - 1]))
            --start;
        const int64_t wanted = ParseInt (token.substring (start, end), 1);
        number = kWordLyricLines + (wanted >= 1 && wanted <= CLyric::kNumVerses ? wanted : 1);
        name = token + "\n" + name;
    }
    else if (number < 1 || number > CLyric::kNumVerses)
        return;
    if (m_items.size() >= kMaxItems)
        return;
    juce::String text, extend;
    bool extended = false;
    for (const auto* c : e.getChildIterator())
        if (c->hasTagName ("text"))
            text = c->getAllSubText();
        else if (c->hasTagName ("extend"))
        {
            extended = true;
            extend = c->getStringAttribute ("type").trim();
        }
    TXmlItem r;
    r.kind = TXmlItem::kLyric;
    r.track = m_partIndex;
    r.measure = n.measure;
    r.clock = n.clock;
    r.staff = n.staff;
    r.voice = n.voice;
    // A lyric without text carries on the extender of a syllable before it ("continue", or no
    // type) or ends it on this note ("stop"): no syllable of its own, and no line it opens.
    if (text.isEmpty())
    {
        r.value = extend == "stop" ? KnownLyricLine ((int) number, name) : -1;
        r.extendStop = true;
        r.onGrace = n.grace;
        if (r.value >= 0)
            m_items.push_back (r);
        return;
    }
    r.value = LyricVerse ((int) number, name);
    if (r.value < 0)
        return;
    r.font = m_lyricFont;
    ReadFont (e, r.font);
    r.x = Tenths (e, "default-x");
    // 0: the file does not place the line; it keeps the staff's own line for its verse
    r.y = Tenths (e, "default-y");
    for (const auto* c : e.getChildIterator())
        if (c->hasTagName ("syllabic"))
        {
            const juce::String s = c->getAllSubText().trim();
            r.hyphen = s == "begin" || s == "middle";
        }
    r.text = text;
    // a stop beside the text ends the extender before it: the syllable starts none
    r.extender = extended && extend != "stop";
    m_items.push_back (r);
}

int CMusicXMLReader::ReadHarmony (const juce::XmlElement& e)
{
    juce::String rootStep, bassStep;
    int rootAlter = 0, bassAlter = 0;
    const juce::XmlElement* kind = nullptr;
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("root"))
        {
            rootStep = ChildText (*c, "root-step").trim();
            rootAlter = ClampInt (ChildInt (*c, "root-alter"), -2, 2);
        }
        else if (c->hasTagName ("kind"))
            kind = c;
        else if (c->hasTagName ("bass"))
        {
            bassStep = ChildText (*c, "bass-step").trim();
            bassAlter = ClampInt (ChildInt (*c, "bass-alter"), -2, 2);
        }
    }
    if (rootStep.isEmpty() || m_items.size() >= kMaxItems)
        return 0;
    const auto alter = [] (int a) { return juce::String::repeatedString (a < 0 ? "b" : "#", std::abs (a)); };
    // a spelling the chord names lack (F double flat) is shown as the file writes it, and
    // looked up by the note it sounds
    int pc = 0, rootColumn = 0, bassColumn = 0;
    FindSpelledNote (StepOf (rootStep), rootAlter, &pc, &rootColumn);
    const juce::String rootName = gNoteNames[pc][0], rootSpelled = gNoteNames[pc][rootColumn];
    juce::String bassName, bassSpelled;
    if (bassStep.isNotEmpty())
    {
        FindSpelledNote (StepOf (bassStep), bassAlter, &pc, &bassColumn);
        bassName = gNoteNames[pc][0];
        bassSpelled = gNoteNames[pc][bassColumn];
    }
    const THarmonyKind harmonyKind = HarmonyKindOf (e, kind);
    juce::String kindText = harmonyKind.Text();
    const juce::String name = rootName + kindText + (bassName.isNotEmpty() ? "/" + bassName : juce::String());
    // the library's chord of that name, else the chord as the file names it
    const TChordNameParts parts = ParseChordNameParts (name);
    if (! parts.hasRoot)
        return 0;
    TXmlItem r;
    r.kind = TXmlItem::kChord;
    r.track = m_partIndex;
    r.measure = m_measure;
    r.clock = std::clamp (m_clock, 0, kMaxClock);
    // the look-up reads a kind it does not know as major: such a chord keeps its own text
    r.value = parts.kind >= 0 || parts.kindText.isEmpty() ? LookupChordName (name) : -1;
    const bool respelled = rootSpelled[0] != rootStep.substring (0, 1).toUpperCase()[0]
                           || (bassStep.isNotEmpty() && bassSpelled[0] != bassStep.substring (0, 1).toUpperCase()[0]);
    r.text = name;
    if (r.value < 0 && parts.kind < 0)
    {
        const juce::String bassShown = bassName.isNotEmpty() ? "/" + bassName : juce::String();
        kindText = ShownKindText (m_pScore, harmonyKind, rootName, bassShown);
        r.text = rootName + kindText + bassShown;
    }
    r.chordRoot = parts.root;
    r.chordKind = parts.kind;
    r.chordBass = parts.hasBass ? parts.bass : parts.root;
    r.rootColumn = respelled ? 0 : rootColumn;
    r.bassColumn = respelled ? 0 : bassColumn;
    // a sign the library's words lose ("+7" shown "aug7") keeps the file's text
    if (! respelled && (r.value >= 0 || parts.kind >= 0) && kind != nullptr && kind->getStringAttribute ("text").containsChar ('+'))
    {
        r.kindAsWritten = true;
        r.chordRootText = rootSpelled;
        r.chordKindText = kindText;
        if (bassStep.isNotEmpty())
            r.chordBassText = bassSpelled;
    }
    if (respelled)
    {
        r.value = -1;
        r.chordRootText = rootStep.substring (0, 1).toUpperCase() + alter (rootAlter);
        r.chordKindText = kindText;
        if (bassStep.isNotEmpty())
            r.chordBassText = bassStep.substring (0, 1).toUpperCase() + alter (bassAlter);
    }
    if (const auto* frame = e.getChildByName ("frame"))
    {
        r.frame = true;
        r.frameStrings = ClampInt (ChildInt (*frame, "frame-strings", 6), 1, CGuitarFrame::kMaxStrings);
        r.frameFrets = ClampInt (ChildInt (*frame, "frame-frets", 4), 1, 24);
        if (const auto* first = frame->getChildByName ("first-fret"))
            r.firstFret = ClampInt (ParseInt (first->getAllSubText(), 1), 1, 24);
        r.frameFretOf.assign ((size_t) r.frameStrings, -1);
        for (const auto* fn : frame->getChildWithTagNameIterator ("frame-note"))
        {
            const int64_t string = ChildInt (*fn, "string", 0);
            if (string >= 1 && string <= r.frameStrings)
                r.frameFretOf[(size_t) string - 1] = ClampInt (ChildInt (*fn, "fret", 0), 0, 24);
        }
    }
    m_items.push_back (r);
    return 0;
}

void CMusicXMLReader::ReadEnding (const juce::XmlElement& e)
{
    const juce::String type = e.getStringAttribute ("type");
    if (type == "start")
    {
        m_endingStart = m_measure;
        m_endingText = e.getAllSubText().trim().substring (0, 31);
        m_endingNumbers = e.getStringAttribute ("number", "1");
        const int64_t y = AttrInt (e, "default-y");
        m_endingHeight = y >= 31 ? (int) std::min<int64_t> (y, 300) : 30;
        return;
    }
    if ((type != "stop" && type != "discontinue") || m_endingStart < 0 || m_endingStart > m_measure)
        return;
    // the passes an ending plays: "1", "2" or a list "1, 2"
    const juce::String numbers = e.getStringAttribute ("number", "1");
    int mask = 0, first = 0;
    for (const auto& token : juce::StringArray::fromTokens (numbers, ", ", ""))
    {
        const int64_t v = ParseInt (token, 0);
        if (v >= 1 && v <= 8)
        {
            mask |= 1 << (v - 1);
            first = first == 0 ? (int) v : first;
        }
    }
    // an ending without a number plays the pass after the ending it follows
    if (mask == 0 && numbers.trim().isEmpty())
    {
        int pass = 0;
        if (m_lastEndingEnd == m_endingStart - 1)
            while (pass < 7 && (m_lastEndingMask >> pass) != 0)
                ++pass;
        mask = 1 << pass;
        first = pass + 1;
    }
    if (mask == 0)
        return;
    m_lastEndingEnd = m_measure;
    m_lastEndingMask = mask;
    CBar* start = m_pScore->GetBar (m_endingStart);
    if (start == nullptr || m_partsRead != 0)
    {
        m_endingStart = -1;
        return; // the first part's endings serve every part
    }
    CEnding ending;
    ending.IBarItem (0, 0, 0);
    ending.InitJumper (first == 1 ? CJumper::kFirstEnding : CJumper::kFinalEnding, Layout());
    ending.m_kind = (uint8_t) (first == 1 ? CJumper::kFirstEnding : CJumper::kFinalEnding);
    ending.m_numPasses = (uint8_t) mask;
    // the text the file prints ("1.", "2."), else its pass numbers
    ending.SetText (m_endingText.isNotEmpty() && numbers.trim().isNotEmpty() ? m_endingText : numbers.trim());
    if (type == "discontinue")
        ending.m_endHeight = 0;
    else
        ending.m_endHeight = ending.m_startHeight;
    ending.m_vOffset = Short (m_endingHeight * 100 / 10 + 100);
    ending.m_targetBar = Short (m_measure - m_endingStart + 1);
    start->AddItem (&ending);
    m_endingStart = -1;
}

// ---- making

bool CMusicXMLReader::MakeItems()
{
    bool ok = true;
    // hairpins last: each starts from the level of the dynamics before it and ends on the one after
    for (size_t i = 0; i < 2 * m_items.size() && ok; ++i)
    {
        const TXmlItem& r = m_items[i % m_items.size()];
        if (m_pScore->GetTrkBar (r.track, r.measure) == nullptr || (r.kind == TXmlItem::kHairpin) != (i >= m_items.size()))
            continue;
        if (IsPlacedOnStaff (r))
        {
            m_lateTexts.push_back (r);
            continue;
        }
        switch (r.kind)
        {
            case TXmlItem::kText: ok = MakeText (r); break;
            case TXmlItem::kTempo: ok = MakeTempo (r); break;
            case TXmlItem::kDynamic: ok = MakeDynamic (r); break;
            case TXmlItem::kSymbol: ok = MakeSymbol (r); break;
            case TXmlItem::kPedal: ok = MakePedal (r); break;
            case TXmlItem::kLyric: ok = MakeLyric (r); break;
            case TXmlItem::kChord: ok = MakeChord (r); break;
            case TXmlItem::kOttava: ok = MakeOttava (r); break;
            case TXmlItem::kHairpin: ok = MakeHairpin (r); break;
            case TXmlItem::kPitchShift: ok = MakePitchShift (r); break;
            case TXmlItem::kRehearsal: ok = MakeRehearsal (r); break;
            case TXmlItem::kJump: ok = MakeJump (r); break;
        }
    }
    m_items.clear();
    CountExtenders();
    return ok;
}

void CMusicXMLReader::KeepSpannerEnd (const TXmlItem& r, const CBarItem& item, std::vector<std::pair<int, int>> changes)
{
    m_spannerEnds.push_back ({ r.track, r.measure, item.GetStatus(), item.GetClock(), item.GetStaff(), item.GetEndBar(), item.GetEndSlot(), r.endMeasure, r.endClock, r.gracesIn, std::move (changes) });
}

namespace
{
// Clocks a line's start may move by when the layout puts it on the note it starts at.
constexpr int kStartRounding = 2;
} // namespace

void CMusicXMLReader::PlaceSpannerEnds()
{
    for (const TSpannerEnd& e : m_spannerEnds)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (e.track, e.measure);
        CBar* endBar = m_pScore->GetBar (e.endMeasure);
        if (tb == nullptr || endBar == nullptr)
            continue;
        // the line made from e; the spacing may have moved its end already (a pedal's end
        // follows the note it ends at), so another end slot names it when it is the only
        // one of its kind starting there. Its start may have moved onto the note beside it,
        // off a clock the rounding of tuplet durations gave.
        CBarItem* found = nullptr;
        int candidates = 0;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, e.status);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (std::abs (item->GetClock() - e.clock) > kStartRounding || item->GetStaff() != e.staff || item->GetEndBar() != e.endBar)
                continue;
            ++candidates;
            if (found == nullptr || item->GetEndSlot() == e.endSlot)
                found = item;
            if (item->GetEndSlot() == e.endSlot)
                break;
        }
        if (found == nullptr || (found->GetEndSlot() != e.endSlot && candidates > 1))
            continue;
        if (e.status == OTTAVA_OBJ && e.gracesIn > 0)
        {
            // the grace notes read under the line stand before its first note: the line starts
            // at the first of them
            std::vector<int> graces;
            for (CBarItem* it = tb->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
            {
                if (it->IsDeleted() || ! it->IsNoteOrRest() || it->GetStaff() != e.staff || it->GetSlot() >= found->GetSlot())
                    continue;
                if (! it->IsGrace())
                    graces.clear(); // those before an earlier note lead into that one
                else
                    graces.push_back (it->GetSlot());
            }
            std::sort (graces.begin(), graces.end());
            if (! graces.empty())
                found->ChangeSlot (tb, graces[graces.size() - std::min (graces.size(), (size_t) e.gracesIn)]);
        }
        found->SetEndSlot (e.status == OTTAVA_OBJ ? OttavaEndSlot (*endBar, m_pScore->GetTrkBar (e.track, e.endMeasure), e.staff, e.endClock)
                                                  : endBar->ClockToSlot (e.endClock, false));
        // a change point is kept relative to the pedal's own slot, which moved too
        auto* pedal = e.status == PEDAL_OBJ ? static_cast<CPedal*> (found) : nullptr;
        for (int k = 0; pedal != nullptr && k < std::min ((int) e.changes.size(), pedal->GetNumMidPoints()); ++k)
        {
            const auto [measure, clock] = e.changes[(size_t) k];
            if (CBar* at = m_pScore->GetBar (measure))
                pedal->SetBendPointSlot (k, Short (ChangePointSlot (*at, clock, measure - e.measure, pedal->m_slot)));
        }
    }
    m_spannerEnds.clear();
}

bool CMusicXMLReader::MakeLateTexts()
{
    bool ok = true;
    for (size_t i = 0; i < m_lateTexts.size() && ok; ++i)
    {
        const TXmlItem& r = m_lateTexts[i];
        ok = MakeText (r);
        // the text's clock follows from where it stands, as every later spacing expects
        if (ok)
            m_pScore->GetTrkBar (r.track, r.measure)->RedoClocks (Layout(), nullptr, nullptr);
    }
    m_lateTexts.clear();
    return ok;
}

bool CMusicXMLReader::MakeText (const TXmlItem& r)
{
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    CBar* bar = m_pScore->GetBar (r.measure);
    const int size = r.font.size;
    const int vOffset = (r.above ? -10 * r.y : 10 * r.y) - 16 * size - 200;
    alignas (8) uint8_t room[CText::kFixedLength + 64 + sizeof (TFontInfo) + 8] {};
    if (r.text.startsWith ("pizz") || r.text.startsWith ("Pizz"))
    {
        auto* t = new (room) CText();
        // placed by its x: against the measure's width when the file gives one, else measured
        // on the staff from the measure's left edge (once the measures have their widths)
        int slot = 0, clock = 0, h = 0;
        AnchorAtNote (r, bar, slot, clock, h);
        if (IsPlacedOnStaff (r))
            if (CStaff* staff = bar->GetStaff (r.track))
                slot = bar->XToSlot (bar->GetLeft() + staff->UnitsToScreen (m_pScore, Convert (r.x) - 100, r.staff), false, staff);
        t->IBarItem (0, clock, slot);
        t->SetStaff (r.staff);
        t->m_vOffset = Short (vOffset);
        t->m_hOffset = Short (h + r.relX * 10);
        t->m_lineSpacing = 100;
        t->m_sequenceStart = -1;
        t->m_showEnclosure = r.enclosure >= 0 ? 1 : 0;
        t->m_enclosure.enclType = (int8_t) std::max (0, r.enclosure);
        t->m_enclosure.enclThickness = 16;
        char utf8[64] {};
        StringCopyStr (utf8, r.text, (int) sizeof utf8);
        t->SetText (juce::String::fromUTF8 (utf8));
        t->AddFont (r.font);
        return tb->InsertItem (t, true) != nullptr;
    }
    alignas (8) uint8_t exprRoom[CExpression::kFixedLength + CExpression::kMaxText + 8] {};
    auto* x = new (exprRoom) CExpression();
    TExprPlayback playback;
    playback.Reset();
    // an expression with an x stands at its note in a measure with a width, else that far from
    // the measure's start
    int clock = r.hasX ? 0 : r.clock, slot = bar->ClockToSlot (clock, false), h = r.x * 10;
    if (r.hasX && MeasureWidth (r) > 0)
        AnchorAtNote (r, bar, slot, clock, h);
    h += r.relX * 10;
    x->IBarItem (0, clock, slot);
    x->Init (2, playback);
    x->SetStaff (r.staff);
    x->m_hOffset = Short (h);
    // words the file gives no height start where entered words do: the layout places both
    x->m_vOffset = Short (r.hasY ? vOffset : CExpression::EnteredVOffset (r.above));
    x->m_font = r.font;
    x->Set (CExpression::kHasText, true);
    x->SetText (r.text);
    x->Set (CExpression::kPrintText, true);
    if (r.enclosure >= 0)
    {
        x->Set (CExpression::kShowEnclosure, true);
        x->m_enclosure.enclType = (int8_t) r.enclosure;
    }
    // words carried on by dashes: a dashed line from their end at the middle of their letters
    CBar* endBar = r.dashes ? m_pScore->GetBar (r.endMeasure) : nullptr;
    const bool line = endBar != nullptr && (r.endMeasure > r.measure || (r.endMeasure == r.measure && r.endClock > r.clock));
    if (line)
    {
        x->SetLineType (2);
        x->m_endBar = (int16_t) (r.endMeasure - r.measure);
        x->m_endSlot = (int16_t) endBar->ClockToSlot (r.endClock, false);
        x->m_endHOffset = 0;
        x->m_endVOffset = -50;
    }
    // the record ends after its text: measured within the room the text may take
    x->SetLength (CExpression::kFixedLength + CExpression::kMaxText);
    x->SetLength (x->CalcLength());
    if (tb->InsertItem (x, true) == nullptr)
        return false;
    if (line)
        KeepSpannerEnd (r, *x);
    return true;
}

bool CMusicXMLReader::MakeRehearsal (const TXmlItem& r)
{
    CBar* bar = m_pScore->GetBar (r.measure);
    // a mark of the measure for all its staves: each part may repeat it
    for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        if (it->IsRehearsal() && static_cast<const CBarItem*> (it)->GetClock() == r.clock && static_cast<const CText*> (it)->GetText() == r.text)
            return true;
    alignas (8) uint8_t room[CText::kFixedLength + 64 + sizeof (TFontInfo) + 8] {};
    auto* t = new (room) CText();
    t->IBarItem (0, r.clock, bar->ClockToSlot (r.clock, false));
    t->m_type = CText::kRehearsalText;
    t->m_inConductor = 1;
    // as a mark entered by hand: six spaces above the staff; one the file puts under the
    // staff hangs under its bottom line (the tempo pass moves both clear of the notes)
    t->m_vOffset = r.above ? -600 : 450;
    t->m_lineSpacing = 100;
    t->m_sequenceStart = -1; // the file's own letters, not the score's count
    t->m_showEnclosure = r.enclosure >= 0 ? 1 : 0;
    t->m_enclosure.enclType = (int8_t) std::max (0, r.enclosure);
    t->m_enclosure.enclThickness = 32;
    char utf8[64] {};
    StringCopyStr (utf8, r.text, (int) sizeof utf8);
    t->SetText (juce::String::fromUTF8 (utf8));
    t->AddFont (r.font);
    return bar->AddItem (t) != nullptr;
}

bool CMusicXMLReader::MakePitchShift (const TXmlItem& r)
{
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    CBar* bar = m_pScore->GetBar (r.measure);
    alignas (8) uint8_t room[CExpression::kFixedLength + CExpression::kMaxText + 8] {};
    auto* x = new (room) CExpression();
    TExprPlayback playback;
    playback.Reset();
    playback.pitchOffset = (int8_t) std::clamp (r.value, -127, 127);
    x->IBarItem (0, r.clock, bar->ClockToSlot (r.clock, false));
    x->Init (2, playback);
    x->SetAllVoices();
    x->SetHidden (true);
    x->SetLength (x->CalcLength());
    return tb->InsertItem (x, true) != nullptr;
}

namespace
{
// Words a tempo mark's own field holds whole; longer ones print as a text of their own.
bool FitsTempoMark (const juce::String& words) { return words.getNumBytesAsUTF8() < sizeof (CTempo::m_metroText); }

// Words too long for tempo mark t: a system text at the mark's place in its text font and style,
// printed once over the system as the mark is; the mark keeps its metronome and the tempo.
bool AddTempoWords (CBar& bar, const CTempo& t, const juce::String& words, int style, int size)
{
    const juce::String text = words.substring (0, 1000);
    std::vector<uint8_t> room ((size_t) (CText::kFixedLength + CText::DataLengthFor ((int) text.getNumBytesAsUTF8()) + sizeof (TFontInfo) + 8));
    auto* x = new (room.data()) CText();
    x->IBarItem (0, t.GetClock(), t.m_slot);
    x->m_type = CText::kSystemText;
    x->m_inConductor = 1;
    x->m_hOffset = t.m_hOffset;
    x->m_vOffset = t.m_vOffset;
    x->m_lineSpacing = 100;
    x->m_sequenceStart = -1;
    x->SetText (text);
    TFontInfo font = t.m_font;
    font.style = (decltype (font.style)) style;
    if (size > 0)
        font.size = (decltype (font.size)) size;
    x->AddFont (font);
    return bar.AddItem (x) != nullptr;
}
} // namespace

bool CMusicXMLReader::MakeTempo (const TXmlItem& r)
{
    CBar* bar = m_pScore->GetBar (r.measure);
    // an unseen tempo (a sound's) gives way to a mark at its place, and a mark to one already
    // shown there: each part may repeat it, and the measure prints it once (an unseen tempo
    // whose words print beside it is shown)
    for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        if (it->IsTempo() && static_cast<const CBarItem*> (it)->GetClock() == r.clock
            && (r.hidden || ! static_cast<const CBarItem*> (it)->IsHidden() || TempoWordsOf (*bar, *static_cast<CTempo*> (it)) != nullptr))
        {
            // words and a metronome at one place are one mark: "Allegro (quarter) = 132"
            auto* shown = static_cast<CTempo*> (it);
            if (! r.hidden && r.showMetro && ! shown->Has (CTempo::kShowMetro) && r.text.isEmpty())
            {
                shown->SetHidden (false);
                shown->Set (CTempo::kShowMetro, true);
                shown->m_metroHOffset = 50; // half a space after the words
                shown->Set (CTempo::kHasParen, r.parens);
                shown->Set (CTempo::kHasDot, r.dotted);
                shown->SetNoteHead (std::clamp (r.beatUnit, 0, 8));
                shown->SetValue (std::clamp (r.perMinute, 10, 300) * 100);
            }
            else if (! r.hidden && r.text.isNotEmpty() && ! shown->Has (CTempo::kShowText) && TempoWordsOf (*bar, *shown) == nullptr)
            {
                if (! FitsTempoMark (r.text))
                    return AddTempoWords (*bar, *shown, r.text, r.font.style, r.font.size);
                // the words in their own font, the metronome after them
                shown->SetText (r.text);
                shown->Set (CTempo::kShowText, true);
                shown->m_metroHOffset = 50;
                shown->m_font.style = r.font.style;
                if (r.font.size > 0)
                    shown->m_font.size = r.font.size;
            }
            return true;
        }
    // the mark holds its own beat unit's figure; the tempo map turns it into quarter tempo
    CTempo t (std::clamp (r.perMinute, 10, 300) * 100, std::clamp (r.beatUnit, 0, 8), r.dotted);
    t.TakeFontsOf (*m_pScore);
    t.IBarItem (0, r.clock, bar->ClockToSlot (r.clock, false));
    const bool ownWords = r.text.isNotEmpty() && ! FitsTempoMark (r.text);
    t.Set (CTempo::kShowText, r.text.isNotEmpty() && ! ownWords);
    t.Set (CTempo::kShowMetro, r.showMetro);
    t.Set (CTempo::kHasParen, r.parens);
    t.Set2 (CTempo::kIsReal, true);
    t.m_metroHOffset = -25;
    t.m_hOffset = Short ((int64_t) r.x * 100 / 10);
    const int size = r.font.size;
    t.m_vOffset = Short (r.above ? -10 * r.y - 16 * size - 200 : 10 * r.y + 16 * size + 200);
    t.m_font.style = r.font.style;
    if (size != 0)
        t.m_font.size = r.font.size;
    t.SetValue (std::clamp (r.perMinute, 10, 300) * 100);
    // words alone that print as a text of their own leave the mark only its tempo
    t.SetHidden (r.hidden || (ownWords && ! r.showMetro));
    if (! ownWords)
        t.SetText (r.text);
    if (bar->AddItem (&t) == nullptr)
        return false;
    return ! ownWords || AddTempoWords (*bar, t, r.text, r.font.style, r.font.size);
}

bool CMusicXMLReader::MakeDynamic (const TXmlItem& r)
{
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    CBar* bar = m_pScore->GetBar (r.measure);
    CDynamic dyn;
    int slot = 0, at = 0, h = 0;
    AnchorAtNote (r, bar, slot, at, h);
    // a dynamic is the part's: every voice of it plays at its level
    dyn.IBarItem (OnsetVoice (tb, r.staff, at), at, slot);
    dyn.SetAllVoices();
    dyn.SetStaff (r.staff);
    dyn.SetKind (r.value);
    h += r.relX;
    h += XmlDynamicNameShift (r.text.length());
    dyn.m_hOffset = Short (h);
    dyn.m_vOffset = Short (r.y);
    dyn.SetOffsetClock (std::clamp (r.playOffset, -128, 127));
    dyn.SetHidden (r.hidden);
    // the level comes from the track's dynamics table, as for a dynamic entered by hand
    const CTrack& track = *m_pScore->GetTrack (r.track);
    dyn.SetValue (track.m_dynamics[std::clamp (r.value, 0, kNumDynamicKinds - 1)]);
    dyn.UpdateChannel (track);
    if (tb->InsertItem (&dyn, false) == nullptr)
        return false;
    m_dynamicSides[{ r.track, r.measure, (int) dyn.GetClock(), r.staff, r.value, dyn.m_vOffset }] = r.above;
    // a velocity fp or sfp strikes its note loud; what follows it plays at the track's p
    if (dyn.GetPlayType() != 0 || (r.value != kDynamicKindFp && r.value != kDynamicKindSfp))
        return true;
    const int clock = std::min (r.clock + 1, kMaxClock);
    CDynamic after;
    after.IBarItem (dyn.GetVoice(), clock, std::max<int> (dyn.m_slot, bar->ClockToSlot (clock, false)));
    after.SetAllVoices();
    after.SetStaff (r.staff);
    after.SetKind (kDynamicKindP);
    after.SetHidden (true);
    after.SetValue (track.m_dynamics[kDynamicKindP]);
    after.UpdateChannel (track);
    return tb->InsertItem (&after, false) != nullptr;
}

namespace
{
// The records the track bar prints in, for its items' boxes; no staff or measure when it has
// no place on a page.
TRecordChain MeasuredWhereShown (CTrkBar* tb)
{
    if (tb == nullptr)
        return {};
    return ChainOf (*tb);
}

// Calls f (track, measure, its track bar, staff, place) for each track bar (of the tracks and
// measures given, else of all) that prints on a page, its items measured where they are drawn.
template <typename F>
void ForEachShownTrkBar (CScore& s, CArtist* artist, int firstTrack, int endTrack, int firstBar, int endBar, F&& f)
{
    for (int t = firstTrack; t < endTrack; ++t)
        for (int b = firstBar; b < endBar; ++b)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            const TRecordChain where = MeasuredWhereShown (tb);
            if (where.staff != nullptr && where.bar != nullptr)
                f (t, b, *tb, *where.staff, PlaceOf (where, artist));
        }
}

template <class F>
void ForEachShownTrkBar (CScore& s, CArtist* artist, F&& f)
{
    ForEachShownTrkBar (s, artist, 0, s.GetNumTracks(), 0, s.GetNumBars(), f);
}

void MoveWordsBelowSystem (CScore& s, CLine& line);
} // namespace

void CMusicXMLReader::SetDynamicsAsWritten()
{
    CScore& s = *m_pScore;
    TMeasuring measuring (m_measuring);
    // where the file puts them: the placement moves them after this
    s.m_placed.Clear();
    ForEachShownTrkBar (s, measuring.artist, [&] (int t, int b, CTrkBar& tb, const CStaff& staff, const TItemPlace& place) {
        std::vector<CExpression*> words;
        for (CScoreItem* it = nullptr; tb.GetNextItem (it, EXPRESSION_OBJ);)
            if (auto* o = static_cast<CExpression*> (it); o->IsLive() && ! o->IsHidden())
                words.push_back (o);
        const int numSubs = std::max (1, staff.GetNumStaves());
        for (CScoreItem* it = nullptr; tb.GetNextItem (it, DYNAMIC_OBJ);)
        {
            auto* d = static_cast<CDynamic*> (it);
            if (! d->IsLive() || d->IsHidden())
                continue;
            const int sub = std::clamp (d->GetStaff(), 0, numSubs - 1);
            const int pad = std::max (1, staff.UnitsToScreen (m_pScore, 25, sub));
            // one the file sets between its staff's lines stands on the side of the middle line
            // the file names, which the placement takes it out on
            const auto side = m_dynamicSides.find ({ t, b, (int) d->GetClock(), d->GetStaff(), d->GetKind(), d->m_vOffset });
            if (side != m_dynamicSides.end())
            {
                const TRect r = d->GetRect (place);
                const int top = std::min (staff.GetTopLineY (place.page, sub), staff.GetBottomLineY (place.page, sub));
                const int bottom = std::max (staff.GetTopLineY (place.page, sub), staff.GetBottomLineY (place.page, sub));
                const int mid = r.y + r.h / 2, middle = (top + bottom) / 2;
                const float space = std::max (1.0f, staff.GetSpaceSize (m_pScore, sub));
                const int over = side->second ? mid - middle + 1 : middle - mid;
                if (r.h > 0 && mid >= top - pad && mid <= bottom + pad && over > 0)
                {
                    // to a whole tenth of a space, a height a file can give back
                    const int units = 10 * (int) std::ceil ((float) over * 10.0f / space);
                    d->m_vOffset = Short (d->m_vOffset + (side->second ? -units : units));
                }
            }
            if (words.empty())
                continue;
            // the layout sets the words at its place on its line, after it or before it as they
            // stand: those written before it that the file does not place across end where it
            // starts, the nearest last written
            std::vector<CExpression*> ahead;
            const TRect at = d->GetRect (place);
            const bool over = 2 * at.y + at.h < staff.GetTopLineY (place.page, sub) + staff.GetBottomLineY (place.page, sub);
            for (const TDynamicWords& w : m_dynamicWords)
            {
                if (w.track != t || w.measure != b || w.staff != d->GetStaff() || w.kind != d->GetKind())
                    continue;
                const auto x = std::find_if (words.begin(), words.end(), [&] (CExpression* e) {
                    return e != nullptr && e->GetStaff() == w.staff && e->GetText() == w.text;
                });
                if (x == words.end())
                    continue;
                // on the side of the staff the dynamic stands
                (*x)->m_vOffset = Short (CExpression::EnteredVOffset (over));
                if (! w.after && ! w.ownX)
                    ahead.push_back (*x);
                *x = nullptr; // one dynamic's
            }
            const float perX = (float) staff.UnitsToScreen (m_pScore, 1000, sub) / 1000.0f;
            int end = at.x;
            for (auto e = ahead.rbegin(); e != ahead.rend() && perX > 0.0f && place.artist != nullptr; ++e)
            {
                const TRect r = PrintedBox (*place.artist, m_pScore, **e, place);
                (*e)->m_hOffset = Short (std::clamp ((*e)->m_hOffset + (int) std::floor ((float) (end - (r.x + r.w)) / perX), -32000, 32000));
                end -= r.w;
            }
        }
    });
    m_dynamicSides.clear();
    m_dynamicWords.clear();
    for (int l = 0; l < s.GetLineCount(); ++l)
        MoveWordsBelowSystem (s, *s.GetLine (l));
    m_modes.autoPlace = m_bAutoPlace;
    PlaceSystems (s, Layout());
}

namespace
{
// Words the file places far below the system's lowest staff (a poem under the music, placed on
// the file's page) go to the lowest staff's part, where they stand as the file puts them: the
// staves spread later keep them there, the next system makes room for them, and the layout
// sets them in rows under what that staff prints.
void MoveWordsBelowSystem (CScore& s, CLine& line)
{
    const int lowest = line.GetLastVisibleStaff();
    const CStaff* low = lowest >= 0 ? line.GetStaff (lowest) : nullptr;
    if (low == nullptr)
        return;
    const CPage* page = line.GetPage();
    const int lowSub = std::max (1, low->GetNumStaves()) - 1;
    std::vector<CTrkBar*> emptied;
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        const CStaff* own = t != lowest && line.IsStaffVisible (t) ? line.GetStaff (t) : nullptr;
        for (int b = line.m_firstBar; own != nullptr && b < line.m_firstBar + line.m_numBars; ++b)
        {
            CTrkBar* from = s.GetTrkBar (t, b);
            CTrkBar* to = s.GetTrkBar (lowest, b);
            if (from == nullptr || to == nullptr)
                continue;
            for (CScoreItem* it = nullptr; from->GetNextItem (it, EXPRESSION_OBJ);)
            {
                auto* o = static_cast<CExpression*> (it);
                if (! StandsFarUnderSystem (s, line, *own, *o))
                    continue;
                // where the file puts it on the page, from the lowest staff
                const int y = own->OffsetToY (page, o->m_vOffset + o->m_repelVOffset, o->GetStaff());
                CScoreItem* copy = o->Clone();
                if (copy == nullptr)
                    continue;
                auto* moved = static_cast<CExpression*> (copy);
                moved->SetStaff (lowSub);
                moved->m_vOffset = Short ((int64_t) low->YToOffset (page, y, lowSub) - moved->m_repelVOffset);
                const bool put = to->InsertItem (copy, false) != nullptr;
                CScoreItem::FreeClone (copy);
                if (! put)
                    continue;
                o->Delete (from);
                if (std::find (emptied.begin(), emptied.end(), from) == emptied.end())
                    emptied.push_back (from);
            }
        }
    }
    for (CTrkBar* tb : emptied)
        tb->PackItems();
}
} // namespace

bool CMusicXMLReader::MakeHairpin (const TXmlItem& r)
{
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    CBar* bar = m_pScore->GetBar (r.measure);
    CBar* endBar = m_pScore->GetBar (r.endMeasure);
    if (endBar == nullptr || r.endMeasure < r.measure)
        return true;
    CHairpin h;
    h.IBarItem (OnsetVoice (tb, r.staff, r.clock), r.clock, PlaceSlot (r, bar));
    h.SetAllVoices();
    h.SetStaff (r.staff);
    h.SetOffsetClock (std::clamp (r.playOffset, -128, 127));
    h.m_vOffset = Short (r.y);
    h.m_topVOffset = h.m_botVOffset = 50;
    h.m_font = gDefaultTextFont;
    h.m_type = (int16_t) r.hairpinKind;
    if (r.text.isNotEmpty())
        h.SetText (r.text);
    h.m_startHOffset = Short (r.relX);
    // a dynamic at the same clock: the wedge starts after it
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, DYNAMIC_OBJ);)
        if (static_cast<CBarItem*> (it)->GetClock() == r.clock)
        {
            const int kind = static_cast<CDynamic*> (it)->GetKind();
            h.m_startHOffset = Short (100 * (int) std::strlen (gDynamicNames[std::clamp (kind, 0, kNumDynamicKinds - 1)]) + 100);
        }
    h.m_endBar = (int16_t) (r.endMeasure - r.measure);
    h.m_endSlot = (int16_t) endBar->ClockToSlot (r.endClock, false);
    h.m_endHOffset = Short ((int64_t) r.endX * 100 / 10);
    h.SetDefaultVelocities();
    h.UpdateChannel (*m_pScore->GetTrack (r.track));
    HairpinLevels (r, h);
    if (tb->InsertItem (&h, false) == nullptr)
        return false;
    KeepSpannerEnd (r, h);
    return true;
}

int CMusicXMLReader::DynamicLevelAt (int track, int measure, int clock, bool after) const
{
    // the last dynamic at or before the place, or the first at or after it (in this measure or the next)
    const int last = after ? std::min (measure + 1, m_pScore->GetNumBars() - 1) : 0;
    for (int b = measure; after ? b <= last : b >= last; b += after ? 1 : -1)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (track, b);
        int bestClock = -1, level = -1;
        // before a place an earlier wedge's last level counts too
        for (const int type : { HAIRPIN_OBJ, DYNAMIC_OBJ })
            for (CScoreItem* it = nullptr; tb != nullptr && (type == DYNAMIC_OBJ || ! after) && tb->GetNextItem (it, type);)
            {
                const auto* item = static_cast<const CBarItem*> (it);
                const int c = item->GetClock();
                if (b == measure && (after ? c < clock : c > clock))
                    continue;
                if (bestClock < 0 || (after ? c < bestClock : c >= bestClock))
                {
                    bestClock = c;
                    level = type == DYNAMIC_OBJ ? item->GetValue() : static_cast<const CHairpin*> (item)->m_values[6];
                }
            }
        if (level >= 0)
            return level;
    }
    return -1;
}

void CMusicXMLReader::HairpinLevels (const TXmlItem& r, CHairpin& h) const
{
    if (h.IsBoth())
        return;
    // with no mark before it the notes' own velocity is in force
    int from = DynamicLevelAt (r.track, r.measure, r.clock, false);
    if (from < 0)
        from = kImportedNoteVelocity;
    int to = DynamicLevelAt (r.track, r.endMeasure, r.endClock, true);
    const int step = r.hairpinKind == 0 ? 20 : -20;
    if (to < 0 || (to - from) * step <= 0)
        to = from + step;
    h.m_values[0] = (int16_t) std::clamp (from, 1, 127);
    h.m_values[6] = (int16_t) std::clamp (to, 1, 127);
    h.InterpolateValues();
}

bool CMusicXMLReader::MakeOttava (const TXmlItem& r)
{
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    CBar* bar = m_pScore->GetBar (r.measure);
    CBar* endBar = m_pScore->GetBar (r.endMeasure);
    if (endBar == nullptr || r.endMeasure < r.measure)
        return true;
    // written below the sounding pitch ("down"): 8va or 15ma above the staff; "up": below it
    const int octaves = std::abs (ShiftOctaves (r.size));
    const int type = (r.size > 0 ? 0 : 1) + (octaves >= 2 ? 2 : 0);
    COttava o;
    o.IBarItem (OnsetVoice (tb, r.staff, r.clock), r.clock, bar->ClockToSlot (r.clock, false));
    o.SetStaff (r.staff);
    o.SetSubType (type);
    o.m_vOffset = (int16_t) (r.size > 0 ? -300 : 700);
    o.ResetLineOffsets (o.m_vOffset);
    o.m_pitchOffset = (int16_t) COttava::PitchOffsetOfType (type);
    o.m_endBar = (int16_t) (r.endMeasure - r.measure);
    o.m_endSlot = (int16_t) OttavaEndSlot (*endBar, m_pScore->GetTrkBar (r.track, r.endMeasure), r.staff, r.endClock);
    o.m_endClock = (int16_t) r.endClock;
    o.Set (COttava::kShowBrackets, true);
    o.Set (COttava::kDashed, true);
    o.Set (COttava::kShowVA, true);
    if (tb->InsertItem (&o, false) == nullptr)
        return false;
    KeepSpannerEnd (r, o);
    return true;
}

bool CMusicXMLReader::MakePedal (const TXmlItem& r)
{
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    CBar* bar = m_pScore->GetBar (r.measure);
    CBar* endBar = m_pScore->GetBar (r.endMeasure);
    if (endBar == nullptr || r.endMeasure < r.measure)
        return true;
    const int n = std::min ((int) r.changes.size(), CBend::kMaxMidPoints);
    std::vector<uint8_t> room ((size_t) (CBend::kLength + CBend::kPointSize * n + 8));
    auto* p = new (room.data()) CPedal();
    p->IBarItem (OnsetVoice (tb, r.staff, r.clock), r.clock, bar->ClockToSlot (r.clock, false));
    p->SetStaff (r.staff);
    p->SetEndStaff (r.staff);
    p->SetOffsetClock (std::clamp (r.playOffset, -128, 127));
    p->m_type = 2; // the pedal mark, then its line
    p->SetAbove (r.above);
    p->m_startHOffset = Short (10 * (int64_t) r.x);
    // under the staff from the pedal tool's staff position, the file's height the offset from it
    const int sPos = r.above ? 4 : CPedal::kToolSPos;
    const int64_t v = (int64_t) r.y - (200 - 50 * sPos);
    p->m_startSPos = p->m_endSPos = (int16_t) sPos;
    p->m_startVOffset = Short (v);
    p->m_endVOffset = Short (v - 100);
    p->m_endBar = (int16_t) (r.endMeasure - r.measure);
    p->m_endSlot = (int16_t) endBar->ClockToSlot (r.endClock, false);
    p->SetCtrlNum (0, CPedal::kDefaultController);
    p->SetCtrlValue (0, 127);
    std::vector<std::pair<int, int>> kept;
    for (int i = 0; i < n; ++i)
    {
        const auto [measure, clock] = r.changes[(size_t) i];
        CBar* at = m_pScore->GetBar (measure);
        if (at == nullptr || measure < r.measure)
            continue;
        const int slot = ChangePointSlot (*at, clock, measure - r.measure, p->m_slot);
        p->SetBendPoint ((int) kept.size(), TBendPoint { 0, 0, Short (slot), 0, 0, 0 });
        kept.emplace_back (measure, clock);
    }
    p->m_numMidPoints = (int16_t) kept.size();
    p->SetLength (p->CalcLength());
    if (tb->InsertItem (p, false) == nullptr)
        return false;
    KeepSpannerEnd (r, *p, std::move (kept));
    return true;
}

bool CMusicXMLReader::MakeSymbol (const TXmlItem& r)
{
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    CBar* bar = m_pScore->GetBar (r.measure);
    CSymbol sym;
    sym.IBarItem (OnsetVoice (tb, r.staff, r.clock), r.clock, bar->ClockToSlot (r.clock, false));
    sym.SetStaff (r.staff);
    // the record's y is in hundredths of a space already, as the pedal line takes it
    sym.m_vOffset = Short ((int64_t) r.y - 200);
    sym.m_hOffset = Short (10 * (int64_t) r.x);
    sym.SetOffsetClock (std::clamp (r.playOffset, -128, 127));
    sym.Set (CSymbol::kIsMusicChar, true);
    sym.m_data = (uint16_t) r.value;
    sym.m_font = Layout().musicFont;
    // the sustain pedal: controller 64 (stored one higher) down or up
    if (r.value == kPedalDown || r.value == kPedalUp)
    {
        sym.m_playback.ctrlNum0 = 65;
        sym.m_playback.ctrlValue0 = (uint8_t) (r.value == kPedalDown ? 127 : 0);
    }
    return tb->InsertItem (&sym, false) != nullptr;
}

bool CMusicXMLReader::MakeLyric (const TXmlItem& r)
{
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    CBar* bar = m_pScore->GetBar (r.measure);
    // a short measure's notes stand at its end, as its chords do: its syllables go with them
    const int clock = std::min (kMaxClock, r.clock + PickupShift (*bar, *tb));
    if (r.extendStop)
    {
        m_extenderStops.insert ({ r.track, r.measure, r.staff, r.voice, r.value, clock, r.onGrace });
        return true;
    }
    int slot = bar->ClockToSlot (clock, false);
    if (CBarItem* note = tb->FindNoteAtClock (TItemSV { r.staff, r.voice }, false, clock))
        slot = note->m_slot;
    alignas (8) uint8_t room[CLyric::kFixedLength + CLyric::kMaxText + 8] {};
    auto* l = new (room) CLyric();
    l->IBarItem (r.voice, clock, slot);
    l->SetStaff (r.staff);
    l->m_verse = (int16_t) r.value;
    l->Set (CLyric::kIsDash, r.hyphen);
    l->Set (CLyric::kHasUnderline, r.extender);
    l->SetTextFont (r.font);
    l->SetText (r.text);
    tb->InsertItem (l, true); // a lyric that cannot be added is dropped
    // The line's offset in this staff, from the first syllable that places it (default-y is
    // measured up from the top line, the offset down from the middle line). A verse the file
    // does not place keeps the staff's own line, which lies under the staff and under the
    // verse before it.
    TXmlPart& part = m_parts[(size_t) r.track];
    if (part.lyricOffsets[r.value] == 0 && r.y != 0)
        part.lyricOffsets[r.value] = r.y * -100 / 10 - 200;
    CLine* line = bar->GetLine();
    CStaff* st = line != nullptr ? line->GetStaff (r.track) : nullptr;
    if (st == nullptr)
        return true;
    for (int v = 0; v < CLyric::kNumVerses; ++v)
    {
        int offset = part.lyricOffsets[v] != 0 ? part.lyricOffsets[v] : st->m_lyricOffsets[v];
        if (v > 0 && part.lyricOffsets[v] == 0)
            offset = std::max (offset, st->m_lyricOffsets[v - 1] + kLyricLineSpacing);
        st->m_lyricOffsets[v] = Short (offset);
    }
    return true;
}

void CMusicXMLReader::CountExtenders()
{
    CScore& s = *m_pScore;
    const auto hasSyllable = [] (CTrkBar& tb, TItemSV sv, int verse, int slot) {
        for (CScoreItem* it = nullptr; tb.GetNextItemSV (it, LYRIC_OBJ, sv);)
            if (const auto* l = static_cast<const CLyric*> (it); l->m_slot == slot && l->GetVerse() == verse)
                return true;
        return false;
    };
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CTrkBar* own = s.GetTrkBar (t, b);
            for (CScoreItem* it = nullptr; own != nullptr && own->GetNextItem (it, LYRIC_OBJ);)
            {
                auto* l = static_cast<CLyric*> (it);
                if (! l->Has (CLyric::kHasUnderline))
                    continue;
                const TItemSV sv { l->GetStaff(), l->GetVoice() };
                const int verse = l->GetVerse();
                int count = 0, pending = 0; // pending: grace notes passed, held once a note follows
                bool ended = false;
                // the notes the drawing's walk meets, in order: chords are one note, a tied
                // note's continuation another; grace notes only on the way to a held note,
                // as those just before the next syllable lead into its note
                for (int m = b; m < s.GetNumBars() && ! ended; ++m)
                {
                    CTrkBar* tb = s.GetTrkBar (t, m);
                    CScoreItem* first = nullptr;
                    // a measure the voice leaves silent ends the line as a rest does
                    if (tb == nullptr || ! tb->GetNextNoteRest (first, sv))
                        break;
                    for (CScoreItem* n = nullptr; ! ended && tb->GetNextNoteRest (n, sv);)
                    {
                        const auto* bi = static_cast<const CBarItem*> (n);
                        if (m == b && bi->m_slot <= l->m_slot)
                            continue;
                        if (bi->IsRest() || hasSyllable (*tb, sv, verse, bi->m_slot))
                        {
                            ended = true;
                            continue;
                        }
                        const bool stop = m_extenderStops.count ({ t, m, sv.staff, sv.voice, verse, bi->GetClock(), bi->IsGrace() }) != 0;
                        ++pending;
                        if (! bi->IsGrace() || stop)
                        {
                            count += pending;
                            pending = 0;
                        }
                        ended = stop || count >= 255;
                    }
                }
                count = std::min (count, 255);
                l->m_numNotes = (uint8_t) count;
                if (count == 0)
                    l->Set (CLyric::kHasUnderline, false);
            }
        }
    m_extenderStops.clear();
}

bool CMusicXMLReader::MakeChord (const TXmlItem& r)
{
    const CGuitarFrame* entry = r.value >= 0 ? gGuitarLib.GetFrame (r.value) : nullptr;
    CTrkBar* tb = m_pScore->GetTrkBar (r.track, r.measure);
    CBar* bar = m_pScore->GetBar (r.measure);
    CGuitarFrame f;
    if (entry != nullptr)
        f = *entry;
    else
    {
        f.root = (uint8_t) r.chordRoot;
        f.bass = (uint8_t) r.chordBass;
        f.type = (uint8_t) std::max (0, r.chordKind);
        // a kind the library does not name shows as the file writes it
        if (r.chordKind < 0)
        {
            f.SetText (r.text);
            f.SetUseInternalText (true);
        }
    }
    f.enharmonic = (uint8_t) r.rootColumn;
    f.bassEnharmonic = (uint8_t) r.bassColumn;
    if (r.chordRootText.isNotEmpty())
    {
        // the name as the library shows it, its root and bass spelled as the file writes them
        // (its kind too where the library's words would lose a sign)
        juce::String shown, kind;
        BuildChordName (shown, gGuitarLib, f, m_pScore, nullptr, &kind, nullptr);
        const juce::String bass = r.chordBassText.isNotEmpty() ? r.chordBassText
                                  : r.chordBass != r.chordRoot ? juce::String (gNoteNames[r.chordBass % 12][0]) : juce::String();
        f.SetText (r.chordRootText + (r.chordKind >= 0 && ! r.kindAsWritten ? kind : r.chordKindText) + (bass.isNotEmpty() ? "/" + bass : juce::String()));
        f.SetUseInternalText (true);
    }
    if (r.frame && (entry == nullptr || ! r.frameFretOf.empty()))
    {
        // the file's own diagram
        f.numStrings = (uint8_t) r.frameStrings;
        f.numFrets = f.minNumFrets = (uint8_t) r.frameFrets;
        f.startFret = (uint8_t) (r.firstFret - 1);
        std::memset (f.barre, 0, sizeof (f.barre));
        for (int j = 0; j < CGuitarFrame::kMaxStrings; ++j)
            f.fretPos[j] = (int8_t) (j < (int) r.frameFretOf.size() ? r.frameFretOf[(size_t) j] : -1);
    }
    // a short measure's notes stand at its end (it plays from its first note): its chords go with them
    const int clock = std::min (kMaxClock, r.clock + PickupShift (*bar, *tb));
    // over the note it names, where one stands at its time
    int slot = bar->ClockToSlot (clock, true);
    for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
        if (const auto* n = static_cast<const CBarItem*> (it); n->GetClock() == clock && ! n->IsGrace())
        {
            slot = n->m_slot;
            break;
        }
    f.IBarItem (0, clock, slot);
    f.SetStaff (0);
    // the score shows chord names alone; a frame only where the file draws one
    f.alwaysShow = r.frame ? 1 : 0;
    f.bassBelow = 0;
    f.capo = 0;
    f.flags = (uint8_t) (f.flags & ~(3 | CGuitarFrame::kShowParen));
    f.hOffset = 50;
    f.vOffset = 0;
    f.pageNumber = -1;
    f.duration = 480;
    f.velocity = 80;
    // chord symbols from a file are shown, not played
    f.SetMute (true);
    return tb->InsertItem (&f, false) != nullptr;
}
