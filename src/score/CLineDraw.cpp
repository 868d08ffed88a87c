#include "score/CLine.h"
#include "score/CPage.h"
#include "score/ScoreGlobals.h"

int CLine::GetKeyX() const
{
    const int x = m_xPos + m_startGap + m_clefWidth;
    return gPage != nullptr ? gPage->PageXToScreen (x) : x;
}

int CLine::GetMeterX() const
{
    const int x = m_xPos + m_startGap + m_clefWidth + m_keyWidth;
    return gPage != nullptr ? gPage->PageXToScreen (x) : x;
}
