/*
 * Builds, copies and resets a page record and turns its page coordinates into view pixels through
 * the score it points to. Init goes through Reset, which clears the record before the score and
 * the range of systems are stored. The conversions add a margin that is 0 without a score or in
 * scroll mode.
 */
#include "score/CPage.h"
#include <cstdint>
#include <cstring>
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

CPage::CPage()
{
    std::memset (Bytes() + 12, 0, kLength - 12);
    SetHeader (PAGE_OBJ, kLength);
}

CPage::CPage (const CPage& other) : CArrayItem (kNoInit)
{
    // The first 8 bytes, which hold the virtual table pointer, stay as constructed. The score
    // pointer is copied as an address, so both pages refer to the same score.
    std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
}

CPage& CPage::operator= (const CPage& other)
{
    if (this != &other)
        std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
    return *this;
}

void CPage::Reset (CScore* score)
{
    Clear();
    m_pScore = score;
}

void CPage::Init (CScore* score, int number, int topLine, int numLines)
{
    Reset (score);
    m_number = (int16_t) number;
    m_topLine = (int16_t) topLine;
    m_numLines = (int16_t) numLines;
}

int CPage::GetScreenLeftEdge() const
{
    if (m_pScore == nullptr || m_pScore->IsScrollMode())
        return 0;
    return (int) m_pScore->PageToScreen ((float) m_pScore->ToLayoutUnits (m_pScore->GetPageLeftMargin (m_number)));
}

int CPage::GetScreenTopMargin() const
{
    if (m_pScore == nullptr || m_pScore->IsScrollMode())
        return 0;
    return (int) m_pScore->PageToScreen ((float) m_pScore->ToLayoutUnits (m_pScore->m_marginTop));
}

int CPage::PageXToScreen (int x) const
{
    const float p = m_pScore != nullptr ? m_pScore->PageToScreen ((float) x) : (float) x / 16.0f;
    // Edge and offset are cut to whole pixels separately: 12.9 and 10.7 give 12 + 10 = 22, not 23.
    return GetScreenLeftEdge() + (int) p;
}

int CPage::PageYToScreen (int y) const
{
    const float p = m_pScore != nullptr ? m_pScore->PageToScreen ((float) y) : (float) y / 16.0f;
    return GetScreenTopMargin() + (int) p;
}

TRect CPage::GetRect()
{
    if (m_pScore == nullptr)
        return { 0, 0, 0, 0 };
    int w = m_pScore->GetScreenPageWidth();
    if (m_pScore->IsScrollMode())
        if (const CLine* l = m_pScore->GetLine (0))
            w = l->GetRight() - l->GetLeft();
    return { 0, 0, w, m_pScore->GetScreenPageHeight() };
}
