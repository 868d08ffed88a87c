// Where dialogs point: the cursor's measure and an item of the page, in screen coordinates.
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "drawing/MeasureGraphics.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreItem.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"

namespace
{
// The pane showing the page of a measure laid out in a system, or null.
CPagePane* ShowingPaneOfBar (CScore* s, int bar)
{
    if (s == nullptr || gScoreView == nullptr || bar < 0 || bar >= s->GetNumBars())
        return nullptr;
    CPagePane* pane = gScoreView->GetShowingPagePane (s->GetPageOfBar (bar));
    CBar* b = s->GetBar (bar);
    CLine* line = b != nullptr ? b->GetLine() : nullptr;
    if (pane == nullptr || line == nullptr)
        return nullptr;
    return pane;
}

juce::Point<int> DisplayCentre()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea.getCentre() : juce::Point<int>();
}
} // namespace

juce::Point<int> CDocManager::GetCursorScreenPoint (int kind)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return DisplayCentre();
    const TScoreCursor* c = s->ValidateCurrent();
    CPagePane* pane = ShowingPaneOfBar (s, c->m_bar);
    CBar* bar = c->m_pBar;
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    CStaff* staff = line != nullptr ? line->GetStaff (c->m_track) : nullptr;
    if (pane == nullptr || staff == nullptr)
        return DisplayCentre();
    const int row = c->m_staffRow;
    const CPage* page = line->GetPage();
    const int y = (staff->GetTopLineY (page, row) + staff->GetBottomLineY (page, row)) / 2;
    int x = bar->GetRight() - (int) (3.0f * staff->GetSpaceSize (s, row));
    if (kind == 1)
        x = bar->GetContentLeft();
    else if (kind == 2)
        x = bar->GetLeft();
    return pane->localPointToGlobal (juce::Point<int> (x, y));
}

juce::Rectangle<int> CDocManager::GetItemScreenRect (CScoreItem* item, int bar)
{
    CPagePane* pane = item != nullptr ? ShowingPaneOfBar (gActiveScore, bar) : nullptr;
    // the item stands in the measure on the cursor's track
    CTrkBar* tb = pane != nullptr ? gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, bar) : nullptr;
    if (tb == nullptr)
        return {};
    // asked outside a press too, where the artist has no context of its own: measure off screen
    const TMeasuring measuring (gArtist);
    const TRect r = item->GetRect (ProgramPlace (*tb, gArtist));
    const juce::Rectangle<int> local = juce::Rectangle<int> (r.x, r.y, r.w, r.h).expanded (4);
    return local.withPosition (pane->localPointToGlobal (local.getPosition()));
}
