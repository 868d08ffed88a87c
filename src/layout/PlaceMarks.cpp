#include "layout/PlaceMarks.h"
#include "score/CLine.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/CLyric.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CGuitarFrame.h"
#include "items/CHairpin.h"
#include "items/CNote.h"
#include "items/COttava.h"
#include "items/CTempo.h"
#include "items/CTuplet.h"
#include "layout/CPlacedOffsets.h"
#include "layout/CSkyline.h"
#include "layout/PlaceTexts.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

// a namespace of its own: the layout's sources are built together
namespace placemarks
{
constexpr int kLyricGap = 50; // hundredths of a staff space between what is above and the syllables
constexpr int kVerseGap = 10; // between one verse's descenders and the next verse's capitals

// Items that stand between a staff and its lyrics when they are placed below it.
bool AboveLyrics (const CScoreItem* i)
{
    return i->IsDynamic() || i->IsHairpin() || i->IsExpression() || i->IsText();
}

constexpr int kStackStep = 25;  // page units a stacked text moves per step
constexpr int kStackSteps = 64;

// Texts of a staff that can stand at one place: texts, dynamics, tempo marks (words have a step
// of their own). The chord symbols are placed over them afterwards.
bool Stacked (const CScoreItem* i) { return i->IsText() || i->IsDynamic() || i->IsTempo(); }

// A measure's own tempo mark that prints over the top staff.
bool PrintedTempo (CScoreItem* i)
{
    if (! i->IsLive() || ! i->IsTempo() || static_cast<CBarItem*> (i)->IsHidden())
        return false;
    const auto* t = static_cast<const CTempo*> (i);
    return t->Has (CTempo::kShowText) || t->Has (CTempo::kShowMetro);
}

// The measure's own marks over the top staff (endings, tempo marks, rehearsal marks, codas,
// segnos, system texts) as boxes f is handed: they keep their places, a text there stands clear.
// An ending, and a tempo mark without words of its own, rise over the chord symbols as they are
// drawn: a chord symbol does not stand clear of them (withRising false).
template <typename F>
void ForEachMeasureMark (const TItemPlace& at, CBar& bar, const CStaff& staff, bool withRising, F&& f)
{
    for (CScoreItem* it = nullptr; bar.GetNextItem (it, 0);)
    {
        if (it->IsLive() && it->GetStatus() == ENDING_OBJ)
        {
            // an ending rises over the chord symbols as it is drawn
            if (! withRising)
                continue;
            // an ending's bracket, hooks and number, not the room they enclose
            for (const TRect& r : static_cast<CEnding*> (it)->GetInkBoxes (at))
                f (r);
        }
        else if (PrintedTempo (it))
        {
            if (! withRising && TempoWordsOf (bar, *static_cast<CTempo*> (it)) == nullptr)
                continue;
            if (TRect r = it->GetRect (at); r.w > 0 && r.h > 0)
                f (r);
        }
        else if (it->IsLive() && (it->IsRehearsal() || it->IsSystemText() || it->GetStatus() == JUMPER_OBJ || it->GetStatus() == TEXTJUMPER_OBJ))
        {
            // their boxes are the text's; a sign's glyph reaches past them
            TRect r = it->GetRect (at);
            const int half = (int) (staff.GetSpaceSize (at.score, 0) / 2);
            r.y -= half;
            r.h += 2 * half;
            f (r);
        }
    }
}

bool Meet (const TRect& a, const TRect& b)
{
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool MeetsAny (const std::vector<TRect>& boxes, const TRect& box)
{
    return std::any_of (boxes.begin(), boxes.end(), [&box] (const TRect& b) { return Meet (b, box); });
}

// The heads of a note on one staff of its track, with its stem: a box a text must keep clear of.
TRect NoteBox (const TItemPlace& at, CBarItem& note, int sub)
{
    TRect box { 0, 0, 0, 0 };
    auto add = [&box] (const TRect& r) {
        if (r.w <= 0 || r.h <= 0)
            return;
        if (box.w <= 0)
        {
            box = r;
            return;
        }
        const int x = std::min (box.x, r.x), y = std::min (box.y, r.y);
        box = { x, y, std::max (box.x + box.w, r.x + r.w) - x, std::max (box.y + box.h, r.y + r.h) - y };
    };
    bool all = true;
    for (int k = 0; k < note.GetNumParts(); ++k)
        if (note.GetPartStaff (k) == sub)
            add (note.GetExtraRect (at, k));
        else
            all = false;
    // the stem belongs to the heads when they all stand on this staff
    if (all && box.w > 0 && note.GetStatus() == NOTE_OBJ && static_cast<CNote&> (note).GetNoteIndex() > 1)
        add (note.GetExtraRect (at, -2));
    return box;
}

// Nested tuplets of one stream: the outer one stands beyond each one inside it on its side,
// bracket and number clear of the inner one's, not a fixed distance from the notes. The
// displacement is worked out again each time (it is not stored).
void ClearNestedTuplets (const TItemPlace& at, std::vector<CTuplet*>& tuplets, CStaff& staff)
{
    if (tuplets.size() < 2)
        return;
    for (CTuplet* t : tuplets)
        t->ClearRepel();
    // the innermost first, so that each one moves off inner ones already in their places
    std::stable_sort (tuplets.begin(), tuplets.end(), [] (const CTuplet* a, const CTuplet* b) {
        return a->GetEndSlot() - a->m_slot < b->GetEndSlot() - b->m_slot;
    });
    for (CTuplet* outer : tuplets)
        for (CTuplet* in : tuplets)
        {
            const bool inside = (in->m_slot >= outer->m_slot && in->GetEndSlot() < outer->GetEndSlot())
                                || (in->m_slot > outer->m_slot && in->GetEndSlot() <= outer->GetEndSlot());
            if (in == outer || ! inside || in->GetStaff() != outer->GetStaff() || in->GetVoice() != outer->GetVoice()
                || in->IsAbove() != outer->IsAbove())
                continue;
            TRect clear = in->GetRect (at);
            const int half = (int) (staff.GetSpaceSize (at.score, std::clamp (in->GetStaff(), 0, 2)) / 2);
            clear.y -= half;
            clear.h += 2 * half;
            const int step = outer->IsAbove() ? -kStackStep : kStackStep;
            for (int k = 0; k < kStackSteps && Meet (outer->GetRect (at), clear); ++k)
                outer->Repel (0, step);
        }
}

// What the stacking moves or keeps clear of, or a syllable: the kind byte alone, as most items of
// a staff (its notes) are none of them.
bool StackedOrSung (const CScoreItem* i)
{
    return i->IsTuplet() || i->IsLyric() || i->IsHairpin() || i->IsOttava() || i->IsSymbol() || Stacked (i);
}

// Calls f (place, track bar) for each measure of the system on track's staff, its items measured
// there.
template <typename F>
void ForEachMeasureOf (const TLayoutContext& lc, CScore& score, const CLine& line, int track, CStaff* staff, F&& f)
{
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
    {
        CTrkBar* tb = score.GetTrkBar (track, b);
        if (tb == nullptr)
            continue;
        TItemPlace at = PlaceOf (ChainOf (*tb), lc.artist);
        at.staff = staff;
        f (at, *tb);
    }
}

// Moves item dy (hundredths of its staff's space) further from where the placement put it: the
// stacking's move is layout's own, made again by each placement of the system.
void StackBy (CScore& score, const CLine& line, CBarItem& item, int dy)
{
    CPlacedOffsets::TOffset o = score.m_placed.Of (item);
    o.dy += dy;
    score.m_placed.Set (item, line.m_number, o);
}

// Whether r meets the box of words of the track bar (printed words, hairpins written as words)
// other than item, as they now stand.
bool MeetsWords (const TItemPlace& at, CTrkBar& tb, const CBarItem& item, const TRect& r)
{
    for (CScoreItem* it = nullptr; tb.GetNextItem (it, 0);)
    {
        auto* o = static_cast<CBarItem*> (it);
        if (o == &item || ! o->IsLive() || o->IsHidden() || o->GetStaff() != item.GetStaff())
            continue;
        const bool words = (o->IsExpression() && static_cast<CExpression*> (o)->Has (CExpression::kPrintText))
                           || (o->IsHairpin() && static_cast<CHairpin*> (o)->UsesText());
        if (words && Meet (o->GetRect (at), r))
            return true;
    }
    return false;
}

// Two texts of one staff at one place stand one above the other: in the system's order, a text
// that meets one already placed moves away from its staff (up above the middle line, down
// below it) until it is clear. A text already clear does not move, so running it again changes
// nothing. The verses the staff's first-staff syllables sing are added to voices (bit 1 the
// first voice's, bit 2 another's); true when the system holds any of them.
bool StackTexts (const TLayoutContext& lc, CScore& score, CLine& line, int track, CStaff& staff,
                 uint8_t (&voices)[CLyric::kNumVerses])
{
    std::vector<TRect> placed;
    std::vector<CTuplet*> tuplets;
    bool anyLyric = false;
    // the measure's own marks (codas, segnos, rehearsal marks) stand over the top staff
    const bool topStaff = &staff == line.GetStaff (-0x7fff);
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
    {
        CTrkBar* tb = score.GetTrkBar (track, b);
        if (tb == nullptr)
            continue;
        TItemPlace at = PlaceOf (ChainOf (*tb), lc.artist);
        at.staff = &staff;
        // one walk finds the tuplets, the syllables and whether anything is to be stacked: a
        // measure of notes alone (most of them) is not walked again
        tuplets.clear();
        bool stacking = false;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            const bool kind = StackedOrSung (it);
            if (! kind || ! it->IsLive() || static_cast<CBarItem*> (it)->IsHidden())
                continue;
            auto* item = static_cast<CBarItem*> (it);
            if (it->IsSymbol())
            {
                // the staff's signs (pedal marks, breath marks) keep their places: a text at one
                // stands clear of it
                if (const TRect r = it->GetRect (at); r.w > 0 && r.h > 0)
                    placed.push_back (r);
            }
            else if (it->IsTuplet())
                tuplets.push_back (static_cast<CTuplet*> (it));
            else if (it->IsLyric())
            {
                if (item->GetStaff() == 0)
                {
                    voices[static_cast<CLyric*> (item)->GetVerse() & 7] |= (uint8_t) (item->GetVoice() == 0 ? 1 : 2);
                    anyLyric = true;
                }
            }
            else
                stacking = true;
        }
        ClearNestedTuplets (at, tuplets, staff);
        if (CBar* bar = score.GetBar (b); bar != nullptr && topStaff)
            ForEachMeasureMark (at, *bar, staff, true, [&placed] (const TRect& r) { placed.push_back (r); });
        // the notes first: a text or hairpin at one of them stands clear of its heads and stem.
        // Measured only when the measure holds something to stand clear: most hold none.
        std::vector<TRect> notes[3];
        bool notesMeasured = false;
        auto noteBoxes = [&] (int sub) -> const std::vector<TRect>& {
            if (! notesMeasured)
            {
                notesMeasured = true;
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                    if (it->IsLive() && it->IsNote() && ! static_cast<CBarItem*> (it)->IsHidden())
                        for (int s = 0; s < 3; ++s)
                            if (TRect r = NoteBox (at, *static_cast<CBarItem*> (it), s); r.w > 0)
                            {
                                // half a space clear: the glyphs' ink reaches past the boxes they report
                                const int half = (int) (staff.GetSpaceSize (&score, s) / 2);
                                r.y -= half;
                                r.h += 2 * half;
                                notes[s].push_back (r);
                            }
            }
            return notes[sub];
        };
        for (CScoreItem* it = nullptr; stacking && tb->GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (! it->IsLive() || item->IsHidden())
                continue;
            if (it->IsHairpin())
            {
                // a hairpin under or over the notes moves off the heads it crosses in its measure;
                // one written as words moved so goes on past the staff's words it then meets (the
                // words step stacked them round where it stood)
                const int sub = std::clamp (item->GetStaff(), 0, 2);
                TRect r = it->GetRect (at);
                const int step = r.y + r.h / 2 > staff.GetStaffY (line.GetPage(), sub) ? kStackStep : -kStackStep;
                const bool asWords = static_cast<CHairpin*> (item)->UsesText();
                bool moved = false;
                for (int k = 0; k < kStackSteps && (MeetsAny (noteBoxes (sub), r) || (moved && asWords && MeetsWords (at, *tb, *item, r))); ++k)
                {
                    StackBy (score, line, *item, step);
                    r = it->GetRect (at);
                    moved = true;
                }
                continue;
            }
            if (it->IsOttava())
            {
                // an ottava's sign and line stand clear of the marks placed at their place,
                // away from the staff
                auto* ottava = static_cast<COttava*> (it);
                const int sub = std::clamp (item->GetStaff(), 0, 2);
                TRect r = ottava->GetInkBox (at);
                if (r.w <= 0 || r.h <= 0)
                    continue;
                const int step = r.y + r.h / 2 > staff.GetStaffY (line.GetPage(), sub) ? kStackStep : -kStackStep;
                for (int k = 0; k < kStackSteps && MeetsAny (placed, r); ++k)
                {
                    StackBy (score, line, *item, step);
                    r = ottava->GetInkBox (at);
                }
                placed.push_back (r);
                continue;
            }
            if (! Stacked (it))
                continue;
            const int sub = std::clamp (item->GetStaff(), 0, 2);
            // a dynamic's letters reach half a space over the box it reports
            auto box = [it, sub, &staff, &at, &score] {
                TRect b = it->GetRect (at);
                if (it->IsDynamic())
                {
                    const int half = (int) (staff.GetSpaceSize (&score, sub) / 2);
                    b.y -= half;
                    b.h += half;
                }
                return b;
            };
            TRect r = box();
            if (r.w <= 0 || r.h <= 0)
                continue;
            const int step = r.y + r.h / 2 > staff.GetStaffY (line.GetPage(), sub) ? kStackStep : -kStackStep;
            // words, texts and dynamics keep the move in their repel offsets, as the edits' placement
            // of them does; a tempo mark moves by layout's own offset
            const bool repels = it->IsText() || it->IsExpression() || it->IsDynamic();
            for (int k = 0; k < kStackSteps && (MeetsAny (placed, r) || MeetsAny (noteBoxes (sub), r)); ++k)
            {
                if (repels)
                    item->Repel (0, step);
                else
                    StackBy (score, line, *item, step);
                r = box();
            }
            placed.push_back (r);
        }
    }
    return anyLyric;
}

// Stacks the texts of track's staff (shown, on the system) and places its lyric lines.
void PlaceStaffLyrics (const TLayoutContext& lc, CLine& line, int track, CStaff* staff)
{
    CScore* score = line.m_pScore;
    auto eachItem = [&] (auto&& f) {
        ForEachMeasureOf (lc, *score, line, track, staff, [&f] (const TItemPlace& at, CTrkBar& tb) {
            for (CScoreItem* it = nullptr; tb.GetNextItem (it, 0);)
                if (it->IsLive() && ! static_cast<CBarItem*> (it)->IsHidden())
                    f (at, static_cast<CBarItem*> (it));
        });
    };
    // verses sung by the first voice and another one of the staff: the first voice's
    // syllables stand over the staff, by its notes, the other's under it
    uint8_t voices[CLyric::kNumVerses] = {};
    const bool anyLyric = StackTexts (lc, *score, line, track, *staff, voices);
    // a staff without syllables on this system has no lyric line to place
    if (! anyLyric)
        return;
    auto over = [&voices] (const CBarItem* item) {
        return item->GetStatus() == LYRIC_OBJ && item->GetVoice() == 0 && voices[static_cast<const CLyric*> (item)->GetVerse() & 7] == 3;
    };
    // in offsets (hundredths of a staff space below the middle line): the lowest reach of
    // the notes and the items under the staff, the highest top of a syllable under it, and
    // the highest reach of what the staff holds over it
    int lowest = INT_MIN;
    int top = INT_MAX, bottom = INT_MIN;
    int highest = staff->YToOffset (line.GetPage(), staff->GetTopLineY (line.GetPage(), 0), 0);
    const int middle = staff->GetStaffY (line.GetPage(), 0);
    // the tops and bottoms of the marks under the staff, in offsets
    std::vector<std::pair<int, int>> marks;
    eachItem ([&] (const TItemPlace& at, CBarItem* item) {
        if (item->GetStatus() == LYRIC_OBJ)
        {
            const TRect r = item->GetRect (at);
            if (item->GetStaff() == 0 && r.h > 0 && ! over (item))
            {
                top = std::min (top, staff->YToOffset (line.GetPage(), r.y, 0));
                bottom = std::max (bottom, staff->YToOffset (line.GetPage(), r.y + r.h, 0));
            }
            return;
        }
        if (item->GetStaff() == 0)
        {
            const TRect r = item->GetRect (at);
            if (r.h > 0 && r.w > 0 && (item->IsNoteOrRest() || item->IsVoiceItem() || (AboveLyrics (item) && r.y < middle)))
                highest = std::min (highest, staff->YToOffset (line.GetPage(), r.y, 0));
            // a stem up reaches over its heads
            if (item->GetStatus() == NOTE_OBJ && static_cast<CNote*> (item)->GetNoteIndex() > 1)
                if (const TRect tip = item->GetExtraRect (at, -2); tip.h > 0 && tip.w > 0)
                    highest = std::min (highest, staff->YToOffset (line.GetPage(), tip.y, 0));
        }
        if (item->IsNote())
        {
            bool allOnFirst = true;
            for (int k = 0; k < item->GetNumParts(); ++k)
                if (item->GetPartStaff (k) == 0)
                {
                    const TRect r = item->GetExtraRect (at, k);
                    if (r.h > 0)
                        lowest = std::max (lowest, staff->YToOffset (line.GetPage(), r.y + r.h, 0));
                }
                else
                    allOnFirst = false;
            // a stem down reaches under its heads
            if (allOnFirst && item->GetStatus() == NOTE_OBJ && static_cast<CNote*> (item)->GetNoteIndex() > 1)
            {
                const TRect tip = item->GetExtraRect (at, -2);
                if (tip.h > 0)
                    lowest = std::max (lowest, staff->YToOffset (line.GetPage(), tip.y + tip.h, 0));
            }
        }
        else if ((AboveLyrics (item) || item->IsBeam() || item->IsTuplet()) && item->GetStaff() == 0)
        {
            const TRect r = item->GetRect (at);
            if (r.h > 0 && r.w > 0 && r.y > middle)
                marks.emplace_back (staff->YToOffset (line.GetPage(), r.y, 0), staff->YToOffset (line.GetPage(), r.y + r.h, 0));
        }
    });
    // marks wholly under the syllables (words set under the system) stay under them; but the
    // syllables lowered under one mark may reach the next one down, which then lowers them too:
    // from the highest top down, each mark their lowered bottom reaches
    std::sort (marks.begin(), marks.end());
    for (const auto& [from, to] : marks)
    {
        const int lowered = top == INT_MAX || lowest == INT_MIN ? 0 : std::max (0, lowest + kLyricGap - top);
        if (bottom != INT_MIN && from >= bottom + lowered)
            break;
        lowest = std::max (lowest, to);
    }
    const int shortfall = top == INT_MAX || lowest == INT_MIN ? 0 : lowest + kLyricGap - top;
    if (shortfall > 0)
        for (auto& offset : staff->m_lyricOffsets)
            offset = (int16_t) std::min (32767, offset + shortfall);
    // each verse's line below the one before by the syllables' own height: the reach of the
    // syllables over and under their line, in offsets from it
    int rise[CLyric::kNumVerses], fall[CLyric::kNumVerses];
    std::fill (std::begin (rise), std::end (rise), INT_MIN);
    std::fill (std::begin (fall), std::end (fall), INT_MIN);
    eachItem ([&] (const TItemPlace& at, CBarItem* item) {
        if (item->GetStatus() != LYRIC_OBJ || item->GetStaff() != 0 || over (item))
            return;
        const TRect r = item->GetRect (at);
        const int v = static_cast<CLyric*> (item)->GetVerse();
        if (r.h <= 0)
            return;
        rise[v] = std::max (rise[v], staff->m_lyricOffsets[v] - staff->YToOffset (line.GetPage(), r.y, 0));
        fall[v] = std::max (fall[v], staff->YToOffset (line.GetPage(), r.y + r.h, 0) - staff->m_lyricOffsets[v]);
    });
    for (int v = 0, above = -1; v < CLyric::kNumVerses; ++v)
    {
        if (rise[v] == INT_MIN)
            continue;
        if (above >= 0)
        {
            const int gap = staff->m_lyricOffsets[v] - rise[v] - (staff->m_lyricOffsets[above] + fall[above]);
            if (gap < kVerseGap)
                for (int k = v; k < CLyric::kNumVerses; ++k)
                    staff->m_lyricOffsets[k] = (int16_t) std::min (32767, staff->m_lyricOffsets[k] + kVerseGap - gap);
        }
        above = v;
    }
    // the first voice's syllables: the last verse's lowest reach (baseline and descent) just
    // over the highest reach of the staff's notes, each verse before it a line higher, so
    // that they read down in order as the verses under the staff do
    int overRise[CLyric::kNumVerses], overFall[CLyric::kNumVerses];
    std::fill (std::begin (overRise), std::end (overRise), INT_MIN);
    std::fill (std::begin (overFall), std::end (overFall), INT_MIN);
    eachItem ([&] (const TItemPlace& at, CBarItem* item) {
        if (! over (item))
            return;
        auto* l = static_cast<CLyric*> (item);
        const TRect r = l->GetRect (at);
        if (r.h <= 0)
            return;
        const int v = l->GetVerse() & 7;
        const int baseline = l->m_vOffset + staff->m_lyricOffsets[v];
        overFall[v] = std::max (overFall[v], staff->YToOffset (line.GetPage(), r.y + r.h, 0) - baseline);
        overRise[v] = std::max (overRise[v], baseline - staff->YToOffset (line.GetPage(), r.y, 0));
    });
    int overBaseline[CLyric::kNumVerses] = {};
    for (int v = CLyric::kNumVerses - 1, reach = highest - kLyricGap; v >= 0; --v)
        if (overFall[v] != INT_MIN)
        {
            overBaseline[v] = reach - overFall[v];
            reach = overBaseline[v] - overRise[v] - kVerseGap;
        }
    eachItem ([&] (const TItemPlace&, CBarItem* item) {
        if (! over (item))
            return;
        auto* l = static_cast<CLyric*> (item);
        const int v = l->GetVerse() & 7;
        if (overFall[v] != INT_MIN)
            l->m_vOffset = (int16_t) std::clamp (overBaseline[v] - staff->m_lyricOffsets[v], -32768, 32767);
    });
}

constexpr int kChordSubs = 3;

// What the chord-symbol step works in, kept from system to system.
struct TChordScratch
{
    CSkyline above[kChordSubs];
    std::vector<TRect> marks;  // the measure marks over the top staff
    std::vector<TRect> frames; // the diagrams placed, as they now stand
    std::vector<std::pair<CGuitarFrame*, TItemPlace>> symbols;
};

// Outlines one item of the staff over it: a note by its heads, stem and marks, and the ledger
// lines a head over the top line stands on (they reach past the head).
void OutlineOver (TChordScratch& s, const TItemPlace& at, CBarItem& item, const CStaff& staff, const CPage* page)
{
    const int sub = std::clamp (item.GetStaff(), 0, kChordSubs - 1);
    const TRect r = item.GetRect (at);
    if (r.w <= 0 || r.h <= 0)
        return;
    s.above[sub].Add (r);
    if (! item.IsNote())
        return;
    for (int k = 0; k < item.GetNumParts(); ++k)
    {
        const int on = std::clamp (item.GetPartStaff (k), 0, kChordSubs - 1);
        const TRect head = item.GetExtraRect (at, k);
        const int top = staff.GetTopLineY (page, on);
        if (head.w <= 0 || head.h <= 0 || head.y >= top)
            continue;
        const int over = std::max (1, staff.UnitsToScreen (at.score, 35, on));
        s.above[on].Add ({ head.x - over, head.y, head.w + 2 * over, top - head.y });
    }
}
// Places the chord symbols and frames of track's staff (shown, on the system).
void PlaceStaffChords (const TLayoutContext& lc, CLine& line, int track, CStaff* staff)
{
    CScore* score = line.m_pScore;
    const CPage* page = line.GetPage();
    static TChordScratch s; // message thread
    s.symbols.clear();
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
        if (CTrkBar* tb = score->GetTrkBar (track, b))
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, GUITARFRAME_OBJ);)
                if (auto* f = static_cast<CGuitarFrame*> (it); f->IsLive() && ! f->IsHidden() && ! f->IsPageAttached())
                {
                    TItemPlace at = PlaceOf (ChainOf (*tb), lc.artist);
                    at.staff = staff;
                    s.symbols.emplace_back (f, at);
                }
    if (s.symbols.empty())
        return;
    for (CSkyline& sky : s.above)
        sky.Clear (CSkyline::Side::kAbove);
    s.marks.clear();
    s.frames.clear();
    const bool grids = DocumentHost().ChordDisplay (score).showFrames;
    const bool topStaff = staff == line.GetStaff (-0x7fff);
    ForEachMeasureOf (lc, *score, line, track, staff, [&] (const TItemPlace& at, CTrkBar& tb) {
        for (CScoreItem* it = nullptr; tb.GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (it->IsLive() && ! item->IsHidden() && ! it->IsGuitarFrame())
                OutlineOver (s, at, *item, *staff, page);
        }
        if (CBar* bar = at.bar; bar != nullptr && topStaff)
            ForEachMeasureMark (at, *bar, *staff, false, [] (const TRect& r) { s.marks.push_back (r); });
    });
    for (const auto& [frame, place] : s.symbols)
    {
        CGuitarFrame* f = frame;
        const TItemPlace& at = place;
        const int sub = std::clamp (f->GetStaff(), 0, kChordSubs - 1);
        const float space = std::max (1.0f, staff->GetSpaceSize (score, sub));
        const int half = (int) std::ceil (space / 2.0f);
        // a chord name's box ends at its baseline; its letters and the smaller kind reach a
        // space under it
        const auto ink = [&] {
            TRect r = f->GetRect (at);
            r.h += (int) space;
            return r;
        };
        const TRect r = ink();
        if (r.w <= 0 || r.h <= 0)
            continue;
        // over what the staff holds under it, then over a measure mark it meets there (the
        // marks standing over the symbols, as endings do, do not lift it)
        const int top = staff->GetTopLineY (page, sub);
        int dy = std::max (std::max (0, r.y + r.h + half - top), s.above[sub].Clearance (r, half));
        const int step = std::max (1, (int) std::lround (space / 4.0f));
        for (int k = 0; k < kStackSteps && MeetsAny (s.marks, { r.x, r.y - dy, r.w, r.h }); ++k)
            dy += step;
        // a diagram beside one placed less than half a space off (their dots and string marks
        // reach past the boxes, a chord between two notes gets no room of its own) stands over it
        const bool grid = grids || f->alwaysShow != 0;
        for (bool rose = grid; rose;)
        {
            rose = false;
            for (const TRect& o : s.frames)
                if (o.x < r.x + r.w + half && r.x < o.x + o.w + half && o.y < r.y - dy + r.h && r.y - dy < o.y + o.h)
                {
                    dy = r.y + r.h + half - o.y;
                    rose = true;
                }
        }
        int moved = 0;
        if (dy > 0 && dy <= 24 * space)
        {
            // the offset is in hundredths of the staff's space; pixels round, so the move is
            // measured and made good
            const int units = (int) std::ceil ((float) dy * 100.0f / space);
            for (int extra = 0; extra < 4; ++extra)
            {
                score->m_placed.Set (*f, line.m_number, { 0, -(units + extra) });
                moved = r.y - ink().y;
                if (moved >= dy)
                    break;
            }
        }
        s.above[sub].Add ({ r.x, r.y - moved, r.w, r.h });
        if (grid)
            s.frames.push_back ({ r.x, r.y - moved, r.w, r.h });
    }
}
} // namespace placemarks

using namespace placemarks;

void PlaceLyricsAndChordSymbols (const TLayoutContext& lc, CLine& line)
{
    CScore* score = line.m_pScore;
    if (score == nullptr || lc.artist == nullptr || line.GetPage() == nullptr)
        return;
    TMeasuring measuring (lc.artist);
    for (int track = 0; track < line.m_numStaves && track < score->GetNumTracks(); ++track)
    {
        CStaff* staff = line.GetStaff (track);
        if (staff == nullptr || ! line.IsStaffVisible (track))
            continue;
        // one walk by the kind byte: a staff of notes alone (most of them) is not measured
        bool stacked = false, chords = false;
        for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars && ! (stacked && chords); ++b)
            if (CTrkBar* tb = score->GetTrkBar (track, b))
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                {
                    stacked = stacked || StackedOrSung (it);
                    chords = chords || it->IsGuitarFrame();
                }
        if (stacked)
            PlaceStaffLyrics (lc, line, track, staff);
        if (chords)
            PlaceStaffChords (lc, line, track, staff);
    }
}
