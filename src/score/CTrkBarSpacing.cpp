/*
 * Works out the horizontal room each time position of a measure needs and raises the caller's
 * table to match. CalcSpacing goes through the staves and their voices, gathering one voice's
 * needs in a working copy: CalcItemSpacing rates a note or rest against the one before it, and
 * helpers add room for flags, graces and syllables. Long notes' widths are then divided, flag room
 * applied and lyrics fitted, in that order, as each step builds on the widths before it. Merging
 * by maximum lets the most demanding voice decide. An entry's width is room after its position,
 * its lead extra room before it.
 */
#include "score/CTrkBar.h"
#include <cstring>
#include <algorithm>
#include <cmath>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/LyricLines.h"
#include "score/CTrack.h"
#include "items/CGuitarFrame.h"
#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "libraries/TNoteSpacing.h"
#include "items/CTuplet.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"
#include "score/TSpacingEntry.h"

namespace
{
// Entries past the first 256 get no room from the voices' notes; an item with a later clock is
// booked on the last working entry.
constexpr int kWorkEntries = 256;
constexpr int kMaxOpenTuplets = 4;
constexpr int kMaxLyrics = 128;
constexpr int kWordSpace = 50; // between two words of a lyric line, as after an extended syllable

int NoteWidth (const CScore* score, int index, int dots, bool tuplet)
{
    return score != nullptr ? score->GetNoteWidth (index, dots > 0, tuplet) : 200;
}

// Finds the last entry whose clock is not past the given one: with entries at 0, 480 and 960,
// clock 700 gives entry 1. Entry 0 is the fallback, so the result can index a table that has at
// least one entry.
int EntryFor (const TSpacingEntry* table, int count, int clock)
{
    int k = 0;
    for (int i = 1; i < count; ++i)
        if (table[i].clock <= clock)
            k = i;
    return k;
}

// Heads at -5 and 5 still count as inside the staff; the result feeds the tests for ledger lines.
bool OutsideStaff (const CHead* h) { return h->sPos < -5 || h->sPos > 5; }

// Room kept between the tip of a flag and the next head, a quarter space: a little less than the
// default table leaves after an unbeamed eighth's flag, so eighths keep their widths (hundredths).
constexpr int kGapAfterFlag = 25;

// Widths of the music font's glyphs that reach right of a flagged note, in hundredths of a staff
// space; measured once per music font (a spacing pass asks for every flagged note).
struct TFlagGlyphs
{
    juce::String family; // empty until measured
    int grooveSet = -1;
    float head = 0, eighthFlag = 0, shortFlag = 0, dot = 0;
};
// One cache per thread, so filling it needs no lock.
thread_local TFlagGlyphs tFlagGlyphs;

// The returned reference points into the cache, which a later call with another font or groove set
// overwrites. A head width of 0 tells the caller that nothing could be measured.
const TFlagGlyphs& FlagGlyphs (const TLayoutContext& lc)
{
    TFlagGlyphs& g = tFlagGlyphs;
    const juce::String& family = gFontNames[lc.musicFont.index];
    if (g.family == family && g.grooveSet == gGrooveFontSet && family.isNotEmpty())
        return g;
    g = {};
    CArtist* const artist = lc.artist;
    if (artist == nullptr || family.isEmpty())
        return g;
    TMeasuring measuring (artist);
    artist->PushFont();
    artist->UseMusicFont (-1, 300.0f); // the size that draws a staff space of 100 pixels
    g.head = artist->GetGlyphWidthF (0xE0A4);
    g.eighthFlag = artist->GetGlyphWidthF (0xE240);
    g.shortFlag = std::max (artist->GetGlyphWidthF (0xE242), artist->GetGlyphWidthF (0xE250));
    g.dot = artist->GetGlyphWidthF (0xE1E7);
    artist->PopFont();
    // The key is stored only after a usable measurement; otherwise family stays empty and the next
    // call measures again.
    if (g.head > 0.0f)
    {
        g.family = family;
        g.grooveSet = gGrooveFontSet;
    }
    return g;
}

// The room from an unbeamed up-stem note's head to the next position that its flag and dots
// take, with a gap before the next head: 0 for a note without such a flag. A down-stem flag
// stays under its head.
int FlagRoom (const TLayoutContext& lc, const CTrack* track, CRawNote* note)
{
    const int index = note->GetNoteIndex();
    if (index < 4 || note->IsGrace() || note->HasBeam() || ! note->StemIsUp() || (note->m_shapeByte & CRawNote::kHideStem) != 0)
        return 0;
    const TFlagGlyphs& g = FlagGlyphs (lc);
    if (g.head <= 0.0f)
        return 0;
    // A stored scale of 0 counts as full size.
    const float scale = note->GetScalePct() != 0 ? (float) note->GetScalePct() / 100.0f : 1.0f;
    const float head = g.head * scale;
    const float stem = (float) lc.engraver->stemLineUnits;
    const float left = note->IsShiftRight() ? head : 0.0f; // the stem moves with the heads
    // Head and flag stand side by side: an unshifted eighth with a head of 118 and a flag of 106
    // reaches 224, so without dots 249 is returned once the gap is added.
    float reach = left + head + (index == 4 ? g.eighthFlag : g.shortFlag) * scale;
    if (const int dots = note->GetNumDots(); dots > 0)
    {
        // where the dots are drawn: half a head right of it, or beyond the flag of a short stem
        const float step = head / 2.0f;
        float x = left + head + step - stem;
        if (note->HasValueFlag (CRawHead::kShiftDotsRight))
            x += head - stem;
        else if (note->GetStemHeight (nullptr, track != nullptr ? track->m_trackType : 0, true) < 0)
            x += head - step;
        // The last dot's right edge counts only where it passes the flag. With a step of 59 and a
        // stem of 12, a second dot starts 71 further right than the first.
        reach = std::max (reach, x + (float) (dots - 1) * (step + stem) + g.dot * scale);
    }
    return (int) std::ceil (reach) + kGapAfterFlag;
}

// Room grace notes need in front of their main note or rest.
int GraceRoom (const TEngraverSettings& engraver, CBarItem* main, CBarItem* const* graces, int numGraces,
               const TNoteSpacing& ns, TSpacingEntry& e)
{
    int total = 0;
    if (main->IsNote())
    {
        const auto* n = static_cast<const CRawNote*> (main);
        int m = 0;
        for (int k = 0; k < n->GetNumParts(); ++k)
        {
            const CHead* h = n->GetHead (k);
            int v = h->GetHOffset() < 0 ? 100 : 0;
            // A shown accidental replaces the 100 of a head left of the stem: an accOffset of 25
            // gives 200. The largest need in the chord is kept, since its heads share the same
            // room.
            if (h->ShowsAccidental())
                v = 4 * h->accOffset + 100;
            m = std::max (m, v);
        }
        if (m != 0)
        {
            e.lead = (int16_t) (e.lead + 25);
            total = m;
        }
    }
    // A main item at clock 0 has no earlier position in the measure, and the extra space around
    // the graces is left out.
    if (main->m_clock != 0)
        total += ns.graceSpaceAround;
    const bool slurFrom = main->IsNote() && static_cast<const CRawNote*> (main)->HasEndSlur();
    for (int g = 0; g < numGraces; ++g)
    {
        const auto* gr = static_cast<const CRawNote*> (graces[g]);
        const int scale = gr->GetScalePct() != 0 ? gr->GetScalePct() : 100;
        // The width is 125 at full size, rounded to the nearest: a scale of 60 gives (7500 + 50) /
        // 100 = 75.
        const int w = (125 * scale + 50) / 100;
        // An unbeamed up-stem grace with a flag counts its width twice, the second time for the
        // flag.
        if (! gr->HasBeam() && gr->StemIsUp() && gr->GetNoteIndex() >= 4)
            total += w;
        if (slurFrom)
            total += w / 2;
        int acc = 0;
        bool left = false;
        for (int k = 0; k < gr->GetNumParts(); ++k)
        {
            acc = std::max (acc, gr->GetAccidentalWidth (engraver, k));
            left = left || gr->GetHead (k)->GetHOffset() < 0;
        }
        const int before = total;
        total += w + acc + ns.graceSpaceAround + (g == numGraces - 1 ? ns.graceSpaceAfter : 0);
        if (left)
            total += before;
    }
    return total;
}
bool LeftAligned (const CLyric* l)
{
    // A syllable with one of these flags starts at its note instead of being centred under it, so
    // SpaceVerse asks for no room on its left.
    return l->Has (CLyric::kHasUnderline) || l->Has (CLyric::kShowVerse) || l->Has (CLyric::kTieOut);
}

// Room the syllables of one verse need around their notes, raised in the working copy: a
// syllable wider than the room between its neighbours widens the entries around it.
void SpaceVerse (const TLayoutContext& lc, int spaceUnits, TSpacingEntry* copy, int count, CLyric* const* lyrics,
                 int numLyrics, int leftGap, std::vector<TSyllableGap>* gaps)
{
    // The fixed arrays here rely on the caller passing at most kMaxLyrics syllables and
    // kWorkEntries entries; CalcSpacing caps both.
    int widths[kMaxLyrics];
    for (int i = 0; i < numLyrics; ++i)
        widths[i] = LyricSpacingWidth (lc, spaceUnits, *lyrics[i]);
    TSpacingEntry saved[kWorkEntries];
    std::memcpy (saved, copy, sizeof (TSpacingEntry) * (size_t) count);
    // There are at most two passes. The first may give up, widen the entries evenly and start
    // over; the second cannot restart, so it runs through to the last syllable and returns.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        bool restart = false;
        int prevAfter = 0, prevQ = -1;
        bool verseShown = false;
        const size_t gapsBefore = gaps != nullptr ? gaps->size() : 0;
        for (int i = 0; i < numLyrics && ! restart; ++i)
        {
            const CLyric* l = lyrics[i];
            const CLyric* next = i + 1 < numLyrics ? lyrics[i + 1] : nullptr;
            const int w = widths[i];
            const int q = EntryFor (copy, count, l->m_clock);
            TSpacingEntry& e = copy[q];
            int before, after;
            if (LeftAligned (l))
            {
                before = 0;
                after = w + 50;
                if (l->Has (CLyric::kIsDash) && next != nullptr && LeftAligned (next))
                    after = w + 150;
            }
            else
            {
                // A centred syllable has half its width on each side: a width of 120 gives 60
                // before and 110 after, or 210 after if it is marked as a dash and the next one is
                // not left-aligned.
                before = w / 2;
                // a word's end keeps a word space from the next syllable, as a hyphen keeps its room
                after = w / 2 + kWordSpace;
                if (l->Has (CLyric::kIsDash))
                    after = w / 2 + (next != nullptr && LeftAligned (next) ? 200 : 150);
            }
            // the room from the syllable before (or the barline) to this note: every entry
            // between them, not only the one next to it, as where notes without syllables
            // (a held word) or another voice's notes stand between
            int slack = q == 0 ? leftGap : copy[q - 1].width - prevAfter;
            // Adds the stretch between the two syllables' entries. With syllables on entries 0 and
            // 2, widths of 200 each, a lead of 30 on entry 1 and 110 already used by the first
            // syllable, the slack is 200 - 110 + 200 + 30 = 320.
            if (q > 0 && prevQ >= 0 && prevQ < q - 1)
                for (int k = prevQ; k < q - 1; ++k)
                    slack += copy[k].width + copy[k + 1].lead;
            if (q == 0 && ! verseShown && l->Has (CLyric::kShowVerse))
            {
                verseShown = true;
                e.lead = (int16_t) std::max<int> (e.lead, 100);
            }
            // What the syllable still lacks on its left; a negative value means room to spare, and
            // the lead then stays as it is.
            const int g = before - e.lead - slack;
            // wider entries give a later syllable room from the one before it; the first one's
            // room before its note is the lead alone, unless its note is the measure's only
            // place (an upbeat), whose room then also reaches the next measure's syllable
            if (attempt == 0 && (q != 0 || count == 1) && g > e.lead)
            {
                // The copy goes back to its state before this verse, because leads and widths
                // already raised in this pass would otherwise be counted again when the pass is
                // repeated.
                std::memcpy (copy, saved, sizeof (TSpacingEntry) * (size_t) count);
                // The same amount goes to each entry, so the note spacing keeps its proportions
                // better than with one wide gap. With g at 180 and a lead of 20, each width grows
                // by 160; the least step is 100.
                const int add = std::max (100, g - e.lead);
                for (int k = 0; k < count; ++k)
                    copy[k].width = (int16_t) std::min (32767, copy[k].width + add);
                restart = true;
                break;
            }
            e.lead = (int16_t) std::min (32767, e.lead + std::max (g, 0));
            // its room after the note reaches the next syllable's note (or the barline): what
            // it lacks is shared among the entries on the way, not given to the first alone
            const int nextQ = next != nullptr ? std::max (q + 1, EntryFor (copy, count, next->m_clock)) : count;
            // nextQ is at least q + 1 even if the next syllable falls on this same entry, so the
            // span holds one entry or more and the division by n below is defined.
            const int end = std::min (nextQ, count);
            int room = nextQ < count ? copy[nextQ].lead : 0;
            for (int k = q; k < end; ++k)
                room += copy[k].width + (k > q ? copy[k].lead : 0);
            if (const int lack = after - room; lack > 0)
            {
                const int n = end - q;
                // The remainder goes to the first entry so that nothing is lost: a lack of 100
                // over three entries adds 34, 33 and 33.
                for (int k = q; k < end; ++k)
                    copy[k].width = (int16_t) std::min (32767, copy[k].width + lack / n + (k == q ? lack % n : 0));
            }
            // The first syllable has no predecessor, and two syllables on one entry have no space
            // between entries to record.
            if (gaps != nullptr && prevQ >= 0 && q > prevQ)
                gaps->push_back ({ prevQ, q, prevAfter + before });
            prevAfter = after;
            prevQ = q;
        }
        if (! restart)
            return;
        // Gaps recorded by the abandoned pass are dropped, as the next pass records them anew.
        if (gaps != nullptr)
            gaps->resize (gapsBefore);
    }
}
} // namespace

// The caller must have filled in the clocks of the table, since they decide which entry an item
// belongs to. Widths and leads already in the table are only raised, so it must hold sensible
// values on entry. gaps may be null; otherwise the distances needed between neighbouring syllables
// are appended to it.
void CTrkBar::CalcSpacing (const TLayoutContext& lc, TSpacingEntry* table, int count, std::vector<TSyllableGap>* gaps)
{
    if (table == nullptr || count <= 0 || HoldsNoItems())
        return;
    const TRecordChain chain = ChainOf (*this);
    CBar* bar = chain.bar;
    CTrack* track = chain.track;
    const int barFull = bar != nullptr ? bar->GetTotalClocks() : 1920;
    int staves = track != nullptr ? track->GetNumStaves() : 1;
    // With an ossia the scan covers eight staves, whatever number the track reports.
    if (m_ossiaAbove > 0 || m_ossiaBelow > 0)
        staves = 8;
    if (staves < 1)
        return;
    const int work = std::min (count, kWorkEntries);
    TSpacingEntry copy[kWorkEntries];
    const int barToOther = lc.engraver->barToOther;

    for (int staff = 0; staff < staves; ++staff)
    {
        CBarItem* graces[kMaxGraces];
        int numGraces = 0;
        int graceAccidentals = 0;
        int trailing = 0;
        // Only voice 0 starts as used. Its scan of the measure marks the voice of each item it
        // meets, even on other staves, so the later voices are known by the time the loop gets to
        // them. Voice 0 must therefore come first, and voice numbers must stay below 8.
        bool voiceUsed[8] = { true };
        CBarItem* lastOfStaff = nullptr;
        TNoteSpacing spacing;
        SetDefaultNoteSpacing (spacing);
        if (m_pScore != nullptr)
            m_pScore->GetNoteSpacingTable (&spacing);
        for (int voice = 0; voice < 8; ++voice)
        {
            if (! voiceUsed[voice])
                continue;
            std::memset (copy, 0, sizeof (TSpacingEntry) * (size_t) work); // only these are read
            int16_t flagRoom[kWorkEntries]; // room a flag takes up to the very next position
            std::memset (flagRoom, 0, sizeof (int16_t) * (size_t) work);
            for (int i = 0; i < work; ++i)
            {
                copy[i].index = (int16_t) i;
                copy[i].clock = table[i].clock;
            }
            // Works as a stack with the innermost open tuplet last, so the entry below the top is
            // the one that encloses it. The duration and closing code below depends on this order.
            const CBarItem* tuplets[kMaxOpenTuplets];
            int numTuplets = 0;
            CLyric* lyrics[kMaxLyrics];
            int numLyrics = 0;
            // Verse 0 counts as used even without lyrics, because the merge into the table happens
            // inside the verse loop: a voice without syllables would otherwise leave the table's
            // widths and leads unchanged.
            bool verseUsed[CLyric::kNumVerses] = { true };
            CBarItem* prev = nullptr;
            bool measured = false;
            CScoreItem* it = nullptr;
            while (GetNextItem (it, 0))
            {
                auto* item = static_cast<CBarItem*> (it);
                voiceUsed[item->GetVoice()] = true;
                if (item->GetStaff() != staff)
                    continue;
                if (item->IsNoteOrRest())
                    lastOfStaff = item;
                if (item->GetVoice() != voice)
                    continue;
                const int q = EntryFor (copy, work, item->m_clock);
                TSpacingEntry& e = copy[q];
                const int status = it->GetStatus();
                if (item->IsNote() && item->IsGrace())
                {
                    const CHead* h0 = static_cast<const CRawNote*> (item)->GetHead (0);
                    // This count matters only for graces left at the end of the measure; a
                    // following main note or rest resets it.
                    if (h0 != nullptr && h0->Has (CHead::kShowAcc) && h0->GetAccidental() != 0)
                        ++graceAccidentals;
                    if (numGraces < kMaxGraces)
                        graces[numGraces++] = item;
                }
                else if (item->IsNoteOrRest())
                {
                    double d = AsHead (item)->GetDuration();
                    if (AsHead (item)->m_tupletTop != 0)
                    {
                        // Inside nested tuplets the duration is also scaled by the enclosing
                        // tuplet: a ratio of 3 to 2 turns 160 into about 106.67. A top value of 0
                        // is skipped, as it would divide by zero.
                        if (numTuplets >= 2)
                        {
                            const CBarItem* outer = tuplets[numTuplets - 2];
                            if (CTuplet::RatioTop (outer) != 0)
                                d = d * CTuplet::RatioBot (outer) / CTuplet::RatioTop (outer);
                        }
                        // The duration is cut to a whole number below; this keeps a result such as
                        // 159.99999 from becoming 159.
                        d += 0.0001;
                    }
                    // The closing test comes after the duration is worked out, so the note that
                    // ends a tuplet is still scaled as one of its members.
                    if (numTuplets > 0 && item->m_slot >= CTieType::EndSlotOf (tuplets[numTuplets - 1]))
                        --numTuplets;
                    e.duration = (int16_t) std::min (d, 32767.0);
                    // This runs before GraceRoom, which adds to the lead set here. prev is the
                    // voice's last main note or rest, so graces in between do not change the
                    // comparison.
                    CalcItemSpacing (lc, bar, track, item, prev, &e);
                    if (item->IsNote())
                        flagRoom[q] = (int16_t) std::max<int> (flagRoom[q], FlagRoom (lc, track, static_cast<CRawNote*> (item)));
                    measured = true;
                    if (numGraces > 0)
                    {
                        const int total = GraceRoom (*lc.engraver, item, graces, numGraces, spacing, e);
                        // After an earlier note or rest the graces stand in the room behind the
                        // previous entry. On the first entry they need lead instead, less what the
                        // barline distance already gives: a total of 250 with barToOther at 100
                        // asks for a lead of 200.
                        if (prev != nullptr && q != 0)
                            copy[q - 1].width = (int16_t) std::max<int> (copy[q - 1].width, total + 100);
                        else if (q == 0)
                            e.lead = (int16_t) std::max<int> (e.lead, total - barToOther + 50);
                    }
                    prev = item;
                    numGraces = 0;
                    graceAccidentals = 0;
                }
                else if (status == GUITARFRAME_OBJ)
                {
                    // The frame is centred, so half goes to each side: a spacing width of 300
                    // gives 200 before and after, with the lead cut to 150 on the first entry.
                    const int half = (static_cast<const CGuitarFrame*> (item)->GetSpacingWidth (lc.score) + 100) / 2;
                    e.lead = (int16_t) std::max<int> (e.lead, q != 0 ? half : half - 50);
                    e.width = (int16_t) std::max<int> (e.width, half);
                }
                else if (status == CLEF_OBJ)
                {
                    // This changes the score item itself, not just the working copy.
                    if (item->m_slot > 1023)
                        item->m_slot = 1023;
                    // A clef inside the measure takes room before its position. One at or past the
                    // measure's end sets endClefSpace on entry 0 instead: 150 if its entry lies
                    // more than 239 clocks after the one before, else 200.
                    if (item->m_clock < barFull)
                    {
                        if (q == 0)
                            e.lead = (int16_t) std::max<int> (e.lead, 150);
                        else if (lastOfStaff != nullptr)
                        {
                            copy[q - 1].width = (int16_t) std::max<int> (copy[q - 1].width, 400);
                            e.lead = (int16_t) std::max<int> (e.lead, 150);
                        }
                    }
                    else
                        copy[0].endClefSpace = (int16_t) ((q > 0 && copy[q].clock - copy[q - 1].clock > 239) ? 150 : 200);
                }
                else if (status == LYRIC_OBJ)
                {
                    auto* l = static_cast<CLyric*> (item);
                    verseUsed[l->GetVerse()] = true;
                    // Syllables are only gathered here, as fitting them needs the final note
                    // widths of the whole voice.
                    if (numLyrics < kMaxLyrics)
                        lyrics[numLyrics++] = l;
                }
                else if (it->IsData() || status == RAWNOTE_OBJ || (status == TEMPO_OBJ && item->IsHidden()))
                    continue;
                else if (status == TUPLET_OBJ)
                {
                    // one that began before this one and ends before it does holds none of its notes
                    while (numTuplets > 0 && CTuplet::EndsBefore (tuplets[numTuplets - 1], item))
                        --numTuplets;
                    if (numTuplets < kMaxOpenTuplets)
                    {
                        // of tuplets starting together the one ending later holds the others
                        int at = numTuplets++;
                        for (; at > 0 && tuplets[at - 1]->m_slot == item->m_slot && CTieType::EndSlotOf (tuplets[at - 1]) < CTieType::EndSlotOf (item); --at)
                            tuplets[at] = tuplets[at - 1];
                        tuplets[at] = item;
                    }
                }
                else
                    while (numTuplets > 0 && CTieType::EndSlotOf (tuplets[numTuplets - 1]) <= item->m_slot)
                        --numTuplets;
            }
            // A voice without a main note or rest on this staff adds no widths or leads to the
            // table; its clef space and trailing graces are still taken over below.
            if (measured)
            {
                // a long note shares its width among the positions it spans
                for (int k = 0; k < work; ++k)
                {
                    const int d = copy[k].duration;
                    if (d <= 0)
                        continue;
                    const int w = copy[k].width;
                    const int c = copy[k].clock;
                    int prevClock = c;
                    for (int j = k; j < work - 1; ++j)
                    {
                        // Each position gets the part of the width that matches its share of the
                        // duration. A note of 480 clocks and width 300 over entries at 0, 240 and
                        // 480 leaves 150 on each of the first two. These shares replace the old
                        // widths, and the last working entry is not rewritten.
                        const int next = copy[j + 1].clock;
                        copy[j].width = (int16_t) ((int64_t) w * (next - prevClock) / d);
                        prevClock = next;
                        if (next >= c + d)
                            break;
                    }
                }
                // a flag reaches the next position of any voice, however long its note; before
                // the barline the room at the measure's end counts
                for (int k = 0; k < work; ++k)
                {
                    // The flag's room is applied after the sharing above, which would otherwise
                    // cut it down together with the note's width.
                    const int need = flagRoom[k] - (k == count - 1 ? lc.engraver->endOfBarSpace : 0);
                    copy[k].width = (int16_t) std::max<int> (copy[k].width, need);
                }
                const int leftGap = bar != nullptr ? bar->m_leftGap : 0;
                // the page units of the space the system's justification scales the spacing by
                const int spaceUnits = chain.line != nullptr && chain.line->m_maxSpacing > 0 ? chain.line->m_maxSpacing
                                       : chain.staff != nullptr                              ? (int) chain.staff->GetSpacing()
                                                                                             : 100;
                for (int verse = 0; verse < CLyric::kNumVerses; ++verse)
                {
                    if (! verseUsed[verse])
                        continue;
                    CLyric* ofVerse[kMaxLyrics];
                    int n = 0;
                    for (int i = 0; i < numLyrics; ++i)
                        if (lyrics[i]->GetVerse() == verse)
                            ofVerse[n++] = lyrics[i];
                    // The verses work on the same copy one after another, so a later verse starts
                    // from the room an earlier one has already gained and adds only what it still
                    // lacks.
                    if (n > 0)
                        SpaceVerse (lc, spaceUnits, copy, work, ofVerse, n, leftGap, gaps);
                    for (int i = 0; i < work; ++i)
                    {
                        // Taking the maximum means that no voice, verse or staff can shrink the
                        // room another one has asked for.
                        table[i].width = std::max (table[i].width, copy[i].width);
                        table[i].lead = std::max (table[i].lead, copy[i].lead);
                        if (copy[i].hasNote != 0)
                            table[i].hasNote = 1;
                    }
                }
            }
            if (copy[0].endClefSpace != 0)
                table[0].endClefSpace = copy[0].endClefSpace;
            // Graces still waiting at this point have no main note or rest after them; the largest
            // number over the voices decides.
            trailing = std::max (trailing, numGraces);
        }
        if (trailing > 0)
        {
            // One trailing grace gets as much as two: 2 * 100 + 200 = 400 in both cases, and three
            // get 500. Each accidental counted adds 50. The room goes on the table's true last
            // entry, in front of the barline.
            const int need = (trailing == 1 ? (trailing + 1) * 100 + 200 : trailing * 100 + 200) + 50 * graceAccidentals;
            table[count - 1].width = (int16_t) std::max<int> (table[count - 1].width, need);
        }
    }
}

// Raises the width and lead of one entry for a main note or rest. The width comes from the item's
// own value and heads. The lead covers what sticks out to the left, less the room the previous
// item is expected to leave free, which is kept in n. entry->index must be the position in the
// table, as 0 means there is no earlier entry.
void CTrkBar::CalcItemSpacing (const TLayoutContext& lc, const CBar* bar, const CTrack* track, CBarItem* item,
                                CBarItem* prev, TSpacingEntry* entry)
{
    const CScore* score = m_pScore;
    const bool legers = track != nullptr && (track->m_staffFlags & CTrack::kDrawLegers) != 0;
    const auto* prevNote = prev != nullptr && prev->IsNote() ? static_cast<const CRawNote*> (prev) : nullptr;
    int n;
    bool ledger = false;
    // n estimates the free room in front of this item. A previous note of width 300 leaves 300 -
    // 108 = 192; an unbeamed up-stem flag or a head right of the stem takes off another 100 each.
    // On the first entry, three quarters of the barline distance is used.
    if (prev != nullptr && entry->index != 0)
    {
        const CRawHead* ph = AsHead (prev);
        n = NoteWidth (score, ph->GetNoteIndex(), ph->GetNumDots(), ph->m_tupletTop != 0);
        if (prevNote != nullptr)
        {
            if (prevNote->StemIsUp() && ! prevNote->HasBeam() && prevNote->GetNoteIndex() >= 4)
                n -= 100;
            // the first head right of the stem decides both the shift and the ledger flag
            for (int k = 0; k < prevNote->GetNumParts(); ++k)
            {
                const CHead* h = prevNote->GetHead (k);
                if (h->GetHOffset() != 1)
                    continue;
                n -= 100;
                ledger = OutsideStaff (h) && legers && ! prevNote->IsRhythmic() && ! h->IsHidden();
                break;
            }
        }
        n -= 108;
    }
    else
        n = lc.engraver->barToOther * 3 / 4;

    const CRawHead* head = AsHead (item);
    const int index = head->GetNoteIndex();
    if (item->IsRest())
    {
        const int full = bar != nullptr ? bar->GetTotalClocks() : 1920;
        int w;
        // A rest that fills the measure takes the plain width of its value, with dots and tuplets
        // ignored.
        if (head->GetDuration() >= full)
            w = NoteWidth (score, index, 0, false);
        else
        {
            w = NoteWidth (score, index, head->GetNumDots(), head->m_tupletTop != 0);
            if (index >= 4)
                w = std::max (w, 200);
        }
        entry->width = (int16_t) std::max<int> (entry->width, w);
        return;
    }
    if (! item->IsNote() || item->IsGrace())
        return;
    const auto* note = static_cast<const CRawNote*> (item);
    const int a = NoteWidth (score, index, head->GetNumDots(), head->m_tupletTop != 0) + (note->IsShiftRight() ? 100 : 0);
    int r = 0;
    for (int m = 0; m < note->GetNumMarks(); ++m)
        if (const TMark* mark = note->GetMark (m); mark != nullptr && ! mark->IsDeleted() && mark->IsArpeggio())
        {
            // Only the first arpeggio mark that is not deleted counts; an offset of -60 asks for
            // 60 more on the left.
            if (mark->hOffset <= 0)
                r = -mark->hOffset;
            break;
        }
    entry->hasNote = 1;

    int e = 0, d = 0;
    bool tieOut = false, anyLeft = false;
    for (int k = 0; k < note->GetNumParts(); ++k)
    {
        const CHead* h = note->GetHead (k);
        if (h->GetHOffset() < 0)
        {
            anyLeft = true;
            // A head left of the stem asks for its own room only when accOffset is 0: 150 for
            // index 0 or 1, otherwise 100.
            if (h->accOffset == 0)
                e = std::max (e, 100 + (index <= 1 ? 50 : 0));
        }
        else if (h->GetHOffset() > 0)
        {
            entry->hasNote = 1;
            if (index >= 5)
                d = 50;
        }
        tieOut = tieOut || h->Has (CHead::kTieOut);
    }
    for (int k = 0; k < note->GetNumParts(); ++k)
    {
        const CHead* h = note->GetHead (k);
        if (! h->ShowsAccidental() || note->IsRhythmic())
            continue;
        bool placed = false;
        // An accidental takes room only if something may be in its way. The first item of a voice
        // needs it at clock 0; after a rest, only a courtesy accidental gets room.
        if (prev == nullptr)
        {
            if (item->m_clock == 0)
            {
                e = std::max (e, note->GetAccidentalWidth (*lc.engraver, k));
                placed = true;
            }
        }
        else if (prevNote != nullptr)
        {
            // Heads at most three staff positions apart are close enough to collide: 2 after 5
            // needs room, while 2 after 6 does not.
            for (int j = 0; j < prevNote->GetNumParts() && ! placed; ++j)
                if (std::abs (prevNote->GetHead (j)->sPos - h->sPos) <= 3)
                {
                    e = std::max (e, note->GetAccidentalWidth (*lc.engraver, k));
                    placed = true;
                }
            // a head up to a stem's length (and an accidental's half height) above the previous
            // note's heads meets that note's rising stem and its flag
            if (! placed && prevNote->StemIsUp() && ! prevNote->IsRhythmic())
            {
                int top = -32767;
                for (int j = 0; j < prevNote->GetNumParts(); ++j)
                    top = std::max (top, (int) prevNote->GetHead (j)->sPos);
                // With the previous note's highest head at 0, heads from 1 to 10 fall in this
                // zone.
                if (h->sPos > top && h->sPos <= top + 10)
                {
                    e = std::max (e, note->GetAccidentalWidth (*lc.engraver, k));
                    placed = true;
                }
            }
        }
        if (! placed && h->Has (CHead::kCourtesy))
            e = std::max (e, h->GetAccidental() == 5 ? 225 : 200);
        if (prevNote != nullptr)
        {
            // ledger lines of neighbouring notes must not touch
            const bool l = OutsideStaff (h) && legers && ! prevNote->IsRhythmic() && ! h->IsHidden();
            // Width and left room together must come to at least 200 here: with a at 150, e is
            // raised to 50.
            if (ledger && l && a + e < 200)
                e = 200 - a;
            ledger = l;
        }
    }
    int c = e + r;
    int right = d + a;
    // Short notes stand close together, so an outgoing tie gets 100 more on the right and a head
    // left of the stem 100 more on the left.
    if (index >= 4)
    {
        if (tieOut)
            right += 100;
        if (anyLeft)
            c += 100;
    }
    entry->width = (int16_t) std::max (entry->width, (int16_t) right);
    if (c != 0)
    {
        // Free room beyond 50 is set against the need: with n at 192, a need of 150 shrinks by 142
        // and leaves a lead of 8. A result below zero has no effect while the entry's lead is not
        // negative, as the larger value is kept.
        if (n > 0)
            c -= std::max (0, n - 50);
        entry->lead = (int16_t) std::max (entry->lead, (int16_t) c);
    }
}
