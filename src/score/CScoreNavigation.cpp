// Cursor services of the views and the transport. Stand-ins for now: the track playback and
// navigation work (which also re-chases expressions and MIDI thru on every move) replaces
// them; what they do here is the plain cursor move the callers need.
#include "score/CScore.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"

void CScore::SetCurrentClock (int bar, int clock)
{
    SetCurrent (-1, -1, bar, clock);
    if (CBar* b = GetBar (m_cursor.m_bar))
        m_cursor.m_slot = b->ClockToSlot (clock, false);
}

void CScore::SelectBarStart (int track, int bar)
{
    SetCurrent (track, -1, bar, 0);
    m_cursor.m_slot = 0;
}

int CScore::GetFirstBarOfPage (int page)
{
    if (m_bScrollMode)
        return 0;
    CPage* p = GetPage (page);
    CLine* line = p != nullptr ? p->GetFirstLine() : nullptr;
    return line != nullptr ? line->m_firstBar : 0;
}

int CScore::GetPageOfBar (int bar)
{
    if (m_bScrollMode)
        return 0;
    CBar* b = GetBar (bar);
    CLine* line = b != nullptr ? b->GetLine() : nullptr;
    CPage* p = line != nullptr ? line->GetPage() : nullptr;
    return p != nullptr ? p->m_number : 0;
}

void CScore::SetScrollMode (bool on, bool)
{
    m_bScrollMode = on;
    m_cursor.m_bScrollMode = on ? 1 : 0;
    ValidateCurrent();
}
