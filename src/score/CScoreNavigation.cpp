// Positions, times, pages and note-to-note moves of the score's cursor: the services of the
// page view, the navigation commands, playback and the edit tasks.
#include "score/CScore.h"
#include "score/CDocumentHost.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "app/Helpers.h"
#include "items/CHead.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"
#include "score/TUpdateRec.h"

namespace
{
// The last index of [0, count) whose key is at or before v, for keys that rise with the index;
// 0 when none is.
template <typename TKeyOf, typename T>
int LastAtOrBefore (int count, TKeyOf keyOf, T v)
{
    // Halving needs mid rounded up: with lo 3 and hi 4, a mid rounded down would stay at 3 and the
    // loop would never end. Key 0 is never tested, so callers must check whether the result really
    // lies at or before v. A count of 0 also returns 0.
    int lo = 0, hi = count - 1;
    while (lo < hi)
    {
        const int mid = (lo + hi + 1) / 2;
        if (keyOf (mid) <= v)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Measuring (hit tests, rectangles) outside a paint uses the off-screen context; whatever the
// artist drew into before is given back afterwards.
struct TMeasureOffscreen
{
    CArtist* artist;
    // This initialiser reads artist, so artist must stay declared before it; members are
    // initialised in the order of declaration.
    juce::Graphics* saved = artist != nullptr ? artist->GetGraphics() : nullptr;
    explicit TMeasureOffscreen (CArtist* measuring) : artist (measuring)
    {
        if (artist != nullptr)
            artist->SetGraphics (GetMeasureGraphics());
    }
    // Runs on every way out of the using method, early returns included. With a null artist both
    // the constructor and this do nothing.
    ~TMeasureOffscreen()
    {
        if (artist != nullptr)
            artist->SetGraphics (saved);
    }
};

// Which head the selection takes when it moves to another note: the outer head (last with the
// stem up, first with the stem down) when the single selected note had its outer head
// selected or none; -1 when the selection was not one note.
int OuterHeadState (CScore& score)
{
    // Callers must ask before they call DeselectAll, because the answer is read from the current
    // selection. A result of 0 stands for one selected note whose first selected head is not the
    // outer one.
    CSelect* sel = score.GetSelection();
    if (sel == nullptr || sel->m_numSelected != 1)
        return -1;
    auto* note = static_cast<CRawNote*> (sel->GetFirstSelectedNote (false, nullptr));
    if (note == nullptr)
        return -1;
    const int heads = note->GetNumParts();
    int selected = -1;
    for (int i = 0; i < heads && selected < 0; ++i)
        if (note->IsPartSelected (i))
            selected = i;
    const bool up = note->StemIsUp();
    if (selected < 0)
        return 1;
    // In a chord of three heads with the stem up, head 2 gives 1 and heads 0 and 1 give 0. A note
    // with a single head gives 1 for either stem direction.
    return (selected == heads - 1 && up) || (selected == 0 && ! up) ? 1 : 0;
}

// Turns the state from OuterHeadState into a head index for another note. Rests, null items and
// the state -1 get part 0.
int HeadFor (CScoreItem* item, int outerState)
{
    if (item == nullptr || ! item->IsNote() || outerState < 0)
        return 0;
    const bool up = static_cast<CRawHead*> (item)->StemIsUp();
    // State 1 with the stem up or state 0 with the stem down picks the last head, the other two
    // pairs pick head 0. So the selection keeps to the outer or the opposite end even when the
    // stem direction changes between the notes.
    return (outerState == 1) == up ? item->GetNumParts() - 1 : 0;
}
} // namespace

// Starts from the measure's stored start time and adds one stretch per tempo, each clock lasting
// 12500 / tempo. With a starting tempo of 120 and a change to 60 at clock 480, clock 960 lies
// 50000 + 100000 after the measure's start. A bar of -1 means the cursor's measure, and a measure
// that doesn't exist gives 0.
double CScore::GetTimeAt (int bar, int clock)
{
    if (bar == -1)
        bar = m_cursor.m_bar;
    CBar* b = GetBar (bar);
    if (b == nullptr)
        return 0.0;
    // The floor of 1, here and for each tempo item, keeps the divisions below from dividing by
    // zero.
    double tempo = std::max (1, b->GetQuarterTempo());
    double time = b->m_smpteTime;
    int previous = 0;
    CScoreItem* item = nullptr;
    while (b->GetNextItem (item, TEMPO_OBJ))
    {
        const int at = item->GetClock();
        // A tempo at the asked clock itself has no duration before that clock, so it can be passed
        // over.
        if (at >= clock)
            continue;
        time += (at - previous) * 12500.0 / tempo;
        previous = at;
        tempo = std::max (1, static_cast<CTempo*> (item)->GetQuarterTempo());
    }
    return time + (clock - previous) * 12500.0 / tempo;
}

// Finds the measure by its start time, then the clock within it through GetTimeAt, and finally
// corrects results that miss a beat by one clock. Only m_bar, m_clock and m_pBar of the hit are
// written; its slot, track and item stay as they were. A score without measures leaves the hit
// untouched.
void CScore::TimeToPosition (TScoreCursor* hit, double time)
{
    const int numBars = GetNumBars();
    if (hit == nullptr || numBars == 0)
        return;
    const double t = time + m_videoAtTime;
    CBar* first = GetBar (0);
    // Times before the score are held at its beginning. This also makes index 0 a valid answer of
    // the search below, which doesn't test it.
    if (t <= first->m_smpteTime)
    {
        hit->m_bar = 0;
        hit->m_clock = 0;
        hit->m_pBar = first;
        return;
    }
    // the last measure starting at or before t: measure starts rise with the index
    const int b = LastAtOrBefore (numBars, [this] (int i) { return GetBar (i)->m_smpteTime; }, t);
    CBar* bar = GetBar (b);
    const int total = bar->GetTotalClocks();
    // the first clock whose time reaches t; times rise with the clock, so a binary search finds it
    int c0 = 0, c1 = std::max (0, total - 1);
    // Here mid rounds down because c1 moves to mid itself. When no clock reaches t, the search
    // ends on the measure's last clock, and a measure without clocks gives 0.
    while (c0 < c1)
    {
        const int mid = (c0 + c1) / 2;
        if (GetTimeAt (b, mid) >= t)
            c1 = mid;
        else
            c0 = mid + 1;
    }
    int clock = c0;
    hit->m_bar = b;
    hit->m_pBar = bar;
    // The last measure has no successor to carry into, so its clock is returned without the beat
    // correction.
    if (b == numBars - 1)
    {
        hit->m_clock = clock;
        return;
    }
    const int beat = bar->GetBeatClocks();
    if (beat > 0)
    {
        // Rounding can land one clock beside a beat. With 480 clocks to the beat, 481 goes back to
        // 480 if its time is already past t, and 959 goes on to 960.
        const int r = clock % beat;
        if (GetTimeAt (b, clock) > t && r == 1)
            --clock;
        else if (r == beat - 1)
        {
            ++clock;
            // The step forward may reach the end of the measure: in one of 1920 clocks, 1919
            // becomes clock 0 of the next.
            if (clock >= total) // b is not the last measure here
            {
                hit->m_bar = b + 1;
                hit->m_pBar = GetBar (b + 1);
                clock = 0;
            }
        }
    }
    hit->m_clock = clock;
}

void CScore::SetCursorToTime (double time)
{
    TimeToPosition (&m_cursor, time);
}

void CScore::SetCurrentClock (int bar, int clock)
{
    if (bar == -1)
        bar = m_cursor.m_bar;
    // Clock and slot are written before SetCurrent is called with the measure. If the measure
    // doesn't exist, the slot keeps its old value.
    m_cursor.m_clock = clock;
    if (CBar* b = GetBar (bar))
        m_cursor.m_slot = b->ClockToSlot (clock, false);
    SetCurrent (m_cursor.m_track, m_cursor.m_staffRow, bar, -1);
}

CTrack* CScore::FindTrackById (int uniqueId)
{
    for (int i = 0; i < GetNumTracks(); ++i)
        if (GetTrack (i)->m_uniqueId == uniqueId)
            return GetTrack (i);
    return nullptr;
}

// Pages store how many systems they hold, so the first system of a page is the sum over the pages
// before it. With 3 and 4 systems on pages 0 and 1, page 2 begins at system 7. In scroll mode page
// 0 is the only page. A result of -1 means no such page or system.
int CScore::GetFirstBarOfPage (int page)
{
    if (m_bScrollMode)
        return page == 0 ? m_scrollLine.m_firstBar : -1;
    if (page < 0 || page >= GetPageCount())
        return -1;
    int line = 0;
    for (int p = 0; p < page; ++p)
        line += GetPage (p)->m_numLines;
    CLine* l = GetLine (line);
    return l != nullptr ? l->m_firstBar : -1;
}

namespace
{
// The page of a measure by counting the measures of the systems from the first one.
int PageOfBarCounted (CScore& s, int bar)
{
    int count = 0, line = 0;
    for (int p = 0; p < s.GetPageCount(); ++p)
    {
        const CPage* page = s.GetPage (p);
        for (int i = 0; i < page->m_numLines; ++i)
        {
            CLine* l = s.GetLine (line++);
            if (l == nullptr)
                return -1;
            // The running total first exceeds the measure's index in the system that holds it.
            // With systems of 4 and 5 measures, measure 4 isn't below 4 but is below 9, so it lies
            // in the second.
            count += l->GetNumBars (true);
            if (count > bar)
                return p;
        }
    }
    return -1;
}
} // namespace

int CScore::GetPageOfBar (int bar)
{
    if (bar < 0 || bar >= GetNumBars())
        return -1;
    if (m_bScrollMode)
        return bar >= m_scrollLine.m_firstBar && bar < m_scrollLine.m_firstBar + m_scrollLine.GetNumBars (true) ? 0 : -1;
    // the system whose measures begin last at or before the bar, found by halving, when it and
    // its page hold the bar; else the count from the first system
    const int lo = LastAtOrBefore (GetLineCount(), [this] (int i) { return GetLine (i)->m_firstBar; }, bar);
    // The halving relies on m_firstBar rising from system to system. Both the system and its page
    // are therefore checked against the measure, and if either disagrees the slower count decides.
    if (const CLine* l = GetLine (lo); l != nullptr && l->m_firstBar <= bar && bar < l->m_firstBar + l->m_numBars)
        if (const CPage* p = GetPage (l->m_pageNumber); p != nullptr && p->m_topLine <= lo && lo < p->m_topLine + p->m_numLines)
            return l->m_pageNumber;
    return PageOfBarCounted (*this, bar);
}

// The measure gives the horizontal extent and the track's staff the vertical one. A measure
// without a page, or a line without that staff, repaints nothing.
void CScore::RepaintBar (int track, int bar)
{
    const int page = GetPageOfBar (bar);
    CBar* b = GetBar (bar);
    if (page < 0 || b == nullptr)
        return;
    CLine* line = m_bScrollMode ? &m_scrollLine : b->GetLine();
    CStaff* staff = line != nullptr ? line->GetStaff (track) : nullptr;
    if (staff == nullptr)
        return;
    const int s = (int) staff->GetSpaceSize (this, 0);
    TRepaintRec r;
    r.page = page;
    // Ten staff spaces are added on every side so that items reaching beyond the staff or the
    // barlines are covered. The width and height therefore grow by twenty.
    r.x = b->GetLeft() - 10 * s;
    r.y = staff->GetTopLineY (line->GetPage(), -1) - 10 * s;
    r.w = std::max (0, b->GetScreenWidth() + 20 * s);
    r.h = std::max (0, staff->GetHeight (line->GetPage(), -1) + 20 * s);
    DocumentHost().RepaintRects (&r, 1);
}

// With inChord the selection moves between the heads of the note at the cursor, otherwise to the
// adjacent note or rest, possibly in another measure. The old selection is cleared in either case,
// even when nothing is found or select is false. Returns the item reached, or null.
CScoreItem* CScore::SelectNeighbourNote (bool forwardOrUp, bool inChord, bool select, CArtist* artist)
{
    if (IsEmpty())
        return nullptr;
    TMeasureOffscreen measuring (artist);
    ValidateCurrent();
    // The cursor is worked on as a copy and written back after DeselectAll. The head state is read
    // before that call too, while the selection still exists.
    TScoreCursor saved = m_cursor;
    const int outer = OuterHeadState (*this);
    CScoreItem* result = nullptr;
    int head = -1;
    int bar = saved.m_bar;
    CTrkBar* tb = saved.m_pTrkBar;
    if (tb != nullptr && inChord)
    {
        CBarItem* note = tb->FindNoteAtSlot (saved.m_itemSV, saved.m_slot, 0, true);
        if (note != nullptr)
        {
            const int heads = note->GetNumParts();
            int i = -1;
            for (int k = 0; k < heads && i < 0; ++k)
                if (note->IsPartSelected (k))
                    i = k;
            // Without a selected head the move begins at head 0. Otherwise the stem direction
            // decides whether the index rises or falls, and both ends wrap: in a chord of three,
            // head 2 steps up to 0 and head 0 steps down to 2.
            if (i < 0)
                head = 0;
            else if (static_cast<CRawHead*> (note)->StemIsUp() != forwardOrUp)
                head = (i + 1) % heads;
            else
                head = i == 0 ? heads - 1 : i - 1;
            result = note;
        }
    }
    else if (tb != nullptr)
        result = tb->FindAdjacentNoteRest (saved.m_itemSV, saved.m_slot, &bar, forwardOrUp);
    DocumentHost().DeselectAll (*this);
    saved.m_bar = bar;
    m_cursor = saved;
    if (result != nullptr)
    {
        m_cursor.m_pItem = result;
        m_cursor.m_slot = result->GetSlot();
        m_cursor.m_clock = result->GetClock();
        // The neighbour may lie in another measure while m_pTrkBar still comes from the saved
        // cursor, so the position is set before AddItem is given that pointer.
        SetCurrent (m_cursor.m_track, m_cursor.m_staffRow, m_cursor.m_bar, -1);
        if (select && m_pSelect != nullptr)
        {
            m_pSelect->AddItem (result, head >= 0 ? head : HeadFor (result, outer), m_cursor.m_pTrkBar, artist);
            m_pSelect->RedrawRects();
        }
    }
    else
    {
        // Nothing was found, so the cursor goes to the beginning of its measure.
        m_cursor.m_slot = 0;
        m_cursor.m_clock = 0;
    }
    SetCurrent (m_cursor.m_track, m_cursor.m_staffRow, m_cursor.m_bar, -1);
    DocumentHost().ScrollPageView (m_cursor.m_track, m_cursor.m_bar, m_cursor.m_staffRow, -1);
    RepaintBar (m_cursor.m_track, m_cursor.m_bar);
    return result;
}

// Clears the selection and selects the measure's first note or rest, if there is one. For track
// and bar, -1 means the cursor's own. A measure without notes or rests leaves the cursor at slot 0
// with nothing selected.
void CScore::SelectFirstInBar (int track, int bar, CArtist* artist)
{
    if (track == -1)
        track = m_cursor.m_track;
    if (bar == -1)
        bar = m_cursor.m_bar;
    CTrkBar* tb = GetTrkBar (track, bar);
    if (tb == nullptr)
        return;
    TMeasureOffscreen measuring (artist);
    m_cursor.m_slot = 0;
    m_cursor.m_clock = 0;
    const int outer = OuterHeadState (*this);
    DocumentHost().DeselectAll (*this);
    CScoreItem* item = nullptr;
    if (tb->GetNextNoteRestAll (item) && item != nullptr)
    {
        m_cursor.m_pItem = item;
        m_cursor.m_slot = item->GetSlot();
        m_cursor.m_clock = item->GetClock();
        if (m_pSelect != nullptr)
        {
            m_pSelect->AddItem (item, HeadFor (item, outer), tb, artist);
            m_pSelect->RedrawRects();
        }
    }
    // The slot is held across SetCurrent and put back, so the cursor stays on the selected item
    // whatever that call does to it.
    const int slot = m_cursor.m_slot;
    SetCurrent (m_cursor.m_track, m_cursor.m_staffRow, tb->m_number, -1);
    m_cursor.m_slot = slot;
}

void CScore::AddToSelection (CScoreItem* item, int part, CTrkBar* trkBar, CArtist* repaintWith)
{
    if (m_pSelect != nullptr)
        m_pSelect->AddItem (item, part, trkBar, repaintWith);
}


// Runs one of two searches from the cursor's measure to the end of the score: measures whose
// clocks don't add up in any track, or notes outside the range of the cursor's track. The first
// hit moves the cursor, scrolls there and beeps. Without a hit the cursor stays. The cursor's own
// measure is included, so an error left as it is will be found again.
void CScore::FindNextError (const TLayoutContext& lc, bool rangeErrors)
{
    if (IsEmpty())
        return;
    ValidateCurrent();
    const int fromBar = m_cursor.m_bar;
    if (! rangeErrors)
    {
        for (int b = fromBar; b < GetNumBars(); ++b)
            for (int t = 0; t < GetNumTracks(); ++t)
            {
                // RedoClocks receives the addresses of both variables, so it works on copies; the
                // loop index must not change, and track is set again from t below.
                int track = t, stream = 0;
                if (GetTrkBar (t, b)->RedoClocks (lc, &track, &stream) == 0)
                    continue;
                track = t;
                m_cursor.m_slot = 512;
                SetCurrent (track, 0, b, -1);
                DocumentHost().ScrollToPosition (track, b, 0, -1);
                Beep();
                return;
            }
        return;
    }
    CTrack* track = GetTrack (m_cursor.m_track);
    const int low = track->GetRangeLow(), high = track->GetRangeHigh();
    for (int b = fromBar; b < GetNumBars(); ++b)
    {
        CTrkBar* tb = GetTrkBar (m_cursor.m_track, b);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            if (! it->IsLive() || ! (it->IsNote() || it->IsRawNote()))
                continue;
            auto* note = static_cast<CRawNote*> (it);
            for (int h = 0; h < note->m_numParts; ++h)
            {
                const CHead* head = note->GetHead (h);
                int clef = 0, key = 0;
                // A head stores a staff position, not a pitch. The clef and key in force at the
                // note's slot and on the head's own staff are needed to convert it, and both ends
                // of the range are allowed.
                tb->FindClefAndKey (note->GetSlot(), head->GetStaff(), &clef, &key, nullptr);
                const int pitch = gPitchUtil.SPosToPitch (head->sPos, clef, key);
                if (pitch >= low && pitch <= high)
                    continue;
                SetCurrent (m_cursor.m_track, m_cursor.m_staffRow, b, -1);
                // Written after SetCurrent, so the cursor ends on the note's slot whatever that
                // call sets.
                m_cursor.m_slot = note->GetSlot();
                DocumentHost().ScrollToPosition (m_cursor.m_track, b, head->GetStaff(), note->GetSlot());
                Beep();
                return;
            }
        }
    }
}

// Scrolls only; the cursor and the selection stay where they are. Indices out of range are
// ignored.
void CScore::RevealBar (int track, int bar)
{
    if (track < 0 || track >= GetNumTracks() || bar < 0 || bar >= GetNumBars())
        return;
    DocumentHost().ScrollPageView (track, bar, 0, -1);
}
