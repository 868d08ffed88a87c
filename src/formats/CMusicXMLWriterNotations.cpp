/*
 * Turns the slurs, glissandi, marks, lyrics and chord symbols of a track bar into elements of a
 * MusicXML measure. Most methods add to the note element being written and are called from the
 * note walk: slurs on the first head written of a chord, marks and glissandi head by head, lyrics
 * on the last. Spans outlive one call: open slurs, trill lines and lyric extenders wait in member
 * lists until the walk reaches the note that ends them. Slurs must therefore be added before their
 * start note is written, and lyrics collected before the measure's notes. Chord symbols stand
 * apart, as children of the measure placed by moving the document position.
 */
#include <algorithm>
#include "formats/CMusicXMLWriter.h"
#include "formats/MusicXMLValues.h"
#include "items/CBeam.h"
#include "items/CGuitarFrame.h"
#include "items/CHead.h"
#include "items/CLyric.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/TMark.h"
#include "libraries/ChordKinds.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TrillLines.h"

namespace
{
// Finds the named child or appends it as the last one, so that several marks of a note share one
// "ornaments" or "articulations" element instead of opening a new one per mark.
juce::XmlElement& XsChild (juce::XmlElement& parent, const char* name)
{
    if (juce::XmlElement* found = parent.getChildByName (name))
        return *found;
    return *parent.createNewChildElement (name);
}

// The number in a degree word ("b9" 9, "#11" 11); 0 when it holds none.
int XsDegreeNumber (const juce::String& word)
{
    // The digits are kept and the rest dropped, so digits that stand apart in a word would be read
    // as one number. A word without digits leaves an empty string, which getIntValue reads as 0.
    return word.retainCharacters ("0123456789").getIntValue();
}
} // namespace

// Queues a slur until the walk meets its notes. Both ends are looked up now, because WriteSlurs
// recognises them by comparing note pointers.
void CMusicXMLWriter::AddSlur (CTieType* slur)
{
    CBarItem* start = m_pTrkBar->FindStartNote (slur);
    CBarItem* end = m_pTrkBar->FindEndNote (slur);
    // a voice that crosses staves may end it on a note whose head shows on the other staff:
    // the note of its voice at its end
    if (CTrkBar* etb = end == nullptr ? m_pScore->GetTrkBar (m_part, m_measure + slur->GetEndBar()) : nullptr)
        for (CBarItem* it = etb->GetFirstItem(); it != nullptr && ! it->IsEOB() && end == nullptr; it = it->NextItem())
            if (! it->IsDeleted() && it->IsNote() && ! it->IsGrace() && it->GetVoice() == slur->GetVoice() && it->GetSlot() == slur->GetEndSlot())
                end = it;
    // a slur without a note to end at would keep its number to the part's end, and the
    // slurs after it would find none free
    if (end == nullptr)
        return;
    // m_slurs and m_slurNumbers are parallel: an entry and its number share an index, so the two
    // lists must grow and shrink together.
    m_slurs.push_back ({ slur, start, end });
    // Number 0 marks a slur that has not been started yet; WriteSlurs replaces it with a number
    // from 1 up.
    m_slurNumbers.push_back (0);
}

void CMusicXMLWriter::WriteSlurs (juce::XmlElement& note, CRawNote* n)
{
    // stops first: a note that ends one slur and starts the next may reuse its number; the
    // entries' notes decide (the note's link bits may lag behind its slurs). Every slur that
    // ends here stops, two between the same notes among them.
    for (size_t i = 0; i < m_slurs.size();)
    {
        // A slur whose start was not written has no number, and a stop for it would have nothing
        // to pair with.
        if (m_slurs[i].end != n || m_slurNumbers[i] == 0)
        {
            // The index moves on only when nothing was erased; after an erase the next entry has
            // slid into position i.
            ++i;
            continue;
        }
        juce::XmlElement& slur = *Notations (note).createNewChildElement ("slur");
        slur.setAttribute ("number", m_slurNumbers[i]);
        slur.setAttribute ("type", "stop");
        m_slurs.erase (m_slurs.begin() + (std::ptrdiff_t) i);
        m_slurNumbers.erase (m_slurNumbers.begin() + (std::ptrdiff_t) i);
    }
    // Number 0 keeps a slur from being started twice, and one that begins and ends on the same
    // note is not started, since the stop pass for that note is already over.
    for (size_t i = 0; i < m_slurs.size(); ++i)
        if (m_slurs[i].start == n && m_slurNumbers[i] == 0 && m_slurs[i].end != n)
        {
            // FreeNumber returns the lowest number not in use. The zeros of waiting slurs do no
            // harm, as it counts from 1: with 1, 0, 3 in the list it gives 2.
            const int number = FreeNumber (m_slurNumbers);
            if (number == 0)
            {
                // more open slurs than the schema numbers: this one is left out
                m_slurs.erase (m_slurs.begin() + (std::ptrdiff_t) i);
                m_slurNumbers.erase (m_slurNumbers.begin() + (std::ptrdiff_t) i);
                // Cancels the loop's increment so that the entry moved into this place is looked
                // at too. At i = 0 the unsigned index wraps round and the increment brings it back
                // to 0.
                --i;
                continue;
            }
            // Stored at once, so that a second slur starting on this note finds the number taken.
            m_slurNumbers[i] = number;
            juce::XmlElement& slur = *Notations (note).createNewChildElement ("slur");
            slur.setAttribute ("number", number);
            slur.setAttribute ("type", "start");
            slur.setAttribute ("placement", m_slurs[i].item->IsAbove() ? "above" : "below");
        }
}

// The number is the head's index plus one, which keeps the glissandi of a chord's heads apart:
// head 0 uses 1, head 2 uses 3, and from head 15 on it stays at 16. The stop is written before the
// start, so a head in the middle of two glissandi closes the first before it opens the next under
// the same number.
void CMusicXMLWriter::WriteGlissandi (juce::XmlElement& note, CRawNote* n, int h)
{
    const CHead* head = n->GetHead (h);
    if (head == nullptr)
        return;
    // The head's flag alone is not enough: without a glissando item found for this head, no
    // element is written.
    if (head->Has (CHead::kGlissIn) && m_pTrkBar->FindGlissandoTo (n, h) != nullptr)
        WriteGlissando (note, std::min (h + 1, 16), false);
    if (head->Has (CHead::kGlissOut) && m_pTrkBar->FindGlissandoFrom (n, h) != nullptr)
        WriteGlissando (note, std::min (h + 1, 16), true);
}

void CMusicXMLWriter::WriteGlissando (juce::XmlElement& note, int number, bool bStart)
{
    juce::XmlElement& gliss = *Notations (note).createNewChildElement ("glissando");
    gliss.setAttribute ("line-type", "wavy");
    gliss.setAttribute ("number", number);
    gliss.setAttribute ("type", bStart ? "start" : "stop");
}

// Called for each head of a chord. Head 0 carries the marks of the whole chord; the other heads
// repeat just the arpeggio, which MusicXML expects on the notes it rolls.
void CMusicXMLWriter::WriteMarks (juce::XmlElement& note, CRawNote* n, int h)
{
    const int count = n->GetNumMarks();
    for (int i = 0; i < count; ++i)
    {
        const TMark* mark = n->GetMark (i);
        if (mark == nullptr || (mark->flags & TMark::kDeleted) != 0)
            continue;
        const int type = mark->type;
        // Type 31 is the arpeggio. It may roll part of the chord, so the question is put for this
        // head.
        if (type == 31 && ! n->ArpeggioRolls (*mark, h))
            continue;
        if (h > 0)
        {
            if (type == 31)
                WriteArticulation (note, *mark);
            continue;
        }
        // Types 0 to 15 and 32 to 35 are the ornaments. Such a mark may still reach
        // WriteArticulation below, which returns without output for the types it has no name for.
        if (type <= 15 || (type >= 32 && type <= 35))
            WriteOrnament (note, *mark);
        // Comes after WriteOrnament, so that the double accidental lands behind the trill mark it
        // alters.
        if (mark->IsTrill() && mark->trill.interval != 0)
            WriteTrillDoubleAccidental (note, *n, *mark);
        else if (type <= 69)
            WriteArticulation (note, *mark);
    }
    // Runs after the loop because it looks at the ornaments the marks have produced, and once per
    // chord.
    if (h == 0)
        WriteTrillLine (note, *n);
    // an accidental mark belongs to an ornament before it; without one (a trill line the score
    // does not keep) it stands in the notations on its own
    juce::XmlElement* notations = note.getChildByName ("notations");
    juce::XmlElement* ornaments = notations != nullptr ? notations->getChildByName ("ornaments") : nullptr;
    // WriteOrnament puts other ornaments ahead of accidental marks, so an accidental mark in first
    // place means that no ornament precedes it.
    if (ornaments != nullptr && IndexOfFirst (*ornaments, "accidental-mark") == 0)
    {
        const int at = IndexOfFirst (*notations, "ornaments");
        // Going backwards and inserting at the same index keeps the order: for marks a, b, first b
        // and then a go in right after "ornaments", giving a, b.
        for (int i = ornaments->getNumChildElements(); --i >= 0;)
        {
            juce::XmlElement* mark = ornaments->getChildElement (i);
            // Detached without being deleted, since the same element is inserted again under the
            // notations.
            ornaments->removeChildElement (mark, false);
            notations->insertChildElement (mark, at + 1);
        }
        notations->removeChildElement (ornaments, true);
    }
}

// Ends or continues a line that is already open, then starts the note's own. The order matters: a
// line that stops here leaves m_trillLines first, so a new one may take its number.
void CMusicXMLWriter::WriteTrillLine (juce::XmlElement& note, CRawNote& n)
{
    // a stop or continue goes before the note's accidental marks, which then alter the trill's
    // upper note from there on; a start after the trill and its own
    const auto wavy = [&note] (int number, const char* type, bool first) {
        juce::XmlElement& ornaments = XsChild (Notations (note), "ornaments");
        auto* e = new juce::XmlElement ("wavy-line");
        e->setAttribute ("number", number);
        e->setAttribute ("type", type);
        // Index 0 puts the element in front; JUCE takes -1 as "append".
        ornaments.insertChildElement (e, first ? 0 : -1);
    };
    const juce::XmlElement* notations = note.getChildByName ("notations");
    const juce::XmlElement* ornaments = notations != nullptr ? notations->getChildByName ("ornaments") : nullptr;
    // Read before a wavy line is inserted, as a "stop" or "continue" in first place would hide the
    // accidental mark.
    const bool altered = ornaments != nullptr && IndexOfFirst (*ornaments, "accidental-mark") == 0;
    for (auto it = m_trillLines.begin(); it != m_trillLines.end(); ++it)
    {
        // Lines are matched by the pointer to their last note, which was stored when the line was
        // started.
        if (it->last == &n)
        {
            wavy (it->number, "stop", true);
            // Erasing invalidates the iterator, so the number is used before it and the loop is
            // left right after.
            m_trillLines.erase (it);
            break;
        }
        // A "continue" is written just where an accidental changes the trill midway: the note has
        // accidental marks with no ornament before them, shares the staff and voice of the line's
        // start, and lies within the line, measured in bars from its first measure plus the slot.
        const TMark* trill = TrillMarkOf (*it->start);
        if (altered && trill != nullptr && it->start->GetItemSV().GetIndex() == n.GetItemSV().GetIndex()
            && trill->LineHolds (m_measure - it->startMeasure, n.m_slot))
        {
            wavy (it->number, "continue", true);
            break;
        }
    }
    const TMark* trill = TrillMarkOf (n);
    if (trill == nullptr || ! trill->HasSection() || m_pTrkBar == nullptr)
        return;
    std::vector<int> used;
    for (const auto& open : m_trillLines)
        used.push_back (open.number);
    const int number = FreeNumber (used);
    if (number == 0)
        return; // more open lines than the schema numbers
    wavy (number, "start", false);
    const CRawNote* last = LastNoteUnderTrillLine (*m_pScore, *m_pTrkBar, n, *trill);
    // A line that covers its own note alone is closed on the spot. Stored instead, it would wait
    // for a note that has already been written, and hold its number meanwhile.
    if (last == &n)
        wavy (number, "stop", false);
    else
        m_trillLines.push_back ({ &n, last, m_measure, number });
}

void CMusicXMLWriter::WriteTrillDoubleAccidental (juce::XmlElement& note, CRawNote& n, const TMark& trill)
{
    // the interval of a trill to a doubly altered step: the accidental mark the reader takes it from
    int clef = 0, key = 0;
    ClefAndKeyAt (n.GetSlot(), n.GetStaff(), &clef, &key);
    const CHead* head = n.GetHead (0);
    // The trill's upper pitch less the natural pitch one staff step above the head. For E (64)
    // with interval 3 the upper pitch is 67 and the natural is F (65), so the result is 2, a
    // double sharp. For D flat (61) with interval 1 it is 62 - 64 = -2, a double flat.
    const int alter = head->pitch + trill.trill.interval - gPitchUtil.SPosToPitch (head->sPos + 1, clef, 0);
    if (alter != 2 && alter != -2)
        return;
    juce::XmlElement& ornaments = XsChild (Notations (note), "ornaments");
    auto* e = ornaments.createNewChildElement ("accidental-mark");
    e->setAttribute ("placement", "above");
    e->addTextElement (alter > 0 ? "double-sharp" : "flat-flat");
}

// Maps a mark's type to an element name, then places it among the note's ornaments.
void CMusicXMLWriter::WriteOrnament (juce::XmlElement& note, const TMark& mark)
{
    const int type = mark.type;
    const char* name = nullptr;
    juce::String text;
    bool isLong = false;
    switch (type)
    {
        case 0:
        case 1: name = "trill-mark"; break; // the schema's name of a trill
        case 3: name = "inverted-mordent"; break;
        case 4: name = "mordent"; break;
        case 5:
            name = (mark.flags & TMark::kPlayLower) != 0 ? "mordent" : "inverted-mordent";
            isLong = true;
            break;
        case 6:
        {
            // the lower form and the turn after the note read back
            const bool lower = (mark.flags & TMark::kPlayLower) != 0, delayed = mark.GetPlayType() == 1;
            name = delayed ? (lower ? "delayed-inverted-turn" : "delayed-turn") : (lower ? "inverted-turn" : "turn");
            break;
        }
        case 13: name = "accidental-mark"; text = "flat"; break;
        case 14: name = "accidental-mark"; text = "sharp"; break;
        case 15: name = "accidental-mark"; text = "natural"; break;
        default:
            if (type >= 32 && type <= 35)
            {
                name = "tremolo";
                // The number of tremolo strokes: type 32 gives 1, type 35 gives 4.
                text = juce::String (type - 31);
            }
            break;
    }
    // Leaves before the container is created, so a type without a name does not produce an empty
    // "ornaments".
    if (name == nullptr)
        return;
    juce::XmlElement& ornaments = XsChild (Notations (note), "ornaments");
    // Created detached because its place depends on its name. IndexOfFirst gives -1 when there is
    // no accidental mark yet, which insertChildElement takes as "at the end".
    auto* e = new juce::XmlElement (name);
    // accidental marks follow every other ornament
    ornaments.insertChildElement (e, e->hasTagName ("accidental-mark") ? -1 : IndexOfFirst (ornaments, "accidental-mark"));
    e->setAttribute ("default-x", FormatTenths (mark.hOffset, true));
    e->setAttribute ("default-y", FormatTenths (mark.vOffset, true));
    if (isLong)
        e->setAttribute ("long", "yes");
    e->setAttribute ("placement", (mark.flags & TMark::kDrawAbove) != 0 ? "above" : "below");
    if (text.isNotEmpty())
        e->addTextElement (text);
}

// Also serves fermatas on rests and those set from symbols. WriteFermataSymbols passes a zeroed
// mark with just its type filled in, so whatever is read here has to make sense as zero.
void CMusicXMLWriter::WriteArticulation (juce::XmlElement& note, const TMark& mark)
{
    const int type = mark.type;
    if (type == 31)
    {
        juce::XmlElement& arpeggio = *Notations (note).createNewChildElement ("arpeggiate");
        // the arpeggios rolled as one through several voices share a number
        if (mark.GetPlayType() == TMark::kJoinedArpeggio)
            arpeggio.setAttribute ("number", 1);
        arpeggio.setAttribute ("default-x", FormatTenths (mark.hOffset, true));
        // Bits 4 and 5 of the flags hold the arrow: 0x20 gives 2, up; 0x10 gives 1, down; with
        // neither or both set no direction is written.
        const int arrows = (mark.flags >> 4) & 3;
        if (arrows == 2)
            arpeggio.setAttribute ("direction", "up");
        else if (arrows == 1)
            arpeggio.setAttribute ("direction", "down");
        return;
    }
    if (type == 39 || type == 40)
    {
        // the upright fermata is the one above the note
        juce::XmlElement& fermata = *Notations (note).createNewChildElement ("fermata");
        // WriteFermataSymbols relies on these type numbers when it makes its marks.
        fermata.setAttribute ("type", type == 39 ? "upright" : "inverted");
        fermata.setAttribute ("default-x", FormatTenths (mark.hOffset, true));
        fermata.setAttribute ("default-y", FormatTenths (mark.vOffset, true));
        // the short and long forms
        if (const int form = mark.GetVariant(); form == 1 || form == 2)
            fermata.addTextElement (form == 1 ? "angled" : "square");
        return;
    }
    const char* name = nullptr;
    switch (type)
    {
        case 16:
        case 17: name = "accent"; break;
        case 19: name = "strong-accent"; break;
        case 22: name = "detached-legato"; break;
        case 23: name = "spiccato"; break;
        case 24: name = "staccatissimo"; break;
        case 25: name = "staccato"; break;
        case 26: name = "tenuto"; break;
        case 43: name = "breath-mark"; break;
        case 44: name = "caesura"; break;
        // Returns before "articulations" is created; ornament types passed on by WriteMarks end
        // here.
        default: return;
    }
    juce::XmlElement& articulations = XsChild (Notations (note), "articulations");
    // Type 17 is an accent and a staccato in one mark and yields two elements with the same
    // position; for other types the second name is null and ends the loop.
    for (const char* element : { name, type == 17 ? "staccato" : nullptr })
    {
        if (element == nullptr)
            break;
        juce::XmlElement& e = *articulations.createNewChildElement (element);
        e.setAttribute ("default-x", FormatTenths (mark.hOffset, true));
        e.setAttribute ("default-y", FormatTenths (mark.vOffset, true));
        e.setAttribute ("placement", (mark.flags & TMark::kDrawAbove) != 0 ? "above" : "below");
    }
}

// Refills the list for the current bar. WriteLyrics takes syllables out as it places them, and one
// that found no note is dropped by the clear at the next measure.
void CMusicXMLWriter::CollectLyrics()
{
    m_measureLyrics.clear();
    for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
        if (! it->IsDeleted() && it->GetStatus() == LYRIC_OBJ)
            m_measureLyrics.push_back (it);
}

void CMusicXMLWriter::WriteLyrics (juce::XmlElement& note, CRawNote* n)
{
    // a syllable goes with a note of its own voice where one stands at its place, else with
    // the first note there; each is written once
    const auto voiceHasNote = [this] (const CBarItem* lyric) {
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNoteAll (it);)
            if (static_cast<CBarItem*> (it)->GetSlot() == lyric->GetSlot() && static_cast<CBarItem*> (it)->GetVoice() == lyric->GetVoice())
                return true;
        return false;
    };
    // Each verse gets at most one lyric element per note: a syllable that stands here, or else the
    // next step of a running extender.
    for (int verse = 0; verse < m_numVerses; ++verse)
    {
        auto found = m_measureLyrics.end();
        // The search goes on after a match, so a syllable of the note's own voice replaces one
        // borrowed from another voice. A borrowed one is accepted while nothing is found, and just
        // when its own voice has no note at that slot.
        for (auto it = m_measureLyrics.begin(); it != m_measureLyrics.end(); ++it)
            if ((*it)->GetSlot() == n->GetSlot() && static_cast<CLyric*> (*it)->GetVerse() == verse
                && ((*it)->GetVoice() == n->GetVoice() || (found == m_measureLyrics.end() && ! voiceHasNote (*it))))
                found = it;
        if (found != m_measureLyrics.end())
        {
            CBarItem* lyric = *found;
            // Removed before writing, so that another note at the same slot cannot take the
            // syllable again; the pointer was copied first because the iterator dies here.
            m_measureLyrics.erase (found);
            WriteLyric (note, lyric);
            continue;
        }
        // a note of the stream under a running extender: "continue", and "stop" on its last
        const auto running = std::find_if (m_extenders.begin(), m_extenders.end(), [n, verse] (const TXmlExtender& e) {
            return static_cast<CLyric*> (e.lyric)->GetVerse() == verse && e.lyric->IsInSV ({ n->GetStaff(), n->GetVoice() });
        });
        if (running != m_extenders.end())
        {
            CBarItem* lyric = running->lyric;
            // The count covers the notes after the syllable's own. With 2, the next note brings it
            // to 1 and gets "continue", and the one after brings it to 0 and gets "stop".
            const bool last = --running->left == 0;
            if (last)
                m_extenders.erase (running);
            WriteLyric (note, lyric, last ? "stop" : "continue");
        }
    }
}

// With an extendType it writes a bare extender for a syllable already sung; without one it writes
// the syllable itself and updates the verse's hyphen state and extenders.
void CMusicXMLWriter::WriteLyric (juce::XmlElement& note, CBarItem* item, const char* extendType)
{
    juce::XmlElement& lyric = NoteChild (note, "lyric");
    auto* l = static_cast<CLyric*> (item);
    const int verse = l->GetVerse();
    lyric.setAttribute ("name", "verse");
    // Verses are stored from 0 and numbered from 1 in the document.
    lyric.setAttribute ("number", verse + 1);
    if (extendType != nullptr)
    {
        lyric.createNewChildElement ("extend")->setAttribute ("type", extendType);
        // Leaves early so that an extender note does not disturb the hyphen state between two
        // syllables.
        return;
    }
    const bool underline = l->Has (CLyric::kHasUnderline);
    const bool dash = l->Has (CLyric::kIsDash);
    lyric.setAttribute ("justify", underline || l->Has (CLyric::kTieOut) ? "left" : "center");
    // The verse indexes the vector directly, so it must have an entry there.
    TXmlLyricState& state = m_lyricStates[(size_t) verse];
    // Depends on whether the previous syllable of the verse had a dash and whether this one has.
    // Dash, dash, none gives "begin", "middle", "end"; a following syllable without a dash is
    // "single".
    const char* syllabic = dash ? (state.dash ? "middle" : "begin") : (state.dash ? "end" : "single");
    TextChild (lyric, "syllabic", syllabic);
    TextChild (lyric, "text", l->GetText());
    state.dash = dash;
    // the syllable ends the extender before it in its stream; its own runs across its notes
    const TItemSV sv { item->GetStaff(), item->GetVoice() };
    // Without this, WriteLyrics could still find the old entry first and count it down in place of
    // the new one.
    m_extenders.erase (std::remove_if (m_extenders.begin(), m_extenders.end(),
                                       [sv, verse] (const TXmlExtender& e) {
                                           return static_cast<CLyric*> (e.lyric)->GetVerse() == verse && e.lyric->IsInSV (sv);
                                       }),
                       m_extenders.end());
    // An extender with no notes to run over is not started: its count could not come down to 0, so
    // no "stop" would follow.
    if (underline && l->m_numNotes > 0)
    {
        lyric.createNewChildElement ("extend")->setAttribute ("type", "start");
        m_extenders.push_back ({ item, l->m_numNotes });
    }
}

// Writes a chord symbol at its own clock without disturbing the voice being written: the document
// is moved there and, after the harmony, moved back by the same amount.
void CMusicXMLWriter::WriteHarmony (juce::XmlElement& measure, CBarItem* item)
{
    auto* g = static_cast<CGuitarFrame*> (item);
    const int clock = std::max (g->GetClock(), m_measureStart);
    // With the voice at clock 960 and the chord at 480 this is a backup of 480 clocks, and the
    // last line a forward of 480. WriteMove leaves m_position alone, which is why both can be
    // worked out from it.
    WriteMove (measure, clock - m_position);
    juce::XmlElement& harmony = *measure.createNewChildElement ("harmony");
    // The sign is turned: a larger stored offset gives a smaller default-y, which is lower on the
    // page.
    harmony.setAttribute ("default-y", FormatTenths (300 - g->vOffset, true));
    // the schema asks for a root and a kind even where frames are shown
    int step = 0, alter = 0;
    ParseSpelledNote (g->root % 12, std::clamp<int> (g->enharmonic, 0, 2), &step, &alter);
    juce::XmlElement& root = *harmony.createNewChildElement ("root");
    TextChild (root, "root-step", gXmlStepNames[std::clamp (step, 0, 6)]);
    if (alter != 0)
        TextChild (root, "root-alter", juce::String (alter));
    juce::String kindValue, degree1, degree2;
    GetChordKindInfo (g->type, kindValue, degree1, degree2);
    // The reference is kept because text, suspension and parentheses are settled later, once the
    // element is already in place.
    juce::XmlElement& kind = TextChild (harmony, "kind", kindValue.isNotEmpty() ? kindValue : juce::String ("none"));
    kind.setAttribute ("halign", "center");
    kind.setAttribute ("use-symbols", "no");
    // a chord shown in its own words (a sign the library's words lose, "C+7", or a kind the
    // library has no name for, "F7(no3)") keeps them: the kind's text, with no degrees beside it
    if (g->UsesInternalText() && degree1.isEmpty() && degree2.isEmpty())
    {
        // The root's name is cut off the shown text, leaving "+7" of "C+7". Text that does not
        // begin with that name gives no words, and the attribute is left out.
        const juce::String shown = g->GetText(), rootName = gNoteNames[g->root % 12][std::clamp<int> (g->enharmonic, 0, 2)];
        juce::String words = shown.startsWith (rootName) ? shown.substring (rootName.length()) : juce::String();
        // The bass has its own element, so "+7/E" is cut to "+7". The cut is made at the last
        // slash, which spares an earlier one in the chord's name.
        if (g->bass != g->root && words.containsChar ('/'))
            words = words.upToLastOccurrenceOf ("/", false, false);
        if (words.isNotEmpty())
            kind.setAttribute ("text", words);
    }
    if (g->bass != g->root)
    {
        ParseSpelledNote (g->bass % 12, std::clamp<int> (g->bassEnharmonic, 0, 2), &step, &alter);
        juce::XmlElement& bass = *harmony.createNewChildElement ("bass");
        TextChild (bass, "bass-step", gXmlStepNames[std::clamp (step, 0, 6)]);
        if (alter != 0)
            TextChild (bass, "bass-alter", juce::String (alter));
    }
    // Three settings are read from here: entry 0 for altered and omitted degrees, 1 for added ones
    // and the suspended fourth, 2 for the suspended second.
    const int16_t* parens = m_pScore->m_chordParentheses;
    bool parenthesesDegrees = false;
    for (int d = 0; d < 2; ++d)
    {
        const juce::String word = d == 0 ? degree1 : degree2;
        if (word.isEmpty())
            continue;
        juce::String value, degreeAlter = "0", type = "add";
        int option = parens[1];
        if (word == "no 3" || word == "no 5")
        {
            // Skips the three characters of "no ", leaving "3" or "5".
            value = word.substring (3);
            type = "subtract";
            option = parens[0];
        }
        else if (word == "suspended-fourth")
        {
            // MusicXML has no suspended degree: the suspension is the kind, the seventh,
            // ninth or thirteenth over it a degree added ("7 sus4")
            const juce::String over = kindValue == "dominant" ? "7" : kindValue == "dominant-ninth" ? "9" : kindValue == "dominant-13th" ? "13" : "";
            value = over.isNotEmpty() ? over : "4";
            if (over.isNotEmpty())
            {
                // Replaces the kind written above: "dominant-ninth" with this word becomes the
                // kind "suspended-fourth" with an added degree 9.
                kind.deleteAllTextElements();
                kind.addTextElement ("suspended-fourth");
            }
        }
        else if (word == "suspended-second")
        {
            value = "2";
            option = parens[2];
        }
        else if (word == "major-seventh")
            value = "7";
        else if (word.startsWith ("b") || word.containsChar ('#'))
        {
            // "b9" becomes value 9 with alter -1, "#11" value 11 with alter 1. As the second
            // degree word it is typed "alter", as the first "add".
            value = juce::String (XsDegreeNumber (word));
            degreeAlter = word.startsWith ("b") ? "-1" : "1";
            type = d == 1 ? "alter" : "add";
            option = parens[0];
        }
        else
            value = juce::String (std::max (1, XsDegreeNumber (word)));
        // An altered word without a number gives 0 and is skipped here; a plain word is held at 1
        // or more and passes.
        if (value.getIntValue() <= 0)
            continue;
        juce::XmlElement& degree = *harmony.createNewChildElement ("degree");
        TextChild (degree, "degree-value", value);
        TextChild (degree, "degree-alter", degreeAlter);
        TextChild (degree, "degree-type", type);
        // The attribute belongs to the kind and not to a single degree, so one written degree that
        // asks for parentheses sets it for the chord.
        parenthesesDegrees |= option != 0;
    }
    if (parenthesesDegrees)
        kind.setAttribute ("parentheses-degrees", "yes");
    WriteMove (measure, m_position - clock);
}
