// The MusicXML importer's passes: score pass, parts, finishing and formatting.
#include "formats/CMusicXMLReader.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>
#include <vector>
#include <juce_graphics/juce_graphics.h>
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "formats/MusicXMLValues.h"
#include "formats/ReadMusicXMLFile.h"
#include "items/CBarNumber.h"
#include "items/CBeam.h"
#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/FinderMemos.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/TScoreFontSet.h"
#include "score/TTitleItem.h"

namespace
{
// Closes the progress window on every way out.
struct TImportScope
{
    explicit TImportScope (const juce::String& title) { DocumentHost().BeginProgress (title); }
    ~TImportScope() { DocumentHost().EndProgress(); }
};

// Pages are filled with a later page's first system at the page's top, not at the distance
// that clears a system above it. The page distances of earlier fillings are forgotten: every
// system after the first takes one distance, the widest the systems were given, so that one
// that stood first on a page does not stand closer under the one above when it no longer
// starts a page. Each page's systems are then laid out on it.
void FormatImportedPages (const TLayoutContext& lc, CScore& s)
{
    int between = s.m_engraver.systemSpace;
    for (int l = 1; l < s.GetLineCount(); ++l)
        between = std::max (between, s.GetLine (l)->GetVOffset());
    for (int l = 1; l < s.GetLineCount(); ++l)
    {
        CLine* line = s.GetLine (l);
        const CStaff* staff = line->GetStaff (std::max (0, line->GetFirstVisibleStaff()));
        if (staff != nullptr && ! staff->IsLocked())
            line->SetVOffset (between);
        line->m_bFirstOnPage = 0;
    }
    s.FormatPages (lc, false, false, nullptr);
    for (int p = 0; p < s.GetPageCount(); ++p)
        s.GetPage (p)->LayoutLines (lc);
}

// Room between the staves of each system for what they hold, as the automatic staff spacing
// gives it after an edit; the pages are filled again with the systems as tall as they now are.
void SpaceStaves (const TLayoutContext& lc, CScore& s)
{
    for (int l = 0; l < s.GetLineCount(); ++l)
        for (int t = 0; t < s.GetNumTracks(); ++t)
            s.GetLine (l)->CalcStaffExtents (lc, t, false);
    FormatImportedPages (lc, s);
}

// Every page but the last is spread down to its foot: a page the file ends with a page break
// as the score's justification spreads it (the file's source filled it), a page that ends
// where the next system did not fit when it is full.
void FillPages (const TLayoutContext& lc, CScore& s)
{
    for (int p = 0; p + 1 < s.GetPageCount(); ++p)
    {
        // a page already past its foot is not squeezed further: its staves would meet
        CPage* page = s.GetPage (p);
        const CLine* last = page->m_numLines > 0 ? s.GetLine (page->m_topLine + page->m_numLines - 1) : nullptr;
        if (last == nullptr || last->GetBottomExtent (lc) > page->GetContentBottom() - 400)
            continue;
        const CBar* end = s.GetBar (last->m_firstBar + last->m_numBars - 1);
        if (end != nullptr && end->m_lineBreak == 1)
            page->JustifyVertically (lc, false);
        else
            page->FillToFoot (lc);
    }
}

// Systems that cannot hold their measures' least widths (notes and syllables measured) are
// broken again rather than squeezed, where their justification found them overfull. A system
// the file ends with a break is split evenly; one the system pass broke keeps the measures
// that fit, the rest flow on into the next. The breaks are held (non-zero after measure i), not
// the file's: the even sharing of the measures may cross them. Says whether a break was added.
bool BreakOverfullSystems (const TLayoutContext& lc, CScore& s, std::vector<uint8_t>& held)
{
    bool added = false;
    for (int l = 0; l < s.GetLineCount(); ++l)
    {
        const CLine* line = s.GetLine (l);
        if (line == nullptr || line->m_bOverfull == 0 || line->m_numBars < 2)
            continue;
        const int sp = line->m_maxSpacing;
        // the room the justification gives: the next system's clef, key or time shown in
        // advance at the end takes its share
        const CBar* end = s.GetBar (line->m_firstBar + line->m_numBars - 1);
        const int courtesy = end != nullptr && (end->m_flags & CBar::kHasWarning) != 0 && ! line->IsLast() ? line->GetNextCourtesyWidth (lc) : 0;
        const int room = line->m_width - line->m_indent - MulDiv (courtesy + line->m_rightEdgeGap, sp, 100);
        std::vector<int> widths;
        int total = 0;
        for (int i = 0; i < line->m_numBars; ++i)
        {
            const CBar* b = s.GetBar (line->m_firstBar + i);
            widths.push_back (b == nullptr || b->IsHidden() ? 0 : MulDiv (b->GetMinWidth (lc), sp, 100));
            total += widths.back();
        }
        if (room <= 0 || total <= room)
            continue;
        const int last = line->m_firstBar + line->m_numBars - 1;
        const bool given = end == nullptr || end->m_lineBreak != 0 || end->IsLast() || (last < (int) held.size() && held[(size_t) last] != 0);
        const int parts = given ? (total + room - 1) / room : 2;
        const int target = given ? (total + parts - 1) / parts : room;
        int acc = 0;
        for (int i = 0; i + 1 < line->m_numBars; ++i)
        {
            acc += widths[(size_t) i];
            const int next = widths[(size_t) i + 1];
            // the next measure goes on when it would pass the room, or when most of it lies
            // beyond an even share
            if (acc + next <= room && (! given || acc + next / 2 <= target))
                continue;
            // a break the file gave inside the system was dropped as the measures seemed to
            // fit: the strict pass that follows keeps it
            if (const int at = line->m_firstBar + i; at < (int) held.size())
            {
                if (s.GetBar (at)->m_lineBreak == 0)
                    held[(size_t) at] = 1;
                added = true;
            }
            acc = 0;
            if (! given)
                break;
        }
    }
    return added;
}
} // namespace

CMusicXMLReader::CMusicXMLReader()
{
    m_parts.resize (kMaxParts);
    m_groups.resize (kMaxParts);
    m_pedal.value = -1;
}

CMusicXMLReader::~CMusicXMLReader() = default;

bool CMusicXMLReader::Progress (const juce::String& title, double value, int ms)
{
    return DocumentHost().ShowProgress (title, value, ms);
}

TLayoutContext CMusicXMLReader::Layout() const { return LayoutContextOf (m_pScore, m_measuring, m_modes); }

int CMusicXMLReader::ReadScore (CScore& score, CArtist* measuring, TLayoutModes modes, const juce::XmlElement& root, const juce::File& file)
{
    m_pScore = &score;
    m_measuring = measuring;
    m_modes = modes;
    m_bAutoPlace = modes.autoPlace;
    // the systems are laid out many times while the import settles them: they are placed once
    // the dynamics stand as written, and in every layout after that
    m_modes.autoPlace = false;
    m_fileName = file.getFileNameWithoutExtension();
    TImportScope scope (TRANS ("Converting") + " " + m_fileName);
    int result;
    // the automatic spacing is read once, here: the reader spaces the staves itself at the end
    m_bSpaceStaves = modes.autoSpace;
    try
    {
        result = ReadScoreBody (root, file);
        if (result == 0 && m_bSpaceStaves)
            SpaceStaves (Layout(), score);
        if (result == 0)
            FillPages (Layout(), score);
    }
    catch (...)
    {
        // score operations report running out of memory by throwing
        result = kMusicXmlNotBuilt;
    }
    m_pRoot = nullptr;
    return result;
}

namespace
{
// Where `child` stands among the children of `parent` (as insertChildElement counts them).
int IndexOfChild (const juce::XmlElement& parent, const juce::XmlElement* child)
{
    int i = 0;
    for (const auto* c = parent.getFirstChildElement(); c != nullptr; c = c->getNextElement(), ++i)
        if (c == child)
            return i;
    return -1;
}

// The staff (1-based) an element of a measure names, 1 when it names none.
int64_t StaffOf (const juce::XmlElement& e) { return MusicXMLValues::ChildInt (e, "staff", 1); }

// The tablature staff of a part of two staves whose other staff is notation (a guitar part
// written both ways), from its first attributes; 0 when it is not such a part.
int TablatureStaffOf (const juce::XmlElement& part)
{
    const juce::XmlElement* measure = part.getChildByName ("measure");
    const juce::XmlElement* attributes = measure != nullptr ? measure->getChildByName ("attributes") : nullptr;
    if (attributes == nullptr || MusicXMLValues::ChildInt (*attributes, "staves", 1) != 2)
        return 0;
    int tab = 0, others = 0;
    for (const auto* clef : attributes->getChildWithTagNameIterator ("clef"))
    {
        const int64_t number = MusicXMLValues::AttrInt (*clef, "number", 1);
        if (number < 1 || number > 2)
            continue;
        if (clef->getChildElementAllSubText ("sign", {}).trim() == "TAB")
            tab = tab == 0 ? (int) number : -1;
        else
            ++others;
    }
    return tab > 0 && others > 0 ? tab : 0;
}

// The elements of `measure` that belong to staff `keep` of two, as a measure of a part of one
// staff: notes and directions of that staff at their places (a backup or forward where the
// other staff's notes are left out), the attributes of that staff, and what all staves share.
std::unique_ptr<juce::XmlElement> StaffMeasure (const juce::XmlElement& measure, int keep, bool notation)
{
    auto out = std::make_unique<juce::XmlElement> (measure.getTagName());
    for (int i = 0; i < measure.getNumAttributes(); ++i)
        out->setAttribute (measure.getAttributeName (i), measure.getAttributeValue (i));
    int64_t at = 0, written = 0, chordAt = 0; // in the file's divisions
    bool chordKept = false;
    const auto moveTo = [&] (int64_t target) {
        if (target == written)
            return;
        auto* move = out->createNewChildElement (target > written ? "forward" : "backup");
        move->createNewChildElement ("duration")->addTextElement (juce::String (std::abs (target - written)));
        written = target;
    };
    const auto ownStaff = [] (juce::XmlElement& e) {
        if (auto* staff = e.getChildByName ("staff"))
            e.removeChildElement (staff, true);
    };
    for (const auto* c : measure.getChildIterator())
    {
        const juce::String tag = c->getTagName();
        const int64_t duration = std::max<int64_t> (0, MusicXMLValues::ChildInt (*c, "duration", 0));
        if (tag == "note")
        {
            const bool chord = c->getChildByName ("chord") != nullptr;
            const bool timed = ! chord && c->getChildByName ("grace") == nullptr;
            const int64_t start = chord ? chordAt : at;
            if (! chord)
                chordAt = at;
            if (timed)
                at += duration;
            if (StaffOf (*c) != keep)
            {
                chordKept = chord && chordKept;
                continue;
            }
            auto* note = new juce::XmlElement (*c);
            ownStaff (*note);
            // a chord whose first note is on the other staff starts here
            if (chord && ! chordKept)
                if (auto* mark = note->getChildByName ("chord"))
                    note->removeChildElement (mark, true);
            if (! chord || ! chordKept)
                moveTo (start);
            out->addChildElement (note);
            if (! chord || ! chordKept)
                written = start + (c->getChildByName ("grace") == nullptr ? duration : 0);
            chordKept = true;
        }
        else if (tag == "backup")
            at = std::max<int64_t> (0, at - duration);
        else if (tag == "forward")
            at += duration;
        else if (tag == "direction" || tag == "harmony" || tag == "figured-bass")
        {
            if (StaffOf (*c) != keep || (tag != "direction" && ! notation))
                continue;
            moveTo (at);
            auto* e = new juce::XmlElement (*c);
            ownStaff (*e);
            out->addChildElement (e);
        }
        else if (tag == "attributes")
        {
            auto* e = new juce::XmlElement (*c);
            for (auto* child = e->getFirstChildElement(); child != nullptr;)
            {
                auto* next = child->getNextElement();
                const bool numbered = child->hasAttribute ("number");
                if (child->hasTagName ("staves") || (numbered && MusicXMLValues::AttrInt (*child, "number", 1) != keep))
                    e->removeChildElement (child, true);
                else if (numbered)
                    child->removeAttribute ("number");
                child = next;
            }
            moveTo (at);
            out->addChildElement (e);
        }
        else if (notation || tag == "barline" || tag == "print")
        {
            moveTo (at);
            out->addChildElement (new juce::XmlElement (*c));
        }
    }
    return out;
}
} // namespace

// A part written on a notation staff and a tablature staff (a guitar's) is two tracks of the
// score: the notation, and below it the tablature, which shows the notes the notation plays and
// does not sound them again. The copy of the document returned holds such a part as two parts,
// the tablature's with the id "ID-tab"; null when no part is written so.
std::unique_ptr<juce::XmlElement> CMusicXMLReader::SplitTablatureParts (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> split;
    for (const auto* part : root.getChildWithTagNameIterator ("part"))
        if (TablatureStaffOf (*part) > 0 && split.size() < (size_t) kMaxParts)
            split.push_back (part);
    juce::XmlElement* list = root.getChildByName ("part-list");
    if (split.empty() || list == nullptr)
        return nullptr;
    auto copy = std::make_unique<juce::XmlElement> (root);
    juce::XmlElement* copyList = copy->getChildByName ("part-list");
    for (auto* part = copy->getFirstChildElement(); part != nullptr; part = part->getNextElement())
    {
        if (! part->hasTagName ("part"))
            continue;
        const int tab = TablatureStaffOf (*part);
        const juce::String id = part->getStringAttribute ("id");
        juce::XmlElement* entry = nullptr;
        for (auto* e : copyList->getChildWithTagNameIterator ("score-part"))
            if (e->getStringAttribute ("id") == id && entry == nullptr)
                entry = e;
        if (tab == 0 || entry == nullptr || id.isEmpty())
            continue;
        const juce::String tabId = id + "-tab";
        auto* tabEntry = new juce::XmlElement (*entry);
        tabEntry->setAttribute ("id", tabId);
        // the part's name stands once, at its notation
        for (const char* name : { "part-name", "part-abbreviation", "part-name-display", "part-abbreviation-display" })
            if (auto* e = tabEntry->getChildByName (name))
                tabEntry->removeChildElement (e, true);
        // and the tablature's own name is hidden, so that it is written back as none
        auto* hidden = new juce::XmlElement ("part-name");
        hidden->setAttribute ("print-object", "no");
        tabEntry->insertChildElement (hidden, 0);
        copyList->insertChildElement (tabEntry, IndexOfChild (*copyList, entry) + 1);
        auto* tabPart = new juce::XmlElement ("part");
        tabPart->setAttribute ("id", tabId);
        auto notation = std::make_unique<juce::XmlElement> ("part");
        notation->setAttribute ("id", id);
        for (const auto* m : part->getChildWithTagNameIterator ("measure"))
        {
            notation->addChildElement (StaffMeasure (*m, 3 - tab, true).release());
            tabPart->addChildElement (StaffMeasure (*m, tab, false).release());
        }
        part->deleteAllChildElements();
        for (auto* m = notation->getFirstChildElement(); m != nullptr; m = notation->getFirstChildElement())
        {
            notation->removeChildElement (m, false);
            part->addChildElement (m);
        }
        copy->insertChildElement (tabPart, IndexOfChild (*copy, part) + 1);
        part = tabPart;
    }
    return copy;
}

int CMusicXMLReader::ReadScoreBody (const juce::XmlElement& given, const juce::File&)
{
    m_splitRoot = SplitTablatureParts (given);
    const juce::XmlElement& root = m_splitRoot != nullptr ? *m_splitRoot : given;
    Progress (TRANS ("Converting") + " " + m_fileName, 0, 100);
    if (! root.hasTagName ("score-partwise"))
        return kMusicXmlUnreadable;
    // chord symbols show their names; the few the file gives a frame show it themselves
    m_pScore->m_bShowFrames = false;
    if (const int err = ReadScorePartwise (root))
        return err;
    if (m_numParts == 0)
        return kMusicXmlUnreadable;
    // a notation over a tablature, without strings of its own, has the tablature's, as the
    // tablature command leaves the two: converting its notes again finds the same frets
    for (int p = 1; p < m_pScore->GetNumTracks(); ++p)
    {
        CTrack* tab = m_pScore->GetTrack (p);
        CTrack* notation = m_pScore->GetTrack (p - 1);
        if (tab->m_trackType != CTrack::kTablature || notation->m_trackType > CTrack::kThreeStaves || notation->GetTuning (0) != 0)
            continue;
        int8_t positions[8];
        notation->m_numStrings = (uint8_t) tab->GetStringSPositions (positions);
        notation->m_capo = tab->m_capo;
        for (int i = 0; i < 8; ++i)
            notation->SetTuning (i, tab->GetTuning (i));
    }
    AssignChannels();
    if (! FinishScore())
        return kMusicXmlNotBuilt;
    m_pScore->Recalc (Layout());
    m_pScore->RecalcSystemWidths (Layout());
    ApplyTitles();
    int result = FormatScore();
    if (result == 0)
    {
        PlaceSpannerEnds();
        PlaceGraceTies();
    }
    // endings and marks read at their own heights line up once the systems are final
    if (result == 0)
        m_pScore->AlignJumperHeights();
    if (result == 0)
        SetDynamicsAsWritten();
    if (result == 0 && ! MakeLateTexts())
        result = kMusicXmlNotBuilt;
    if (result == 0)
        TimeGraceNotes();
    if (result == 0)
        m_pScore->InitAudioEngine (true);
    return result;
}

namespace
{
int StartOf (const CRawNote* n) { return (int) n->m_clock + n->GetHead (0)->offsetTime; }

// Grace notes that would sound with or over each other or their main note play one after
// another just before it, each its own length (a run already apart keeps its times). A run
// longer than the time after `earliest` (two thirds into the note before) shares that time.
void PlayGraceRunBefore (const std::vector<CRawNote*>& run, int mainStart, int earliest)
{
    bool apart = StartOf (run.back()) + run.back()->GetHead (0)->clocks <= mainStart && StartOf (run.front()) >= earliest;
    for (size_t i = 1; i < run.size() && apart; ++i)
        apart = StartOf (run[i]) > StartOf (run[i - 1]);
    if (apart)
        return;
    int total = 0;
    for (const CRawNote* g : run)
        total += g->GetHead (0)->clocks;
    const int n = (int) run.size();
    if (mainStart - total < earliest && earliest < mainStart)
    {
        const int each = std::max (1, (mainStart - earliest) / n);
        for (CRawNote* g : run)
            for (int h = 0; h < g->m_numParts; ++h)
                g->GetHead (h)->clocks = (uint16_t) each;
        total = each * n;
    }
    const int avg = total / n;
    for (int i = 0; i < n; ++i)
        for (int h = 0; h < run[(size_t) i]->m_numParts; ++h)
            run[(size_t) i]->GetHead (h)->offsetTime = (int16_t) std::max (-30000, mainStart - run[(size_t) i]->m_clock - (total - i * avg));
}

// The heads of `before` that would sound on past `until` (a grace run's start) end there.
void EndBeforeGraceRun (CRawNote* before, int until)
{
    for (int h = 0; before != nullptr && h < before->m_numParts; ++h)
    {
        CHead* head = before->GetHead (h);
        const int start = before->m_clock + head->offsetTime;
        if (! head->Has (CHead::kTieOut) && start + head->clocks > until)
            head->clocks = (uint16_t) std::max (1, until - start);
    }
}

// Every head of the note sounds from `start` for `clocks`.
void SoundAt (CRawNote* n, int start, int clocks)
{
    for (int h = 0; h < n->m_numParts; ++h)
    {
        n->GetHead (h)->offsetTime = (int16_t) std::clamp (start - (int) n->m_clock, -30000, 30000);
        n->GetHead (h)->clocks = (uint16_t) std::clamp (clocks, 1, 65535);
    }
}

// Grace notes that take a share of their note's time play on its beat, one after another, and
// the note sounds after them for the rest of its time.
void PlayGraceRunOnBeat (const std::vector<CRawNote*>& run, const std::vector<TXmlGraceTime>& times, CRawNote* main)
{
    const int mainStart = StartOf (main), length = (int) main->GetDuration();
    int at = mainStart;
    for (size_t i = 0; i < run.size(); ++i)
    {
        const int own = times[i].stealFollowing > 0 ? (int) std::lround (length * times[i].stealFollowing / 100) : run[i]->GetHead (0)->clocks;
        // the note keeps some of its time
        const int clocks = std::min (own, mainStart + length - 1 - at);
        if (clocks < 1)
            break;
        SoundAt (run[i], at, clocks);
        at += clocks;
    }
    for (int h = 0; h < main->m_numParts; ++h)
    {
        CHead* head = main->GetHead (h);
        head->offsetTime = (int16_t) std::clamp (head->offsetTime + at - mainStart, -30000, 30000);
        head->clocks = (uint16_t) std::max (1, head->clocks - (at - mainStart));
    }
}

// One run of grace notes between `before` (null at the measure's start) and `main` (null at
// its end: the run leads into the next measure and sounds before its start).
void TimeGraceRun (const std::vector<CRawNote*>& run, const std::vector<TXmlGraceTime>& times, CRawNote* before, CRawNote* main)
{
    for (size_t i = 0; i < run.size(); ++i)
        if (times[i].makeClocks > 0)
            SoundAt (run[i], StartOf (run[i]), times[i].makeClocks);
    // the first ones lead out of the note before when they take its time and it reaches them
    const int beforeEnd = before != nullptr ? (int) before->m_clock + (int) before->GetDuration() : 0;
    size_t out = 0;
    if (before != nullptr && beforeEnd >= (int) run.back()->m_clock)
        while (out < run.size() && times[out].stealPrevious > 0)
            ++out;
    const std::vector<CRawNote*> into (run.begin() + (long) out, run.end());
    const std::vector<TXmlGraceTime> intoTimes (times.begin() + (long) out, times.end());
    int outEnd = beforeEnd; // where the ones leading out of the note before end
    if (! into.empty())
    {
        const bool onBeat = main != nullptr && std::any_of (intoTimes.begin(), intoTimes.end(), [] (const TXmlGraceTime& g) { return g.stealFollowing > 0; });
        if (onBeat)
            PlayGraceRunOnBeat (into, intoTimes, main);
        else
        {
            const int mainStart = main != nullptr ? StartOf (main) : (int) into.back()->m_clock;
            // (a run the file gives its time keeps it)
            const bool timed = std::any_of (intoTimes.begin(), intoTimes.end(), [] (const TXmlGraceTime& g) { return g.makeClocks > 0; });
            const int earliest = before != nullptr && out == 0 && ! timed ? StartOf (before) + (int) before->GetDuration() * 2 / 3 : INT_MIN;
            PlayGraceRunBefore (into, mainStart, earliest);
            outEnd = std::min (outEnd, StartOf (into.front()));
            if (out == 0)
                EndBeforeGraceRun (before, StartOf (into.front()));
        }
    }
    if (out == 0)
        return;
    const int length = (int) before->GetDuration();
    int total = 0;
    std::vector<int> clocks;
    for (size_t i = 0; i < out; ++i)
    {
        // the note before keeps some of its time
        clocks.push_back (std::clamp ((int) std::lround (length * times[i].stealPrevious / 100), 1, std::max (1, length - 1 - total)));
        total += clocks.back();
    }
    int at = outEnd - total;
    for (size_t i = 0; i < out; ++i)
    {
        SoundAt (run[i], at, clocks[i]);
        at += clocks[i];
    }
    EndBeforeGraceRun (before, outEnd - total);
}
} // namespace

// Grace notes take their time from the notes around them. A run sounds before the note it
// leads into, and the note before in the voice ends where the run starts; where the file says
// the run takes a share of the note it leads into, it sounds on that note's beat, and grace
// notes that take a share of the note before sound at that note's end, after it.
void CMusicXMLReader::TimeGraceNotes()
{
    CScore& s = *m_pScore;
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        const int staves = s.GetTrack (t)->GetNumStaves();
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            for (int staff = 0; staff < staves; ++staff)
                for (int voice = 0; voice < kMaxVoices; ++voice)
                {
                    CRawNote* before = nullptr;
                    std::vector<CRawNote*> run;
                    std::vector<TXmlGraceTime> times;
                    std::map<int, size_t> readAt; // how many grace notes of each clock are timed
                    for (CScoreItem* it = nullptr;;)
                    {
                        const bool more = tb->GetNextNote (it, TItemSV { staff, voice });
                        auto* note = more ? static_cast<CRawNote*> (it) : nullptr;
                        if (note != nullptr && note->m_numParts <= 0)
                            continue;
                        if (note != nullptr && note->IsGrace())
                        {
                            run.push_back (note);
                            const auto found = m_graceTimes.find ({ t, b, staff, voice, (int) note->m_clock });
                            const size_t k = readAt[(int) note->m_clock]++;
                            times.push_back (found != m_graceTimes.end() && k < found->second.size() ? found->second[k] : TXmlGraceTime {});
                            continue;
                        }
                        if (! run.empty())
                            TimeGraceRun (run, times, before, note);
                        run.clear();
                        times.clear();
                        if (note == nullptr)
                            break;
                        before = note;
                    }
                }
        }
    }
}

namespace
{
// The meter of a measure's attributes as "beats/beat-type" texts, empty when it sets none.
juce::String MeterText (const juce::XmlElement& measure)
{
    juce::String text;
    for (const auto* attributes : measure.getChildWithTagNameIterator ("attributes"))
        for (const auto* time : attributes->getChildWithTagNameIterator ("time"))
            text << time->getChildElementAllSubText ("beats", {}).trim() << "/"
                 << time->getChildElementAllSubText ("beat-type", {}).trim() << ";";
    return text;
}

// A measure holding nothing but attributes that set a meter.
bool OnlySetsMeter (const juce::XmlElement& measure)
{
    bool meter = false;
    for (const auto* c : measure.getChildIterator())
    {
        if (! c->hasTagName ("attributes"))
            return false;
        for (const auto* a : c->getChildIterator())
        {
            if (! a->hasTagName ("time"))
                return false;
            meter = true;
        }
    }
    return meter;
}
} // namespace

void CMusicXMLReader::FindMeterOnlyMeasures (const juce::XmlElement& root)
{
    m_meterOnly.clear();
    std::vector<std::vector<const juce::XmlElement*>> parts;
    size_t fewest = SIZE_MAX;
    for (const auto* part : root.getChildWithTagNameIterator ("part"))
    {
        parts.emplace_back();
        for (const auto* measure : part->getChildWithTagNameIterator ("measure"))
            parts.back().push_back (measure);
        fewest = std::min (fewest, parts.back().size());
    }
    if (parts.empty() || fewest < 2)
        return;
    m_meterOnly.assign (fewest, false);
    for (size_t m = 0; m + 1 < fewest; ++m)
    {
        bool only = true;
        for (const auto& measures : parts)
            only = only && OnlySetsMeter (*measures[m])
                   && MeterText (*measures[m]) == MeterText (*measures[m + 1]);
        m_meterOnly[m] = only;
    }
}

int CMusicXMLReader::ReadScorePartwise (const juce::XmlElement& root)
{
    m_pRoot = &root;
    FindMeterOnlyMeasures (root);
    for (const auto* child : root.getChildIterator())
    {
        const juce::String tag = child->getTagName();
        int err = 0;
        if (tag == "work")
            err = ReadWork (*child);
        else if (tag == "identification")
            err = ReadIdentification (*child);
        else if (tag == "movement-number")
            m_movementNumber = child->getAllSubText();
        else if (tag == "movement-title")
            m_movementTitle = child->getAllSubText();
        else if (tag == "defaults")
            err = ReadDefaults (*child);
        else if (tag == "credit")
            err = ReadCredit (*child);
        else if (tag == "part-list" && ! m_bPartListRead)
            err = ReadPartList (*child);
        else if (tag == "part")
            err = ReadPart (*child);
        if (err != 0)
            return err;
    }
    return 0;
}

int CMusicXMLReader::ReadPart (const juce::XmlElement& part)
{
    // a document without a part list has its parts all the same
    if (! m_bPartListRead)
        if (const int err = ReadPartList (juce::XmlElement ("part-list")))
            return err;
    const juce::String id = part.getStringAttribute ("id");
    int index = -1;
    for (int i = 0; i < m_numParts && index < 0; ++i)
        if (m_parts[(size_t) i].id == id)
            index = i;
    // only a part past the score's most tracks has no record
    if (index < 0)
        return 0;
    TXmlPart& p = m_parts[(size_t) index];
    if (p.bRead || index >= m_pScore->GetNumTracks())
        return 0;
    p.bRead = true;
    if (! Progress (TRANS ("Reading Part") + " " + juce::String (index + 1), (double) index / m_numParts, 20))
        return kMusicXmlCancelled;

    m_partIndex = index;
    m_pTrack = m_pScore->GetTrack (index);
    // a beam the last part left open ends with it
    for (auto& voice : m_beamGroups)
        voice[0] = voice[1] = TXmlBeamGroup {};
    // what the last part left open is dropped
    m_pendingTies.clear();
    m_lyricLines.clear();
    m_pendingSlurs.clear();
    m_pendingTuplets.clear();
    m_pendingGliss.clear();
    m_pendingTrillLines.clear();
    m_pendingWedges.clear();
    m_pendingOctaves.clear();
    m_pedal = TXmlItem {};
    m_pedal.value = -1;
    m_pedalLine = -1;
    m_endingStart = -1;
    m_lastEndingEnd = -1;
    m_lastEndingMask = 0;
    m_system = m_page = 0;
    p.octaveShift = 0;
    std::fill (std::begin (p.lyricOffsets), std::end (p.lyricOffsets), 0);
    std::fill (std::begin (m_clefInForce), std::end (m_clefInForce), -1);
    m_keyInForce = 0;
    // durations written before the part's first divisions count in those divisions
    m_divisions = 0;
    for (const auto* measure : part.getChildWithTagNameIterator ("measure"))
    {
        for (const auto* attributes : measure->getChildWithTagNameIterator ("attributes"))
            if (const auto* divisions = attributes->getChildByName ("divisions"))
            {
                const int64_t d = MusicXMLValues::ParseInt (divisions->getAllSubText(), 0);
                m_divisions = d > 0 && d < MusicXMLValues::kIntLimit ? (int) d : 0;
                break;
            }
        if (m_divisions > 0)
            break;
    }
    m_bFreeMeter = false;
    const TFontInfo* fonts = m_pScore->m_defaults.fonts;
    m_wordFont = fonts[kFontBarText];
    m_lyricFont = fonts[kFontLyricText];
    m_tempoFont = fonts[kFontTempo];
    int measure = 0;
    size_t fileMeasure = 0;
    for (const auto* child : part.getChildWithTagNameIterator ("measure"))
    {
        if (fileMeasure < m_meterOnly.size() && m_meterOnly[fileMeasure++])
            continue;
        if (const int err = ReadMeasure (*child, measure))
            return err;
        ++measure;
    }
    // a percussion part sounds on the drum channel: the channel the file names for it is its
    // own player's, where the drums are a bank of their own
    if (m_pTrack->m_trackType == CTrack::kPercussion)
        p.channel = 0;
    // an octave shift the part never stops runs to its end: its notes were written shifted
    if (measure > 0)
        for (TXmlItem o : m_pendingOctaves)
        {
            o.endMeasure = std::min (measure, m_pScore->GetNumBars()) - 1;
            o.endClock = std::max (0, m_pScore->GetBar (o.endMeasure)->GetBarClocks() - 1);
            m_items.push_back (o);
        }
    m_pendingOctaves.clear();
    // an ending the part never stops (a last ending in the piece's last measure) runs to its
    // end, open as a discontinued one
    if (m_endingStart >= 0 && measure > 0)
    {
        juce::XmlElement stop ("ending");
        stop.setAttribute ("number", m_endingNumbers);
        stop.setAttribute ("type", "discontinue");
        m_measure = std::min (measure, m_pScore->GetNumBars()) - 1;
        ReadEnding (stop);
    }
    // a written crescendo whose dashes never stop keeps its words
    for (const TXmlItem& w : m_pendingWedges)
        if (w.text.isNotEmpty() && m_items.size() < kMaxItems)
            m_items.push_back (w);
    m_pendingWedges.clear();
    if (p.showName != 0)
        m_pTrack->m_flags |= CTrack::kShowName;
    if (p.showAbbreviation)
        m_pTrack->m_flags |= CTrack::kShowAbbr;
    ++m_partsRead;
    return 0;
}

bool CMusicXMLReader::FinishScore()
{
    CScore& s = *m_pScore;
    s.Renumber (true);
    // a file's repeats, endings and jumps are part of what it says to play
    s.m_bPlayRepeats = true;
    MarkShortMeasures();
    UncountImplicitMeasures();
    OpenVoicesInUse();
    bool ok = true;
    for (int b = 0; b < s.GetNumBars() && ok; ++b)
    {
        for (int t = 0; t < s.GetNumTracks(); ++t)
            if (CTrkBar* tb = s.GetTrkBar (t, b))
                tb->RedoSlots (0, 0x7fff);
        ok = s.GetBar (b)->BuildBeatChart (Layout(), true);
    }
    // a rest among other voices moves off their notes at its slot
    for (const auto& [track, measure, key, clock] : m_restsToPlace)
        if (CTrkBar* tb = ok ? s.GetTrkBar (track, measure) : nullptr)
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, REST_OBJ);)
            {
                auto* r = static_cast<CRest*> (it);
                if (r->IsLive() && r->GetStaff() * 8 + r->GetVoice() == key && (int) r->GetClock() == clock)
                    tb->PlaceRest (r);
            }
    m_restsToPlace.clear();
    // beams are made once every measure's slots are known: their ends lie on their notes' slots
    for (size_t i = 0; i < m_completeBeams.size() && ok; ++i)
        ok = MakeBeam (m_completeBeams[i]);
    m_completeBeams.clear();
    for (size_t i = 0; i < m_completeTremolos.size() && ok; ++i)
        ok = MakeTremolo (m_completeTremolos[i]);
    for (size_t i = 0; i < m_completeTremolos.size() && ok; ++i)
    {
        const TXmlTremolo& t = m_completeTremolos[i];
        if (i > 0 && t.track == m_completeTremolos[i - 1].track && t.measure == m_completeTremolos[i - 1].measure)
            continue;
        CTrkBar* tb = s.GetTrkBar (t.track, t.measure);
        tb->RedoClocks (Layout(), nullptr, nullptr);
        ok = s.GetBar (t.measure)->BuildBeatChart (Layout(), true);
    }
    m_completeTremolos.clear();
    if (ok)
    {
        // spanners change no clef or key: each measure's are read once for all of them
        CClefKeyMemo clefsAndKeys (&s);
        ok = MakeSpanners();
    }
    if (ok)
        ok = MakeItems();
    // the accidentals shown follow the key and clef in force and the notes before in the
    // measure; the ones the file writes stay. A system the file starts copied the clefs and
    // keys the one before it started with: they are brought to those in force first, or a
    // key changed inside that system would be missed in this one.
    if (ok)
    {
        s.Recalc (Layout());
        CClefKeyMemo clefsAndKeys (&s);
        for (int t = 0; t < s.GetNumTracks(); ++t)
            for (int b = 0; b < s.GetNumBars(); ++b)
                if (CTrkBar* tb = s.GetTrkBar (t, b))
                    tb->RedoAccidentals();
    }
    // a note marked beamed that no beam holds (a group the file never ended) shows its flag
    std::unordered_set<const CBarItem*> held;
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
            if (CTrkBar* tb = s.GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, BEAM_OBJ);)
                {
                    const auto* beam = static_cast<const CBeam*> (it);
                    for (int d = 0; d <= beam->GetEndBar(); ++d)
                        if (CTrkBar* itb = s.GetTrkBar (t, b + d))
                            for (CScoreItem* n = nullptr; itb->GetNextNoteRestAll (n);)
                                if (beam->Contains (static_cast<CBarItem*> (n), tb, itb))
                                    held.insert (static_cast<CBarItem*> (n));
                }
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
            if (CTrkBar* tb = s.GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
                    if (static_cast<CRawHead*> (it)->HasBeam() && held.count (static_cast<CBarItem*> (it)) == 0)
                        static_cast<CRawHead*> (it)->SetBeamed (false);
    // part groups, last first: joined barlines, then the bracket or brace
    for (int l = 0; l < s.GetLineCount(); ++l)
    {
        CLine* line = s.GetLine (l);
        for (int g = m_numGroups - 1; g >= 0; --g)
        {
            const TXmlPartGroup& grp = m_groups[(size_t) g];
            const int last = std::min (grp.lastPart, s.GetNumTracks() - 1);
            if (grp.firstPart < 0 || grp.firstPart > last)
                continue;
            line->SetBracket (127, grp.firstPart, last);
            if (grp.type != 0)
                line->SetBracket (grp.type, grp.firstPart, last);
        }
    }
    return ok;
}

// A note in a voice past the track's playback voices would be silent: the track plays as many
// voices as its notes use, the added ones set up as its first.
void CMusicXMLReader::OpenVoicesInUse()
{
    for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
    {
        CTrack* track = m_pScore->GetTrack (t);
        int used = 1;
        for (int b = 0; b < m_pScore->GetNumBars(); ++b)
            if (CTrkBar* tb = m_pScore->GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
                    used = std::max (used, (static_cast<CBarItem*> (it)->GetVoice() & 7) + 1);
        for (int v = track->m_numVoices; v < used; ++v)
        {
            track->m_voices[v] = track->m_voices[0];
            track->m_voices[v].voiceSoloMute = 0;
        }
        if (used > track->m_numVoices)
            track->SetNumVoices (used);
    }
}

// A measure without a meter lasts what its notes last, or, holding only measure rests, what
// they last: it takes that length as a meter it does not show. False when it is not free or
// no countable meter lasts it.
bool CMusicXMLReader::FreeMeasure (int b, int reach)
{
    bool free = false;
    int restReach = 0;
    for (const TXmlPart& p : m_parts)
        if (b < (int) p.measures.size())
        {
            free = free || p.measures[(size_t) b].free;
            restReach = std::max (restReach, p.measures[(size_t) b].restReach);
        }
    const int length = reach > 0 ? reach : restReach;
    return free && length > 0 && HideMeter (b, length);
}

// Gives the bar a meter it does not show, of the length given (the nearest eighth, 16th ...
// that counts it). False when no countable meter lasts it.
bool CMusicXMLReader::HideMeter (int b, int length)
{
    int top = 0, bottom = 1;
    for (; bottom <= 64 && top == 0; bottom *= 2)
        if (length * bottom % 1920 == 0 && length * bottom / 1920 <= 99)
            top = length * bottom / 1920;
    bottom /= 2;
    if (top == 0)
        return false;
    CBar* bar = m_pScore->GetBar (b);
    TMeter& m = bar->m_meter;
    m.topNum = (uint8_t) top;
    m.botNum = (uint8_t) bottom;
    m.flags &= (uint16_t) ~(TMeter::kCommonTime | TMeter::kCutTime | TMeter::kShowMain | TMeter::kShowComp | TMeter::kShowAtBreaks);
    m.numPulses = 0;
    m.Recalc();
    m.SetDefaultBeamPattern();
    bar->InitBeatChart (m.numPulses, true);
    bar->m_flags &= (uint16_t) ~(CBar::kPickup | CBar::kAlwaysShowMeter);
    return true;
}

// Only a first measure whose contents end before its meter in every part is a pickup, which
// plays from its first note. A later one (an incomplete measure inside the piece, or a half of
// a measure split around a repeat) keeps its notes where the file puts them: it lasts what they
// last, as a meter it does not show, and the next measure goes on in the meter in force.
void CMusicXMLReader::MarkShortMeasures()
{
    constexpr uint16_t kShown = TMeter::kShowMain | TMeter::kShowComp | TMeter::kShowAtBreaks;
    bool prevHidden = false;
    bool afterShort = false; // the measure before was cut short
    TMeter cut;              // the meter in force there, as the file shows it
    for (int b = 0; b < m_pScore->GetNumBars(); ++b)
    {
        int reach = 0, noteReach = 0;
        for (const TXmlPart& p : m_parts)
            if (b < (int) p.measures.size())
            {
                reach = std::max (reach, p.measures[(size_t) b].reach);
                noteReach = std::max (noteReach, p.measures[(size_t) b].noteReach);
            }
        CBar* bar = m_pScore->GetBar (b);
        const bool free = FreeMeasure (b, reach);
        if (! free && (bar->m_flags & CBar::kPickup) == 0)
            CutRestsPastMeter (b, noteReach);
        // after a short measure its meter goes on: shown here when the file shows it there
        // (the short one cannot), else not shown again
        const bool resumes = ! free && afterShort && bar->m_meter.Equals (cut) && (bar->m_flags & CBar::kAlwaysShowMeter) == 0;
        if (resumes)
        {
            const bool shown = (cut.flags & (TMeter::kShowMain | TMeter::kShowComp)) != 0;
            bar->m_meter.flags = (uint16_t) ((bar->m_meter.flags & ~kShown) | (shown ? cut.flags & kShown : 0));
            bar->m_meter.Recalc();
            if ((cut.flags & TMeter::kShowMain) != 0)
                bar->m_flags |= CBar::kAlwaysShowMeter;
        }
        // a meter shown after one not shown (a free measure's) shows, even when it counts the same
        else if (! free && prevHidden && (bar->m_meter.flags & TMeter::kShowMain) != 0)
            bar->m_flags |= CBar::kAlwaysShowMeter;
        afterShort = false;
        if (! free && reach > 0 && reach < bar->m_meter.barClocks)
        {
            const TMeter inForce = bar->m_meter;
            if (b > 0 && HideMeter (b, reach))
            {
                afterShort = true;
                cut = inForce;
            }
            else
                bar->m_flags |= CBar::kPickup;
        }
        prevHidden = ! resumes && (bar->m_meter.flags & (TMeter::kShowMain | TMeter::kShowComp)) == 0;
    }
}

// An implicit measure inside the piece (the half of a measure split at a repeat) is no measure
// of its own: it shows no number and the measures after it count on from the one before it.
// Its own measure-number item shows none; the next measure takes the ruling item's numbering
// again, one less.
void CMusicXMLReader::UncountImplicitMeasures()
{
    CScore& s = *m_pScore;
    CBarNumber* ruling = nullptr;
    int skipped = 0;
    const auto place = [&s] (int b, const CBarNumber& from, int type, int offset) {
        CBarNumber item;
        from.CopyTo (&item);
        item.m_type = (uint8_t) type;
        item.m_numberOffset = (int16_t) std::clamp (offset, -32000, 32000);
        return static_cast<CBarNumber*> (s.GetBar (b)->SetBarNumberItem (&item));
    };
    for (int b = 0; b < s.GetNumBars(); ++b)
    {
        CBar* bar = s.GetBar (b);
        bar->LinkItems();
        // a file's own numbering later on counts the measures before it the same way
        if (auto* own = static_cast<CBarNumber*> (bar->m_pBarNumber); own != nullptr)
        {
            own->m_numberOffset = (int16_t) std::clamp (own->m_numberOffset - skipped, -32000, 32000);
            ruling = own;
        }
        bool implicit = false;
        for (const TXmlPart& p : m_parts)
            implicit = implicit || (b < (int) p.measures.size() && p.measures[(size_t) b].implicit != 0);
        // a first measure's pickup is left out of the count already
        if (b == 0 || ! implicit || (bar->m_flags & CBar::kPickup) != 0 || ruling == nullptr)
            continue;
        ++skipped;
        const CBarNumber numbering = *ruling;
        const int type = numbering.m_type;
        const int offset = numbering.m_numberOffset - 1;
        if (bar->m_pBarNumber == nullptr)
            ruling = place (b, numbering, 3, offset);
        CBar* next = s.GetBar (b + 1);
        if (next == nullptr)
            continue;
        next->LinkItems();
        if (next->m_pBarNumber == nullptr)
        {
            ruling = place (b + 1, numbering, type, offset);
            ++b;
        }
    }
    s.Renumber (false);
}

namespace
{
constexpr double kPointsToPageUnits = 1200.0 / 72.0;

// The words of a text as a set, in lower case, whatever their spacing, punctuation and order
// ("W.A. Mozart / J. Holzer" and "J. Holzer / W. A. Mozart" are the same words).
std::vector<juce::String> CreditTokens (const juce::String& text)
{
    std::vector<juce::String> tokens;
    juce::String word;
    const auto flush = [&] {
        if (word.isNotEmpty() && std::find (tokens.begin(), tokens.end(), word) == tokens.end())
            tokens.push_back (word);
        word.clear();
    };
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const juce::juce_wchar ch = *p;
        if (juce::CharacterFunctions::isLetterOrDigit (ch))
            word += juce::CharacterFunctions::toLowerCase (ch);
        else
            flush();
    }
    flush();
    return tokens;
}

bool Within (const std::vector<juce::String>& part, const std::vector<juce::String>& whole)
{
    for (const auto& t : part)
        if (std::find (whole.begin(), whole.end(), t) == whole.end())
            return false;
    return true;
}
} // namespace

void CMusicXMLReader::PlaceCredits()
{
    CScore& s = *m_pScore;
    // in the laid-out page's units, which the print scale makes larger or smaller than the paper's
    const int paperW = s.GetPageWidth (false), paperH = s.GetPageHeight (false);
    const TFontInfo pageFont = s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)].fonts[TScoreFontSet::kPage];
    for (const TXmlCredit& c : m_credits)
    {
        const juce::String text = c.text.trim();
        if (text.isEmpty())
            continue;
        TFontInfo font = c.font;
        if (font.index < 0)
            font.index = pageFont.index;
        // the file's size is the size printed: a text is drawn 1.3 times its record's size,
        // and the laid-out page prints at the score's print scale
        if (font.size > 0)
            font.size = (int16_t) std::max (1L, std::lround (font.size / (kFontHeightFactor * std::max (1, (int) s.m_printPct) / 100.0)));
        else
            font.size = 12;
        const juce::StringArray lines = juce::StringArray::fromLines (text);
        double width = 0;
        const auto measure = [&] {
            const juce::Font f = MakeFont (gFontNames, font);
            width = 0;
            for (const auto& line : lines)
                width = std::max (width, (double) f.getStringWidthFloat (line) * kPointsToPageUnits);
            return f;
        };
        juce::Font f = measure();
        // a line wider than the printable width is set smaller until it fits
        const double room = s.GetPrintableWidth (false);
        for (int tries = 0; tries < 8 && width > room && room > 0 && font.size > 1; ++tries)
        {
            font.size = (int16_t) std::max (1, std::min ((int) font.size - 1, (int) std::floor (font.size * room / width)));
            f = measure();
        }
        const double lineHeight = f.getHeight() * kPointsToPageUnits;
        const double height = lineHeight * lines.size();
        double x = s.ToLayoutUnits (Convert (c.x)), y = paperH - s.ToLayoutUnits (Convert (c.y));
        if (c.follows && ! m_creditBoxes.empty())
        {
            // under the text before it, aligned with it as the file's one block would be
            const TCreditBox& prev = m_creditBoxes.back();
            x = c.halign == 1 ? (prev.left + prev.right) / 2 : c.halign == 2 ? prev.right : prev.left;
            y = prev.bottom;
        }
        double left = c.halign == 1 ? x - width / 2 : c.halign == 2 ? x - width : x;
        double top = c.valign == 0 ? y : c.valign == 1 ? y - height / 2 : c.valign == 2 ? y - height : y - f.getAscent() * kPointsToPageUnits;
        // the text stays on the paper, also where the file's place and its width do not fit
        left = std::clamp (left, 0.0, std::max (0.0, paperW - width));
        top = std::clamp (top, 0.0, std::max (0.0, paperH - height));
        // Our fonts are not the file's: a credit that then meets one placed before it moves
        // away from the page's middle (down from the head, up from the foot) until it is clear.
        const bool upper = top + height / 2 < paperH / 2.0;
        for (size_t tries = 0; tries <= m_creditBoxes.size(); ++tries)
        {
            const auto hit = std::find_if (m_creditBoxes.begin(), m_creditBoxes.end(), [&] (const TCreditBox& other) {
                return std::min (other.right, left + width) - std::max (other.left, left) > 1.0
                       && std::min (other.bottom, top + height) - std::max (other.top, top) > 1.0;
            });
            if (hit == m_creditBoxes.end())
                break;
            top = upper ? hit->bottom : hit->top - height;
        }
        top = std::clamp (top, 0.0, std::max (0.0, paperH - height));
        m_creditBoxes.push_back ({ left, top, left + width, top + height });
        // A line centred at the foot of the first page is its copyright line: the score's
        // copyright text keeps the systems above it, where a page text would let the last
        // one print over it.
        TTitleItem copyright;
        s.GetTitleItem (3, &copyright);
        if (c.halign == 1 && top > paperH * 0.75 && lines.size() <= TTitleItem::kNumLines
            && TTitleItem::GetLine (copyright, 0).isEmpty())
        {
            for (int l = 0; l < lines.size(); ++l)
                copyright.fonts[l] = font;
            TTitleItem::SetLines (copyright, 0, text);
            // where the file puts it: its middle, and its foot against the printable area's
            const int printableTop = s.GetTopMargin (false), printableLeft = s.GetLeftMargin (false);
            copyright.xOffset = (int) (left + width / 2 - (printableLeft + s.GetPrintableWidth (false) / 2.0));
            copyright.yOffset = (int) (top + height - (printableTop + s.GetPrintableHeight (false)));
            s.SetTitleItem (3, copyright);
            continue;
        }
        s.AddPageText (0, text, font, c.justify, (int) (left - s.GetLeftMargin (false)), (int) (top - s.GetTopMargin (false)));
        if (top + height < paperH / 2.0)
            m_creditsBottom = std::max (m_creditsBottom, (int) (top + height));
    }
}

void CMusicXMLReader::ApplyTitles()
{
    CScore& s = *m_pScore;
    PlaceCredits();
    // A header text the file also prints as a credit is shown once, where the credit stands:
    // the credit holds its words, or most of them ("Evening Song" for "Evening Song (page 1)").
    // One the file's credits leave no room for is not shown either: where the score's own text
    // would stand (the title over the page's middle, the lyricist's and composer's lines under
    // it at the margins, the copyright at the foot) the file has placed a text of its own.
    std::vector<std::vector<juce::String>> credited;
    for (const TXmlCredit& c : m_credits)
    {
        credited.push_back (CreditTokens (c.text));
        for (const auto& line : juce::StringArray::fromLines (c.text))
            credited.push_back (CreditTokens (line));
    }
    const double paperW = s.GetPageWidth (false), paperH = s.GetPageHeight (false);
    const double headTop = s.GetTopMargin (false), headBottom = std::max<double> (m_creditsBottom, headTop);
    const auto placedIn = [this] (double left, double top, double right, double bottom) {
        return std::any_of (m_creditBoxes.begin(), m_creditBoxes.end(), [&] (const TCreditBox& r) {
            return r.right > left && r.left < right && r.bottom > top && r.top < bottom;
        });
    };
    // the areas kind 0 (title), 1 (lyricist), 2 (composer) and 3 (copyright) take
    const auto taken = [&] (int kind) {
        switch (kind)
        {
            case 0: return placedIn (paperW * 0.25, headTop, paperW * 0.75, headTop + (headBottom - headTop) / 2 + 1);
            case 1: return placedIn (0, headTop, paperW * 0.4, headBottom + 1);
            case 2: return placedIn (paperW * 0.6, headTop, paperW, headBottom + 1);
            default: return placedIn (paperW * 0.25, paperH * 0.85, paperW * 0.75, paperH);
        }
    };
    const auto uncredited = [&] (int kind, const juce::String& text) {
        const auto words = CreditTokens (text);
        if (words.empty() || (m_creditsBottom > 0 && taken (kind)))
            return words.empty() ? text : juce::String();
        for (const auto& c : credited)
            if (! c.empty() && (Within (words, c) || (Within (c, words) && c.size() * 2 >= words.size())))
                return juce::String();
        return text;
    };
    TTitleItem title;
    s.GetTitleItem (0, &title);
    if (TTitleItem::GetLine (title, 0).isEmpty())
    {
        const juce::String t = uncredited (0, m_workTitle.isNotEmpty() ? m_workTitle : m_movementTitle);
        if (t.isNotEmpty())
            TTitleItem::SetLines (title, 0, t);
        const juce::String number = uncredited (0, m_workNumber);
        if (number.isNotEmpty())
            TTitleItem::SetLines (title, 1, number);
        s.SetTitleItem (0, title);
    }
    const auto setFirst = [&s, &uncredited] (int kind, const juce::String& header) {
        const juce::String text = uncredited (kind, header);
        if (text.isEmpty())
            return;
        TTitleItem item;
        s.GetTitleItem (kind, &item);
        // a line a credit filled (the copyright line at the foot) keeps the credit's words
        if (TTitleItem::GetLine (item, 0).isNotEmpty())
            return;
        TTitleItem::SetLines (item, 0, text);
        s.SetTitleItem (kind, item);
    };
    setFirst (2, m_composer);
    setFirst (1, m_poet);
    setFirst (3, m_rights);
}

int CMusicXMLReader::FormatScore()
{
    CScore& s = *m_pScore;
    if (! Progress (TRANS ("Formatting Score"), 0, 20))
        return kMusicXmlCancelled;
    const int numBars = s.GetNumBars();
    if (numBars == 0)
        return 0;
    // the last measure ends with a final barline, unless it ends a repeat
    if (CBar* last = s.GetBar (numBars - 1); ! last->HasEndRepeat())
        last->SetRightType (4);
    // the staves are spaced once, when the systems are final: the breaking passes leave them
    TLayoutContext breaking = Layout();
    breaking.autoSpace = false;
    std::vector<uint8_t> held ((size_t) numBars, 0);
    breaking.heldBreaks = &held;
    // systems: the breaks the file gave, or automatic ones for a long score without any
    if (m_bHasBreaks || numBars >= 9)
    {
        for (int b = 0; b < numBars; ++b)
            s.GetBar (b)->m_lineBreak = (uint8_t) (b + 1 < (int) m_breaks.size() ? m_breaks[(size_t) b + 1] : 0);
        // strict: the file's break after a system of one measure stands even when more would fit
        s.FormatSystems (breaking, false, true, 0, nullptr);
    }
    else
        s.ApplySystemBreaks (breaking, false, { numBars });
    // the systems as broken, then again when the measures' own widths (notes and syllables
    // measured) no longer fit them, then once more for each round of systems still overfull
    if (const int rc = LayOutSystems(); rc != 0)
        return rc;
    const auto systemSizes = [&s] {
        std::vector<int> sizes;
        for (int l = 0; l < s.GetLineCount(); ++l)
            sizes.push_back (s.GetLine (l)->m_numBars);
        return sizes;
    };
    for (int round = 0; round < 8; ++round)
    {
        if (round > 0 && ! BreakOverfullSystems (Layout(), s, held))
            break;
        const auto before = systemSizes();
        // strict: the file's breaks and those added for overfull systems hold, also after a
        // system's first measure
        s.FormatSystems (breaking, false, true, 0, nullptr);
        // nothing moved: laid out as they stand (the first round still looks for overfull ones)
        if (systemSizes() == before)
        {
            if (round == 0)
                continue;
            break;
        }
        if (const int rc = LayOutSystems(); rc != 0)
            return rc;
    }
    // a system made while reading or breaking copies the one before it, down to the first's
    // room under the titles: the later ones stand the system distance apart
    for (int l = 1; l < s.GetLineCount(); ++l)
        s.GetLine (l)->SetVOffset (s.m_engraver.systemSpace);
    for (int l = 0; l < s.GetLineCount(); ++l)
        for (int t = 0; t < s.GetNumTracks(); ++t)
            s.GetLine (l)->ResetStaffSpacing (t);
    // the first system starts below the credits placed in the upper half of page 1, with room
    // for the marks above its staff
    if (CLine* first = s.GetLine (0); first != nullptr && m_creditsBottom > 0)
        first->SetVOffset (std::max (first->GetVOffset(), m_creditsBottom - s.GetTopMargin (false) + 700));
    FormatImportedPages (Layout(), s);
    KeepFirstSystemBelowTitles();
    if (const int rc = FitSystemsToPages(); rc != 0)
        return rc;
    s.Renumber (false);
    s.Recalc (Layout());
    if (! m_multiRests.empty())
    {
        // as the Measures menu combines them: only where every staff rests
        for (const auto& [first, count] : m_multiRests)
            if (first < numBars)
                s.MakeMultiRests (Layout(), first, std::min (count, numBars - first), 2, count, nullptr);
        for (int p = 0; p < s.GetPageCount(); ++p)
            s.GetPage (p)->LayoutLines (Layout());
        s.Recalc (Layout());
    }
    return 0;
}

// The marks over the first staff (a chord symbol over a rehearsal mark, a tempo over both) can
// stand higher than the room left for them: the system moves down until they clear the title
// block, the file's credits or the score's own title texts, whose composer and instructions
// lines stand midway between the title and the first staff.
void CMusicXMLReader::KeepFirstSystemBelowTitles()
{
    CScore& s = *m_pScore;
    CLine* first = s.GetLine (0);
    const CPage* page = s.GetPage (0);
    if (first == nullptr || page == nullptr || first->GetFirstVisibleStaff() < 0)
        return;
    const auto linesHeight = [&s] (int kind) {
        TTitleItem item;
        s.GetTitleItem (kind, &item);
        double h = 0;
        for (int l = 0; l < TTitleItem::kNumLines; ++l)
            if (TTitleItem::GetLine (item, l).isNotEmpty())
                h += MakeFont (gFontNames, item.fonts[l]).getHeight() * kPointsToPageUnits;
        return (int) h;
    };
    const int titleBottom = linesHeight (0), between = std::max (linesHeight (1), linesHeight (2));
    if (m_creditsBottom <= 0 && between == 0)
        return;
    std::vector<TRect> rects;
    int top = 0, bottom = 0;
    first->CollectStaffRects (Layout(), first->GetFirstVisibleStaff(), &rects, &top, &bottom);
    int highest = INT32_MAX;
    for (const TRect& r : rects)
        if (r.w > 0 && r.h > 0)
            highest = std::min (highest, page->ScreenYToPage (r.y));
    if (highest == INT32_MAX)
        return;
    constexpr int kGap = 100;
    int over = m_creditsBottom - s.GetTopMargin (false) + kGap - highest;
    if (between > 0)
    {
        // midway between the title's foot and the staff, clear of the marks over the staff
        const int staffTop = page->ScreenYToPage (first->GetTopY());
        const int above = std::max (0, staffTop - highest);
        over = std::max (over, titleBottom + between + 2 * (above + kGap) - staffTop);
    }
    if (over <= 0)
        return;
    first->SetVOffset (first->GetVOffset() + over);
    FormatImportedPages (Layout(), s);
}

int CMusicXMLReader::FitSystemsToPages()
{
    CScore& s = *m_pScore;
    // A system taller than a page's room for systems would run past the page's foot and its
    // lower staves would print nowhere: the staff size shrinks until every system fits, as
    // the layout panel's staff size would shrink it.
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        double scale = 1.0;
        for (int p = 0; p < s.GetPageCount(); ++p)
        {
            CPage* page = s.GetPage (p);
            CLine* line = page != nullptr && page->m_numLines == 1 ? page->GetFirstLine() : nullptr;
            if (line == nullptr)
                continue;
            // what hangs under the lowest staff (its ledger notes, dynamics, lyrics) prints too
            const int height = line->GetBottomExtent (Layout()) - line->m_baseY;
            const int room = page->GetContentBottom() - line->m_baseY;
            if (height > 0 && room > 0 && height > room)
                scale = std::min (scale, (double) room / height);
        }
        if (scale >= 1.0)
            return 0;
        bool shrunk = false;
        double textScale = 0; // the largest share a staff kept of its size
        for (int t = 0; t < s.GetNumTracks(); ++t)
        {
            CTrack* track = s.GetTrack (t);
            const int size = std::max (4, std::min ((int) track->m_staffSize - 1, (int) (track->m_staffSize * scale)));
            shrunk = shrunk || size != track->m_staffSize;
            if (track->m_staffSize > 0)
                textScale = std::max (textScale, (double) size / track->m_staffSize);
            track->SetStaffSize (size, true);
        }
        if (! shrunk)
            return 0; // the smallest staves: what still does not fit runs on
        ShrinkStaffTexts (std::min (1.0, textScale));
        for (int l = 0; l < s.GetLineCount(); ++l)
            for (int t = 0; t < s.GetNumTracks(); ++t)
                s.GetLine (l)->ResetStaffSpacing (t);
        if (const int rc = LayOutSystems(); rc != 0)
            return rc;
        FormatImportedPages (Layout(), s);
    }
    return 0;
}

// What prints with the staves shrinks with them: the parts' names and their lyrics, which at
// full size would lie on the staves around theirs.
void CMusicXMLReader::ShrinkStaffTexts (double scale)
{
    CScore& s = *m_pScore;
    const auto shrink = [scale] (TFontInfo& f) {
        if (f.size > 0)
            f.size = (int16_t) std::max (4, (int) std::lround (f.size * scale));
    };
    TScoreFontSet& fonts = s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)];
    for (const int kind : { TScoreFontSet::kTrackName, TScoreFontSet::kTrackAbbr, TScoreFontSet::kLyric })
        shrink (fonts.fonts[kind]);
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
            if (CTrkBar* tb = s.GetTrkBar (t, b))
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
                    shrink (static_cast<CLyric*> (it)->m_font);
}

// A system the file does not start (its own systems broken again) starts where the file's
// systems after its first start: the left margin of the nearest one before it, else after it.
// The first system's margin is left out (it makes room for the names), and so is any right
// margin (a short last system's would not fit a full one).
CMusicXMLReader::TSystemMargins CMusicXMLReader::MarginsBeside (int bar) const
{
    const int n = (int) m_systemMargins.size();
    const auto given = [&] (int b) { return b > 0 && b < n && m_systemMargins[(size_t) b].given; };
    int from = -1;
    for (int b = std::min (bar, n) - 1; b > 0 && from < 0; --b)
        from = given (b) ? b : -1;
    for (int b = bar + 1; b < n && from < 0; ++b)
        from = given (b) ? b : -1;
    if (from < 0)
        return {};
    return { true, m_systemMargins[(size_t) from].left, 0 };
}

int CMusicXMLReader::LayOutSystems()
{
    CScore& s = *m_pScore;
    const int numBars = s.GetNumBars();
    const TLayoutContext lc = Layout();
    int done = 0;
    for (int l = 0; l < s.GetLineCount(); ++l)
    {
        CLine* line = s.GetLine (l);
        const bool own = line->m_firstBar >= 0 && line->m_firstBar < (int) m_systemMargins.size() && m_systemMargins[(size_t) line->m_firstBar].given;
        const TSystemMargins beside = own || m_defaultSystemMargins.given ? TSystemMargins {} : MarginsBeside (line->m_firstBar);
        if (own || m_defaultSystemMargins.given || beside.given)
        {
            const TSystemMargins& m = own ? m_systemMargins[(size_t) line->m_firstBar] : beside.given ? beside : m_defaultSystemMargins;
            // margins that leave less than an inch of system are not taken whole
            const int room = std::max (0, s.GetPrintableWidth (false) - 1200);
            line->SetHOffset (std::min (m.left, room));
            line->m_endHOffset = std::min (m.right, room - line->GetHOffset());
        }
        else
        {
            // a system broken again may start at another measure: it keeps no margins the
            // file gave the system that stood here before
            line->SetHOffset (0);
            line->m_endHOffset = 0;
        }
        line->CalcNameWidth (lc);
        if (! line->Respace (lc, false, true))
            return kMusicXmlNotBuilt;
        done += line->m_numBars;
        if (! Progress (TRANS ("Formatting Score"), (double) done / numBars, 20))
            return kMusicXmlCancelled;
    }
    return 0;
}
