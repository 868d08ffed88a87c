/*
 * Changes the played length or a velocity of the selected heads. AmountOfSettings turns the dialog
 * settings into one signed amount, and DoItem applies m_operation, m_property and m_amount to each
 * selected head, using Apply for everything but legato lengths, which it measures from the
 * distance to the next note.
 */
#include "tasks/CModifyTask.h"
#include <algorithm>
#include "dialogs/CModifyDlg.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "tasks/TPlaybackEditSettings.h"

TModifySettings gModifySettings;

int CModifyTask::AmountOfSettings()
{
    const auto& s = gModifySettings;
    const int op = juce::jlimit (0, 6, (int) s.operation), prop = juce::jlimit (0, 2, (int) s.property);
    int c = s.values[prop][op];
    // Lengths other than percentages are stored as a count of 480 clocks plus units: 2 and 30 give
    // 990, which operation 3 returns as -990 so that Apply can add it.
    if (prop == 0 && op != 1 && op != 6)
        c = c * 480 + s.units[op];
    return op == 3 ? -c : c;
}

bool CModifyTask::DoDialog()
{
    SetAutoDeselect (false);
    m_bUpdateLinear = true;
    CModifyDlg dlg (this);
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Modify Notes")) != 0;
}

int CModifyTask::Apply (int operation, int v, int a)
{
    switch (operation)
    {
        case 0: return a;
        case 1:
        // The 64-bit product keeps a large length times a large percentage from overflowing before
        // the division.
        case 6: return (int) ((int64_t) v * a / 100);
        case 2:
        case 3: return v + a;
        case 4: return std::min (v, a);
        case 5: return std::max (v, a);
        default: return v;
    }
}

void CModifyTask::DoItem()
{
    if (m_pCurItem == nullptr || ! static_cast<CBarItem*> (m_pCurItem)->IsAnyNote())
        return;
    auto* note = static_cast<CRawNote*> (m_pCurItem);
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        CHead* h = note->GetHead (i);
        if (! h->IsSelected())
            continue;
        if (m_property == 1 || m_property == 2)
        {
            uint8_t& v = m_property == 1 ? h->onVelocity : h->offVelocity;
            v = (uint8_t) juce::jlimit (1, 127, Apply (m_operation, v, m_amount));
        }
        else if (m_operation == 6)
        {
            // A distance of 480 at 100 percent gives 479, one clock short of the next note; at 50
            // percent it gives 239. With -1 the head keeps its length.
            int d = m_pTrkBar->GetClocksToNext (note, i);
            if (d == -1)
                continue;
            if (m_pBar != nullptr && (m_pBar->m_flags & CBar::kPickup) == 0)
                d = std::min (d, m_pBar->m_actualClocks - note->GetPartClock (i));
            // a next note at or before the start, or a long stretch, stays within a length
            h->clocks = (uint16_t) juce::jlimit (1, 32767, (int) ((int64_t) (d - 1) * m_amount / 100));
        }
        else
        {
            const int r = Apply (m_operation, h->clocks, m_amount);
            h->clocks = (uint16_t) (r < 2 ? 1 : std::min (r, 32767));
        }
    }
    if (m_property == 0 && ! note->IsNote())
        AddItemRect (note, m_pTrkBar);
    SetChanged (true);
}
