/*
 * Edits an ending's record and the score's ending font on copies, so Cancel leaves the score as it
 * was. Execute saves the measure and copies the record back. The font lies outside the measure, so
 * Execute and UndoRedo exchange it with m_font themselves.
 */
#include "tasks/CEndingTask.h"
#include <algorithm>
#include <cstring>
#include <utility>
#include "app/TError.h"
#include "dialogs/CEndingDlg.h"
#include "items/CEnding.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/ScoreTypes.h"
#include "score/TScoreFontSet.h"
#include "tasks/ItemScope.h"
#include "commands/CurrentRecords.h"

namespace
{
// Returns a reference into the score, so the swaps below change its font directly. A font type
// outside 0 to 2 is limited: 5 uses set 2.
TFontInfo& EndingFont (CScore* s) { return s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kEndings]; }
} // namespace

bool CEndingTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    m_pEnding = static_cast<CEnding*> (ItemScope::HitBarItem (m_pScore, m_hit, ENDING_OBJ, &m_bar));
    // The record has to hold a full CEnding and fit the 256 bytes of m_record.
    if (m_pEnding == nullptr || m_pEnding->GetLength() < CEnding::kLength || m_pEnding->GetLength() > kRecordSize)
        return false;
    std::memcpy (m_record, (const void*) m_pEnding, (size_t) m_pEnding->GetLength());
    m_font = EndingFont (m_pScore);
    CEndingDlg dlg;
    dlg.m_pEnding = reinterpret_cast<CEnding*> (m_record);
    dlg.m_pFont = &m_font;
    dlg.m_pFontChosen = &m_bFontChosen;
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Set Ending")) > 0;
}

void CEndingTask::Execute()
{
    CBar* bar = m_pScore->GetBar (m_bar);
    if (bar == nullptr || m_pEnding == nullptr)
        return;
    if (! SaveRange (0, m_bar, m_pScore->GetNumTracks() - 1, m_bar))
        ThrowMemError();
    std::memcpy ((void*) m_pEnding, m_record, (size_t) m_pEnding->GetLength());
    if (m_bFontChosen)
    {
        // From here m_font holds the old font, which is what the first undo puts back.
        std::swap (EndingFont (m_pScore), m_font);
        SetUpdateAll (true); // every ending of the score draws in it
    }
}

void CEndingTask::UndoRedo()
{
    if (m_bFontChosen && m_pScore != nullptr && SavedOK())
        std::swap (EndingFont (m_pScore), m_font);
    CCruise::UndoRedo();
}
