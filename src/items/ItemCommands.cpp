#include "items/ItemCommands.h"
#include "commands/CDocManager.h"
#include "drawing/CArtist.h"
#include "items/CText.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"

void RunItemCommand (int id)
{
    gDocManager.DoCommand (id, -1);
}

void EditTextItem (CText* text)
{
    if (text == nullptr || gActiveScore == nullptr || gScoreView == nullptr)
        return;
    CPagePane* pane = gScoreView->GetPagePane (gActiveScore->GetCursor().m_page);
    if (pane == nullptr)
        return;
    gArtist->SetGraphics (GetMeasureGraphics());
    const TRect r = text->GetRect();
    pane->EditText ({ r.x, r.y }, text);
}
