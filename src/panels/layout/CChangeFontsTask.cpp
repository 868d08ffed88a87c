#include "panels/layout/CChangeFontsTask.h"
#include "score/CScore.h"

bool CChangeFontsTask::Begin (CScore* score, const juce::String& name, CScoreItem* item)
{
    if (! CScoreTask::Begin (score, name, item))
        return false;
    SaveAll();
    SetUpdateAll (true);
    score->GetFontSets (m_savedSets);
    m_savedFontType = score->m_fontType;
    return SavedOK();
}

void CChangeFontsTask::UndoRedo()
{
    CScoreTask::UndoRedo();
    if (m_pScore == nullptr)
        return;
    TScoreFontSet live[3];
    m_pScore->GetFontSets (live);
    const int16_t liveType = m_pScore->m_fontType;
    m_pScore->SetFontSets (m_savedSets, false);
    m_pScore->SetFontType (m_savedFontType);
    for (int i = 0; i < 3; ++i)
        m_savedSets[i] = live[i];
    m_savedFontType = liveType;
}
