/*
 * Applies the settings in gModifyCtrlSettings to the selected items. Execute starts the walk,
 * DoItem handles one item at a time, and m_bAny tells Execute afterwards whether a single item
 * changed; if none did, the task is not undoable. NewValue does the arithmetic for values.
 */
#include "tasks/CModifyCtrlTask.h"
#include <algorithm>
#include "app/Helpers.h"
#include "dialogs/CModifyCtrlDlg.h"
#include "score/CBarItem.h"
#include "score/CData.h"
#include "score/ScoreTypes.h"
#include "tasks/TPlaybackEditSettings.h"

TModifyCtrlSettings gModifyCtrlSettings;

int CModifyCtrlTask::NewValue (int v)
{
    const auto& s = gModifyCtrlSettings;
    int r = v;
    switch (s.operation)
    {
        case 0: r = s.setValue; break;
        case 1: r = MulDiv (s.scalePct, v, 100); break;
        case 2: r = v + s.addAmount; break;
        case 3: r = v - s.subtractAmount; break;
        default: break;
    }
    // Scaling 100 by 150 percent gives 150 and is held at 127; subtracting 20 from 10 gives -10
    // and becomes 0.
    return std::clamp (r, 0, 127);
}

bool CModifyCtrlTask::DoDialog()
{
    CModifyCtrlDlg dlg;
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Modify Controller")) > 0;
}

void CModifyCtrlTask::Execute()
{
    SetAutoDeselect (true);
    m_bUpdateLinear = true;
    m_bAny = false;
    Cruise();
    if (! m_bAny)
        SetUndoable (false); // nothing selected plays through a controller
}

void CModifyCtrlTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    const auto& s = gModifyCtrlSettings;
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    const int status = item->GetStatus();
    const int from = item->GetCtrlNum();
    bool changed = false;
    // Dynamics and hairpins only change their controller number here, whatever bReassign and
    // bModifyValue say.
    if (status == DYNAMIC_OBJ || status == HAIRPIN_OBJ)
    {
        // velocity playback reports -1 and never matches
        if (from >= 0 && from == s.fromCtrl && s.toCtrl != from)
        {
            item->SetCtrlNum (s.toCtrl);
            changed = true;
        }
    }
    else if (status == CONTROLLER_OBJ || status == PEDAL_OBJ || status == SYMBOL_OBJ)
    {
        if (s.bReassign && from >= 0 && from == s.fromCtrl && s.toCtrl != from)
        {
            if (status == CONTROLLER_OBJ)
                static_cast<CData*> (item)->SetData1 (s.toCtrl);
            else
                item->SetCtrlNum (s.toCtrl);
            changed = true;
        }
        // Does not depend on the reassignment: the value also changes when the item's number is
        // not fromCtrl.
        if (s.bModifyValue)
        {
            const int old = status == CONTROLLER_OBJ ? item->GetValue() : item->GetCtrlValue();
            const int v = NewValue (old);
            // A value that is already at its limit, such as 127 plus 10, leaves the item unmarked.
            if (v != old)
            {
                if (status == CONTROLLER_OBJ)
                    item->SetValue (v);
                else
                    item->SetCtrlValue (v);
                changed = true;
            }
        }
    }
    if (changed)
    {
        m_bAny = true;
        AddItemRect (item, m_pTrkBar);
        SetChanged (true);
    }
}
