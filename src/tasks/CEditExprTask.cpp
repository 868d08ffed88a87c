/*
 * Edits an expression by turning it into a library definition and building a new record from that.
 * DoDialog finds the record, fills m_def from it and runs the dialog; Execute then replaces the
 * record, using m_pExpr, m_def and m_bar as DoDialog left them. Where the new record is stored
 * depends on the edited definition and not on where the old one was.
 */
#include "tasks/CEditExprTask.h"
#include <cstring>
#include <new>
#include <vector>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "dialogs/CEditExprDlg.h"
#include "dialogs/TVoiceSound.h"
#include "items/CExpression.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/ItemScope.h"
#include "views/CMainView.h"

namespace
{
constexpr int kWorkBlock = 4096;
constexpr int kMaxExprLength = CExpression::kFixedLength + CExpression::kMaxText;
} // namespace

bool CEditExprTask::DoDialog()
{
    if (m_pScore == nullptr || m_pScore->IsEmpty())
        return false;
    const TScoreCursor& c = *m_pScore->ValidateCurrent();
    m_bar = c.m_bar;
    m_pExpr = static_cast<CExpression*> (ItemScope::EditedItem (m_pScore, EXPRESSION_OBJ));
    m_bInBar = m_pExpr == nullptr;
    // Without an expression at the cursor, the measure's own items are tried at the point of the
    // hit, and m_bar may then change to the measure found there.
    if (m_bInBar && m_param == -1)
        m_pExpr = static_cast<CExpression*> (ItemScope::HitBarItem (m_pScore, m_hit, EXPRESSION_OBJ, &m_bar));
    // The upper limit also matters to Execute, which copies this many bytes into a fixed work
    // block.
    if (m_pExpr == nullptr || m_pExpr->GetLength() < CExpression::kFixedLength || m_pExpr->GetLength() > kMaxExprLength)
        return false;
    TVoiceSound sound;
    sound.Load (c.m_pTrack, m_pExpr->GetVoice());
    m_pExpr->CopyToLibrary (&m_def);
    const juce::Rectangle<int> target = gDocManager.GetItemScreenRect (m_pExpr, m_bar);
    CEditExprDlg dlg (sound.deviceId, sound.libraryIndex, sound.channel, sound.soundId, &m_def, true);
    const juce::String title = TRANS ("Edit Expression");
    // The dialog can point at the expression only if it has a rectangle on the page; in the data
    // view, or with an empty rectangle, it opens as a plain dialog.
    const bool linear = gMainView != nullptr && gMainView->IsDataViewShown();
    const int result = linear || target.isEmpty() ? dlg.RunModal (title) : dlg.RunPointingAt (title, target);
    return result > 0;
}

void CEditExprTask::Execute()
{
    CScore& s = *m_pScore;
    CBar* bar = s.GetBar (m_bar);
    const TScoreCursor& c = s.GetCursor();
    CTrkBar* trkBar = s.GetTrkBar (c.m_track, m_bar);
    if (m_pExpr == nullptr || bar == nullptr || trkBar == nullptr)
        return;
    if (! SaveBar (m_bar) || ! SaveTrkBar (c.m_track, m_bar))
        ThrowMemError();
    SetUpdatePage (true);
    std::vector<uint8_t> block ((size_t) kWorkBlock, 0);
    auto* copy = new (block.data()) CExpression();
    // The old bytes are taken before the record is marked deleted, and the definition is then laid
    // over them.
    std::memcpy ((void*) copy, (const void*) m_pExpr, (size_t) m_pExpr->GetLength());
    m_pExpr->Delete (nullptr);
    copy->CopyFromLibrary (m_def);
    // Tested after the definition is applied, so an edit that changes the type or the all-tracks
    // flag can move the expression between the measure and the track bar.
    const bool wholeSystem = copy->GetType() == 1 || copy->Has (CExpression::kAllTracks);
    CScoreItem* stored = nullptr;
    if (wholeSystem)
        stored = bar->AddItem (copy);
    else
    {
        stored = trkBar->InsertItem (copy, false);
    }
    if (stored == nullptr)
        ThrowMemError();
    m_pCurItem = stored;
    Update();
}
