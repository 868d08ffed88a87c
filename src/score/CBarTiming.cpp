/*
 * Works out how many clocks a measure's notes fill and edits the jumpers, endings and repeats
 * stored among its items. CalcActualClocks walks every track and stores m_actualClocks, which
 * GetPickupOffset reads, so it has to run first. The jumper methods search the measure's own item
 * list by kind number, and those that add or delete keep the right barline and the links in step
 * with it. The time-code formatter at the end uses no measure state.
 */
#include "items/CTempo.h"
#include "score/CBar.h"
#include <vector>
#include <cstring>
#include <algorithm>
#include "score/CItemBuffer.h"
#include "score/ConstructItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "items/CJumper.h"
#include "items/CRawHead.h"
#include "items/CTuplet.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

namespace
{
int JumperKind (const CScoreItem* j) { return static_cast<const CJumper*> (j)->m_kind; }
int JumperSpan (const CScoreItem* j) { return static_cast<const CJumper*> (j)->m_targetBar; }

int TupletEndSlot (const CScoreItem* t) { return CTieType::EndSlotOf (static_cast<const CBarItem*> (t)); }

// Open tuplets of one voice, innermost last.
struct TTupletStack
{
    const CScoreItem* items[4];
    int count = 0;
};
} // namespace

// A track's length runs from its first counted note to the latest end, and the longest track wins.
// A normal measure is never shorter than its meter, but a pickup may be: with barClocks 1920 and
// one note of 480 at clock 1440, the result is 1920 - 1440 = 480.
int16_t CBar::CalcActualClocks()
{
    const int barClocks = m_meter.barClocks;
    int maxLen = 0;
    // a pickup none of whose tracks holds a note lasts as long as its rests, or one beat
    int restLen = 0;
    const int tracks = GetNumTracks();
    for (int t = 0; t < tracks; ++t)
    {
        CTrkBar* tb = GetTrkBar (t);
        if (tb == nullptr)
            continue;
        // One stack per voice, so GetVoice must give 0 to 7. Declared inside the loop so that no
        // tuplet carries over to the next track.
        TTupletStack stacks[8];
        int minStart = barClocks;
        int endMax = 0;
        // In a pickup, rests before a track's first note do not count towards its length and are
        // kept apart in restStart and restEnd; later rests count like notes.
        bool skip = (m_flags & kPickup) != 0;
        int restStart = barClocks, restEnd = 0;
        CScoreItem* it = nullptr;
        while (tb->GetNextItem (it, 0))
        {
            auto* bi = static_cast<CBarItem*> (it);
            TTupletStack& st = stacks[bi->GetVoice()];
            const int status = it->GetStatus();
            if (status == NOTE_OBJ)
                skip = false;
            if (status == REST_OBJ && skip)
            {
                if (! bi->IsGrace())
                {
                    restStart = std::min<int> (restStart, bi->m_clock);
                    restEnd = std::max (restEnd, (int) (bi->m_clock + AsHead (bi)->GetDuration()));
                }
                continue;
            }
            if (status == NOTE_OBJ || status == REST_OBJ)
            {
                if (bi->IsGrace())
                    continue;
                double d = AsHead (bi)->GetDuration();
                if (AsHead (bi)->m_tupletTop != 0)
                {
                    // Only the enclosing tuplet's ratio is applied here: for 3 in the time of 2, a
                    // duration of 240 becomes 240 * 2 / 3 = 160.
                    if (st.count >= 2)
                    {
                        const auto* outer = static_cast<const CBarItem*> (st.items[st.count - 2]);
                        const int top = CTuplet::RatioTop (outer);
                        if (top != 0)
                            d = d * CTuplet::RatioBot (outer) / top;
                    }
                    // The end is cut to a whole clock below, so a product landing a hair under 160
                    // would otherwise lose one.
                    d += 0.0001;
                }
                // Popped only after the duration is scaled, because the note at the end slot still
                // belongs to the tuplet.
                if (st.count > 0 && bi->m_slot >= TupletEndSlot (st.items[st.count - 1]))
                    --st.count;
                minStart = std::min<int> (minStart, bi->m_clock);
                endMax = std::max (endMax, (int) (bi->m_clock + d));
            }
            else if (it->IsData() || status == RAWNOTE_OBJ || (status == TEMPO_OBJ && bi->IsHidden()))
                continue;
            else if (status == TUPLET_OBJ)
            {
                // one that began before this one and ends before it does holds none of its notes
                while (st.count > 0 && CTuplet::EndsBefore (static_cast<const CBarItem*> (st.items[st.count - 1]), bi))
                    --st.count;
                if (st.count < 4)
                {
                    // of tuplets starting together the one ending later holds the others
                    int at = st.count++;
                    // If one ending at slot 300 is stored and another from the same slot ends at
                    // 700, the first moves up and the longer one goes below it, which keeps the
                    // innermost last.
                    for (; at > 0 && static_cast<const CBarItem*> (st.items[at - 1])->m_slot == bi->m_slot && TupletEndSlot (st.items[at - 1]) < TupletEndSlot (it); --at)
                        st.items[at] = st.items[at - 1];
                    st.items[at] = it;
                }
            }
            else
                while (st.count > 0 && TupletEndSlot (st.items[st.count - 1]) <= bi->m_slot)
                    --st.count;
        }
        // Zero means no counted note was found; minStart then still holds its initial value and
        // says nothing about the track.
        if (endMax != 0)
            maxLen = std::max (maxLen, endMax - minStart);
        if (restEnd != 0)
            restLen = std::max (restLen, restEnd - restStart);
    }
    // Notes decide first, then rests capped at the meter, then one beat, with a floor of 1 in case
    // the beat is zero.
    if ((m_flags & kPickup) != 0)
        m_actualClocks = (int16_t) (maxLen != 0 ? maxLen : restLen != 0 ? std::min (restLen, barClocks) : std::max<int> (1, m_meter.beatClocks));
    else
        m_actualClocks = (int16_t) std::max (maxLen, barClocks);
    return m_actualClocks;
}

// Clocks a short pickup lacks against its meter, such as 1920 - 480 = 1440; a full one gives 0.
int CBar::GetPickupOffset() const
{
    if ((m_flags & kPickup) != 0 && m_actualClocks < m_meter.barClocks)
        return m_meter.barClocks - m_actualClocks;
    return 0;
}

int CBar::GetQuarterTempo() const
{
    return CalcQuarterTempo (m_tempo, m_tempoNoteHead, m_tempoNoteDot != 0);
}

void CBar::RepairBeams (const TLayoutContext& lc, int flags)
{
    if (m_pScore == nullptr)
        return;
    std::vector<CTrkBar*> row;
    m_pScore->GetTrkBarRow (m_number, row);
    for (CTrkBar* tb : row)
        if (tb != nullptr)
            tb->RepairBeams (lc, flags);
}

// ---- jumpers

int CBar::CountJumpers() const
{
    int n = 0;
    CScoreItem* it = nullptr;
    while (GetNextItem (it, 0))
        if (it->IsJumper())
            ++n;
    return n;
}

// The index counts jumpers only, from 0, since other items never reach the decrement; a negative
// or too large index gives null.
CScoreItem* CBar::GetJumper (int index) const
{
    CScoreItem* it = nullptr;
    while (GetNextItem (it, 0))
        if (it->IsJumper() && index-- == 0)
            return it;
    return nullptr;
}

CScoreItem* CBar::GetEnding() const
{
    CScoreItem* it = nullptr;
    while (GetNextItem (it, 0))
        if (it->IsEnding())
            return it;
    return nullptr;
}

CScoreItem* CBar::GetRepeatJumper() const
{
    CScoreItem* it = nullptr;
    while (GetNextItem (it, 0))
        if (it->IsJumper() && JumperKind (it) == 8)
            return it;
    return nullptr;
}

bool CBar::HasCoda() const
{
    CScoreItem* it = nullptr;
    while (GetNextItem (it, 0))
        if (it->IsJumper() && JumperKind (it) == 1)
            return true;
    return false;
}

// Both bounds are inclusive and either pointer may be null. At measure 4 with a span of 3 the
// range is 4 to 6 and the result is 2, one less than the measures covered.
int CBar::GetEndingRange (int* first, int* last) const
{
    const int f = m_number;
    const int l = m_pEnding != nullptr ? f + JumperSpan (m_pEnding) - 1 : f;
    if (first != nullptr)
        *first = f;
    if (last != nullptr)
        *last = l;
    return l - f;
}

// Kinds 9 and 10 span measures, so deleting one also removes the kind 8 jumper in the last measure
// covered. That nested call returns here with kind 8 and takes the other branch, so it goes no
// deeper.
void CBar::DeleteJumper (CScoreItem* j)
{
    if (j == nullptr || m_pItems == nullptr)
        return;
    const int kind = JumperKind (j);
    if (kind == 9 || kind == 10)
    {
        // Read before the item leaves the list. A span of 2 at measure 4 gives end 6 and GetBar
        // (5); a span of 1 leads back to this measure, whose items are relinked before that
        // search.
        const int span = JumperSpan (j);
        m_pItems->RemoveItem (j);
        LinkItems();
        const int end = m_number + span;
        if (end > 0 && m_pScore != nullptr && end <= m_pScore->GetNumBars())
            if (CBar* b = m_pScore->GetBar (end - 1))
                b->DeleteJumperOfType (8);
    }
    else
    {
        if (kind == 8)
            SetRightType (0);
        m_pItems->RemoveItem (j);
    }
    LinkItems();
}

void CBar::DeleteBarNumberItem()
{
    CScoreItem* it = nullptr;
    if (m_pItems == nullptr || ! GetNextItem (it, BARNUMBER_OBJ))
        return;
    m_pItems->RemoveItem (it);
    LinkItems();
}

// The barline changes only with a jumper found: a measure without one keeps its barline.
void CBar::DeleteJumperOfType (int kind)
{
    CScoreItem* it = nullptr;
    while (GetNextItem (it, 0))
        if (it->IsJumper() && JumperKind (it) == kind)
        {
            SetRightType (0);
            DeleteJumper (it);
            if (m_pScore != nullptr)
                m_pScore->LinkJumpers();
            return;
        }
}

bool CBar::AddEndRepeat (const TLayoutContext& lc)
{
    CBar* target = this;
    // A multi-bar measure gets the repeat on its last measure: an amount of 4 at measure 10 picks
    // GetBar (13).
    if (m_multiBarAmount > 0 && m_pScore != nullptr)
        if (CBar* b = m_pScore->GetBar (m_number + m_multiBarAmount - 1))
            target = b;
    // the old repeat is kept aside so that a failed add leaves the measure as it was
    std::vector<uint8_t> old;
    const int oldRight = target->GetRightType();
    for (CScoreItem* it = nullptr; target->GetNextItem (it, 0);)
        if (it->IsJumper() && JumperKind (it) == 8)
        {
            old.assign (it->Bytes(), it->Bytes() + it->GetLength());
            break;
        }
    target->DeleteJumperOfType (8);
    CJumper repeat;
    repeat.IBarItem (0, 0, 0);
    repeat.InitJumper (CJumper::kRepeat, lc);
    if (target->AddItem (&repeat) == nullptr)
    {
        // The barline is put back only along with its repeat; without an old repeat the deletion
        // never changed it.
        if (! old.empty() && target->AddItem (ConstructItem (JUMPER_OBJ, old.data())) != nullptr)
        {
            target->SortItems();
            target->SetRightType (oldRight);
            if (m_pScore != nullptr)
                m_pScore->LinkJumpers();
        }
        return false;
    }
    target->SortItems();
    target->SetRightType (3);
    if (m_pScore != nullptr)
        m_pScore->LinkJumpers();
    return true;
}

namespace
{
juce::String TwoDigits (int v) { return juce::String (v / 10) + juce::String (v % 10); }
} // namespace

// Splits the summed milliseconds by division and remainder: 3723500 ms at 25 frames a second gives
// 01:02:03:12, the 12.5 frames being cut to 12. Kinds outside 0 to 3 count 30 frames.
juce::String SmpteTimeString (int frameRateKind, int64_t offsetMs, int64_t timeMs)
{
    const int64_t t = offsetMs + timeMs;
    const int64_t hours = t / 3600000, r = t % 3600000;
    const int64_t minutes = r / 60000, sec = r % 60000;
    const int64_t seconds = sec / 1000, ms = sec % 1000;
    static const float kRates[] = { 23.976f, 24.0f, 25.0f, 29.97f };
    const float rate = frameRateKind >= 0 && frameRateKind < 4 ? kRates[frameRateKind] : 30.0f;
    int frames = (int) ((float) ms * rate / 1000.0f);
    // drop-frame time code has no frames 00 and 01 at the start of a minute that is not a tenth:
    // that second's 28 labels 02-29 share it
    if (frameRateKind == 3 && seconds == 0 && minutes % 10 != 0)
        frames = 2 + (int) (ms * 28 / 1000);
    return TwoDigits ((int) hours) + ":" + TwoDigits ((int) minutes) + ":" + TwoDigits ((int) seconds) + ":" + TwoDigits (frames);
}
