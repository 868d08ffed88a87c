/*
 * Lays out a blank score from its track and measure counts, gives it an opening key, meter, tempo
 * and titles, and joins another score onto an existing one. SetupNewScore fills the page, measure,
 * track and line arrays. ApplyNewScoreInfo works on a score that already has measures and hands
 * its choices to the SetStart methods, which edit measure 0 or spread out from it. AppendScore
 * empties the measures behind the cursor with ClearFrom, then copies the source into them.
 * Rehearsal marks and beat charts are handled by separate walks over the same measures.
 */
#include "items/CText.h"
#include "score/CScore.h"
#include "app/TError.h"
#include "items/CTempo.h"
#include "score/TTitleItem.h"
#include "score/TNewScoreInfo.h"
#include <cstring>
#include <algorithm>
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CDocumentHost.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

// Sizes are worked out first, then the arrays are filled from them. B is measures per line, S the
// number of lines, P lines per page and G pages. With 10 measures, B = 4, 3 tracks and L = 2, S is
// 3, P is 2 and G is 2.
bool CScore::SetupNewScore (const TLayoutContext& lc, int tracks, int bars, bool bFormat)
{
    tracks = std::clamp (tracks, 1, kMaxTracks);
    bars = std::max (bars, 0);
    m_numTracks = tracks;
    m_numBars = bars;
    const int B = std::max<int> (1, m_engraver.barsPerLine);
    const int L = m_engraver.linesPerPage;
    int S = std::max (1, bars / B);
    // Rounds up for a partly filled last line. With fewer measures than B, the single line from
    // the max above already holds them.
    if (B < bars && bars % B != 0)
        ++S;
    // More tracks make taller lines, so fewer fit: 3 tracks allow 3 lines, and anything above 10
    // still gets one. The engraver setting can only lower this.
    int P = std::max (1, 10 / tracks);
    P = std::max (1, std::min (P, L));
    int G = std::max (1, S / P);
    if (P < S && S % P != 0)
        ++G;

    m_pPages->Resize (G);
    for (int i = 0; i < G; ++i)
    {
        const int first = i * P;
        (*m_pPages)[i].Init (this, i, first, first + P >= S ? S - first : P);
    }
    for (auto& b : *m_pBars)
        b.FreeData();
    m_pBars->Resize (bars);
    m_flaggedBars.AddAll();
    for (int i = 0; i < bars; ++i)
        (*m_pBars)[i].Init (this, i, 4);
    m_pTracks->Resize (tracks);
    for (int i = 0; i < tracks; ++i)
    {
        CTrack& t = (*m_pTracks)[i];
        t.Init (this, i);
        t.SetNumBars (bars);
        t.m_pScore = this;
        for (int j = 0; j < bars; ++j)
            t.m_trkBars[j].Init (this, i, j);
        t.m_uniqueId = i;
    }
    // Tracks took the ids 0 to tracks - 1, so the counter must be at least tracks. The max keeps
    // it from dropping back to ids handed out earlier.
    m_nextUniqueId = std::max (m_nextUniqueId, tracks);
    for (auto& l : *m_pLines)
        l.FreeData();
    m_pLines->Resize (S);
    CCourtesyWidthCache::Forget();
    const int width = GetPageWidth (true) - m_marginLeft - m_marginRight;
    for (int i = 0; i < S; ++i)
    {
        CLine& l = (*m_pLines)[i];
        // i / P must agree with the first-line numbers given to the pages above.
        l.Init (this, i, i / P, tracks);
        l.SetXAndWidth (0, width);
        l.SetVOffset (i == 0 ? 1800 : m_engraver.systemSpace);
        // The last line gets the remainder: 10 measures with B = 4 give 4, 4 and 2. A score
        // without measures has one line of 0.
        l.m_numBars = i == S - 1 ? bars - i * B : B;
        l.m_numPhysicalBars = l.m_numBars;
    }
    m_scrollLine.FreeData();
    m_scrollLine.Init (this, 0, 0, tracks);
    m_scrollPage.Init (this, 0, 0, 1);
    // The arrays were resized above, so the cursor's pointers are fetched again from their first
    // entries.
    m_cursor.m_pBar = GetBar (0);
    m_cursor.m_pLine = m_pLines->Get (0);
    m_cursor.m_pTrack = GetTrack (0);
    m_cursor.m_pPage = m_pPages->Get (0);
    Relayout (lc);
    Renumber (false);
    if (bFormat)
    {
        FormatSystems (lc, false, false, 0, nullptr);
        Recalc (lc);
    }
    m_name = juce::translate ("untitled");
    return true;
}

// One counter runs through the whole score and gives each mark a zero-based index. A start of -1
// leaves the mark out without using up a number, 0 continues the count, and a positive start
// restarts it: 5 stores index 4, and the next continuing mark gets 5.
void CScore::RenumberRehearsalMarks (CScoreTask* task)
{
    int c = 0;
    for (auto& bar : *m_pBars)
    {
        CScoreItem* it = nullptr;
        while (bar.GetNextItem (it, 0))
        {
            if (! it->IsRehearsal())
                continue;
            auto* text = static_cast<CText*> (it);
            const int start = text->m_sequenceStart;
            if (start == -1)
                continue;
            // the task saves the measure-level buffers as a whole before text edits
            (void) task;
            if (start > 0)
                c = start - 1;
            text->m_sequenceIndex = (int16_t) c++;
        }
    }
}

void CScore::ToggleBeatChart (bool all)
{
    constexpr uint16_t kBeatChartBit = 0x10;
    CBar* current = GetBar (m_cursor.m_bar);
    if (current == nullptr)
        return;
    // The cursor's measure alone decides the new state, so with all set, mixed measures end up
    // alike instead of each being flipped.
    const bool on = (current->m_flags & kBeatChartBit) == 0;
    for (int b = all ? 0 : m_cursor.m_bar; b <= (all ? GetNumBars() - 1 : m_cursor.m_bar); ++b)
        if (CBar* bar = GetBar (b))
        {
            bar->m_flags = (uint16_t) (on ? (bar->m_flags | kBeatChartBit) : (bar->m_flags & ~kBeatChartBit));
            // Switching on records the cursor's track in each measure touched. Switching off does
            // so only in the cursor's measure; the others keep their earlier value.
            if (on || b == m_cursor.m_bar)
                bar->m_bcStaff = (uint8_t) m_cursor.m_track;
        }
}

// ---- opening choices of the new-score wizard

void CScore::SetStartKey (const TLayoutContext& lc, int key, bool flag)
{
    for (int t = 0; t < GetNumTracks(); ++t)
    {
        CTrkBar* tb = GetTrkBar (t, 0);
        if (tb == nullptr)
            continue;
        // The walk steps on from the item it has just deleted, so packing has to wait until the
        // loop is over.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, KEYSIG_OBJ);)
            static_cast<CBarItem*> (it)->Delete (lc, tb);
        tb->PackItems();
        tb->AddKeySig (lc, 0, GetNumBars() - 1, key, flag, 0, false, 0, false, false, 0);
    }
    Recalc (lc);
}

// Measure 0's meter is copied, set to the new type and assigned to measure 0 or to all of them.
// The pickup flag concerns measure 0 only, and is cleared when pickup is false.
void CScore::SetStartMeter (const TLayoutContext& lc, int meterType, bool all, bool pickup)
{
    CBar* first = GetBar (0);
    if (first == nullptr)
        return;
    first->m_flags = (uint16_t) (pickup ? (first->m_flags | CBar::kPickup) : (first->m_flags & ~CBar::kPickup));
    TMeter meter = first->m_meter;
    meter.Init (meterType, false);
    meter.Recalc();
    for (int b = 0; b < (all ? GetNumBars() : 1); ++b)
    {
        CBar* bar = GetBar (b);
        bar->m_meter = meter;
        // Clocks and beat chart are rebuilt from the meter, so both calls come after the
        // assignment.
        bar->CalcActualClocks();
        bar->BuildBeatChart (lc, true);
    }
}

void CScore::SetStartTempo (const CTempo& tempo)
{
    CBar* first = GetBar (0);
    if (first == nullptr)
        return;
    // A live tempo at slot 0 is overwritten in place, which needs equal lengths so that the copy
    // stays within the old item's bytes. Without such a match the tempo is added as a new item.
    for (CScoreItem* it = nullptr; first->GetNextItem (it, TEMPO_OBJ);)
        if (it->IsLive() && static_cast<CBarItem*> (it)->m_slot == 0 && it->GetLength() == tempo.GetLength())
        {
            std::memcpy ((void*) it, (const void*) &tempo, (size_t) tempo.GetLength());
            return;
        }
    first->AddItem (&tempo);
}

bool CScore::ApplyNewScoreInfo (const TNewScoreInfo& info, const TLayoutContext& given)
{
    if (IsEmpty())
        return true;
    CBar* first = GetBar (0);
    for (CScoreItem* it = nullptr; first->GetNextItem (it, 0);)
        if (it->IsTempo() || it->IsKeySig())
            static_cast<CBarItem*> (it)->Delete (nullptr);
    // strnlen stops at the array's size, so a text that fills its array without a terminator is
    // still read correctly.
    auto field = [] (const char* text, size_t size) { return juce::String::fromUTF8 (text, (int) strnlen (text, size)); };
    const juce::String texts[4] = { field (info.m_title, sizeof info.m_title),
                                    field (info.m_instructions, sizeof info.m_instructions),
                                    field (info.m_composer, sizeof info.m_composer),
                                    field (info.m_copyright, sizeof info.m_copyright) };
    for (int kind = 0; kind < 4; ++kind)
    {
        TTitleItem t;
        GetTitleItem (kind, &t);
        TTitleItem::SetLines (t, 0, texts[kind].upToFirstOccurrenceOf ("\n", false, false));
        SetTitleItem (kind, t);
    }
    if (info.m_fontSet != 0)
        SetFontType (info.m_fontSet, given.artist);
    // made after the font set: the meters are measured in the new music font
    const TLayoutContext lc = LayoutContextOf (this, given);
    CTempo tempo (info.m_tempo, info.m_tempoNote + 1, info.m_bDotted);
    tempo.TakeFontsOf (*this);
    tempo.Set (CTempo::kShowMetro, info.m_bShowMetro);
    SetStartTempo (tempo);
    SetStartMeter (lc, info.m_meterPreset, true, info.m_bPickup);
    const int k = info.m_keyChoice;
    // Choice 0 adds no key signature, 1 to 7 pass unchanged, 8 becomes key 0, and higher ones drop
    // by one, so 9 gives 8.
    if (k != 0)
        SetStartKey (lc, k == 8 ? 0 : k > 8 ? k - 1 : k, info.m_bNoKey);
    Recalc (lc);
    Renumber (false);
    // the first page makes the room its new titles and tempo mark take
    if (CPage* page = GetPage (0))
    {
        page->MeasureTitles (lc);
        MakeVerticalRoom (lc, { 0 });
    }
    return true;
}

// ---- Append Score

void CScore::ClearFrom (int firstTrack, int firstBar)
{
    // Measure-level items go whatever firstTrack is, except beat charts, while track contents go
    // only from firstTrack down. The measures themselves stay, and negative arguments count as 0.
    for (int b = std::max (0, firstBar); b < GetNumBars(); ++b)
    {
        CBar* bar = GetBar (b);
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
            if (! it->IsBeatChart())
                static_cast<CBarItem*> (it)->Delete (nullptr);
        for (int t = std::max (0, firstTrack); t < GetNumTracks(); ++t)
        {
            CTrkBar* tb = GetTrkBar (t, b);
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                static_cast<CBarItem*> (it)->Delete (nullptr); // the whole bar goes: no partner lets go
            tb->PackItems();
        }
    }
}

void CScore::AppendScore (const TLayoutContext& lc, int index, int firstTrack, int cursorBar)
{
    CScore* source = DocumentHost().GetScore (index);
    if (source == nullptr || source == this || source->IsEmpty())
        return;
    DocumentHost().BeginScoreEdit (*this, "CScoreTask", "Append Score",
                                   CDocumentHost::kSaveAll | CDocumentHost::kSaveBarArray | CDocumentHost::kUpdateAll);

    // measures are copied in concert pitch
    auto showTransposed = [&lc] (CScore& score, bool on) {
        // The flag is set before the context is made, since the context is taken from the score.
        score.m_bTransposed = on;
        const TLayoutContext scoreLc = LayoutContextOf (&score, lc);
        for (int t = 0; t < score.GetNumTracks(); ++t)
            score.SetTrackTransposed (scoreLc, t, on);
        score.Recalc (scoreLc);
    };
    const bool sourceTransposed = source->m_bTransposed, targetTransposed = m_bTransposed;
    if (sourceTransposed)
        showTransposed (*source, false);
    if (targetTransposed)
        showTransposed (*this, false);

    int start = 0, first = 0;
    if (! IsEmpty())
    {
        // Copying starts behind the cursor's measure: with the cursor at 7 of 12, measures 8 to 11
        // are emptied and filled first. Old measures beyond the source's length remain, emptied.
        start = std::clamp (cursorBar, 0, GetNumBars() - 1) + 1;
        first = std::clamp (firstTrack, 0, GetNumTracks() - 1);
        ClearFrom (first, start);
    }
    else
        for (int t = GetNumTracks(); t < source->GetNumTracks(); ++t)
            if (InsertTrack (lc, t, false, source->GetTrack (t)->m_trackType) < 0)
                break;
    int copied = 0;
    for (int i = 0; i < source->GetNumBars(); ++i)
    {
        const int t = start + i;
        while (GetNumBars() <= t)
            if (AppendBar (lc) == nullptr)
                ThrowMemError();
        source->GetBar (i)->CopyTo (GetBar (t));
        // Source tracks that would fall below the last target track are left out: with first = 2
        // and 4 target tracks, only two are copied. copied remembers how many rows need their
        // articulations applied.
        for (int j = 0; j < source->GetNumTracks() && first + j < GetNumTracks(); ++j)
        {
            source->GetTrkBar (j, i)->CopyInto (GetTrkBar (first + j, t));
            copied = std::max (copied, j + 1);
        }
    }
    if (sourceTransposed)
        showTransposed (*source, true);
    if (targetTransposed)
        showTransposed (*this, true);
    for (int j = 0; j < copied; ++j)
        ApplyTrackArticulations (first + j, false, nullptr);
    Renumber (false);
    BuildTempoMap();
    Recalc (lc);
    FormatSystems (lc, true, false, 0, nullptr);
    // start can lie one past the last measure if nothing was appended, hence the min.
    SetCurrent (first, 0, std::min (start, GetNumBars() - 1), -1);
    DocumentHost().Repaint (*this, false);
}

// Searches from the beginning up to but not including bar, so it returns the score's earliest live
// mark, not the one nearest to bar. The result is null if there is none, as with bar = 0.
CText* CScore::FindFirstRehearsalMark (int bar)
{
    for (int b = 0; b < std::min (bar, GetNumBars()); ++b)
        for (CScoreItem* it = nullptr; GetBar (b)->GetNextItem (it, 0);)
            if (it->IsLive() && it->IsRehearsal())
                return static_cast<CText*> (it);
    return nullptr;
}
