#include "commands/CDocManager.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/TPreferences.h"

CDocManager gDocManager;

int CDocManager::GetNumScores() const { return m_openFiles.size(); }

void CDocManager::OpenScore (const juce::File& file, bool addToRecent)
{
    m_calls.push_back ({ TCall::kOpenScore, file, addToRecent, 0, 0 });
    if (m_openFiles.contains (file) || m_openFiles.size() >= kMaxScores)
        return;
    m_openFiles.add (file);
    if (addToRecent)
        gRecentFiles.addFile (file);
}

bool CDocManager::CloseAll()
{
    m_calls.push_back ({ TCall::kCloseAll, {}, false, 0, 0 });
    m_openFiles.clearQuick();
    return true;
}

void CDocManager::DoFileCommand (int command, int param)
{
    m_calls.push_back ({ TCall::kDoFileCommand, {}, false, command, param });
}
