/*
 * Gives the notes in the pasted range of a tablature track their strings and frets. FitTablature
 * first derives a lowest fret from the pitch span of the measures, then walks them in order, one
 * note at a time: it tests which heads find a string, gathers the ties, glissandos and slides on
 * them, and only then moves the heads. The string handed out last carries over from head to head
 * and note to note, so the result depends on the order of the walk. The range members of the task
 * must be set before the call.
 */
#include "tasks/CPasteTask.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/CFlipTask.h"
#include "tasks/TabStringChoice.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// The strings of a tablature track as the fitting sees them.
struct TStrings
{
    // Only the first count entries of sPos and tuning are valid; the arrays hold at most 8
    // strings.
    int count = 0;
    int8_t sPos[8] {};
    int tuning[8] {};
    int capo = 0;
    int position = 0; // the lowest fret the pasted passage is fitted to

    // Gives -1 when no string lies at that position, which Choose takes as nothing remembered.
    int StringOfSPos (int pos) const
    {
        for (int s = 0; s < count; ++s)
            if (sPos[s] == pos)
                return s;
        return -1;
    }

    // The string for a head of `pitch`, -1 when none is free and in range; a remembered
    // string (-1 none) keeps a lower fret from a string farther from it.
    int Choose (int pitch, const bool used[8], int remembered) const
    {
        // The remembered string is an index here, but the chooser wants its staff position.
        return ChooseTabString (pitch, count, tuning, sPos, used, capo, position,
                                remembered >= 0 ? sPos[remembered] : kNoTabRef);
    }
};

// The heads of a note in the order strings are handed out: reversed when the stem is up.
std::vector<int> HeadOrder (const CRawNote* note)
{
    // Three heads give 0, 1, 2 with the stem down and 2, 1, 0 with it up. The order matters
    // because an earlier head can take the string a later one would have got.
    std::vector<int> order;
    for (int p = 0; p < note->GetNumParts(); ++p)
        order.push_back (p);
    if (note->StemIsUp())
        std::reverse (order.begin(), order.end());
    return order;
}
} // namespace

void CPasteTask::FitTablature (CTrack* track)
{
    // A zero first tuning counts as not set up, so the defaults must go in before the tunings are
    // copied below.
    if (track->GetTuning (0) == 0)
        track->SetDefaultTunings();
    TStrings strings;
    strings.count = track->GetStringSPositions (strings.sPos);
    if (strings.count == 0)
        return;
    for (int s = 0; s < strings.count; ++s)
        strings.tuning[s] = track->GetTuning (s);
    strings.capo = track->m_capo;

    // The end of the range may lie past the score, so the walk stops at the last real measure.
    const int lastBar = std::min (m_endBar, m_pScore->GetNumBars() - 1);
    // Both limits are inclusive, and both apply when the range begins and ends in the same
    // measure.
    auto inRange = [this] (int bar, const CScoreItem* note) {
        if (bar == m_firstBar && note->GetClock() < m_firstClock)
            return false;
        return ! (bar == m_endBar && note->GetClock() > m_endClock);
    };

    int lowest = 127, highest = 0;
    for (int b = m_firstBar; b <= lastBar; ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (track->m_number, b);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
            for (int p = 0; p < it->GetNumParts(); ++p)
            {
                const int pitch = static_cast<CRawNote*> (it)->GetHead (p)->pitch;
                lowest = std::min (lowest, pitch);
                highest = std::max (highest, pitch);
            }
    }
    // The smaller of two frets: the lowest pitch on the last string, and the highest pitch on
    // string 0 less four. With tunings 64 and 40 at the ends and pitches 45 to 72 that is min (5,
    // 4) = 4. The clamp also gives 0 when there are no notes.
    strings.position = std::max (0, std::min (lowest - strings.tuning[strings.count - 1],
                                              highest - 4 - strings.tuning[0]));

    int remembered = -1;
    bool first = true;
    for (int b = m_firstBar; b <= lastBar; ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (track->m_number, b);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
        {
            if (! inRange (b, it))
            {
                // Stopping here relies on the notes coming in clock order; a note before the start
                // is merely skipped.
                if (b == m_endBar && it->GetClock() > m_endClock)
                    break;
                continue;
            }
            auto* note = static_cast<CRawNote*> (it);
            if (first)
            {
                // Only the first note in range looks back, to join on to the string of the note
                // before it. Later notes use the string left by the loop itself.
                first = false;
                int prevBar = b;
                if (CBarItem* prev = tb->FindPrevNote (note->GetItemSV(), note->GetSlot(), &prevBar))
                {
                    auto* pn = static_cast<CRawNote*> (prev);
                    if (pn->GetNumParts() > 0)
                        remembered = strings.StringOfSPos (pn->GetHead (0)->sPos);
                }
            }
            const int shift = tb->GetOttavaShift (note);
            const std::vector<int> order = HeadOrder (note);

            // first check: which heads find a string at all
            bool used[8] {};
            std::vector<bool> fits ((size_t) note->GetNumParts(), false);
            for (int p : order)
            {
                const int s = strings.Choose (note->GetHead (p)->pitch + shift, used, remembered);
                if (s >= 0)
                {
                    used[s] = true;
                    fits[(size_t) p] = true;
                    continue;
                }
                // The head gets no string and stays out of the second pass, so the other heads are
                // still fitted. The box appears once for each such head.
                CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, "Problem",
                                        "There is a note in measure " + juce::String (b + 1) + "\n"
                                            + "that is not in the string range specified!",
                                        "OK");
            }

            // partners whose other end is gone lose their flags; the others follow their heads
            // item, true when it ends at the head
            std::vector<std::vector<std::pair<CBarItem*, bool>>> partners ((size_t) note->GetNumParts());
            for (int p = 0; p < note->GetNumParts(); ++p)
            {
                CHead* h = note->GetHead (p);
                // A flag without a partner is cleared; a found partner is kept until the head's
                // new position is known.
                auto keep = [&] (uint32_t flag, CBarItem* partner, bool atEnd) {
                    if (! h->Has (flag))
                        return;
                    if (partner == nullptr)
                        h->Set (flag, false);
                    else
                        partners[(size_t) p].push_back ({ partner, atEnd });
                };
                keep (CHead::kTieOut, tb->FindTieFrom (note, p, true), false);
                keep (CHead::kGlissOut, tb->FindGlissandoFrom (note, p), false);
                keep (CHead::kGlissIn, tb->FindGlissandoTo (note, p), true);
                keep (CHead::kSlideOut, tb->FindSlideFrom (note, p), false);
                keep (CHead::kSlideIn, tb->FindSlideTo (note, p), true);
            }
            if (note->HasEndSlur() && tb->FindSpannerStartingAt (note, SLUR_OBJ) == nullptr)
                note->SetEndSlur (false);
            if (note->HasStartSlur() && tb->FindSpannerEndingAt (note, SLUR_OBJ, false) == nullptr)
                note->SetStartSlur (false);

            // The strings are handed out afresh, since remembered now changes after each head
            // while the check above held it fixed. The choice may therefore differ from the check,
            // and can still fail.
            bool taken[8] {};
            for (int p : order)
            {
                if (! fits[(size_t) p])
                    continue; // keeps its place and type
                const int pitch = note->GetHead (p)->pitch + shift;
                const int s = strings.Choose (pitch, taken, remembered);
                if (s < 0)
                    continue;
                taken[s] = true;
                // The type is 32 plus the fret counted from the capo: pitch 69 on a string tuned
                // to 64 with capo 2 is fret 3, type 35.
                note->SetHeadType (p, 32 - strings.capo - strings.tuning[s] + pitch, track->m_trackType);
                CHead* h = note->GetHead (p);
                h->sPos = strings.sPos[s];
                h->SetHOffset (0);
                remembered = s;
                for (auto& [partner, atEnd] : partners[(size_t) p])
                {
                    if (atEnd)
                        partner->SetEndSPos (h->sPos);
                    else
                        partner->SetSPos (h->sPos);
                    // A tie is level, so its far end moves along with its start.
                    if (partner->IsTie())
                        partner->SetEndSPos (h->sPos);
                }
            }
        }
        // Done after the measure's heads have moved; HeadOrder has read the stem directions as
        // they were before this.
        SetVoiceStems (tb, 0, true);
        SetVoiceStems (tb, 1, false);
    }
}
