/*
 * Undoes and redoes font changes by exchanging a snapshot with the live score. Begin takes the
 * snapshot once the base class has begun, so it has to run before the fonts change. UndoRedo puts
 * the snapshot into the score and keeps the values it replaced, which lets the same code serve
 * both directions.
 */
#include "panels/layout/CChangeFontsTask.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"

bool CChangeFontsTask::Begin (CScore* score, const juce::String& name, CScoreItem* item)
{
    if (! CScoreTask::Begin (score, name, item))
        return false;
    SaveAll();
    SetUpdateAll (true);
    m_bRefreshEngraver = true;
    score->GetFontSets (m_savedSets);
    m_savedFontType = score->m_fontType;
    for (int k = 0; k < 4; ++k)
    {
        score->GetTitleItem (k, &m_savedTitles[k]);
        score->GetHeaderFooter (k, &m_savedHeaders[k]);
    }
    return SavedOK();
}

void CChangeFontsTask::UndoRedo()
{
    CScoreTask::UndoRedo();
    if (m_pScore == nullptr)
        return;
    // The live values are copied before any setter runs, because the setters overwrite what the
    // next undo or redo has to bring back.
    TScoreFontSet live[3];
    m_pScore->GetFontSets (live);
    const int16_t liveType = m_pScore->m_fontType;
    TTitleItem liveTitles[4];
    THeaderItem liveHeaders[4];
    for (int k = 0; k < 4; ++k)
    {
        m_pScore->GetTitleItem (k, &liveTitles[k]);
        m_pScore->GetHeaderFooter (k, &liveHeaders[k]);
    }
    m_pScore->SetFontSets (m_savedSets, false);
    m_pScore->SetFontType (m_savedFontType, gArtist);
    // the title texts hold their own fonts: they come back from the snapshot, not the set
    for (int k = 0; k < 4; ++k)
    {
        m_pScore->SetTitleItem (k, m_savedTitles[k]);
        m_pScore->SetHeaderFooter (k, m_savedHeaders[k]);
    }
    for (int i = 0; i < 3; ++i)
        m_savedSets[i] = live[i];
    m_savedFontType = liveType;
    for (int k = 0; k < 4; ++k)
    {
        m_savedTitles[k] = liveTitles[k];
        m_savedHeaders[k] = liveHeaders[k];
    }
}
