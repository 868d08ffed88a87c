/*
 * Gives each collected note its mirror's note value and lays the notes out one after another from
 * the first note's clock, stepping into the next track bar when a measure is full. Pitches keep
 * their order because each record starts as the note's own copy. Afterwards the measures that
 * gained or lost notes are re-timed, respaced and beamed again.
 */
#include "tasks/CReverseRhythmTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/TError.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

void CReverseRhythmTask::ReverseNotes()
{
    const size_t n = m_noteCopies.size();
    double pos = Copy (0)->GetClock();
    CTrkBar* tb = m_noteTrkBars[0];
    std::vector<CTrkBar*> touched;
    for (size_t k = 0; k < n; ++k)
    {
        std::vector<uint8_t> work = m_noteCopies[k];
        auto* rec = reinterpret_cast<CRawNote*> (work.data());
        const CRawNote* mirror = Copy (n - 1 - k);
        rec->SetNoteIndex (mirror->GetNoteIndex());
        rec->SetNumDots (mirror->GetNumDots());
        rec->m_tupletTop = mirror->m_tupletTop;
        rec->m_tupletBot = mirror->m_tupletBot;
        int sum = 0;
        for (int i = 0; i < mirror->GetNumParts(); ++i)
            sum += mirror->GetHead (i)->clocks;
        // The heads may differ in length, so their mean is used: 480, 480 and 240 give 400. The
        // limit below keeps it from 1 to 32767.
        const int mean = mirror->GetNumParts() > 0 ? sum / mirror->GetNumParts() : 0;
        for (int i = 0; i < rec->GetNumParts(); ++i)
            rec->GetHead (i)->clocks = (uint16_t) juce::jlimit (1, 32767, mean);
        rec->m_clock = (int16_t) pos;
        Insert (tb, rec);
        if (touched.empty() || touched.back() != tb)
            touched.push_back (tb);
        // In a measure of 1920 clocks, a note at 1440 lasting 720 ends at 2160, so the next one
        // starts at 240 in the following measure.
        pos = (int) (pos + rec->GetDuration());
        const int barClocks = tb->GetBarClocks();
        if (pos >= barClocks && ! tb->IsLast())
        {
            pos -= barClocks;
            tb = tb->GetNextTrkBar();
        }
    }
    // The measures the notes came from are added too, since they lost notes even if no copy landed
    // there. The search below skips repeats.
    for (size_t k = 0; k < n; ++k)
        if (touched.empty() || touched.back() != m_noteTrkBars[k])
            touched.push_back (m_noteTrkBars[k]);
    for (size_t k = 0; k < touched.size(); ++k)
    {
        CTrkBar* t = touched[k];
        if (std::find (touched.begin(), touched.begin() + (long) k, t) != touched.begin() + (long) k)
            continue;
        t->RedoClocks (ProgramLayoutContext (t->m_pScore), nullptr, nullptr);
        if (CBar* bar = m_pScore->GetBar (t->m_number))
        {
            // the respacing moves the system's measures: they go back with undo
            CLine* line = bar->GetLine();
            if (line != nullptr
                && (! SaveBars (line->m_firstBar, line->m_firstBar + line->m_numBars - 1) || ! SaveLine (line->m_number)))
                throw kErrOutOfMemory;
            if (! bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true))
                throw kErrOutOfMemory;
            if (line != nullptr)
                line->Respace (ProgramLayoutContext (line->m_pScore), false, false);
        }
        t->AutoBeam (ProgramLayoutContext (t->m_pScore), m_sv, 0);
        t->RepairBeams (ProgramLayoutContext (t->m_pScore), 1);
        AddTrkBarRect (t);
    }
}
