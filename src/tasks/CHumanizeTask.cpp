/*
 * Moves notes and tempo marks by small random amounts. DoDialog copies the chosen ranges into the
 * task; during the walk DoItem changes a note's heads, EndVoice trims lengths that would overlap,
 * and CruiseTrkBar adds the tempo marks after the base walk. Draw supplies the random numbers, and
 * a range of zero leaves its value undrawn.
 */
#include "tasks/CHumanizeTask.h"
#include "dialogs/CHumanizeDlg.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/TPlaybackEditSettings.h"

THumanizeSettings gHumanizeSettings;
std::function<int (int)> CHumanizeTask::s_source;

int CHumanizeTask::Draw (int n)
{
    if (n <= 0)
        return 0;
    // Limited to the same half-open range as the generator below: for n = 10, -10 to 9.
    if (s_source)
        return juce::jlimit (-n, n - 1, s_source (n));
    juce::Random r;
    r.setSeedRandomly();
    return r.nextInt (juce::Range<int> (-n, n));
}

bool CHumanizeTask::DoDialog()
{
    CHumanizeDlg dlg;
    dlg.CreateControls();
    if (dlg.RunModal (TRANS ("Humanize")) == 0)
        return false;
    m_startRange = gHumanizeSettings.startRange;
    m_endRange = gHumanizeSettings.endRange;
    m_velocityRange = gHumanizeSettings.velocityRange;
    m_tempoRange = gHumanizeSettings.tempoRange;
    return true;
}

void CHumanizeTask::CruiseTrkBar()
{
    m_bUpdateLinear = true;
    CCruise::CruiseTrkBar();
    // each measure's tempo marks once: on the range's first track
    if (m_tempoRange == 0 || m_curTrack != m_start.track || m_pBar == nullptr)
        return;
    for (CScoreItem* it = nullptr; m_pBar->GetNextItem (it, TEMPO_OBJ);)
    {
        if (it->IsDeleted())
            continue;
        auto* tempo = static_cast<CTempo*> (it);
        // A range of 3 moves the value by -300 to 200 in steps of 100; the result is held at 1000
        // or more.
        const int v = tempo->GetValue() + 100 * Draw (m_tempoRange);
        tempo->SetValue (v > 1000 ? v : 1000);
        SetChanged (true);
    }
}

void CHumanizeTask::DoItem()
{
    if (m_pCurItem == nullptr || ! static_cast<CBarItem*> (m_pCurItem)->IsAnyNote())
        return;
    auto* note = static_cast<CRawNote*> (m_pCurItem);
    // Each head draws for itself, so the notes of a chord spread apart.
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        CHead* h = note->GetHead (i);
        if (m_startRange != 0)
            h->offsetTime = (int16_t) juce::jlimit (-32768, 32767, h->offsetTime + Draw (m_startRange));
        if (m_endRange != 0)
            h->clocks = (uint16_t) juce::jlimit (1, 32767, h->clocks + Draw (m_endRange));
        // The lower limit is 1 because a MIDI note-on with velocity 0 means note-off.
        if (m_velocityRange != 0)
            h->onVelocity = (uint8_t) juce::jlimit (1, 127, h->onVelocity + Draw (m_velocityRange));
    }
    SetChanged (true);
}

void CHumanizeTask::EndVoice()
{
    CCruise::EndVoice();
    if (m_pTrkBar == nullptr)
        return;
    // no humanized note sounds into the next one of its stream
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, NOTE_OBJ);)
    {
        if (it->IsDeleted())
            continue;
        auto* note = static_cast<CRawNote*> (it);
        for (int i = 0; i < note->GetNumParts(); ++i)
        {
            const int d = m_pTrkBar->GetClocksToNext (note, i);
            if (d <= 0)
                continue; // no next note or rest, or one at the same time: left as it is
            CHead* h = note->GetHead (i);
            // With 480 clocks to the next note, a length of 500 becomes 479. A distance of 1 would
            // leave 0, which the limit raises to 1.
            h->clocks = (uint16_t) juce::jlimit (1, 32767, std::min ((int) h->clocks, d - 1));
        }
    }
}
