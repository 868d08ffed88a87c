#include "score/CLine.h"
#include <algorithm>
#include "app/TEngraverSettings.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"

namespace
{
bool IsBracketGroup (const TBracket& b) { return b.type != 0 && b.type != 7; }

void TypeDefaults (int type, int* width, int* hOffset)
{
    switch (type)
    {
        case 1: *width = 125; *hOffset = -130; break;
        case 4: *width = 64; *hOffset = -16; break;
        default: *width = 80; *hOffset = -80; break;
    }
}

TBracket Marker (const TBracket& group)
{
    TBracket m {};
    m.type = 7;
    m.width = group.width;
    m.hOffset = group.hOffset;
    return m;
}
} // namespace

int CLine::GetFreeBracketSlot (int staff) const
{
    bool used[4] {};
    for (int i = 0; i < m_numStaves - 1; ++i)
    {
        const CStaff* s = GetStaff (i);
        for (int k = 0; k < 4; ++k)
        {
            const TBracket& b = s->m_brackets[k];
            if (IsBracketGroup (b) && i <= staff && staff <= i + b.staffSpan)
                used[k] = true;
        }
    }
    for (int k = 0; k < 4; ++k)
        if (! used[k])
            return k;
    return -1;
}

bool CLine::IsInBracket (int staff) const
{
    for (int i = 0; i < m_numStaves - 1 && i <= staff; ++i)
        for (const TBracket& b : GetStaff (i)->m_brackets)
            if (IsBracketGroup (b) && staff <= i + b.staffSpan)
                return true;
    return false;
}

bool CLine::FindBracketSpan (int staff, int* pFirst, int* pLast) const
{
    for (int i = 0; i < m_numStaves; ++i)
    {
        int end = 0x7fff;
        for (const TBracket& b : GetStaff (i)->m_brackets)
            if (IsBracketGroup (b))
                end = std::min (end, i + b.staffSpan);
        if (pLast != nullptr)
            *pLast = end;
        if (end != 0x7fff && i <= staff && staff <= end)
        {
            if (pFirst != nullptr)
                *pFirst = i;
            return true;
        }
    }
    return false;
}

void CLine::SetBracket (int type, int first, int last, bool bRecalc)
{
    if (first < 0 || last >= m_numStaves || first > last)
        return;
    if (type == 127)
    {
        for (int i = first; i < last; ++i)
            GetStaff (i)->m_flags |= CStaff::kConnected;
        if (first > 0)
            GetStaff (first - 1)->m_flags &= (uint16_t) ~CStaff::kConnected;
    }
    else
    {
        const int slot = GetFreeBracketSlot (first);
        if (slot < 0)
            return;
        int base = 0;
        if (slot > 0)
            base = GetStaff (first)->m_brackets[slot - 1].hOffset;
        else
            for (int i = 0; i < m_numStaves; ++i)
            {
                const TBracket& b = GetStaff (i)->m_brackets[0];
                if (b.type != 0 && i <= first && first <= i + b.staffSpan)
                    base = std::min<int> (base, b.hOffset);
            }
        int width = 0, add = 0;
        TypeDefaults (type, &width, &add);
        TBracket g {};
        g.type = (uint8_t) type;
        g.staffSpan = (uint8_t) (last - first);
        g.width = (int16_t) width;
        g.hOffset = (int16_t) (base + add);
        GetStaff (first)->m_brackets[slot] = g;
        for (int i = first + 1; i < last; ++i)
            GetStaff (i)->m_brackets[slot] = Marker (g);
    }
    if (bRecalc)
        CalcNameWidth();
}

void CLine::RemoveStaffFromBrackets (int staff)
{
    for (int i = 0; i < m_numStaves; ++i)
    {
        CStaff* s = GetStaff (i);
        for (int k = 0; k < 4; ++k)
        {
            TBracket& b = s->m_brackets[k];
            if (! IsBracketGroup (b) || staff < i || staff > i + b.staffSpan)
                continue;
            if (b.staffSpan == 0)
            {
                for (int j = k; j < 3; ++j)
                    s->m_brackets[j] = s->m_brackets[j + 1];
                s->m_brackets[3] = TBracket {};
                --k;
                continue;
            }
            --b.staffSpan;
            if (i == staff && staff + 1 < m_numStaves)
                GetStaff (staff + 1)->m_brackets[k] = b;
        }
    }
}

void CLine::JoinBrackets (int n, bool bMovedUp)
{
    RenumberStaves();
    CStaff* sn = GetStaff (n);
    if (sn == nullptr)
        return;
    for (TBracket& b : sn->m_brackets)
        b.type = 0;
    for (int i = 0; i < m_numStaves - 1; ++i)
    {
        if (i == n)
            continue;
        CStaff* s = GetStaff (i);
        for (int k = 0; k < 4; ++k)
        {
            TBracket& b = s->m_brackets[k];
            if (! IsBracketGroup (b))
                continue;
            if (i <= n && n <= i + b.staffSpan)
            {
                ++b.staffSpan;
                sn->m_brackets[k] = Marker (b);
            }
            else if (bMovedUp && i == n + 1)
            {
                TBracket g = b;
                ++g.staffSpan;
                sn->m_brackets[k] = g;
                b = Marker (g);
            }
            else if (! bMovedUp && i + b.staffSpan == n - 1)
            {
                ++b.staffSpan;
                sn->m_brackets[k] = Marker (b);
            }
        }
    }
    RenumberStaves();
}

void CLine::JoinAdjacentBracket (int n, bool bBelow)
{
    CStaff* sn = GetStaff (n);
    if (sn == nullptr)
        return;
    for (TBracket& b : sn->m_brackets)
        b.type = 0;
    for (int i = 0; i < m_numStaves - 1; ++i)
    {
        if (i == n)
            continue;
        CStaff* s = GetStaff (i);
        for (int k = 0; k < 4; ++k)
        {
            TBracket& b = s->m_brackets[k];
            if (! IsBracketGroup (b))
                continue;
            if (! bBelow && i == n + 1)
            {
                TBracket g = b;
                ++g.staffSpan;
                sn->m_brackets[k] = g;
                b = Marker (g);
            }
            else if (bBelow && i + b.staffSpan == n - 1)
            {
                ++b.staffSpan;
                sn->m_brackets[k] = Marker (b);
            }
        }
    }
    RenumberStaves();
}

void CLine::CalcNameWidth()
{
    // Bracket room only: track and group names are measured once the drawing layer can
    // measure text without a window.
    m_bracketWidth = 0;
    for (int i = 0; i < m_numStaves; ++i)
    {
        CStaff* s = GetStaff (i);
        s->m_bracketExtent = 100;
        const CTrack* t = GetTrack (i);
        for (const TBracket& b : s->m_brackets)
        {
            if (! IsBracketGroup (b))
            {
                if (t != nullptr && t->GetNumStaves() > 1)
                    m_bracketWidth = std::max (m_bracketWidth, 135);
                continue;
            }
            const int v = b.width - b.hOffset;
            s->m_bracketExtent = (int16_t) std::max<int> (s->m_bracketExtent, v);
            m_bracketWidth = std::max (m_bracketWidth, v);
        }
    }
    const int nw = m_bracketWidth;
    m_nameOffset = nw;
    const int total = nw;
    if (m_nameColumn == -1)
        m_hOffset = m_hOffset - total > 0 ? m_hOffset - total : 0;
    m_nameColumn = total;
    if (m_pScore != nullptr && ! m_pScore->IsScrollMode())
        UpdateGeometry();
}
