// A small MusicXML reader of the tests' own, sharing nothing with the program's importer: the
// notes a score-partwise file sounds, as (key, onset, length) in quarter notes, with repeats and
// endings unfolded, ties joined, transposition applied and unpitched notes on their MIDI keys.
// Grace notes and notes whose playing is interpretation (ornaments, trills, tremolos, arpeggios,
// glissandi and slides) are left out, each with the span of played notes it may stand for.
#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>
#include <juce_core/juce_core.h>

namespace independent_xml
{
struct TNote
{
    int key;
    double onset, length; // quarters; the length of an articulated note (staccato ...) is -1: interpretation
};

// Played notes a left-out note may stand for: keys within `keys` of its key, starting in [from, to).
struct TLeftOut
{
    int key, keys;
    double from, to;
    bool Covers (int k, double onset) const { return std::abs (k - key) <= keys && onset >= from - 1e-9 && onset < to; }
};

struct TScore
{
    bool ok = false;
    std::vector<TNote> notes; // by onset, then key
    std::vector<TLeftOut> leftOut;
};

namespace detail
{
inline double Number (const juce::XmlElement* e, double fallback = 0.0)
{
    return e != nullptr ? e->getAllSubText().trim().getDoubleValue() : fallback;
}

struct TRawNote
{
    int key;
    double onset, length; // in the measure, quarters
    bool tieStart, tieStop, interpretive, grace, articulated;
    int pairTremolo = 0; // 1 and 2: the first and second note of a tremolo between them
    const juce::XmlElement* part = nullptr;
    juce::String voice;
};

struct TMeasure
{
    std::vector<TRawNote> notes;
    double length = 0.0;     // what its contents reach
    double restLength = 0.0; // what its measure rests reach
};

// Measures of one part, in file order: each note's key and place.
inline std::vector<TMeasure> ReadPart (const juce::XmlElement& part, const std::map<juce::String, int>& unpitched)
{
    std::vector<TMeasure> out;
    double divisions = 1.0;
    int transpose = 0;
    for (const auto* m : part.getChildWithTagNameIterator ("measure"))
    {
        TMeasure measure;
        double pos = 0.0, lastOnset = 0.0;
        for (const auto* c : m->getChildIterator())
        {
            if (c->hasTagName ("attributes"))
            {
                if (const auto* d = c->getChildByName ("divisions"); d != nullptr && Number (d) > 0)
                    divisions = Number (d);
                if (const auto* t = c->getChildByName ("transpose"))
                    transpose = (int) Number (t->getChildByName ("chromatic")) + 12 * (int) Number (t->getChildByName ("octave-change"));
            }
            else if (c->hasTagName ("backup"))
                pos -= Number (c->getChildByName ("duration")) / divisions;
            else if (c->hasTagName ("forward"))
            {
                // time a voice leaves empty is still the measure's
                pos += Number (c->getChildByName ("duration")) / divisions;
                measure.length = std::max (measure.length, pos);
            }
            else if (c->hasTagName ("note"))
            {
                if (c->getChildByName ("cue") != nullptr)
                    continue;
                const bool grace = c->getChildByName ("grace") != nullptr;
                const double length = grace ? 0.0 : Number (c->getChildByName ("duration")) / divisions;
                const bool chord = c->getChildByName ("chord") != nullptr;
                const double onset = chord && ! grace ? lastOnset : pos;
                if (! chord)
                    pos += length;
                lastOnset = onset;
                // a whole-measure rest fills the measure, whatever its length: the notes give it
                const auto* rest = c->getChildByName ("rest");
                if (rest == nullptr || rest->getStringAttribute ("measure") != "yes")
                    measure.length = std::max (measure.length, pos);
                else
                    measure.restLength = std::max (measure.restLength, pos);
                int key = -1;
                if (const auto* p = c->getChildByName ("pitch"))
                {
                    const juce::String name = p->getChildElementAllSubText ("step", {}).trim();
                    const int step = name.length() == 1 ? juce::String ("C D EF G A B").indexOf (name) : -1;
                    if (step < 0)
                        continue;
                    key = step + (int) std::lround (Number (p->getChildByName ("alter"))) + 12 * ((int) Number (p->getChildByName ("octave")) + 1) + transpose;
                }
                else if (c->getChildByName ("unpitched") != nullptr)
                {
                    const auto* inst = c->getChildByName ("instrument");
                    const auto it = unpitched.find (inst != nullptr ? inst->getStringAttribute ("id") : juce::String());
                    if (it == unpitched.end())
                        continue;
                    key = it->second;
                }
                else
                    continue; // a rest
                bool tieStart = false, tieStop = false, interpretive = false, articulated = false;
                for (const auto* t : c->getChildWithTagNameIterator ("tie"))
                {
                    tieStart = tieStart || t->getStringAttribute ("type") == "start";
                    tieStop = tieStop || t->getStringAttribute ("type") == "stop";
                }
                if (const auto* n = c->getChildByName ("notations"))
                {
                    interpretive = n->getChildByName ("ornaments") != nullptr || n->getChildByName ("arpeggiate") != nullptr
                                   || n->getChildByName ("glissando") != nullptr || n->getChildByName ("slide") != nullptr;
                    articulated = n->getChildByName ("articulations") != nullptr;
                }
                measure.notes.push_back ({ key, onset, length, tieStart, tieStop, interpretive, grace, articulated });
                measure.notes.back().part = &part;
                measure.notes.back().voice = c->getChildElementAllSubText ("voice", "1").trim();
                if (const auto* n = c->getChildByName ("notations"))
                    for (const auto* o : n->getChildWithTagNameIterator ("ornaments"))
                        for (const auto* t : o->getChildWithTagNameIterator ("tremolo"))
                            if (const auto type = t->getStringAttribute ("type"); type == "start" || type == "stop")
                                measure.notes.back().pairTremolo = type == "start" ? 1 : 2;
                // a chord's further notes alternate with its first
                if (c->getChildByName ("chord") != nullptr && measure.notes.size() >= 2 && measure.notes.back().pairTremolo == 0)
                    measure.notes.back().pairTremolo = measure.notes[measure.notes.size() - 2].pairTremolo;
            }
        }
        out.push_back (measure);
    }
    return out;
}

// The measures in playing order: repeats taken as often as they say ("times", else twice, or
// as long as an ending of the section asks for the next pass), endings on their passes (an
// ending without a number takes the pass after the ending before it), a section that starts
// inside an ending repeated on its own.
inline std::vector<int> PlayingOrder (const juce::XmlElement& part)
{
    std::vector<const juce::XmlElement*> measures;
    for (const auto* m : part.getChildWithTagNameIterator ("measure"))
        measures.push_back (m);
    const int n = (int) measures.size();
    std::vector<std::set<int>> endings ((size_t) n);
    std::vector<int> chain ((size_t) n, -1); // first measure of the endings that follow one another
    std::vector<bool> forward ((size_t) n), backward ((size_t) n);
    std::vector<int> times ((size_t) n, 0);
    std::set<int> open, last;
    int openChain = -1, lastEnd = -2, lastChain = -1;
    for (int i = 0; i < n; ++i)
    {
        std::set<int> stopping;
        for (const auto* b : measures[(size_t) i]->getChildWithTagNameIterator ("barline"))
        {
            if (const auto* r = b->getChildByName ("repeat"))
            {
                if (r->getStringAttribute ("direction") == "forward")
                    forward[(size_t) i] = true;
                else
                {
                    backward[(size_t) i] = true;
                    times[(size_t) i] = std::max (0, r->getIntAttribute ("times", 0));
                }
            }
            if (const auto* e = b->getChildByName ("ending"))
            {
                std::set<int> numbers;
                for (const auto& s : juce::StringArray::fromTokens (e->getStringAttribute ("number"), ", ", {}))
                    if (s.getIntValue() > 0)
                        numbers.insert (s.getIntValue());
                if (e->getStringAttribute ("type") == "start")
                {
                    bool follows = lastEnd == i - 1 && ! last.empty();
                    if (numbers.empty())
                        numbers.insert (follows ? *last.rbegin() + 1 : 1);
                    // an ending for earlier passes starts endings of a section of its own
                    follows = follows && *numbers.begin() > *last.begin();
                    open = numbers;
                    openChain = follows ? lastChain : i;
                }
                else
                {
                    stopping = open;
                    last = open;
                    lastEnd = i;
                    lastChain = openChain;
                }
            }
        }
        endings[(size_t) i] = open.empty() ? stopping : open;
        if (! endings[(size_t) i].empty())
            chain[(size_t) i] = openChain;
        if (! stopping.empty())
            open.clear();
    }
    struct TFrame
    {
        int start, pass;
    };
    std::vector<TFrame> sections { { 0, 1 } };
    // the section an ending belongs to: the innermost one that started before its chain
    const auto owner = [&] (int i) -> TFrame& {
        for (auto f = sections.rbegin(); f != sections.rend(); ++f)
            if (f->start <= chain[(size_t) i])
                return *f;
        return sections.front();
    };
    std::vector<int> order;
    for (int i = 0, guard = 0; i < n && guard < 100000; ++guard)
    {
        const bool inEnding = ! endings[(size_t) i].empty();
        // a new section, also one that starts with its first ending; one that starts inside an
        // ending is taken only on that ending's pass
        if (forward[(size_t) i] && i != sections.back().start && (! inEnding || chain[(size_t) i] == i))
            sections.back() = { i, 1 };
        if (inEnding && endings[(size_t) i].count (owner (i).pass) == 0)
        {
            ++i;
            continue;
        }
        if (forward[(size_t) i] && i != sections.back().start)
            sections.push_back ({ i, 1 });
        TFrame& top = sections.back();
        order.push_back (i);
        if (backward[(size_t) i])
        {
            bool again = top.pass < 2;
            if (times[(size_t) i] > 0)
                again = top.pass < times[(size_t) i];
            else if (! endings[(size_t) i].empty() && &top == &owner (i))
            {
                again = false;
                for (int j = 0; j < n; ++j)
                    again = again || (chain[(size_t) j] == chain[(size_t) i] && endings[(size_t) j].count (top.pass + 1) != 0);
            }
            if (again)
            {
                ++top.pass;
                i = top.start;
                continue;
            }
            if (sections.size() > 1)
                sections.pop_back();
            else
                sections.back() = { i + 1, 1 };
        }
        ++i;
    }
    return order;
}
} // namespace detail

inline TScore Read (const juce::File& file)
{
    TScore score;
    const auto root = juce::XmlDocument::parse (file);
    if (root == nullptr || ! root->hasTagName ("score-partwise"))
        return score;
    std::map<juce::String, int> unpitched;
    if (const auto* list = root->getChildByName ("part-list"))
        for (const auto* sp : list->getChildWithTagNameIterator ("score-part"))
            for (const auto* mi : sp->getChildWithTagNameIterator ("midi-instrument"))
                if (const auto* u = mi->getChildByName ("midi-unpitched"))
                    unpitched[mi->getStringAttribute ("id")] = (int) detail::Number (u) - 1;
    std::vector<std::vector<detail::TMeasure>> parts;
    const juce::XmlElement* first = nullptr;
    for (const auto* p : root->getChildWithTagNameIterator ("part"))
    {
        first = first != nullptr ? first : p;
        parts.push_back (detail::ReadPart (*p, unpitched));
    }
    if (first == nullptr)
        return score;
    // a measure lasts as long as the longest part's contents in it; one that holds only
    // measure rests, as long as they last
    std::vector<double> lengths, restLengths;
    for (const auto& part : parts)
        for (size_t m = 0; m < part.size(); ++m)
        {
            lengths.resize (std::max (lengths.size(), part.size()), 0.0);
            restLengths.resize (lengths.size(), 0.0);
            lengths[m] = std::max (lengths[m], part[m].length);
            restLengths[m] = std::max (restLengths[m], part[m].restLength);
        }
    for (size_t m = 0; m < lengths.size(); ++m)
        if (lengths[m] <= 0.0)
            lengths[m] = restLengths[m];
    std::vector<detail::TRawNote> all;
    double at = 0.0;
    for (const int m : detail::PlayingOrder (*first))
    {
        for (const auto& part : parts)
            if (m < (int) part.size())
                for (auto note : part[(size_t) m].notes)
                {
                    note.onset += at;
                    all.push_back (note);
                }
        at += lengths[(size_t) m];
    }
    std::stable_sort (all.begin(), all.end(), [] (const auto& a, const auto& b) { return a.onset < b.onset; });
    // a tie stop lengthens the note it continues
    std::vector<detail::TRawNote> joined;
    for (const auto& note : all)
    {
        // (also over other notes: the ties of an arpeggiated chord)
        auto held = std::find_if (joined.rbegin(), joined.rend(), [&note] (const auto& j) {
            return j.tieStart && j.key == note.key && j.onset + j.length < note.onset + 1e-6;
        });
        if (note.tieStop && held != joined.rend())
        {
            held->length = note.onset + note.length - held->onset;
            held->tieStart = note.tieStart;
            continue;
        }
        joined.push_back (note);
    }
    std::vector<std::pair<const juce::XmlElement*, TNote>> heard;
    for (const auto& j : joined)
    {
        if (j.grace)
            score.leftOut.push_back ({ j.key, 0, j.onset - 1.0, j.onset + 1e-6 }); // before or on its main note
        else if (j.pairTremolo)
            // the two notes alternate over the time of both: either may sound in either's time
            score.leftOut.push_back ({ j.key, 12, j.onset - (j.pairTremolo == 2 ? j.length : 0.0),
                                       j.onset + (j.pairTremolo == 1 ? 2 * j.length : j.length) });
        else if (j.interpretive)
            // and its neighbours: an augmented second away where an accidental mark alters one
            score.leftOut.push_back ({ j.key, 3, j.onset, j.onset + j.length });
        else
        {
            // a grace note of its voice where it ends takes its time from it: how long it sounds
            // is interpretation
            const bool beforeGrace = std::any_of (joined.begin(), joined.end(), [&j] (const auto& g) {
                return g.grace && g.part == j.part && g.voice == j.voice && std::abs (g.onset - (j.onset + j.length)) < 1e-6;
            });
            heard.push_back ({ j.part, { j.key, j.onset, j.articulated || beforeGrace ? -1.0 : j.length } });
        }
    }
    // one key of a part's channel sounds once at a time: a note struck with another of its key
    // is one sound with it, one struck while it sounds strikes the key again, and the key is let
    // go when the last of them ends
    std::stable_sort (heard.begin(), heard.end(), [] (const auto& a, const auto& b) { return a.second.onset < b.second.onset; });
    for (size_t i = 0; i < heard.size(); ++i)
    {
        auto& [part, a] = heard[i];
        for (size_t k = i + 1; k < heard.size() && a.key >= 0 && a.length >= 0; ++k)
        {
            auto& [otherPart, b] = heard[k];
            if (otherPart != part || b.key != a.key || b.key < 0 || b.onset >= a.onset + a.length - 1e-9)
                continue;
            const double end = a.onset + a.length;
            if (b.onset < a.onset + 1e-9)
            {
                a.length = b.length < 0 ? -1.0 : std::max (a.length, b.length);
                b.key = -1; // merged
                continue;
            }
            else
            {
                if (b.length >= 0)
                    b.length = std::max (b.onset + b.length, end) - b.onset;
                a.length = b.onset - a.onset;
            }
            break;
        }
    }
    for (auto& [part, n] : heard)
    {
        // a grace note of the key that leads into a note where this one ends strikes it again
        // a little before: where it ends is interpretation
        const double end = n.onset + n.length;
        if (n.length >= 0 && std::any_of (joined.begin(), joined.end(), [&] (const auto& g) {
                return g.grace && g.part == part && g.key == n.key && g.onset > n.onset + 1e-6 && g.onset < end + 1e-6;
            }))
            n.length = -1.0;
        if (n.key >= 0)
            score.notes.push_back (n);
    }
    std::stable_sort (score.notes.begin(), score.notes.end(), [] (const auto& a, const auto& b) {
        return a.onset < b.onset - 1e-9 || (std::abs (a.onset - b.onset) < 1e-9 && a.key < b.key);
    });
    score.ok = true;
    return score;
}
} // namespace independent_xml
