/*
 * Runs the barre dialog on gBarreSettings and applies the result in one of two ways, chosen by
 * m_param. For an edit, DoDialog loads the settings from the cursor's barre and Execute writes
 * them back into it. For an insertion, Execute hands over to CAddBendTask, with InitItem building
 * the prototype and Finish giving it its look. The settings are shared, so an edit also changes
 * what the next insertion starts from.
 */
#include "tasks/CEditBarreTask.h"
#include <cstring>
#include <new>
#include "app/TError.h"
#include "items/CBarre.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/TInsertRecord.h"
#include "tasks/CBarreDlg.h"
#include "tasks/TBarreSettings.h"
#include "commands/CurrentRecords.h"

namespace
{
void WriteBarreSettings (CBarre& b)
{
    b.SetPrefixStyle (gBarreSettings.style);
    b.SetLineType (gBarreSettings.lineType);
    b.SetShowBrackets (gBarreSettings.showBrackets);
    b.SetFret (gBarreSettings.fret);
    b.m_amount = (int8_t) gBarreSettings.amount;
}
} // namespace

bool CEditBarreTask::DoDialog()
{
    if (m_param == -1)
    {
        CScoreItem* item = m_pScore->ValidateCurrent()->m_pItem;
        // the command on anything but a barre opens nothing
        if (item == nullptr || item->GetStatus() != BARRE_OBJ || item->GetLength() != CBarre::kLength)
            return false;
        m_pBarre = static_cast<CBarre*> (item);
        gBarreSettings.style = m_pBarre->GetPrefixStyle();
        gBarreSettings.lineType = m_pBarre->GetLineType();
        gBarreSettings.showBrackets = m_pBarre->ShowsBrackets();
        gBarreSettings.fret = m_pBarre->GetFret();
        gBarreSettings.amount = m_pBarre->m_amount;
    }
    else
    {
        // A fret of 0 counts as settings not filled in yet, and the whole set is then replaced by
        // defaults.
        if (gBarreSettings.fret == 0)
            gBarreSettings = { 1, 1, true, 1, 3 };
        std::memset (m_proto, 0, sizeof (m_proto));
        // This barre only tells the dialog which kind it deals with; InitItem builds the one to
        // insert in the same storage.
        m_pBarre = new (m_proto) CBarre();
        m_pBarre->SetSubType (m_param);
    }
    CBarreDlg dlg (&gBarreSettings, m_pBarre->GetSubType() > 0);
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Edit Barre")) > 0;
}

void CEditBarreTask::Execute()
{
    if (m_param != -1)
    {
        CAddBendTask::Execute();
        return;
    }
    const TScoreCursor& c = m_pScore->GetCursor();
    if (! SaveTrkBar (c.m_track, c.m_bar))
        ThrowMemError();
    WriteBarreSettings (*m_pBarre);
    if (CTrkBar* tb = m_pScore->GetTrkBar (c.m_track, c.m_bar))
    {
        AddItemRect (m_pBarre, tb);
    }
    SetChanged (true);
}

void CEditBarreTask::InitItem()
{
    auto* barre = new (m_proto) CBarre();
    const int tool = gToolExtra;
    // gToolExtra holds the wanted kind just while IBarItemAt sets up the barre, then gets its old
    // value back so the tool choice is not disturbed.
    gToolExtra = m_param;
    barre->IBarItemAt (CursorRecord());
    gToolExtra = tool;
    m_pProtoItem = barre;
    m_pBarre = barre;
}

void CEditBarreTask::Finish()
{
    // placed on its notes by the slur steps; the barre's own look from the dialog
    WriteBarreSettings (*m_pBarre);
    m_pBarre->SetShowText (m_pBarre->GetSubType() == 0);
    // Both ends get the same position, so the barre lies level wherever the slur steps put them.
    m_pBarre->SetSPos (8);
    m_pBarre->SetEndSPos (8);
}
