#include "tasks/CColorTask.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "tasks/CSelect.h"

namespace
{
constexpr int kJumpTextHitKind = 2;

// The colour of the one selected item, -1 when none or several are selected.
int SelectionColor (CScore* score)
{
    CSelect* sel = score->GetSelection();
    if (sel == nullptr || sel->m_numSelected != 1)
        return -1;
    for (int t = 0; t < score->GetNumTracks(); ++t)
        for (int b = 0; b < score->GetNumBars(); ++b)
        {
            CTrkBar* tb = score->GetTrkBar (t, b);
            for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, 0);)
                if (it->IsSelected())
                    return it->GetColor();
        }
    for (int b = 0; b < score->GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; score->GetBar (b)->GetNextItem (it, 0);)
            if (it->IsSelected())
                return it->GetColor();
    return -1;
}
} // namespace

bool CColorTask::DoDialog()
{
    SetAutoDeselect (false);
    m_color = SelectionColor (m_pScore) + 1;
    // the colour picker comes with the notation dialogs; until then the seam answers, and a
    // real run is a Cancel
    TModalRequest request;
    request.kind = TModalRequest::kDialog;
    request.title = "Set Color";
    const TModalAnswer answer = CModalSeam::Run (request, [] { return TModalAnswer {}; });
    if (answer.result <= 0)
        return false;
    m_color = answer.result;
    return true;
}

void CColorTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    m_pCurItem->SetColor (m_color);
    SetChanged (true);
}

void CColorTask::EndVoice()
{
    auto paint = [this] (CScoreItem* item)
    {
        item->SetColor (m_color);
        item->SetSelected (false);
        item->AddUpdateRect();
        SetChanged (true);
    };
    if (gHitInfo.item != nullptr && gHitInfo.kind == kJumpTextHitKind && gHitInfo.item->GetStatus() == TEXTJUMPER_OBJ)
    {
        if (gHitInfo.bar != nullptr)
            SaveBar (gHitInfo.bar->m_number);
        paint (gHitInfo.item);
        return;
    }
    if (m_pBar == nullptr)
        return;
    for (CScoreItem* it = nullptr; m_pBar->GetNextItem (it, 0);)
        if (it->IsLive() && it->IsSelected())
            paint (it);
}
